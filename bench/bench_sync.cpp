// "Refresh All" for 20 characters of a generated universe (about 5,000 assets, 2,000
// journal lines, 500 transactions, 200 orders, 100 contracts, 50 jobs, 6 colonies and
// 300 killmails each) against the fake services answering every request after 20 ms.
// The fake services run in a child process, so the CPU time and the peak memory
// measured here are the application's alone. Target: under 1 ms of application CPU
// per request on average. Run from a Release build:
//
//   bash scripts/build Release build/release bench_sync && build/release/bench/bench_sync
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>
#include <benchmark/benchmark.h>

#include "BenchHome.h"
#include "app/AppState.h"
#include "esi/EVEToken.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/MemoryKeychain.h"
#include "support/FakeServer.h"
#include "support/FakeUniverse.h"
#include "support/UniverseProcess.h"

namespace {

// Both the fake universe and the child services are built for this many characters, and the
// sign-in tokens come from the universe, so the two must agree.
constexpr int Characters = 20;
// The delay the child services add before each response.
constexpr auto Latency = std::chrono::milliseconds(20);
// startApplication stores tokens under this name and hands the same name to AppState, so the
// application finds them.
const QString KeychainService = QStringLiteral("bench.quillmere.tokens");

struct Usage
{
    double cpuSeconds = 0;
    long peakKiB = 0;
};

Usage usageNow()
{
    rusage usage{};
    // RUSAGE_SELF counts only this process and its threads, not the child serving requests. On
    // Linux ru_maxrss is in kilobytes and is a high-water mark for the whole process life, so the
    // peak also includes set-up.
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    // CPU time is user plus system time, in seconds.
    return {seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_maxrss};
}

// A namespace-scope global, because main starts it before any thread exists and the benchmark
// reads its counters.
testsupport::UniverseProcess services;

std::unique_ptr<app::AppState> startApplication(const testsupport::FakeUniverse &universe)
{
    auto keychain = std::make_unique<platform::MemoryKeychain>();
    for (int n = 0; n < universe.characterCount(); ++n) {
        // One token per character, valid until a day after the universe's reference time. The
        // ManualClock pins the application at that time, so the tokens hold for the whole run.
        const esi::EVEToken token = universe.token(n, universe.reference().addDays(1));
        keychain->put(KeychainService, QString::number(token.characterID), *esi::encodeToken(token));
    }
    app::AppEnvironment environment;
    environment.clock = std::make_shared<platform::ManualClock>(universe.reference());
    environment.keychain = std::move(keychain);
    // Returns false rather than opening anything, so no browser is launched.
    environment.openUrl = [](const QUrl &) { return false; };
    environment.keychainService = KeychainService;
    return std::make_unique<app::AppState>(std::move(environment));
}

void BM_RefreshAll(benchmark::State &state)
{
    const testsupport::FakeUniverse universe(Characters); // for the sign-ins only: records are made on demand
    for (auto _ : state) {
        // Clears the application's stored data so each iteration starts with nothing cached.
        QDir(platform::appDataDir()).removeRecursively();
        auto app = startApplication(universe);
        // The services count requests and their own CPU time. The difference across the refresh
        // gives only this iteration's figures.
        const auto [requestsBefore, serverCpuBefore] = services.counters();
        const Usage before = usageNow();
        QElapsedTimer wall;
        wall.start();

        // QCoro::waitFor runs an event loop until refreshAll finishes, so the application's
        // asynchronous work progresses here.
        QCoro::waitFor(app->refreshAll());

        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        const Usage after = usageNow();
        const auto [requestsAfter, serverCpuAfter] = services.counters();
        const double requests = double(requestsAfter - requestsBefore);
        const double cpu = after.cpuSeconds - before.cpuSeconds;
        // Manual time: only the refresh itself counts, not building the application.
        state.SetIterationTime(seconds);

        std::size_t assets = 0, killmails = 0, orders = 0;
        for (const auto &list : app->assets.get())
            assets += list.size();
        for (const auto &list : app->killmails.get())
            killmails += list.size();
        for (const auto &list : app->marketOrders.get())
            orders += list.size();
        // The per-request cost is CPU seconds × 1000 ÷ requests. For example, 2.0 s over 4,000
        // requests gives 0.5 ms, and the result is 0 when no request was made.
        std::printf("bench_sync: %d characters, %.0f requests in %.2f s wall; application CPU %.3f s = %.3f ms per request; "
                    "peak memory %.1f MiB; fake services CPU %.3f s\n"
                    "bench_sync: loaded %zu assets, %zu market orders, %zu killmails; %lld characters with an error\n",
                    Characters, requests, seconds, cpu, requests > 0 ? cpu * 1000.0 / requests : 0.0, double(after.peakKiB) / 1024.0,
                    serverCpuAfter - serverCpuBefore, assets, orders, killmails, static_cast<long long>(app->characterErrors.get().size()));
        for (auto it = app->characterErrors.get().cbegin(); it != app->characterErrors.get().cend(); ++it)
            std::printf("bench_sync: error for %lld: %s\n", static_cast<long long>(it.key()), qPrintable(it.value().left(200)));
        std::fflush(stdout);

        state.counters["requests"] = requests;
        state.counters["app_cpu_s"] = cpu;
        state.counters["cpu_ms_per_request"] = requests > 0 ? cpu * 1000.0 / requests : 0.0;
        state.counters["peak_MiB"] = double(after.peakKiB) / 1024.0;
    }
}

// One manual-timed iteration, reported in seconds, since each one is a whole refresh.
BENCHMARK(BM_RefreshAll)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    // Before any thread exists: the child serves, the parent is the application.
    const auto startServices = [] {
        // On failure main exits with code 2 instead of running the application.
        if (services.start(Characters, testsupport::UniverseSize::defaults(), Latency))
            return 0;
        std::fputs("bench_sync: the fake services did not start\n", stderr);
        return 2;
    };
    const auto pointAtServices = [] {
        // Sends every host the application contacts to the child's local port.
        benchsupport::pointEveryHostAt(QStringLiteral("http://127.0.0.1:%1").arg(services.port()));
        QSettings().setValue(QStringLiteral("ssoClientID"), QStringLiteral("bench"));
    };
    return benchsupport::runProgram<QCoreApplication>(
        argc, argv, {.beforeApplication = startServices, .prepare = pointAtServices, .finish = [] { services.stop(); }});
}

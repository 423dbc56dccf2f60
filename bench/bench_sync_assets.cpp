// One character's asset load whose list is a single chain of containers, each inside
// the one before, as deep as the list is long: the fetch of its pages from the fake
// services (in this process), the placing of every item at its outermost holder's place, the
// records and the hand-over to the database. Target: a 100,000-level chain loads in
// under 1 s. The same number of items side by side in one place is measured next to
// it: a chain should cost no more than that; and the placing of the chain's items
// alone. Run from a Release build:
//
//   bash scripts/build Release build/release bench_sync_assets && build/release/bench/bench_sync_assets
#include <cstdio>
#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSettings>

#include <QCoro/QCoroTask>
#include <benchmark/benchmark.h>

#include "BenchHome.h"
#include "app/AppState.h"
#include "esi/EVESSOService.h"
#include "esi/EVEToken.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/MemoryKeychain.h"
#include "storage/PersistentStore.h"
#include "sync/RecordBuilders.h"
#include "support/FakeServer.h"

namespace {

constexpr qint64 CharacterID = 90000001;
const QString KeychainService = QStringLiteral("bench.quillmere.assets");
const QString AssetsPath = QStringLiteral("/latest/characters/%1/assets/").arg(CharacterID);

std::unique_ptr<testsupport::FakeServer> services;

// The API's asset pages hold 1,000 items each.
constexpr qint64 PageSize = 1000;

enum class Shape { Chain, SideBySide };

// Item 1 stands in a solar system, so no place needs a lookup; every other item lies in
// the one before, or next to it.
QList<QByteArray> assetPages(qint64 count, Shape shape)
{
    QList<QByteArray> pages;
    for (qint64 first = 1; first <= count; first += PageSize) {
        QByteArray json = "[";
        for (qint64 id = first; id < first + PageSize && id <= count; ++id) {
            if (id > first)
                json += ',';
            const bool inItem = id > 1 && shape == Shape::Chain;
            json += QStringLiteral(R"({"item_id":%1,"type_id":3465,"location_id":%2,"location_type":"%3",)"
                                   R"("location_flag":"Unlocked","quantity":1,"is_singleton":false})")
                        .arg(id)
                        .arg(inItem ? id - 1 : 30000142)
                        .arg(inItem ? QStringLiteral("item") : QStringLiteral("solar_system"))
                        .toUtf8();
        }
        pages.append(json + ']');
    }
    return pages;
}

std::unique_ptr<app::AppState> signedInState()
{
    const QDateTime now(QDate(2026, 5, 15), QTime(12, 0), Qt::UTC);
    const esi::EVEToken token{CharacterID,
                              QStringLiteral("Pilot"),
                              QStringLiteral("access"),
                              QStringLiteral("refresh"),
                              now.addDays(1),
                              esi::EVESSOService::characterScopes().split(QLatin1Char(' '))};
    auto keychain = std::make_unique<platform::MemoryKeychain>();
    keychain->put(KeychainService, QString::number(CharacterID), *esi::encodeToken(token));
    app::AppEnvironment environment;
    environment.clock = std::make_shared<platform::ManualClock>(now);
    environment.keychain = std::move(keychain);
    environment.openUrl = [](const QUrl &) { return false; };
    environment.keychainService = KeychainService;
    return std::make_unique<app::AppState>(std::move(environment));
}

void loadAssetList(benchmark::State &state, Shape shape)
{
    const qint64 count = state.range(0);
    const char *const shapeName = shape == Shape::Chain ? "chain" : "side-by-side list";
    services->clearRoutes();
    services->pagedGet(AssetsPath, assetPages(count, shape));
    records::EVECharacter character;
    character.id = CharacterID;
    character.name = QStringLiteral("Pilot");
    for (auto _ : state) {
        QDir(platform::appDataDir()).removeRecursively();
        auto app = signedInState();
        QElapsedTimer wall;
        wall.start();

        QCoro::waitFor(app->loadAssets(character));

        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        const std::size_t loaded = app->assets.get().value(CharacterID).size();
        std::printf("bench_sync_assets: %lld-item %s, %zu assets loaded in %.3f s wall\n", static_cast<long long>(count),
                    shapeName, loaded, seconds);
        std::fflush(stdout);
        if (loaded != static_cast<std::size_t>(count))
            state.SkipWithError("the list did not load whole");
        // The rows are written behind the load; the next round starts on a quiet database.
        (void)app->persistentStore().assets(CharacterID);
    }
}

void BM_DeepAssetChainLoad(benchmark::State &state)
{
    loadAssetList(state, Shape::Chain);
}

void BM_SideBySideAssetsLoad(benchmark::State &state)
{
    loadAssetList(state, Shape::SideBySide);
}

// The step the chain's depth once made quadratic, alone: every item's outermost place.
void BM_RootsOfDeepChain(benchmark::State &state)
{
    const qint64 depth = state.range(0);
    std::vector<esi::ESIAssetRaw> chain(static_cast<std::size_t>(depth));
    for (qint64 id = 1; id <= depth; ++id) {
        esi::ESIAssetRaw &item = chain[static_cast<std::size_t>(id - 1)];
        item.item_id = id;
        item.location_id = id == 1 ? 30000142 : id - 1;
        item.location_type = id == 1 ? QStringLiteral("solar_system") : QStringLiteral("item");
    }
    const app::AssetsByID byID = app::assetsByItemID(chain);
    for (auto _ : state) {
        app::RootLocator locator(byID);
        for (const esi::ESIAssetRaw &item : chain)
            benchmark::DoNotOptimize(locator.rootOf(item));
    }
}

BENCHMARK(BM_RootsOfDeepChain)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeepAssetChainLoad)->Arg(32'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_SideBySideAssetsLoad)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    const auto pointAtServices = [] {
        services = std::make_unique<testsupport::FakeServer>();
        benchsupport::pointEveryHostAt(services->baseUrl().toString());
        QSettings().setValue(QStringLiteral("ssoClientID"), QStringLiteral("bench"));
    };
    return benchsupport::runProgram<QCoreApplication>(
        argc, argv, {.prepare = pointAtServices, .finish = [] { services.reset(); }});
}

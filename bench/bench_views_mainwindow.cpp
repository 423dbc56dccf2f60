// The real main window, offscreen, over a generated universe of 20 and of 100
// characters with a year of history each (5,000 journal lines, 2,190 mining lines),
// 10,000 assets each and two director corporations of 100,000 items, served by the
// fake services in a child process. Measures how long the GUI thread goes without
// returning to the event loop (one top-level event delivery is one busy stretch):
//  - during a "Refresh All", while each character tab, each Global Stats tab and the
//    corporation assets page are shown in turn;
//  - on a tour of the same screens once the data is in;
//  - the cost to the shown screen of a change to another character's data: the time
//    from the write until the event loop is idle again.
// Targets: the longest stall of every screen under 35 ms at 20 characters, and under
// 100 ms at 100; a change to another character under 1 ms. The per-screen table goes
// to stdout.
// Run from a Release build, on the cores left for measuring:
//
//   QT_QPA_PLATFORM=offscreen taskset -c 2-7 build/release/bench/bench_views_mainwindow
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <vector>
#include <cstdlib>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMainWindow>
#include <QPixmap>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoro/QCoroTask>
#include <benchmark/benchmark.h>

#include "BenchHome.h"
#include "StallWatch.h"
#include "app/AppState.h"
#include "esi/EVESSOService.h"
#include "esi/EVEToken.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/MemoryKeychain.h"
#include "support/FakeUniverse.h"
#include "support/InertStartupServices.h"
#include "support/UniverseProcess.h"
#include "views/corporation/CorpDetailView.h"
#include "views/global/GlobalStatsView.h"
#include "views/shell/CharacterDetailView.h"
#include "views/shell/ContentView.h"
#include "views/shell/SidebarItems.h"

namespace {

using namespace benchsupport;

constexpr auto Latency = std::chrono::milliseconds(10);
// How long each screen stays on during the refresh and the tour.
constexpr int DwellMs = 250;
constexpr int RefreshDeadlineMs = 30 * 60 * 1000;
const QString KeychainService = QStringLiteral("bench.quillmere.tokens");

testsupport::UniverseSize heavySize()
{
    testsupport::UniverseSize size;
    size.assets = 10000;
    size.journal = 5000;
    size.journalMinutesApart = 105; // 5,000 lines over a year
    size.mining = 365 * 6;          // six ores a day for a year
    size.directorCorporations = 2;
    size.corporationAssets = 100000;
    return size;
}

std::unique_ptr<app::AppState> startApplication(const testsupport::FakeUniverse &universe)
{
    auto keychain = std::make_unique<platform::MemoryKeychain>();
    for (int n = 0; n < universe.characterCount(); ++n) {
        esi::EVEToken token = universe.token(n, universe.reference().addDays(1));
        if (universe.isDirector(n))
            token.scopes += esi::EVESSOService::corporationScopes();
        keychain->put(KeychainService, QString::number(token.characterID), *esi::encodeToken(token));
    }
    app::AppEnvironment environment;
    environment.clock = std::make_shared<platform::ManualClock>(universe.reference());
    environment.keychain = std::move(keychain);
    environment.openUrl = [](const QUrl &) { return false; };
    environment.keychainService = KeychainService;
    return std::make_unique<app::AppState>(std::move(environment));
}

struct Screen
{
    QString name;
    // False when the screen cannot be shown yet (no corporation registered).
    std::function<bool()> show;
};

std::vector<Screen> screensOf(app::AppState &state, views::ContentView &content)
{
    std::vector<Screen> screens;
    const records::EVECharacter first = state.characters.get().front();
    for (int tab = 0; tab < int(views::CharacterTabs.size()); ++tab) {
        screens.push_back({QStringLiteral("Character / %1").arg(QLatin1String(views::CharacterTabs[std::size_t(tab)].label)), [&content, first, tab] {
                               content.setSelection(views::SidebarSelection::character(first));
                               content.characterDetail()->tabs()->setCurrentIndex(tab);
                               return true;
                           }});
    }
    const auto &globalTabs = global::GlobalStatsView::tabEntries();
    for (int tab = 0; tab < int(globalTabs.size()); ++tab) {
        screens.push_back({QStringLiteral("Global Stats / %1").arg(globalTabs[std::size_t(tab)].label), [&content, tab] {
                               content.setSelection(views::SidebarSelection::globalStats());
                               content.findChild<global::GlobalStatsView *>()->tabs()->setCurrentIndex(tab);
                               return true;
                           }});
    }
    screens.push_back({QStringLiteral("Corporation / Assets"), [&state, &content] {
                           const auto &corporations = state.corporations.get();
                           if (corporations.empty())
                               return false;
                           content.setSelection(views::SidebarSelection::corporation(corporations.front()));
                           QTabWidget *tabs = content.corporationDetail()->tabs();
                           for (int tab = 0; tab < tabs->count(); ++tab)
                               if (tabs->tabText(tab) == QLatin1String("Assets"))
                                   tabs->setCurrentIndex(tab);
                           return true;
                       }});
    return screens;
}

struct ScreenFigures
{
    Stalls duringRefresh;
    Stalls tour;
    double firstIdleMs = 0;
    double flagChangeMs = 0;
    double dataChangeMs = 0;
};

// QUILLMERE_STALL_LOG set: each change's window (and each screen shown during the refresh)
// goes to stderr in the stall log's form,
// under `what`, so a profile can be cut to it.
void logChangeWindow(SteadyClock::time_point start, double ms, const QString &what)
{
    if (!std::getenv("QUILLMERE_STALL_LOG"))
        return;
    const double from = std::chrono::duration<double>(start.time_since_epoch()).count();
    std::fprintf(stderr, "stall %.3f ms %.6f %.6f event 0 %s\n", ms, from, from + ms / 1000.0,
                 qPrintable(QString(what).replace(u' ', u'_')));
}

// Writes to the character `other` while the screen shows someone else: its assets
// loading flag, then one asset's quantity and one mining line's. The cost of each is
// the time from the write until the event loop is idle again, the median of a few
// tries, as one try on a shared machine says little below a millisecond.
std::pair<double, double> changeCosts(app::AppState &state, qint64 other, const QString &screen)
{
    constexpr int Tries = 5;
    std::vector<double> flags;
    std::vector<double> data;
    for (int i = 0; i < Tries; ++i) {
        (void)untilIdle(SteadyClock::now());
        auto start = SteadyClock::now();
        state.isLoadingAssets.setAt(other, true);
        flags.push_back(untilIdle(start));
        logChangeWindow(start, flags.back(), QStringLiteral("flag:") + screen);
        state.isLoadingAssets.setAt(other, false);
        (void)untilIdle(SteadyClock::now());

        start = SteadyClock::now();
        state.assets.mutateAt(other, [](std::vector<records::EVEAsset> &list) {
            if (!list.empty())
                ++list.front().quantity;
        });
        state.miningLedger.mutateAt(other, [](std::vector<records::EVEMiningEntry> &list) {
            if (!list.empty())
                ++list.front().quantity;
        });
        data.push_back(untilIdle(start));
        logChangeWindow(start, data.back(), QStringLiteral("data:") + screen);
    }
    const auto median = [](std::vector<double> &values) {
        std::nth_element(values.begin(), values.begin() + Tries / 2, values.end());
        return values[Tries / 2];
    };
    return {median(flags), median(data)};
}

void BM_MainWindow(benchmark::State &bench, testsupport::UniverseProcess *services, int characters)
{
    const testsupport::FakeUniverse universe(characters, heavySize()); // sign-ins only: records are made on demand
    for (auto _ : bench) {
        QDir(platform::appDataDir()).removeRecursively();
        {
            QSettings().clear();
            benchsupport::pointEveryHostAt(QStringLiteral("http://127.0.0.1:%1").arg(services->port()));
            QSettings().setValue(QStringLiteral("ssoClientID"), QStringLiteral("bench"));
        }
        auto state = startApplication(universe);
        QMainWindow window;
        // The launch is bench_restore's; here the window starts empty and the
        // benchmark starts the refresh itself.
        auto *content = new views::ContentView(*state, &window, std::make_unique<testsupport::InertStartupServices>());
        window.setCentralWidget(content);
        window.resize(1100, 720);
        window.show();
        dwell(100);

        std::vector<Screen> screens = screensOf(*state, *content);
        std::map<QString, ScreenFigures> figures;
        std::size_t shown = 0;
        screens.front().show();

        // Refresh All, turning the screens over every DwellMs.
        Stalls refresh;
        StallApplication::instance()->setSinks(&refresh, &figures[screens.front().name].duringRefresh);
        QEventLoop loop;
        bool finished = false;
        QCoro::connect(state->refreshAll(), &loop, [&] {
            finished = true;
            loop.quit();
        });
        QTimer rotate;
        rotate.setInterval(DwellMs);
        QObject::connect(&rotate, &QTimer::timeout, &loop, [&] {
            for (std::size_t step = 1; step <= screens.size(); ++step) {
                const std::size_t next = (shown + step) % screens.size();
                if (screens[next].show()) {
                    shown = next;
                    break;
                }
            }
            StallApplication::instance()->setSinks(&refresh, &figures[screens[shown].name].duringRefresh);
            logChangeWindow(SteadyClock::now(), 0, QStringLiteral("shown:") + screens[shown].name);
        });
        rotate.start();
        QTimer::singleShot(RefreshDeadlineMs, &loop, &QEventLoop::quit);
        const auto refreshStart = SteadyClock::now();
        if (!finished)
            loop.exec();
        const double refreshSeconds = msSince(refreshStart) / 1000.0;
        rotate.stop();
        StallApplication::instance()->setSinks(nullptr, nullptr);
        bench.SetIterationTime(refreshSeconds);

        // The same screens with the data in: each shown for DwellMs, then another
        // character's data changes under it.
        Stalls tour;
        // QUILLMERE_SHOTS_DIR=<folder>: a picture of every screen of the tour, to look at.
        const QString shotsDir = qEnvironmentVariable("QUILLMERE_SHOTS_DIR");
        const qint64 other = state->characters.get().at(1).id;
        double worstChange = 0;
        QString worstChangeScreen;
        for (const Screen &screen : screens) {
            ScreenFigures &f = figures[screen.name];
            StallApplication::instance()->setSinks(&tour, &f.tour);
            const auto start = SteadyClock::now();
            if (!screen.show())
                continue;
            f.firstIdleMs = untilIdle(start);
            dwell(DwellMs);
            if (!shotsDir.isEmpty())
                window.grab().save(QDir(shotsDir).filePath(QStringLiteral("%1-%2.png").arg(characters).arg(screen.name).replace(QLatin1String(" / "), QLatin1String("-")).replace(u' ', u'_')));
            StallApplication::instance()->setSinks(nullptr, nullptr);
            std::tie(f.flagChangeMs, f.dataChangeMs) = changeCosts(*state, other, screen.name);
            const double change = std::max(f.flagChangeMs, f.dataChangeMs);
            if (change > worstChange) {
                worstChange = change;
                worstChangeScreen = screen.name;
            }
        }

        std::printf("\nbench_views_mainwindow: %d characters, refresh %s in %.1f s; %zu corporations, %s\n", characters,
                    finished ? "finished" : "DID NOT FINISH", refreshSeconds, state->corporations.get().size(),
                    state->characterErrors.get().isEmpty() ? "no character errors"
                                                           : qPrintable(QStringLiteral("%1 characters with errors").arg(state->characterErrors.get().size())));
        std::printf("%-34s %12s %12s %12s %12s %12s %12s\n", "screen (ms)", "refresh max", "refresh p99", "show->idle", "tour max",
                    "flag change", "data change");
        for (const Screen &screen : screens) {
            const ScreenFigures &f = figures[screen.name];
            std::printf("%-34s %12.1f %12.1f %12.1f %12.1f %12.2f %12.2f\n", qPrintable(screen.name), f.duringRefresh.longest,
                        f.duringRefresh.p99(), f.firstIdleMs, f.tour.longest, f.flagChangeMs, f.dataChangeMs);
        }
        std::printf("worst change to another character: %.2f ms on %s\n", worstChange, qPrintable(worstChangeScreen));
        std::fflush(stdout);

        bench.counters["refresh_s"] = refreshSeconds;
        bench.counters["refresh_max_stall_ms"] = refresh.longest;
        bench.counters["refresh_p99_stall_ms"] = refresh.p99();
        bench.counters["tour_max_stall_ms"] = tour.longest;
        bench.counters["tour_p99_stall_ms"] = tour.p99();
        bench.counters["other_change_max_ms"] = worstChange;
        bench.counters["corporations"] = double(state->corporations.get().size());
        window.close();
        // Loads still in flight after the deadline would resume into a destroyed
        // state: leave it to the process's end, as the application itself does.
        if (!finished)
            (void)state.release();
    }
}

testsupport::UniverseProcess twenty;
testsupport::UniverseProcess hundred;

} // namespace

int main(int argc, char **argv)
{
    // Before any thread exists: the children serve, the parent is the application.
    const auto startServices = [] {
        if (twenty.start(20, heavySize(), Latency) && hundred.start(100, heavySize(), Latency))
            return 0;
        std::fputs("bench_views_mainwindow: the fake services did not start\n", stderr);
        return 2;
    };
    const auto registerBoth = [] {
        benchmark::RegisterBenchmark("BM_MainWindow/20", BM_MainWindow, &twenty, 20)
            ->Unit(benchmark::kSecond)
            ->Iterations(1)
            ->UseManualTime();
        benchmark::RegisterBenchmark("BM_MainWindow/100", BM_MainWindow, &hundred, 100)
            ->Unit(benchmark::kSecond)
            ->Iterations(1)
            ->UseManualTime();
    };
    const auto stopServices = [] {
        twenty.stop();
        hundred.stop();
    };
    return benchsupport::runProgram<StallApplication>(
        argc, argv, {.beforeApplication = startServices, .prepare = registerBoth, .finish = stopServices});
}

// The character's mining screen with a year of ledger lines (3,650: ten a day), in
// its ledger and its summary mode: the first render, a change of another character's
// loading flag (which the screen does not show), and a change of one of its own lines.
// Each figure is the time the GUI thread spends until the event loop is idle again.
//   QT_QPA_PLATFORM=offscreen build/release/bench/bench_views_mining
#include <benchmark/benchmark.h>

#include <QApplication>

#include "BenchHome.h"
#include "app/AppState.h"
#include "platform/Clock.h"
#include "platform/MemoryKeychain.h"
#include "views/mining/MiningLedgerView.h"

namespace {

// Builds an app state with twenty characters, each holding a year of generated mining lines, plus
// market prices for five ore types, then times a mining ledger view in its list mode and its
// summary mode. Each benchmark either builds a fresh view or reuses a shown one, makes one change,
// and then calls settle so that the work the change queued falls inside the timed iteration.
const QDateTime Now(QDate(2026, 12, 11), QTime(12, 0), Qt::UTC);
constexpr int Days = 365;
constexpr int LinesPerDay = 10;
constexpr int Characters = 20;
const char *const Ores[] = {"Veldspar", "Scordite", "Pyroxeres", "Plagioclase", "Omber"};

std::vector<records::EVEMiningEntry> yearOfLines(int seed)
{
    std::vector<records::EVEMiningEntry> lines;
    lines.reserve(Days * LinesPerDay);
    const QDateTime today(Now.date(), QTime(0, 0), Qt::UTC);
    for (int d = 0; d < Days; ++d) {
        for (int i = 0; i < LinesPerDay; ++i) {
            records::EVEMiningEntry e;
            e.date = today.addDays(-d);
            e.solarSystemID = 30000142 + i / 5;
            e.solarSystemName = QStringLiteral("System %1").arg(e.solarSystemID);
            e.typeID = 1230 + i % 5;
            e.typeName = QString::fromLatin1(Ores[i % 5]);
            e.quantity = 1000 + (seed * 7 + d * 13 + i * 31) % 5000;
            e.volumePerUnit = 0.1 * (i % 5 + 1);
            lines.push_back(std::move(e));
        }
    }
    return lines;
}

struct Universe
{
    std::unique_ptr<app::AppState> state;
    std::vector<records::EVECharacter> characters;
};

Universe generated()
{
    app::AppEnvironment environment;
    environment.clock = std::make_shared<platform::ManualClock>(Now);
    environment.keychain = std::make_unique<platform::MemoryKeychain>();
    environment.openUrl = [](const QUrl &) { return false; };
    environment.keychainService = QStringLiteral("bench.quillmere.mining");
    Universe u{std::make_unique<app::AppState>(std::move(environment)), {}};
    u.state->isDemoMode.set(true); // loads return at once
    app::PerID<std::vector<records::EVEMiningEntry>> ledgers;
    QHash<qint64, double> prices;
    for (int c = 0; c < Characters; ++c) {
        records::EVECharacter character;
        // IDs run from 90,000,000 for the first pilot to 90,000,019 for the twentieth.
        character.id = 90'000'000 + c;
        character.name = QStringLiteral("Pilot %1").arg(c);
        u.characters.push_back(character);
        ledgers.insert(character.id, yearOfLines(c));
    }
    // Prices cover exactly the five type IDs that yearOfLines produces, so every generated line
    // has a price.
    for (int t = 0; t < 5; ++t)
        prices.insert(1230 + t, 10.0 + t);
    u.state->characters.set(u.characters);
    u.state->miningLedger.set(ledgers);
    u.state->miningMarketPrices.set(prices);
    return u;
}

// Events posted while one pass runs are delivered by the next pass; three passes bound the wait
// without checking that the queue is really empty.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The view is shown for the first character and settled before it returns, so its first layout and
// paint count toward the caller's timing.
std::unique_ptr<views::MiningLedgerView> shownView(Universe &u, bool summary)
{
    auto view = std::make_unique<views::MiningLedgerView>(*u.state);
    view->setShowSummary(summary);
    view->setCharacter(u.characters.front());
    view->resize(1200, 800);
    view->show();
    settle();
    return view;
}

// Arg 0: the ledger list; 1: the summary.
void BM_MiningFirstRender(benchmark::State &bench)
{
    Universe u = generated();
    for (auto _ : bench) {
        auto view = shownView(u, bench.range(0) != 0);
        // Destroying the view and draining the events that destruction posts happen with timing
        // paused, so each iteration measures only building and showing a view.
        bench.PauseTiming();
        view.reset();
        settle();
        bench.ResumeTiming();
    }
}
BENCHMARK(BM_MiningFirstRender)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MiningUnrelatedFlagChange(benchmark::State &bench)
{
    Universe u = generated();
    auto view = shownView(u, bench.range(0) != 0);
    // The last character is never the one shown, so this write touches only state that the screen
    // does not display.
    const qint64 other = u.characters.back().id;
    bool loading = false;
    for (auto _ : bench) {
        // Toggling makes every write flip the flag instead of storing the value it already holds.
        loading = !loading;
        u.state->isLoadingMining.mutate([&](auto &flags) { flags[other] = loading; });
        settle();
    }
}
BENCHMARK(BM_MiningUnrelatedFlagChange)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MiningOwnLineChange(benchmark::State &bench)
{
    Universe u = generated();
    auto view = shownView(u, bench.range(0) != 0);
    const qint64 shown = u.characters.front().id;
    for (auto _ : bench) {
        // Each iteration raises the quantity of the shown character's first line, today's first
        // entry, by one.
        u.state->miningLedger.mutate([&](auto &all) { all[shown].front().quantity += 1; });
        settle();
    }
}
BENCHMARK(BM_MiningOwnLineChange)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::runProgram<QApplication>(argc, argv);
}

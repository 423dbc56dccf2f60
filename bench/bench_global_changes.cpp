// What a change to another character costs the shown Global Stats tab, in the real
// main window's content (sidebar included), offscreen, over 20 and 100 characters with
// 10,000 assets and a year of mining (six lines a day) each: another character's
// assets loading flag and one of its mining lines from a year ago, outside the Mining
// tab's range of the last 30 days (neither alters what the Mining or the Wealth tab
// shows), and one of its items (which the Wealth tab values again). Each figure is the median of the times
// from the write until the event loop is idle again.
//   QT_QPA_PLATFORM=offscreen taskset -c 2-7 build/release/bench/bench_global_changes
#include <algorithm>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMainWindow>
#include <QRandomGenerator>
#include <QTabWidget>

#include "BenchHome.h"
#include "StallWatch.h"
#include "app/AppState.h"
#include "support/InertStartupServices.h"
#include "views/global/GlobalMiningTab.h"
#include "views/global/GlobalStatsView.h"
#include "views/shell/ContentView.h"
#include "views/shell/SidebarItems.h"

namespace {

using namespace benchsupport;

const QDateTime Now(QDate(2026, 12, 11), QTime(12, 0), Qt::UTC);
constexpr int AssetsPerCharacter = 10'000;
constexpr int MiningDays = 365;
const qint64 Ores[] = {1230, 1228, 1224, 18, 1226, 20};

std::unique_ptr<app::AppState> generatedState(int characters)
{
    auto state = demoState(Now, QStringLiteral("bench.quillmere.changes"));
    QRandomGenerator random(5);
    std::vector<records::EVECharacter> list;
    app::PerID<records::EVECharacterInfo> info;
    app::PerID<std::vector<records::EVEAsset>> assets;
    app::PerID<std::vector<records::EVEMiningEntry>> ledgers;
    for (int c = 0; c < characters; ++c) {
        records::EVECharacter character;
        character.id = 90'000'000 + c;
        character.name = QStringLiteral("Pilot %1").arg(c);
        list.push_back(character);
        info[character.id].walletBalance = random.bounded(1e10);
        std::vector<records::EVEAsset> items(AssetsPerCharacter);
        for (int i = 0; i < AssetsPerCharacter; ++i) {
            auto &a = items[static_cast<std::size_t>(i)];
            a.id = 1'000'000'000'000LL + c * AssetsPerCharacter + i;
            a.typeID = random.bounded(3000);
            a.typeName = QStringLiteral("Type %1").arg(a.typeID);
            a.quantity = random.bounded(1, 10000);
            a.locationName = QStringLiteral("Station %1").arg(i % 40);
            a.locationFlag = QStringLiteral("Hangar");
            a.locationType = QStringLiteral("station");
        }
        assets.insert(character.id, std::move(items));
        // Oldest first: the front line lies a year back.
        std::vector<records::EVEMiningEntry> ledger;
        for (int day = MiningDays - 1; day >= 0; --day)
            for (const qint64 ore : Ores) {
                records::EVEMiningEntry e;
                e.date = QDateTime(Now.date().addDays(-day), QTime(0, 0), Qt::UTC);
                e.solarSystemID = 30000142 + day % 7;
                e.solarSystemName = QStringLiteral("System %1").arg(e.solarSystemID);
                e.typeID = ore;
                e.typeName = QStringLiteral("Ore %1").arg(ore);
                e.quantity = random.bounded(100, 80000);
                e.volumePerUnit = 0.1;
                ledger.push_back(std::move(e));
            }
        ledgers.insert(character.id, std::move(ledger));
    }
    state->characters.set(list);
    state->charInfo.set(info);
    state->assets.set(assets);
    state->miningLedger.set(ledgers);
    QHash<qint64, double> prices;
    for (int t = 0; t < 3000; ++t)
        prices.insert(t, 10.0 + t);
    state->assetMarketPrices.set(prices);
    QHash<qint64, double> orePrices;
    for (const qint64 ore : Ores)
        orePrices.insert(ore, 20.0 + double(ore % 50));
    state->miningMarketPrices.set(orePrices);
    return state;
}

double median(std::vector<double> values)
{
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// Args: characters, the Global Stats tab's index.
void BM_OtherCharacterChange(benchmark::State &bench)
{
    const auto state = generatedState(static_cast<int>(bench.range(0)));
    QMainWindow window;
    auto *content = new views::ContentView(*state, &window, std::make_unique<testsupport::InertStartupServices>());
    window.setCentralWidget(content);
    window.resize(1100, 720);
    window.show();
    content->setSelection(views::SidebarSelection::globalStats());
    const int tab = static_cast<int>(bench.range(1));
    content->findChild<global::GlobalStatsView *>()->tabs()->setCurrentIndex(tab);
    // The last 30 days: the year-old line lies outside.
    if (auto *mining = content->findChild<global::GlobalMiningTab *>())
        mining->setRange(records::MiningTimeRange::Kind::Last30Days);
    (void)untilIdle(SteadyClock::now());
    dwell(200);
    (void)untilIdle(SteadyClock::now());
    const qint64 other = state->characters.get().at(1).id;
    std::vector<double> flags;
    std::vector<double> outside;
    std::vector<double> items;
    for (auto _ : bench) {
        auto start = SteadyClock::now();
        state->isLoadingAssets.setAt(other, true);
        flags.push_back(untilIdle(start));
        state->isLoadingAssets.setAt(other, false);
        (void)untilIdle(SteadyClock::now());

        start = SteadyClock::now();
        state->miningLedger.mutateAt(other, [](std::vector<records::EVEMiningEntry> &list) { ++list.front().quantity; });
        outside.push_back(untilIdle(start));

        start = SteadyClock::now();
        state->assets.mutateAt(other, [](std::vector<records::EVEAsset> &list) { ++list.front().quantity; });
        items.push_back(untilIdle(start));
    }
    bench.counters["flag_change_ms"] = median(flags);
    bench.counters["old_line_change_ms"] = median(outside);
    bench.counters["asset_change_ms"] = median(items);
    bench.SetLabel(global::GlobalStatsView::tabEntries().at(static_cast<std::size_t>(tab)).label.toStdString());
}

void tabsOf(benchmark::internal::Benchmark *bench)
{
    const auto &tabs = global::GlobalStatsView::tabEntries();
    for (const int characters : {20, 100})
        for (int tab = 0; tab < int(tabs.size()); ++tab)
            if (tabs[std::size_t(tab)].label == QLatin1String("Mining") || tabs[std::size_t(tab)].label == QLatin1String("Wealth"))
                bench->Args({characters, tab});
}
BENCHMARK(BM_OtherCharacterChange)->Apply(tabsOf)->Iterations(15)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runProgram<StallApplication>(argc, argv);
}

// The global wealth and tracker tabs' merged figures at 20 and 100 generated
// characters (plus two corporations), as a redraw recomputes them.
//   build/release/bench/bench_global_a
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "BenchHome.h"
#include "app/AppState.h"
#include "platform/Clock.h"
#include "platform/MemoryKeychain.h"
#include "views/global/TrackerSeries.h"
#include "views/global/WealthData.h"

namespace {

// The fixed moment the manual clock stands at; every tracker point's date is counted back from its
// date, so each run sees the same figures.
const QDateTime Now(QDate(2026, 12, 11), QTime(12, 0), Qt::UTC);
constexpr int AssetsPerCharacter = 10'000;
constexpr int AssetsPerCorporation = 100'000;
constexpr int TrackerDays = 365;

// Builds `count` items with ids 0 to count - 1, so each list starts its ids again at 0.
// `bounded(1, 10000)` excludes its upper bound, so quantities run from 1 to 9,999. Every 17th
// item, starting at index 0, is a blueprint copy: at 10,000 items that is indices 0 to 9,996, or
// 589 copies.
std::vector<records::EVEAsset> generatedAssets(QRandomGenerator &random, int count)
{
    std::vector<records::EVEAsset> assets(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        auto &a = assets[static_cast<std::size_t>(i)];
        a.id = i;
        a.typeID = random.bounded(3000);
        a.quantity = random.bounded(1, 10000);
        if (i % 17 == 0)
            a.isBlueprintCopy = true;
    }
    return assets;
}

// One generator seeded with 7 feeds every character and then both corporations in turn. Changing
// the character count therefore also changes what the corporations hold. Character ids are
// 90,000,000 + c and corporation ids are 98,000,000 + k, and both corporations are included in the
// global figures.
std::unique_ptr<app::AppState> generatedState(int characters)
{
    app::AppEnvironment environment;
    environment.clock = std::make_shared<platform::ManualClock>(Now);
    environment.keychain = std::make_unique<platform::MemoryKeychain>();
    environment.openUrl = [](const QUrl &) { return false; };
    environment.keychainService = QStringLiteral("bench.quillmere.global");
    auto state = std::make_unique<app::AppState>(std::move(environment));
    QRandomGenerator random(7);
    std::vector<records::EVECharacter> list;
    app::PerID<records::EVECharacterInfo> info;
    app::PerID<std::vector<records::EVEAsset>> assets;
    for (int c = 0; c < characters; ++c) {
        records::EVECharacter character;
        character.id = 90'000'000 + c;
        character.name = QStringLiteral("Pilot %1").arg(c);
        list.push_back(character);
        // The double overload of `bounded` gives a balance from 0 up to, but not including, 1e10.
        info[character.id].walletBalance = random.bounded(1e10);
        assets.insert(character.id, generatedAssets(random, AssetsPerCharacter));
    }
    state->characters.set(list);
    state->charInfo.set(info);
    state->assets.set(assets);
    QHash<qint64, double> prices;
    // Only types not divisible by 5 get a price, so 2,400 of the 3,000 generated types are priced
    // and the rest stay without one. For example, type 7 costs 7,010 and types 0, 5 and 10 have no
    // price.
    for (int t = 0; t < 3000; ++t)
        if (t % 5)
            prices.insert(t, 10.0 + t * 1000.0);
    state->assetMarketPrices.set(prices);
    std::vector<records::EVECorporation> corporations;
    app::PerID<std::vector<records::EVEAsset>> corpAssets;
    app::PerID<std::vector<records::EVECorpWalletDivision>> divisions;
    for (int k = 0; k < 2; ++k) {
        records::EVECorporation corporation;
        corporation.id = 98'000'000 + k;
        corporation.name = QStringLiteral("Corp %1").arg(k);
        corporations.push_back(corporation);
        corpAssets.insert(corporation.id, generatedAssets(random, AssetsPerCorporation));
        // Two wallet divisions per corporation, numbered 1 and 2, with no name and balances of 1e9
        // and 2e9.
        divisions.insert(corporation.id, {{1, QString(), 1e9}, {2, QString(), 2e9}});
    }
    state->corporations.set(corporations);
    state->corpAssets.set(corpAssets);
    state->corpWalletDivisions.set(divisions);
    state->setIncludeCorpsInGlobalStats(true);
    state->setIncludedGlobalCorpIDs({98'000'000, 98'000'001});
    return state;
}

// Days run from 364 down to 0, so points come oldest first, with one point per owner on each day.
// That gives owners × 365 points, for example 7,300 at 20 owners, which is why the reserve is
// exact.
std::vector<records::WealthPoint> generatedHistory(int owners)
{
    std::vector<records::WealthPoint> history;
    history.reserve(static_cast<std::size_t>(owners * TrackerDays));
    for (int day = TrackerDays - 1; day >= 0; --day)
        for (int o = 0; o < owners; ++o)
            history.push_back({90'000'000 + o, QStringLiteral("Pilot %1").arg(o), false,
                               QDateTime(Now.date().addDays(-day), QTime(0, 0), Qt::UTC), 1e9 + o * 1e6 + day,
                               2e9 - day * 1e5});
    return history;
}

void BM_WealthRows(benchmark::State &bench)
{
    // The state is built once, outside the timed loop, so only the rows, totals and slices are
    // measured. `range(0)` is the character count.
    const auto state = generatedState(static_cast<int>(bench.range(0)));
    for (auto _ : bench) {
        const auto rows = global::wealthRows(*state);
        const auto totals = global::wealthTotals(rows);
        auto slices = global::visibleSlices(global::ownerSlices(rows));
        benchmark::DoNotOptimize(totals);
        benchmark::DoNotOptimize(slices);
    }
}
BENCHMARK(BM_WealthRows)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_TrackerFigures(benchmark::State &bench)
{
    // The history is generated before the loop, so each iteration times only the per-owner
    // grouping of the figures.
    const std::vector<records::WealthPoint> history = generatedHistory(static_cast<int>(bench.range(0)));
    for (auto _ : bench) {
        auto figures = global::trackerFigures(history, global::TrackerGrouping::perOwner(), Qt::green, Qt::blue);
        benchmark::DoNotOptimize(figures);
    }
}
BENCHMARK(BM_TrackerFigures)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);

// One pointer move over the chart: snap and the read-out rows.
void BM_TrackerHover(benchmark::State &bench)
{
    // The figures are derived once, and only the snap and the read-out are timed.
    const auto figures = global::trackerFigures(generatedHistory(static_cast<int>(bench.range(0))),
                                                global::TrackerGrouping::perOwner(), Qt::green, Qt::blue);
    // The moment starts at the first date and steps 3,600,000 per iteration. Past the last date it
    // wraps back to the first, so successive iterations snap to different dates.
    qint64 moment = figures.dates.front();
    for (auto _ : bench) {
        const auto date = global::nearestTrackerDate(figures.dates, moment);
        auto selection = global::trackerSelection(figures.lines, global::TrackerGrouping::perOwner(), figures.owners,
                                                  *date);
        benchmark::DoNotOptimize(selection);
        moment += 3'600'000;
        if (moment > figures.dates.back())
            moment = figures.dates.front();
    }
}
BENCHMARK(BM_TrackerHover)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace

// A plain core application is enough because nothing here draws. `runProgram` still gives the run
// a private home and the application's names.
int main(int argc, char **argv)
{
    return benchsupport::runProgram<QCoreApplication>(argc, argv);
}

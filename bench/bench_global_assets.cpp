// The global assets tab as a widget, offscreen, over 20 generated characters of
// 10,000 items each and two included corporations of 100,000: what showing it costs
// the GUI thread, what one write to one character's assets costs while it is shown,
// and the menus' recomputations. Each figure is the wall time until the event loop is
// idle and the tab shows the result, with the GUI thread's busy time and its longest
// stretch without returning to the event loop as counters.
//   QT_QPA_PLATFORM=offscreen taskset -c 2-7 build/release/bench/bench_global_assets
#include <benchmark/benchmark.h>

#include <QDir>
#include <QListView>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "BenchHome.h"
#include "StallWatch.h"
#include "app/AppState.h"
#include "platform/Clock.h"
#include "platform/MemoryKeychain.h"
#include "views/global/GlobalAssetsTab.h"

namespace {

using namespace benchsupport;

constexpr int AssetsPerCharacter = 10'000;
constexpr int AssetsPerCorporation = 100'000;
constexpr int Stations = 60;
constexpr int Regions = 12;
constexpr int WaitCapMs = 60'000;

// Groups of 50 at one station, as the game's lists come: a ship with its fittings and
// cargo, a named container with its contents, blueprints and stacks in the hangar.
std::vector<records::EVEAsset> holdings(QRandomGenerator &random, qint64 firstID, int count)
{
    std::vector<records::EVEAsset> list;
    list.reserve(std::size_t(count));
    QString station;
    QString region;
    for (int position = 0; position < count; ++position) {
        const int group = position / 50;
        const int slot = position % 50;
        if (slot == 0) {
            const int at = random.bounded(Stations);
            station = QStringLiteral("Station %1 - Moon %2 - Assembly Plant").arg(at).arg(at % 7);
            region = QStringLiteral("Region %1").arg(at % Regions);
        }
        records::EVEAsset a;
        a.id = firstID + position;
        a.locationName = station;
        a.regionName = region;
        a.locationFlag = QStringLiteral("Hangar");
        a.quantity = 1;
        const qint64 ship = firstID + qint64(group) * 50;
        const qint64 container = ship + 9;
        if (slot == 0) {
            a.typeID = 600 + random.bounded(8);
        } else if (slot <= 8) {
            a.typeID = 2000 + random.bounded(200);
            a.parentItemID = ship;
            a.locationFlag = QStringLiteral("HiSlot0");
        } else if (slot == 9) {
            a.typeID = 3465;
            a.customName = QStringLiteral("Box %1").arg(group);
        } else if (slot < 20) {
            a.typeID = 30 + random.bounded(8);
            a.parentItemID = container;
            a.locationFlag = QStringLiteral("Unlocked");
            a.quantity = random.bounded(1, 50000);
        } else if (slot < 25) {
            a.typeID = 200 + random.bounded(40);
            a.parentItemID = ship;
            a.locationFlag = QStringLiteral("Cargo");
            a.quantity = random.bounded(1, 5000);
        } else if (slot < 28) {
            a.typeID = 5000 + random.bounded(300);
            a.isBlueprintCopy = random.bounded(10) < 6;
        } else {
            a.typeID = 30 + random.bounded(400);
            a.quantity = random.bounded(1, 5'000'000);
        }
        a.typeName = QStringLiteral("Type %1").arg(a.typeID);
        list.push_back(std::move(a));
    }
    return list;
}

std::unique_ptr<app::AppState> generatedState(int characters)
{
    auto state = demoState(QDateTime(QDate(2026, 12, 11), QTime(12, 0), Qt::UTC),
                           QStringLiteral("bench.quillmere.globalassets"));
    QRandomGenerator random(11);
    std::vector<records::EVECharacter> list;
    app::PerID<std::vector<records::EVEAsset>> assets;
    for (int c = 0; c < characters; ++c) {
        records::EVECharacter character;
        character.id = 90'000'000 + c;
        character.name = QStringLiteral("Pilot %1").arg(c);
        list.push_back(character);
        assets.insert(character.id, holdings(random, 1'000'000'000'000LL + qint64(c) * 1'000'000, AssetsPerCharacter));
    }
    state->characters.set(list);
    state->assets.set(assets);
    QHash<qint64, double> prices;
    for (qint64 t = 0; t < 6000; ++t)
        if (t % 5)
            prices.insert(t, 10.0 + double(t) * 1000.0);
    state->assetMarketPrices.set(prices);
    std::vector<records::EVECorporation> corporations;
    app::PerID<std::vector<records::EVEAsset>> corpAssets;
    for (int k = 0; k < 2; ++k) {
        records::EVECorporation corporation;
        corporation.id = 98'000'000 + k;
        corporation.name = QStringLiteral("Corp %1").arg(k);
        corporations.push_back(corporation);
        corpAssets.insert(corporation.id, holdings(random, 2'000'000'000'000LL + qint64(k) * 10'000'000, AssetsPerCorporation));
    }
    state->corporations.set(corporations);
    state->corpAssets.set(corpAssets);
    state->setIncludeCorpsInGlobalStats(true);
    state->setIncludedGlobalCorpIDs({98'000'000, 98'000'001});
    return state;
}

// Runs the event loop until `done` holds (the sections derived on a worker are in
// place) and a pass delivers nothing; the wall time
// since `start` goes to the benchmark. Ends the timing of the GUI thread's stretches.
template<typename Done>
void settle(benchmark::State &bench, SteadyClock::time_point start, Done done)
{
    for (;;) {
        (void)untilIdle(SteadyClock::now(), WaitCapMs);
        if (done() || msSince(start) > WaitCapMs)
            break;
        dwell(1);
    }
    bench.SetIterationTime(msSince(start) / 1000.0);
    StallApplication::instance()->setSinks(nullptr, nullptr);
}

struct Scene
{
    std::unique_ptr<app::AppState> state;
    std::unique_ptr<global::GlobalAssetsTab> tab;

    [[nodiscard]] int rows() const { return tab->list()->model()->rowCount(); }
};

// Made on first use, ended before the application.
std::unique_ptr<Scene> shownScene;

Scene &scene()
{
    if (!shownScene) {
        shownScene = std::make_unique<Scene>();
        Scene &s = *shownScene;
        s.state = generatedState(20);
        s.tab = std::make_unique<global::GlobalAssetsTab>(*s.state);
        s.tab->resize(1100, 720);
        s.tab->show();
        const auto start = SteadyClock::now();
        while (s.rows() == 0 && msSince(start) < WaitCapMs)
            dwell(5);
        (void)untilIdle(SteadyClock::now(), WaitCapMs);
    }
    return *shownScene;
}

// Showing the tab after the prices changed while it was hidden: everything is derived
// anew from the held data. (A showing with nothing changed derives nothing.)
void Show(benchmark::State &bench)
{
    Scene &s = scene();
    Stalls stalls;
    double tweak = 0;
    for (auto _ : bench) {
        s.tab->hide();
        (void)untilIdle(SteadyClock::now(), WaitCapMs);
        QHash<qint64, double> prices = s.state->assetMarketPrices.get();
        prices.insert(1, tweak += 1.0);
        s.state->assetMarketPrices.set(prices);
        (void)untilIdle(SteadyClock::now(), WaitCapMs);
        const int installed = s.tab->derivationsInstalled();
        StallApplication::instance()->setSinks(&stalls);
        const auto start = SteadyClock::now();
        s.tab->show();
        settle(bench, start, [&s, installed] { return s.rows() > 0 && s.tab->derivationsInstalled() > installed; });
    }
    reportStalls(bench, stalls);
}
BENCHMARK(Show)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// One item of one character changes while the tab is shown.
void OtherCharacterWrite(benchmark::State &bench)
{
    Scene &s = scene();
    const qint64 other = s.state->characters.get().at(7).id;
    Stalls stalls;
    for (auto _ : bench) {
        const int installed = s.tab->derivationsInstalled();
        StallApplication::instance()->setSinks(&stalls);
        const auto start = SteadyClock::now();
        s.state->assets.mutateAt(other, [](std::vector<records::EVEAsset> &list) { ++list.back().quantity; });
        settle(bench, start, [&s, installed] { return s.tab->derivationsInstalled() > installed; });
    }
    reportStalls(bench, stalls);
}
BENCHMARK(OtherCharacterWrite)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// One character's whole list is replaced by a reload with other items.
void OtherCharacterReload(benchmark::State &bench)
{
    Scene &s = scene();
    const qint64 other = s.state->characters.get().at(3).id;
    QRandomGenerator random(5);
    std::vector<std::vector<records::EVEAsset>> reloads;
    for (int i = 0; i < 5; ++i)
        reloads.push_back(holdings(random, 3'000'000'000'000LL + qint64(i) * 1'000'000, AssetsPerCharacter));
    std::size_t next = 0;
    Stalls stalls;
    for (auto _ : bench) {
        const int installed = s.tab->derivationsInstalled();
        StallApplication::instance()->setSinks(&stalls);
        const auto start = SteadyClock::now();
        s.state->assets.setAt(other, reloads[next++ % reloads.size()]);
        settle(bench, start, [&s, installed] { return s.tab->derivationsInstalled() > installed; });
    }
    reportStalls(bench, stalls);
}
BENCHMARK(OtherCharacterReload)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The owner menu: one character, then all again.
void ChooseOwner(benchmark::State &bench)
{
    Scene &s = scene();
    const qint64 one = s.state->characters.get().at(2).id;
    bool narrow = true;
    Stalls stalls;
    for (auto _ : bench) {
        StallApplication::instance()->setSinks(&stalls);
        const int installed = s.tab->derivationsInstalled();
        const auto start = SteadyClock::now();
        s.tab->chooseOwner(narrow ? one : 0);
        narrow = !narrow;
        settle(bench, start, [&s, installed] { return s.tab->derivationsInstalled() > installed; });
    }
    s.tab->chooseOwner(0);
    reportStalls(bench, stalls);
}
BENCHMARK(ChooseOwner)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(4);

// The sort menu: most value first, then by name.
void ChooseSort(benchmark::State &bench)
{
    Scene &s = scene();
    bool byValue = true;
    Stalls stalls;
    for (auto _ : bench) {
        StallApplication::instance()->setSinks(&stalls);
        const int installed = s.tab->derivationsInstalled();
        const auto start = SteadyClock::now();
        s.tab->chooseSortMode(byValue ? records::AssetStationSortMode::ByValue : records::AssetStationSortMode::Alphabetical);
        byValue = !byValue;
        settle(bench, start, [&s, installed] { return s.tab->derivationsInstalled() > installed; });
    }
    s.tab->chooseSortMode(records::AssetStationSortMode::Alphabetical);
    reportStalls(bench, stalls);
}
BENCHMARK(ChooseSort)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(4);

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::runProgram<StallApplication>(argc, argv, {.finish = [] { shownScene.reset(); }});
}

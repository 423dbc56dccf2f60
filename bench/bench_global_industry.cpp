// The overview's industry and colony tabs as widgets, offscreen, over 20 or 100
// generated characters of 50 jobs and 6 colonies each and two included corporations of
// 500 jobs: what showing a tab costs the GUI thread, what the clock's tick, a search and
// a change to another owner's jobs cost while it is shown (narrowed to one owner or not).
// Each figure is the wall time until the event loop is idle, with the GUI thread's
// busy time and its longest stretch without returning to the event loop as counters.
//   QT_QPA_PLATFORM=offscreen taskset -c 2-7 build/release/bench/bench_global_industry
#include <benchmark/benchmark.h>

#include <map>

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QListView>
#include <QRandomGenerator>

#include "BenchHome.h"
#include "StallWatch.h"
#include "app/AppState.h"
#include "views/global/GlobalIndustryTab.h"
#include "views/global/GlobalPlanetaryTab.h"
#include "views/kit/ScreenParts.h"

namespace {

using namespace benchsupport;

// Each character has 50 jobs and each of the two corporations has 500. With both corporations
// included, that adds 1,000 jobs.
constexpr int JobsPerCharacter = 50;
constexpr int JobsPerCorporation = 500;
constexpr int ColoniesPerCharacter = 6;
// This limit, in milliseconds, is passed to every untilIdle call in this file.
constexpr int WaitCapMs = 120'000;
// A fixed now puts every start, end and expiry at the same offsets on each run. Tick advances from
// this value.
const QDateTime Now(QDate(2026, 12, 11), QTime(12, 0), Qt::UTC);

// Builds count jobs with IDs from firstID upward. Each job draws one of seven activities, and only
// activity 1 gets a product name. Blueprint IDs run from 600 to 999, and about 8 in 10 jobs are
// active. Starts lie up to three days before Now, and ends lie from an hour before to ten days
// after.
std::vector<records::EVEIndustryJob> jobs(QRandomGenerator &random, qint64 firstID, int count)
{
    static const qint64 activities[] = {1, 3, 4, 5, 8, 9, 11};
    std::vector<records::EVEIndustryJob> list;
    list.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        records::EVEIndustryJob job;
        job.id = firstID + i;
        job.activityID = activities[random.bounded(7)];
        job.blueprintTypeID = 600 + random.bounded(400);
        job.blueprintTypeName = QStringLiteral("Type %1 Blueprint").arg(job.blueprintTypeID);
        if (job.activityID == 1)
            job.productTypeName = QStringLiteral("Type %1 Plate").arg(job.blueprintTypeID);
        job.locationName = QStringLiteral("Station %1 - Moon %2 - Assembly Plant").arg(random.bounded(60)).arg(i % 7);
        job.runs = random.bounded(1, 100);
        job.status = random.bounded(10) < 8 ? QStringLiteral("active") : QStringLiteral("delivered");
        job.startDate = Now.addSecs(-random.bounded(1, 86'400 * 3));
        job.endDate = Now.addSecs(random.bounded(-3600, 86'400 * 10));
        list.push_back(std::move(job));
    }
    return list;
}

// Builds six colonies with IDs firstID to firstID+5. The planet name uses firstID % 1000. For
// example, character 12 has firstID 40,001,200, which gives "Planet 200 0" to "Planet 200 5".
// Names therefore repeat every ten characters.
std::vector<records::EVEPlanetaryColony> colonies(QRandomGenerator &random, qint64 firstID)
{
    static const char *types[] = {"barren", "gas", "lava", "ice", "oceanic", "plasma", "storm", "temperate"};
    std::vector<records::EVEPlanetaryColony> list;
    for (int i = 0; i < ColoniesPerCharacter; ++i) {
        records::EVEPlanetaryColony colony;
        colony.id = firstID + i;
        colony.planetName = QStringLiteral("Planet %1 %2").arg(firstID % 1000).arg(i);
        colony.planetType = QString::fromLatin1(types[random.bounded(8)]);
        colony.systemName = QStringLiteral("System %1").arg(random.bounded(300));
        colony.upgradeLevel = random.bounded(6);
        colony.nextExtractorExpiry = Now.addSecs(random.bounded(-3600, 86'400 * 3));
        // The install date is four days before the expiry set on the line above, which must come
        // first because it is dereferenced here.
        colony.extractorInstallDate = colony.nextExtractorExpiry->addSecs(-86'400 * 4);
        colony.extractorProductName = QStringLiteral("Product %1").arg(random.bounded(20));
        // The fill fraction ranges from 0.00 to 0.99.
        colony.maxStorageFillFraction = random.bounded(100) / 100.0;
        list.push_back(std::move(colony));
    }
    return list;
}

std::unique_ptr<app::AppState> generatedState(int characters)
{
    auto state = demoState(Now, QStringLiteral("bench.quillmere.globalindustry"));
    // A fixed seed keeps each character count's data the same across runs.
    QRandomGenerator random(17);
    std::vector<records::EVECharacter> list;
    app::PerID<std::vector<records::EVEIndustryJob>> held;
    app::PerID<std::vector<records::EVEPlanetaryColony>> planets;
    for (int c = 0; c < characters; ++c) {
        records::EVECharacter character;
        character.id = 90'000'000 + c;
        character.name = QStringLiteral("Pilot %1").arg(c);
        list.push_back(character);
        // Character c's jobs start at c*1,000,000, and the corporations' jobs start at
        // 900,000,000. This keeps the ranges apart at 100 characters.
        held.insert(character.id, jobs(random, qint64(c) * 1'000'000, JobsPerCharacter));
        planets.insert(character.id, colonies(random, 40'000'000 + qint64(c) * 100));
    }
    state->characters.set(list);
    state->industryJobs.set(held);
    state->planets.set(planets);
    std::vector<records::EVECorporation> corporations;
    app::PerID<std::vector<records::EVEIndustryJob>> corpJobs;
    for (int k = 0; k < 2; ++k) {
        records::EVECorporation corporation;
        corporation.id = 98'000'000 + k;
        corporation.name = QStringLiteral("Corp %1").arg(k);
        corporations.push_back(corporation);
        corpJobs.insert(corporation.id, jobs(random, 900'000'000 + qint64(k) * 1'000'000, JobsPerCorporation));
    }
    state->corporations.set(corporations);
    state->corpIndustryJobs.set(corpJobs);
    state->setIncludeCorpsInGlobalStats(true);
    // Names both generated corporations, so their jobs are part of the included data.
    state->setIncludedGlobalCorpIDs({98'000'000, 98'000'001});
    return state;
}

// Runs the event loop until a pass delivers nothing; the wall time since `start` goes
// to the benchmark. Ends the timing of the GUI thread's stretches.
void settle(benchmark::State &bench, SteadyClock::time_point start)
{
    (void)untilIdle(SteadyClock::now(), WaitCapMs);
    // msSince gives milliseconds, while SetIterationTime takes seconds. Every benchmark here
    // registers UseManualTime, so this value is the figure reported.
    bench.SetIterationTime(msSince(start) / 1000.0);
    StallApplication::instance()->setSinks(nullptr, nullptr);
}

// One state per character count and tab, made on first use and ended before the
// application.
struct Scene
{
    // The state is declared before the tab, so it is destroyed after the tab, which was built on
    // it.
    std::unique_ptr<app::AppState> state;
    std::unique_ptr<global::GlobalIndustryListFrame> tab;
};
// Scenes are keyed by character count and by whether the tab is the colony tab. main's finish hook
// empties this map.
std::map<std::pair<int, bool>, Scene> scenes;

// Both tabs are returned through their shared frame type, so every benchmark drives them alike.
std::unique_ptr<global::GlobalIndustryListFrame> makeTab(app::AppState &state, bool colonies)
{
    if (colonies)
        return std::make_unique<global::GlobalPlanetaryTab>(state);
    return std::make_unique<global::GlobalIndustryTab>(state);
}

Scene &scene(int characters, bool colonyTab)
{
    // operator[] creates an empty Scene on the first lookup. A null state marks it as not yet
    // built.
    Scene &s = scenes[{characters, colonyTab}];
    if (!s.state) {
        s.state = generatedState(characters);
        s.tab = makeTab(*s.state, colonyTab);
        s.tab->resize(1100, 720);
        // The tab is shown and settled here, so the benchmarks that reuse it start from a steady,
        // shown tab.
        s.tab->show();
        (void)untilIdle(SteadyClock::now(), WaitCapMs);
    }
    return s;
}

// The first showing of a tab made with the window: every row is placed.
void FirstShow(benchmark::State &bench, bool colonyTab)
{
    Scene &s = scene(int(bench.range(0)), colonyTab);
    Stalls stalls;
    for (auto _ : bench) {
        // Each iteration makes a new tab on the scene's state and destroys it at the end of the
        // iteration.
        auto tab = makeTab(*s.state, colonyTab);
        tab->resize(1100, 720);
        (void)untilIdle(SteadyClock::now(), WaitCapMs);
        StallApplication::instance()->setSinks(&stalls);
        const auto start = SteadyClock::now();
        tab->show();
        settle(bench, start);
        // This check runs after the timing. Zero rows marks the run as an error.
        if (tab->list()->model()->rowCount() == 0)
            bench.SkipWithError("no rows shown");
    }
    reportStalls(bench, stalls);
}

// The clock moves on while the tab is shown.
void Tick(benchmark::State &bench, bool colonyTab)
{
    Scene &s = scene(int(bench.range(0)), colonyTab);
    int step = 0;
    Stalls stalls;
    for (auto _ : bench) {
        StallApplication::instance()->setSinks(&stalls);
        const auto start = SteadyClock::now();
        // The clock moves 30 more seconds in each iteration (30, 60, 90 s past Now), so each tick
        // is a new time. step restarts from zero for each benchmark run.
        s.tab->advanceTo(Now.addSecs(30 * ++step));
        settle(bench, start);
    }
    reportStalls(bench, stalls);
}

// A search narrows the list, then is cleared.
void Search(benchmark::State &bench, bool colonyTab)
{
    Scene &s = scene(int(bench.range(0)), colonyTab);
    bool narrow = true;
    Stalls stalls;
    for (auto _ : bench) {
        StallApplication::instance()->setSinks(&stalls);
        const auto start = SteadyClock::now();
        // The text alternates between "7" and empty. Over the four registered iterations, this
        // gives two narrowings and two clearings.
        s.tab->searchRow()->field()->setText(narrow ? QStringLiteral("7") : QString());
        narrow = !narrow;
        settle(bench, start);
    }
    // Clearing leaves the shared tab unfiltered for the next benchmark on this scene.
    s.tab->searchRow()->field()->clear();
    reportStalls(bench, stalls);
}

// Narrowed to one character (or showing all), another character's jobs or colonies change.
void OtherOwnerChange(benchmark::State &bench, bool colonyTab, bool narrowed)
{
    Scene &s = scene(int(bench.range(0)), colonyTab);
    // This reads characters 2 and 7, so at least eight characters are needed. Both registered
    // counts satisfy this.
    const qint64 one = s.state->characters.get().at(2).id;
    const qint64 other = s.state->characters.get().at(7).id;
    // 0 shows every owner. When narrowed, the chosen owner is not the one changed below.
    s.tab->chooseOwner(narrowed ? one : 0);
    (void)untilIdle(SteadyClock::now(), WaitCapMs);
    Stalls stalls;
    for (auto _ : bench) {
        StallApplication::instance()->setSinks(&stalls);
        const auto start = SteadyClock::now();
        // Incrementing the last entry makes each iteration a real change to that owner's list.
        if (colonyTab)
            s.state->planets.mutateAt(other, [](auto &list) { ++list.back().upgradeLevel; });
        else
            s.state->industryJobs.mutateAt(other, [](auto &list) { ++list.back().runs; });
        settle(bench, start);
    }
    // Returns the shared tab to every owner for later benchmarks.
    s.tab->chooseOwner(0);
    reportStalls(bench, stalls);
}

// Registers five benchmarks per tab, such as "Industry/Tick" and "Colonies/OtherOwnerChangeAll",
// each at 20 and 100 characters. Iteration counts are fixed and small.
void registerAll()
{
    for (const bool colonyTab : {false, true}) {
        const std::string tab = colonyTab ? "Colonies" : "Industry";
        benchmark::RegisterBenchmark((tab + "/FirstShow").c_str(), FirstShow, colonyTab)
            ->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
        benchmark::RegisterBenchmark((tab + "/Tick").c_str(), Tick, colonyTab)
            ->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
        benchmark::RegisterBenchmark((tab + "/Search").c_str(), Search, colonyTab)
            ->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(4);
        for (const bool narrowed : {true, false}) {
            const std::string name = tab + (narrowed ? "/OtherOwnerChangeNarrowed" : "/OtherOwnerChangeAll");
            benchmark::RegisterBenchmark(name.c_str(), OtherOwnerChange, colonyTab, narrowed)
                ->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    // The prepare hook registers the benchmarks. The finish hook empties scenes, destroying every
    // tab and its state.
    return benchsupport::runProgram<StallApplication>(argc, argv,
                                                      {.prepare = registerAll, .finish = [] { scenes.clear(); }});
}

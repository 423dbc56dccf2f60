// The overview's merged lists of the assets, industry and colony tabs at 20 and 100
// generated characters (plus two corporations): gathering and the full re-derivation
// that a change of the assets, owners or prices runs, and a search.
//   build/release/bench/bench_global_c
#include <benchmark/benchmark.h>

#include <QRandomGenerator>

#include "views/global/GlobalAssetsModel.h"
#include "views/global/GlobalIndustryData.h"
#include "views/global/GlobalPlanetaryData.h"

namespace {

// Each owner, whether a character or a corporation, gets exactly this many assets from holdings,
// and AssetsRebuild's items counter multiplies by it.
constexpr int AssetsPerOwner = 500;
// Type IDs run from 0 to 1,499, and holdings draws every asset's typeID from this range. generate
// gives every ID a name but gives a price only to those not divisible by 3.
constexpr int TypeCount = 1500;

// Each owner holds stacks, ships with fitted modules and containers with contents,
// spread over 40 stations in 8 regions, with names drawn from 1,500 types.
struct Universe
{
    std::vector<records::EVECharacter> owners;
    std::vector<records::EVECorporation> corporations;
    // Character assets and corporation assets are kept in separate maps because gatherAssets takes
    // them as separate arguments. The character map is keyed by character id and the corporation
    // map by corporation id.
    app::PerID<std::vector<records::EVEAsset>> assets;
    app::PerID<std::vector<records::EVEAsset>> corporationAssets;
    app::PerID<std::vector<records::EVEIndustryJob>> jobs;
    app::PerID<std::vector<records::EVEPlanetaryColony>> colonies;
    global::Prices prices;
    global::TypeInfos types;
};

// Builds one owner's assets with IDs firstID to firstID+499, looking each name up in u.types, so
// the types must be filled first. Callers space firstID 10,000 apart, so IDs never overlap between
// owners.
std::vector<records::EVEAsset> holdings(QRandomGenerator &random, qint64 firstID, const Universe &u)
{
    std::vector<records::EVEAsset> list;
    list.reserve(AssetsPerOwner);
    std::vector<qint64> holders;
    for (int i = 0; i < AssetsPerOwner; ++i) {
        records::EVEAsset a;
        a.id = firstID + i;
        a.typeID = random.bounded(TypeCount);
        a.typeName = u.types.value(a.typeID).name;
        const int station = random.bounded(40);
        // The moon and region come from the station number. For example, station 13 gives "Station
        // 13 - Moon 6" in "Region 5", so a station always lies in the same region.
        a.locationName = QStringLiteral("Station %1 - Moon %2").arg(station).arg(station % 7);
        a.regionName = QStringLiteral("Region %1").arg(station % 8);
        a.quantity = random.bounded(1, 5000);
        a.locationFlag = QStringLiteral("Hangar");
        // The empty check keeps bounded from being called with a size of zero. An item placed in
        // cargo skips the else branch, so it never becomes a holder itself and nesting stays one
        // level deep. Each parent also comes before its children in the list.
        if (!holders.empty() && random.bounded(3) == 0) {
            a.parentItemID = holders[std::size_t(random.bounded(int(holders.size())))];
            a.locationFlag = QStringLiteral("Cargo");
        } else if (a.typeID % 50 == 0) {
            holders.push_back(a.id);
            a.customName = QStringLiteral("Box %1").arg(i);
        }
        if (a.typeID % 11 == 0)
            a.isBlueprintCopy = true;
        list.push_back(std::move(a));
    }
    return list;
}

// The fixed seed makes each character count give the same data on every run. Draws happen in a
// fixed order: types, then each character's assets, jobs and colonies, then the corporations.
// Reordering any of these steps changes every later value.
Universe generate(int characters)
{
    Universe u;
    QRandomGenerator random(7);
    for (int t = 0; t < TypeCount; ++t) {
        // A type is "Plate" unless t is a multiple of 5. For example, type 12 is "Plate Type 12",
        // priced 1012, and type 10 is "Tritanium Type 10". Type 6 gets no price because 6 % 3 is
        // 0.
        u.types.insert(t, {QStringLiteral("%1 Type %2").arg(t % 5 ? QLatin1String("Plate") : QLatin1String("Tritanium")).arg(t),
                           t % 50 == 0 ? QStringLiteral("Cargo Container") : QStringLiteral("Group %1").arg(t % 40)});
        if (t % 3)
            u.prices.insert(t, 1000.0 + t);
    }
    const QDateTime now(QDate(2026, 5, 14), QTime(12, 0), Qt::UTC);
    for (int c = 0; c < characters; ++c) {
        records::EVECharacter character;
        character.id = 2112000000 + c;
        character.name = QStringLiteral("Pilot %1").arg(c);
        u.owners.push_back(character);
        // Character asset IDs start at 1e12 plus c times 10,000, which leaves room for 500 per
        // owner.
        u.assets.insert(character.id, holdings(random, 1'000'000'000'000LL + qint64(c) * 10'000, u));
        std::vector<records::EVEIndustryJob> jobs;
        for (int j = 0; j < 20; ++j) {
            records::EVEIndustryJob job;
            // Job IDs are c*100+j. They stay unique because j stays below 20.
            job.id = qint64(c) * 100 + j;
            job.activityID = 1 + random.bounded(11);
            job.blueprintTypeName = u.types.value(random.bounded(TypeCount)).name;
            job.locationName = QStringLiteral("Station %1").arg(j);
            // End dates fall anywhere from a day before now to ten days after it.
            job.endDate = now.addSecs(random.bounded(-86400, 864000));
            jobs.push_back(job);
        }
        u.jobs.insert(character.id, jobs);
        std::vector<records::EVEPlanetaryColony> colonies;
        for (int p = 0; p < 6; ++p) {
            records::EVEPlanetaryColony colony;
            colony.id = qint64(c) * 10 + p;
            colony.planetName = QStringLiteral("Planet %1").arg(p);
            colony.planetType = p % 2 ? QStringLiteral("gas") : QStringLiteral("barren");
            colony.systemName = QStringLiteral("System %1").arg(c);
            // Colonies 0 and 3 get no extractor expiry.
            if (p % 3)
                colony.nextExtractorExpiry = now.addSecs(random.bounded(-3600, 400000));
            colonies.push_back(colony);
        }
        u.colonies.insert(character.id, colonies);
    }
    for (int c = 0; c < 2; ++c) {
        records::EVECorporation corporation;
        corporation.id = 98000000 + c;
        corporation.name = QStringLiteral("Corporation %1").arg(c);
        u.corporations.push_back(corporation);
        // Corporation assets start at 2e12, apart from every character's range.
        u.corporationAssets.insert(corporation.id, holdings(random, 2'000'000'000'000LL + qint64(c) * 10'000, u));
    }
    return u;
}

// Both static universes are built on the first call, whatever the argument, so their generation
// stays outside every timed loop. Any count other than 20 returns the 100-character universe.
const Universe &universe(int characters)
{
    static const Universe twenty = generate(20);
    static const Universe hundred = generate(100);
    return characters == 20 ? twenty : hundred;
}

// What a change of the assets, owners or prices costs: gather, then re-derive all.
void AssetsRebuild(benchmark::State &bench)
{
    const Universe &u = universe(int(bench.range(0)));
    for (auto _ : bench) {
        // A fresh model in each iteration times gathering plus a full rebuild from empty.
        global::GlobalAssetsModel model;
        model.rebuild(global::gatherAssets(u.owners, u.assets, u.corporations, u.corporationAssets), u.prices, u.types);
        benchmark::DoNotOptimize(model.sections().data());
    }
    // Gives 20*500 + 2*500 = 11,000 items at 20 characters, and 51,000 at 100.
    bench.counters["items"] = double(u.owners.size() * AssetsPerOwner + 2 * AssetsPerOwner);
}
BENCHMARK(AssetsRebuild)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);

// One search over every owner's items ("box" finds every named container and what it holds).
void AssetsSearch(benchmark::State &bench)
{
    const Universe &u = universe(int(bench.range(0)));
    // The model is built once, outside the loop, so only runSearch is timed.
    global::GlobalAssetsModel model;
    model.rebuild(global::gatherAssets(u.owners, u.assets, u.corporations, u.corporationAssets), u.prices, u.types);
    model.search = QStringLiteral("box");
    for (auto _ : bench) {
        model.runSearch(u.types);
        benchmark::DoNotOptimize(model.searchResults().data());
    }
}
BENCHMARK(AssetsSearch)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);

void IndustryList(benchmark::State &bench)
{
    const Universe &u = universe(int(bench.range(0)));
    for (auto _ : bench) {
        // The corporations are passed with an empty job map.
        const auto all = global::gatherJobs(u.owners, u.jobs, u.corporations, {});
        const auto activities = global::ownerActivities(all, 0);
        // Blueprint names come from the type table, where four in five names contain "Plate".
        const auto shown = global::filterTaggedJobs(all, 0, 0, QStringLiteral("plate"));
        benchmark::DoNotOptimize(shown.data());
        benchmark::DoNotOptimize(activities.data());
    }
}
BENCHMARK(IndustryList)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);

void PlanetaryList(benchmark::State &bench)
{
    const Universe &u = universe(int(bench.range(0)));
    for (auto _ : bench) {
        const auto all = global::gatherColonies(u.owners, u.colonies);
        const auto types = global::characterPlanetTypes(all, 0);
        // "planet 3" is matched against the colony names "Planet 0" to "Planet 5".
        const auto shown = global::filterTaggedColonies(all, 0, QString(), QStringLiteral("planet 3"));
        benchmark::DoNotOptimize(shown.data());
        benchmark::DoNotOptimize(types.data());
    }
}
BENCHMARK(PlanetaryList)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

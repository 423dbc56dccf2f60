// The asset browser's derived lists at heavy sizes: a full rebuild and a search over
// 100,000 items of one character, and the trees of a 250,000-item corporation.
//   build/release/bench/bench_views_assets
#include <benchmark/benchmark.h>

#include <QRandomGenerator>

#include "records/AssetTree.h"
#include "views/assets/AssetBrowserModel.h"

namespace {

// Stations holding ships and containers, nested up to three levels, with names
// drawn from a few thousand types, as a busy character's hangars look.
struct Generated
{
    std::vector<records::EVEAsset> assets;
    QHash<qint64, double> prices;
    QHash<qint64, staticdata::TypeInfo> types;
};

Generated generate(int count)
{
    Generated g;
    QRandomGenerator random(42);
    const int typeCount = 2000;
    for (int t = 0; t < typeCount; ++t) {
        const bool container = t % 50 == 0;
        g.types.insert(t, {QStringLiteral("Type %1 %2").arg(t % 7 ? QLatin1String("Plate") : QLatin1String("Tritanium")).arg(t),
                           container ? QStringLiteral("Cargo Container") : QStringLiteral("Group %1").arg(t % 40)});
        if (t % 3)
            g.prices.insert(t, 1000.0 + t);
    }
    g.assets.reserve(static_cast<std::size_t>(count));
    std::vector<qint64> holders;
    for (int i = 0; i < count; ++i) {
        records::EVEAsset a;
        a.id = 1'000'000'000'000LL + i;
        a.typeID = random.bounded(typeCount);
        a.typeName = g.types.value(a.typeID).name;
        a.quantity = random.bounded(1, 100000);
        const int station = random.bounded(300);
        a.locationName = QStringLiteral("Station %1").arg(station);
        a.regionName = QStringLiteral("Region %1").arg(station % 30);
        a.locationType = QStringLiteral("station");
        if (!holders.empty() && random.bounded(10) < 7) {
            a.parentItemID = holders[random.bounded(static_cast<int>(holders.size()))];
            a.locationFlag = random.bounded(2) ? QStringLiteral("Cargo") : QStringLiteral("HiSlot1");
        } else {
            a.locationFlag = QStringLiteral("Hangar");
        }
        if (i % 20 == 0) {
            holders.push_back(a.id);
            a.customName = QStringLiteral("Box %1").arg(i);
        }
        g.assets.push_back(std::move(a));
    }
    return g;
}

void BM_AssetRebuild(benchmark::State &state)
{
    const Generated g = generate(static_cast<int>(state.range(0)));
    const views::AssetSources sources{&g.assets, &g.prices, &g.types};
    for (auto _ : state) {
        views::AssetBrowserModel model;
        model.rebuildAll(sources);
        benchmark::DoNotOptimize(model.groupedTopLevel().data());
    }
}
BENCHMARK(BM_AssetRebuild)->Arg(50'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_AssetRegroupFiltered(benchmark::State &state)
{
    const Generated g = generate(static_cast<int>(state.range(0)));
    const views::AssetSources sources{&g.assets, &g.prices, &g.types};
    views::AssetBrowserModel model;
    model.rebuildAll(sources);
    model.sortMode = records::AssetStationSortMode::ByValue;
    model.regionFilter = QStringLiteral("Region 3");
    for (auto _ : state) {
        model.regroup(sources, &model.childrenMap());
        benchmark::DoNotOptimize(model.groupedTopLevel().data());
    }
}
BENCHMARK(BM_AssetRegroupFiltered)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_AssetSearch(benchmark::State &state)
{
    const Generated g = generate(static_cast<int>(state.range(0)));
    const views::AssetSources sources{&g.assets, &g.prices, &g.types};
    views::AssetBrowserModel model;
    model.rebuildAll(sources);
    model.search = QStringLiteral("trit");
    for (auto _ : state) {
        model.performSearch(sources);
        benchmark::DoNotOptimize(model.searchResults().data());
    }
    state.counters["results"] = static_cast<double>(model.searchResults().size());
}
BENCHMARK(BM_AssetSearch)->Arg(50'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_AssetTrees(benchmark::State &state)
{
    const Generated g = generate(static_cast<int>(state.range(0)));
    records::AssetChildrenMap map;
    std::vector<records::EVEAsset> top;
    for (const auto &a : g.assets) {
        if (a.parentItemID)
            map[*a.parentItemID].push_back(a);
        else
            top.push_back(a);
    }
    for (auto _ : state) {
        std::vector<records::EVEAsset> sorted = top;
        records::sortAssetsByTypeName(sorted);
        const auto nodes = records::buildAssetNodes(sorted, map);
        benchmark::DoNotOptimize(nodes.data());
    }
}
BENCHMARK(BM_AssetTrees)->Arg(250'000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

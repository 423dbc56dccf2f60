// The asset browser's derived lists at heavy sizes: a full rebuild and a search over
// 100,000 items of one character, and the trees of a 250,000-item corporation; and the
// corporation assets screen itself at 100,000 items, driven offscreen: its first
// render with an empty icon cache, opening and closing one container, typing a search, and saving its
// snapshot; and the character's asset screen at 10,000 items: what one choice costs
// its thread.
//   build/release/bench/bench_views_assets
#include <memory>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimer>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "StallWatch.h"
#include "BenchHome.h"
#include "app/AppState.h"
#include "platform/Clock.h"
#include "platform/MemoryKeychain.h"
#include "records/AssetTree.h"
#include "records/SnapshotRecords.h"
#include "storage/SnapshotStore.h"
#include "storage/TypeIconCache.h"
#include "support/FakeImages.h"
#include "support/FakeServer.h"
#include "views/assets/AssetBrowserModel.h"
#include "views/assets/AssetsView.h"
#include "views/corporation/CorpAssetsView.h"
#include "views/kit/ScreenParts.h"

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

// A corporation as the API lists it: offices at four stations, hangar divisions of
// containers (each holding about forty items), fitted ships and loose stacks.
std::vector<records::EVEAsset> corporationAssets(int count)
{
    QRandomGenerator random(11);
    std::vector<records::EVEAsset> assets;
    assets.reserve(static_cast<std::size_t>(count));
    qint64 next = 1'000'000'000'000LL;
    const auto add = [&](const QString &type, const QString &flag, std::optional<qint64> parent, int station) {
        records::EVEAsset a;
        a.id = next++;
        a.typeID = random.bounded(3000);
        a.typeName = type;
        a.quantity = random.bounded(1, 50000);
        a.locationFlag = flag;
        a.locationType = parent ? QStringLiteral("item") : QStringLiteral("station");
        a.parentItemID = parent;
        a.locationName = QStringLiteral("Station %1").arg(station);
        a.regionName = QStringLiteral("Region %1").arg(station % 2);
        assets.push_back(std::move(a));
        return assets.back().id;
    };
    std::vector<qint64> offices;
    for (int station = 0; station < 4; ++station)
        offices.push_back(add(QStringLiteral("Office"), QStringLiteral("OfficeFolder"), std::nullopt, station));
    const auto division = [&] { return QStringLiteral("CorpSAG%1").arg(random.bounded(1, 8)); };
    const int containers = count / 50;
    std::vector<std::pair<qint64, int>> holders;
    for (int i = 0; i < containers; ++i) {
        const int station = random.bounded(4);
        holders.emplace_back(add(QStringLiteral("Container %1").arg(i), division(), offices[station], station), station);
        assets.back().customName = QStringLiteral("Box %1").arg(i);
        assets.back().isSingleton = true;
    }
    for (int i = 0; i < containers / 4; ++i) {
        const int station = random.bounded(4);
        const qint64 ship = add(QStringLiteral("Ship %1").arg(i % 40), division(), offices[station], station);
        for (const char *slot : {"HiSlot0", "HiSlot1", "MedSlot0", "MedSlot1", "LoSlot0", "LoSlot1", "RigSlot0", "Cargo"})
            add(QStringLiteral("Module %1").arg(random.bounded(500)), QString::fromLatin1(slot), ship, station);
    }
    const int loose = count / 6;
    while (static_cast<int>(assets.size()) < count - loose) {
        const auto &[holder, station] = holders[static_cast<std::size_t>(random.bounded(static_cast<int>(holders.size())))];
        add(QStringLiteral("Item %1").arg(random.bounded(3000)), QStringLiteral("Unlocked"), holder, station);
    }
    while (static_cast<int>(assets.size()) < count) {
        const int station = random.bounded(4);
        add(QStringLiteral("Item %1").arg(random.bounded(3000)), division(), offices[station], station);
    }
    return assets;
}

std::unique_ptr<app::AppState> corporationState(int count, records::EVECorporation &corporation)
{
    app::AppEnvironment environment;
    environment.clock = std::make_shared<platform::ManualClock>(QDateTime(QDate(2026, 12, 11), QTime(12, 0), Qt::UTC));
    environment.keychain = std::make_unique<platform::MemoryKeychain>();
    environment.openUrl = [](const QUrl &) { return false; };
    environment.keychainService = QStringLiteral("bench.quillmere.assets");
    auto state = std::make_unique<app::AppState>(std::move(environment));
    corporation.id = 98'000'001;
    corporation.name = QStringLiteral("Bench Corp");
    corporation.roles.roles.insert(QStringLiteral("Director"));
    state->corporations.set({corporation});
    QHash<qint64, double> prices;
    for (int t = 0; t < 3000; ++t)
        prices.insert(t, 100.0 + t);
    state->assetMarketPrices.set(prices);
    state->corpAssets.set({{corporation.id, corporationAssets(count)}});
    return state;
}

// Turns the event loop until the corporation screen's builds and searches are in.
void settleCorporationScreen(views::CorpAssetsView &view)
{
    QCoreApplication::processEvents();
    while (view.isBuilding() || view.isSearching())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    benchsupport::untilIdle(std::chrono::steady_clock::now());
}

// The corporation's screen, shown at 1000 x 700 with its rows in place.
std::unique_ptr<views::CorpAssetsView> shownCorporationScreen(app::AppState &state,
                                                              const records::EVECorporation &corporation)
{
    auto view = std::make_unique<views::CorpAssetsView>(state);
    view->resize(1000, 700);
    view->show();
    view->setCorporation(corporation);
    settleCorporationScreen(*view);
    return view;
}

// From handing the corporation to a shown screen, with an empty icon cache, to its
// first rows painted with the pictures they asked for. The image server answers every
// picture at once; each iteration starts from a new state and an empty picture folder.
// Reports the longest stretch the screen's thread was busy and how many pictures were
// asked for.
void BM_CorpAssetsFirstRender(benchmark::State &bench)
{
    testsupport::FakeServer images;
    for (qint64 type = 0; type < 3000; ++type)
        testsupport::serveTypeImage(images, type, QStringLiteral("icon"), testsupport::pngResponse(QColor(90, 140, 200)));
    testsupport::useImageHost(images.baseUrl());
    records::EVECorporation corporation;
    benchsupport::Stalls stalls;
    benchsupport::Stalls toPainted;
    for (auto _ : bench) {
        // Manual time: the set-up below is not counted.
        const auto state = corporationState(static_cast<int>(bench.range(0)), corporation);
        QDir(state->typeIconCache().folder()).removeRecursively();
        QDir().mkpath(state->typeIconCache().folder());
        images.clearLog();
        views::CorpAssetsView view(*state);
        view.resize(1000, 700);
        view.show();
        QCoreApplication::processEvents();
        benchsupport::StallApplication::instance()->setSinks(&stalls, &toPainted);
        const auto start = std::chrono::steady_clock::now();
        // The list is built on a worker: the time runs until it is laid out and painted.
        QTimer::singleShot(0, &view, [&view, &corporation] { view.setCorporation(corporation); });
        QCoreApplication::processEvents();
        while (view.isBuilding())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        QTimer::singleShot(0, &view, [&view] {
            view.list()->doItemsLayout();
            view.repaint();
        });
        QCoreApplication::processEvents();
        bench.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        benchsupport::StallApplication::instance()->setSinks(&stalls);
        // Then the pictures the painted rows asked for arrive, and the rows paint again.
        while (!state->typeIconCache().inFlight().isEmpty())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        benchsupport::untilIdle(std::chrono::steady_clock::now());
        benchsupport::StallApplication::instance()->setSinks(nullptr);
        bench.counters["rows"] = view.list()->model()->rowCount();
        bench.counters["pictures_asked"] = static_cast<double>(images.requestCount());
    }
    bench.counters["longest_stall_ms"] = stalls.longest;
    bench.counters["longest_to_painted_ms"] = toPainted.longest;
}
BENCHMARK(BM_CorpAssetsFirstRender)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Opening or closing one container of about forty items, with the list laid out and
// painted again.
void BM_CorpAssetsToggle(benchmark::State &bench)
{
    records::EVECorporation corporation;
    const auto state = corporationState(static_cast<int>(bench.range(0)), corporation);
    const auto shown = shownCorporationScreen(*state, corporation);
    views::CorpAssetsView &view = *shown;
    const QAbstractItemModel *model = view.list()->model();
    int row = 0;
    while (row < model->rowCount() && !model->index(row, 0).data().toString().startsWith(QLatin1String("Box ")))
        ++row;
    for (auto _ : bench) {
        view.toggleRow(row);
        view.list()->doItemsLayout();
        view.repaint();
        QCoreApplication::processEvents();
    }
    bench.counters["rows"] = model->rowCount();
}
BENCHMARK(BM_CorpAssetsToggle)->Arg(100'000)->Unit(benchmark::kMillisecond);

// Typing a search into the shown corporation screen, one key at a time, right after
// its data was built anew (the first key meets data nothing has searched yet): broad
// texts that match most items first, then narrower ones; and clearing the field, back
// to the tree. Reports the longest stretch the screen's thread was busy for one key.
void BM_CorpAssetsSearchTyping(benchmark::State &bench)
{
    records::EVECorporation corporation;
    const auto state = corporationState(static_cast<int>(bench.range(0)), corporation);
    const auto shown = shownCorporationScreen(*state, corporation);
    views::CorpAssetsView &view = *shown;
    const auto settle = [&view] { settleCorporationScreen(view); };
    const QString typed = QStringLiteral("item 12");
    benchsupport::Stalls keys;
    benchsupport::Stalls firstKey;
    benchsupport::Stalls clearing;
    double price = 0;
    for (auto _ : bench) {
        bench.PauseTiming();
        // New prices build the data again, as a load does.
        QHash<qint64, double> prices = state->assetMarketPrices.get();
        prices.insert(0, ++price);
        state->assetMarketPrices.set(prices);
        settle();
        bench.ResumeTiming();
        for (qsizetype length = 1; length <= typed.size(); ++length) {
            benchsupport::StallApplication::instance()->setSinks(&keys, length == 1 ? &firstKey : nullptr);
            QTimer::singleShot(0, &view, [&view, text = typed.left(length)] { view.searchRow()->field()->setText(text); });
            settle();
            QTimer::singleShot(0, &view, [&view] { view.repaint(); });
            QCoreApplication::processEvents();
        }
        bench.counters["results"] = view.list()->model()->rowCount();
        benchsupport::StallApplication::instance()->setSinks(&clearing);
        QTimer::singleShot(0, &view, [&view] { view.searchRow()->field()->clear(); });
        settle();
        QTimer::singleShot(0, &view, [&view] { view.repaint(); });
        QCoreApplication::processEvents();
        benchsupport::StallApplication::instance()->setSinks(nullptr);
    }
    bench.counters["longest_key_ms"] = keys.longest;
    bench.counters["first_key_ms"] = firstKey.longest;
    bench.counters["clear_ms"] = clearing.longest;
}
BENCHMARK(BM_CorpAssetsSearchTyping)->Arg(100'000)->Iterations(3)->Unit(benchmark::kMillisecond);

// One choice on a shown character asset screen and its undoing, until the rows are in
// place and painted: a station (0), the order (1), a search (2), a holder opened (3).
// Reports the longest stretch the screen's thread was busy.
void BM_AssetsViewChoice(benchmark::State &bench)
{
    const Generated g = generate(static_cast<int>(bench.range(0)));
    app::AppEnvironment environment;
    environment.clock = std::make_shared<platform::ManualClock>(QDateTime(QDate(2026, 12, 11), QTime(12, 0), Qt::UTC));
    environment.keychain = std::make_unique<platform::MemoryKeychain>();
    environment.openUrl = [](const QUrl &) { return false; };
    environment.keychainService = QStringLiteral("bench.quillmere.assets");
    app::AppState state(std::move(environment));
    records::EVECharacter pilot;
    pilot.id = 2'112'000'001;
    pilot.name = QStringLiteral("Bench Pilot");
    state.characters.set({pilot});
    state.assetMarketPrices.set(g.prices);
    state.assets.set({{pilot.id, g.assets}});
    views::AssetsView view(state);
    view.resize(1000, 700);
    view.setCharacter(pilot);
    view.show();
    const auto settle = [&view] {
        QCoreApplication::processEvents();
        while (view.isBuilding())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        QCoreApplication::processEvents();
    };
    settle();
    qint64 holder = 0;
    for (const auto &a : g.assets)
        if (a.customName && !a.parentItemID) {
            holder = a.id;
            break;
        }
    const auto choose = [&](bool on) {
        switch (bench.range(1)) {
        case 0:
            view.chooseStation(on ? std::optional(QStringLiteral("Station 7")) : std::nullopt);
            break;
        case 1:
            view.chooseSortMode(on ? records::AssetStationSortMode::ByValue : records::AssetStationSortMode::Alphabetical);
            break;
        case 2:
            view.searchRow()->field()->setText(on ? QStringLiteral("trit") : QString());
            break;
        default:
            view.toggleExpanded(holder);
        }
    };
    benchsupport::Stalls stalls;
    bool on = true;
    for (auto _ : bench) {
        benchsupport::StallApplication::instance()->setSinks(&stalls);
        QTimer::singleShot(0, &view, [&] { choose(on); });
        settle();
        // A search waits for the typing to pause.
        if (bench.range(1) == 2 && on)
            while (view.model().searchResults().empty())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        settle();
        QTimer::singleShot(0, &view, [&view] { view.repaint(); });
        QCoreApplication::processEvents();
        benchsupport::StallApplication::instance()->setSinks(nullptr);
        on = !on;
    }
    bench.counters["longest_stall_ms"] = stalls.longest;
    bench.counters["rows"] = view.list()->model()->rowCount();
}
BENCHMARK(BM_AssetsViewChoice)
    ->Args({10'000, 0})
    ->Args({10'000, 1})
    ->Args({10'000, 2})
    ->Args({10'000, 3})
    ->Unit(benchmark::kMillisecond);

// What saving the corporation's asset snapshot costs the caller's thread (the store
// may finish the write elsewhere); the payload is built by the loader before. Each
// iteration also builds and writes 100,000 items untimed, so the iterations are set:
// left to choose, Google Benchmark would run hundreds of them for a figure this short.
void BM_CorpAssetSnapshotSave(benchmark::State &bench)
{
    QTemporaryDir dir;
    const storage::SnapshotStore store(dir.path());
    const std::vector<records::EVEAsset> assets = corporationAssets(static_cast<int>(bench.range(0)));
    for (auto _ : bench) {
        bench.PauseTiming();
        common::json::Json payload = records::recordsToJson(assets);
        bench.ResumeTiming();
        store.save(std::move(payload), QStringLiteral("corpAssets"), 1);
        bench.PauseTiming();
        store.flush();
        bench.ResumeTiming();
    }
}
BENCHMARK(BM_CorpAssetSnapshotSave)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::runProgram<benchsupport::StallApplication>(argc, argv);
}

// replaceAssets of 100,000 rows against the floor: a bare sqlite3 loop that does the
// same delete and inserts in one transaction on the same schema. Prints both and
// their ratio (the store should stay within 1.3 of the floor).
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "platform/Settings.h"
#include "records/SnapshotRecords.h"
#include "storage/PersistentStore.h"
#include "storage/SnapshotStore.h"

namespace {

constexpr int AssetCount = 100000;
constexpr qint64 CharacterID = 90000001;

// A function-local static, created on first call and kept until the program exits. main calls this
// first for the config folder, so every benchmark's store, floor and snapshot folder lives under
// the same temporary directory.
QTemporaryDir &benchDir()
{
    static QTemporaryDir dir;
    return dir;
}

const std::vector<records::EVEAsset> &benchAssets()
{
    // The lambda runs once, on the first call, and its rows are reused afterwards. Each benchmark
    // touches them before its timed loop, so generating 100,000 rows is never timed.
    static const std::vector<records::EVEAsset> assets = [] {
        std::vector<records::EVEAsset> out;
        out.reserve(AssetCount);
        for (int i = 0; i < AssetCount; ++i) {
            records::EVEAsset a;
            // Ids run on from 1000000000000, so every row's item id is distinct.
            a.id = 1000000000000 + i;
            a.typeID = 34 + i % 500;
            a.typeName = QStringLiteral("Type %1").arg(i % 500);
            a.quantity = 1 + i % 1000;
            a.locationName = QStringLiteral("Jita IV - Moon 4 - Caldari Navy Assembly Plant");
            a.regionName = QStringLiteral("The Forge");
            a.locationFlag = i % 10 == 0 ? QStringLiteral("Cargo") : QStringLiteral("Hangar");
            a.locationType = QStringLiteral("station");
            a.isSingleton = i % 7 == 0;
            // Only every eleventh row gets a value, so the floor binds NULL for the rest. For
            // example, i = 22 gives true, i = 11 gives false, and i = 5 leaves it unset.
            if (i % 11 == 0)
                a.isBlueprintCopy = i % 2 == 0;
            // Every tenth row points at the row before it. For example, i = 20 gets parent
            // 1000000000019.
            if (i % 10 == 0)
                a.parentItemID = 1000000000000 + i - 1;
            if (i % 97 == 0)
                a.customName = QStringLiteral("Container %1").arg(i);
            out.push_back(std::move(a));
        }
        return out;
    }();
    return assets;
}

void BM_ReplaceAssets(benchmark::State &state)
{
    platform::Settings settings;
    // The store is built before the loop, so opening it is not timed. Its folder differs from the
    // floor's, so the two benchmarks never share a database file.
    storage::PersistentStore store(QDir(benchDir().path()).filePath(QStringLiteral("store")), settings);
    const auto &assets = benchAssets();
    for (auto _ : state) {
        // A failed replace marks the run as errored, but the loop goes on to the next iteration.
        if (!store.replaceAssets(assets, CharacterID).result())
            state.SkipWithError("replaceAssets failed");
    }
    // Lets the reporter show rows per second beside the time.
    state.SetItemsProcessed(state.iterations() * AssetCount);
}

// The rows as the bare loop sees them: already UTF-8, so the floor pays for SQLite only.
struct RawAsset
{
    qint64 id, typeID, quantity;
    std::string typeName, locationName, regionName, locationFlag, locationType;
    int isSingleton;
    int isBlueprintCopy; // -1 = NULL
    qint64 parentItemID; // 0 = NULL
    std::string customName; // empty = NULL
};

void BM_BareSqliteFloor(benchmark::State &state)
{
    // Same schema as the store's, made by the store itself.
    const QString folder = QDir(benchDir().path()).filePath(QStringLiteral("floor"));
    {
        platform::Settings settings;
        // The store exists only inside this block. Its constructor leaves the schema in the
        // folder's database file, which the loop below then opens directly.
        storage::PersistentStore schemaOnly(folder, settings);
    }
    std::vector<RawAsset> rows;
    rows.reserve(AssetCount);
    for (const auto &a : benchAssets()) {
        // Conversion happens before timing. The optional blueprint flag becomes -1, 0 or 1, a
        // missing parent becomes 0, and a missing name becomes an empty string, matching the
        // markers RawAsset uses for NULL.
        rows.push_back({a.id, a.typeID, a.quantity, a.typeName.toStdString(), a.locationName.toStdString(),
                        a.regionName.toStdString(), a.locationFlag.toStdString(), a.locationType.toStdString(),
                        a.isSingleton ? 1 : 0, a.isBlueprintCopy ? (*a.isBlueprintCopy ? 1 : 0) : -1,
                        a.parentItemID.value_or(0), a.customName.value_or(QString()).toStdString()});
    }
    sqlite3 *db = nullptr;
    // This must be the same file name the store created in folder, or the INSERTs below find no
    // assets table.
    sqlite3_open(QDir(folder).filePath(QStringLiteral("persistentdata.sqlite")).toUtf8().constData(), &db);
    const auto text = [](sqlite3_stmt *s, int i, const std::string &v) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes when they are bound, so the row's strings
        // need not outlive the bind.
        sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    };
    for (auto _ : state) {
        // Wraps the delete and all 100,000 inserts in one transaction per iteration, so each
        // iteration costs a single commit, as the store's call is expected to.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *del = nullptr;
        // Both statements are prepared and finalized inside the loop, so preparing them is part of
        // the floor's time.
        sqlite3_prepare_v2(db, "DELETE FROM assets WHERE character_id = ?", -1, &del, nullptr);
        sqlite3_bind_int64(del, 1, CharacterID);
        // Removes the rows the previous iteration inserted, so every iteration starts from the
        // same table contents.
        sqlite3_step(del);
        sqlite3_finalize(del);
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO assets (item_id, character_id, type_id, type_name, quantity, location_name, "
                           "region_name, location_flag, location_type, is_singleton, is_blueprint_copy, "
                           "parent_item_id, custom_name) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)",
                           -1, &s, nullptr);
        // One prepared INSERT is reused for every row. After each step, reset makes it ready to
        // run again and clear_bindings sets every parameter back to NULL before the next row
        // binds.
        for (const auto &r : rows) {
            sqlite3_bind_int64(s, 1, r.id);
            sqlite3_bind_int64(s, 2, CharacterID);
            sqlite3_bind_int64(s, 3, r.typeID);
            text(s, 4, r.typeName);
            sqlite3_bind_int64(s, 5, r.quantity);
            text(s, 6, r.locationName);
            text(s, 7, r.regionName);
            text(s, 8, r.locationFlag);
            text(s, 9, r.locationType);
            sqlite3_bind_int(s, 10, r.isSingleton);
            if (r.isBlueprintCopy < 0)
                sqlite3_bind_null(s, 11);
            else
                sqlite3_bind_int(s, 11, r.isBlueprintCopy);
            if (r.parentItemID == 0)
                sqlite3_bind_null(s, 12);
            else
                sqlite3_bind_int64(s, 12, r.parentItemID);
            if (r.customName.empty())
                sqlite3_bind_null(s, 13);
            else
                text(s, 13, r.customName);
            sqlite3_step(s);
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
        }
        sqlite3_finalize(s);
        // Only the COMMIT's result is checked; a failed commit marks the run as errored.
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            state.SkipWithError("COMMIT failed");
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * AssetCount);
}

// A character's assets as a snapshot file: encode and atomic write, then read and decode.
void BM_SnapshotSave(benchmark::State &state)
{
    const storage::SnapshotStore store(QDir(benchDir().path()).filePath(QStringLiteral("snapshots")));
    (void)benchAssets(); // generated once, outside the timing
    for (auto _ : state) {
        // recordsToJson is inside the timed loop, so encoding counts toward the save time.
        store.save(records::recordsToJson(benchAssets()), QStringLiteral("assets"), CharacterID);
        store.flush(); // the write runs on the store's worker: timed to the end
    }
    state.SetItemsProcessed(state.iterations() * AssetCount);
}

void BM_SnapshotLoad(benchmark::State &state)
{
    const storage::SnapshotStore store(QDir(benchDir().path()).filePath(QStringLiteral("snapshots")));
    // Writes a snapshot before timing so that every timed load has a file to read.
    store.save(records::recordsToJson(benchAssets()), QStringLiteral("assets"), CharacterID);
    for (auto _ : state) {
        const auto payload = store.load(QStringLiteral("assets"), CharacterID);
        if (!payload) {
            state.SkipWithError("snapshot did not load");
            // Stops iterating on the first missing snapshot rather than skipping every iteration.
            break;
        }
        const auto assets = records::recordsFromJson<records::EVEAsset>(*payload);
        // A count mismatch means rows were dropped somewhere between encode and decode.
        if (assets.size() != benchAssets().size())
            state.SkipWithError("snapshot lost assets");
        // Keeps the compiler from discarding the decode as unused.
        benchmark::DoNotOptimize(assets.data());
    }
    state.SetItemsProcessed(state.iterations() * AssetCount);
}

// Benchmarks run in registration order. UseRealTime reports wall time, so work done on other
// threads counts, and MinTime sets the least number of seconds each one runs.
BENCHMARK(BM_SnapshotSave)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_SnapshotLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_BareSqliteFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_ReplaceAssets)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// Keeps each run's time per iteration so that main can print the ratio.
class RatioReporter final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const auto &run : runs)
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
        // Forwards to the console reporter so the normal table is still printed.
        ConsoleReporter::ReportRuns(runs);
    }
    // Keyed by the full run name, which can carry suffixes after the function name. That is why
    // main looks names up by prefix.
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char **argv)
{
    // Never touch the user's real settings: the store records its data version there.
    qputenv("XDG_CONFIG_HOME", QDir(benchDir().path()).filePath(QStringLiteral("config")).toUtf8());
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Returns the first recorded time whose name starts with prefix, in the map's sorted order, or
    // 0.0 when no run matched, for example when a filter left that benchmark out.
    const auto timeOf = [&](const std::string &prefix) {
        for (const auto &[name, time] : reporter.times) {
            if (name.rfind(prefix, 0) == 0)
                return time;
        }
        return 0.0;
    };
    const double floor = timeOf("BM_BareSqliteFloor");
    const double store = timeOf("BM_ReplaceAssets");
    // Prints the ratio only when both ran, which also keeps store / floor from dividing by zero.
    if (floor > 0 && store > 0) {
        std::printf("replaceAssets(%d rows): %.1f ms, bare sqlite3 floor: %.1f ms, ratio %.2f (target <= 1.30)\n",
                    AssetCount, store, floor, store / floor);
    }
    std::printf("snapshot of %d assets: save %.1f ms, load %.1f ms\n", AssetCount, timeOf("BM_SnapshotSave"),
                timeOf("BM_SnapshotLoad"));
    benchmark::Shutdown();
    return 0;
}

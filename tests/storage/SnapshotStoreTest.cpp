/*
 * Exercises SnapshotStore, which keeps one JSON file per kind and optional owner ID in a folder,
 * wrapping each payload in an envelope that holds only a version and the payload. Saves can finish
 * on a background worker: flush waits for them, a load waits for writes in flight, and destroying
 * the store finishes pending writes. The tests cover file naming, the envelope, files that cannot
 * be read (treated as absent and left in place), refused encodings that keep the previous file,
 * removal by character or corporation, clearing of interrupted temporaries at construction, and
 * that writes to one file land in the order they were made.
 */
#include "storage/SnapshotStore.h"

#include <functional>
#include <limits>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include "records/MarketOrderRecords.h"

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty bytes, so it compares like an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed ASSERT in a void helper returns only from the helper; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(SnapshotStore, NamesFilesByKindAndOwner)
{
    QTemporaryDir dir;
    const storage::SnapshotStore store(dir.path());
    // An owner ID is joined to the kind with a hyphen. Without one, the file is just the kind plus
    // .json.
    EXPECT_EQ(store.fileName(QStringLiteral("skills"), 90000001), dir.filePath(QStringLiteral("skills-90000001.json")));
    EXPECT_EQ(store.fileName(QStringLiteral("prices")), dir.filePath(QStringLiteral("prices.json")));
}

TEST(SnapshotStore, SavesAnEnvelopeAndReadsThePayloadBack)
{
    QTemporaryDir dir;
    const storage::SnapshotStore store(dir.path());
    store.save(nlohmann::json{{"points", 12}}, QStringLiteral("evermarks"), 7);
    store.flush(); // written on the worker

    const auto file = nlohmann::json::parse(readFile(store.fileName(QStringLiteral("evermarks"), 7)).toStdString());
    // The envelope has exactly two keys, with version 1. The payload sits under the other key and
    // is what load returns.
    EXPECT_EQ(file.size(), 2u);
    EXPECT_EQ(file.at("version"), 1);
    EXPECT_EQ(store.load(QStringLiteral("evermarks"), 7), (nlohmann::json{{"points", 12}}));
}

TEST(SnapshotStore, UnreadableFilesAreAbsentAndKept)
{
    QTemporaryDir dir;
    const storage::SnapshotStore store(dir.path());
    const struct {
        const char *why;
        QByteArray bytes;
    } cases[] = {
        {"another version", R"({"version":2,"payload":{}})"},
        {"no version", R"({"payload":{}})"},
        {"no payload", R"({"version":1})"},
        {"not JSON", "{\"version\":1,"},
        {"not an object", "[1,2]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // Every case rewrites the same file. The second check shows that a rejected file is never
        // deleted or rewritten by the load.
        const QString path = store.fileName(QStringLiteral("info"), 1);
        writeFile(path, c.bytes);
        EXPECT_FALSE(store.load(QStringLiteral("info"), 1));
        EXPECT_EQ(readFile(path), c.bytes);
    }
}

TEST(SnapshotStore, TypedReadTreatsAWrongShapeAsAbsent)
{
    QTemporaryDir dir;
    const storage::SnapshotStore store(dir.path());
    // No flush here: loadAs reads after the pending write. Converting the string "many" to an
    // integer throws in nlohmann::json, and loadAs turns that into an empty result.
    store.save(nlohmann::json{{"points", "many"}}, QStringLiteral("evermarks"), 3);
    const auto points = store.loadAs(QStringLiteral("evermarks"), 3, [](const nlohmann::json &j) {
        return j.at("points").get<qint64>();
    });
    EXPECT_FALSE(points);
}

TEST(SnapshotStore, RefusedEncodingLeavesThePreviousFile)
{
    QTemporaryDir dir;
    const storage::SnapshotStore store(dir.path());
    store.save(nlohmann::json{{"asset", {{"34", 5.5}}}}, QStringLiteral("prices"));
    store.flush();
    const QByteArray before = readFile(store.fileName(QStringLiteral("prices")));
    ASSERT_FALSE(before.isEmpty());

    // The same kind again with an infinite number inside. That save is refused, and the file keeps
    // the first payload's bytes.
    store.save(nlohmann::json{{"asset", {{"34", std::numeric_limits<double>::infinity()}}}}, QStringLiteral("prices"));
    store.flush();
    EXPECT_EQ(readFile(store.fileName(QStringLiteral("prices"))), before);
}

TEST(SnapshotStore, RemovesOnlyTheOwnersKinds)
{
    QTemporaryDir dir;
    const storage::SnapshotStore store(dir.path());
    // Four kinds for owner 5, plus skills for owner 6 and an ownerless corporations file, to show
    // what each removal leaves.
    for (const char *kind : {"character", "skills", "planets", "corpWallet"})
        store.save(nlohmann::json::object(), QString::fromLatin1(kind), 5);
    store.save(nlohmann::json::object(), QStringLiteral("skills"), 6);
    store.save(nlohmann::json::object(), QStringLiteral("corporations"));

    // Removes character, skills and planets for 5 but keeps corpWallet-5, which only the
    // corporation removal takes.
    store.removeAllForCharacter(5);
    store.flush();
    const QStringList left = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(left, (QStringList{QStringLiteral("corpWallet-5.json"), QStringLiteral("corporations.json"),
                                 QStringLiteral("skills-6.json")}));

    store.removeAllForCorporation(5);
    store.flush();
    EXPECT_FALSE(QFile::exists(store.fileName(QStringLiteral("corpWallet"), 5)));
}

// A write cut short by a kill leaves its temporary beside the snapshot; the next
// start clears those and nothing else: a copy the user made beside a snapshot stays,
// whatever it is called.
TEST(SnapshotStore, StartRemovesTemporariesOfInterruptedWrites)
{
    QTemporaryDir dir;
    const struct {
        const char *name;
        bool kept;
    } files[] = {
        {"skills-90000001.json.partial-aBcxYz", false},
        {"corpAssets-98000001.json.partial-QwErtY", false},
        {"prices.json.partial-kLmNoP", false},
        {"skills-90000001.json", true},
        {"prices.json", true},
        {"skills-90000001.json.bak", true},
        {"skills-1.json.backup", true},
        {"prices.json.backup", true},
        {"skills-90000001.json.partial-aBcxYz1", true},
        {"my notes.json.partial-aBcxYz", true},
        {"skills-90000001.txt.partial-aBcxYz", true},
    };
    for (const auto &file : files)
        writeFile(dir.filePath(QString::fromLatin1(file.name)), "{}");
    // Overwrites prices.json with a valid envelope, keys in another order, to check it still loads
    // after the cleanup.
    writeFile(dir.filePath(QStringLiteral("prices.json")), R"({"payload":[1],"version":1})");

    const storage::SnapshotStore store(dir.path());
    for (const auto &file : files)
        EXPECT_EQ(QFile::exists(dir.filePath(QString::fromLatin1(file.name))), file.kept) << file.name;
    EXPECT_EQ(store.load(QStringLiteral("prices")), nlohmann::json::array({1})) << "the snapshots themselves stay";
}

namespace {

// A payload big enough to be written on the worker, told apart by its first element.
nlohmann::json largeList(int marker, double fill = 1.5)
{
    nlohmann::json list = nlohmann::json::array();
    list.push_back(marker);
    // 2500 objects after the marker. A fill of infinity puts the bad value in every element,
    // making the whole payload one the store refuses.
    for (int i = 0; i < 2500; ++i)
        list.push_back(nlohmann::json{{"id", i}, {"value", fill}});
    return list;
}

// A list of records as long as largeList, whose first item's ID is the marker.
std::shared_ptr<const std::vector<records::EVEMarketOrder>> largeRecords(int marker, double price = 1.5)
{
    // IDs from 1000 upward keep clear of the small markers. The first ID is then set to the
    // marker, and the last price can carry a NaN so that encoding fails.
    auto list = std::make_shared<std::vector<records::EVEMarketOrder>>(2500);
    for (std::size_t i = 0; i < list->size(); ++i) {
        (*list)[i].id = static_cast<qint64>(i) + 1000;
        (*list)[i].price = 1.5;
        (*list)[i].issued = QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc());
    }
    list->front().id = marker;
    list->back().price = price;
    return list;
}

std::optional<int> markerOf(const std::optional<nlohmann::json> &payload)
{
    // A missing file, a non-array or an empty array gives no marker.
    if (!payload || !payload->is_array() || payload->empty())
        return std::nullopt;
    // Records encoded on the worker start with an object whose id is the marker. The JSON payloads
    // start with the marker number itself.
    if (payload->front().is_object())
        return payload->front().at("id").get<int>();
    return payload->front().get<int>();
}

} // namespace

TEST(SnapshotStore, WritesOfOneFileLandInTheOrderTheyWereMade)
{
    const QString kind = QStringLiteral("corpAssets");
    const auto large = [](int marker) { return [marker](const storage::SnapshotStore &s) { s.save(largeList(marker), QStringLiteral("corpAssets"), 9); }; };
    const auto small = [](int marker) {
        return [marker](const storage::SnapshotStore &s) { s.save(nlohmann::json::array({marker}), QStringLiteral("corpAssets"), 9); };
    };
    const auto refused = [](const storage::SnapshotStore &s) {
        s.save(largeList(99, std::numeric_limits<double>::infinity()), QStringLiteral("corpAssets"), 9);
    };
    const auto removed = [](const storage::SnapshotStore &s) { s.removeAllForCorporation(9); };
    const auto records = [](int marker) {
        return [marker](const storage::SnapshotStore &s) { s.saveRecords(largeRecords(marker), QStringLiteral("corpAssets"), 9); };
    };
    const auto refusedRecords = [](const storage::SnapshotStore &s) {
        s.saveRecords(largeRecords(98, std::numeric_limits<double>::quiet_NaN()), QStringLiteral("corpAssets"), 9);
    };
    using Step = std::function<void(const storage::SnapshotStore &)>;
    const struct {
        const char *why;
        std::vector<Step> steps;
        // The marker the file must hold after the steps, or nullopt when the file must be gone.
        std::optional<int> last;
    } cases[] = {
        {"two large writes", {large(1), large(2)}, 2},
        {"a small write after a large one", {large(1), small(2)}, 2},
        {"a large write after a small one", {small(1), large(2)}, 2},
        {"many large writes", {large(1), large(2), large(3), large(4), large(5)}, 5},
        {"a removal after a large write", {large(1), removed}, std::nullopt},
        {"a refused large write keeps the last good one", {large(1), refused}, 1},
        {"records turned into JSON on the worker", {records(1)}, 1},
        {"records after a large write and before a small one", {large(1), records(2), small(3)}, 3},
        {"a small write before records", {small(1), records(2)}, 2},
        {"records that cannot be encoded keep the last good file", {records(1), refusedRecords}, 1},
        {"a removal after records", {records(1), removed}, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // A fresh folder per case, so no file carries over between cases.
        QTemporaryDir dir;
        {
            const storage::SnapshotStore store(dir.path());
            for (const Step &step : c.steps)
                step(store);
            // Read right after the steps without a flush. The expected marker shows the load saw
            // every write, including that a refused write left the previous one.
            EXPECT_EQ(markerOf(store.load(kind, 9)), c.last) << "a read waits for the writes in flight";
            // The steps run again, and the store is destroyed with those writes still pending.
            for (const Step &step : c.steps)
                step(store);
        }
        // The store finished its writes before it went away.
        const storage::SnapshotStore reopened(dir.path());
        // A new store on the same folder must find the same final marker, so destruction neither
        // dropped nor reordered the pending writes.
        EXPECT_EQ(markerOf(reopened.load(kind, 9)), c.last);
    }
}

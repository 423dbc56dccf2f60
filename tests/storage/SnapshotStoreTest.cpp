#include "storage/SnapshotStore.h"

#include <limits>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(SnapshotStore, NamesFilesByKindAndOwner)
{
    QTemporaryDir dir;
    const storage::SnapshotStore store(dir.path());
    EXPECT_EQ(store.fileName(QStringLiteral("skills"), 90000001), dir.filePath(QStringLiteral("skills-90000001.json")));
    EXPECT_EQ(store.fileName(QStringLiteral("prices")), dir.filePath(QStringLiteral("prices.json")));
}

TEST(SnapshotStore, SavesAnEnvelopeAndReadsThePayloadBack)
{
    QTemporaryDir dir;
    const storage::SnapshotStore store(dir.path());
    store.save(nlohmann::json{{"points", 12}}, QStringLiteral("evermarks"), 7);

    const auto file = nlohmann::json::parse(readFile(store.fileName(QStringLiteral("evermarks"), 7)).toStdString());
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
    const QByteArray before = readFile(store.fileName(QStringLiteral("prices")));

    store.save(nlohmann::json{{"asset", {{"34", std::numeric_limits<double>::infinity()}}}}, QStringLiteral("prices"));
    EXPECT_EQ(readFile(store.fileName(QStringLiteral("prices"))), before);
}

TEST(SnapshotStore, RemovesOnlyTheOwnersKinds)
{
    QTemporaryDir dir;
    const storage::SnapshotStore store(dir.path());
    for (const char *kind : {"character", "skills", "planets", "corpWallet"})
        store.save(nlohmann::json::object(), QString::fromLatin1(kind), 5);
    store.save(nlohmann::json::object(), QStringLiteral("skills"), 6);
    store.save(nlohmann::json::object(), QStringLiteral("corporations"));

    store.removeAllForCharacter(5);
    const QStringList left = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(left, (QStringList{QStringLiteral("corpWallet-5.json"), QStringLiteral("corporations.json"),
                                 QStringLiteral("skills-6.json")}));

    store.removeAllForCorporation(5);
    EXPECT_FALSE(QFile::exists(store.fileName(QStringLiteral("corpWallet"), 5)));
}

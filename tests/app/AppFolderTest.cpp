#include "app/Shutdown.h"

#include <memory>

#include <QDir>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

#include "app/AppState.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/MemoryKeychain.h"
#include "storage/PersistentStore.h"
#include "storage/SnapshotStore.h"
#include "storage/SqliteDatabase.h"

namespace app_folder_test {

// A fresh application folder and settings, and the application's state over them.
class AppFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QSettings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere")).clear();
        QDir(platform::appDataDir()).removeRecursively();
    }

    static std::unique_ptr<app::AppState> start()
    {
        app::AppEnvironment environment;
        environment.clock = std::make_shared<platform::ManualClock>(QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC));
        environment.keychain = std::make_unique<platform::MemoryKeychain>();
        environment.openUrl = [](const QUrl &) { return false; };
        environment.keychainService = QStringLiteral("test.quillmere.tokens");
        return std::make_unique<app::AppState>(std::move(environment));
    }
};

// A snapshot large enough that its encoding and write are still under way when the
// quit comes.
nlohmann::json largePayload()
{
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < 100000; ++i)
        list.push_back(nlohmann::json{{"id", i}, {"value", 1.5}});
    return list;
}


// The process leaves without unwinding the state right after the quit's writes are
// done, so whatever was handed to the writers before must be on disk by then: read
// here without the state, which would wait for its writers first.
TEST_F(AppFolderTest, WritesHandedOverBeforeTheQuitAreOnDiskAfterIt)
{
    const auto state = start();
    nlohmann::json payload = largePayload();
    // Enough rows that their transaction is still under way when the quit comes.
    std::vector<storage::WealthRecord> points;
    for (qint64 owner = 90000001; owner <= 90020000; ++owner)
        points.push_back({owner, QStringLiteral("Pilot"), false, QStringLiteral("2026-05-01"), 1e9, 2e9});
    (void)state->persistentStore().upsertWealthRecord(points);
    state->snapshots().save(std::move(payload), QStringLiteral("corpAssets"), 98000001);
    const QString snapshot = state->snapshots().fileName(QStringLiteral("corpAssets"), 98000001);

    app::finishWrites(*state);

    // Read from a connection of its own that waits for no lock: the process is gone
    // by then, and its transaction with it.
    const auto database = storage::SqliteDatabase::open(
        QDir(platform::appDataDir()).filePath(QStringLiteral("persistentdata.sqlite")),
        storage::SqliteDatabase::Mode::ReadOnly);
    ASSERT_TRUE(database);
    auto count = database->prepare("SELECT COUNT(*) FROM wealth_history");
    ASSERT_TRUE(count);
    ASSERT_EQ(count->step(), storage::SqliteStatement::Step::Row) << "the rows' transaction is over";
    EXPECT_EQ(count->int64(0), static_cast<qint64>(points.size())) << "and every row is stored";
    EXPECT_TRUE(QFile::exists(snapshot)) << "the snapshot handed over last is written";
}

// A kill during an atomic write leaves its temporary beside the file. The start clears
// those of every folder it writes that way; what is not such a temporary of the
// folder's own files stays.
TEST_F(AppFolderTest, TheStartRemovesInterruptedWritesInEveryFolder)
{
    const QString plan = QStringLiteral("0A1B2C3D-0000-4000-8000-00000000000A.json");
    const struct {
        const char *folder;
        QString name;
        bool kept;
    } files[] = {
        {"Snapshots", QStringLiteral("skills-90000001.json.partial-aBcxYz"), false},
        {"Snapshots", QStringLiteral("skills-90000001.json.backup"), true},
        {"plans", plan + QStringLiteral(".partial-QwErtY"), false},
        {"plans", plan + QStringLiteral(".backup"), true},
        {"plans", QStringLiteral("my plan.json.partial-QwErtY"), true},
        {"plans", plan + QStringLiteral(".partial-QwErtY7"), true},
        {"typeIcons", QStringLiteral("587.png.partial-kLmNoP"), false},
        {"typeIcons", QStringLiteral("587_bpc.png.partial-kLmNoP"), false},
        {"typeIcons", QStringLiteral("587.png"), true},
        {"typeIcons", QStringLiteral("587.png.old"), true},
        {"typeIcons", QStringLiteral("587.png.partial-kLmNoP\n"), true},
        {"typeIcons", QStringLiteral("587.png.PARTIAL-kLmNoP"), true},
    };
    for (const auto &file : files) {
        const QString folder = platform::appDataPath(QString::fromLatin1(file.folder));
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile out(QDir(folder).filePath(file.name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("{");
    }

    const auto state = start();

    for (const auto &file : files) {
        const QString path = QDir(platform::appDataPath(QString::fromLatin1(file.folder))).filePath(file.name);
        EXPECT_EQ(QFile::exists(path), file.kept) << path.toStdString();
    }
}

} // namespace app_folder_test

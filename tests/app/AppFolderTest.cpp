#include "app/Shutdown.h"

#include <condition_variable>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QSettings>

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

#include "app/AppState.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/MemoryKeychain.h"
#include "storage/PersistentStore.h"
#include "storage/SnapshotStore.h"
#include "storage/SqliteDatabase.h"
#include "common/StrictJson.h"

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


// A record whose encoding waits for its gate: a snapshot write of it holds the
// snapshots' writer until the gate opens.
struct HeldRecord
{
    std::shared_future<void> gate;
};

common::json::Json toJson(const HeldRecord &record)
{
    record.gate.wait();
    return common::json::Json::array();
}

// The process leaves without unwinding the state right after the quit's writes are
// done, so whatever was handed to the writers before must be on disk by then: read
// here without the state, which would wait for its writers first. Each writer alone,
// so that neither's wait covers for the other's.
TEST_F(AppFolderTest, WritesHandedOverBeforeTheQuitAreOnDiskAfterIt)
{
    for (const bool rows : {true, false}) {
        SCOPED_TRACE(rows ? "the database's rows" : "a snapshot");
        SetUp();
        const auto state = start();
        // Enough rows that their transaction is still under way when the quit comes.
        std::vector<storage::WealthRecord> points;
        if (rows) {
            for (qint64 owner = 90000001; owner <= 90020000; ++owner)
                points.push_back({owner, QStringLiteral("Pilot"), false, QStringLiteral("2026-05-01"), 1e9, 2e9});
            (void)state->persistentStore().upsertWealthRecord(points);
        } else {
            state->snapshots().save(largePayload(), QStringLiteral("corpAssets"), 98000001);
        }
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
        EXPECT_EQ(QFile::exists(snapshot), !rows) << "the snapshot handed over is written";
    }
}

// A snapshot file that never answers (a named pipe here; a hung network folder) must
// not keep a quitting process and its lock: the quit waits for the writes handed over,
// and the restore's reads queued behind them are dropped.
TEST_F(AppFolderTest, TheQuitWaitsForWritesButNotForTheReadsQueuedBehindThem)
{
    const auto state = start();
    const QByteArray pipe = QFile::encodeName(state->snapshots().fileName(QStringLiteral("prices")));
    ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);

    std::promise<void> gate;
    state->snapshots().saveRecords(std::make_shared<const std::vector<HeldRecord>>(
                                       std::vector<HeldRecord>{{gate.get_future().share()}}),
                                   QStringLiteral("held"));
    state->snapshots().save(nlohmann::json::array({1, 2}), QStringLiteral("corpAssets"), 98000001);
    // Without characters the restore's one pause comes before it reads the shared
    // files; the turn after it has queued that read behind the held write.
    auto restoring = state->loadSnapshotsInSteps();
    QCoro::waitFor(QCoro::sleepFor(std::chrono::milliseconds(0)));

    // Stands in for whoever would at last answer the pipe: once the quit's writes are
    // done, or when the quit has waited far longer than any write takes, it lets every
    // reader of the pipe go, so the test fails rather than hangs.
    std::mutex mutex;
    std::condition_variable changed;
    bool quitDone = false;
    bool restoreDone = false;
    bool waitedForThePipe = false;
    std::thread answerer([&] {
        std::unique_lock lock(mutex);
        if (!changed.wait_for(lock, std::chrono::seconds(60), [&] { return quitDone; }))
            waitedForThePipe = true;
        while (!restoreDone) {
            const int fd = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
            changed.wait_for(lock, std::chrono::milliseconds(1));
        }
    });
    gate.set_value();
    app::finishWrites(*state);
    {
        const std::lock_guard lock(mutex);
        quitDone = true;
    }
    changed.notify_all();
    EXPECT_TRUE(QFile::exists(state->snapshots().fileName(QStringLiteral("corpAssets"), 98000001)))
        << "the write handed over after the held one is on disk";
    const bool restored = QCoro::waitFor(std::move(restoring));
    {
        const std::lock_guard lock(mutex);
        restoreDone = true;
    }
    changed.notify_all();
    answerer.join();
    EXPECT_FALSE(waitedForThePipe) << "the quit waited for the read of the pipe";
    EXPECT_FALSE(restored) << "the dropped read restores nothing";
    ::unlink(pipe.constData());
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

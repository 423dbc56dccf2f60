#include "views/shell/InstanceStart.h"

#include <csignal>
#include <future>
#include <memory>
#include <optional>
#include <utility>

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <QtConcurrent>

#include <gtest/gtest.h>

#include "app/AppState.h"
#include "platform/AppPaths.h"
#include "platform/ApplicationQuit.h"
#include "platform/CallbackServer.h"
#include "platform/Clock.h"
#include "platform/InstanceLock.h"
#include "platform/MemoryKeychain.h"
#include "storage/PersistentStore.h"
#include "storage/SqliteDatabase.h"
#include "support/HeldWriter.h"
#include "support/QuitCatcher.h"
#include "support/WaitUntil.h"

namespace instance_quit_test {

class InstanceQuitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QSettings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere")).clear();
        QDir(platform::appDataDir()).removeRecursively();
        (void)platform::appDataDir();
    }

    static std::unique_ptr<app::AppState> start()
    {
        app::AppEnvironment environment;
        environment.clock = std::make_shared<platform::ManualClock>(QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC));
        environment.keychain = std::make_unique<platform::MemoryKeychain>();
        environment.openUrl = [](const QUrl &) { return false; };
        environment.keychainService = QStringLiteral("test.quillmere.quit");
        return std::make_unique<app::AppState>(std::move(environment));
    }

    QTemporaryDir runtime;
    const QString socketName = runtime.filePath(QStringLiteral("signin"));
};

// A start while the owner quits: the owner keeps the data folder until its last writes
// are done, and nobody takes links any more. The start neither leaves believing its
// link delivered nor runs beside the owner: it waits until the owner has gone, then
// runs itself, with its own link.
TEST_F(InstanceQuitTest, AStartDuringAQuitWaitsForTheOwnerToLeaveAndThenRuns)
{
    auto lock = std::make_unique<platform::InstanceLock>(platform::appDataLocation());
    ASSERT_EQ(lock->state(), platform::InstanceLock::State::Held);
    platform::CallbackServer server(socketName);
    ASSERT_TRUE(server.listen());
    const auto state = start();
    testsupport::HeldWriter held(state->persistentStore());
    (void)state->persistentStore().upsertWealthRecord(
        {{90000001, QStringLiteral("Pilot"), false, QStringLiteral("2026-05-01"), 1e9, 2e9}});

    struct Outcome
    {
        std::optional<int> leave = 1;
        bool waitedForTheQuit = false;
        bool listens = false;
    };
    const QUrl link(QStringLiteral("eveauth-quillmere://quillmere?code=abc&state=xyz"));
    // A second process, on a thread of its own. The held write goes on once it waits,
    // or once it has settled otherwise: the test fails then rather than hangs.
    QFuture<Outcome> second = QtConcurrent::run([&] {
        Outcome outcome;
        platform::InstanceLock other(platform::appDataLocation());
        platform::CallbackServer otherServer(socketName);
        // Far longer than the held write needs once it goes on.
        platform::StartWaits waits{60000, 60000, [&] {
                                       outcome.waitedForTheQuit = true;
                                       held.release();
                                   }};
        outcome.leave = views::settleStart(other, otherServer, link, waits);
        held.release();
        outcome.listens = QFile::exists(socketName);
        return outcome;
    });

    views::finishRun(*lock, server, *state);
    EXPECT_FALSE(second.isFinished()) << "nothing ran beside the quitting owner";
    lock.reset(); // the owner's process leaves
    ASSERT_TRUE(testsupport::waitUntil([&] { return second.isFinished(); }));

    const Outcome outcome = second.result();
    EXPECT_TRUE(outcome.waitedForTheQuit);
    EXPECT_EQ(outcome.leave, std::nullopt) << "the start runs once the owner has gone";
    EXPECT_TRUE(outcome.listens) << "and takes the links of later starts";
    const auto database = storage::SqliteDatabase::open(
        QDir(platform::appDataDir()).filePath(QStringLiteral("persistentdata.sqlite")),
        storage::SqliteDatabase::Mode::ReadOnly);
    ASSERT_TRUE(database);
    auto count = database->prepare("SELECT COUNT(*) FROM wealth_history");
    ASSERT_TRUE(count && count->step() == storage::SqliteStatement::Step::Row);
    EXPECT_EQ(count->int64(0), 1) << "the owner's held write was finished before it left";
}

// Bytes written are no delivery: an owner that hangs up without taking the link (it
// quits, or is of a version that reads no more) leaves the sender knowing it was not
// delivered, so it does not leave with its link lost.
TEST_F(InstanceQuitTest, ALinkIsDeliveredOnlyOnceTheOwnerSaysItTookIt)
{
    QLocalServer owner;
    ASSERT_TRUE(owner.listen(socketName));
    const QUrl link(QStringLiteral("eveauth-quillmere://quillmere?code=abc&state=xyz"));
    QFuture<bool> sent = QtConcurrent::run([&] { return platform::forwardToRunningInstance(link, socketName, 60000); });
    ASSERT_TRUE(owner.waitForNewConnection(-1));
    QLocalSocket *socket = owner.nextPendingConnection();
    ASSERT_TRUE(socket->waitForReadyRead(-1)) << "the link was written";
    socket->abort();
    ASSERT_TRUE(testsupport::waitUntil([&] { return sent.isFinished(); }));
    EXPECT_FALSE(sent.result());
}

// Qt drops every posted quit event when a window is shown (a notice, a tooltip) or an
// event loop starts (a dialog) before the event's turn: a quit asked just before is
// still a quit.
TEST_F(InstanceQuitTest, AQuitIsNotLostToAWindowShownBeforeItsTurn)
{
    testsupport::QuitCatcher quits;
    platform::requestApplicationQuit();
    QWidget shown;
    shown.show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return quits.quits == 1; }));
}

// SIGTERM (a desktop session's logout or shutdown), SIGINT and SIGHUP ask the quit the
// Quit command asks, so the run ends as a quit ends: its writes kept, exit 0.
TEST_F(InstanceQuitTest, ASignalAsksTheQuitTheQuitCommandAsks)
{
    testsupport::QuitCatcher quits;
    const platform::QuitSignals quitSignals;
    QSignalSpy received(&quitSignals, &platform::QuitSignals::received);
    int expected = 0;
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(number);
        ASSERT_EQ(std::raise(number), 0);
        ++expected;
        ASSERT_TRUE(testsupport::waitUntil([&] { return quits.quits == expected; }));
        EXPECT_EQ(received.back().at(0).toInt(), number);
    }
}

} // namespace instance_quit_test

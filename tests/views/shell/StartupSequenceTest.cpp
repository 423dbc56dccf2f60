/*
 * Drives the start-up sequence through a scripted fake of its services, which logs each call in
 * order and can hold the static-data step open on an event. The tests check which refreshes run
 * for each mix of demo mode, restored snapshots, interval and due time, and that nothing refreshes
 * until the static-data step ends. The foreground and timer checks are tried before and after the
 * cold launch. A last test runs the real application services against a fake server and quits
 * during the import.
 */
#include "views/shell/StartupSequence.h"

#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include "app/AppState.h"
#include "common/AsyncEvent.h"
#include "platform/AppPaths.h"
#include "platform/Hosts.h"
#include "platform/MemoryKeychain.h"
#include "platform/Settings.h"
#include "staticdata/SDEService.h"
#include "support/FakeServer.h"
#include "support/HeldWriter.h"
#include "support/ObservedChange.h"
#include "support/StaticDataGenerator.h"
#include "support/WaitUntil.h"

using views::StartupSequence;
using views::StartupServices;

namespace {

// Records every call in order; the static-data step can be held open to stand for a
// download question nobody has answered yet.
struct Script
{
    // The flags are the fake's answers: demo for isDemoMode, restored for loadSnapshots, interval
    // for autoRefreshInterval, and due for whether enough time has passed.
    bool demo = false;
    bool restored = false;
    qint64 interval = 60;
    bool due = false;
    // Names of the service calls in the order the sequence made them.
    QStringList calls;
    // When set, prepareStaticData waits on it, standing for an unanswered download question; when
    // null the step finishes at once.
    std::shared_ptr<common::AsyncEvent> staticDataAnswered;
};

class FakeServices final : public StartupServices
{
public:
    explicit FakeServices(Script &script) : m_script(script) {}

    bool isDemoMode() const override { return m_script.demo; }
    void enterDemoMode() override { m_script.calls << QStringLiteral("enterDemoMode"); }
    bool loadSnapshots() override
    {
        m_script.calls << QStringLiteral("loadSnapshots");
        return m_script.restored;
    }
    QCoro::Task<> prepareStaticData() override
    {
        m_script.calls << QStringLiteral("prepare");
        // Copied into a local shared pointer so the event stays alive for the whole wait even if
        // the script's pointer changes meanwhile.
        std::shared_ptr<common::AsyncEvent> answered = m_script.staticDataAnswered;
        if (answered)
            co_await answered->wait();
    }
    qint64 autoRefreshInterval() const override { return m_script.interval; }
    bool shouldAutoRefresh(qint64 intervalMinutes) const override
    {
        // The application's rule for the interval; the elapsed time is the script's.
        return intervalMinutes >= 1 && m_script.due;
    }
    // Each refresh only logs its name and completes at once through co_return.
    QCoro::Task<> refreshEverything() override
    {
        m_script.calls << QStringLiteral("refreshEverything");
        co_return;
    }
    QCoro::Task<> refreshAllCharacterInfo() override
    {
        m_script.calls << QStringLiteral("refreshAllCharacterInfo");
        co_return;
    }
    QCoro::Task<> discoverCorporations() override
    {
        m_script.calls << QStringLiteral("discoverCorporations");
        co_return;
    }

private:
    Script &m_script;
};

// Starts the sequence and blocks until its task has finished.
void runToEnd(StartupSequence &sequence)
{
    auto task = sequence.run();
    QCoro::waitFor(std::move(task));
}

QByteArray tinyStaticDataArchive()
{
    return testsupport::sdeArchiveBytes(testsupport::GeneratedSize::Tiny);
}

} // namespace

TEST(StartupSequence, StepsFollowTheRestoreFlagTheIntervalAndDemoMode)
{
    // A first start always refreshes fully, even with interval 0. A restored start refreshes fully
    // only with an interval of at least 1 that is due, and then runs both catch-ups either way.
    // Demo mode skips everything else, snapshot loading included, and counts as no cold launch.
    const struct {
        const char *why;
        bool demo;
        bool restored;
        qint64 interval;
        bool due;
        QStringList calls;
        bool coldLaunch;
    } cases[] = {
        {"first start: one full refresh and nothing else", false, false, 60, true,
         {"loadSnapshots", "prepare", "refreshEverything"}, true},
        {"first start with automatic refresh off still refreshes", false, false, 0, false,
         {"loadSnapshots", "prepare", "refreshEverything"}, true},
        {"restored and recent: public information and corporations only", false, true, 60, false,
         {"loadSnapshots", "prepare", "refreshAllCharacterInfo", "discoverCorporations"}, true},
        {"restored and due: everything, then the two catch-ups", false, true, 60, true,
         {"loadSnapshots", "prepare", "refreshEverything", "refreshAllCharacterInfo", "discoverCorporations"}, true},
        {"restored with automatic refresh off: no full refresh", false, true, 0, true,
         {"loadSnapshots", "prepare", "refreshAllCharacterInfo", "discoverCorporations"}, true},
        {"demo mode: only the demo, and no cold launch", true, true, 60, true, {"enterDemoMode"}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        Script script;
        script.demo = c.demo;
        script.restored = c.restored;
        script.interval = c.interval;
        script.due = c.due;
        // Each case gets its own script and sequence, so no calls carry over between cases.
        StartupSequence sequence(std::make_unique<FakeServices>(script));
        runToEnd(sequence);
        EXPECT_EQ(script.calls, c.calls);
        EXPECT_EQ(sequence.didColdLaunch(), c.coldLaunch);
    }
}

TEST(StartupSequence, NoRefreshOfAnyKindBeforeTheStaticDataStepHasFinished)
{
    Script script;
    script.due = true;
    script.restored = true;
    script.staticDataAnswered = std::make_shared<common::AsyncEvent>();
    StartupSequence sequence(std::make_unique<FakeServices>(script));
    auto task = sequence.run();
    // One event-loop pass takes the run as far as the held static-data step.
    QCoreApplication::processEvents();
    EXPECT_EQ(script.calls, (QStringList{"loadSnapshots", "prepare"}));

    // The question is still open: neither the timer nor the foreground refreshes.
    EXPECT_FALSE(sequence.checkOnForeground(true));
    EXPECT_FALSE(sequence.checkOnTimer());
    EXPECT_EQ(script.calls, (QStringList{"loadSnapshots", "prepare"}));

    script.staticDataAnswered->set();
    QCoro::waitFor(std::move(task));
    EXPECT_TRUE(sequence.didColdLaunch());
    // mid(2) skips the two calls already checked, leaving the start's own refreshes in order.
    EXPECT_EQ(script.calls.mid(2), (QStringList{"refreshEverything", "refreshAllCharacterInfo", "discoverCorporations"}))
        << "then the start's own steps";
    // Once the cold launch is done and the script is due, the timer check refreshes.
    EXPECT_TRUE(sequence.checkOnTimer()) << "and the timer from then on";
}

TEST(StartupSequence, EndsQuietlyWhenDestroyedWhileWaiting)
{
    Script script;
    script.staticDataAnswered = std::make_shared<common::AsyncEvent>();
    // The sequence is destroyed while its task waits on the static-data event; once the event is
    // set, the task must still end without calling any further service.
    auto sequence = std::make_unique<StartupSequence>(std::make_unique<FakeServices>(script));
    bool finished = false;
    // The application object is the context for the completion callback, since the sequence is
    // gone by the time the task ends.
    QCoro::connect(sequence->run(), QCoreApplication::instance(), [&] { finished = true; });
    QCoreApplication::processEvents();
    sequence.reset();
    script.staticDataAnswered->set();
    // Bounded to five passes, so a task that never ends fails the test instead of hanging it.
    for (int i = 0; i < 5 && !finished; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(finished);
    EXPECT_EQ(script.calls, (QStringList{"loadSnapshots", "prepare"})) << "no refresh after the window went away";
}

TEST(StartupSequence, ForegroundChecksOnlyAfterTheColdLaunchAndOnlyWhenActiveAndDue)
{
    const struct {
        const char *why;
        bool coldLaunched;
        bool active;
        bool due;
        bool refreshes;
    } cases[] = {
        {"active after start-up and due", true, true, true, true},
        {"active after start-up, not due", true, true, false, false},
        {"inactive or background", true, false, true, false},
        {"before the start-up sequence finished", false, true, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        Script script;
        script.restored = true;
        // A null event lets the start finish in the first pass; a set one holds it at the
        // static-data step, so didColdLaunch is still false.
        script.staticDataAnswered = c.coldLaunched ? nullptr : std::make_shared<common::AsyncEvent>();
        StartupSequence sequence(std::make_unique<FakeServices>(script));
        auto task = sequence.run();
        QCoreApplication::processEvents();
        ASSERT_EQ(sequence.didColdLaunch(), c.coldLaunched);
        // The log is cleared and due is set only after the start, so only the check's own calls
        // are counted.
        script.calls.clear();
        script.due = c.due;
        EXPECT_EQ(sequence.checkOnForeground(c.active), c.refreshes);
        EXPECT_EQ(script.calls.contains(QStringLiteral("refreshEverything")), c.refreshes);
        // The held step is released so the task can finish before the next case.
        if (script.staticDataAnswered)
            script.staticDataAnswered->set();
        QCoro::waitFor(std::move(task));
    }
}

TEST(StartupSequence, TimerRefreshesOnlyWhenDue)
{
    // The same restored start is run with the time not due and then due, and the timer check must
    // follow it.
    for (bool due : {false, true}) {
        Script script;
        script.restored = true;
        StartupSequence sequence(std::make_unique<FakeServices>(script));
        runToEnd(sequence);
        script.calls.clear();
        script.due = due;
        EXPECT_EQ(sequence.checkOnTimer(), due);
        EXPECT_EQ(script.calls.contains(QStringLiteral("refreshEverything")), due);
    }
}

// The application quits while the static data of a first start is imported (the
// download sheet ends the download on the quit, and the quit waits for the step to
// end): the start-up stops with the static-data step. No refresh is started, and the
// automatic refresh's time is not stamped for one that never ran.
TEST(StartupSequence, AQuitDuringTheStaticDataImportStartsAndStampsNoRefresh)
{
    testsupport::FakeServer server;
    // Clears stored settings and the data folder so the run is a first start with no static data.
    QSettings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere")).clear();
    QDir(platform::appDataDir()).removeRecursively();
    // Static data, API and prices all point at the fake server, which serves a manifest for build
    // 100 and a tiny archive.
    for (const platform::Host host : {platform::Host::StaticData, platform::Host::Api, platform::Host::Prices})
        platform::Settings().setValue(platform::hostSettingKey(host), server.baseUrl().toString());
    server.get(QString::fromLatin1(staticdata::SDEService::ManifestPath),
               testsupport::FakeResponse::json("{\"_key\":\"sde\"}\n" + testsupport::sdeManifest(100)));
    server.get(QString::fromLatin1(staticdata::SDEService::ArchivePath),
               testsupport::FakeResponse{200, {{"Content-Type", "application/zip"}}, tinyStaticDataArchive(), {}});
    app::AppEnvironment environment;
    environment.keychain = std::make_unique<platform::MemoryKeychain>();
    environment.openUrl = [](const QUrl &) { return false; };
    environment.keychainService = QStringLiteral("test.quillmere.startup");
    app::AppState state(std::move(environment));
    staticdata::SDEService &sde = state.sde();
    // Cancels the download as soon as the status reads the types import, the point where the quit
    // described above happens.
    const testsupport::ObservedChange quit([&sde] { (void)sde.statusMessage(); }, [&sde] {
        if (sde.statusMessage() == QStringLiteral("Importing types…"))
            sde.cancelDownload();
    });
    StartupSequence sequence(views::appStartupServices(state));

    auto running = sequence.run();
    // The real services ask before downloading; the test waits for that question and answers it.
    ASSERT_TRUE(testsupport::waitUntil([&sde] { return sde.needsDownloadConfirmation(); }));
    sde.confirmDownload();
    QCoro::waitFor(std::move(running));

    // No automatic-refresh time was stored for a refresh that never ran, and the sequence reports
    // no cold launch.
    EXPECT_FALSE(QSettings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere")).contains(QStringLiteral("lastAutoRefreshTime")));
    EXPECT_FALSE(sequence.didColdLaunch());
    EXPECT_FALSE(sequence.checkOnTimer()) << "nor does the timer refresh while the application quits";
    const qint64 build = platform::Settings().integer(QLatin1String(staticdata::SDEService::BuildNumberKey), 0);
    // Either no database file was left, or it was left together with the manifest's build number
    // 100.
    EXPECT_TRUE(!QFile::exists(sde.databasePath()) || build == 100) << "no database without its build number";
    // Clears the settings and data folder again so later tests start clean.
    QSettings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere")).clear();
    QDir(platform::appDataDir()).removeRecursively();
}

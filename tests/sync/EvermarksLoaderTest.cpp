/*
 * Tests loadEvermarks against a fake server and the persistent store: the loyalty points taken
 * from the first corporation in the points answer whose name contains Paragon in any letter case,
 * the daily goals counted from wallet journal entries in the store, and the evermarks snapshot
 * that holds both. servePoints serves the loyalty points and the name lookup; storePayouts writes
 * journal entries straight into the store, bypassing the journal route. Further tests check that
 * counting does not block the main thread on queued database writes, that a forbidden answer is
 * dropped while other failures are counted, that a refreshed token is saved, and that a journal
 * stored later recounts the goals.
 */
#include "records/SnapshotRecords.h"

#include "storage/PersistentStore.h"
#include "support/HeldWriter.h"
#include "support/WaitUntil.h"
#include "sync/SyncFixture.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace evermarks_loader_test {

using namespace app;
using synctest::CharacterID;
using testsupport::FakeResponse;


const QString NamesPath = QStringLiteral("/latest/universe/names/");

class EvermarksLoaderTest : public synctest::SyncTest
{
protected:
    void servePoints(const QByteArray &points, const QByteArray &names)
    {
        server.get(route("loyalty/points/"), FakeResponse::json(points));
        server.post(NamesPath, FakeResponse::json(names));
    }

    // Each row becomes a journal entry of amount 1000 with ids counted from 1; the ASSERT only
    // returns from this helper, so a failed insert still lets the test go on.
    void storePayouts(const std::vector<std::pair<const char *, const char *>> &rows)
    {
        std::vector<records::EVEWalletJournalEntry> entries;
        qint64 id = 1;
        for (const auto &[when, refType] : rows) {
            records::EVEWalletJournalEntry e;
            e.id = id++;
            e.date = QDateTime::fromString(QString::fromLatin1(when), Qt::ISODate);
            e.refType = QString::fromLatin1(refType);
            e.amount = 1000;
            e.description = QStringLiteral("payout");
            entries.push_back(e);
        }
        // result() waits for the insert, so the entries are in the store before loadEvermarks
        // runs.
        ASSERT_TRUE(state->persistentStore().insertWalletJournal(entries, CharacterID).result());
    }
};


TEST_F(EvermarksLoaderTest, FirstParagonCorporationInApiOrderGivesThePoints)
{
    const struct {
        const char *why;
        const char *points;
        const char *names;
        qint64 evermarks;
        qsizetype nameRequests;
    } cases[] = {
        {"the first of two matching names, in any letter case",
         R"([{"corporation_id":11,"loyalty_points":5},{"corporation_id":12,"loyalty_points":700},{"corporation_id":13,"loyalty_points":900}])",
         R"([{"id":13,"name":"Paragon Two","category":"corporation"},{"id":12,"name":"The PARAGON Guild","category":"corporation"},)"
         R"({"id":11,"name":"Acme","category":"corporation"}])",
         700, 1},
        {"an unnamed corporation never matches", R"([{"corporation_id":12,"loyalty_points":700}])", "[]", 0, 1},
        {"no points at all: no name lookup", "[]", "[]", 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // Each case gets a fresh fixture, ended by TearDown at the end of the loop.
        SetUp();
        server.clearLog();
        servePoints(c.points, c.names);
        AppState &app = start();
        run(app.loadEvermarks(character()));
        // The default of -1 separates a missing entry from a stored zero: the cases without a
        // match still store 0.
        EXPECT_EQ(app.evermarks.get().value(CharacterID, -1), c.evermarks);
        // An empty points answer sends no name lookup at all.
        EXPECT_EQ(server.requestsTo(NamesPath).size(), c.nameRequests);
        // The daily-goal progress and snapshot are written even when no points match.
        ASSERT_TRUE(app.dailyGoalProgress.get().contains(CharacterID));
        EXPECT_EQ(app.dailyGoalProgress.get().value(CharacterID).elapsed, 12);
        const auto snapshot = app.snapshots().loadAs(QStringLiteral("evermarks"), CharacterID, &records::EvermarksSnapshot::fromJson);
        ASSERT_TRUE(snapshot.has_value());
        EXPECT_EQ(snapshot->points, c.evermarks);
        EXPECT_EQ(snapshot->elapsed, 12);
        TearDown();
    }
}

TEST_F(EvermarksLoaderTest, DailyGoalsCountDaysWithTwoPayoutsInTheStoredMonth)
{
    servePoints("[]", "[]");
    AppState &app = start();
    // May 3 has two payouts and May 1 has two in the stored month, giving 2; May 4 has one, the
    // May 5 rows are donations, and the April 30 rows fall outside the month.
    storePayouts({
        {"2026-05-03T12:00:00Z", "daily_goal_payouts"},
        {"2026-05-03T15:00:00Z", "daily_goal_payouts"}, // a completed day
        {"2026-05-04T12:00:00Z", "daily_goal_payouts"}, // one payout is not enough
        {"2026-05-05T12:00:00Z", "player_donation"},
        {"2026-05-05T13:00:00Z", "player_donation"},    // not a payout
        {"2026-05-01T03:00:00Z", "daily_goal_payouts"},
        {"2026-05-01T04:00:00Z", "daily_goal_payouts"}, // the game's April 30, counted in May
        {"2026-04-30T20:00:00Z", "daily_goal_payouts"},
        {"2026-04-30T21:00:00Z", "daily_goal_payouts"}, // stored in April: not this month
    });
    run(app.loadEvermarks(character()));
    const DailyGoalProgress progress = app.dailyGoalProgress.get().value(CharacterID);
    EXPECT_EQ(progress.completed, 2);
    EXPECT_EQ(progress.elapsed, 12);
    const auto snapshot = app.snapshots().loadAs(QStringLiteral("evermarks"), CharacterID, &records::EvermarksSnapshot::fromJson);
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_EQ(snapshot->completed, 2);
}

// The payouts are counted behind the database's queued writes: with its thread held,
// the main thread goes on answering, and the count comes once the writes are done.
TEST_F(EvermarksLoaderTest, TheDailyGoalsAreCountedWithoutTheMainThreadWaitingForTheDatabase)
{
    servePoints(R"([{"corporation_id":12,"loyalty_points":700}])", R"([{"id":12,"name":"Paragon","category":"corporation"}])");
    AppState &app = start();
    storePayouts({{"2026-05-03T12:00:00Z", "daily_goal_payouts"}, {"2026-05-03T15:00:00Z", "daily_goal_payouts"}});

    // Should the main thread wait for the held writer, the test hangs below.
    testsupport::HeldWriter writer(app.persistentStore());
    const testsupport::LoopTurns turns;
    auto loading = app.loadEvermarks(character());
    // The points arrive without the database, so evermarks appears while the writer is held.
    EXPECT_TRUE(testsupport::waitUntil([&] { return app.evermarks.get().contains(CharacterID); }));
    const int seen = turns.count();
    // Five more turns of the event loop show the main thread keeps running while the count is
    // still not done.
    EXPECT_TRUE(testsupport::waitUntil([&] { return turns.count() >= seen + 5; }));
    EXPECT_FALSE(app.dailyGoalProgress.get().contains(CharacterID)) << "counted before the queued writes";
    writer.release();
    run(std::move(loading));
    EXPECT_EQ(app.evermarks.get().value(CharacterID), 700);
    // Two payouts on one day make one completed day.
    EXPECT_EQ(app.dailyGoalProgress.get().value(CharacterID).completed, 1);
    const auto snapshot = app.snapshots().loadAs(QStringLiteral("evermarks"), CharacterID, &records::EvermarksSnapshot::fromJson);
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_EQ(snapshot->completed, 1);
    EXPECT_EQ(snapshot->points, 700);
}

TEST_F(EvermarksLoaderTest, ForbiddenIsDroppedOtherFailuresAreCounted)
{
    const struct {
        int status;
        qint64 failures;
    } cases[] = {{403, 0}, {500, 1}, {404, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        SetUp();
        server.get(route("loyalty/points/"), FakeResponse::error(c.status, "no"));
        AppState &app = start();
        // The earlier value of 55 must survive the failed load.
        app.evermarks.mutate([](auto &map) { map.insert(CharacterID, 55); });
        run(app.loadEvermarks(character()));
        EXPECT_EQ(app.characterFailureCounts.get().value(CharacterID, 0), c.failures);
        EXPECT_EQ(app.evermarks.get().value(CharacterID), 55);
        EXPECT_FALSE(app.dailyGoalProgress.get().contains(CharacterID));
        EXPECT_FALSE(snapshotExists(QStringLiteral("evermarks")));
        // The default of true makes a missing loading entry fail too, so the flag must be set back
        // to false.
        EXPECT_FALSE(app.isLoadingEvermarks.get().value(CharacterID, true));
        TearDown();
    }
}

TEST_F(EvermarksLoaderTest, RefreshedTokenIsSaved)
{
    servePoints("[]", "[]");
    const QString access = fake::makeCharacterAccessToken(CharacterID, QStringLiteral("Pilot"),
                                                          esi::EVESSOService::characterScopes().split(QLatin1Char(' ')));
    server.post(QStringLiteral("/v2/oauth/token"),
                FakeResponse::json(QStringLiteral(R"({"access_token":"%1","expires_in":1199,"token_type":"Bearer",)"
                                                  R"("refresh_token":"rotated"})")
                                       .arg(access)
                                       .toUtf8()));
    // The stored token must be refreshed by the load, so the token endpoint's rotated refresh
    // token and new access token are both saved.
    storeToken(tokenFor(CharacterID, 10));
    AppState &app = start(false);
    run(app.loadEvermarks(character()));
    EXPECT_EQ(app.store().load(CharacterID)->refreshToken, QStringLiteral("rotated"));
    EXPECT_EQ(app.store().load(CharacterID)->accessToken, access);
}

// The first refresh loads the loyalty points and the journal side by side; the points
// usually arrive first, before this month's payouts are stored. The count must follow
// the journal, in memory and in the snapshot.
TEST_F(EvermarksLoaderTest, DailyGoalsFollowTheJournalStoredAfterThePoints)
{
    servePoints("[]", "[]");
    QByteArray journal = "[";
    qint64 id = 10;
    // Six payouts, two on each of May 3, May 6 and May 9, give three completed days; ids run down
    // from 10.
    for (const char *when : {"2026-05-03T12:00:00Z", "2026-05-03T15:00:00Z", "2026-05-06T12:00:00Z", "2026-05-06T13:00:00Z",
                             "2026-05-09T12:00:00Z", "2026-05-09T14:00:00Z"})
        journal += QStringLiteral(R"({"id":%1,"date":"%2","ref_type":"daily_goal_payouts","description":"payout","amount":1000},)")
                       .arg(id--)
                       .arg(QLatin1String(when))
                       .toUtf8();
    // The loop leaves a trailing comma, which becomes the closing bracket.
    journal.back() = ']';
    // The journal answer is held, so the points load finishes before any payout is stored.
    const testsupport::AnswerHold journalAnswer;
    server.get(QStringLiteral("/characters/%1/wallet/journal").arg(CharacterID),
               FakeResponse::json(journal).heldBy(journalAnswer));
    AppState &app = start();

    auto journalLoad = app.loadWalletJournal(character());
    run(app.loadEvermarks(character()));
    // Counted from an empty store, the first count is zero.
    EXPECT_EQ(app.dailyGoalProgress.get().value(CharacterID).completed, 0) << "the payouts are not stored yet";
    journalAnswer.release();
    run(std::move(journalLoad));

    // Storing the released journal recounts the goals, in memory and in the snapshot.
    EXPECT_EQ(app.dailyGoalProgress.get().value(CharacterID).completed, 3);
    EXPECT_EQ(app.dailyGoalProgress.get().value(CharacterID).elapsed, 12);
    const auto snapshot = app.snapshots().loadAs(QStringLiteral("evermarks"), CharacterID, &records::EvermarksSnapshot::fromJson);
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_EQ(snapshot->completed, 3);
}

} // namespace evermarks_loader_test

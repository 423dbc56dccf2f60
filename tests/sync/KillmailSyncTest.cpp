/*
 * Tests how AppState syncs a character's killmails against a FakeServer: the load of recent
 * killmails, the killboard scan that records stubs, the promotion of stubs into full killmails,
 * and how each of these ends when the character is removed or demo mode is entered. Each test
 * starts an AppState coroutine through esitest::run or capturedVoid and serves canned answers. An
 * AnswerHold keeps an answer back until it is released, so a test can act while a request is in
 * flight. The tests then check the observed state members, the server's request log and the SQLite
 * tables behind the persistent store.
 */
#include "app/AppState.h"

#include <algorithm>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include "common/Observation.h"
#include "storage/PersistentStore.h"
#include "support/FakeServer.h"
#include "sync/SyncFixture.h"
#include "sync/ZKillService.h"
#include "../esi/ESIServiceTestSupport.h"

using namespace app;
using testsupport::FakeResponse;
using testsupport::FakeServer;

namespace {

using synctest::CharacterID;
using synctest::SyncTest;
using synctest::waitUntil;

// Gives each ID a fixed hash, so the recent list, the stubs and the detail paths all agree. The ID
// is written in hex and padded with zeros to 40 characters, so 255 becomes 38 zeros followed by
// "ff".
QString hashOf(qint64 id)
{
    return QString::number(id, 16).rightJustified(40, QLatin1Char('0'));
}

// A killmail of the character (a loss when `loss`), killed one minute later per ID.
QByteArray killmailJson(qint64 id, bool loss = true)
{
    // Each ID adds 60 seconds, so a higher ID is always a later killmail; killmail 3 comes three
    // minutes after the base time.
    const QDateTime time = QDateTime(QDate(2026, 4, 1), QTime(0, 0), Qt::UTC).addSecs(60 * id);
    // On a loss the character is the victim and 7 is the attacker; otherwise the two swap places.
    // With the fixture's prices, the victim's ship plus ten dropped items is valued at 1000 + 10 *
    // 5 = 1050, as the tests assert.
    return QStringLiteral(R"({"killmail_id":%1,"killmail_time":"%2","solar_system_id":30000142,
        "victim":{"character_id":%3,"damage_taken":10,"ship_type_id":587,
                  "items":[{"flag":5,"item_type_id":34,"quantity_dropped":10,"singleton":0}]},
        "attackers":[{"character_id":%4,"damage_done":10,"final_blow":true,"security_status":0}]})")
        .arg(id)
        .arg(time.toString(Qt::ISODate))
        .arg(loss ? CharacterID : 7)
        .arg(loss ? 7 : CharacterID)
        .toUtf8();
}

// The route for a killmail's detail; the tests serve answers on it and count requests by it.
QString detailPath(qint64 id)
{
    return QStringLiteral("/latest/killmails/%1/%2/").arg(id).arg(hashOf(id));
}

// A value of nullopt means the stub carries no killboard valuation, so its killmail is valued from
// market prices.
records::EVEKillmailStub stub(qint64 id, bool loss = true, std::optional<double> value = std::nullopt)
{
    return records::EVEKillmailStub{id, hashOf(id), loss, value};
}

// Keeps the list's order, so comparisons against expected vectors also check the order the code
// produced.
std::vector<qint64> killmailIDs(const std::vector<records::EVEKillmail> &list)
{
    std::vector<qint64> ids;
    for (const auto &k : list)
        ids.push_back(k.id);
    return ids;
}

// Same as killmailIDs, but for stubs, whether they are read from the store or from the state.
std::vector<qint64> stubIDs(const std::vector<records::EVEKillmailStub> &list)
{
    std::vector<qint64> ids;
    for (const auto &s : list)
        ids.push_back(s.killmailID);
    return ids;
}

// Starts the app for each test and adds helpers that serve killmail routes and read the store
// directly.
class KillmailSyncTest : public SyncTest
{
protected:
    // The signed-in character from the base fixture; it is only valid after start().
    records::EVECharacter me;

    void SetUp() override
    {
        // The base SetUp must run before start(), and start() must run before character() is read.
        SyncTest::SetUp();
        start();
        me = character();
        // These two prices are the source of every expected value of 1050 below.
        state->assetMarketPrices.set({{587, 1000.0}, {34, 5.0}});
        // Answers naming with an empty list, so any naming step finishes without adding names.
        server.post(QStringLiteral("/latest/universe/names/"), FakeResponse::json("[]"));
    }

    // Serves every listed ID with the same loss flag; a test that needs a failure routes that ID
    // itself.
    void serveDetails(std::initializer_list<qint64> ids, bool loss = true)
    {
        for (const qint64 id : ids)
            server.get(detailPath(id), FakeResponse::json(killmailJson(id, loss)));
    }

    // Builds a one-page recent list in the order given, newest first as the tests pass it. For {3}
    // the body is [{"killmail_id":3,"killmail_hash":…}].
    void serveRecent(const QList<qint64> &ids)
    {
        QByteArray body = "[";
        for (const qint64 id : ids)
            body += QStringLiteral(R"({"killmail_id":%1,"killmail_hash":"%2"},)").arg(id).arg(hashOf(id)).toUtf8();
        // Drops the trailing comma of the last entry; an empty list has no comma to drop, so the
        // body comes out as "[]".
        body.chop(ids.isEmpty() ? 0 : 1);
        server.pagedGet(QStringLiteral("/latest/characters/%1/killmails/recent/").arg(CharacterID), QList<QByteArray>{body + "]"});
    }

    // Returns -1 when the statement cannot be prepared or gives no row. A dropped table therefore
    // reads as -1, not 0.
    qint64 scalar(const char *sql)
    {
        auto statement = state->persistentStore().database()->prepare(sql);
        if (!statement || statement->step() != storage::SqliteStatement::Step::Row)
            return -1;
        return statement->int64(0);
    }

    // A promotion of 36 stored stubs with a pause after each later batch that only a
    // cancel cuts short: returns once the run waits in the pause after its second batch.
    void promoteUntilAPause()
    {
        // A whole day, so the pause can only end early through a cancel.
        state->promotionPause = std::chrono::hours(24);
        std::vector<records::EVEKillmailStub> stubs;
        // Every stub has a detail route, so each batch stores all of its killmails.
        for (qint64 id = 1; id <= 36; ++id) {
            stubs.push_back(stub(id));
            server.get(detailPath(id), FakeResponse::json(killmailJson(id)));
        }
        state->persistentStore().insertKillmailStubs(stubs, CharacterID);
        // The promotion reads stubs from the state, so the state is loaded from the store to match
        // it.
        state->killmailStubs.set({{CharacterID, state->persistentStore().killmailStubs(CharacterID).value()}});
        state->startStubPromotion(me);
        // With 36 stubs the progress runs 0, 30, 33, 36 (see
        // PromotionWorksInBatchesAndReportsProgress). A done count of 33 means the second batch is
        // stored and the run is now in its pause.
        ASSERT_TRUE(waitUntil([this] { return state->historicalPromotionProgress.get().value(CharacterID).done == 33; }));
    }

    // Reads the stubs from the store rather than from the state, to check what survives a restart.
    [[nodiscard]] std::vector<qint64> storedStubIDs() const { return stubIDs(state->persistentStore().killmailStubs(CharacterID).value()); }
};


TEST_F(KillmailSyncTest, FetchesOnlyKillmailsAboveTheStoredMaximumAndKeepsFailedOnesAsStubs)
{
    // Stored from an earlier run: killmail 100, and a stub for 103 the killboard found.
    serveDetails({100});
    // Stores killmail 100 by promoting it, which sets the stored maximum the load later stops at.
    esitest::run(state->promoteStub(stub(100), me));
    ASSERT_EQ(scalar("SELECT COUNT(*) FROM killmails"), 1);
    // Stub 103 sits above the maximum, so the load fetches it and must then drop the stub.
    state->persistentStore().insertKillmailStubs({stub(103)}, CharacterID);
    // Clears what is shown, so the load has to read the stored killmails back.
    state->killmails.mutate([](auto &all) { all.remove(CharacterID); });
    server.clearLog();

    // Newest first: the walk takes 104, 103, 102 and 101, then stops at 100.
    serveRecent({104, 103, 102, 101, 100, 99});
    serveDetails({104, 103, 101});
    // 102 fails with 502, so it must be kept as a stub rather than lost.
    server.get(detailPath(102), FakeResponse::error(502));
    esitest::run(state->loadKillmails(me));

    // The walk stops at the stored maximum; nothing at or below it is fetched again.
    for (const qint64 old : {100, 99})
        EXPECT_TRUE(server.requestsTo(detailPath(old)).empty()) << old;
    // Detail requests go out without an Authorization header.
    for (const auto &request : server.requests()) {
        if (request.path.startsWith(QStringLiteral("/latest/killmails/"))) {
            EXPECT_FALSE(request.hasHeader("Authorization"));
        }
    }
    // 104, 103 and 101 are fetched, 100 is read from the store, and the failed 102 is missing.
    EXPECT_EQ(killmailIDs(state->killmails.get().value(CharacterID)), (std::vector<qint64>{104, 103, 101, 100}));
    // The failed detail waits as a stub; the one that was fetched lost its stub.
    EXPECT_EQ(storedStubIDs(), std::vector<qint64>{102});
    EXPECT_EQ(stubIDs(state->killmailStubs.get().value(CharacterID)), std::vector<qint64>{102});
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM killmails"), 4);
    EXPECT_FALSE(state->isLoadingKillmails.get().value(CharacterID));
    EXPECT_FALSE(state->characterErrors.get().contains(CharacterID));
    const records::EVEKillmail newest = state->killmails.get().value(CharacterID).front();
    EXPECT_TRUE(newest.isLoss);
    // A loss valued from market prices gives 1000 + 10 * 5 = 1050.
    EXPECT_DOUBLE_EQ(newest.estimatedValueISK, 1000 + 10 * 5.0);

    // The promotion retried the stub (and failed again): it stays.
    ASSERT_TRUE(waitUntil([this] { return state->pendingPromotions.get().isEmpty(); }));
    // One request came from the load and one from the promotion that followed it.
    EXPECT_EQ(server.requestsTo(detailPath(102)).size(), 2u);
    EXPECT_EQ(storedStubIDs(), std::vector<qint64>{102});

    // The next load starts above 104 and, once 102 answers, promotion stores it.
    server.clearRoutes();
    // clearRoutes also removed the names route, so it is served again.
    server.post(QStringLiteral("/latest/universe/names/"), FakeResponse::json("[]"));
    serveRecent({104});
    serveDetails({102});
    server.clearLog();
    esitest::run(state->loadKillmails(me));
    ASSERT_TRUE(waitUntil([this] { return state->pendingPromotions.get().isEmpty(); }));
    // 104 is now the stored maximum, so the walk stops at once and asks for no detail.
    EXPECT_TRUE(server.requestsTo(detailPath(104)).empty());
    EXPECT_TRUE(storedStubIDs().empty());
    EXPECT_EQ(killmailIDs(state->killmails.get().value(CharacterID)), (std::vector<qint64>{104, 103, 102, 101, 100}));
}

// On a fresh install the first refresh starts the price load before the killmail
// load; a killmail built while it runs must wait for its prices, or it is stored with
// a value of 0 for good. The same holds for stubs promoted meanwhile.
TEST_F(KillmailSyncTest, KillmailsBuiltDuringARunningPriceLoadWaitForItsPrices)
{
    // Each case builds one killmail in a different way while a price load is still running; the
    // IDs 7, 8 and 9 keep the cases apart in the shared state.
    const struct {
        const char *why;
        qint64 killmailID;
        std::function<QCoro::Task<>(AppState &, const records::EVECharacter &)> build;
    } cases[] = {
        {"the killmail load", 7, [](AppState &s, const records::EVECharacter &c) { return s.loadKillmails(c); }},
        {"a single promotion",
         8,
         [](AppState &s, const records::EVECharacter &c) -> QCoro::Task<> {
             // The lambda is itself a coroutine that awaits the promotion, so this case has the
             // same Task<> shape as the other two.
             auto promoting = s.promoteStub(stub(8), c);
             co_await std::move(promoting);
         }},
        {"the background promotion", 9,
         [](AppState &s, const records::EVECharacter &c) {
             // The background promotion takes its stubs from the state, so stub 9 is put there
             // first.
             s.killmailStubs.mutate([](auto &all) { all.insert(CharacterID, std::vector<records::EVEKillmailStub>{stub(9)}); });
             return s.promoteHistoricalStubs(c);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // Both price maps are emptied, so the build finds no prices unless it waits for the load.
        state->assetMarketPrices.set({});
        state->rawMarketPrices.set({});
        // The prices answer only once the build has started, so it meets a running load.
        const testsupport::AnswerHold prices;
        server.get(QStringLiteral("/latest/markets/prices/"),
                   FakeResponse::json(R"([{"type_id":587,"adjusted_price":1000},{"type_id":34,"adjusted_price":5}])")
                       .heldBy(prices));
        serveRecent({c.killmailID});
        serveDetails({c.killmailID});

        // The price load starts first and the build second; the prices are released only after
        // both have begun, and then both tasks run to the end.
        auto pricing = state->loadMarketPrices();
        auto building = c.build(*state, me);
        prices.release();
        esitest::run(std::move(building));
        esitest::run(std::move(pricing));

        // Both the shown killmail and the stored payload must carry 1050; a stored value of 0
        // would never be corrected.
        const auto shown = state->killmails.get().value(CharacterID);
        const auto found = std::find_if(shown.begin(), shown.end(), [&c](const records::EVEKillmail &k) { return k.id == c.killmailID; });
        ASSERT_NE(found, shown.end());
        EXPECT_DOUBLE_EQ(found->estimatedValueISK, 1000 + 10 * 5.0);
        const auto stored = storage::PersistentStore::decodeKillmails(state->persistentStore().killmailPayloads(CharacterID).value());
        const auto kept = std::find_if(stored.begin(), stored.end(), [&c](const records::EVEKillmail &k) { return k.id == c.killmailID; });
        ASSERT_NE(kept, stored.end());
        EXPECT_DOUBLE_EQ(kept->estimatedValueISK, 1000 + 10 * 5.0);
    }
}

TEST_F(KillmailSyncTest, AFirstLoadShowsStoredKillmailsAndAFailedListIsReported)
{
    serveDetails({5});
    esitest::run(state->promoteStub(stub(5), me));
    state->killmails.mutate([](auto &all) { all.remove(CharacterID); });
    // The list fails with 500 while killmail 5 is stored.
    server.get(QStringLiteral("/latest/characters/%1/killmails/recent/").arg(CharacterID), FakeResponse::error(500));

    esitest::run(state->loadKillmails(me));
    EXPECT_EQ(killmailIDs(state->killmails.get().value(CharacterID)), std::vector<qint64>{5});
    // The failed list counts one failure against the character, and the stored killmails still
    // show.
    EXPECT_EQ(state->characterFailureCounts.get().value(CharacterID), 1);
    EXPECT_FALSE(state->isLoadingKillmails.get().value(CharacterID));

    // Revoked: the stored list still shows, nothing is asked, nothing is counted.
    server.clearLog();
    state->killmails.mutate([](auto &all) { all.remove(CharacterID); });
    // A revoked character's load shows the stored killmails without asking the server and without
    // counting a failure.
    state->revokedCharacterIDs.set({CharacterID});
    esitest::run(state->loadKillmails(me));
    EXPECT_EQ(killmailIDs(state->killmails.get().value(CharacterID)), std::vector<qint64>{5});
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_EQ(state->characterFailureCounts.get().value(CharacterID), 1);
}

TEST_F(KillmailSyncTest, TheKillboardIsScannedOncePerCharacter)
{
    state->killmails.set({{CharacterID, {}}});
    serveDetails({50});
    esitest::run(state->promoteStub(stub(50), me));
    // The loss list holds 50, which is already a killmail, 2, which has a killboard value of
    // 250.5, and 1, which has no value.
    server.get(QStringLiteral("/api/losses/characterID/%1/page/1/").arg(CharacterID),
               FakeResponse::json(QStringLiteral(R"([{"killmail_id":50,"zkb":{"hash":"%1"}},
                   {"killmail_id":2,"zkb":{"hash":"%2","totalValue":250.5}},
                   {"killmail_id":1,"zkb":{"hash":"%3"}}])")
                                      .arg(hashOf(50), hashOf(2), hashOf(1))
                                      .toUtf8()));
    // The final-blow list holds 3, a kill, and 2 again, which is already known as a loss.
    server.get(QStringLiteral("/api/characterID/%1/finalblow-only/page/1/").arg(CharacterID),
               FakeResponse::json(QStringLiteral(R"([{"killmail_id":3,"zkb":{"hash":"%1"}},
                   {"killmail_id":2,"zkb":{"hash":"%2"}}])")
                                      .arg(hashOf(3), hashOf(2))
                                      .toUtf8()));
    // The stubs' killmails cannot be fetched yet, so they stay stubs.
    for (const qint64 id : {1, 2, 3})
        server.get(detailPath(id), FakeResponse::error(404));

    esitest::run(state->scanZKillboardIfNeeded(me));
    ASSERT_TRUE(waitUntil([this] { return state->pendingPromotions.get().isEmpty(); }));
    const auto stubs = state->persistentStore().killmailStubs(CharacterID).value();
    // 50 is dropped because it is already stored. The rest are kept newest first: 3 from the
    // final-blow list, 2 from both lists, and 1.
    ASSERT_EQ(stubIDs(stubs), (std::vector<qint64>{3, 2, 1}));
    EXPECT_FALSE(stubs[0].isLoss);
    EXPECT_TRUE(stubs[1].isLoss); // a loss that is also a final blow stays one loss
    EXPECT_EQ(stubs[1].value, 250.5);
    EXPECT_FALSE(stubs[2].value);
    EXPECT_EQ(stubIDs(state->killmailStubs.get().value(CharacterID)), (std::vector<qint64>{3, 2, 1}));
    // One scan-state row marks the scan as done, so the second call below makes no request.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM zkill_scan_state"), 1);
    EXPECT_FALSE(state->isZKillScanning.get().value(CharacterID));
    EXPECT_EQ(server.requestsTo(detailPath(1)).size(), 1u); // the promotion tried them

    server.clearLog();
    esitest::run(state->scanZKillboardIfNeeded(me));
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(KillmailSyncTest, AFailedFinalBlowListKeepsTheLossesAndScansAgain)
{
    const QString losses = QStringLiteral("/api/losses/characterID/%1/page/1/").arg(CharacterID);
    const QString finals = QStringLiteral("/api/characterID/%1/finalblow-only/page/1/").arg(CharacterID);
    server.get(losses, FakeResponse::json(QStringLiteral(R"([{"killmail_id":8,"zkb":{"hash":"%1"}}])").arg(hashOf(8)).toUtf8()));
    // Only the final-blow list fails; the losses it already read are still stored.
    server.get(finals, FakeResponse::error(500));
    server.get(detailPath(8), FakeResponse::error(404));

    esitest::run(state->scanZKillboardIfNeeded(me));
    EXPECT_EQ(storedStubIDs(), std::vector<qint64>{8});
    // Killboard failures are not counted against the character.
    EXPECT_EQ(state->characterFailureCounts.get().value(CharacterID), 0);
    // No scan-state row is written, so the next call scans again.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM zkill_scan_state"), 0);
    EXPECT_FALSE(state->isZKillScanning.get().value(CharacterID));
    EXPECT_TRUE(state->pendingPromotions.get().isEmpty()); // no promotion after a failed scan
    EXPECT_TRUE(server.requestsTo(detailPath(8)).empty());

    // Once the final-blow list answers, the second scan asks for the losses again (two requests in
    // all) and only then marks itself done.
    server.get(finals, FakeResponse::json("[]"));
    esitest::run(state->scanZKillboardIfNeeded(me));
    EXPECT_EQ(server.requestsTo(losses).size(), 2u);
    EXPECT_EQ(storedStubIDs(), std::vector<qint64>{8});
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM zkill_scan_state"), 1);
}

TEST_F(KillmailSyncTest, KillboardFailuresAreDroppedWithoutTouchingTheCharactersErrors)
{
    const QString losses = QStringLiteral("/api/losses/characterID/%1/page/1/").arg(CharacterID);
    const QString finals = QStringLiteral("/api/characterID/%1/finalblow-only/page/1/").arg(CharacterID);
    const struct {
        const char *why;
        FakeResponse losses;
        FakeResponse finals;
    } cases[] = {
        {"the loss list answers 500", FakeResponse::error(500), FakeResponse::json("[]")},
        {"the final-blow list answers 503", FakeResponse::json("[]"), FakeResponse::error(503)},
        {"the loss list is not a list", FakeResponse::json(R"({"error":"busy"})"), FakeResponse::json("[]")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        server.clearRoutes();
        server.get(losses, c.losses);
        server.get(finals, c.finals);
        // One more counted failure would put an error on the character.
        primeErrorText();
        esitest::run(state->scanZKillboardIfNeeded(me));
        EXPECT_EQ(state->characterFailureCounts.get().value(CharacterID), 3);
        EXPECT_FALSE(state->characterErrors.get().contains(CharacterID));
        EXPECT_FALSE(state->revokedCharacterIDs.get().contains(CharacterID));
        EXPECT_FALSE(state->isZKillScanning.get().value(CharacterID));
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM zkill_scan_state"), 0);
    }
}

TEST_F(KillmailSyncTest, RemovingTheCharacterStopsTheKillboardPaging)
{
    // Builds the path of loss page n; this test only serves the loss list.
    const auto lossPage = [](int n) { return QStringLiteral("/api/losses/characterID/%1/page/%2/").arg(CharacterID).arg(n); };
    // Three full pages and an empty one: a scan left alone asks for all four. The
    // first page answers once the character is gone.
    const testsupport::AnswerHold firstPage;
    for (int n = 1; n <= 3; ++n) {
        QByteArray body = "[";
        // Page n holds the 1000 IDs from n * 1000 to (n + 1) * 1000 - 1, so each page is full and
        // paging would go on.
        for (qint64 id = n * 1000; id < (n + 1) * 1000; ++id)
            body += QStringLiteral(R"({"killmail_id":%1,"zkb":{"hash":"%2"}},)").arg(id).arg(hashOf(id)).toUtf8();
        // Replaces the trailing comma with the closing bracket.
        body.back() = ']';
        FakeResponse page = FakeResponse::json(body);
        if (n == 1)
            page.heldBy(firstPage);
        server.get(lossPage(n), page);
    }
    server.get(lossPage(4), FakeResponse::json("[]"));
    server.clearLog();

    auto scanning = esitest::capturedVoid(state->scanZKillboardIfNeeded(me));
    // The first page is asked for and held, and the character is removed while it waits.
    ASSERT_TRUE(server.waitForRequests(1, lossPage(1)));
    state->removeCharacter(me);
    firstPage.release();
    EXPECT_FALSE(QCoro::waitFor(std::move(scanning)).error);

    // Only the first page was asked for; its answer arrived after the removal and stored no stubs.
    EXPECT_EQ(server.requestCount(), 1);
    EXPECT_TRUE(server.requestsTo(lossPage(2)).empty());
    EXPECT_TRUE(state->persistentStore().killmailStubs(CharacterID).value().empty());
    EXPECT_FALSE(state->killmailStubs.get().contains(CharacterID));
    EXPECT_FALSE(state->isZKillScanning.get().contains(CharacterID));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM zkill_scan_state"), 0);
}

TEST_F(KillmailSyncTest, PromotionWorksInBatchesAndReportsProgress)
{
    // Batches hold up to 30 stubs at first and then 3. Promotion runs newest first, and done
    // counts only the stored killmails. For 35 stubs with 3 and 34 failing: the first batch (35
    // down to 6) stores 29, the second (5, 4, 3) brings done to 31, and the third (2, 1) to 33.
    const struct {
        int stubs;
        std::vector<qint64> failing;
        std::vector<std::pair<qint64, qint64>> progress;
    } cases[] = {
        {30, {}, {{0, 30}, {30, 30}}},
        {31, {}, {{0, 31}, {30, 31}, {31, 31}}},
        {35, {3, 34}, {{0, 35}, {29, 35}, {31, 35}, {33, 35}}},
        {36, {}, {{0, 36}, {30, 36}, {33, 36}, {36, 36}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stubs);
        server.clearRoutes();
        server.post(QStringLiteral("/latest/universe/names/"), FakeResponse::json("[]"));
        // Clears the shown killmails left over from the previous case.
        state->killmails.set({});
        std::vector<records::EVEKillmailStub> stubs;
        for (qint64 id = 1; id <= c.stubs; ++id) {
            // Stub 1 carries a killboard value of 123, which its killmail keeps instead of the
            // market valuation.
            stubs.push_back(stub(id, true, id == 1 ? std::optional<double>(123.0) : std::nullopt));
            const bool fails = std::find(c.failing.begin(), c.failing.end(), id) != c.failing.end();
            // Each body is a kill, while its stub says loss, so the test can see which source
            // wins.
            server.get(detailPath(id), fails ? FakeResponse::error(500) : FakeResponse::json(killmailJson(id, false)));
        }
        state->persistentStore().insertKillmailStubs(stubs, CharacterID);
        state->killmailStubs.set({{CharacterID, state->persistentStore().killmailStubs(CharacterID).value()}});

        std::vector<std::pair<qint64, qint64>> seen;
        // Records every change of this character's progress, including the first 0 of a total.
        const common::ChangeListener listener(state->historicalPromotionProgress, [&] {
            if (const auto p = state->historicalPromotionProgress.get().constFind(CharacterID);
                p != state->historicalPromotionProgress.get().cend())
                seen.emplace_back(p->done, p->total);
        });
        state->startStubPromotion(me);
        ASSERT_TRUE(waitUntil([this] { return state->pendingPromotions.get().isEmpty(); }));
        EXPECT_EQ(seen, c.progress);
        // The progress entry is gone once the run ends.
        EXPECT_FALSE(state->historicalPromotionProgress.get().contains(CharacterID));
        // The failed stubs stay behind, newest first, so {3, 34} reads back as {34, 3}.
        EXPECT_EQ(storedStubIDs(), std::vector<qint64>(c.failing.rbegin(), c.failing.rend()));
        const auto &promoted = state->killmails.get().value(CharacterID);
        EXPECT_EQ(promoted.size(), static_cast<std::size_t>(c.stubs) - c.failing.size());
        for (const records::EVEKillmail &k : promoted) {
            EXPECT_FALSE(k.isLoss); // the stubs said loss; the killmail knows better
            EXPECT_DOUBLE_EQ(k.estimatedValueISK, k.id == 1 ? 123.0 : 1000 + 10 * 5.0);
        }
        // Empties both tables, so the next case starts with no stubs and no killmails.
        state->persistentStore().database()->exec("DELETE FROM killmail_stubs; DELETE FROM killmails;");
    }
}

TEST_F(KillmailSyncTest, RemovingTheCharacterDuringAPauseEndsThePromotionAndStoresNothingMore)
{
    ASSERT_NO_FATAL_FAILURE(promoteUntilAPause());

    state->removeCharacter(me);
    // The removal drops the pending promotion at once, before the run has ended.
    EXPECT_TRUE(state->pendingPromotions.get().isEmpty());
    server.clearLog();
    // The pause ends at once; the run ends and starts no further batch.
    ASSERT_TRUE(waitUntil([this] { return state->promotionRuns == 0; }));
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_FALSE(state->historicalPromotionProgress.get().contains(CharacterID));
    EXPECT_FALSE(state->killmailStubs.get().contains(CharacterID));
}

// Entering demo mode ends a promotion of the mode left as a removal does: the pause ends
// at once, and no further batch is asked for.
TEST_F(KillmailSyncTest, EnteringDemoModeDuringAPauseEndsThePromotion)
{
    ASSERT_NO_FATAL_FAILURE(promoteUntilAPause());

    state->setDemoMode(true);
    server.clearLog();
    ASSERT_TRUE(waitUntil([this] { return state->promotionRuns == 0; }));
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_TRUE(state->pendingPromotions.get().isEmpty());
    // 36 stubs minus the 33 promoted before the pause leaves 3 stored.
    EXPECT_EQ(state->persistentStore().killmailStubs(CharacterID).value().size(), 3u) << "the rest waits for the next run";
}

// A switch of the mode ends the old mode's killmail work where it waits: a detail still
// queued for a fetch slot is not asked for, and nothing is named or stored. The test
// holds fetch slots itself, so that the first detail is on its way (held) and the rest
// wait for a slot when demo mode is entered; a single promotion waits for a slot.
TEST_F(KillmailSyncTest, EnteringDemoModeEndsTheKillmailFetchesOfTheModeLeft)
{
    // slotsTaken is how many fetch slots the test holds. Holding 7 lets detail 3 go out while 2
    // and 1 wait; holding 8 leaves no slot free, so the single promotion waits. onItsWay is the
    // detail the test waits to see requested before it switches.
    const struct {
        const char *why;
        int slotsTaken;
        std::optional<qint64> onItsWay;
        std::vector<qint64> stubs;
        std::function<QCoro::Task<>(AppState &, const records::EVECharacter &)> work;
    } cases[] = {
        {"the killmail load's details", 7, 3, {},
         [](AppState &s, const records::EVECharacter &c) { return s.loadKillmails(c); }},
        {"the background promotion", 7, 3, {3, 2, 1},
         [](AppState &s, const records::EVECharacter &c) -> QCoro::Task<> {
             s.startStubPromotion(c);
             co_return;
         }},
        {"a single promotion", 8, std::nullopt, {3},
         [](AppState &s, const records::EVECharacter &c) -> QCoro::Task<> {
             auto promoting = s.promoteStub(stub(3), c);
             co_await std::move(promoting);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // Each case starts from a fresh state; the fixture's own SetUp and TearDown still run
        // around the whole test.
        SetUp();
        server.post(QStringLiteral("/latest/universe/names/"),
                    FakeResponse::json(R"([{"id":7,"name":"Seven","category":"character"}])"));
        const testsupport::AnswerHold details;
        for (const qint64 id : {3, 2, 1})
            server.get(detailPath(id), FakeResponse::json(killmailJson(id)).heldBy(details));
        serveRecent({3, 2, 1});
        std::vector<records::EVEKillmailStub> stubs;
        for (const qint64 id : c.stubs)
            stubs.push_back(stub(id));
        state->persistentStore().insertKillmailStubs(stubs, CharacterID);
        state->killmailStubs.setAt(CharacterID, state->persistentStore().killmailStubs(CharacterID).value());
        for (int i = 0; i < c.slotsTaken; ++i)
            esitest::run(state->killmailFetchSlots.acquire());
        server.clearLog();

        auto working = esitest::capturedVoid(c.work(*state, me));
        if (c.onItsWay) {
            ASSERT_TRUE(server.waitForRequests(1, detailPath(*c.onItsWay)));
        }
        state->setDemoMode(true);
        const auto shown = [this] { return killmailIDs(state->killmails.get().value(CharacterID)); };
        const auto atTheSwitch = shown();
        server.clearLog();
        // The slots and the held details are freed only after the switch, so any work of the old
        // mode that went on would show up in the request log.
        for (int i = 0; i < c.slotsTaken; ++i)
            state->killmailFetchSlots.release();
        details.release();
        EXPECT_FALSE(QCoro::waitFor(std::move(working)).error);
        ASSERT_TRUE(waitUntil([this] { return state->promotionRuns == 0; }));

        for (const auto &request : server.requests())
            ADD_FAILURE() << "asked after the switch: " << request.path.toStdString();
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM killmails"), 0);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM entity_cache"), 0);
        // The stubs stay in the store, untouched, for a later run.
        EXPECT_EQ(storedStubIDs(), c.stubs);
        EXPECT_EQ(shown(), atTheSwitch);
        TearDown();
    }
}

TEST_F(KillmailSyncTest, SinglePromotion)
{
    // Demo mode: nothing asked.
    state->isDemoMode.set(true);
    // In demo mode the promotion returns nothing and makes no request.
    EXPECT_FALSE(esitest::run(state->promoteStub(stub(9), me)));
    state->isDemoMode.set(false);
    EXPECT_EQ(server.requestCount(), 0);

    // A failing request: none, the stub stays.
    state->persistentStore().insertKillmailStubs({stub(9, false, 0.0)}, CharacterID);
    server.get(detailPath(9), FakeResponse::error(500));
    EXPECT_FALSE(esitest::run(state->promoteStub(stub(9, false, 0.0), me)));
    EXPECT_EQ(storedStubIDs(), std::vector<qint64>{9});

    // A value of 0 takes the market valuation; the killmail replaces its stub.
    serveDetails({9});
    const auto promoted = esitest::run(state->promoteStub(stub(9, false, 0.0), me));
    ASSERT_TRUE(promoted);
    // A stub value of 0 is replaced by the market valuation of 1050.
    EXPECT_DOUBLE_EQ(promoted->estimatedValueISK, 1050.0);
    EXPECT_TRUE(storedStubIDs().empty());
    EXPECT_EQ(killmailIDs(state->killmails.get().value(CharacterID)), std::vector<qint64>{9});

    // Already present: returned without a request.
    server.clearLog();
    // A killmail already in the state is returned without a request.
    EXPECT_EQ(esitest::run(state->promoteStub(stub(9), me))->id, 9);
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(KillmailSyncTest, StubsAreDeletedOnlyAfterTheirKillmailsWereStored)
{
    state->persistentStore().insertKillmailStubs({stub(11)}, CharacterID);
    serveDetails({11});
    // A store that cannot write: the killmail shows for now, the stub keeps it for later.
    ASSERT_TRUE(state->persistentStore().database()->exec("DROP TABLE killmails;"));
    const auto promoted = esitest::run(state->promoteStub(stub(11), me));
    ASSERT_TRUE(promoted);
    // The promotion still returns the killmail and shows it, but keeps the stub, so a later run
    // can store it.
    EXPECT_EQ(killmailIDs(state->killmails.get().value(CharacterID)), std::vector<qint64>{11});
    EXPECT_EQ(storedStubIDs(), std::vector<qint64>{11});
}

TEST_F(KillmailSyncTest, APromotedBatchDropsTheStubsOfWhatItStoredAndKeepsTheRest)
{
    std::vector<records::EVEKillmailStub> stubs;
    for (qint64 id = 1; id <= 3; ++id)
        stubs.push_back(stub(id));
    serveDetails({1, 2, 3});
    state->persistentStore().insertKillmailStubs(stubs, CharacterID);
    state->killmailStubs.set({{CharacterID, state->persistentStore().killmailStubs(CharacterID).value()}});
    // The store refuses one killmail of the batch; the others go in.
    ASSERT_TRUE(state->persistentStore().database()->exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON killmails WHEN NEW.killmail_id = 2 BEGIN SELECT RAISE(ABORT, 'no'); END;"));

    state->startStubPromotion(me);
    ASSERT_TRUE(waitUntil([this] { return state->pendingPromotions.get().isEmpty(); }));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM killmails"), 2);
    // Only killmails that were actually stored drop their stubs, both in the store and in the
    // state.
    EXPECT_EQ(storedStubIDs(), std::vector<qint64>{2}) << "only the killmail that was not stored keeps its stub";
    EXPECT_EQ(stubIDs(state->killmailStubs.get().value(CharacterID)), std::vector<qint64>{2});
}

// A removal of the character, or a switch of the mode (which ends the request in
// flight), ends a load waiting for its list: nothing comes back, nothing is counted
// against the character and no promotion starts.
TEST_F(KillmailSyncTest, ACharacterRemovedDuringALoadGetsNothingBack)
{
    const struct {
        const char *why;
        std::function<void(AppState &, const records::EVECharacter &)> end;
    } cases[] = {
        {"the character removed", [](AppState &app, const records::EVECharacter &c) { app.removeCharacter(c); }},
        {"demo mode entered", [](AppState &app, const records::EVECharacter &) { app.setDemoMode(true); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        SetUp();
        server.clearLog();
        const QString recent = QStringLiteral("/latest/characters/%1/killmails/recent/").arg(CharacterID);
        const testsupport::AnswerHold recentAnswer;
        // The recent list is held until the load has been ended.
        server.get(recent, FakeResponse::json(QStringLiteral(R"([{"killmail_id":3,"killmail_hash":"%1"}])").arg(hashOf(3)).toUtf8())
                               .heldBy(recentAnswer));
        // If the load went on, detail 3 would fail and add a counted failure and a stub, which the
        // checks below would catch.
        server.get(detailPath(3), FakeResponse::error(500));
        auto loading = esitest::capturedVoid(state->loadKillmails(me));
        ASSERT_TRUE(server.waitForRequests(1, recent));
        c.end(*state, me);
        // The sample set holds a character of the same ID: what it shows stays.
        const auto shown = [this]() -> std::optional<std::vector<qint64>> {
            if (!state->killmails.get().contains(CharacterID))
                return std::nullopt;
            return killmailIDs(state->killmails.get().value(CharacterID));
        };
        const auto atTheSwitch = shown();
        recentAnswer.release();
        // The load ends without an error, even though its character or mode is gone.
        EXPECT_FALSE(QCoro::waitFor(std::move(loading)).error);

        EXPECT_TRUE(server.requestsTo(detailPath(3)).empty());
        EXPECT_EQ(shown(), atTheSwitch);
        EXPECT_FALSE(state->killmailStubs.get().contains(CharacterID));
        EXPECT_FALSE(state->isLoadingKillmails.get().contains(CharacterID));
        EXPECT_FALSE(state->characterFailureCounts.get().contains(CharacterID));
        EXPECT_TRUE(storedStubIDs().empty());
        EXPECT_TRUE(state->pendingPromotions.get().isEmpty());
        TearDown();
    }
}

TEST_F(KillmailSyncTest, AnEndingOldPromotionLeavesANewerRunOfTheCharacterAlone)
{
    const QString names = QStringLiteral("/latest/universe/names/");
    // The old run's killmail answers once the new run has started, the new run's once
    // the old run has ended.
    const testsupport::AnswerHold oldDetail;
    const testsupport::AnswerHold newDetail;
    server.get(detailPath(1), FakeResponse::json(killmailJson(1)).heldBy(oldDetail));
    server.get(detailPath(2), FakeResponse::json(killmailJson(2)).heldBy(newDetail));
    // The stubs exist only in the state, so neither run touches stored stubs.
    state->killmailStubs.set({{CharacterID, {stub(1)}}});
    state->startStubPromotion(me);
    ASSERT_TRUE(server.waitForRequests(1, detailPath(1)));

    // Removed and signed in again while the old batch still fetches; a new run starts.
    state->removeCharacter(me);
    state->killmailStubs.set({{CharacterID, {stub(2)}}});
    state->startStubPromotion(me);
    // The removal cancelled the old run's entry, so only the new run's token is pending.
    ASSERT_EQ(state->pendingPromotions.get().size(), 1);
    const common::CancelToken newer = state->pendingPromotions.get().value(CharacterID);

    // The old run gets its killmail, stores nothing and ends.
    oldDetail.release();
    // The old run has ended, while the new one still waits on its held detail.
    ASSERT_TRUE(waitUntil([this] { return state->promotionRuns == 1; }));
    EXPECT_TRUE(server.requestsTo(names).empty()) << "the old run names nothing for a character that is gone";
    ASSERT_TRUE(state->pendingPromotions.get().contains(CharacterID));
    // The old run's ending left the newer token in place, rather than removing the character's
    // entry.
    EXPECT_TRUE(state->pendingPromotions.get().value(CharacterID) == newer);
    EXPECT_TRUE(state->historicalPromotionProgress.get().contains(CharacterID));
    // The old run showed nothing for the removed character.
    EXPECT_FALSE(state->killmails.get().contains(CharacterID));

    newDetail.release();
    ASSERT_TRUE(waitUntil([this] { return state->pendingPromotions.get().isEmpty(); }));
    EXPECT_EQ(killmailIDs(state->killmails.get().value(CharacterID)), std::vector<qint64>{2});
}

// A read of the stored stubs or killmails that fails (here: the table is gone) is not
// an empty list: what is shown stays, and nothing empty stands in for what is stored.
// A scan whose stubs could not be stored is not marked done.
TEST_F(KillmailSyncTest, AFailedReadOfTheStoredKillmailsOrStubsKeepsWhatIsShown)
{
    const QString losses = QStringLiteral("/api/losses/characterID/%1/page/1/").arg(CharacterID);
    const QString finals = QStringLiteral("/api/characterID/%1/finalblow-only/page/1/").arg(CharacterID);
    // table is the table dropped before the load. killmailsShown says whether an empty list of
    // killmails is shown beforehand; it stays shown only when the killmail table survives.
    const struct {
        const char *why;
        const char *table;
        bool killmailsShown;
        std::function<QCoro::Task<>(AppState &, const records::EVECharacter &)> load;
    } cases[] = {
        {"the killboard scan reads the stubs back", "killmail_stubs", true,
         [](AppState &app, const records::EVECharacter &who) { return app.runZKillboardScan(who); }},
        {"the killmail load shows the stored stubs", "killmail_stubs", true,
         [](AppState &app, const records::EVECharacter &who) { return app.loadKillmails(who); }},
        {"the killmail load reads the stored killmails", "killmails", false,
         [](AppState &app, const records::EVECharacter &who) { return app.loadKillmails(who); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // start() gives a fresh AppState for each case on the same server.
        AppState &app = start();
        app.assetMarketPrices.set({{587, 1000.0}});
        server.clearRoutes();
        server.post(QStringLiteral("/latest/universe/names/"), FakeResponse::json("[]"));
        serveRecent({});
        server.get(losses, FakeResponse::json(QStringLiteral(R"([{"killmail_id":8,"zkb":{"hash":"%1"}}])").arg(hashOf(8)).toUtf8()));
        server.get(finals, FakeResponse::json("[]"));
        server.get(detailPath(8), FakeResponse::error(404));
        if (c.killmailsShown)
            app.killmails.setAt(CharacterID, std::vector<records::EVEKillmail>());
        // Stub 5 is both stored and shown before its table may be dropped.
        app.persistentStore().insertKillmailStubs({stub(5)}, CharacterID);
        app.killmailStubs.setAt(CharacterID, std::vector<records::EVEKillmailStub>{stub(5)});
        ASSERT_TRUE(app.persistentStore().database()->exec(std::string("DROP TABLE ") + c.table));

        esitest::run(c.load(app, me));
        ASSERT_TRUE(waitUntil([&app] { return app.pendingPromotions.get().isEmpty(); }));
        // The shown stub 5 stays, and nothing empty read from a failure replaces it.
        EXPECT_EQ(stubIDs(app.killmailStubs.get().value(CharacterID)), std::vector<qint64>{5});
        // In the third case nothing was shown beforehand, and a failed read must not add an empty
        // entry.
        EXPECT_EQ(app.killmails.get().contains(CharacterID), c.killmailsShown)
            << "an empty list read from a failure would count as the stored killmails";
        EXPECT_FALSE(app.characterErrors.get().contains(CharacterID));
        // The scan's stubs could not be stored, so the scan is not marked done and will run again.
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM zkill_scan_state"), 0) << "stubs that were not stored are looked for again";
        EXPECT_FALSE(app.isZKillScanning.get().value(CharacterID));
    }
}

} // namespace

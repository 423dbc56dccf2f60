#include "sync/LoaderFrame.h"

#include <future>
#include <memory>

#include <QSemaphore>

#include "common/AsyncEvent.h"
#include "esi/ESIError.h"
#include "esi/ESIService.h"
#include "storage/PersistentStore.h"
#include "sync/SyncFixture.h"

using namespace app;
using namespace std::chrono_literals;
using synctest::CharacterID;
using synctest::characterPath;
using testsupport::FakeResponse;

namespace {

// The skills loader stands in for every loader: the frame is what these tests watch.
class LoaderFrameTest : public synctest::SyncTest
{
protected:
    // The queue's answer waits for `queueHold` when one is given.
    void serveSkills(std::optional<testsupport::AnswerHold> queueHold = std::nullopt)
    {
        server.get(route("skills/"), FakeResponse::json(R"({"skills":[{"skill_id":3300,"skillpoints_in_skill":500,)"
                                                        R"("trained_skill_level":1,"active_skill_level":1}],"total_sp":500})"));
        FakeResponse queue = FakeResponse::json("[]");
        queue.hold = std::move(queueHold);
        server.get(route("skillqueue/"), queue);
        server.get(route("attributes/"), FakeResponse::json(R"({"charisma":17,"intelligence":21,"memory":21,)"
                                                            R"("perception":17,"willpower":17})"));
        server.get(route("implants/"), FakeResponse::json("[10211]"));
    }

    // The sign-in service answers a refresh with a new access token (returned) and the
    // refresh token "rotated"; when a hold is given, only once it is released.
    QString serveRotatedToken(std::optional<testsupport::AnswerHold> hold = std::nullopt)
    {
        const QString access = fake::makeCharacterAccessToken(CharacterID, QStringLiteral("Pilot"),
                                                              esi::EVESSOService::characterScopes().split(QLatin1Char(' ')));
        FakeResponse answer = FakeResponse::json(QStringLiteral(R"({"access_token":"%1","expires_in":1199,"token_type":"Bearer",)"
                                                                R"("refresh_token":"rotated"})")
                                                     .arg(access)
                                                     .toUtf8());
        answer.hold = std::move(hold);
        server.post(QStringLiteral("/v2/oauth/token"), answer);
        return access;
    }

    [[nodiscard]] qsizetype skillRequests() const
    {
        return server.requestsTo(route("skills/")).size() + server.requestsTo(route("skillqueue/")).size()
            + server.requestsTo(route("attributes/")).size() + server.requestsTo(route("implants/")).size();
    }

    [[nodiscard]] std::optional<bool> flag() const
    {
        const auto &flags = state->isLoadingSkills.get();
        const auto found = flags.constFind(CharacterID);
        return found == flags.cend() ? std::nullopt : std::optional<bool>(*found);
    }
};


TEST_F(LoaderFrameTest, TwoConcurrentCallsSendOneSetOfRequests)
{
    serveSkills();
    AppState &app = start();
    auto first = app.loadSkills(character());
    EXPECT_EQ(flag(), true);
    auto second = app.loadSkills(character());
    run(std::move(first));
    run(std::move(second));

    EXPECT_EQ(skillRequests(), 4);
    EXPECT_EQ(flag(), false);
    ASSERT_TRUE(app.skillsData.get().contains(CharacterID));
    EXPECT_EQ(app.charImplants.get().value(CharacterID), std::vector<qint64>{10211});
    EXPECT_TRUE(snapshotExists(QStringLiteral("skills")));
    // The token goes out as the bearer credential.
    EXPECT_EQ(server.requestsTo(route("skills/")).front().header("Authorization"), QByteArray("Bearer access-90000001"));
}

TEST_F(LoaderFrameTest, QuietExitsSendNothingAndKeepTheErrorState)
{
    const struct {
        const char *why;
        bool token;
        bool revoked;
        bool demo;
        std::optional<bool> flagAfter;
    } cases[] = {
        {"no stored token", false, false, false, false},
        {"a revoked sign-in", true, true, false, false},
        {"demo mode never touches the flag", true, false, true, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        SetUp();
        serveSkills();
        server.clearLog();
        AppState &app = start(c.token);
        app.characterFailureCounts.mutate([](auto &counts) { counts.insert(CharacterID, 2); });
        app.characterErrors.mutate([](auto &errors) { errors.insert(CharacterID, QStringLiteral("earlier")); });
        if (c.revoked)
            app.revokedCharacterIDs.mutate([](IDSet &ids) { ids.insert(CharacterID); });
        app.isDemoMode.set(c.demo);

        run(app.loadSkills(character()));

        EXPECT_EQ(server.requestCount(), 0);
        EXPECT_EQ(flag(), c.flagAfter);
        EXPECT_EQ(app.characterFailureCounts.get().value(CharacterID), 2);
        EXPECT_EQ(app.characterErrors.get().value(CharacterID), QStringLiteral("earlier"));
        EXPECT_FALSE(app.skillsData.get().contains(CharacterID));
        TearDown();
    }
}

TEST_F(LoaderFrameTest, FailingChildStoresNothingAndReportsTheFirstErrorInStartOrder)
{
    // Attributes fail at once, the queue fails once every request is out: the queue
    // comes first in the awaiting order, so its error is the one reported.
    const testsupport::AnswerHold queueAnswer;
    serveSkills();
    server.get(route("skillqueue/"), FakeResponse::error(502, "queue down").heldBy(queueAnswer));
    server.get(route("attributes/"), FakeResponse::error(503, "attributes down"));
    AppState &app = start();
    records::EVESkillsData previous;
    previous.totalSP = 42;
    app.skillsData.mutate([&](auto &map) { map.insert(CharacterID, previous); });
    primeErrorText();

    auto loading = app.loadSkills(character());
    ASSERT_TRUE(server.waitForRequests(4));
    queueAnswer.release();
    run(std::move(loading));

    EXPECT_EQ(app.characterFailureCounts.get().value(CharacterID), 4);
    EXPECT_TRUE(app.characterErrors.get().value(CharacterID).contains(QStringLiteral("queue down")));
    EXPECT_EQ(app.skillsData.get().value(CharacterID).totalSP, 42);
    EXPECT_FALSE(app.skillQueue.get().contains(CharacterID));
    EXPECT_FALSE(app.charAttrs.get().contains(CharacterID));
    EXPECT_FALSE(app.charImplants.get().contains(CharacterID));
    EXPECT_FALSE(snapshotExists(QStringLiteral("skills")));
    EXPECT_EQ(flag(), false);
}

TEST_F(LoaderFrameTest, SuccessAfterFailuresResetsTheErrorState)
{
    serveSkills();
    AppState &app = start();
    app.characterFailureCounts.mutate([](auto &counts) { counts.insert(CharacterID, 5); });
    app.characterErrors.mutate([](auto &errors) { errors.insert(CharacterID, QStringLiteral("old")); });
    run(app.loadSkills(character()));
    EXPECT_EQ(app.characterFailureCounts.get().value(CharacterID, -1), 0);
    EXPECT_FALSE(app.characterErrors.get().contains(CharacterID));
}

TEST_F(LoaderFrameTest, RemovedCharacterStoresNothing)
{
    const testsupport::AnswerHold queueAnswer;
    serveSkills(queueAnswer);
    AppState &app = start();
    auto loading = app.loadSkills(character());
    ASSERT_EQ(flag(), true);
    app.removeCharacter(character());

    queueAnswer.release();
    run(std::move(loading));

    EXPECT_FALSE(app.skillsData.get().contains(CharacterID));
    EXPECT_FALSE(app.charImplants.get().contains(CharacterID));
    EXPECT_FALSE(snapshotExists(QStringLiteral("skills")));
    EXPECT_EQ(flag(), std::nullopt);
    EXPECT_FALSE(app.store().load(CharacterID).has_value());
    EXPECT_FALSE(app.characterFailureCounts.get().contains(CharacterID));
}

TEST_F(LoaderFrameTest, RemovedCharacterLeavesTheFlagOfItsNewLoadAlone)
{
    const testsupport::AnswerHold staleQueue;
    serveSkills(staleQueue);
    AppState &app = start();
    auto stale = app.loadSkills(character());
    // Every stale request has its answer chosen before the route below exists.
    ASSERT_TRUE(server.waitForRequests(4));
    app.removeCharacter(character());
    // Added again: a new load raises the flag while the stale one is still waiting,
    // and its queue answers only after the stale load has ended.
    app.store().save(tokenFor(CharacterID));
    const testsupport::AnswerHold freshQueue;
    server.get(route("skillqueue/"), FakeResponse::json("[]").heldBy(freshQueue));
    auto fresh = app.loadSkills(character());
    staleQueue.release();
    run(std::move(stale));
    EXPECT_EQ(flag(), true);
    freshQueue.release();
    run(std::move(fresh));
    EXPECT_EQ(flag(), false);
    EXPECT_TRUE(app.skillsData.get().contains(CharacterID));
}

TEST_F(LoaderFrameTest, ExpiringTokenIsRefreshedOnceAndSaved)
{
    serveSkills();
    server.get(route("loyalty/points/"), FakeResponse::json("[]"));
    const QString access = serveRotatedToken();
    storeToken(tokenFor(CharacterID, 30));
    AppState &app = start(false);

    auto skills = app.loadSkills(character());
    auto marks = app.loadEvermarks(character());
    run(std::move(skills));
    run(std::move(marks));

    EXPECT_EQ(server.requestsTo(QStringLiteral("/v2/oauth/token")).size(), 1);
    EXPECT_EQ(app.store().load(CharacterID)->refreshToken, QStringLiteral("rotated"));
    EXPECT_EQ(server.requestsTo(route("skills/")).front().header("Authorization"), ("Bearer " + access).toUtf8());
}

TEST_F(LoaderFrameTest, RefusedRefreshMarksTheCharacterRevokedAndLaterLoadsStaySilent)
{
    serveSkills();
    server.post(QStringLiteral("/v2/oauth/token"), FakeResponse::json(R"({"error":"invalid_grant"})", 400));
    storeToken(tokenFor(CharacterID, 30));
    AppState &app = start(false);

    run(app.loadSkills(character()));
    EXPECT_TRUE(app.revokedCharacterIDs.get().contains(CharacterID));
    EXPECT_EQ(app.characterErrors.get().value(CharacterID), QStringLiteral("Re-authentication required"));

    server.clearLog();
    run(app.loadSkills(character()));
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_EQ(flag(), false);
}

// Two loads of one sign-in: the skills' requests went out before the loyalty points'
// renewal was refused for good. The character stays revoked and says so, since every
// later load stops without a request, whatever the skills' answer: a success keeps
// what was asked before the revocation, and a late failure of another kind is neither
// counted nor shown in its place.
TEST_F(LoaderFrameTest, ALoadEndingAfterAnotherMetTheRevocationKeepsItShown)
{
    const struct {
        const char *why;
        FakeResponse queue;
        bool stored;
    } cases[] = {
        {"a success", FakeResponse::json("[]"), true},
        {"a server error, with the count one short of showing", FakeResponse::error(500, "queue down"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        SetUp();
        server.clearLog();
        serveSkills();
        const testsupport::AnswerHold queueAnswer;
        server.get(route("skillqueue/"), FakeResponse(c.queue).heldBy(queueAnswer));
        server.get(route("loyalty/points/"), FakeResponse::json(R"({"error":"token is expired","sso_status":401})", 403));
        server.post(QStringLiteral("/v2/oauth/token"), FakeResponse::json(R"({"error":"invalid_grant"})", 400));
        AppState &app = start();
        primeErrorText();

        auto skills = app.loadSkills(character());
        ASSERT_TRUE(server.waitForRequests(1, route("skillqueue/")));
        run(app.loadEvermarks(character()));
        EXPECT_TRUE(app.revokedCharacterIDs.get().contains(CharacterID));
        queueAnswer.release();
        run(std::move(skills));

        EXPECT_EQ(app.skillsData.get().contains(CharacterID), c.stored) << "what was asked before the revocation is kept";
        EXPECT_TRUE(app.revokedCharacterIDs.get().contains(CharacterID));
        EXPECT_EQ(app.characterErrors.get().value(CharacterID), QStringLiteral("Re-authentication required"));
        EXPECT_EQ(app.characterFailureCounts.get().value(CharacterID), 3);
        server.clearLog();
        run(app.loadSkills(character()));
        EXPECT_EQ(server.requestCount(), 0);
        TearDown();
    }
}

// A renewal of the old sign-in waits while the user signs the character in again, and
// then lands, whether the load renewed its token as it began or after the server called
// its token expired. A refusal refused a token the character no longer holds: the new
// sign-in is not revoked. A success renewed the old sign-in: it does not replace the new
// one in the keyring.
TEST_F(LoaderFrameTest, ARenewalOfAReplacedSignInLeavesTheNewSignInAlone)
{
    const FakeResponse renewedOld = FakeResponse::json(
        R"({"access_token":"renewed-old","expires_in":1199,"token_type":"Bearer","refresh_token":"renewed-old"})");
    const struct {
        const char *why;
        qint64 secondsValid;
        bool expiredByServer;
        FakeResponse renewal;
        bool killmails = false;
    } cases[] = {
        {"refused as the load began", 30, false, FakeResponse::json(R"({"error":"invalid_grant"})", 400)},
        {"refused after the server called the token expired", 1200, true,
         FakeResponse::json(R"({"error":"invalid_grant"})", 400)},
        {"renewed as the load began", 30, false, renewedOld},
        {"renewed after the server called the token expired", 1200, true, renewedOld},
        {"renewed as the killmail load began", 30, false, renewedOld, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        SetUp();
        server.clearLog();
        serveSkills();
        server.get(characterPath(QStringLiteral("/")), FakeResponse::json(R"({"name":"Pilot","corporation_id":98000001})"));
        server.post(QStringLiteral("/latest/universe/names/"),
                    FakeResponse::json(R"([{"id":98000001,"name":"Pilots Inc","category":"corporation"}])"));
        server.pagedGet(route("killmails/recent/"), QList<QByteArray>{"[]"});
        const QString signedInAgain = fake::makeCharacterAccessToken(
            CharacterID, QStringLiteral("Pilot"), esi::EVESSOService::characterScopes().split(QLatin1Char(' ')));
        const testsupport::AnswerHold renewal;
        server.route("POST", QStringLiteral("/v2/oauth/token"),
                     [renewal, renewed = c.renewal, signedInAgain](const testsupport::RecordedRequest &request) {
                         if (request.body.contains("grant_type=refresh_token"))
                             return FakeResponse(renewed).heldBy(renewal);
                         return FakeResponse::json(QStringLiteral(R"({"access_token":"%1","expires_in":1199,)"
                                                                  R"("token_type":"Bearer","refresh_token":"signed-in-again"})")
                                                       .arg(signedInAgain)
                                                       .toUtf8());
                     });
        const esi::EVEToken old = tokenFor(CharacterID, c.secondsValid);
        server.setGate([expire = c.expiredByServer, stale = "Bearer " + old.accessToken.toUtf8()](
                           const testsupport::RecordedRequest &request) -> std::optional<FakeResponse> {
            if (expire && request.header("Authorization") == stale)
                return FakeResponse::json(R"({"error":"token is expired","sso_status":401})", 403);
            return std::nullopt;
        });
        storeToken(old);
        browserAnswers = true;
        AppState &app = start(false);

        auto loading = c.killmails ? app.loadKillmails(character()) : app.loadSkills(character());
        ASSERT_TRUE(server.waitForRequests(1, QStringLiteral("/v2/oauth/token")));
        run(app.addCharacter());
        ASSERT_EQ(app.store().load(CharacterID)->refreshToken, QStringLiteral("signed-in-again"));
        renewal.release();
        run(std::move(loading));

        EXPECT_FALSE(app.revokedCharacterIDs.get().contains(CharacterID));
        EXPECT_FALSE(app.characterErrors.get().contains(CharacterID))
            << app.characterErrors.get().value(CharacterID).toStdString();
        EXPECT_EQ(app.store().load(CharacterID)->refreshToken, QStringLiteral("signed-in-again"));
        server.clearLog();
        run(app.loadSkills(character()));
        ASSERT_EQ(server.requestsTo(route("skills/")).size(), 1) << "the new sign-in loads on";
        EXPECT_EQ(server.requestsTo(route("skills/")).front().header("Authorization"), ("Bearer " + signedInAgain).toUtf8());
        server.setGate({});
        TearDown();
    }
}

// Demo mode entered and left while loads wait: they store nothing when they end, and
// meanwhile they keep no load of the mode left to from running, neither a character's
// loader nor the price load.
TEST_F(LoaderFrameTest, LoadsOfAnEarlierModeKeepNoLoadOfTheNewOneFromRunning)
{
    serveSkills();
    std::promise<void> release;
    const std::shared_future<void> answerNow = release.get_future().share();
    const auto held = [answerNow](QByteArray body) {
        return [answerNow, body](const testsupport::RecordedRequest &) {
            answerNow.wait();
            return FakeResponse::json(body);
        };
    };
    const QString queue = route("skillqueue/");
    const QString prices = QStringLiteral("/latest/markets/prices/");
    server.route("GET", queue, held("[]"));
    server.route("GET", prices, held(R"([{"type_id":34,"average_price":9.5,"adjusted_price":9.5}])"));
    AppState &app = start();
    // With static data in place, leaving demo mode asks for nothing but the reloads.
    loadStaticData();
    auto skills = app.loadSkills(character());
    auto pricing = app.loadMarketPrices();
    ASSERT_TRUE(server.waitForRequests(1, queue));
    ASSERT_TRUE(server.waitForRequests(1, prices));

    app.setDemoMode(true);
    app.setDemoMode(false);
    // Leaving reloads everything: the new mode's loads go out beside the waiting ones.
    EXPECT_TRUE(server.waitForRequests(2, queue));
    EXPECT_TRUE(server.waitForRequests(2, prices));
    release.set_value();
    run(std::move(skills));
    run(std::move(pricing));
    ASSERT_TRUE(synctest::waitUntil([&] { return !app.isCharacterBusy(CharacterID) && !app.isLoadingAssetPrices.get(); }));

    EXPECT_TRUE(app.skillsData.get().contains(CharacterID));
    EXPECT_EQ(app.rawMarketPrices.get().value(34), 9.5);
    EXPECT_EQ(flag(), false);
}

// Demo mode entered and left while a load walks a paged list: the switch ends the old
// walk at the page it waits for, and the new mode's load walks the list alone. No page
// of the old walk, and no names for the result it dropped, are asked after the switch.
TEST_F(LoaderFrameTest, ASwitchOfTheModeEndsTheOldWalkSoOneLoadWalksTheList)
{
    AppState &app = start();
    // With static data in place, leaving demo mode asks for nothing but the reloads.
    loadStaticData(R"(
        INSERT INTO invGroups VALUES (25, 'Frigate', 6, 1);
        INSERT INTO invTypes VALUES (587, 'Rifter', 25, 1, 27289, 1);
        INSERT INTO mapRegions VALUES (10000002, 'The Forge');
        INSERT INTO mapSolarSystems VALUES (30000142, 'Jita', 10000002, 0.9459);
        INSERT INTO staStations VALUES (60003760, 'Jita IV - Moon 4 - Caldari Navy Assembly Plant', 30000142);
    )");
    const QString assets = route("assets/");
    const QString names = route("assets/names/");
    const testsupport::AnswerHold secondPage;
    QList<FakeResponse> pages;
    for (int page = 1; page <= 3; ++page)
        pages.append(FakeResponse::json(QStringLiteral(R"([{"item_id":%1,"type_id":587,"location_id":60003760,)"
                                                       R"("location_type":"station","location_flag":"Hangar",)"
                                                       R"("quantity":1,"is_singleton":true}])")
                                            .arg(page)
                                            .toUtf8()));
    pages[1].heldBy(secondPage);
    server.pagedGet(assets, pages);
    server.post(names, FakeResponse::json(R"([{"item_id":1,"name":"Named"}])"));
    auto old = app.loadAssets(character());
    ASSERT_TRUE(server.waitForRequests(2, assets));

    app.setDemoMode(true);
    app.setDemoMode(false);
    // The new walk comes to the held page as well; then every held answer goes.
    ASSERT_TRUE(server.waitForRequests(4, assets));
    secondPage.release();
    run(std::move(old));
    ASSERT_TRUE(server.waitForRequests(5, assets));
    ASSERT_TRUE(synctest::waitUntil([&] { return !app.isCharacterBusy(CharacterID) && !app.isLoadingAssetPrices.get(); }));

    std::vector<int> walked;
    for (const testsupport::RecordedRequest &request : server.requestsTo(assets))
        walked.push_back(request.page());
    EXPECT_EQ(walked, (std::vector<int>{1, 2, 1, 2, 3})) << "one walk before the switch and one after it, never two at once";
    EXPECT_EQ(server.requestsTo(names).size(), 1u) << "names only for the result that is kept";
    EXPECT_EQ(app.assets.get().value(CharacterID).size(), 3u);
}

// A load whose wait outlasts a switch of the mode sends nothing after it: here one
// that was making its token valid when the switch came.
TEST_F(LoaderFrameTest, ALoadMakingItsTokenValidAtASwitchOfTheModeWalksNothing)
{
    serveSkills();
    const testsupport::AnswerHold renewal;
    (void)serveRotatedToken(renewal);
    storeToken(tokenFor(CharacterID, 30));
    AppState &app = start(false);
    auto loading = app.loadSkills(character());
    ASSERT_TRUE(server.waitForRequests(1, QStringLiteral("/v2/oauth/token")));

    app.setDemoMode(true);
    renewal.release();
    run(std::move(loading));

    EXPECT_EQ(skillRequests(), 0);
    EXPECT_EQ(app.store().load(CharacterID)->refreshToken, QStringLiteral("rotated")) << "the rotated sign-in is kept";
    EXPECT_EQ(app.characterFailureCounts.get().value(CharacterID, 0), 0);
}

// Tests and benchmarks destroy the state with loads in flight. Three loads wait on one
// renewal of the sign-in: the one that owns it ends in the turn its answer lands, and
// the two that share it resume on a later turn, after the state is gone. Neither
// touches it, nor runs its body.
TEST_F(LoaderFrameTest, LoadsSharingARenewalTouchNothingOnceTheStateIsGone)
{
    const testsupport::AnswerHold renewal;
    (void)serveRotatedToken(renewal);
    storeToken(tokenFor(CharacterID, 30));
    AppState &app = start(false);
    int bodies = 0;
    const auto body = [&bodies](LoadContext) -> QCoro::Task<LoadResult> {
        ++bodies;
        co_return LoadResult{};
    };
    auto owning = runLoader(app, app.isLoadingPlanets, CharacterID, body);
    auto sharingSkills = runLoader(app, app.isLoadingSkills, CharacterID, body);
    auto sharingAssets = runLoader(app, app.isLoadingAssets, CharacterID, body);
    ASSERT_TRUE(server.waitForRequests(1, QStringLiteral("/v2/oauth/token")));
    renewal.release();
    run(std::move(owning));
    ASSERT_EQ(bodies, 1) << "the loads sharing the renewal have not resumed yet";

    state.reset();
    run(std::move(sharingSkills));
    run(std::move(sharingAssets));

    EXPECT_EQ(bodies, 1);
    EXPECT_EQ(server.requestsTo(QStringLiteral("/v2/oauth/token")).size(), 1u) << "one renewal for the three";
}

// The same for a body that was busy with something other than the network when the
// switch came: its next request is not sent.
TEST_F(LoaderFrameTest, ABodyResumingAfterASwitchOfTheModeSendsNoRequest)
{
    serveSkills();
    AppState &app = start();
    auto gate = std::make_shared<common::AsyncEvent>();
    bool waiting = false;
    const auto body = [&app, gate, &waiting](LoadContext context) -> QCoro::Task<LoadResult> {
        waiting = true;
        co_await gate->wait();
        auto asking = app.esi().fetchImplants(context.characterID, context.accessToken);
        (void)co_await std::move(asking);
        co_return LoadResult{};
    };
    auto loading = runLoader(app, app.isLoadingPlanets, CharacterID, body);
    ASSERT_TRUE(synctest::waitUntil([&waiting] { return waiting; }));

    app.setDemoMode(true);
    gate->set();
    run(std::move(loading));

    EXPECT_TRUE(server.requestsTo(route("implants/")).empty());
    EXPECT_EQ(app.characterFailureCounts.get().value(CharacterID, 0), 0);
}

// A refresh of the public information from before a switch of the mode ends without a
// trace, whether the switch ended its request or it was waiting for the sign-in
// service: the busy mark of the new mode's refresh of the character stays until that
// refresh ends.
TEST_F(LoaderFrameTest, AnInformationRefreshOfAnEndedModeLeavesTheNewRefreshsMarkAlone)
{
    const QString info = QStringLiteral("/latest/characters/%1/").arg(CharacterID);
    const QString renewal = QStringLiteral("/v2/oauth/token");
    const struct {
        const char *why;
        bool renewing;
    } cases[] = {
        {"the old refresh waits for the character's record", false},
        {"the old refresh waits for its token, and fails", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        SetUp();
        server.clearRoutes();
        server.clearLog();
        const testsupport::AnswerHold oldAnswer;
        const testsupport::AnswerHold newAnswer;
        if (c.renewing) {
            server.post(renewal, FakeResponse::error(500).heldBy(oldAnswer));
            storeToken(tokenFor(CharacterID, 30));
        } else {
            server.get(info, FakeResponse::json(R"({"name":"Old"})").heldBy(oldAnswer));
        }
        AppState &app = start(!c.renewing);
        loadStaticData();
        auto old = app.refreshCharacterInfo(character());
        ASSERT_TRUE(server.waitForRequests(1, c.renewing ? renewal : info));

        app.setDemoMode(true);
        // Only the old refresh waits for the sign-in service.
        app.store().save(tokenFor(CharacterID));
        server.get(info, FakeResponse::json(R"({"name":"New"})").heldBy(newAnswer));
        app.setDemoMode(false);
        // Leaving reloads everything, the public information first.
        ASSERT_TRUE(server.waitForRequests(c.renewing ? 1 : 2, info));
        oldAnswer.release();
        run(std::move(old));
        EXPECT_TRUE(app.refreshingCharacterInfo.get().contains(CharacterID)) << "the new refresh still runs";

        newAnswer.release();
        ASSERT_TRUE(synctest::waitUntil([&] { return !app.refreshingCharacterInfo.get().contains(CharacterID); }));
        ASSERT_EQ(app.characters.get().size(), 1u);
        EXPECT_EQ(app.characters.get().front().name, QStringLiteral("New"));
        TearDown();
    }
}

TEST_F(LoaderFrameTest, RunLoaderDropsErrorsItIsToldToAndStoresOnlyOnSuccess)
{
    AppState &app = start();
    int stores = 0;
    const auto failing = [](LoadContext) -> QCoro::Task<LoadResult> {
        throw esi::ESIError::http(403, QStringLiteral("forbidden"));
        co_return LoadResult{};
    };
    LoaderOptions options;
    options.dropError = [](const std::exception_ptr &) { return true; };
    run(runLoader(app, app.isLoadingPlanets, CharacterID, failing, options));
    EXPECT_EQ(app.characterFailureCounts.get().value(CharacterID, 0), 0);

    run(runLoader(app, app.isLoadingPlanets, CharacterID, failing));
    EXPECT_EQ(app.characterFailureCounts.get().value(CharacterID, 0), 1);

    const auto succeeding = [&stores](LoadContext context) -> QCoro::Task<LoadResult> {
        LoadResult result;
        result.store = [&stores, context] {
            EXPECT_EQ(context.characterID, CharacterID);
            ++stores;
        };
        co_return result;
    };
    run(runLoader(app, app.isLoadingPlanets, CharacterID, succeeding));
    EXPECT_EQ(stores, 1);
    EXPECT_EQ(app.characterFailureCounts.get().value(CharacterID, -1), 0);
    EXPECT_EQ(app.isLoadingPlanets.get().value(CharacterID, true), false);
}

// The read-back runs on the database's writer after the load's own writes; the frame
// shows what it read only while it would still store.
TEST_F(LoaderFrameTest, AReadBackSeesItsLoadsRowsAndShowsNothingOnceTheCharacterIsGone)
{
    AppState &app = start();
    for (const bool removed : {false, true}) {
        SCOPED_TRACE(removed ? "removed while reading" : "still there");
        // Holds the read on the writer until the test has done what it does meanwhile.
        auto gate = std::make_shared<QSemaphore>();
        bool stored = false;
        std::optional<std::size_t> shown;
        const auto body = [&app, &stored, &shown, gate](LoadContext) -> QCoro::Task<LoadResult> {
            LoadResult result;
            result.store = [&app, &stored] {
                std::vector<records::EVEAsset> assets(3);
                for (std::size_t i = 0; i < assets.size(); ++i)
                    assets[i].id = static_cast<qint64>(i) + 1;
                (void)app.persistentStore().replaceAssets(std::move(assets), CharacterID);
                stored = true;
            };
            result.readBack = [&shown, gate](const storage::PersistentStore &store) -> LoadResult::ShowStep {
                gate->acquire();
                const std::size_t rows = store.assets(CharacterID).value().size();
                return [&shown, rows] { shown = rows; };
            };
            co_return result;
        };
        auto loading = runLoader(app, app.isLoadingPlanets, CharacterID, body);
        ASSERT_TRUE(synctest::waitUntil([&stored] { return stored; }));
        if (removed)
            app.removeCharacter(character());
        gate->release();
        run(std::move(loading));
        EXPECT_EQ(shown, removed ? std::nullopt : std::optional<std::size_t>(3));
    }
}

} // namespace

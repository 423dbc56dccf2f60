/*
 * Tests the corporation operations of the sync state against a fake server: refreshing one
 * character's corporation record, discovering corporations from stored sign-ins, registering a
 * corporation through a sign-in, and refreshing a known corporation's data. SetUp serves an
 * affiliation that places CharacterID in CorpID, a roles answer naming Accountant twice, a
 * corporation detail with an alliance, and that alliance's name. Each test then serves single
 * routes again, and the later answer is the one used, as AReplacedRecordIsAnnounced relies on. The
 * table tests call SetUp and TearDown themselves for each case, so every case starts from the
 * fixture's routes and a fresh state.
 */
#include "common/Observation.h"
#include "records/SnapshotRecords.h"
#include "support/FakeSSO.h"
#include "sync/CorporationAccess.h"
#include "sync/SyncFixture.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace corporation_operations_test {

using synctest::CharacterID;
using testsupport::FakeResponse;


constexpr qint64 CorpID = 98000001;
// The roles route of CharacterID, the only character whose sign-in carries the corporation scopes
// in most tests.
const QString RolesPath = synctest::characterPath(QStringLiteral("/roles/"));
const QString AffiliationPath = QStringLiteral("/latest/characters/affiliation/");

// Builds a corporation route, e.g. corpPath("/wallets/") gives
// "/latest/corporations/98000001/wallets/"; the id argument lets a test check the routes of
// another corporation, as FormerID below.
QString corpPath(const QString &rest, qint64 id = CorpID)
{
    return QStringLiteral("/latest/corporations/%1%2").arg(id).arg(rest);
}

class CorporationOperationsTest : public synctest::SyncTest
{
protected:
    void SetUp() override
    {
        SyncTest::SetUp();
        server.post(AffiliationPath, FakeResponse::json(QStringLiteral(R"([{"character_id":%1,"corporation_id":%2}])")
                                                            .arg(CharacterID)
                                                            .arg(CorpID)
                                                            .toUtf8()));
        // Accountant appears twice so that the tests can check the roles are kept as a set,
        // holding it once.
        serveRoles(R"({"roles":["Accountant","Accountant"]})");
        // ceo_id is not CharacterID, so only the Accountant role makes the signed-in member count
        // in the default setup.
        serveDetail(QStringLiteral(R"({"name":"Pilots Inc","ticker":"PILOT","ceo_id":5,"member_count":3,"alliance_id":99000001})"));
        // Answers the alliance_id given in the detail above, so the record gets an alliance name.
        server.get(QStringLiteral("/latest/alliances/99000001/"), FakeResponse::json(R"({"name":"Distant Stars","ticker":"DSTAR"})"));
    }

    // Starts with CharacterID signed in with the corporation scopes too.
    void startSigned()
    {
        esi::EVEToken token = tokenFor(CharacterID);
        // Replaces the token's scopes with the full scope text, which includes the corporation
        // roles scope that discovery and the record refresh look for.
        token.scopes = esi::EVESSOService::scopeText(true).split(QLatin1Char(' '));
        storeToken(token);
        start(false);
    }

    void serveRoles(const char *body) { server.get(RolesPath, FakeResponse::json(body)); }
    void serveDetail(const QString &body) { server.get(corpPath(QStringLiteral("/")), FakeResponse::json(body.toUtf8())); }

    // A sign-in with the corporation scopes for CharacterID, a member of CorpID, whose
    // Accountant role opens the wallet, contracts and orders of CorpID.
    void serveRegistration()
    {
        // The token endpoint hands out an access token that names CharacterID as Pilot and carries
        // the corporation scopes; the character detail then places Pilot in CorpID.
        const QString access = fake::makeCharacterAccessToken(CharacterID, QStringLiteral("Pilot"),
                                                              esi::EVESSOService::scopeText(true).split(QLatin1Char(' ')));
        server.post(QStringLiteral("/v2/oauth/token"),
                    FakeResponse::json(QStringLiteral(R"({"access_token":"%1","expires_in":1199,"token_type":"Bearer","refresh_token":"fresh"})")
                                           .arg(access)
                                           .toUtf8()));
        server.get(synctest::characterPath(QStringLiteral("/")),
                   FakeResponse::json(QStringLiteral(R"({"name":"Pilot","corporation_id":%1,"security_status":1.5})").arg(CorpID).toUtf8()));
        server.post(QStringLiteral("/latest/universe/names/"), FakeResponse::json("[]"));
        // One wallet division, so a loaded corporation shows corpWalletDivisions of size one for
        // CorpID.
        server.get(corpPath(QStringLiteral("/wallets/")), FakeResponse::json(R"([{"division":1,"balance":1}])"));
        // Contracts and orders answer with a single empty page, enough for the data load after
        // registration to finish.
        server.pagedGet(corpPath(QStringLiteral("/contracts/")), QList<QByteArray>{"[]"});
        server.pagedGet(corpPath(QStringLiteral("/orders/")), QList<QByteArray>{"[]"});
        browserAnswers = true;
    }

    // The caller must have stored a token for who.id, as startSigned does, since it is
    // dereferenced unchecked; only the error of the result is returned, null when the refresh
    // succeeded.
    std::exception_ptr refreshRecord(records::EVECharacter who = character())
    {
        const std::optional<esi::EVEToken> token = state->store().load(who.id);
        return QCoro::waitFor(state->refreshCorporationRecord(std::move(who), *token)).error;
    }
};


TEST_F(CorporationOperationsTest, ARecordRefreshStoresTheMembersCorporationAndRoles)
{
    startSigned();
    EXPECT_FALSE(refreshRecord());
    ASSERT_EQ(state->corporations.get().size(), 1u);
    const records::EVECorporation corp = state->corporations.get().front();
    EXPECT_EQ(corp.id, CorpID);
    EXPECT_EQ(corp.name, QStringLiteral("Pilots Inc"));
    EXPECT_EQ(corp.allianceName, QStringLiteral("Distant Stars"));
    // The director is the signed-in member whose Accountant role was read, not the ceo_id of 5 in
    // the detail.
    EXPECT_EQ(corp.directorCharacterID, CharacterID);
    // The duplicated Accountant of the roles answer is stored once.
    EXPECT_EQ(corp.roles.roles, QSet<QString>{QStringLiteral("Accountant")});
    // Pending snapshots are written out first, so that the file check sees the corporations
    // snapshot.
    state->snapshots().flush();
    EXPECT_TRUE(QFile::exists(state->snapshots().fileName(QStringLiteral("corporations"))));
    // Only the member's own routes carry the sign-in.
    EXPECT_FALSE(server.requestsTo(AffiliationPath).front().hasHeader("Authorization"));
    EXPECT_FALSE(server.requestsTo(corpPath(QStringLiteral("/"))).front().hasHeader("Authorization"));
    EXPECT_TRUE(server.requestsTo(RolesPath).front().hasHeader("Authorization"));
}

TEST_F(CorporationOperationsTest, ARecordRefreshStopsQuietlyWhereNothingCanBeRead)
{
    const struct {
        const char *why;
        std::function<void()> arrange;
        bool storesRecord;
        bool asksRoles;
        bool reportsError;
    } cases[] = {
        {"the chief executive is a director without the role",
         [this] {
             serveRoles(R"({"roles":[]})");
             serveDetail(QStringLiteral(R"({"name":"P","ticker":"P","ceo_id":%1})").arg(CharacterID));
         },
         true, true, false},
        {"a member without roles stores nothing", [this] { serveRoles(R"({})"); }, false, true, false},
        {"a game-run corporation asks no roles",
         [this] {
             server.post(AffiliationPath, FakeResponse::json(QStringLiteral(R"([{"character_id":%1,"corporation_id":1000125}])").arg(CharacterID).toUtf8()));
         },
         false, false, false},
        {"without affiliation and no stored corporation nothing follows",
         [this] { server.post(AffiliationPath, FakeResponse::error(500)); }, false, false, false},
        {"refused roles are an error", [this] { server.get(RolesPath, FakeResponse::error(403)); }, false, true, true},
        {"an alliance that cannot be named leaves the name out",
         [this] { server.get(QStringLiteral("/latest/alliances/99000001/"), FakeResponse::error(500)); }, true, true, false},
    };
    // Each case runs in a fresh fixture: SetUp resets routes and state, and TearDown at the end of
    // the loop ends it before the next case.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        SetUp();
        startSigned();
        // Clears the log after start, so asksRoles looks only at requests of this case's refresh.
        server.clearLog();
        // The case's routes are served after start and take the place of the fixture's routes for
        // the same paths.
        c.arrange();
        // A null error means the refresh ended quietly, even where no record was stored.
        const std::exception_ptr error = refreshRecord();
        EXPECT_EQ(state->corporations.get().size(), c.storesRecord ? 1u : 0u);
        EXPECT_EQ(!server.requestsTo(RolesPath).empty(), c.asksRoles);
        EXPECT_EQ(static_cast<bool>(error), c.reportsError);
        TearDown();
    }
}

TEST_F(CorporationOperationsTest, AffiliationFailureFallsBackToTheStoredCorporation)
{
    startSigned();
    server.post(AffiliationPath, FakeResponse::error(500));
    // The stored character knows its corporation, but the refresh is handed a fresh character()
    // without one, so CorpID can only come from the stored list once the affiliation fails.
    records::EVECharacter stored = character();
    stored.corporationID = CorpID;
    state->characters.set({stored});
    EXPECT_FALSE(refreshRecord(character()));
    ASSERT_EQ(state->corporations.get().size(), 1u);
    EXPECT_EQ(state->corporations.get().front().id, CorpID);
}

TEST_F(CorporationOperationsTest, DiscoveryReadsOnlySignInsWithTheRolesScope)
{
    constexpr qint64 NoScope = 90000002;
    constexpr qint64 NoToken = 90000003;
    // NoScope has a token lacking the roles scope; NoToken has no token at all; only CharacterID
    // has both.
    esi::EVEToken narrow = tokenFor(NoScope);
    narrow.scopes.removeAll(app::CorporationRolesScope);
    storeToken(narrow);
    startSigned();
    state->characters.set({character(NoToken), character(NoScope), character()});
    QCoro::waitFor(state->discoverCorporations());
    // Only CharacterID's roles route is asked, once; NoScope's route is never asked.
    EXPECT_EQ(server.requestsTo(RolesPath).size(), 1u);
    EXPECT_TRUE(server.requestsTo(QStringLiteral("/latest/characters/%1/roles/").arg(NoScope)).empty());
    EXPECT_EQ(state->corporations.get().size(), 1u);

    // In demo mode discovery sends no request at all, not even the affiliation.
    state->isDemoMode.set(true);
    server.clearLog();
    QCoro::waitFor(state->discoverCorporations());
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(CorporationOperationsTest, AReplacedRecordIsAnnounced)
{
    startSigned();
    EXPECT_FALSE(refreshRecord());
    int changes = 0;
    // The listener is attached after the first refresh, so changes counts only the replacement; it
    // may fire more than once, hence at least one.
    common::ChangeListener listener(state->corporations, [&changes] { ++changes; });
    // Serving roles again makes the second refresh store Trader in place of Accountant.
    serveRoles(R"({"roles":["Trader"]})");
    EXPECT_FALSE(refreshRecord());
    EXPECT_GE(changes, 1);
    EXPECT_EQ(state->corporations.get().front().roles.roles, QSet<QString>{QStringLiteral("Trader")});
}

TEST_F(CorporationOperationsTest, RegistrationAddsTheCharacterAndLoadsItsCorporation)
{
    serveRegistration();
    start(false);
    // A revoked mark for CharacterID must be lifted by a successful registration.
    state->revokedCharacterIDs.set({CharacterID});
    QCoro::waitFor(state->addCorporation());

    ASSERT_EQ(state->characters.get().size(), 1u);
    EXPECT_FALSE(state->revokedCharacterIDs.get().contains(CharacterID));
    ASSERT_EQ(state->corporations.get().size(), 1u);
    EXPECT_EQ(state->corpWalletDivisions.get().value(CorpID).size(), 1u);
    EXPECT_FALSE(state->showError.get());
    EXPECT_FALSE(state->isAddingCorp.get());

    // A roles request failing is shown now.
    server.get(RolesPath, FakeResponse::error(500));
    QCoro::waitFor(state->addCorporation());
    EXPECT_TRUE(state->showError.get());
    EXPECT_FALSE(state->isAddingCorp.get());
}

TEST_F(CorporationOperationsTest, RegistrationThatAddsNoCorporationSaysWhy)
{
    const struct {
        const char *why;
        std::function<void()> arrange;
        const char *said;
    } cases[] = {
        {"a member without roles", [this] { serveRoles(R"({"roles":[]})"); },
         "No corporation was added: Pilot holds no corporation role in Pilots Inc. Sign in with its CEO or with a "
         "member who holds a role such as Director, Accountant or Trader."},
        {"a member of a game-run corporation",
         [this] {
             server.post(AffiliationPath, FakeResponse::json(QStringLiteral(R"([{"character_id":%1,"corporation_id":1000125}])")
                                                                 .arg(CharacterID)
                                                                 .toUtf8()));
         },
         "No corporation was added: Pilot is in an NPC corporation, which has no corporation data to read. Sign in "
         "with a member of a player corporation."},
        {"a sign-in that leaves out the roles",
         [this] {
             QStringList scopes = esi::EVESSOService::scopeText(true).split(QLatin1Char(' '));
             scopes.removeAll(QStringLiteral("esi-characters.read_corporation_roles.v1"));
             const QString access = fake::makeCharacterAccessToken(CharacterID, QStringLiteral("Pilot"), scopes);
             server.post(QStringLiteral("/v2/oauth/token"),
                         FakeResponse::json(QStringLiteral(R"({"access_token":"%1","expires_in":1199,"token_type":"Bearer","refresh_token":"fresh"})")
                                                .arg(access)
                                                .toUtf8()));
         },
         "No corporation was added: the sign-in of Pilot does not allow reading corporation roles. Add the "
         "corporation again and allow every permission asked for."},
    };
    // Each case starts from serveRegistration and changes one answer before start, so the sign-in
    // still succeeds and the character is added, while the corporation is not.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        SetUp();
        serveRegistration();
        c.arrange();
        start(false);
        QCoro::waitFor(state->addCorporation());
        EXPECT_EQ(state->characters.get().size(), 1u) << "the character is added all the same";
        EXPECT_TRUE(state->corporations.get().empty());
        EXPECT_TRUE(state->showError.get());
        // The message names the character and corporation from the served answers, Pilot and
        // Pilots Inc.
        EXPECT_EQ(state->errorMessage.get(), QString::fromUtf8(c.said));
        EXPECT_FALSE(state->isAddingCorp.get());
        TearDown();
    }
}

TEST_F(CorporationOperationsTest, RefreshingACorporationReadsItsRecordThenItsData)
{
    startSigned();
    state->characters.set({character()});
    // The stored record holds only Trader; the refresh must read the record first, getting
    // Accountant from the fixture, before deciding which data routes to read.
    records::EVECorporation stale;
    stale.id = CorpID;
    stale.directorCharacterID = CharacterID;
    stale.roles.roles = {QStringLiteral("Trader")};
    state->corporations.set({stale});
    server.get(corpPath(QStringLiteral("/wallets/")), FakeResponse::json(R"([{"division":1,"balance":1}])"));
    server.pagedGet(corpPath(QStringLiteral("/contracts/")), QList<QByteArray>{"[]"});
    server.pagedGet(corpPath(QStringLiteral("/orders/")), QList<QByteArray>{"[]"});
    server.post(QStringLiteral("/latest/universe/names/"), FakeResponse::json("[]"));
    auto refreshing = state->refreshCorporation(stale);
    QCoro::waitFor(std::move(refreshing));
    EXPECT_EQ(state->corporations.get().front().name, QStringLiteral("Pilots Inc"));
    // The wallet route is asked only because the freshly read Accountant role replaced the stale
    // Trader.
    EXPECT_FALSE(server.requestsTo(corpPath(QStringLiteral("/wallets/"))).empty()) << "the fresh Accountant role opens the wallet";
    // Both busy markers for CorpID are cleared once the refresh ends.
    EXPECT_FALSE(state->isCorporationBusy(CorpID));
    EXPECT_FALSE(state->refreshingCorpInfo.get().contains(CorpID));
}

TEST_F(CorporationOperationsTest, RegistrationLoadsTheCorporationTheCharacterBelongsToNow)
{
    // The character left an earlier corporation whose record still names it and sorts
    // first by name.
    constexpr qint64 FormerID = 98000002;
    serveRegistration();
    start(false);
    records::EVECorporation former;
    former.id = FormerID;
    former.name = QStringLiteral("Aardvark Holdings");
    former.directorCharacterID = CharacterID;
    former.roles.roles = {QStringLiteral("Director")};
    // The former record still names CharacterID as its director with the Director role, so a
    // registration that picked the first record by name would load FormerID.
    state->corporations.set({former});

    QCoro::waitFor(state->addCorporation());

    ASSERT_EQ(state->corporations.get().size(), 2u);
    EXPECT_EQ(state->corporations.get().front().id, FormerID) << "the former record still comes first";
    EXPECT_FALSE(server.requestsTo(corpPath(QStringLiteral("/wallets/"))).empty());
    EXPECT_EQ(state->corpWalletDivisions.get().value(CorpID).size(), 1u);
    // None of the former corporation's data routes is asked.
    for (const char *route : {"/wallets/", "/assets/", "/contracts/", "/orders/", "/industry/jobs/"}) {
        SCOPED_TRACE(route);
        EXPECT_TRUE(server.requestsTo(corpPath(QString::fromLatin1(route), FormerID)).empty())
            << "nothing is read of the former corporation with the member's sign-in";
    }
    EXPECT_FALSE(state->showError.get());
}

TEST_F(CorporationOperationsTest, ARecordRefreshEndingInDemoModeLeavesTheSampleListAndTheFile)
{
    using namespace std::chrono_literals;
    startSigned();
    ASSERT_FALSE(refreshRecord());
    const std::optional<nlohmann::json> registered = state->snapshots().load(QStringLiteral("corporations"));
    // The registered corporations on disk, to compare with after demo mode starts.
    ASSERT_TRUE(registered);
    const testsupport::AnswerHold rolesAnswer;
    // The roles answer is held, so the refresh stays suspended at that request until release.
    server.get(RolesPath, FakeResponse::json(R"({"roles":["Director"]})").heldBy(rolesAnswer));
    server.clearLog();
    auto refreshing = state->refreshCorporationRecord(character(), *state->store().load(CharacterID));
    // Waits until the refresh has sent its roles request, so demo mode starts while the refresh is
    // in flight.
    ASSERT_TRUE(server.waitForRequests(1, RolesPath));

    state->setDemoMode(true);
    // The sample list in place right after the switch; the refresh finishing later must not change
    // it.
    const nlohmann::json sample = records::recordsToJson(state->corporations.get());
    rolesAnswer.release();
    QCoro::waitFor(std::move(refreshing));

    EXPECT_EQ(records::recordsToJson(state->corporations.get()), sample) << "no real record in the sample list";
    // Neither the sample list nor the refresh's late result overwrites the registered corporations
    // on disk.
    EXPECT_EQ(state->snapshots().load(QStringLiteral("corporations")), registered) << "the registered corporations stay on disk";
}

TEST_F(CorporationOperationsTest, ARecordRefreshEndingAfterItsCharacterWasRemovedStoresNothing)
{
    using namespace std::chrono_literals;
    startSigned();
    state->characters.set({character()});
    const testsupport::AnswerHold rolesAnswer;
    // As in the demo-mode test, the roles answer is held so the character can be removed while the
    // refresh waits.
    server.get(RolesPath, FakeResponse::json(R"({"roles":["Director"]})").heldBy(rolesAnswer));
    auto refreshing = state->refreshCorporationRecord(character(), *state->store().load(CharacterID));
    ASSERT_TRUE(server.waitForRequests(1, RolesPath));

    state->removeCharacter(character());
    rolesAnswer.release();
    QCoro::waitFor(std::move(refreshing));

    EXPECT_TRUE(state->corporations.get().empty()) << "no corporation directed by a removed character";
    state->snapshots().flush();
    EXPECT_FALSE(QFile::exists(state->snapshots().fileName(QStringLiteral("corporations"))));
    // Removing the character also removes its stored token.
    EXPECT_FALSE(state->store().load(CharacterID));
}

} // namespace corporation_operations_test

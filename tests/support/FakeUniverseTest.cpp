/*
 * Checks that a FakeUniverse installed on a FakeServer answers every route the client's ESIService
 * and sign-in service call, in shapes they decode, and that what arrives matches the universe's
 * own accessors. The fixture builds a tiny two-character universe, installs its routes in SetUp,
 * and points a service with a manual clock at the server's base URL. Each test drives coroutine
 * fetches to completion with run() and compares the decoded results with the accessors, or counts
 * the requests logged per path to prove that paging took several round trips. Two standalone tests
 * build their own universes: one with a director corporation and one with a year-long journal.
 */
#include "support/FakeUniverse.h"

#include <algorithm>
#include <set>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScopedPointer>
#include <QSettings>

#include <QCoro/QCoroNetworkReply>
#include <gtest/gtest.h>

#include "esi/ESIService.h"
#include "esi/ESIServiceTestSupport.h"
#include "esi/EVESSOService.h"
#include "platform/BrowserSignIn.h"
#include "platform/Clock.h"
#include "staticdata/SDETables.h"
#include "support/FakeServer.h"

using esitest::run;
using nlohmann::json;
using testsupport::FakeServer;
using testsupport::FakeUniverse;
using testsupport::UniverseSize;

namespace {

// Collects the numeric field `key` of each JSON record into an ordered set, so comparisons ignore
// the order records arrive in and repeated IDs collapse; every record must carry that field as a
// number.
std::set<qint64> idsOf(const json &list, const char *key)
{
    std::set<qint64> ids;
    for (const json &record : list)
        ids.insert(record[key].get<qint64>());
    return ids;
}

// The same collection for decoded client structs, where `key` is a callable that pulls the ID out
// of one record; it lets a decoded list be compared with the universe's JSON through the overload
// above.
template<typename Records, typename Key>
std::set<qint64> idsOf(const Records &records, Key key)
{
    std::set<qint64> ids;
    for (const auto &record : records)
        ids.insert(key(record));
    return ids;
}

// Fetches a URL with plain Qt networking and returns whatever body arrives; the killboard routes
// are read this way because the ESI service has no call for them.
QCoro::Task<QByteArray> download(QNetworkAccessManager *network, QUrl url)
{
    // QScopedPointerDeleteLater hands the reply to deleteLater when the coroutine ends instead of
    // deleting it outright.
    QScopedPointer<QNetworkReply, QScopedPointerDeleteLater> reply(network->get(QNetworkRequest(url)));
    // QCoro resumes the coroutine only once the reply has finished, so readAll sees the whole
    // body.
    co_await reply.get();
    co_return reply->readAll();
}

// Members initialise in declaration order, and that order is needed: `id` and `token` read
// `universe`, and `service` reads `server.baseUrl()` and `clock`, so each must be declared after
// what it uses.
class FakeUniverseTest : public ::testing::Test
{
protected:
    // Routes go in with zero latency, so each test's requests are answered as soon as they are
    // handled.
    void SetUp() override { universe.install(server); }

    // The number of requests the server logged for `path`; paged routes are expected to show one
    // request per page.
    [[nodiscard]] qsizetype requestsTo(const QString &path) const { return qsizetype(server.requestsTo(path).size()); }

    // Character 1: character 0 is the one every ID range starts with.
    static constexpr int Pilot = 1;
    // Two characters are enough for `Pilot` (index 1) to exist beside character 0.
    FakeUniverse universe{2, UniverseSize::tiny()};
    FakeServer server;
    // The manual clock starts at the universe's reference date, so the generated dates and token
    // expiries line up with the service's "now".
    platform::ManualClock clock{FakeUniverse::defaultReference()};
    esi::ESIService service{server.baseUrl(), clock};
    qint64 id = universe.characterID(Pilot);
    // Expires a day after the reference, so it stays valid under the manual clock for every
    // fixture test.
    QString token = universe.token(Pilot, FakeUniverse::defaultReference().addDays(1)).accessToken;
};


// The character routes answer in shapes the client decodes, every page of the paged
// ones is asked for, and what arrives is what the universe says it serves.
TEST_F(FakeUniverseTest, EveryCharacterRouteAnswersAndDecodes)
{
    const UniverseSize size = universe.size();
    const QString root = QStringLiteral("/latest/characters/%1").arg(id);

    // The name resolver answers "n<id>" for every ID without touching the network, so only the
    // character's own routes are exercised here.
    const auto character = run(service.fetchCharacter(id, token, [](QList<qint64> ids) -> QCoro::Task<QHash<qint64, QString>> {
        QHash<qint64, QString> names;
        for (qint64 id : ids)
            names.insert(id, QStringLiteral("n%1").arg(id));
        co_return names;
    }));
    EXPECT_EQ(character.name, universe.characterName(Pilot));
    EXPECT_EQ(character.corporationID, universe.corporationID(Pilot));
    EXPECT_EQ(character.allianceID, universe.allianceID(Pilot));

    // Each count below is checked against the configured size or the matching accessor, so a route
    // that dropped or repeated records would show up.
    const auto skills = run(service.fetchSkills(id, token, {}));
    EXPECT_EQ(qsizetype(skills.skills.size()), size.skills);
    EXPECT_EQ(skills.totalSP, universe.skills(Pilot)["total_sp"].get<qint64>());
    EXPECT_EQ(qsizetype(run(service.fetchSkillQueue(id, token, {}, {})).size()), size.skillQueue);
    EXPECT_EQ(run(service.fetchAttributes(id, token)).charisma, universe.attributes(Pilot)["charisma"].get<qint64>());
    EXPECT_EQ(run(service.fetchImplants(id, token)).size(), universe.implants(Pilot).size());
    EXPECT_EQ(run(service.fetchLoyaltyPoints(id, token)).size(), universe.loyaltyPoints(Pilot).size());
    EXPECT_EQ(run(service.fetchWalletBalance(id, token)), universe.walletBalance(Pilot));
    EXPECT_EQ(run(service.fetchLocation(id, token)).solar_system_id, universe.location(Pilot)["solar_system_id"].get<qint64>());
    EXPECT_EQ(run(service.fetchShip(id, token)).ship_type_id, universe.ship(Pilot)["ship_type_id"].get<qint64>());
    EXPECT_EQ(run(service.fetchClones(id, token)).jump_clones.size(), universe.clones(Pilot)["jump_clones"].size());
    // Only the presence of a last jump date is checked; the generated fatigue must always carry
    // one.
    EXPECT_TRUE(run(service.fetchFatigue(id, token)).lastJumpDate.has_value());

    const auto journal = run(service.fetchWalletJournal(id, token, 0));
    // Compared as sets first; the next line checks the order separately, with IDs strictly
    // descending, newest first.
    EXPECT_EQ(idsOf(journal, [](const auto &e) { return e.id; }), idsOf(universe.journal(Pilot), "id"));
    EXPECT_TRUE(std::is_sorted(journal.begin(), journal.end(), [](const auto &a, const auto &b) { return a.id > b.id; }));
    EXPECT_EQ(requestsTo(QStringLiteral("/characters/%1/wallet/journal").arg(id)), 3); // 7 lines, 3 a page

    const auto assets = run(service.fetchAssets(id, token));
    EXPECT_EQ(idsOf(assets, [](const auto &a) { return a.item_id; }), idsOf(universe.assets(Pilot), "item_id"));
    // Three requests, as the tiny size puts the assets over three pages.
    EXPECT_EQ(requestsTo(root + QStringLiteral("/assets/")), 3);
    // Every asset that is not in a hangar sits in an item the character owns.
    const auto itemIDs = idsOf(assets, [](const auto &a) { return a.item_id; });
    for (const auto &asset : assets) {
        // Only item-typed locations below that bound are checked; assets whose location has any
        // other type, or an ID at or above the bound, are not required to sit inside the list.
        if (asset.location_type == QLatin1String("item") && asset.location_id < 1'020'000'000'000) {
            EXPECT_TRUE(itemIDs.contains(asset.location_id)) << asset.item_id;
        }
    }
    // Every asset ID is asked for, so the route itself must decide which items have names.
    QList<qint64> named;
    for (const auto &asset : assets)
        named.append(asset.item_id);
    const auto names = run(service.fetchAssetNames(id, named, token));
    EXPECT_EQ(names.size(), 2 * 2); // a ship and a container in each group of 50
    // Each name returned must equal the universe's assetName for that item.
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        EXPECT_EQ(universe.assetName(Pilot, it.key()), it.value());

    EXPECT_EQ(run(service.fetchMarketOrders(id, token)).size(), std::size_t(size.orders));
    EXPECT_EQ(run(service.fetchMarketOrderHistory(id, token)).size(), std::size_t(size.orderHistory));
    // The orders path is expected to have taken three requests.
    EXPECT_EQ(requestsTo(root + QStringLiteral("/orders/")), 3);

    const auto contracts = run(service.fetchContracts(id, token));
    ASSERT_EQ(contracts.size(), std::size_t(size.contracts));
    // Bids are summed over all contracts and compared as one total, while items are compared
    // contract by contract inside the loop.
    std::size_t bids = 0;
    for (const auto &contract : contracts) {
        EXPECT_EQ(run(service.fetchContractItems(id, contract.contract_id, token)).size(),
                  universe.contractItems(Pilot, contract.contract_id).size());
        bids += run(service.fetchContractBids(id, contract.contract_id, token)).size();
    }
    std::size_t expectedBids = 0;
    for (const json &contract : universe.contracts(Pilot))
        expectedBids += universe.contractBids(Pilot, contract["contract_id"].get<qint64>()).size();
    EXPECT_EQ(bids, expectedBids);

    EXPECT_EQ(run(service.fetchMiningLedger(id, token)).size(), std::size_t(size.mining));
    // Passing false to fetchIndustryJobs still has to yield every generated job.
    EXPECT_EQ(run(service.fetchIndustryJobs(id, token, false)).size(), std::size_t(size.industryJobs));
    const auto planets = run(service.fetchPlanets(id, token));
    ASSERT_EQ(planets.size(), std::size_t(size.colonies));
    // Each colony's layout must hold as many pins as its summary's num_pins and at least one
    // route.
    for (const auto &planet : planets) {
        const auto layout = run(service.fetchPlanetLayout(id, planet.planet_id, token));
        EXPECT_EQ(layout.pins.size(), std::size_t(planet.num_pins));
        EXPECT_FALSE(layout.routes.empty());
    }

    // Every request carried the character's bearer token.
    for (const auto &request : server.requests())
        EXPECT_EQ(request.header("Authorization"), "Bearer " + token.toUtf8()) << qPrintable(request.path);
}

// The transaction route answers everything at or below the from-ID, so a walk by the
// smallest ID of each batch reaches the oldest; grown records come out on top.
TEST_F(FakeUniverseTest, TransactionWalkJournalSinceAndGrowth)
{
    std::set<qint64> walked;
    qint64 from = 0;
    // Capped at 20 batches, so a route that kept answering the same records could not loop
    // forever.
    for (int batch = 0; batch < 20; ++batch) {
        const auto transactions = run(service.fetchWalletTransactions(id, token, from));
        // Since the route includes the from-ID itself, a batch holding just one record after the
        // first request is that from record alone, meaning nothing older is left.
        if (transactions.empty() || (from > 0 && transactions.size() == 1))
            break;
        ASSERT_LE(transactions.size(), std::size_t(universe.size().transactionsPerBatch));
        for (const auto &t : transactions)
            walked.insert(t.transaction_id);
        // The list is newest first, so its last ID is the smallest; the next batch starts there
        // and repeats it, since the route is inclusive.
        from = transactions.back().transaction_id;
        EXPECT_TRUE(walked.contains(from));
    }
    EXPECT_EQ(walked, idsOf(universe.transactions(Pilot), "transaction_id"));

    const qint64 newestJournal = universe.journal(Pilot)[0]["id"].get<qint64>();
    // A std::set is ascending, so rbegin gives the largest transaction ID walked.
    const qint64 newestTransaction = *walked.rbegin();
    const qint64 newestKillmail = universe.recentKillmails(Pilot)[0]["killmail_id"].get<qint64>();
    // Four journal lines, three transactions and two recent killmails arrive, all newer than
    // everything served so far.
    universe.grow(Pilot, 4, 3, 2);

    // Asking for the journal since the old newest ID must return exactly the four grown lines;
    // back() is the oldest of them and must still be newer than that ID.
    const auto journal = run(service.fetchWalletJournal(id, token, newestJournal));
    ASSERT_EQ(journal.size(), 4u);
    EXPECT_GT(journal.back().id, newestJournal);
    const auto newest = run(service.fetchWalletTransactions(id, token, 0));
    EXPECT_EQ(std::count_if(newest.begin(), newest.end(), [&](const auto &t) { return t.transaction_id > newestTransaction; }), 2)
        << "a batch of two holds only the newest two of the three";
    // Killmails since the old newest one are only the two grown ones, and each must resolve
    // through the detail route by its ID and hash.
    const auto recent = run(service.fetchRecentKillmails(id, token, newestKillmail));
    ASSERT_EQ(recent.size(), 2u);
    for (const auto &summary : recent)
        EXPECT_EQ(run(service.fetchKillmail(summary.killmail_id, summary.killmail_hash)).killmail_id, summary.killmail_id);
    // The count accessors include growth: the configured journal size plus the four new lines.
    EXPECT_EQ(universe.journalCount(Pilot), universe.size().journal + 4);
}

// Recent killmails and the killboard-only ones: each detail route decodes, every
// killmail has the character as victim or final blow, and the killboard lists all of
// them, split into losses and final blows, with hexadecimal hashes.
TEST_F(FakeUniverseTest, KillmailsAndTheKillboardAgree)
{
    // All recent killmails arrive over three pages at the tiny page size.
    const auto recent = run(service.fetchRecentKillmails(id, token, 0));
    ASSERT_EQ(recent.size(), std::size_t(universe.size().killmails));
    EXPECT_EQ(requestsTo(QStringLiteral("/latest/characters/%1/killmails/recent/").arg(id)), 3);

    // A plain network manager reads the killboard routes, which sit under "/api" on the same
    // server.
    QNetworkAccessManager network;
    const auto killboard = [&](const QString &path) {
        // waitFor blocks until the download coroutine finishes; a body that was not JSON would
        // make parse throw.
        return json::parse(QCoro::waitFor(download(&network, server.url(path))).toStdString());
    };
    const json losses = killboard(QStringLiteral("/api/losses/characterID/%1/page/1/").arg(id));
    const json kills = killboard(QStringLiteral("/api/characterID/%1/finalblow-only/page/1/").arg(id));
    EXPECT_EQ(losses, universe.killboardLosses(Pilot));
    EXPECT_EQ(kills, universe.killboardFinalBlows(Pilot));
    // Losses plus final blows must cover every killmail exactly once: the recent ones plus the
    // killboard-only ones.
    EXPECT_EQ(losses.size() + kills.size(), std::size_t(universe.size().killmails + universe.size().killboardOnly));
    // Page 2 is empty, so the whole killboard list fits on page 1.
    EXPECT_EQ(killboard(QStringLiteral("/api/losses/characterID/%1/page/2/").arg(id)), json::array());

    std::set<qint64> onlyOnTheKillboard;
    // Walks both killboard lists with a flag telling whether the character must be the victim or
    // the final blow.
    for (const auto &[list, loss] : {std::pair{&losses, true}, std::pair{&kills, false}}) {
        for (const json &entry : *list) {
            const qint64 killmailID = entry["killmail_id"].get<qint64>();
            const QString hash = QString::fromStdString(entry["zkb"]["hash"].get<std::string>());
            const auto full = run(service.fetchKillmail(killmailID, hash));
            if (loss) {
                EXPECT_EQ(full.victim.character_id, id);
            } else {
                EXPECT_TRUE(std::any_of(full.attackers.begin(), full.attackers.end(),
                                        [&](const auto &a) { return a.final_blow && a.character_id == id; }));
            }
            // IDs missing from the recent list are the ones only the killboard knows of; their
            // count must match killboardOnly.
            if (std::none_of(recent.begin(), recent.end(), [&](const auto &s) { return s.killmail_id == killmailID; }))
                onlyOnTheKillboard.insert(killmailID);
        }
    }
    EXPECT_EQ(onlyOnTheKillboard.size(), std::size_t(universe.size().killboardOnly));
    // The recent list is newest first, so its back() is the oldest recent killmail; every
    // killboard-only ID must be older still.
    EXPECT_LT(*onlyOnTheKillboard.rbegin(), recent.back().killmail_id) << "the killboard alone knows the older ones";
}

// Prices, market orders, names, stations, structures and public corporation records.
TEST_F(FakeUniverseTest, SharedRoutesAnswerForEveryIDTheCharactersMention)
{
    const auto prices = run(service.fetchMarketPrices());
    EXPECT_EQ(prices.size(), qsizetype(universe.marketPrices().size()));
    const auto mid = run(service.fetchMidPrice(34));
    ASSERT_TRUE(mid.has_value());
    const json buys = universe.regionOrders(10000002, 34, true);
    const json sells = universe.regionOrders(10000002, 34, false);
    // The expected mid price averages the second buy order's price with the first sell order's
    // price, as the universe lists them for that region and type.
    EXPECT_DOUBLE_EQ(*mid, (buys[1]["price"].get<double>() + sells[0]["price"].get<double>()) / 2);

    // IDs of several kinds in one call: two from the universe's own characters and corporations,
    // the rest fixed; the names route must answer every one.
    QList<qint64> ids{universe.characterID(0), universe.corporationID(0), 1000419, 30000142, 60003760, 95000007, 98100003};
    const auto names = run(service.fetchUniverseNames(ids));
    EXPECT_EQ(names.size(), ids.size());
    EXPECT_EQ(names.value(1000419), universe.entityName(1000419).first);
    EXPECT_TRUE(names.value(1000419).contains(QLatin1String("paragon"), Qt::CaseInsensitive));

    for (qint64 station : universe.stationIDs())
        EXPECT_EQ(run(service.fetchStation(station)).name, universe.entityName(station).first);
    for (qint64 structure : universe.structureIDs())
        EXPECT_FALSE(run(service.fetchStructure(structure, token)).name.isEmpty());
    EXPECT_EQ(run(service.fetchCorporationInfo(universe.corporationID(Pilot))).name, universe.entityName(universe.corporationID(Pilot)).first);
    EXPECT_EQ(run(service.fetchCorporationDetail(98100003)).name, universe.entityName(98100003).first);
    EXPECT_FALSE(run(service.fetchAlliance(99000001)).ticker.isEmpty());
    const auto affiliations = run(service.fetchAffiliations({universe.characterID(0), universe.characterID(1)}));
    EXPECT_EQ(affiliations.value(universe.characterID(1)).corporation_id, universe.corporationID(1));
    // A default universe has no director corporations, so the pilot's roles come back empty.
    EXPECT_TRUE(run(service.fetchRoles(id, token)).isEmpty());

    // Every contract, killmail and job names only stations and structures the universe serves.
    std::set<qint64> places;
    // Gathers every contract start location and every job station, each of which must be one of
    // the served stations or structures.
    for (const json &contract : universe.contracts(Pilot))
        places.insert(contract["start_location_id"].get<qint64>());
    for (const json &job : universe.industryJobs(Pilot))
        places.insert(job["station_id"].get<qint64>());
    for (qint64 place : places) {
        const auto stations = universe.stationIDs();
        const auto structures = universe.structureIDs();
        EXPECT_TRUE(std::find(stations.begin(), stations.end(), place) != stations.end()
                    || std::find(structures.begin(), structures.end(), place) != structures.end())
            << place;
    }
}

// The same seed gives the same universe; another seed another one.
TEST_F(FakeUniverseTest, GenerationIsDeterministic)
{
    // `again` repeats the fixture's default seed of 1, while `other` uses seed 7, so only `other`
    // may differ.
    const FakeUniverse again(2, UniverseSize::tiny());
    const FakeUniverse other(2, UniverseSize::tiny(), 7);
    EXPECT_EQ(again.assets(Pilot), universe.assets(Pilot));
    EXPECT_EQ(again.killmail(again.recentKillmails(Pilot)[0]["killmail_id"].get<qint64>()),
              universe.killmail(universe.recentKillmails(Pilot)[0]["killmail_id"].get<qint64>()));
    EXPECT_NE(other.journal(Pilot), universe.journal(Pilot));
    // The default size must give 5,000 assets and 2,000 journal lines for one character.
    const FakeUniverse big(1);
    EXPECT_EQ(big.assets(0).size(), 5000u);
    EXPECT_EQ(big.journal(0).size(), 2000u);
}

// The sign-in route refreshes a universe token with a rotated refresh token and turns
// down one it never issued.
TEST_F(FakeUniverseTest, SignInRouteRefreshesAndRotates)
{
    // Points the sign-in service's login host and client ID at the fake server through these
    // settings keys; both keys are removed at the end of the test.
    QSettings settings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere"));
    settings.setValue(QStringLiteral("loginHost"), server.baseUrl().toString());
    settings.setValue(QStringLiteral("ssoClientID"), QStringLiteral("universe-client"));
    settings.sync();
    // The browser callback returns false, so no interactive sign-in happens and validToken must
    // take the refresh path.
    platform::BrowserSignIn browser([](const QUrl &) { return false; });
    esi::EVESSOService sso(browser, clock);

    // Expired ten seconds before the clock's now, which forces a refresh.
    const esi::EVEToken expired = universe.token(Pilot, clock.now().addSecs(-10));
    const esi::EVEToken fresh = run(sso.validToken(expired));
    EXPECT_EQ(fresh.characterID, id);
    // The refresh token comes back rotated, its suffix counting the refresh (1 after the first).
    EXPECT_EQ(fresh.refreshToken, QStringLiteral("universe-%1-1").arg(id));
    EXPECT_GT(fresh.expiresAt, clock.now());

    // A refresh token the fake route never issued must make validToken throw.
    esi::EVEToken foreign = expired;
    foreign.refreshToken = QStringLiteral("someone-else");
    EXPECT_ANY_THROW(run(sso.validToken(foreign)));
    settings.remove(QStringLiteral("loginHost"));
    settings.remove(QStringLiteral("ssoClientID"));
}

// A token built at run time (as every real one is) must come out of every paged route
// as it went in: the client once released it too often on the killmail, mining and
// journal routes, freeing it under its owner.
TEST_F(FakeUniverseTest, ARunTimeTokenSurvivesEveryPagedRoute)
{
    // The round trip through UTF-8 builds new string data at run time instead of sharing the
    // fixture's string.
    const QString copy = QString::fromUtf8(token.toUtf8());
    for (int n = 0; n < 3; ++n) {
        EXPECT_FALSE(run(service.fetchRecentKillmails(id, copy, 0)).empty());
        EXPECT_FALSE(run(service.fetchMiningLedger(id, copy)).empty());
        EXPECT_FALSE(run(service.fetchWalletJournal(id, copy, 0)).empty());
        EXPECT_FALSE(run(service.fetchAssets(id, copy)).empty());
        // The region-orders call takes a run-time string for the order type in the same way.
        EXPECT_FALSE(run(service.fetchRegionOrders(QString::fromUtf8("sell"), 10000002, 34)).empty());
    }
    EXPECT_EQ(copy, token);
    for (const auto &request : server.requests()) {
        // Market routes are public and carry no token, so only the other requests are checked for
        // the bearer header.
        if (!request.path.startsWith(QLatin1String("/latest/markets/"))) {
            EXPECT_EQ(request.header("Authorization"), "Bearer " + token.toUtf8()) << qPrintable(request.path);
        }
    }
}

// A universe with a director corporation: the first member's roles open it, its
// routes serve its items (none of them a member's) with the names of its ships and
// containers, and the other members, and every universe without one, have no roles.
TEST(FakeUniverseCorporations, DirectorRolesAndCorporationRoutes)
{
    // One director corporation with 120 items, so its asset route spans several pages at the tiny
    // page size.
    UniverseSize size = UniverseSize::tiny();
    size.directorCorporations = 1;
    size.corporationAssets = 120;
    FakeUniverse universe(4, size);
    // An otherwise identical universe without director corporations, where nobody may be a
    // director.
    FakeUniverse plain(4, UniverseSize::tiny());
    FakeServer server;
    universe.install(server);
    platform::ManualClock clock{FakeUniverse::defaultReference()};
    esi::ESIService service{server.baseUrl(), clock};
    const auto tokenOf = [&universe](int index) { return universe.token(index, FakeUniverse::defaultReference().addDays(1)).accessToken; };

    // Per the table, index 3 shares the first corporation with index 0, yet only the corporation's
    // first member is its director.
    const struct {
        const char *why;
        int index;
        bool director;
    } members[] = {
        {"the corporation's first member directs it", 0, true},
        {"the second corporation has no director", 1, false},
        {"the third corporation has none either", 2, false},
        {"a later member of the first corporation is no director", 3, false},
    };
    for (const auto &m : members) {
        SCOPED_TRACE(m.why);
        EXPECT_EQ(universe.isDirector(m.index), m.director);
        EXPECT_FALSE(plain.isDirector(m.index));
        const QStringList roles = run(service.fetchRoles(universe.characterID(m.index), tokenOf(m.index)));
        EXPECT_EQ(roles, m.director ? QStringList{QStringLiteral("Director")} : QStringList{});
    }

    const qint64 corporation = universe.corporationID(0);
    const std::vector<esi::ESIAssetRaw> items = run(service.fetchCorporationAssets(corporation, tokenOf(0)));
    ASSERT_EQ(items.size(), std::size_t(120));
    // More than one request proves the corporation assets were paged.
    EXPECT_GT(server.requestsTo(QStringLiteral("/latest/corporations/%1/assets/").arg(corporation)).size(), std::size_t(1));
    const auto ids = idsOf(items, [](const esi::ESIAssetRaw &item) { return item.item_id; });
    EXPECT_EQ(ids, idsOf(universe.corporationAssets(0), "item_id"));
    std::set<qint64> memberItems;
    for (int index = 0; index < universe.characterCount(); ++index)
        for (const qint64 id : idsOf(universe.assets(index), "item_id"))
            memberItems.insert(id);
    // No corporation item ID may also be an item of any member character.
    EXPECT_TRUE(std::none_of(ids.cbegin(), ids.cend(), [&memberItems](qint64 id) { return memberItems.count(id) > 0; }));

    // Items 0 and 9 are a ship and a container with names, while item 1 has none and must be
    // absent from the answer rather than mapped to an empty string.
    const QHash<qint64, QString> names = run(service.fetchCorporationAssetNames(corporation, {items[0].item_id, items[9].item_id, items[1].item_id}, tokenOf(0)));
    EXPECT_EQ(names.value(items[0].item_id), QStringLiteral("Fleet hull 1"));
    EXPECT_EQ(names.value(items[9].item_id), QStringLiteral("Corporate stores 1"));
    EXPECT_FALSE(names.contains(items[1].item_id));

    // The corporation serves seven wallet divisions, and hangar division 1 is named "Hangar 1".
    EXPECT_EQ(run(service.fetchCorporationWallets(corporation, tokenOf(0))).size(), std::size_t(7));
    EXPECT_EQ(run(service.fetchCorporationDivisions(corporation, tokenOf(0))).hangar.value(1), QStringLiteral("Hangar 1"));
    // The corporation's market orders and contracts routes answer empty lists.
    EXPECT_TRUE(run(service.fetchCorporationMarketOrders(corporation, tokenOf(0))).empty());
    EXPECT_TRUE(run(service.fetchCorporationContracts(corporation, tokenOf(0))).empty());
}

// The journal's spacing moves its dates only: a year of lines ends a year back.
TEST(FakeUniverseJournal, LinesSpreadByTheirSpacing)
{
    UniverseSize size = UniverseSize::tiny();
    size.journal = 5000;
    // At 105 minutes apart, 5,000 lines stretch back 525,000 minutes.
    size.journalMinutesApart = 105;
    const FakeUniverse universe(1, size);
    const json journal = universe.journal(0);
    ASSERT_EQ(journal.size(), std::size_t(5000));
    QDateTime oldest = FakeUniverse::defaultReference();
    for (const json &line : journal)
        oldest = std::min(oldest, QDateTime::fromString(QString::fromStdString(line["date"].get<std::string>()), Qt::ISODate));
    // The oldest line must sit exactly 5000 × 105 × 60 = 31,500,000 seconds before the reference,
    // so the spacing moves the dates and nothing else.
    EXPECT_EQ(oldest.secsTo(FakeUniverse::defaultReference()), qint64(5000) * 105 * 60);
}

} // namespace

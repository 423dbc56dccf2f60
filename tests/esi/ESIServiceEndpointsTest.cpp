/*
 * Drives ESIService against a FakeServer and checks both what each operation sends and how it
 * reads the answer. A table test runs every operation once against a fixture file and checks its
 * method, path and query, bearer token and compatibility header. The other tests cover each
 * operation's own rules: where journal and killmail walks stop, how asset names are chunked, which
 * duplicate record wins, how prices and mid prices are chosen, how paged lists fail and reserve
 * room, and which date forms each route accepts. Each test gets a fresh fixture, and cases inside
 * a test clear the server's routes and log between runs.
 */
#include "esi/ESIService.h"

#include <QFile>

#include <gtest/gtest.h>

#include "ESIServiceTestSupport.h"
#include "esi/ESIError.h"
#include "platform/Clock.h"
#include "staticdata/SDETables.h"
#include "support/FakeServer.h"

using esi::ESIError;
using esi::ESIService;
using esitest::run;
using testsupport::FakeResponse;
using testsupport::RecordedRequest;

namespace {

// The character and corporation IDs appear verbatim in every expected path, so changing them means
// changing the table's route and sent strings too.
constexpr qint64 Pilot = 90000001;
constexpr qint64 Corp = 98000001;
// The token is expected back exactly as "Bearer " followed by its UTF-8 bytes on every authorized
// request.
const QString Token = QStringLiteral("tok-abc");

// Reads a sample answer from the test data directory. A missing file adds a non-fatal failure and
// the test goes on with whatever readAll gives, so the decode checks that follow fail as well.
QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(QUILLMERE_TEST_DATA "/esi/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << name;
    return file.readAll();
}

// Path and query as sent, e.g. "/latest/x/?page=2".
QString target(const RecordedRequest &request)
{
    // Query items are joined in the order the request recorded them, without percent-encoding, so
    // expected strings such as "?type_id=34&order_type=buy&page=1" also fix the parameter order.
    QStringList items;
    for (const auto &[name, value] : request.query)
        items.append(name + QLatin1Char('=') + value);
    // A request without a query yields just its path, with no trailing "?".
    return items.isEmpty() ? request.path : request.path + QLatin1Char('?') + items.join(QLatin1Char('&'));
}

// Builds a JSON array with one copy of pattern per ID, replacing each "%ID" in it, so ids {5, 6}
// with pattern {"id":%ID} give [{"id":5},{"id":6}].
QByteArray json(std::initializer_list<qint64> ids, const char *pattern)
{
    QByteArray out = "[";
    for (qint64 id : ids) {
        // Anything past the opening bracket means an element is already written and needs a comma.
        if (out.size() > 1)
            out += ',';
        // A fresh copy of pattern is made for each ID because replace edits the array in place.
        out += QByteArray(pattern).replace("%ID", QByteArray::number(id));
    }
    return out + "]";
}

QByteArray journal(std::initializer_list<qint64> ids)
{
    // Journal entries carry only the fields the decoder needs, and no amount, so only the order
    // and stopping of a walk is tested with them.
    return json(ids, R"({"id":%ID,"date":"2025-03-01T10:00:00Z","ref_type":"bounty_prizes","description":"d","reason":"r"})");
}

QByteArray killmails(std::initializer_list<qint64> ids)
{
    // Each hash is "abc" plus the ID, which stays hexadecimal, as fetchKillmail requires.
    return json(ids, R"({"killmail_id":%ID,"killmail_hash":"abc%ID"})");
}

// Each test gets a new server, clock and service, so routes, logs and service state never carry
// over between tests.
class ESIServiceEndpoints : public ::testing::Test
{
protected:
    testsupport::FakeServer server;
    // A manual clock fixes the service's notion of now, so nothing depends on the wall clock.
    platform::ManualClock clock{QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC)};
    ESIService service{server.baseUrl(), clock};
};


// Every operation: its route, method, query, authorization and compatibility header,
// and that its sample answer decodes.
TEST_F(ESIServiceEndpoints, EveryOperationSendsItsRequestAndDecodesItsAnswer)
{
    using Call = std::function<size_t(ESIService &)>;
    // decoded is what the call lambda returns: a list's length, or 1 when a checked field of a
    // single record has its expected value, so a record that decodes with wrong values gives 0.
    // Note the journal and transaction routes for characters have no "/latest" prefix and the
    // journal route no trailing slash, and only the journal, transaction and mining routes send
    // the compatibility header.
    const struct {
        const char *name;
        QByteArray method;
        QString route;
        const char *fixture;
        Call call;
        QString sent; // path and query of the first request
        bool bearer;
        bool compatibilityDate;
        size_t decoded;
    } cases[] = {
        {"public information", "GET", "/latest/characters/90000001/", "character_public.json",
         [](ESIService &s) {
             // The name resolver coroutine returns an empty map, so this case checks only that the
             // record decodes with the pilot's ID.
             return size_t(run(s.fetchCharacter(Pilot, Token, [](QList<qint64>) -> QCoro::Task<QHash<qint64, QString>> { co_return {}; })).id
                           == Pilot);
         },
         "/latest/characters/90000001/", true, false, 1},
        {"skills", "GET", "/latest/characters/90000001/skills/", "skills.json",
         [](ESIService &s) { return run(s.fetchSkills(Pilot, Token, {})).skills.size(); }, "/latest/characters/90000001/skills/", true, false, 3},
        {"skill queue", "GET", "/latest/characters/90000001/skillqueue/", "skillqueue.json",
         [](ESIService &s) { return run(s.fetchSkillQueue(Pilot, Token, {}, {})).size(); }, "/latest/characters/90000001/skillqueue/", true, false,
         3},
        {"attributes", "GET", "/latest/characters/90000001/attributes/", "attributes.json",
         [](ESIService &s) { return size_t(run(s.fetchAttributes(Pilot, Token)).charisma > 0); }, "/latest/characters/90000001/attributes/", true,
         false, 1},
        {"implants", "GET", "/latest/characters/90000001/implants/", "implants.json",
         [](ESIService &s) { return run(s.fetchImplants(Pilot, Token)).size(); }, "/latest/characters/90000001/implants/", true, false, 3},
        {"wallet", "GET", "/latest/characters/90000001/wallet/", "wallet.json",
         [](ESIService &s) { return size_t(run(s.fetchWalletBalance(Pilot, Token)) == 1234567.89); }, "/latest/characters/90000001/wallet/", true,
         false, 1},
        {"location", "GET", "/latest/characters/90000001/location/", "location.json",
         [](ESIService &s) { return size_t(run(s.fetchLocation(Pilot, Token)).solar_system_id == 30000142); },
         "/latest/characters/90000001/location/", true, false, 1},
        {"ship", "GET", "/latest/characters/90000001/ship/", "ship.json",
         [](ESIService &s) { return size_t(run(s.fetchShip(Pilot, Token)).ship_type_id == 587); }, "/latest/characters/90000001/ship/", true,
         false, 1},
        {"clones", "GET", "/latest/characters/90000001/clones/", "clones.json",
         [](ESIService &s) { return run(s.fetchClones(Pilot, Token)).jump_clones.size(); }, "/latest/characters/90000001/clones/", true, false, 2},
        {"fatigue", "GET", "/latest/characters/90000001/fatigue/", "fatigue.json",
         [](ESIService &s) { return size_t(run(s.fetchFatigue(Pilot, Token)).lastJumpDate.has_value()); }, "/latest/characters/90000001/fatigue/",
         true, false, 1},
        {"journal", "GET", "/characters/90000001/wallet/journal", "wallet_journal.json",
         [](ESIService &s) { return run(s.fetchWalletJournal(Pilot, Token, 0)).size(); }, "/characters/90000001/wallet/journal?page=1", true, true,
         3},
        {"transactions", "GET", "/characters/90000001/wallet/transactions/", "wallet_transactions.json",
         [](ESIService &s) { return run(s.fetchWalletTransactions(Pilot, Token, 0)).size(); }, "/characters/90000001/wallet/transactions/", true,
         true, 2},
        {"assets", "GET", "/latest/characters/90000001/assets/", "assets.json",
         [](ESIService &s) { return run(s.fetchAssets(Pilot, Token)).size(); }, "/latest/characters/90000001/assets/?page=1", true, false, 2},
        {"asset names", "POST", "/latest/characters/90000001/assets/names/", "asset_names.json",
         [](ESIService &s) { return size_t(run(s.fetchAssetNames(Pilot, {1000000010001, 1000000010002}, Token)).size()); },
         "/latest/characters/90000001/assets/names/", true, false, 1},
        {"market prices", "GET", "/latest/markets/prices/", "market_prices.json",
         [](ESIService &s) { return size_t(run(s.fetchMarketPrices()).size()); }, "/latest/markets/prices/", false, false, 2},
        {"contracts", "GET", "/latest/characters/90000001/contracts/", "contracts.json",
         [](ESIService &s) { return run(s.fetchContracts(Pilot, Token)).size(); }, "/latest/characters/90000001/contracts/?page=1", true, false,
         2},
        {"contract items", "GET", "/latest/characters/90000001/contracts/7001/items/", "contract_items.json",
         [](ESIService &s) { return run(s.fetchContractItems(Pilot, 7001, Token)).size(); }, "/latest/characters/90000001/contracts/7001/items/",
         true, false, 2},
        {"contract bids", "GET", "/latest/characters/90000001/contracts/7002/bids/", "contract_bids.json",
         [](ESIService &s) { return run(s.fetchContractBids(Pilot, 7002, Token)).size(); }, "/latest/characters/90000001/contracts/7002/bids/",
         true, false, 1},
        {"orders", "GET", "/latest/characters/90000001/orders/", "orders.json",
         [](ESIService &s) { return run(s.fetchMarketOrders(Pilot, Token)).size(); }, "/latest/characters/90000001/orders/?page=1", true, false, 2},
        {"order history", "GET", "/latest/characters/90000001/orders/history/", "orders.json",
         [](ESIService &s) { return run(s.fetchMarketOrderHistory(Pilot, Token)).size(); }, "/latest/characters/90000001/orders/history/?page=1",
         true, false, 2},
        {"industry jobs", "GET", "/latest/characters/90000001/industry/jobs/", "industry_jobs.json",
         [](ESIService &s) { return run(s.fetchIndustryJobs(Pilot, Token, false)).size(); }, "/latest/characters/90000001/industry/jobs/", true,
         false, 2},
        {"completed industry jobs", "GET", "/latest/characters/90000001/industry/jobs/", "industry_jobs.json",
         [](ESIService &s) { return run(s.fetchIndustryJobs(Pilot, Token, true)).size(); },
         "/latest/characters/90000001/industry/jobs/?include_completed=true", true, false, 2},
        {"planets", "GET", "/latest/characters/90000001/planets/", "planets.json",
         [](ESIService &s) { return run(s.fetchPlanets(Pilot, Token)).size(); }, "/latest/characters/90000001/planets/", true, false, 1},
        {"planet layout", "GET", "/latest/characters/90000001/planets/40009077/", "planet_layout.json",
         [](ESIService &s) { return run(s.fetchPlanetLayout(Pilot, 40009077, Token)).pins.size(); },
         "/latest/characters/90000001/planets/40009077/", true, false, 3},
        {"recent killmails", "GET", "/latest/characters/90000001/killmails/recent/", "killmails_recent.json",
         [](ESIService &s) { return run(s.fetchRecentKillmails(Pilot, Token, 0)).size(); },
         "/latest/characters/90000001/killmails/recent/?page=1", true, false, 2},
        {"killmail", "GET", "/latest/killmails/50/8eef5e8fb6b88fe3407c489df33822b2e3b57a5e/", "killmail.json",
         [](ESIService &s) { return run(s.fetchKillmail(50, QStringLiteral("8eef5e8fb6b88fe3407c489df33822b2e3b57a5e"))).attackers.size(); },
         "/latest/killmails/50/8eef5e8fb6b88fe3407c489df33822b2e3b57a5e/", false, false, 2},
        {"mining", "GET", "/latest/characters/90000001/mining/", "mining.json",
         [](ESIService &s) { return run(s.fetchMiningLedger(Pilot, Token)).size(); }, "/latest/characters/90000001/mining/?page=1", true, true, 2},
        {"loyalty", "GET", "/latest/characters/90000001/loyalty/points/", "loyalty_points.json",
         [](ESIService &s) { return run(s.fetchLoyaltyPoints(Pilot, Token)).size(); }, "/latest/characters/90000001/loyalty/points/", true, false,
         2},
        {"affiliations", "POST", "/latest/characters/affiliation/", "affiliation.json",
         [](ESIService &s) { return size_t(run(s.fetchAffiliations({2112625428, 2112625429})).size()); }, "/latest/characters/affiliation/",
         false, false, 2},
        {"roles", "GET", "/latest/characters/90000001/roles/", "roles.json",
         [](ESIService &s) { return size_t(run(s.fetchRoles(Pilot, Token)).size()); }, "/latest/characters/90000001/roles/", true, false, 2},
        {"corporation detail", "GET", "/latest/corporations/98000001/", "corporation.json",
         [](ESIService &s) { return size_t(run(s.fetchCorporationDetail(Corp)).member_count == 42); }, "/latest/corporations/98000001/", false,
         false, 1},
        {"alliance", "GET", "/latest/alliances/99000001/", "alliance.json",
         [](ESIService &s) { return size_t(run(s.fetchAlliance(99000001)).ticker == QLatin1String("DSTAR")); }, "/latest/alliances/99000001/",
         false, false, 1},
        {"corporation wallets", "GET", "/latest/corporations/98000001/wallets/", "corporation_wallets.json",
         [](ESIService &s) { return run(s.fetchCorporationWallets(Corp, Token)).size(); }, "/latest/corporations/98000001/wallets/", true, false,
         2},
        {"divisions", "GET", "/latest/corporations/98000001/divisions/", "divisions.json",
         [](ESIService &s) { return size_t(run(s.fetchCorporationDivisions(Corp, Token)).wallet.size()); },
         "/latest/corporations/98000001/divisions/", true, false, 1},
        {"division journal", "GET", "/latest/corporations/98000001/wallets/2/journal/", "wallet_journal.json",
         [](ESIService &s) { return run(s.fetchCorporationWalletJournal(Corp, 2, Token, 0)).size(); },
         "/latest/corporations/98000001/wallets/2/journal/?page=1", true, true, 3},
        {"division transactions", "GET", "/latest/corporations/98000001/wallets/2/transactions/", "wallet_transactions.json",
         [](ESIService &s) { return run(s.fetchCorporationWalletTransactions(Corp, 2, Token, 7)).size(); },
         "/latest/corporations/98000001/wallets/2/transactions/?from_id=7", true, true, 2},
        {"corporation contract items", "GET", "/latest/corporations/98000001/contracts/7001/items/", "contract_items.json",
         [](ESIService &s) { return run(s.fetchCorporationContractItems(Corp, 7001, Token)).size(); },
         "/latest/corporations/98000001/contracts/7001/items/", true, false, 2},
        {"corporation contract bids", "GET", "/latest/corporations/98000001/contracts/7002/bids/", "contract_bids.json",
         [](ESIService &s) { return run(s.fetchCorporationContractBids(Corp, 7002, Token)).size(); },
         "/latest/corporations/98000001/contracts/7002/bids/", true, false, 1},
        {"corporation orders", "GET", "/latest/corporations/98000001/orders/", "corporation_orders.json",
         [](ESIService &s) { return run(s.fetchCorporationMarketOrders(Corp, Token)).size(); }, "/latest/corporations/98000001/orders/?page=1",
         true, false, 2},
        {"corporation industry", "GET", "/latest/corporations/98000001/industry/jobs/", "corporation_industry_jobs.json",
         [](ESIService &s) { return run(s.fetchCorporationIndustryJobs(Corp, Token, true)).size(); },
         "/latest/corporations/98000001/industry/jobs/?page=1&include_completed=true", true, false, 1},
        {"corporation contracts", "GET", "/latest/corporations/98000001/contracts/", "contracts.json",
         [](ESIService &s) { return run(s.fetchCorporationContracts(Corp, Token)).size(); }, "/latest/corporations/98000001/contracts/?page=1",
         true, false, 2},
        {"corporation assets", "GET", "/latest/corporations/98000001/assets/", "assets.json",
         [](ESIService &s) { return run(s.fetchCorporationAssets(Corp, Token)).size(); }, "/latest/corporations/98000001/assets/?page=1", true,
         false, 2},
        {"corporation asset names", "POST", "/latest/corporations/98000001/assets/names/", "asset_names.json",
         [](ESIService &s) { return size_t(run(s.fetchCorporationAssetNames(Corp, {1000000010001}, Token)).size()); },
         "/latest/corporations/98000001/assets/names/", true, false, 1},
        {"station", "GET", "/latest/universe/stations/60003760/", "station.json",
         [](ESIService &s) { return size_t(run(s.fetchStation(60003760)).system_id == 30000142); }, "/latest/universe/stations/60003760/", false,
         false, 1},
        {"structure", "GET", "/latest/universe/structures/1022734985679/", "structure.json",
         [](ESIService &s) { return size_t(run(s.fetchStructure(1022734985679, Token)).solar_system_id == 30000144); },
         "/latest/universe/structures/1022734985679/", true, false, 1},
        {"corporation info", "GET", "/latest/corporations/98000001/", "corporation.json",
         [](ESIService &s) { return size_t(run(s.fetchCorporationInfo(Corp)).ticker == QLatin1String("QLI")); }, "/latest/corporations/98000001/",
         false, false, 1},
        {"universe names", "POST", "/latest/universe/names/", "universe_names.json",
         [](ESIService &s) { return size_t(run(s.fetchUniverseNames({98000001, 99000001})).size()); }, "/latest/universe/names/", false, false, 2},
        {"region orders", "GET", "/latest/markets/10000002/orders/", "region_orders.json",
         [](ESIService &s) { return run(s.fetchRegionOrders(QStringLiteral("buy"), 10000002, 34)).size(); },
         "/latest/markets/10000002/orders/?type_id=34&order_type=buy&page=1", false, false, 2},
    };
    // Each case rebuilds the server from scratch so it answers only that case's method and route.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRoutes();
        server.clearLog();
        // The route is registered under the expected method, so an operation sending GET where
        // POST is expected, or the reverse, gets no answer from this route.
        server.route(c.method, c.route, FakeResponse::json(fixture(c.fixture)));
        EXPECT_EQ(c.call(service), c.decoded);
        const auto log = server.requests();
        // Exactly one request per operation: paged lists are expected to end after page 1 with
        // these fixtures, and nothing may be retried or asked twice.
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].method, c.method);
        EXPECT_EQ(target(log[0]), c.sent);
        // An unauthorized operation must send no Authorization header at all; the absent header
        // reads as an empty array.
        EXPECT_EQ(log[0].header("Authorization"), c.bearer ? "Bearer " + Token.toUtf8() : QByteArray());
        // The compatibility header must carry its fixed value on the routes that need it and be
        // absent everywhere else.
        EXPECT_EQ(log[0].header("X-Compatibility-Date"), c.compatibilityDate ? QByteArray("2025-12-16") : QByteArray());
        if (c.method == "POST") {
            // POST operations send their ID list as a JSON body and must label it so.
            EXPECT_EQ(log[0].header("Content-Type"), "application/json");
        }
    }
}

// A journal walk takes pages newest first and stops at the entry whose ID equals since, leaving it
// and everything after it out. It asks for no further page once stopped, so the request count
// shows how far the walk got. With since 0 it reads every page until the pages end.
TEST_F(ESIServiceEndpoints, JournalsStopAtTheFirstKnownEntry)
{
    const QString character = QStringLiteral("/characters/90000001/wallet/journal");
    const QString corporation = QStringLiteral("/latest/corporations/98000001/wallets/1/journal/");
    // requests is the number of pages the walk asks for. For example, with since 6 and pages
    // [9,8], [7,6], [5], the walk keeps 9 and 8, reads page 2, keeps 7, stops at 6 and never asks
    // for page 3.
    const struct {
        const char *why;
        bool corporate;
        QList<QByteArray> pages;
        qint64 since;
        std::vector<qint64> ids;
        qsizetype requests;
    } cases[] = {
        {"stops inside page 1 and asks for no page 2", false, {journal({105, 104, 103}), journal({102}), journal({101}), journal({1}), journal({1})},
         104, {105}, 1},
        {"the corporation journal too", true, {journal({105, 104, 100, 99}), journal({98}), journal({97})}, 100, {105, 104}, 1},
        {"nothing known: every page", false, {journal({6, 5}), journal({4, 3}), journal({2, 1})}, 0, {6, 5, 4, 3, 2, 1}, 3},
        {"a known first entry: nothing", true, {journal({7, 6}), journal({5})}, 7, {}, 1},
        {"stops on a later page", false, {journal({9, 8}), journal({7, 6}), journal({5})}, 6, {9, 8, 7}, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        server.clearRoutes();
        server.clearLog();
        // Serves the listed pages by page number, page 1 first.
        server.pagedGet(c.corporate ? corporation : character, c.pages);
        const auto entries = c.corporate ? run(service.fetchCorporationWalletJournal(Corp, 1, Token, c.since))
                                         : run(service.fetchWalletJournal(Pilot, Token, c.since));
        std::vector<qint64> ids;
        for (const auto &entry : entries)
            ids.push_back(entry.id);
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(server.requestCount(), c.requests);
        // The header is checked on each page request, not just on the first.
        for (const auto &request : server.requests())
            EXPECT_EQ(request.header("X-Compatibility-Date"), "2025-12-16") << "on every page";
    }
}

// Checks the field mapping of a journal entry: an empty reason becomes absent while a single blank
// is kept, optional party IDs pass through, and a date in whole seconds is read as UTC.
TEST_F(ESIServiceEndpoints, JournalEntriesMapToApplicationRecords)
{
    server.get(QStringLiteral("/characters/90000001/wallet/journal"),
               FakeResponse::json(R"([
        {"id":3,"date":"2025-03-01T10:00:00Z","ref_type":"a","description":"x","reason":"","amount":5,"tax":1,"context_id":9},
        {"id":2,"date":"2025-03-01T09:00:00Z","ref_type":"b","description":"y","reason":" ","first_party_id":11,"second_party_id":12},
        {"id":1,"date":"2025-03-01T08:00:00Z","ref_type":"c","description":"z"}])"));
    const auto entries = run(service.fetchWalletJournal(Pilot, Token, 0));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_FALSE(entries[0].reason.has_value()) << "an empty reason is no reason";
    EXPECT_EQ(entries[0].amount, 5.0);
    EXPECT_EQ(entries[0].date, QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC));
    EXPECT_EQ(entries[1].reason, QStringLiteral(" ")) << "a blank is kept";
    EXPECT_EQ(entries[1].firstPartyID, 11);
    EXPECT_EQ(entries[1].secondPartyID, 12);
    EXPECT_EQ(entries[1].refType, QStringLiteral("b"));
    EXPECT_EQ(entries[2].description, QStringLiteral("z"));

    server.clearRoutes();
    server.get(QStringLiteral("/characters/90000001/wallet/journal"),
               FakeResponse::json(R"([{"id":3,"date":"2025-03-01T10:00:00.5Z","ref_type":"a","description":"x"}])"));
    // A date with fractional seconds is not read on this route and fails the whole call.
    EXPECT_THROW(run(service.fetchWalletJournal(Pilot, Token, 0)), common::json::JsonError) << "fractional seconds fail the page";
}

// from_id is sent only for a positive ID; zero and negative values both leave the query out
// entirely, on the character and the corporation route alike.
TEST_F(ESIServiceEndpoints, TransactionsAskFromAPositiveIDOnly)
{
    const struct {
        qint64 fromID;
        const char *character;
        const char *corporation;
    } cases[] = {
        {0, "/characters/90000001/wallet/transactions/", "/latest/corporations/98000001/wallets/3/transactions/"},
        {-5, "/characters/90000001/wallet/transactions/", "/latest/corporations/98000001/wallets/3/transactions/"},
        {7, "/characters/90000001/wallet/transactions/?from_id=7", "/latest/corporations/98000001/wallets/3/transactions/?from_id=7"},
    };
    // Both routes are registered once, before the loop, and the log is cleared per case, so each
    // case sees exactly its own two requests in call order.
    server.get(QStringLiteral("/characters/90000001/wallet/transactions/"), FakeResponse::json("[]"));
    server.get(QStringLiteral("/latest/corporations/98000001/wallets/3/transactions/"), FakeResponse::json("[]"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fromID);
        server.clearLog();
        run(service.fetchWalletTransactions(Pilot, Token, c.fromID));
        run(service.fetchCorporationWalletTransactions(Corp, 3, Token, c.fromID));
        const auto log = server.requests();
        ASSERT_EQ(log.size(), 2u);
        // The character request goes first because it is run first; the comparison includes the
        // query, so an unwanted "?from_id=0" would fail here.
        EXPECT_EQ(target(log[0]), QString::fromLatin1(c.character));
        EXPECT_EQ(target(log[1]), QString::fromLatin1(c.corporation));
    }
}

// Asset names are asked for in POST chunks of at most 1000 IDs, in the order given. The answers of
// all chunks are merged into one map, the name "None" is dropped, and any failing chunk fails the
// whole call.
TEST_F(ESIServiceEndpoints, AssetNamesGoInChunksAndSkipNone)
{
    const QString path = QStringLiteral("/latest/characters/90000001/assets/names/");
    // Answers every asked ID with "item <id>", except a few fixed names.
    server.route("POST", path, [](const RecordedRequest &request) {
        const auto ids = common::json::parse(request.body);
        QByteArray out = "[";
        for (const auto &id : ids) {
            const qint64 value = id.get<qint64>();
            QByteArray name = "item " + QByteArray::number(value);
            if (value == 1)
                name = "None";
            if (value == 2)
                name = "none";
            if (value == 3)
                name = "";
            // The comma test reads the output so far: anything past "[" means a record precedes
            // this one.
            out += (out.size() > 1 ? "," : "") + QByteArray(R"({"item_id":)") + QByteArray::number(value) + R"(,"name":")" + name + "\"}";
        }
        // A chunk starting with ID 4 gets a second record for 4 at the end, to show which of two
        // records of one ID is kept.
        if (!ids.empty() && ids[0].get<qint64>() == 4)
            out += R"(,{"item_id":4,"name":"later wins"})";
        return FakeResponse::json(out + "]");
    });
    // Makes the IDs 1 through count, so a chunk boundary falls at a known ID.
    auto ids = [](qint64 count) {
        QList<qint64> out;
        for (qint64 i = 1; i <= count; ++i)
            out.append(i);
        return out;
    };

    // An empty ID list returns an empty map without any request.
    EXPECT_TRUE(run(service.fetchAssetNames(Pilot, {}, Token)).isEmpty());
    EXPECT_EQ(server.requestCount(), 0) << "no IDs, no request";

    // 1000 IDs fit in a single request, so 1000 is a whole chunk.
    run(service.fetchAssetNames(Pilot, ids(1000), Token));
    EXPECT_EQ(server.requestCount(), 1);

    server.clearLog();
    // 1001 IDs make two requests: the first carries IDs 1 to 1000 and the second only 1001.
    const auto names = run(service.fetchAssetNames(Pilot, ids(1001), Token));
    const auto log = server.requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].body, "[1001]");
    EXPECT_TRUE(log[0].body.startsWith("[1,2,3,"));
    EXPECT_FALSE(names.contains(1)) << "\"None\" is no name";
    EXPECT_EQ(names.value(2), QStringLiteral("none"));
    EXPECT_TRUE(names.contains(3)) << "an empty name is kept";
    EXPECT_EQ(names.value(1001), QStringLiteral("item 1001"));
    // 1001 IDs answered minus ID 1, whose "None" is dropped, leave 1000 names. Only the exact
    // "None" is dropped: "none" and the empty name are kept.
    EXPECT_EQ(names.size(), 1000);

    server.clearLog();
    // ID 4 is answered twice in one response, and the later record replaces the earlier one.
    EXPECT_EQ(run(service.fetchAssetNames(Pilot, {4, 5}, Token)).value(4), QStringLiteral("later wins"));

    // 2500 IDs make three chunks. The second fails with 502, and the call throws instead of
    // returning the names of the first chunk.
    server.failNthRequestTo(path, 2, FakeResponse::error(502));
    EXPECT_THROW(run(service.fetchAssetNames(Pilot, ids(2500), Token)), ESIError) << "a failing chunk drops the earlier names";
}

// Each type's price is its adjusted price when the record has one, else its average price. Only
// positive results are kept, and a later record of a type overrides an earlier one.
TEST_F(ESIServiceEndpoints, MarketPricesPreferTheAdjustedPrice)
{
    server.get(QStringLiteral("/latest/markets/prices/"), FakeResponse::json(R"([
        {"type_id":1,"adjusted_price":0,"average_price":5},
        {"type_id":2,"average_price":5},
        {"type_id":3},
        {"type_id":4,"adjusted_price":-2},
        {"type_id":5,"adjusted_price":7},
        {"type_id":5,"adjusted_price":8}])"));
    const auto prices = run(service.fetchMarketPrices());
    // Type 1 has an adjusted price of 0, which is present but not positive, so it is dropped and
    // its average of 5 is not used. Type 2 has no adjusted price and falls back to its average.
    EXPECT_FALSE(prices.contains(1)) << "an adjusted price of 0 is not replaced by the average";
    EXPECT_EQ(prices.value(2), 5.0);
    EXPECT_FALSE(prices.contains(3));
    EXPECT_FALSE(prices.contains(4));
    EXPECT_EQ(prices.value(5), 8.0) << "a later record wins";
    // Only types 2 and 5 survive: 3 has no price and 4's adjusted price is negative.
    EXPECT_EQ(prices.size(), 2);
}

// A killmail walk keeps IDs above since and ends at the first ID at or below it, even if higher
// IDs follow on the same or later pages. With since 0 every page is read.
TEST_F(ESIServiceEndpoints, RecentKillmailsStopAtTheMark)
{
    const QString path = QStringLiteral("/latest/characters/90000001/killmails/recent/");
    // For example, with since 40 and page 1 [30, 50], the walk ends at 30 and never sees 50 or
    // page 2. With [60, 50] then [45, 40], it reads page 2 and ends at 40, keeping 60, 50 and 45.
    const struct {
        const char *why;
        QList<QByteArray> pages;
        qint64 since;
        std::vector<qint64> ids;
        qsizetype requests;
    } cases[] = {
        {"no mark: every page", {killmails({50, 40}), killmails({30})}, 0, {50, 40, 30}, 2},
        {"stops inside page 1", {killmails({50, 40, 30}), killmails({20})}, 40, {50}, 1},
        {"the first one below the mark ends it", {killmails({30, 50}), killmails({60})}, 40, {}, 1},
        {"equal to the mark ends it", {killmails({40}), killmails({60})}, 40, {}, 1},
        {"walks on to page 2", {killmails({60, 50}), killmails({45, 40})}, 40, {60, 50, 45}, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        server.clearRoutes();
        server.clearLog();
        server.pagedGet(path, c.pages);
        std::vector<qint64> ids;
        // IDs are collected in the order returned, so the table also checks that pages keep the
        // server's order.
        for (const auto &summary : run(service.fetchRecentKillmails(Pilot, Token, c.since)))
            ids.push_back(summary.killmail_id);
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(server.requestCount(), c.requests);
    }
}

// The hash is checked before any request is built: hexadecimal in either case passes, and anything
// else throws invalid_argument.
TEST_F(ESIServiceEndpoints, KillmailHashesMustBeHexadecimal)
{
    server.get(QStringLiteral("/latest/killmails/50/ABCdef0123/"), FakeResponse::json(fixture("killmail.json")));
    EXPECT_NO_THROW(run(service.fetchKillmail(50, QStringLiteral("ABCdef0123"))));
    // The refused hashes include an empty one, path separators, query and fragment markers, a
    // non-hex letter, a blank and percent escapes, so nothing but hex digits can reach the path.
    for (const char *hash : {"", "abc/../../characters/1", "abc?x=1", "abc#x", "abcg", "ab cd", "%2e%2e"}) {
        SCOPED_TRACE(hash);
        server.clearLog();
        EXPECT_THROW(run(service.fetchKillmail(50, QString::fromLatin1(hash))), std::invalid_argument);
        // Each refusal must happen without a request reaching the server.
        EXPECT_EQ(server.requestCount(), 0) << "refused before sending";
    }
}

// fetchMidPrice asks for buy and sell orders of a type without authorization and returns the
// midpoint of the highest buy and the lowest sell at location 60003760. Without an order on either
// side there, it returns nullopt.
TEST_F(ESIServiceEndpoints, MidPriceTakesBestBuyAndSellAtJita)
{
    const QString path = QStringLiteral("/latest/markets/10000002/orders/");
    // Builds an orders page from (price, location) pairs.
    auto orders = [](std::initializer_list<std::pair<double, qint64>> list) {
        QByteArray out = "[";
        for (const auto &[price, location] : list)
            out += (out.size() > 1 ? "," : "") + QByteArray(R"({"price":)") + QByteArray::number(price) + R"(,"location_id":)"
                + QByteArray::number(location) + "}";
        return out + "]";
    };
    // In the first case the best buy at the location is 9, not the 11 placed elsewhere, and the
    // best sell is 10, giving (9 + 10) / 2 = 9.5. Equal prices of 7 give 7.
    const struct {
        const char *why;
        QByteArray buy;
        QByteArray sell;
        std::optional<double> mid;
    } cases[] = {
        {"best of each side at the station", orders({{8, 60003760}, {9, 60003760}, {11, 60008494}}), orders({{10, 60003760}, {12, 60003760}}), 9.5},
        {"no buy order at the station", orders({{11, 60008494}}), orders({{10, 60003760}}), std::nullopt},
        {"no sell order at all", orders({{8, 60003760}}), "[]", std::nullopt},
        {"both sides empty", "[]", "[]", std::nullopt},
        {"equal prices", orders({{7, 60003760}}), orders({{7, 60003760}}), 7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        server.clearRoutes();
        server.clearLog();
        // The buy and sell pages are told apart by the order_type and type_id query values, so
        // each side gets only its own orders.
        server.pagedGet(path, QList<QByteArray>{c.buy}, {{QStringLiteral("order_type"), QStringLiteral("buy")}, {QStringLiteral("type_id"), QStringLiteral("34")}});
        server.pagedGet(path, QList<QByteArray>{c.sell}, {{QStringLiteral("order_type"), QStringLiteral("sell")}, {QStringLiteral("type_id"), QStringLiteral("34")}});
        EXPECT_EQ(run(service.fetchMidPrice(34)), c.mid);
        // One request per side, even when a side has no orders.
        EXPECT_EQ(server.requestCount(), 2);
        for (const auto &request : server.requests())
            EXPECT_FALSE(request.hasHeader("Authorization"));
    }

    server.clearRoutes();
    // Both sides fail. The error thrown carries the buy side's status, 503, not the sell side's
    // 418.
    server.get(path, FakeResponse::json("oops", 503), {{QStringLiteral("order_type"), QStringLiteral("buy")}});
    server.get(path, FakeResponse::json("teapot", 418), {{QStringLiteral("order_type"), QStringLiteral("sell")}});
    try {
        run(service.fetchMidPrice(34));
        FAIL() << "expected a failure";
    } catch (const ESIError &error) {
        EXPECT_EQ(error.status(), 503) << "the buy side's error wins";
    }
}

// Region orders follow the pages to the end and concatenate them: the two fixture orders plus one
// from each later page make 4.
TEST_F(ESIServiceEndpoints, RegionOrdersPageAndFailAsAWhole)
{
    const QString path = QStringLiteral("/latest/markets/10000002/orders/");
    server.pagedGet(path, QList<QByteArray>{fixture("region_orders.json"), R"([{"price":2,"location_id":2}])", R"([{"price":1,"location_id":2}])"});
    EXPECT_EQ(run(service.fetchRegionOrders(QStringLiteral("sell"), 10000002, 34)).size(), 4u);
    const auto log = server.requests();
    ASSERT_EQ(log.size(), 3u);
    // The third request's query shows the parameter order: type_id, order_type, then page.
    EXPECT_EQ(target(log[2]), QStringLiteral("/latest/markets/10000002/orders/?type_id=34&order_type=sell&page=3"));

    // When page 2 fails, the whole list fails with that page's HTTP error and status; no partial
    // list is returned.
    server.failPage(path, 2, FakeResponse::error(500));
    try {
        run(service.fetchRegionOrders(QStringLiteral("sell"), 10000002, 34));
        FAIL() << "expected a failure";
    } catch (const ESIError &error) {
        EXPECT_EQ(error.kind(), ESIError::Kind::Http);
        EXPECT_EQ(error.status(), 500);
    }
}

// The room a paged list makes at page 1 stays with the list: it follows the pages
// announced for a page of the API's size, and no page 1, however large, with a huge
// page count asks for more than a bounded number of records.
TEST_F(ESIServiceEndpoints, APagedListMakesBoundedRoomAtItsFirstPage)
{
    // The vector's capacity must be at least leastRoom records and stay under 64 MiB in bytes.
    const QString path = QStringLiteral("/latest/characters/90000001/assets/");
    constexpr std::size_t MaxRoomBytes = 64 * 1024 * 1024;
    // The first case reserves for all announced pages: 1000 records per page times 500 pages gives
    // room for 500,000. The second would ask for 60,000 times 10,000 records, so only page 1's
    // 60,000 are required, and the byte cap shows the reservation is bounded.
    const struct {
        const char *why;
        int firstPageItems;
        QByteArray xPages;
        std::size_t leastRoom; // records
    } cases[] = {
        {"a real page announcing 500 pages gets room for all of them", 1000, "500", 1000 * 500},
        {"a huge page 1 announcing the most pages", 60000, "10000", 60000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        QByteArray firstPage = "[";
        for (int i = 0; i < c.firstPageItems; ++i) {
            if (i > 0)
                firstPage += ',';
            firstPage += R"({"item_id": )" + QByteArray::number(1000000000000 + i)
                         + R"(, "type_id": 587, "location_id": 60003760, "location_type": "station", "location_flag": "Hangar", "quantity": 1, "is_singleton": true})";
        }
        firstPage += ']';
        server.clearRoutes();
        // Page 2 is empty, which ends the walk: the room made at page 1 is what is kept.
        server.route("GET", path, [firstPage, xPages = c.xPages](const RecordedRequest &request) {
            // Every response carries the same X-Pages header, but only page 1 has records, so the
            // walk ends after page 2 with page 1's records.
            return FakeResponse::json(request.page() == 1 ? firstPage : QByteArray("[]")).withHeader("X-Pages", xPages);
        });
        const std::vector<esi::ESIAssetRaw> assets = run(service.fetchAssets(Pilot, Token));
        ASSERT_EQ(assets.size(), std::size_t(c.firstPageItems));
        // The last record's ID shows the records kept their order and none were lost.
        EXPECT_EQ(assets.back().item_id, 1000000000000 + c.firstPageItems - 1);
        EXPECT_GE(assets.capacity(), c.leastRoom);
        EXPECT_LT(assets.capacity() * sizeof(esi::ESIAssetRaw), MaxRoomBytes);
    }
}

// include_completed is repeated on every page when asked for and never sent otherwise; it follows
// the page parameter in the query.
TEST_F(ESIServiceEndpoints, CorporationIndustryAsksForCompletedJobsOnEveryPage)
{
    const QString path = QStringLiteral("/latest/corporations/98000001/industry/jobs/");
    server.pagedGet(path, QList<QByteArray>{fixture("corporation_industry_jobs.json"), "[]"});
    run(service.fetchCorporationIndustryJobs(Corp, Token, true));
    run(service.fetchCorporationIndustryJobs(Corp, Token, false));
    const auto log = server.requests();
    ASSERT_EQ(log.size(), 4u);
    // Requests 1 and 3 are page 2 of the first and second call, since each call reads its fixture
    // page and then an empty page.
    EXPECT_EQ(target(log[1]), path + QStringLiteral("?page=2&include_completed=true"));
    EXPECT_EQ(target(log[3]), path + QStringLiteral("?page=2"));
}

// Universe names post the IDs as given, duplicates and an empty list included, and keep the first
// name of an ID. Affiliations send nothing for no IDs and keep a character's first record. Empty
// roles decode to an empty list, and divisions map each division number to its name per kind.
TEST_F(ESIServiceEndpoints, NamesAffiliationsRolesAndDivisionsFollowTheirRules)
{
    server.post(QStringLiteral("/latest/universe/names/"),
                FakeResponse::json(R"([{"id":5,"name":"A","category":"character"},{"id":5,"name":"B","category":"character"}])"));
    EXPECT_EQ(run(service.fetchUniverseNames({5, 5})).value(5), QStringLiteral("A")) << "the first name of an ID wins";
    EXPECT_EQ(server.requests().back().body, "[5,5]") << "sent as given";
    run(service.fetchUniverseNames({}));
    EXPECT_EQ(server.requests().back().body, "[]") << "an empty list is sent too";

    server.clearRoutes();
    server.post(QStringLiteral("/latest/universe/names/"), FakeResponse::json(R"([{"id":5,"name":"A"}])"));
    // Every universe name record needs a category; one without fails the whole lookup.
    EXPECT_THROW(run(service.fetchUniverseNames({5})), common::json::JsonError) << "a missing category fails the lookup";

    server.clearLog();
    EXPECT_TRUE(run(service.fetchAffiliations({})).isEmpty());
    EXPECT_EQ(server.requestCount(), 0) << "no IDs, no request";
    server.post(QStringLiteral("/latest/characters/affiliation/"),
                FakeResponse::json(R"([{"character_id":1,"corporation_id":10},{"character_id":1,"corporation_id":20,"alliance_id":3}])"));
    const auto affiliations = run(service.fetchAffiliations({1}));
    EXPECT_EQ(affiliations.value(1).corporation_id, 10) << "the first record of a character wins";
    EXPECT_EQ(server.requests().back().body, "[1]");

    server.get(QStringLiteral("/latest/characters/90000001/roles/"), FakeResponse::json("{}"));
    EXPECT_TRUE(run(service.fetchRoles(Pilot, Token)).isEmpty());

    server.get(QStringLiteral("/latest/corporations/98000001/divisions/"), FakeResponse::json(fixture("divisions.json")));
    const auto divisions = run(service.fetchCorporationDivisions(Corp, Token));
    // The fixture's wallet divisions reduce to division 3 named "Operations", and its hangar
    // divisions to 1 named "Main".
    EXPECT_EQ(divisions.wallet, (QHash<qint64, QString>{{3, QStringLiteral("Operations")}}));
    EXPECT_EQ(divisions.hangar, (QHash<qint64, QString>{{1, QStringLiteral("Main")}}));
    // An answer without a hangar list reads as no hangar divisions, not as a failure.
    server.get(QStringLiteral("/latest/corporations/98000001/divisions/"), FakeResponse::json(R"({"wallet":[]})"));
    EXPECT_TRUE(run(service.fetchCorporationDivisions(Corp, Token)).hangar.isEmpty());
}

TEST_F(ESIServiceEndpoints, DateReadingsPerRoute)
{
    // Attributes and fatigue take both forms; the corporation record takes whole seconds only.
    server.get(QStringLiteral("/latest/characters/90000001/attributes/"),
               FakeResponse::json(R"({"charisma":20,"intelligence":20,"memory":20,"perception":20,"willpower":19,"last_remap_date":"2025-03-01T10:20:30.5Z"})"));
    const auto attributes = run(service.fetchAttributes(Pilot, Token));
    // The fractional part is kept as 500 milliseconds.
    EXPECT_EQ(attributes.lastRemapDate, QDateTime(QDate(2025, 3, 1), QTime(10, 20, 30, 500), Qt::UTC));
    // An absent cooldown date stays absent.
    EXPECT_FALSE(attributes.accruedRemapCooldownDate.has_value());

    server.get(QStringLiteral("/latest/characters/90000001/fatigue/"), FakeResponse::json(R"({"last_jump_date":"2025-03-01"})"));
    try {
        run(service.fetchFatigue(Pilot, Token));
        FAIL() << "expected a decoding error";
    } catch (const common::json::JsonError &error) {
        // A date without a time is refused, and the error text quotes the value it could not read.
        EXPECT_NE(std::string(error.what()).find("Cannot parse date: 2025-03-01"), std::string::npos) << error.what();
    }
    server.get(QStringLiteral("/latest/characters/90000001/fatigue/"), FakeResponse::json(R"({"last_jump_date":12345})"));
    EXPECT_THROW(run(service.fetchFatigue(Pilot, Token)), common::json::JsonError) << "a number is no date text";

    server.get(QStringLiteral("/latest/corporations/98000001/"), FakeResponse::json(R"({"name":"Q","ticker":"Q","date_founded":"2016-05-01T12:00:00.5Z"})"));
    EXPECT_THROW(run(service.fetchCorporationDetail(Corp)), common::json::JsonError);
    // fetchCorporationInfo reads the same route without its founding date, so the date that fails
    // fetchCorporationDetail does not affect it.
    EXPECT_EQ(run(service.fetchCorporationInfo(Corp)).ticker, QStringLiteral("Q")) << "the short reading ignores the date";

    server.get(QStringLiteral("/latest/universe/structures/5/"), FakeResponse::json(R"({"error":"Forbidden"})", 403));
    try {
        run(service.fetchStructure(5, Token));
        FAIL() << "expected a failure";
    } catch (const ESIError &error) {
        // An HTTP error's description is the status followed by the raw body.
        EXPECT_EQ(error.description(), QStringLiteral(R"(ESI HTTP 403: {"error":"Forbidden"})"));
    }
}

// Skills are named from typeInfo and sorted by name code unit by code unit, with equal names
// keeping the API's order. A skill missing from typeInfo is named "Unknown Skill" in group
// "Other".
TEST_F(ESIServiceEndpoints, SkillsAreNamedFromStaticDataAndSorted)
{
    server.get(QStringLiteral("/latest/characters/90000001/skills/"), FakeResponse::json(R"({"total_sp":9,"skills":[
        {"skill_id":1,"skillpoints_in_skill":1,"trained_skill_level":1,"active_skill_level":1},
        {"skill_id":2,"skillpoints_in_skill":2,"trained_skill_level":2,"active_skill_level":2},
        {"skill_id":3,"skillpoints_in_skill":3,"trained_skill_level":3,"active_skill_level":2},
        {"skill_id":4,"skillpoints_in_skill":4,"trained_skill_level":4,"active_skill_level":4},
        {"skill_id":5,"skillpoints_in_skill":5,"trained_skill_level":5,"active_skill_level":5},
        {"skill_id":6,"skillpoints_in_skill":6,"trained_skill_level":0,"active_skill_level":0}]})"));
    const QHash<qint64, staticdata::TypeInfo> typeInfo = {
        {1, {QStringLiteral("Drones"), QStringLiteral("Drones")}},
        {2, {QStringLiteral("Armor Layering"), QStringLiteral("Armor")}},
        {3, {QStringLiteral("Gunnery"), QString()}},
        {4, {QStringLiteral("drones"), QStringLiteral("Odd")}},
        {5, {QStringLiteral("Drones"), QStringLiteral("Second")}},
    };
    const auto data = run(service.fetchSkills(Pilot, Token, typeInfo));
    std::vector<qint64> order;
    for (const auto &skill : data.skills)
        order.push_back(skill.id);
    // Tracing the sort: "Armor Layering" (2), "Drones" (1) and "Drones" (5) in API order,
    // "Gunnery" (3), "Unknown Skill" (6), then "drones" (4), since every lower-case name follows
    // the upper-case ones.
    EXPECT_EQ(order, (std::vector<qint64>{2, 1, 5, 3, 6, 4})) << "by code units: upper case first, equal names keep the API's order";
    // Index 3 is Gunnery, whose known but empty group is not replaced by "Other"; index 4 is skill
    // 6, unknown to typeInfo.
    EXPECT_EQ(data.skills[3].groupName, QString()) << "an empty group stays empty";
    EXPECT_EQ(data.skills[4].name, QStringLiteral("Unknown Skill"));
    EXPECT_EQ(data.skills[4].groupName, QStringLiteral("Other"));
    EXPECT_EQ(data.skills[0].trainedLevel, 2);
    EXPECT_EQ(data.totalSP, 9);
    // unallocated_sp is missing from the answer.
    EXPECT_EQ(data.unallocatedSP, 0) << "absent reads as 0";
}

// The queue is ordered by queue_position, and each entry takes its name from typeInfo and its
// primary and secondary attributes from attributes, keyed by skill ID. Entry IDs equal their
// positions here.
TEST_F(ESIServiceEndpoints, SkillQueueIsOrderedByPosition)
{
    server.get(QStringLiteral("/latest/characters/90000001/skillqueue/"), FakeResponse::json(fixture("skillqueue.json")));
    const QHash<qint64, staticdata::TypeInfo> typeInfo = {{3436, {QStringLiteral("Mining"), QStringLiteral("Resource")}}};
    const QHash<qint64, staticdata::SkillAttributes> attributes = {{3436, {165, 166}}};
    const auto queue = run(service.fetchSkillQueue(Pilot, Token, typeInfo, attributes));
    ASSERT_EQ(queue.size(), 3u);
    EXPECT_EQ(queue[0].id, 0);
    EXPECT_EQ(queue[1].id, 1);
    EXPECT_EQ(queue[2].id, 2);
    EXPECT_EQ(queue[0].skillName, QStringLiteral("Mining"));
    EXPECT_EQ(queue[0].primaryAttr, 165);
    EXPECT_EQ(queue[0].secondaryAttr, 166);
    EXPECT_EQ(queue[0].levelStartSP, 0) << "absent reads as 0";
    EXPECT_EQ(queue[0].finishDate, QDateTime(QDate(2025, 3, 2), QTime(10, 0), Qt::UTC));
    EXPECT_EQ(queue[1].skillName, QStringLiteral("Unknown Skill"));
    // A skill missing from attributes gets 0 for its attributes.
    EXPECT_EQ(queue[1].primaryAttr, 0);
    // A missing start date stays absent.
    EXPECT_FALSE(queue[2].startDate.has_value());

    server.get(QStringLiteral("/latest/characters/90000001/skillqueue/"),
               FakeResponse::json(R"([{"queue_position":0,"skill_id":1,"finished_level":1,"finish_date":"2024-05-01T12:00:00.5Z"}])"));
    // A fractional finish date fails the whole queue.
    EXPECT_THROW(run(service.fetchSkillQueue(Pilot, Token, {}, {})), common::json::JsonError) << "fractional seconds fail the queue";
}

TEST_F(ESIServiceEndpoints, PublicInformationIsNamedThroughTheResolver)
{
    std::vector<QList<qint64>> asked;
    // Makes a resolver that records each ID list it is asked and answers with the given names.
    auto resolver = [&asked](QHash<qint64, QString> known) {
        return [&asked, known](QList<qint64> ids) -> QCoro::Task<QHash<qint64, QString>> {
            asked.push_back(ids);
            co_return known;
        };
    };
    const QString path = QStringLiteral("/latest/characters/90000001/");

    server.get(path, FakeResponse::json(fixture("character_public.json")));
    // The resolver knows only the corporation's name.
    auto character = run(service.fetchCharacter(Pilot, Token, resolver({{98000001, QStringLiteral("Quiet Ledger Inc.")}})));
    ASSERT_EQ(asked.size(), 1u);
    // One call names the corporation and the alliance together, in that order.
    EXPECT_EQ(asked[0], (QList<qint64>{98000001, 99000001})) << "corporation first, then alliance";
    EXPECT_EQ(character.id, Pilot);
    EXPECT_EQ(character.name, QStringLiteral("Aria Vell"));
    EXPECT_EQ(character.corporationID, 98000001);
    EXPECT_EQ(character.corporationName, QStringLiteral("Quiet Ledger Inc."));
    EXPECT_EQ(character.allianceID, 99000001);
    // The alliance ID is kept even though the resolver returns no name for it.
    EXPECT_FALSE(character.allianceName.has_value()) << "an unknown name stays absent";
    EXPECT_EQ(character.securityStatus, 1.25);
    EXPECT_EQ(character.birthday, QDateTime(QDate(2015, 3, 24), QTime(11, 37), Qt::UTC));
    EXPECT_FALSE(character.isCorporation.has_value());

    asked.clear();
    server.get(path, FakeResponse::json(R"({"name":"Loner"})"));
    character = run(service.fetchCharacter(Pilot, Token, resolver({})));
    // A record with neither corporation nor alliance never calls the resolver.
    EXPECT_TRUE(asked.empty()) << "nothing to name: the resolver is not asked";
    EXPECT_FALSE(character.corporationID.has_value());
    EXPECT_FALSE(character.allianceID.has_value());

    server.get(path, FakeResponse::json(R"({"name":"X","birthday":"2015-03-24T11:37:00.5Z"})"));
    // A birthday with fractional seconds fails the whole record.
    EXPECT_THROW(run(service.fetchCharacter(Pilot, Token, resolver({}))), common::json::JsonError);
}

} // namespace

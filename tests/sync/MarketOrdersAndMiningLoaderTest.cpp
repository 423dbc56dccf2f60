/*
 * Tests the loads of one character's market orders and mining ledger against a fake server. Each
 * test starts the app state, loads static place and type rows, and registers fake routes. It
 * drives a load coroutine to its end with run(), then checks the published per-character list, the
 * stored snapshot or ledger, and the failure count. A second phase clears the routes, serves an
 * error, and checks that the earlier data is still shown. The last test holds each answer until
 * the character has been removed, and covers four loads through one table.
 */
#include <algorithm>

#include <QFile>

#include <gtest/gtest.h>

#include "records/SnapshotRecords.h"
#include "storage/PersistentStore.h"
#include "storage/SnapshotStore.h"
#include "sync/SyncFixture.h"

using namespace std::chrono_literals;
using synctest::characterPath;
using synctest::CharacterID;
using synctest::SyncTest;
using testsupport::FakeResponse;

namespace {

// The issued text and extra go in unchanged, and extra lands right after "range". That lets
// callers add fields such as is_buy_order or state, but extra must begin with a comma. Type 34 and
// region 10000002 match PlaceRows, so every order resolves to Tritanium in The Forge.
QByteArray orderJson(qint64 id, qint64 location, const char *issued, const char *extra = "")
{
    return QStringLiteral(R"({"order_id":%1,"type_id":34,"location_id":%2,"region_id":10000002,"volume_total":10,)"
                          R"("volume_remain":4,"price":5.5,"is_corporation":false,"issued":"%3","duration":90,)"
                          R"("range":"station"%4})")
        .arg(id)
        .arg(location)
        .arg(QLatin1String(issued), QLatin1String(extra))
        .toUtf8();
}

const QString OrdersPath = characterPath(QStringLiteral("/orders/"));
const QString HistoryPath = characterPath(QStringLiteral("/orders/history/"));
const QString MiningPath = characterPath(QStringLiteral("/mining/"));

// Station 60003760 sits in Jita. Perimeter, system 30000144, is the system the Edge Station route
// returns. Veldspar's 0.1 is the per-unit volume checked in the mining test.
constexpr std::string_view PlaceRows = R"(
INSERT INTO invGroups VALUES (18, 'Mineral', 4, 1), (450, 'Veldspar', 25, 1);
INSERT INTO invTypes VALUES (34, 'Tritanium', 18, 1, 0.01, 1), (1230, 'Veldspar', 450, 1, 0.1, 100);
INSERT INTO mapRegions VALUES (10000002, 'The Forge');
INSERT INTO mapSolarSystems VALUES (30000142, 'Jita', 10000002, 0.9459), (30000144, 'Perimeter', 10000002, 0.9);
INSERT INTO staStations VALUES (60003760, 'Jita IV - Moon 4 - Caldari Navy Assembly Plant', 30000142);
)";

} // namespace

TEST_F(SyncTest, MarketOrdersJoinOpenAndHistoryNewestFirst)
{
    app::AppState &app = start();
    loadStaticData(PlaceRows);
    // Order 1 is a buy at a station in static data. Order 2 is at 64,000,000, resolved through the
    // universe stations route. Order 3 is flagged as a corporation order.
    server.pagedGet(OrdersPath, QList<QByteArray>{
        "[" + orderJson(1, 60003760, "2026-04-01T10:00:00Z", R"(,"is_buy_order":true)") + ","
            + orderJson(2, 64000000, "2026-04-03T10:00:00Z") + ","
            + orderJson(3, 1000000000001, "2026-04-02T10:00:00Z").replace("\"is_corporation\":false", "\"is_corporation\":true")
            + "]"});
    // Order 1 appears again with a state. Order 4 is just below 64,000,000, and order 5 has no
    // state and fractional seconds in its time.
    server.pagedGet(HistoryPath, QList<QByteArray>{
        "[" + orderJson(1, 60003760, "2026-04-01T10:00:00Z", R"(,"state":"expired")") + ","
            + orderJson(4, 59999999, "2026-04-03T10:00:00Z", R"(,"state":"cancelled")") + ","
            + orderJson(5, 1000000000002, "2026-03-01T10:00:00.250Z") + "]"});
    server.get(QStringLiteral("/latest/universe/stations/64000000/"),
               FakeResponse::json(R"({"name":"Edge Station","system_id":30000144})"));

    run(app.loadMarketOrders(character()));

    const auto orders = app.marketOrders.get().value(CharacterID);
    // The open list gives 3 orders minus 1 corporation order, and the history adds 3, so 2 + 3 =
    // 5.
    ASSERT_EQ(orders.size(), 5u) << "corporation orders are dropped, the twice-listed order stays twice";
    // The rows are listed in the expected output order. Orders 2 and 4 share April 3, then come
    // the open and history copies of order 1 on April 1, then order 5 on March 1. Order 5 carries
    // no state yet shows "active".
    const struct {
        const char *why;
        qint64 id;
        QString location;
        QString state;
        bool buy;
    } cases[] = {
        {"newest first; open before history on equal times; 64,000,000 is a station", 2, "Edge Station", "active", false},
        {"a history order of the same time, below the station range", 4, "Unknown Location", "cancelled", false},
        {"the open copy of order 1, a buy order", 1, "Jita IV - Moon 4 - Caldari Navy Assembly Plant", "active", true},
        {"its history copy", 1, "Jita IV - Moon 4 - Caldari Navy Assembly Plant", "expired", false},
        {"an unnamed structure", 5, "Unknown Structure", "active", false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto &c = cases[i];
        SCOPED_TRACE(c.why);
        EXPECT_EQ(orders[i].id, c.id);
        EXPECT_EQ(orders[i].locationName, c.location);
        EXPECT_EQ(orders[i].state, c.state);
        EXPECT_EQ(orders[i].isBuyOrder, c.buy);
        EXPECT_EQ(orders[i].regionName, QStringLiteral("The Forge"));
        EXPECT_EQ(orders[i].typeName, QStringLiteral("Tritanium"));
    }
    // Reads the "marketOrders" snapshot for this character back through the record decoder. Its
    // size must match the published list.
    const auto snapshot = state->snapshots().loadAs(QStringLiteral("marketOrders"), CharacterID, [](const auto &payload) {
        return records::recordsFromJson<records::EVEMarketOrder>(payload);
    });
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->size(), 5u);

    // A failed history keeps the previous list and snapshot and is reported once.
    server.clearRoutes();
    // The open list now answers empty and the history answers 500. The expected 5 rows show that
    // the empty open list does not replace the earlier result when the history fails.
    server.pagedGet(OrdersPath, QList<QByteArray>{"[]"});
    server.get(HistoryPath, FakeResponse::error(500));
    run(app.loadMarketOrders(character()));
    EXPECT_EQ(app.marketOrders.get().value(CharacterID).size(), 5u);
    EXPECT_EQ(app.characterFailureCounts.get().value(CharacterID), 1);
}

TEST_F(SyncTest, MiningLedgerMergesIntoTheStoredDays)
{
    app::AppState &app = start();
    loadStaticData(PlaceRows);
    using Row = storage::PersistentStore::MiningRecord;
    // Seeds two stored days for Jita Veldspar, April 20 with 500 and May 1 with 100. The fields
    // are date, system id, type id and quantity.
    app.persistentStore().upsertMiningLedger({Row{"2024-04-20", 30000142, 1230, 500}, Row{"2024-05-01", 30000142, 1230, 100}},
                                             CharacterID);
    // Two pages. The first reports May 1 in Jita (250, over the stored 100) and in Perimeter. The
    // second reports May 2 in a system and type missing from static data.
    server.pagedGet(MiningPath, QList<QByteArray>{
        R"([{"date":"2024-05-01","quantity":250,"solar_system_id":30000142,"type_id":1230},
            {"date":"2024-05-01","quantity":40,"solar_system_id":30000144,"type_id":1230}])",
        R"([{"date":"2024-05-02","quantity":7,"solar_system_id":30000999,"type_id":45490}])"});

    run(app.loadMiningLedger(character()));

    const auto ledger = app.miningLedger.get().value(CharacterID);
    // The count is 4: April 20 kept, May 1 in Jita merged, May 1 in Perimeter, and May 2.
    ASSERT_EQ(ledger.size(), 4u);
    // Entries are compared as UTC midnights, so April 20 is may1.addDays(-11).
    const QDateTime may1(QDate(2024, 5, 1), QTime(0, 0), Qt::UTC);
    const struct {
        const char *why;
        QDateTime date;
        QString system;
        QString type;
        qint64 quantity;
        double volume;
    } cases[] = {
        {"a new day of an unknown ore in an unknown system", may1.addDays(1), "Unknown System", "Unknown Type", 7, 0},
        {"a stored day takes the reported quantity", may1, "Jita", "Veldspar", 250, 0.1},
        {"the same day and ore in another system is its own entry", may1, "Perimeter", "Veldspar", 40, 0.1},
        {"a day the API no longer reports stays", may1.addDays(-11), "Jita", "Veldspar", 500, 0.1},
    };
    EXPECT_EQ(ledger.front().date, may1.addDays(1)) << "newest day first";
    EXPECT_EQ(ledger.back().date, may1.addDays(-11));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // Matches on date and system name, because the two May 1 entries share the ore and differ
        // only by system.
        const auto entry = std::find_if(ledger.cbegin(), ledger.cend(), [&c](const records::EVEMiningEntry &e) {
            return e.date == c.date && e.solarSystemName == c.system;
        });
        ASSERT_NE(entry, ledger.cend());
        EXPECT_EQ(entry->typeName, c.type);
        EXPECT_EQ(entry->quantity, c.quantity);
        EXPECT_DOUBLE_EQ(entry->volumePerUnit, c.volume);
    }
    // Every page request, not just the first, must carry this header.
    for (const auto &request : server.requestsTo(MiningPath))
        EXPECT_EQ(request.header("X-Compatibility-Date"), QByteArray("2025-12-16"));

    // A failed fetch keeps showing the stored ledger.
    server.clearRoutes();
    server.get(MiningPath, FakeResponse::error(500));
    run(app.loadMiningLedger(character()));
    EXPECT_EQ(app.miningLedger.get().value(CharacterID).size(), 4u);
    // The default of true makes this fail unless the load stored the flag for the character and
    // cleared it after the failure.
    EXPECT_FALSE(app.isLoadingMining.get().value(CharacterID, true));
}

// For each load, the answer is held until the request has arrived. The character is removed while
// the load waits, and only then is the answer released. Neither memory nor storage may gain data,
// and no failure may be counted.
TEST_F(SyncTest, ACharacterRemovedDuringALoadGetsNothingBack)
{
    start();
    const struct {
        const char *why;
        QString path;
        QByteArray body;
        // The load starts one load on the current state. kept reports whether anything for the
        // character reached memory or the store.
        std::function<QCoro::Task<>()> load;
        std::function<bool()> kept;
    } cases[] = {
        {"assets", characterPath(QStringLiteral("/assets/")),
         R"([{"item_id":1,"type_id":34,"location_id":60003760,"location_type":"station","location_flag":"Hangar","quantity":1,"is_singleton":false}])",
         [this] { return state->loadAssets(character()); },
         [this] { return state->assets.get().contains(CharacterID) || !state->persistentStore().assets(CharacterID).value().empty(); }},
        {"contracts", characterPath(QStringLiteral("/contracts/")),
         R"([{"contract_id":1,"type":"courier","status":"outstanding","issuer_id":5,"assignee_id":0,"acceptor_id":0,"date_issued":"2026-04-01T10:00:00Z","date_expired":"2026-04-15T10:00:00Z","availability":"personal","for_corporation":false}])",
         [this] { return state->loadContracts(character()); },
         [this] { return state->contracts.get().contains(CharacterID) || !state->persistentStore().contracts(CharacterID).value().empty(); }},
        {"market orders", characterPath(QStringLiteral("/orders/")), "[" + orderJson(1, 60003760, "2026-04-01T10:00:00Z") + "]",
         [this] { return state->loadMarketOrders(character()); },
         [this] {
             return state->marketOrders.get().contains(CharacterID) || snapshotExists(QStringLiteral("marketOrders"));
         }},
        {"mining ledger", characterPath(QStringLiteral("/mining/")),
         R"([{"date":"2024-05-01","quantity":250,"solar_system_id":30000142,"type_id":1230}])",
         [this] { return state->loadMiningLedger(character()); },
         [this] { return state->miningLedger.get().contains(CharacterID) || !state->persistentStore().miningLedger(CharacterID).value().empty(); }},
    };
    // Only the market-orders case reaches the history route, which answers an empty list so that
    // case depends only on the held open-orders answer.
    server.pagedGet(characterPath(QStringLiteral("/orders/history/")), QList<QByteArray>{"[]"});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        server.clearLog();
        const testsupport::AnswerHold answer;
        server.get(c.path, FakeResponse::json(c.body).heldBy(answer));
        auto loading = c.load();
        // Removal comes after the request is seen, so it happens while the load is suspended on
        // its answer.
        ASSERT_TRUE(server.waitForRequests(1, c.path));
        state->removeCharacter(character());
        answer.release();
        // run drives the released load to its end, past the point where it would publish.
        run(std::move(loading));
        EXPECT_FALSE(c.kept());
        EXPECT_FALSE(state->characterFailureCounts.get().contains(CharacterID));
        // Sign the character in again for the next case.
        state.reset();
        start();
    }
}

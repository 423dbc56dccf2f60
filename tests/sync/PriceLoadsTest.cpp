/*
 * Tests the price loads. Mining prices value each ore through its materials' mid prices. Market
 * prices take custom capital-hull overrides from settings. The tests also cover empty or failed
 * answers, callers joining a running load, the aggregate CSV source, and destroying the state
 * while a load waits. Helpers serve order-book answers per type and side, count those requests,
 * and read the shared "prices" snapshot back. The price source is chosen through QSettings before
 * start().
 */
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

#include "records/SnapshotRecords.h"
#include "common/Observation.h"
#include "storage/SnapshotStore.h"
#include "support/StaticDataFiles.h"
#include "sync/SyncFixture.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace price_loads_test {

using namespace std::chrono_literals;
using synctest::SyncTest;
using testsupport::FakeResponse;

namespace {

const QString PricesPath = QStringLiteral("/latest/markets/prices/");
// Order-book route for region 10000002. Each request is told apart by its type_id and order_type
// query values.
const QString OrdersPath = QStringLiteral("/latest/markets/10000002/orders/");

// Best buy and best sell of one type at the trade hub; orders elsewhere do not count.
void serveMidPrice(testsupport::FakeServer &server, qint64 typeID, double buy, double sell)
{
    const QString type = QString::number(typeID);
    // The buy side answers two orders: the given price at 60003760, and ten times it at 60008494.
    // With buy 4 and sell 6 the expected mid price is (4 + 6) / 2 = 5, so the dearer buy order
    // elsewhere must be ignored.
    server.get(OrdersPath,
               FakeResponse::json(QStringLiteral(R"([{"price":%1,"location_id":60003760},{"price":%2,"location_id":60008494}])")
                                      .arg(buy)
                                      .arg(buy * 10)
                                      .toUtf8()),
               {{QStringLiteral("type_id"), type}, {QStringLiteral("order_type"), QStringLiteral("buy")}});
    server.get(OrdersPath, FakeResponse::json(QStringLiteral(R"([{"price":%1,"location_id":60003760}])").arg(sell).toUtf8()),
               {{QStringLiteral("type_id"), type}, {QStringLiteral("order_type"), QStringLiteral("sell")}});
}

// Each matching request adds 1, because the bool from the && converts to 0 or 1.
qsizetype orderRequests(const testsupport::FakeServer &server, qint64 typeID, const char *side)
{
    qsizetype count = 0;
    for (const auto &request : server.requestsTo(OrdersPath))
        count += request.queryValue(QStringLiteral("type_id")) == QString::number(typeID)
            && request.queryValue(QStringLiteral("order_type")) == QLatin1String(side);
    return count;
}

// The prices snapshot is global, so it is loaded with no character key. The result is empty when
// no file was written.
std::optional<records::PricesSnapshot> storedPrices(const storage::SnapshotStore &files)
{
    return files.loadAs(QStringLiteral("prices"), std::nullopt, &records::PricesSnapshot::fromJson);
}

// The last invTypes column is the portion size: 100 for Veldspar, 0 for Scordite. Omber yields
// only Pyerite, and Pyroxeres yields Tritanium and Pyerite.
constexpr std::string_view OreRows = R"(
INSERT INTO invGroups VALUES (450, 'Veldspar', 25, 1), (18, 'Mineral', 4, 1);
INSERT INTO invTypes VALUES (1230, 'Veldspar', 450, 1, 0.1, 100), (1228, 'Scordite', 450, 1, 0.15, 0),
                            (1224, 'Pyroxeres', 450, 1, 0.3, 100), (1226, 'Omber', 450, 1, 0.6, 100),
                            (34, 'Tritanium', 18, 1, 0.01, 1), (35, 'Pyerite', 18, 1, 0.01, 1),
                            (36, 'Mexallon', 18, 1, 0.01, 1);
INSERT INTO invTypeMaterials VALUES (1230, 34, 400), (1228, 34, 10), (1224, 34, 100), (1224, 35, 50), (1226, 35, 10);
)";

} // namespace

TEST_F(SyncTest, MiningPricesValueOreThroughItsMaterials)
{
    app::AppState &app = start();
    loadStaticData(OreRows);
    serveMidPrice(server, 34, 4, 6); // mid price 5
    // Pyerite and Mexallon have no order at the hub: the API answers 404 for them.

    run(app.loadMiningPrices({1230, 1228, 1224, 1226, 34, 36}));

    const auto &prices = app.miningMarketPrices.get();
    // Veldspar: 400 × 0.8736 × 5 / 100 = 17.472. Scordite's portion of 0 counts as 1, giving 10 ×
    // 0.8736 × 5 = 43.68. Pyroxeres counts only its Tritanium, 100 × 0.8736 × 5 / 100 = 4.368, and
    // its unpriced Pyerite adds nothing.
    const struct {
        const char *why;
        qint64 typeID;
        std::optional<double> price;
    } cases[] = {
        {"400 units x 0.8736 x 5 ISK over a portion of 100", 1230, 17.472},
        {"a portion of 0 divides by 1", 1228, 10 * 0.8736 * 5},
        {"only the priced material counts", 1224, 100 * 0.8736 * 5 / 100},
        {"no material priced: no entry", 1226, std::nullopt},
        {"a direct type takes its mid price", 34, 5.0},
        {"a direct type without orders: no entry", 36, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        if (c.price)
            EXPECT_NEAR(prices.value(c.typeID, -1), *c.price, 1e-9);
        else
            EXPECT_FALSE(prices.contains(c.typeID));
    }
    // Tritanium is both a requested type and a material of three ores. It still costs one request
    // per side.
    EXPECT_EQ(orderRequests(server, 34, "buy"), 1) << "a material that is also a direct type is queried once";
    EXPECT_EQ(orderRequests(server, 34, "sell"), 1);
    EXPECT_FALSE(app.isLoadingMiningPrices.get());
    const auto snapshot = storedPrices(app.snapshots());
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->mining, prices);
}

TEST_F(SyncTest, MiningPricesSkipWhatIsPricedAndDropASecondLoad)
{
    app::AppState &app = start();
    loadStaticData(OreRows);
    // Type 34 is already priced, so the next load finds nothing missing.
    app.miningMarketPrices.set({{34, 5.0}});

    int flagWrites = 0;
    // The watcher reads the loading flag, so it runs again whenever the flag changes. A count that
    // stays at 1 means the flag was never written.
    common::Observer watcher([&] {
        (void)app.isLoadingMiningPrices.get();
        ++flagWrites;
    });
    run(app.loadMiningPrices({34}));
    run(app.loadMiningPrices({}));
    // Lets any queued observer notification run before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(flagWrites, 1) << "nothing missing: the flag is not touched";
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_FALSE(storedPrices(app.snapshots())) << "and no snapshot is written";

    // A load held up by a pending answer drops a second one, even for other types.
    const testsupport::AnswerHold orders;
    // The held answer keeps the first load suspended, and the loading flag set, while the second
    // load is tried.
    server.get(OrdersPath, FakeResponse::json("[]").heldBy(orders));
    auto first = app.loadMiningPrices({36});
    auto second = app.loadMiningPrices({35});
    EXPECT_TRUE(second.isReady());
    EXPECT_TRUE(app.isLoadingMiningPrices.get());
    orders.release();
    run(std::move(first));
    // The second load, for type 35, returned at once without queuing, so no request for 35 was
    // ever made.
    EXPECT_EQ(orderRequests(server, 35, "buy"), 0);
    EXPECT_EQ(orderRequests(server, 36, "buy"), 1);
    EXPECT_FALSE(app.isLoadingMiningPrices.get());
}

TEST_F(SyncTest, CustomCapitalPricesReplaceOrAddHullPrices)
{
    app::AppState &app = start();
    loadStaticData(R"(
INSERT INTO invGroups VALUES (30, 'Titan', 6, 1), (659, 'Supercarrier', 6, 1);
INSERT INTO invTypes VALUES (11567, 'Avatar', 30, 1, 1, 1), (671, 'Erebus', 30, 1, 1, 1),
                            (99671, 'Erebus', 30, 0, 1, 1), (23919, 'Aeon', 659, 1, 1, 1),
                            (22852, 'Hel', 659, 1, 1, 1), (23913, 'Nyx', 659, 1, 1, 1);
)");
    // Aeon carries only average_price, the others adjusted_price. Type 34 checks that non-hull
    // types pass through.
    server.get(PricesPath, FakeResponse::json(R"([{"type_id":11567,"adjusted_price":7e10},{"type_id":23919,"average_price":2e10},
                                                 {"type_id":22852,"adjusted_price":2.5e10},{"type_id":34,"adjusted_price":5}])"));
    // Overrides are keyed by the hull's name, not its type ID. That is why the two types named
    // Erebus compete for the one setting.
    QSettings settings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere"));
    settings.setValue(QStringLiteral("customCapitalPrice_Avatar"), 9e10);
    settings.setValue(QStringLiteral("customCapitalPrice_Erebus"), 8e10);
    settings.setValue(QStringLiteral("customCapitalPrice_Aeon"), 0.0);
    settings.setValue(QStringLiteral("customCapitalPrice_Hel"), -1.0);
    settings.sync();

    run(app.loadMarketPrices());

    const auto &asset = app.assetMarketPrices.get();
    const auto &raw = app.rawMarketPrices.get();
    const struct {
        const char *why;
        qint64 typeID;
        std::optional<double> asset;
        std::optional<double> raw;
    } cases[] = {
        {"a custom price replaces the market price", 11567, 9e10, 7e10},
        {"a hull the market lacks gets the custom price; the lowest ID owns a shared name", 671, 8e10, std::nullopt},
        {"the later type of that name gets nothing", 99671, std::nullopt, std::nullopt},
        {"a custom price of 0 keeps the average price", 23919, 2e10, 2e10},
        {"a negative custom price keeps the market price", 22852, 2.5e10, 2.5e10},
        {"no setting and no market price", 23913, std::nullopt, std::nullopt},
        {"other types pass through", 34, 5.0, 5.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(asset.contains(c.typeID) ? std::optional(asset.value(c.typeID)) : std::nullopt, c.asset);
        EXPECT_EQ(raw.contains(c.typeID) ? std::optional(raw.value(c.typeID)) : std::nullopt, c.raw);
    }
    const auto snapshot = storedPrices(app.snapshots());
    ASSERT_TRUE(snapshot);
    // A restart that reads this snapshot gets market prices and must apply the overrides again.
    EXPECT_EQ(snapshot->asset, raw) << "the snapshot keeps the market prices, not the custom ones";
    EXPECT_FALSE(app.isLoadingAssetPrices.get());
}

TEST_F(SyncTest, AFailedOrEmptyPriceAnswerKeepsThePreviousPrices)
{
    app::AppState &app = start();
    const QHash<qint64, double> before{{34, 5.0}};
    app.rawMarketPrices.set(before);
    app.assetMarketPrices.set(before);

    const struct {
        const char *why;
        FakeResponse answer;
        bool snapshotWritten;
    } cases[] = {
        {"an empty list would value every asset at 0", FakeResponse::json("[]"), true},
        {"only prices above 0 count, so this is empty too", FakeResponse::json(R"([{"type_id":35,"adjusted_price":0}])"), true},
        {"a failure is silent and writes nothing", FakeResponse::error(503), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // Flushing and then deleting the file makes a snapshot written by this case detectable,
        // and not confused with the previous case's file.
        app.snapshots().flush();
        QFile::remove(app.snapshots().fileName(QStringLiteral("prices")));
        server.clearRoutes();
        server.get(PricesPath, c.answer);
        run(app.loadMarketPrices());
        // Neither the empty list nor an answer with only zero prices replaces the held prices,
        // although both still write a snapshot.
        EXPECT_EQ(app.rawMarketPrices.get(), before);
        EXPECT_EQ(app.assetMarketPrices.get(), before);
        EXPECT_EQ(storedPrices(app.snapshots()).has_value(), c.snapshotWritten);
        EXPECT_FALSE(app.isLoadingAssetPrices.get());
        EXPECT_TRUE(app.characterErrors.get().isEmpty());
    }
}

TEST_F(SyncTest, CallersThatNeedPricesJoinTheRunningLoad)
{
    app::AppState &app = start();
    const testsupport::AnswerHold prices;
    server.get(PricesPath, FakeResponse::json(R"([{"type_id":34,"adjusted_price":5}])").heldBy(prices));

    // The held answer keeps this load running while the other callers are tried.
    auto first = app.loadMarketPrices();
    auto dropped = app.loadMarketPrices();
    EXPECT_TRUE(dropped.isReady()) << "a second start is not queued";
    EXPECT_TRUE(app.isLoadingAssetPrices.get());

    // Valuing a killmail needs the prices: it waits for the running load instead of
    // valuing at 0.
    auto joining = app.ensureMarketPrices();
    prices.release();
    run(std::move(joining));
    EXPECT_EQ(app.assetMarketPrices.get().value(34), 5.0);
    EXPECT_EQ(server.requestsTo(PricesPath).size(), 1u);
    // The first load resolved with the same answer. Running it here just finishes its coroutine.
    run(std::move(first));

    // With nothing running it starts a load of its own.
    run(app.ensureMarketPrices());
    EXPECT_EQ(server.requestsTo(PricesPath).size(), 2u);
    EXPECT_FALSE(app.isLoadingAssetPrices.get());

    // In demo mode both entry points return without any request.
    app.isDemoMode.set(true);
    run(app.ensureMarketPrices());
    run(app.loadMarketPrices());
    EXPECT_EQ(server.requestsTo(PricesPath).size(), 2u) << "demo mode loads nothing";
}

TEST_F(SyncTest, TheAggregateSourceServesBothLoads)
{
    // The source must be set before start(), which creates the state that reads it.
    QSettings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere")).setValue(QStringLiteral("priceSource"), QStringLiteral("fuzzwork"));
    app::AppState &app = start();
    loadStaticData(OreRows);
    // Builds one CSV row. The first column is region|type|is-buy. The ninth value is the
    // fivepercent column that the test varies. For type 34, the 4 buy and 6 sell percentiles give
    // (4 + 6) / 2 = 5.
    const auto line = [](int type, bool buy, const char *percentile) {
        return QByteArray("10000002|") + QByteArray::number(type) + (buy ? "|true" : "|false") + ",1,2,3,4,5,6,7,"
            + percentile + ",9\n";
    };
    const QByteArray csv = "what,weightedaverage,maxval,minval,stddev,median,volume,numorders,fivepercent,orderSet\n"
        + line(34, true, "4") + line(34, false, "6") + line(35, true, "0");
    FakeResponse aggregate{200, {}, testsupport::gzipBytes(csv)};
    aggregate.withHeader("ETag", "\"v1\"").withHeader("Last-Modified", "Wed, 29 Apr 2026 23:30:00 GMT");
    server.get(QStringLiteral("/aggregatecsv.csv.gz"), aggregate);

    run(app.loadMarketPrices());
    EXPECT_EQ(app.rawMarketPrices.get(), (QHash<qint64, double>{{34, 5.0}}));
    EXPECT_EQ(app.assetMarketPrices.get(), app.rawMarketPrices.get());

    // The aggregate answer from the market-price load also values ores. Veldspar gets the same
    // 17.472 as through the order-book route, and no API request is made.
    run(app.loadMiningPrices({1230, 1226}));
    EXPECT_NEAR(app.miningMarketPrices.get().value(1230), 17.472, 1e-9);
    EXPECT_FALSE(app.miningMarketPrices.get().contains(1226)) << "a percentile of 0 is no price";
    EXPECT_TRUE(server.requestsTo(QStringLiteral("/latest/markets/prices/")).empty());
    EXPECT_TRUE(server.requestsTo(OrdersPath).empty());
}

// Quitting while a price load waits for its answers: the state's services end the
// requests as they go, and the load must give up without touching what is left of
// the state, on either price source.
TEST_F(SyncTest, APriceLoadWaitingWhenTheStateIsDestroyedEndsQuietly)
{
    const QString AggregatePath = QStringLiteral("/aggregatecsv.csv.gz");
    const struct {
        const char *why;
        bool aggregate;
        QString path;
        std::function<QCoro::Task<>(app::AppState &)> load;
    } cases[] = {
        {"mining prices from the API's orders", false, OrdersPath,
         [](app::AppState &app) { return app.loadMiningPrices({1230, 34}); }},
        {"mining prices from the aggregate", true, AggregatePath,
         [](app::AppState &app) { return app.loadMiningPrices({1230, 34}); }},
        {"market prices from the API", false, PricesPath, [](app::AppState &app) { return app.loadMarketPrices(); }},
        {"market prices from the aggregate", true, AggregatePath,
         [](app::AppState &app) { return app.loadMarketPrices(); }},
        {"a caller joining the market-price load", false, PricesPath,
         [](app::AppState &app) { return app.ensureMarketPrices(); }},
    };
    // Static data is inserted into the first state only. Each later state reloads the same
    // database through loadDatabase().
    bool first = true;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        QSettings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere"))
            .setValue(QStringLiteral("priceSource"), c.aggregate ? QStringLiteral("fuzzwork") : QStringLiteral("esi"));
        app::AppState &app = start();
        if (std::exchange(first, false))
            loadStaticData(OreRows);
        else
            ASSERT_TRUE(app.sde().loadDatabase());
        server.clearRoutes();
        server.clearLog();
        // Held until the server stops: the answer never comes while the state lives.
        server.route("GET", c.path, FakeResponse::json("[]").heldBy(testsupport::AnswerHold()));
        QCoro::Task<> loading = c.load(app);
        ASSERT_TRUE(server.waitForRequests(1, c.path));
        // Destroys the state while the load is suspended on its request.
        state.reset();
        // The load must reach its end on its own once the state's services have ended the request.
        EXPECT_TRUE(synctest::waitUntil([&loading] { return loading.isReady(); }));
    }
}

} // namespace price_loads_test

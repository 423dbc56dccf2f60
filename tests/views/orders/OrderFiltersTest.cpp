/*
 * Checks the pure helpers behind the market order list: the state filter's options and titles,
 * parsing a side, filtering by side, state and search text, the start-up state choice, the count
 * label, and each row's expiry line, total flag and side tag. Every test builds plain order
 * records through one helper, changes a field or two and compares the result with a fixed
 * expectation. Most checks run from case tables under SCOPED_TRACE, so a failing row names itself.
 */
#include "views/orders/OrderFilters.h"
#include "views/orders/MarketOrderRow.h"

#include <limits>

#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

// Named, so that these names cannot meet another test file's in one unity batch.
namespace order_filters_test {

using namespace views::orders;

namespace {

// Builds an order that differs from the others only in id, state, side and type; location, region,
// price and volumes are shared, so each search case turns on the fields it sets.
records::EVEMarketOrder order(qint64 id, const char *state, bool buy, const char *type = "Tritanium")
{
    records::EVEMarketOrder o;
    o.id = id;
    o.state = QString::fromUtf8(state);
    o.isBuyOrder = buy;
    o.typeName = QString::fromUtf8(type);
    o.locationName = QStringLiteral("Jita IV - Moon 4");
    o.regionName = QStringLiteral("The Forge");
    o.price = 5.5;
    o.volumeTotal = 10;
    o.volumeRemain = 10;
    return o;
}

// Reduces filtered orders to their ids, so one vector equality checks both which orders survive
// and their order.
std::vector<qint64> ids(const std::vector<records::EVEMarketOrder> &orders)
{
    std::vector<qint64> out;
    for (const auto &o : orders)
        out.push_back(o.id);
    return out;
}

} // namespace

TEST(OrderFilters, StateOptionsAndTitles)
{
    // Options are the distinct states with a capital first letter, sorted, after a leading "All":
    // the two raw "active" orders give one "Active".
    EXPECT_EQ(stateOptions({order(1, "expired", false), order(2, "active", true), order(3, "cancelled", false),
                            order(4, "active", false)}),
              (QStringList{"All", "Active", "Cancelled", "Expired"}));
    // Only the first letter is raised; the underscore and the rest stay as stored.
    EXPECT_EQ(stateOptions({order(1, "partially_filled", false)}), (QStringList{"All", "Partially_filled"}));
    // With no orders only "All" is left to choose.
    EXPECT_EQ(stateOptions({}), QStringList{"All"});
    // Only "All" gets a longer title; any other text is returned unchanged.
    EXPECT_EQ(stateTitle(QStringLiteral("All")), QStringLiteral("All States"));
    EXPECT_EQ(stateTitle(QStringLiteral("Gone")), QStringLiteral("Gone")) << "a stale filter keeps its title";
    EXPECT_EQ(orderSideFromText(QStringLiteral("Buy")), OrderSide::Buy);
    // Parsing is exact: lower-case "buy" gives no side at all.
    EXPECT_EQ(orderSideFromText(QStringLiteral("buy")), std::nullopt);
}

TEST(OrderFilters, SideStateAndSearchKeepStoredOrder)
{
    // Order 5 alone has another region, so a region-only search can be told apart from a location
    // match.
    auto region = order(5, "active", false, "Pyerite");
    region.regionName = QStringLiteral("Domain");
    // Stored order is 3, 1, 5, 2, not sorted by id, so each expected list shows that filtering
    // keeps it; order 2's state has a capital and the "Active" case still keeps it beside the raw
    // "active" ones.
    const std::vector<records::EVEMarketOrder> orders{order(3, "active", true), order(1, "expired", false),
                                                      region, order(2, "Active", false, "Mexallon")};
    // Search is a case-insensitive substring test over type, location and region, not over price
    // or id, and the text is used as typed: " iv" matches every order through the shared location,
    // while "tritanium " with its trailing blank matches none.
    const struct {
        const char *why;
        OrderSide side;
        const char *state;
        const char *search;
        std::vector<qint64> ids;
    } cases[] = {
        {"everything, stored order", OrderSide::All, "All", "", {3, 1, 5, 2}},
        {"sell drops buys", OrderSide::Sell, "All", "", {1, 5, 2}},
        {"buy drops sells", OrderSide::Buy, "All", "", {3}},
        {"state by display name", OrderSide::All, "Active", "", {3, 5, 2}},
        {"stale state", OrderSide::All, "Gone", "", {}},
        {"upper-case type", OrderSide::All, "All", "PYER", {5}},
        {"region only", OrderSide::All, "All", "domain", {5}},
        {"price finds nothing", OrderSide::All, "All", "5.5", {}},
        {"id finds nothing", OrderSide::All, "All", "3", {}},
        {"untrimmed blank", OrderSide::All, "All", " iv", {3, 1, 5, 2}},
        {"trailing blank kept", OrderSide::All, "All", "tritanium ", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(ids(filterOrders(orders, c.side, QString::fromUtf8(c.state), QString::fromUtf8(c.search))), c.ids);
    }
}

TEST(OrderFilters, StartUpRuleAndCount)
{
    // The rule moves the filter from "All" to "Active" only when some order's raw state is exactly
    // lower-case "active"; a chosen filter stays, and an empty list changes nothing.
    const struct {
        const char *why;
        std::vector<records::EVEMarketOrder> orders;
        const char *before;
        const char *after;
    } cases[] = {
        {"a raw active order", {order(1, "expired", false), order(2, "active", true)}, "All", "Active"},
        {"all cancelled or expired", {order(1, "expired", false), order(2, "cancelled", true)}, "All", "All"},
        {"capital Active is not active", {order(1, "Active", false)}, "All", "All"},
        {"a chosen state stays", {order(2, "active", true)}, "Expired", "Expired"},
        {"nothing stored", {}, "All", "All"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(startupStateFilter(c.orders, QString::fromUtf8(c.before)), QString::fromUtf8(c.after));
    }
    // The count is grouped by the default locale, so that locale is pinned to US English first.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(orderCountText(1234), QStringLiteral("1,234 orders"));
}

TEST(MarketOrderRow, ExpiryLineTotalAndTag)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // A fixed UTC instant keeps the expiry arithmetic independent of the machine's clock and zone.
    const QDateTime now(QDate(2025, 3, 1), QTime(12, 0), QTimeZone::utc());
    auto o = order(1, "active", true);
    o.issued = now.addDays(-1);
    o.duration = 1; // expires exactly now
    // Issued one day before now for one day, the expiry equals now, which already counts as
    // expired.
    EXPECT_EQ(expiryLine(o, now, english), QStringLiteral("Expired"));
    // One second later the expiry is 12:00:01 on the first of March, still ahead, so the line
    // names its date in the English locale passed in.
    o.issued = now.addDays(-1).addSecs(1);
    EXPECT_TRUE(expiryLine(o, now, english).startsWith(QStringLiteral("Expires Mar ")));
    EXPECT_FALSE(expiryLine(o, now, english).contains(QStringLiteral("Expired")));
    // The largest qint64 duration is the overflow edge of the issued-plus-days sum.
    o.duration = std::numeric_limits<qint64>::max();
    EXPECT_TRUE(expiryLine(o, now, english).startsWith(QStringLiteral("Expires "))) << "overflow means far ahead";

    // With ten ordered in all, a remainder of 0 or 1 hides the total and 2 or more shows it.
    for (const auto &[remain, shows] : {std::pair{0, false}, std::pair{1, false}, std::pair{2, true}, std::pair{500, true}}) {
        o.volumeRemain = remain;
        EXPECT_EQ(showsTotal(o), shows) << remain;
    }
    // The tag follows only isBuyOrder: the same order flips from Buy to Sell.
    EXPECT_EQ(sideTag(o), QStringLiteral("Buy"));
    o.isBuyOrder = false;
    EXPECT_EQ(sideTag(o), QStringLiteral("Sell"));
}

} // namespace order_filters_test

/*
 * Tests the plain functions behind the global orders tab. allOrders merges the characters' and the
 * corporation's stored orders into tagged entries, newest first. filteredOrders narrows pointers
 * to those entries by owner, side, state and search text, and availableStates lists the state
 * choices. Small helpers give the owner label, the count text, the content mode and the icon-only
 * width cutoff. The fixture builds two pilots' orders and one corporation's orders around a fixed
 * time, so every expected order of ids is exact.
 */
#include "views/global/GlobalOrdersData.h"

#include <QLocale>

#include <gtest/gtest.h>

#include "GlobalTestParts.h"
#include "views/kit/FilterBar.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace global_orders_data_test {

using namespace global;
using globaltest::pilot;
using globaltest::texts;
using views::orders::OrderSide;


// A fixed instant keeps the issue times, and so the newest-first order, the same on every run.
const QDateTime T0(QDate(2026, 5, 14), QTime(12, 0), Qt::UTC);

// Every order gets the same location and region, so searches for "moon" or "forge" match all of
// them.
records::EVEMarketOrder order(qint64 id, const char *state, bool buy, int minutes, const char *type = "Tritanium")
{
    records::EVEMarketOrder o;
    o.id = id;
    o.state = QString::fromUtf8(state);
    o.isBuyOrder = buy;
    o.issued = T0.addSecs(minutes * 60);
    o.typeName = QString::fromUtf8(type);
    o.locationName = QStringLiteral("Jita IV - Moon 4");
    o.regionName = QStringLiteral("The Forge");
    return o;
}

// The ids take the form "owner-order", for example "2-22" for order 22 of owner 2.
std::vector<QString> ids(const std::vector<TaggedOrder> &pairs)
{
    std::vector<QString> out;
    for (const auto &pair : pairs)
        out.push_back(pair.id());
    return out;
}

// The orders of `all` that filteredOrders keeps, as values.
std::vector<TaggedOrder> kept(const std::vector<TaggedOrder> &all, qint64 ownerFilter, const OrderFilter &filter)
{
    // filteredOrders works on pointers into `all`, so `all` must outlive the call; the kept
    // entries are copied out before returning.
    OrderRefs merged;
    for (const TaggedOrder &pair : all)
        merged.push_back(&pair);
    std::vector<TaggedOrder> out;
    for (const TaggedOrder *pair : filteredOrders(merged, ownerFilter, filter))
        out.push_back(*pair);
    return out;
}

class GlobalOrders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fixed US English locale makes orderCountText group thousands with a comma, as in
        // "1,200 orders".
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        corporation.id = 98;
        corporation.name = QStringLiteral("Ore & Sons");
        // Issue offsets in minutes: order 11 at +5, 12 at 0, 21 at 0, 22 at +10, and the
        // corporation's 31 at 0.
        stored = {{1, {order(11, "active", false, 5), order(12, "expired", true, 0, "Pyerite")}},
                  {2, {order(21, "cancelled", false, 0), order(22, "active", false, 10)}}};
        corpStored = {{98, {order(31, "active", true, 0, "Mexallon")}}};
        all = allOrders(owners, stored, {corporation}, corpStored);
    }

    std::vector<records::EVECharacter> owners{pilot(1, "Aria"), pilot(2, "Brin")};
    records::EVECorporation corporation;
    OrdersByOwner stored;
    OrdersByOwner corpStored;
    std::vector<TaggedOrder> all;
};


TEST_F(GlobalOrders, MergedNewestFirstWithTiesInOwnerOrder)
{
    // Trace: 22 (+10) comes first, then 11 (+5); the three orders issued at T0 follow in owner
    // order: pilot 1's 12, pilot 2's 21, and the corporation's 31 last.
    EXPECT_EQ(ids(all), (std::vector<QString>{"2-22", "1-11", "1-12", "2-21", "98-31"}));
    // The corporation enters the list as a character entry that carries its name and is flagged
    // isCorporation.
    EXPECT_EQ(all.back().character->name, QStringLiteral("Ore & Sons"));
    EXPECT_TRUE(all.back().character->isCorporation.value_or(false));
    EXPECT_TRUE(allOrders({}, {}, {}, {}).empty());
}

TEST_F(GlobalOrders, FiltersAndSearch)
{
    const struct {
        const char *why;
        qint64 ownerFilter;
        OrderFilter filter;
        std::vector<QString> shown;
    } cases[] = {
        {"everything", 0, {}, {"2-22", "1-11", "1-12", "2-21", "98-31"}},
        {"one owner", 1, {}, {"1-11", "1-12"}},
        {"a corporation through its entry", 98, {}, {"98-31"}},
        {"an unknown owner keeps filtering", 5, {}, {}},
        {"sell side", 0, {OrderSide::Sell, AllOption, {}}, {"2-22", "1-11", "2-21"}},
        {"buy side", 0, {OrderSide::Buy, AllOption, {}}, {"1-12", "98-31"}},
        {"state by display name", 0, {OrderSide::All, "Cancelled", {}}, {"2-21"}},
        {"a capitalised search", 0, {OrderSide::All, AllOption, "PYER"}, {"1-12"}},
        {"the owner name", 0, {OrderSide::All, AllOption, "ore &"}, {"98-31"}},
        {"region", 0, {OrderSide::All, AllOption, "forge"}, {"2-22", "1-11", "1-12", "2-21", "98-31"}},
        {"a leading blank needs a blank", 0, {OrderSide::All, AllOption, " moon"}, {"2-22", "1-11", "1-12", "2-21", "98-31"}},
        {"a leading blank that no field has", 0, {OrderSide::All, AllOption, " trit"}, {}},
        {"never the state", 0, {OrderSide::All, AllOption, "expired"}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(ids(kept(all, c.ownerFilter, c.filter)), c.shown);
    }
}

TEST_F(GlobalOrders, StatesFollowTheOwnerOnly)
{
    // After "All", the states come as display names, and here they are alphabetical. Owner 1's
    // orders alone drop "Cancelled", because only owner 2 had a cancelled order.
    EXPECT_EQ(availableStates(all), (QStringList{"All", "Active", "Cancelled", "Expired"}));
    EXPECT_EQ(availableStates(kept(all, 1, {})), (QStringList{"All", "Active", "Expired"}));
    EXPECT_EQ(availableStates({}), QStringList{"All"});
}

TEST_F(GlobalOrders, LabelsContentAndWidth)
{
    auto ownersWithCorp = owners;
    ownersWithCorp.push_back(*all.back().character);
    EXPECT_EQ(ownerFilterLabel(ownersWithCorp, 0), QStringLiteral("All Characters"));
    EXPECT_EQ(ownerFilterLabel(ownersWithCorp, 98), QStringLiteral("Ore & Sons"));
    // An owner id that is not in the list, 77 here, falls back to the all-characters label.
    EXPECT_EQ(ownerFilterLabel(ownersWithCorp, 77), QStringLiteral("All Characters"));
    // The count text keeps the plural even for one order.
    EXPECT_EQ(views::orders::orderCountText(1), QStringLiteral("1 orders"));
    EXPECT_EQ(views::orders::orderCountText(1200), QStringLiteral("1,200 orders"));

    // Of the three flags, List follows whenever the first or the second is true; with both false,
    // the third picks NoResults over NoOrders.
    EXPECT_EQ(ordersContent(false, true, false), OrdersContent::List);
    EXPECT_EQ(ordersContent(false, false, false), OrdersContent::NoOrders);
    EXPECT_EQ(ordersContent(false, false, true), OrdersContent::NoResults);
    EXPECT_EQ(ordersContent(true, false, true), OrdersContent::List);

    // Widths from 1 to 819 give icon-only labels, while 820 and above do not, and neither does a
    // width of 0.
    for (const auto &[width, iconOnly] : std::vector<std::pair<int, bool>>{{0, false}, {819, true}, {820, false}, {1, true}})
        EXPECT_EQ(views::iconOnlyFilterLabels(width), iconOnly) << width;
}

} // namespace global_orders_data_test

/*
 * Checks the market orders screen on the started sync fixture: which page it shows as loading
 * flags and orders change, and how the side and state filters and their compact chips follow. It
 * also covers how showing the view resets the state filter and how rows place their amounts and
 * drop parts as the width shrinks. State changes reach the view asynchronously, so those tests
 * poll with waitUntil. The last test builds a bare list with the order model and row delegate
 * under a fixed clock and reads the painted texts through drawn::textsOf.
 */
#include "views/orders/MarketOrdersView.h"

#include <algorithm>

#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QScrollBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include "sync/SyncFixture.h"
#include "views/kit/DrawnTexts.h"
#include "views/kit/FilterBar.h"
#include "views/orders/MarketOrderRow.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace market_orders_view_test {

using namespace views::orders;
// The fixture's own character, under which every order map here is keyed.
constexpr qint64 Me = synctest::CharacterID;

namespace {

// A Tritanium order issued at noon UTC for 90 days, with 4 of 10 units left at 5.5; only id, state
// and side vary per call.
records::EVEMarketOrder order(qint64 id, const char *state, bool buy)
{
    records::EVEMarketOrder o;
    o.id = id;
    o.state = QString::fromUtf8(state);
    o.isBuyOrder = buy;
    o.typeName = QStringLiteral("Tritanium");
    o.locationName = QStringLiteral("Jita IV - Moon 4");
    o.regionName = QStringLiteral("The Forge");
    o.issued = QDateTime(QDate(2026, 4, 30), QTime(12, 0), Qt::UTC);
    o.duration = 90;
    o.volumeTotal = 10;
    o.volumeRemain = 4;
    o.price = 5.5;
    return o;
}

using MarketOrdersViewTest = synctest::StartedSyncTest;

} // namespace

TEST_F(MarketOrdersViewTest, PanelsFiltersAndCount)
{
    MarketOrdersView view(*state);
    view.setCharacter(me);
    // Before any load flag or data arrives, the view shows its Empty page.
    EXPECT_EQ(view.page(), MarketOrdersView::Page::Empty);
    state->isLoadingMarketOrders.set({{Me, true}});
    ASSERT_TRUE(synctest::waitUntil([&] { return view.page() == MarketOrdersView::Page::Loading; }));

    state->isLoadingMarketOrders.set({{Me, false}});
    // One order in each state, all of them buy orders.
    state->marketOrders.set({{Me, {order(1, "active", true), order(2, "expired", true), order(3, "cancelled", true)}}});
    ASSERT_TRUE(synctest::waitUntil([&] { return view.page() == MarketOrdersView::Page::List; }));
    EXPECT_EQ(view.model()->rowCount(), 3);
    EXPECT_EQ(view.countLabel()->text(), QStringLiteral("3 orders"));
    EXPECT_EQ(view.stateMenuButton()->text(), QStringLiteral("All States"));
    QStringList items;
    for (QAction *action : view.stateMenuButton()->menu()->actions())
        items << action->text();
    // The entries are All States, then the states found in name order rather than the order the
    // orders arrived in.
    EXPECT_EQ(items, (QStringList{"All States", "Active", "Cancelled", "Expired"}));

    view.setSide(OrderSide::Sell);
    // Every order is a buy order, so Sell leaves nothing to show and the count label hides.
    EXPECT_TRUE(view.showsNoResults()) << "only buy orders";
    EXPECT_FALSE(view.countLabel()->isVisibleTo(&view));
    view.setSide(OrderSide::All);

    // Action 2 is Cancelled in the list checked above.
    view.stateMenuButton()->menu()->actions().at(2)->trigger();
    EXPECT_EQ(view.stateFilter(), QStringLiteral("Cancelled"));
    EXPECT_EQ(view.model()->rowCount(), 1);
    // The cancelled order is gone after a reload: the filter stays, with no results.
    state->marketOrders.set({{Me, {order(1, "active", true)}}});
    ASSERT_TRUE(synctest::waitUntil([&] { return view.showsNoResults(); }));
    EXPECT_EQ(view.stateMenuButton()->text(), QStringLiteral("Cancelled"));

    // In compact mode the wide filter row hides and the chips carry the filters: the state chip is
    // active with its value, and the side chip is inactive because the side is All.
    view.setUseCompactFilters(true);
    EXPECT_FALSE(view.wideRow()->isVisibleTo(&view));
    EXPECT_TRUE(view.stateChip()->isActive());
    EXPECT_EQ(view.stateChip()->title(), QStringLiteral("Cancelled"));
    EXPECT_FALSE(view.sideChip()->isActive());
}

TEST_F(MarketOrdersViewTest, ShowingTurnsAllToActive)
{
    state->marketOrders.set({{Me, {order(1, "expired", false), order(2, "active", true)}}});
    // Demo mode keeps the tab from starting loads, so the orders set here stay as they are.
    state->isDemoMode.set(true); // no loads from the tab
    MarketOrdersView view(*state);
    view.setCharacter(me);
    view.show();
    // On showing, the filter becomes Active, which leaves one of the two orders.
    ASSERT_TRUE(synctest::waitUntil([&] { return view.stateFilter() == QStringLiteral("Active"); }));
    EXPECT_EQ(view.model()->rowCount(), 1);

    // Even after being set to All by hand, the filter goes back to Active once the view is hidden
    // and shown again.
    view.setStateFilter(QStringLiteral("All"));
    view.hide();
    view.show();
    ASSERT_TRUE(synctest::waitUntil([&] { return view.stateFilter() == QStringLiteral("Active"); }))
        << "back to Active on the next showing";
}

TEST_F(MarketOrdersViewTest, RowsFollowTheViewportWhenNarrowedAndScrolled)
{
    state->isDemoMode.set(true); // no loads from the tab
    // A large price and large volumes make the amount texts wide, so narrowing shows where they
    // end up.
    const auto big = [](qint64 id) {
        records::EVEMarketOrder o = order(id, "active", false);
        o.price = 442052353.65;
        o.volumeTotal = 1000;
        o.volumeRemain = 640;
        return o;
    };
    std::vector<records::EVEMarketOrder> six;
    for (qint64 id = 1; id <= 6; ++id)
        six.push_back(big(id));
    state->marketOrders.set({{Me, six}});
    MarketOrdersView view(*state);
    view.setCharacter(me);
    view.resize(1000, 900);
    view.show();
    QListView *list = view.list();
    ASSERT_TRUE(synctest::waitUntil([&] { return view.model()->rowCount() == 6 && list->isVisible(); }));
    // The rows are laid out at this width; resizing alone lays nothing out again.
    list->doItemsLayout();
    // All six rows fit at 900 pixels high, so there is no vertical scroll bar yet.
    ASSERT_FALSE(list->verticalScrollBar()->isVisible());

    // Narrowed, then made lower: the six rows no longer fit, so a vertical bar appears, but
    // nothing may scroll sideways.
    view.resize(700, 900);
    view.resize(700, 400);
    ASSERT_TRUE(synctest::waitUntil([&] { return list->verticalScrollBar()->isVisible(); }));
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0) << "nothing lies beyond the right edge";

    const records::EVEMarketOrder &sample = six.front();
    // The six orders are alike, so one order's formatted price, volume and total match the amount
    // texts of every row.
    const QStringList amounts{sample.formattedPrice(), sample.formattedVolume(), sample.formattedTotal()};
    const QRect viewport = list->viewport()->rect();
    int seen = 0;
    for (const drawn::Text &text : drawn::textsOf(*list->viewport())) {
        if (!amounts.contains(text.text))
            continue;
        ++seen;
        EXPECT_GE(text.rect.left(), viewport.left()) << text.text.toStdString();
        // QRect::right() is one pixel short of left plus width, hence the + 1.
        EXPECT_LE(text.rect.right(), viewport.right() + 1) << text.text.toStdString();
    }
    EXPECT_GE(seen, 3) << "the amounts of the rows on screen are drawn";
}

// Narrowed step by step, a row drops the part that no longer fits together with the
// "·" before it: the region cut to nothing takes its dot along, and so does the expiry,
// which shows whole or not at all.
TEST(MarketOrderRow, APartThatDoesNotFitGoesWithItsSeparator)
{
    records::EVEMarketOrder far = order(1, "active", false);
    // Long type and location names force the row to drop parts as it narrows.
    far.typeName = QStringLiteral("Capital Construction Parts");
    far.locationName = QStringLiteral("Rens VI - Moon 8 - Brutor Tribe Treasury");
    far.regionName = QStringLiteral("Heimatar");
    auto owner = std::make_shared<const records::EVECharacter>([] {
        records::EVECharacter c;
        c.id = 90000001;
        c.name = QStringLiteral("Aria Vell");
        return c;
    }());
    // A fixed clock, so the expiry text is the same at every width and for both passes.
    const QDateTime now(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
    for (const bool withOwner : {false, true}) {
        SCOPED_TRACE(withOwner ? "with its owner's badge" : "alone");
        QListView list;
        auto *model = new MarketOrderListModel(&list);
        list.setModel(model);
        // The delegate gets the same fixed time, so the expiry it draws matches the expiryLine
        // computed here.
        list.setItemDelegate(new MarketOrderRowDelegate(nullptr, [now] { return now; }, &list));
        model->setRows(std::vector<MarketOrderListRow>{{far, withOwner ? owner : nullptr}});
        const QStringList amounts{far.formattedPrice(), far.formattedVolume(), far.formattedTotal()};
        bool regionWent = false;
        const QString expiry = expiryLine(far, now, QLocale());
        bool expiryShown = false;
        bool expiryWent = false;
        // Widths run from 200 to 720 in steps of 4; at each width, the leftmost amount text marks
        // where the right-hand column starts.
        for (int width = 200; width <= 720; width += 4) {
            SCOPED_TRACE(width);
            list.resize(width, 200);
            list.doItemsLayout();
            const std::vector<drawn::Text> texts = drawn::textsOf(*list.viewport());
            qreal column = width;
            bool region = false;
            for (const drawn::Text &text : texts) {
                if (amounts.contains(text.text))
                    column = std::min(column, text.rect.left());
                // Any text starting with the region's first letters counts as the region being
                // shown, whether cut or whole.
                region = region || text.text.startsWith(QStringLiteral("Heim"));
            }
            regionWent = regionWent || !region;
            // The expiry is a date: cut short it reads as another one ("Expires 2…").
            for (const drawn::Text &text : texts) {
                // A text that ends in an ellipsis and whose stem begins the expiry is a shortened
                // expiry, which the test rejects.
                if (text.text != expiry && text.text.endsWith(QChar(0x2026)) && expiry.startsWith(text.text.chopped(1)))
                    ADD_FAILURE() << "\"" << text.text.toStdString() << "\" drawn for \"" << expiry.toStdString() << "\"";
                expiryShown = expiryShown || text.text == expiry;
            }
            // Across the sweep the expiry must be missing at some width and shown whole at
            // another.
            expiryWent = expiryWent || std::none_of(texts.begin(), texts.end(), [&](const drawn::Text &text) {
                             return text.text == expiry;
                         });
            // A separator that ends a line before the amounts column means a part was dropped
            // without its dot.
            for (const drawn::Text &dot : drawn::danglingSeparators(texts, column))
                ADD_FAILURE() << "a \u00B7 ends a line at x " << dot.rect.left();
        }
        EXPECT_TRUE(regionWent) << "the narrowest rows have no room for the region";
        EXPECT_TRUE(expiryShown) << "a wide row shows the expiry";
        EXPECT_TRUE(expiryWent) << "the narrowest rows have no room for the expiry";
    }
}

} // namespace market_orders_view_test

/*
 * Drives the real contracts screen and contract detail sheet against a shared state fixture. The
 * tests change stored contracts, items and bids, let the event loop settle, and check what the
 * widgets show. They cover filtering through the view, refiltering when the data changes in place,
 * and how the detail sheet loads items on each opening and when no loader can succeed. They also
 * check the filter bar's width rule and row heights. Widgets are found by class or object name and
 * read through their label texts.
 */
#include "views/contracts/ContractsView.h"

#include <QLabel>
#include <QListView>
#include <QStyleOptionViewItem>
#include <QMenu>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>

#include "views/contracts/ContractDetailSheet.h"
#include "views/kit/FilterBar.h"
#include "views/kit/PaintedRow.h"
#include "views/kit/ScreenParts.h"
#include "views/wallet/DataScreenFixture.h"
#include "support/WaitUntil.h"

using screentest::DataScreenTest;

namespace {

// Every contract gets issuer id 5, which is not the pilot's, so sheets open from the non-issuer
// side unless a test changes it. Dates are fixed relative to the fixture's clock.
records::EVEContract contract(qint64 id, const char *type, const char *status, const char *issuer)
{
    records::EVEContract c;
    c.id = id;
    c.type = QString::fromLatin1(type);
    c.status = QString::fromLatin1(status);
    c.title = QStringLiteral("Deal %1").arg(id);
    c.issuerName = QString::fromLatin1(issuer);
    c.issuerID = 5;
    c.availability = QStringLiteral("public");
    c.dateIssued = screentest::Now;
    c.dateExpired = screentest::Now.addDays(3);
    return c;
}

// Gathers the text of every descendant label, so a test can check shown text without knowing the
// layout.
QStringList labelTexts(const QWidget &root)
{
    QStringList texts;
    for (const QLabel *label : root.findChildren<QLabel *>())
        texts << label->text();
    return texts;
}

} // namespace

TEST_F(DataScreenTest, ContractsFollowStatusChangesAndFilters)
{
    state->contracts.set({{pilot.id, {contract(1, "courier", "outstanding", "Kara"),
                                      contract(2, "auction", "outstanding", "All")}}});
    views::ContractsView view(*state);
    view.setCharacter(pilot);
    view.resize(1000, 700);
    view.show();
    settle();
    // Once the contracts have loaded, the content stack is expected on its third page.
    EXPECT_EQ(view.content()->currentIndex(), 2);
    EXPECT_EQ(view.countLabel()->text(), QStringLiteral("2 of 2"));

    view.chooseFilter(views::ContractsView::Filter::Status, QStringLiteral("Outstanding"));
    EXPECT_EQ(view.filters().filtered.size(), 2u);
    // A refresh that finishes a contract without changing the count shows at once.
    state->contracts.set({{pilot.id, {contract(1, "courier", "finished", "Kara"),
                                      contract(2, "auction", "outstanding", "All")}}});
    // The count stays at two, so this shows the filters are recomputed on any change in content,
    // not only on a change in size.
    settle();
    EXPECT_EQ(view.filters().filtered.size(), 1u);
    EXPECT_EQ(view.countLabel()->text(), QStringLiteral("1 of 2"));

    view.chooseFilter(views::ContractsView::Filter::Status, std::nullopt);
    view.chooseFilter(views::ContractsView::Filter::Issuer, QStringLiteral("All"));
    // A stored issuer called "All" is matched as a name and not read as "no filter".
    ASSERT_EQ(view.filters().filtered.size(), 1u) << "an issuer named All is a real choice";
    EXPECT_EQ(view.filters().filtered[0].id, 2);

    view.chooseFilter(views::ContractsView::Filter::Issuer, QStringLiteral("Nobody"));
    // With no match the model holds a single message row instead of being empty.
    EXPECT_EQ(view.list()->model()->index(0, 0).data().toString(),
              QStringLiteral("No contracts match the current filters"));
    // Opening row 0 here targets the message row, so no detail contract may be set.
    view.openContract(0);
    EXPECT_FALSE(view.detailContract()) << "the message row opens nothing";
}

TEST_F(DataScreenTest, ContractSheetLoadsItemsAgainAfterAFailedLoad)
{
    records::EVEContract exchange = contract(7, "item_exchange", "outstanding", "Kara");
    exchange.title = QStringLiteral("<b>x</b><img src='/etc/passwd'>");
    exchange.price = 100;
    int itemLoads = 0;
    // The real character loaders are wrapped so every item request is counted before being passed
    // on.
    views::ContractDetailLoaders loaders = views::characterContractLoaders(*state, pilot);
    const auto realItems = loaders.items;
    loaders.items = [&itemLoads, realItems](qint64 id) {
        ++itemLoads;
        return realItems(id);
    };
    // The sheet is opened twice with the same failing loader, to show a failed load is not
    // remembered as finished.
    for (int opening = 1; opening <= 2; ++opening) {
        views::ContractDetailSheet sheet(*state, exchange, views::ContractSource{pilot}, loaders);
        sheet.show();
        // Without a sign-in the loader gives up: no entry, and the mark is gone again.
        ASSERT_TRUE(testsupport::waitUntil([&] { return labelTexts(*sheet.itemsSection()).contains(
                                              QStringLiteral("Items unavailable.")); }));
        // The contract's loading mark is cleared after the failure, so a later opening can request
        // again.
        EXPECT_TRUE(state->loadingContractItems.get().isEmpty());
        EXPECT_EQ(itemLoads, opening) << "each opening asks again";
        // An item exchange has no bids section; only auctions get one.
        EXPECT_EQ(sheet.bidsSection(), nullptr);
        const QStringList texts = labelTexts(sheet);
        // The markup in the title must appear literally, and no label may interpret rich text.
        EXPECT_TRUE(texts.contains(QStringLiteral("<b>x</b><img src='/etc/passwd'>")));
        // Issuer id 5 is not the pilot, so the price row reads from the buyer's side.
        EXPECT_TRUE(texts.contains(QStringLiteral("You Will Pay")));
        for (const QLabel *label : sheet.findChildren<QLabel *>())
            EXPECT_NE(label->textFormat(), Qt::RichText);
        sheet.close();
    }

    records::EVEContractItem ore;
    ore.recordID = 1;
    ore.typeName = QStringLiteral("Veldspar");
    ore.quantity = 1000000;
    ore.isIncluded = true;
    state->contractItems.set({{exchange.id, {ore}}});
    // Making the pilot the issuer flips the items title to "You Will Give".
    exchange.issuerID = pilot.id;
    views::ContractDetailSheet mine(*state, exchange, views::ContractSource{pilot}, loaders);
    mine.show();
    settle();
    const QStringList texts = labelTexts(*mine.itemsSection());
    EXPECT_TRUE(texts.contains(QStringLiteral("You Will Give")));
    // The quantity 1000000 is shown with grouping under the fixture's locale.
    EXPECT_TRUE(texts.contains(QStringLiteral("1,000,000")));
    // Even with the items already stored, this third opening still calls the loader once.
    EXPECT_EQ(itemLoads, 3);
}

TEST_F(DataScreenTest, AuctionSheetShowsBidsAsStored)
{
    records::EVEContract auction = contract(9, "auction", "outstanding", "Kara");
    records::EVEContractBid high;
    high.bidID = 1;
    high.bidderName = QStringLiteral("High");
    high.amount = 7.5e6;
    records::EVEContractBid low = high;
    low.bidID = 2;
    low.bidderName = QStringLiteral("Low");
    low.amount = 5e6;
    // An empty stored item list gives "No items.", which differs from the "Items unavailable."
    // text shown after a failed load.
    state->contractItems.set({{auction.id, {}}});
    state->contractBids.set({{auction.id, {high, low}}});
    views::ContractDetailSheet sheet(*state, auction, views::ContractSource{pilot},
                                     views::characterContractLoaders(*state, pilot));
    sheet.show();
    settle();
    EXPECT_TRUE(labelTexts(*sheet.itemsSection()).contains(QStringLiteral("No items.")));
    const QStringList bids = labelTexts(*sheet.bidsSection());
    // Bids appear in stored order; here that is also highest first.
    EXPECT_LT(bids.indexOf(QStringLiteral("High")), bids.indexOf(QStringLiteral("Low")));
    // The amount 7.5e6 is shown as "7,500,000.00 ISK".
    EXPECT_TRUE(bids.contains(QStringLiteral("7,500,000.00 ISK")));
}

// The full bar turns its menus into symbols by the rule the other lists follow: the
// width inside its 12-point side padding, below 820.
TEST_F(DataScreenTest, ContractFilterMenusTurnToSymbolsInsideTheirPadding)
{
    state->contracts.set({{pilot.id, {contract(1, "courier", "outstanding", "Kara")}}});
    views::ContractsView view(*state);
    view.setCharacter(pilot);
    view.resize(1000, 700);
    view.show();
    settle();
    auto *bar = view.findChild<QWidget *>(QStringLiteral("filterMenus"));
    ASSERT_TRUE(bar);
    const struct {
        int width;
        Qt::ToolButtonStyle style;
    } cases[] = {{830, Qt::ToolButtonIconOnly}, {843, Qt::ToolButtonIconOnly}, {844, Qt::ToolButtonTextBesideIcon}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        // Only the bar is resized, so the rule is checked against the bar's own width, not the
        // view's.
        bar->resize(c.width, bar->height());
        const auto menus = bar->findChildren<QToolButton *>();
        ASSERT_FALSE(menus.isEmpty());
        for (const QToolButton *menu : menus)
            EXPECT_EQ(menu->toolButtonStyle(), c.style);
    }
}

// The filter bar stays while the contracts and the filters change: its titles and
// count follow, and a menu offers the choices of the moment each time it opens.
TEST_F(DataScreenTest, ContractFilterBarFollowsTheContractsInPlace)
{
    // The same checks run on the full menu bar and on the compact chip bar.
    for (const bool compact : {false, true}) {
        SCOPED_TRACE(compact ? "chips" : "menus");
        state->contracts.set({{pilot.id, {contract(1, "courier", "outstanding", "Kara"),
                                          contract(2, "auction", "outstanding", "Zed")}}});
        views::ContractsView view(*state, compact);
        view.setCharacter(pilot);
        view.resize(1000, 700);
        view.show();
        settle();
        QList<QToolButton *> filters;
        for (QToolButton *button : view.findChildren<QToolButton *>())
            if (qobject_cast<views::FilterMenuButton *>(button) || qobject_cast<views::FilterChip *>(button))
                filters.append(button);
        // The bar is expected to hold four filter buttons, with the issuer filter third.
        ASSERT_EQ(filters.size(), 4);
        QToolButton *issuer = filters.at(2);
        QMenu *menu = compact ? qobject_cast<views::FilterChip *>(issuer)->chipMenu() : issuer->menu();
        // The guarded pointer becomes null if the button is destroyed, which would show the bar
        // had been rebuilt.
        const QPointer<QToolButton> kept(issuer);
        const auto choices = [menu] {
            // The choices are filled in when the menu is about to show, so the signal is emitted
            // by hand before reading the actions.
            emit menu->aboutToShow();
            QStringList texts;
            for (const QAction *action : menu->actions())
                texts << action->text();
            return texts;
        };
        ASSERT_EQ(choices(), (QStringList{"All Issuers", "Kara", "Zed"}));
        // Action 2 is "Zed", after "All Issuers" and "Kara".
        menu->actions().at(2)->trigger();
        settle();
        EXPECT_EQ(view.filters().filtered.size(), 1u);
        ASSERT_TRUE(kept) << "the bar was not rebuilt";
        if (compact) {
            EXPECT_TRUE(qobject_cast<views::FilterChip *>(issuer)->isActive());
        } else {
            EXPECT_EQ(issuer->text(), QStringLiteral("Zed"));
        }

        auto more = state->contracts.of(pilot.id);
        more.push_back(contract(3, "courier", "outstanding", "Mira"));
        // Adding a third contract in place must add "Mira" to the next menu listing while keeping
        // the "Zed" choice.
        state->contracts.setAt(pilot.id, more);
        settle();
        ASSERT_TRUE(kept);
        EXPECT_EQ(choices(), (QStringList{"All Issuers", "Kara", "Mira", "Zed"}));
        if (!compact) {
            // Only the menu bar's view is checked for the count; the filter still shows one of the
            // now three contracts.
            EXPECT_EQ(view.countLabel()->text(), QStringLiteral("1 of 3"));
        }
    }
}

// The list measures one contract and the message row, not every row: each still lays
// out as tall as its own lines make it, as the list goes from contracts to the message
// row and back.
TEST_F(DataScreenTest, ContractRowsLayOutAtTheirOwnHeight)
{
    // The contracts differ in content: one has no title, and one adds an assignee, price, reward
    // and volume, so their rows can differ in height.
    auto bare = contract(2, "auction", "outstanding", "Zed");
    bare.title.clear();
    auto full = contract(3, "courier", "outstanding", "Mira");
    full.assigneeName = QStringLiteral("Kara");
    full.price = 1000;
    full.reward = 50;
    full.volume = 12;
    state->contracts.set({{pilot.id, {contract(1, "courier", "outstanding", "Kara"), bare, full}}});
    views::ContractsView view(*state);
    view.setCharacter(pilot);
    view.resize(1000, 700);
    view.show();
    settle();
    auto *list = view.findChild<QListView *>();
    ASSERT_TRUE(list);
    auto *delegate = qobject_cast<views::PaintedRowDelegate *>(list->itemDelegate());
    ASSERT_TRUE(delegate);
    const auto laidOut = [list] {
        std::vector<int> heights;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            heights.push_back(list->visualRect(list->model()->index(row, 0)).height());
        return heights;
    };
    // Each row measured by itself, by the same delegate without shapes.
    const auto alone = [list, delegate] {
        delegate->measureByShape([](const QModelIndex &) { return -1; });
        QStyleOptionViewItem option;
        option.initFrom(list);
        std::vector<int> heights;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            heights.push_back(delegate->sizeHint(option, list->model()->index(row, 0)).height());
        return heights;
    };
    const std::vector<int> contracts = laidOut();
    ASSERT_EQ(contracts.size(), 3u);

    // A search that matches nothing replaces the rows with the message row.
    view.searchRow()->field()->setText(QStringLiteral("nothing matches this"));
    settle();
    const std::vector<int> message = laidOut();
    ASSERT_EQ(message.size(), 1u);
    EXPECT_NE(message.front(), contracts.front()) << "the message row is a shape of its own";
    view.searchRow()->field()->clear();
    settle();
    // Clearing the search must restore the original heights, so no height measured for the message
    // row may carry over to contract rows.
    EXPECT_EQ(laidOut(), contracts);
    EXPECT_EQ(alone(), contracts);
}

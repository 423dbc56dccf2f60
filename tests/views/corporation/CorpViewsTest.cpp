/*
 * Widget tests of the corporation screens: the detail view's tabs chosen by roles, and the wallet,
 * contracts, industry, market orders and assets views. Each test gets a fresh AppState with a
 * manual clock, a memory keychain and hosts pointed at a fake server. Tests write corporation data
 * straight into the state's observed stores (corpAssets, corpContracts and the like), let the
 * event loop deliver the change, and read the outcome through the views' own accessors. The asset
 * tests lean on two sizes: lists of WorkerBuildRecords records or more are built on screen
 * workers, and lists longer than SlicedCopy's RecordsPerSlice are copied over several event loop
 * turns. HeldScreenWorkers keeps the workers busy so a build can be held, overtaken or hidden
 * while it waits.
 */
#include "views/corporation/CorpDetailView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QItemSelectionModel>
#include <QSettings>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QListView>

#include <gtest/gtest.h>

#include "app/AppState.h"
#include "common/Observation.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/MemoryKeychain.h"
#include "support/FakeImages.h"
#include "support/FakeServer.h"
#include "views/kit/HeldScreenWorkers.h"
#include "views/kit/MenuChoice.h"
#include "views/kit/ScreenWorkers.h"
#include "views/kit/ShownClock.h"
#include "views/kit/SlicedCopy.h"
#include "views/corporation/CorpAssetsView.h"
#include "views/corporation/CorpListViews.h"
#include "views/corporation/CorpSearchRow.h"
#include "views/corporation/CorpWalletView.h"
#include "views/contracts/ContractDetailSheet.h"
#include "views/kit/FilterBar.h"
#include "views/kit/FilterControls.h"
#include "support/WaitUntil.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace corp_views_test {


// The name and ticker hold "&" and tag-like text, so the title checks show they come through
// unchanged; roles are added as given, in their exact case.
records::EVECorporation corporation(qint64 id, std::initializer_list<const char *> roles)
{
    records::EVECorporation c;
    c.id = id;
    c.name = QStringLiteral("Rock & <b>Roll</b>");
    c.ticker = QStringLiteral("R&R");
    c.directorCharacterID = 1;
    for (const char *role : roles)
        c.roles.roles.insert(QString::fromLatin1(role));
    return c;
}

// An outstanding contract titled "deal <id>". An empty assignee name gives no entry in the
// assignee menu, as the contracts test shows with Ann's contracts.
records::EVEContract contract(qint64 id, const char *type, const char *issuer, const char *assignee)
{
    records::EVEContract c;
    c.id = id;
    c.type = QString::fromLatin1(type);
    c.status = QStringLiteral("outstanding");
    c.title = QStringLiteral("deal %1").arg(id);
    c.issuerName = QString::fromLatin1(issuer);
    c.assigneeName = QString::fromLatin1(assignee);
    return c;
}

// Texts of the button's menu entries in order, leaving out separators.
QStringList menuTexts(QToolButton *button)
{
    QStringList texts;
    for (QAction *action : button->menu()->actions())
        if (!action->isSeparator())
            texts.append(action->text());
    return texts;
}

using viewstest::chooseFromMenu;

class CorpViewsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // US English, so amounts format as "1,234.50" in the expected texts.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QSettings settings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere"));
        settings.clear();
        // Only the API, price and login hosts are pointed at the fake server; the picture tests
        // set the image host themselves with useImageHost().
        for (const char *key : {"apiHost", "priceHost", "loginHost"})
            settings.setValue(QLatin1String(key), server.baseUrl().toString());
        settings.sync();
        // The data directory is emptied so nothing stored by an earlier test is loaded.
        QDir(platform::appDataDir()).removeRecursively();
        app::AppEnvironment environment;
        // The clock starts at noon UTC and moves only when a test advances it.
        clock = std::make_shared<platform::ManualClock>(QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC));
        environment.clock = clock;
        environment.keychain = std::make_unique<platform::MemoryKeychain>();
        environment.openUrl = [](const QUrl &) { return false; };
        environment.keychainService = QStringLiteral("test.quillmere.corp");
        state = std::make_unique<app::AppState>(std::move(environment));
        // Priced already, so the assets tab starts no price load.
        state->assetMarketPrices.set({{34, 2.5}});
    }

    // The state is destroyed before the settings are cleared.
    void TearDown() override
    {
        state.reset();
        QSettings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere")).clear();
    }

    // Declared first, so the fake server is destroyed after the state that talks to it.
    testsupport::FakeServer server;
    std::shared_ptr<platform::ManualClock> clock;
    std::unique_ptr<app::AppState> state;
};


// Director opens all five tabs. Junior_Accountant adds Wallet, Factory_Manager adds Industry, and
// Trader adds Orders, each beside Contracts, which shows with any roles. A lower-case "director"
// matches no role, leaving Contracts alone.
TEST_F(CorpViewsTest, DetailShowsTheTabsTheRolesOpenUnderItsNameAndTicker)
{
    const struct {
        records::CorpRoles roles;
        QStringList tabs;
    } cases[] = {
        {corporation(5, {"Director"}).roles, {"Wallet", "Industry", "Contracts", "Orders", "Assets"}},
        {corporation(5, {"Junior_Accountant"}).roles, {"Wallet", "Contracts"}},
        {corporation(5, {"Factory_Manager"}).roles, {"Industry", "Contracts"}},
        {corporation(5, {"Trader"}).roles, {"Contracts", "Orders"}},
        {corporation(5, {"director"}).roles, {"Contracts"}},
    };
    for (const auto &c : cases) {
        records::EVECorporation corp = corporation(5, {});
        corp.roles = c.roles;
        state->corporations.set({corp});
        views::CorpDetailView view(*state);
        view.setCorporation(corp);
        QStringList tabs;
        for (int i = 0; i < view.tabs()->count(); ++i)
            tabs.append(view.tabs()->tabText(i));
        EXPECT_EQ(tabs, c.tabs);
        EXPECT_EQ(view.tabs()->currentIndex(), 0);
        // The title and ticker are taken verbatim, the ticker set in brackets.
        EXPECT_EQ(view.title(), QStringLiteral("Rock & <b>Roll</b>"));
        EXPECT_EQ(view.subtitle(), QStringLiteral("[R&R]"));
    }

    // A refreshed record with other roles redraws the tabs.
    views::CorpDetailView view(*state);
    view.setCorporation(corporation(5, {"director"}));
    // The stored record is changed in place; the view follows the store and shows Trader's two
    // tabs after the event loop runs.
    state->corporations.mutate([](auto &list) { list.front().roles.roles = {QStringLiteral("Trader")}; });
    QCoreApplication::processEvents();
    EXPECT_EQ(view.tabs()->count(), 2);
}

// Where the titled tabs would not fit, the strip shows its symbols with the titles as
// tooltips, also for tabs that a change of roles brings in while it is narrow; every
// tab stays inside the bar.
TEST_F(CorpViewsTest, TheTabStripTurnsToSymbolsWhereItsTitlesDoNotFit)
{
    const records::EVECorporation director = corporation(5, {"Director"});
    state->corporations.set({director});
    views::CorpDetailView view(*state);
    view.setCorporation(director);
    view.show();
    // The same view goes through each width and role set in turn. With only Junior_Accountant's
    // two tabs, their titles fit even at 320.
    const struct {
        const char *why;
        int width;
        std::initializer_list<const char *> roles;
        bool symbols;
    } cases[] = {
        {"wide", 900, {"Director"}, false},
        {"narrow", 320, {"Director"}, true},
        {"fewer tabs fit", 320, {"Junior_Accountant"}, false},
        {"tabs brought in while narrow", 320, {"Director"}, true},
        {"wide again", 900, {"Director"}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        state->corporations.mutate([&c](auto &list) {
            list.front().roles.roles.clear();
            for (const char *role : c.roles)
                list.front().roles.roles.insert(QString::fromLatin1(role));
        });
        view.resize(c.width, 500);
        QCoreApplication::processEvents();
        const QTabBar *bar = view.tabs()->tabBar();
        for (int i = 0; i < bar->count(); ++i) {
            SCOPED_TRACE(bar->tabText(i).toStdString());
            // Each tab must lie fully inside the bar's rectangle, whichever mode the strip is in.
            EXPECT_TRUE(bar->rect().contains(bar->tabRect(i)));
            // A tooltip holding the title marks the symbol mode; with titles shown the tooltip is
            // empty.
            EXPECT_EQ(bar->tabToolTip(i), c.symbols ? bar->tabText(i) : QString());
        }
    }
}

// A wallet shows a placeholder until its divisions arrive, then the chosen division's balance and
// a menu of all divisions, and choosing another division changes the balance shown.
TEST_F(CorpViewsTest, WalletShowsTheChosenDivisionAndLoadsPerCorporation)
{
    views::CorpWalletView view(*state);
    view.show();
    QStringList keys;
    // Collects every key that ever appears among the journal loads, keyed
    // "<corporation>-<division>".
    const common::ChangeListener listener(state->loadingCorpJournal, [&] {
        for (const QString &key : state->loadingCorpJournal.get())
            if (!keys.contains(key))
                keys.append(key);
    });
    const records::EVECorporation first = corporation(5, {"Accountant"});
    const records::EVECorporation second = corporation(6, {"Accountant"});
    state->corporations.set({first, second});
    view.setCorporation(first);
    EXPECT_TRUE(view.showsPlaceholder());

    // Division 1 of corporation 5 holds 1,234.5 ISK and division 2 "Ops" holds -3.
    state->corpWalletDivisions.set({{5, {{1, QStringLiteral("Master Wallet"), 1234.5}, {2, QStringLiteral("Ops"), -3}}}});
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.showsPlaceholder());
    EXPECT_EQ(view.balanceText(), QStringLiteral("1,234.50 ISK"));
    EXPECT_FALSE(view.balanceIsNegative());
    EXPECT_EQ(view.emptyListText(), QStringLiteral("No journal entries found."));
    // Each entry reads "<name> - <balance>", in division order.
    EXPECT_EQ(menuTexts(view.divisionMenu()), (QStringList{QStringLiteral("Master Wallet - 1,234.50 ISK"), QStringLiteral("Ops - -3.00 ISK")}));
    chooseFromMenu(view.divisionMenu(), QStringLiteral("Ops - -3.00 ISK"));
    EXPECT_TRUE(view.balanceIsNegative());
    view.setMode(views::CorpWalletView::Mode::Transactions);
    EXPECT_EQ(view.emptyListText(), QStringLiteral("No transactions found."));

    // The same view given another corporation loads that one's division too.
    view.setCorporation(second);
    // Division 1 loads first and 2 once it is chosen. The second corporation then loads division
    // 2, so the chosen division number carries over to the other corporation.
    EXPECT_TRUE(keys.contains(QStringLiteral("5-1")));
    EXPECT_TRUE(keys.contains(QStringLiteral("5-2")));
    EXPECT_TRUE(keys.contains(QStringLiteral("6-2")));
}

// Contracts show a placeholder until the store holds a list for the corporation, then filter by
// type and by search, with a count of shown against all.
TEST_F(CorpViewsTest, ContractsFilterCountAndOpenOnDoubleClick)
{
    const records::EVECorporation corp = corporation(5, {});
    state->corporations.set({corp});
    views::CorpContractsView view(*state);
    view.show();
    view.setCorporation(corp);
    EXPECT_TRUE(view.showsPlaceholder());
    state->corpContracts.set({{5, {contract(1, "item_exchange", "Ann", ""), contract(2, "courier", "Bob", "Cid"),
                                   contract(3, "courier", "Ann", "")}}});
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.showsPlaceholder());
    // Types found are listed by their readable names after "All Types"; only Cid is an assignee,
    // since the other two contracts have an empty one.
    EXPECT_EQ(menuTexts(view.typeMenu()), (QStringList{QStringLiteral("All Types"), QStringLiteral("Courier"), QStringLiteral("Item Exchange")}));
    EXPECT_EQ(menuTexts(view.assigneeMenu()), (QStringList{QStringLiteral("All Assignees"), QStringLiteral("Cid")}));
    EXPECT_EQ(view.countText(), QStringLiteral("3 of 3"));
    chooseFromMenu(view.typeMenu(), QStringLiteral("Courier"));
    EXPECT_EQ(view.countText(), QStringLiteral("2 of 3"));
    view.searchRow()->field()->setText(QStringLiteral("nobody"));
    EXPECT_EQ(view.list()->model()->rowCount(), 0);
    // With no match the count text is empty rather than "0 of 3".
    EXPECT_EQ(view.countText(), QString()) << "no count without matches";
    // "bob" matches Bob, the issuer of contract 2, ignoring case; the row reads "<title> ·
    // <type>".
    view.searchRow()->field()->setText(QStringLiteral("bob"));
    ASSERT_EQ(view.list()->model()->rowCount(), 1);
    EXPECT_EQ(view.list()->model()->index(0, 0).data().toString(), QStringLiteral("deal 2 · Courier"));
    emit view.list()->clicked(view.list()->model()->index(0, 0));
    EXPECT_FALSE(view.detailSheet()) << "a single click opens nothing";
    emit view.list()->doubleClicked(view.list()->model()->index(0, 0));
    ASSERT_TRUE(view.detailSheet());
    EXPECT_EQ(view.detailSheet()->contract().id, 2);
}

// The activity menu lists Manufacturing before Invention, although the invention job comes first
// in the store.
TEST_F(CorpViewsTest, IndustryAndOrdersCountWhatPasses)
{
    const records::EVECorporation corp = corporation(5, {"Director"});
    state->corporations.set({corp});
    records::EVEIndustryJob manufacturing;
    manufacturing.activityID = 1;
    manufacturing.blueprintTypeName = QStringLiteral("Rifter Blueprint");
    records::EVEIndustryJob invention = manufacturing;
    invention.activityID = 8;
    state->corpIndustryJobs.set({{5, {invention, manufacturing}}});
    views::CorpIndustryView industry(*state);
    industry.show();
    industry.setCorporation(corp);
    EXPECT_EQ(menuTexts(industry.activityMenu()),
              (QStringList{QStringLiteral("All Activities"), QStringLiteral("Manufacturing"), QStringLiteral("Invention")}));
    chooseFromMenu(industry.activityMenu(), QStringLiteral("Invention"));
    // Only the invention job (activity 8) passes, so one of two.
    EXPECT_EQ(industry.countText(), QStringLiteral("1 of 2"));
    ASSERT_EQ(industry.rows()->rowCount(), 1);
    EXPECT_EQ(industry.rows()->item(0).job.activityID, 8);

    records::EVEMarketOrder sell;
    sell.typeName = QStringLiteral("Tritanium");
    sell.state = QStringLiteral("active");
    records::EVEMarketOrder buy = sell;
    buy.isBuyOrder = true;
    // One sell and one buy order, otherwise alike.
    state->corpMarketOrders.set({{5, {sell, buy}}});
    views::CorpMarketOrdersView orders(*state);
    orders.show();
    orders.setCorporation(corp);
    EXPECT_EQ(orders.countText(), QStringLiteral("2 orders"));
    // The third button of the side switch leaves one of the two orders.
    orders.sides()->findChildren<QToolButton *>().at(2)->click();
    EXPECT_EQ(orders.countText(), QStringLiteral("1 orders"));
    EXPECT_EQ(menuTexts(orders.stateMenu()).first(), QStringLiteral("All States"));
}

// The industry view's ShownClock ticks only while the view is shown.
TEST_F(CorpViewsTest, IndustryClockRunsOnlyWhileShown)
{
    const records::EVECorporation corp = corporation(5, {"Director"});
    state->corporations.set({corp});
    records::EVEIndustryJob job;
    job.id = 1;
    job.activityID = 1;
    job.blueprintTypeName = QStringLiteral("Rifter Blueprint");
    job.status = QStringLiteral("active");
    job.startDate = clock->now().addSecs(-3600);
    job.endDate = clock->now().addSecs(3600);
    state->corpIndustryJobs.set({{5, {job}}});
    views::CorpIndustryView industry(*state);
    industry.setCorporation(corp);
    const auto *ticks = industry.findChild<views::ShownClock *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(ticks);
    EXPECT_FALSE(ticks->isRunning()) << "a hidden list does no work";

    // Ten minutes pass while the view is hidden.
    clock->advance(600'000);
    industry.show();
    EXPECT_TRUE(ticks->isRunning());
    // On showing, the rows take the clock's present time, not the time the view last ticked.
    EXPECT_EQ(industry.rows()->now(), clock->now()) << "shown again, the rows count from the present";
    industry.hide();
    EXPECT_FALSE(ticks->isRunning());
}

// Search and the region filter on the assets view: a search swaps the tree for a result list and
// hides the filters, and choosing a region resets the station.
TEST_F(CorpViewsTest, AssetsSearchReplacesTheTreeAndRegionsResetTheStation)
{
    const records::EVECorporation corp = corporation(5, {"Director"});
    state->corporations.set({corp});
    views::CorpAssetsView view(*state);
    view.show();
    view.setCorporation(corp);
    EXPECT_TRUE(view.showsPlaceholder());
    records::EVEAsset rock;
    rock.id = 1;
    rock.typeID = 34;
    rock.typeName = QStringLiteral("Tritanium");
    rock.quantity = 4;
    rock.locationFlag = QStringLiteral("CorpSAG1");
    rock.locationName = QStringLiteral("Jita");
    rock.regionName = QStringLiteral("The Forge");
    state->corpAssets.set({{5, {rock}}});
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.showsTree());
    // The summary ends with the item count, here one record.
    EXPECT_TRUE(view.summaryText().endsWith(QStringLiteral(" · 1 item"))) << view.summaryText().toStdString();
    // With no container among the records the container menu stays hidden.
    EXPECT_FALSE(view.containerMenu()->isVisibleTo(&view));
    view.filters.station = QStringLiteral("Jita");
    chooseFromMenu(view.regionMenu(), QStringLiteral("The Forge"));
    // Choosing a region sets the station back to "All", so a station from another region cannot
    // stay chosen.
    EXPECT_EQ(view.filters.station, QStringLiteral("All"));

    view.searchRow()->field()->setText(QStringLiteral("trit"));
    EXPECT_FALSE(view.showsTree());
    EXPECT_FALSE(view.filtersVisible());
    EXPECT_TRUE(view.searchRow()->clearButton()->isVisibleTo(view.searchRow()));
    view.searchRow()->clearButton()->click();
    EXPECT_TRUE(view.showsTree());
    EXPECT_TRUE(view.filtersVisible());
    EXPECT_FALSE(view.searchRow()->clearButton()->isVisibleTo(view.searchRow()));
}

// The cut-off lies at 820: any width above 0 and below it turns labels into icons, while 0 itself
// does not.
TEST_F(CorpViewsTest, FullBarsTurnIconOnlyBelowTheirWidthLimit)
{
    const struct {
        double width;
        bool iconOnly;
    } cases[] = {{0, false}, {1, true}, {819.5, true}, {820, false}, {1200, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(views::iconOnlyFilterLabels(c.width), c.iconOnly);
    }
}

// Each view is built compact (the true argument), which turns its filters into chips without
// counts and the order side switch into a chip.
TEST_F(CorpViewsTest, CompactFiltersAreChipsWithoutCounts)
{
    const records::EVECorporation corp = corporation(5, {"Director"});
    state->corporations.set({corp});
    state->corpContracts.set({{5, {contract(1, "item_exchange", "Ann", ""), contract(2, "courier", "Bob", "Cid")}}});
    records::EVEIndustryJob job;
    job.activityID = 1;
    job.blueprintTypeName = QStringLiteral("Rifter Blueprint");
    state->corpIndustryJobs.set({{5, {job}}});
    records::EVEMarketOrder order;
    order.typeName = QStringLiteral("Tritanium");
    order.state = QStringLiteral("active");
    state->corpMarketOrders.set({{5, {order}}});
    records::EVEAsset rock;
    rock.id = 1;
    rock.typeID = 34;
    rock.typeName = QStringLiteral("Tritanium");
    rock.locationFlag = QStringLiteral("CorpSAG1");
    rock.locationName = QStringLiteral("Jita");
    state->corpAssets.set({{5, {rock}}});

    views::CorpContractsView contracts(*state, true);
    views::CorpIndustryView industry(*state, true);
    views::CorpMarketOrdersView orders(*state, true);
    views::CorpAssetsView assets(*state, true);
    for (QWidget *view : std::initializer_list<QWidget *>{&contracts, &industry, &orders, &assets})
        view->show();
    contracts.setCorporation(corp);
    industry.setCorporation(corp);
    orders.setCorporation(corp);
    assets.setCorporation(corp);
    // Titles of the bar's chips that are not hidden, in child order.
    const auto chipTitles = [](const QWidget *bar) {
        QStringList titles;
        for (const views::FilterChip *chip : bar->findChildren<views::FilterChip *>())
            if (!chip->isHidden())
                titles.append(chip->title());
        return titles;
    };
    const struct {
        const char *screen;
        QWidget *bar;
        QStringList chips;
    } cases[] = {
        {"contracts", contracts.filterBar(),
         {QStringLiteral("All Types"), QStringLiteral("All Statuses"), QStringLiteral("All Issuers"), QStringLiteral("All Assignees")}},
        {"industry", industry.filterBar(), {QStringLiteral("All Activities")}},
        {"orders", orders.filterBar(), {QStringLiteral("All"), QStringLiteral("All States")}},
        {"assets: no container chip without containers", assets.filterBar(),
         {QStringLiteral("All Regions"), QStringLiteral("Sort: Alphabetical"), QStringLiteral("All Stations"),
          QStringLiteral("All Divisions")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.screen);
        EXPECT_EQ(chipTitles(c.bar), c.chips);
        EXPECT_TRUE(c.bar->findChildren<views::FilterMenuButton *>().isEmpty());
        EXPECT_TRUE(c.bar->findChildren<QLabel *>().isEmpty()) << "no count on chips";
    }
    // In compact form the orders view has no side switch; the side is the "All" chip instead.
    EXPECT_EQ(orders.sides(), nullptr);

    // A chip lights up while its filter narrows, titled with the choice.
    chooseFromMenu(contracts.typeMenu(), QStringLiteral("Courier"));
    const auto *type = qobject_cast<views::FilterChip *>(contracts.typeMenu());
    ASSERT_TRUE(type);
    EXPECT_TRUE(type->isActive());
    EXPECT_EQ(type->title(), QStringLiteral("Courier"));
    EXPECT_EQ(contracts.list()->model()->rowCount(), 1);
    chooseFromMenu(orders.sideChip(), QStringLiteral("Buy"));
    EXPECT_TRUE(qobject_cast<views::FilterChip *>(orders.sideChip())->isActive());
    // Only a sell order exists, so choosing Buy leaves no rows.
    EXPECT_EQ(orders.list()->model()->rowCount(), 0);
    chooseFromMenu(industry.activityMenu(), QStringLiteral("Manufacturing"));
    EXPECT_TRUE(qobject_cast<views::FilterChip *>(industry.activityMenu())->isActive());
    chooseFromMenu(assets.sortMenu(), QStringLiteral("Most Value"));
    // The sort chip stays unlit even when a sort other than the first is chosen.
    EXPECT_FALSE(qobject_cast<views::FilterChip *>(assets.sortMenu())->isActive()) << "the sort is never highlighted";
}

// Rows read as location heading, division heading, then items; the box is listed by its custom
// name and "Main Hangar" is division 1's stored name.
TEST_F(CorpViewsTest, AssetTreeRowsOpenAndCloseTheirHolders)
{
    const records::EVECorporation corp = corporation(5, {"Director"});
    state->corporations.set({corp});
    records::EVEAsset box;
    box.id = 10;
    box.typeID = 3465;
    box.typeName = QStringLiteral("Large Cargo Container");
    box.customName = QStringLiteral("Minerals <i>box</i>");
    box.quantity = 1;
    box.locationFlag = QStringLiteral("CorpSAG1");
    box.locationName = QStringLiteral("Jita & Co");
    box.regionName = QStringLiteral("The Forge");
    records::EVEAsset rock = box;
    rock.id = 11;
    rock.typeID = 34;
    rock.typeName = QStringLiteral("Tritanium");
    rock.customName.reset();
    rock.quantity = 4;
    rock.locationFlag = QStringLiteral("Locked");
    rock.parentItemID = 10;
    state->corpAssets.set({{5, {box, rock}}});
    state->corpHangarDivisionNames.set({{5, {{1, QStringLiteral("Main Hangar")}}}});
    views::CorpAssetsView view(*state);
    view.show();
    view.setCorporation(corp);
    const auto shown = [&view] {
        QStringList texts;
        for (int row = 0; row < view.list()->model()->rowCount(); ++row)
            texts.append(view.list()->model()->index(row, 0).data().toString());
        return texts;
    };
    const QStringList closed{QStringLiteral("Jita & Co"), QStringLiteral("Main Hangar"), QStringLiteral("Minerals <i>box</i>")};
    EXPECT_EQ(shown(), closed);
    view.toggleRow(0);
    // Row 0 is the location heading, which toggling leaves as it is.
    EXPECT_EQ(shown(), closed) << "a heading opens nothing";
    // Row 2 is the box; opening it puts its tritanium right below, and the second toggle closes
    // it.
    view.toggleRow(2);
    EXPECT_EQ(shown(), closed + QStringList{QStringLiteral("Tritanium")});
    view.toggleRow(2);
    EXPECT_EQ(shown(), closed);
}


// An item of type 34, priced 2.5 in SetUp. At the top it lies in division 1; given a parent, it
// lies inside that holder with the Unlocked flag.
records::EVEAsset hangarItem(qint64 id, const QString &type, std::optional<qint64> parent = std::nullopt)
{
    records::EVEAsset a;
    a.id = id;
    a.typeID = 34;
    a.typeName = type;
    a.quantity = 1;
    a.locationFlag = parent ? QStringLiteral("Unlocked") : QStringLiteral("CorpSAG1");
    a.parentItemID = parent;
    a.locationName = QStringLiteral("Jita");
    a.regionName = QStringLiteral("The Forge");
    return a;
}

// "Item 000" to "Item 199" in the hangar.
std::vector<records::EVEAsset> numberedItems()
{
    std::vector<records::EVEAsset> assets;
    for (int i = 0; i < 200; ++i)
        assets.push_back(hangarItem(100 + i, QStringLiteral("Item %1").arg(i, 3, 10, QLatin1Char('0'))));
    return assets;
}

// The first column's text of a row.
QString rowText(const QAbstractItemModel *model, int row)
{
    return model->index(row, 0).data().toString();
}

// First row whose text matches, or -1 if none does.
int rowOf(const QAbstractItemModel *model, const QString &text)
{
    for (int row = 0; row < model->rowCount(); ++row)
        if (rowText(model, row) == text)
            return row;
    return -1;
}

// Runs the event loop until the condition holds, returning false if it never does.
bool eventually(const std::function<bool()> &condition)
{
    return testsupport::waitUntil(condition);
}

// `count` items named `prefix` and their number, with ids from `firstID` on.
std::vector<records::EVEAsset> hangarItems(std::size_t count, const QString &prefix, qint64 firstID = 100)
{
    std::vector<records::EVEAsset> assets;
    for (std::size_t i = 0; i < count; ++i)
        assets.push_back(hangarItem(firstID + qint64(i), prefix + QStringLiteral(" %1").arg(i, 5, 10, QLatin1Char('0'))));
    return assets;
}

// Shows `view` with `corp`, whose list holds the box of largeHangar(), until that list is built.
::testing::AssertionResult shownAndBuilt(views::CorpAssetsView &view, const records::EVECorporation &corp)
{
    // The size bounds which rows are on screen; the wait ends only when no build runs and the box
    // is listed.
    view.resize(500, 400);
    view.show();
    view.setCorporation(corp);
    if (eventually([&] { return !view.isBuilding() && rowOf(view.list()->model(), QStringLiteral("Item 0150 Box")) >= 0; }))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the hangar was never shown";
}

// A hangar just long enough to be built on a worker, "Item 0000" on, with a box of ore.
std::vector<records::EVEAsset> largeHangar()
{
    // WorkerBuildRecords items plus the box and the ore in it, so the list is never shorter than
    // the worker size.
    std::vector<records::EVEAsset> assets;
    for (int i = 0; i < int(views::CorpAssetsView::WorkerBuildRecords); ++i)
        assets.push_back(hangarItem(100 + i, QStringLiteral("Item %1").arg(i, 4, 10, QLatin1Char('0'))));
    // The box (id 20) carries a number in its name so it sorts right after "Item 0150".
    assets.push_back(hangarItem(20, QStringLiteral("Item 0150 Box")));
    assets.push_back(hangarItem(21, QStringLiteral("Ore"), 20));
    return assets;
}


// Asset rows ask for a type's picture only when drawn, and once for each type, however many rows
// share it.
TEST_F(CorpViewsTest, AssetRowsAskForEachTypesPictureOnceAndShowIt)
{
    // Only this test's requests go to the fake server's image paths, counted by asked().
    testsupport::useImageHost(server.baseUrl());
    testsupport::serveTypeImage(server, 34, QStringLiteral("icon"), testsupport::pngResponse(Qt::red));
    testsupport::serveTypeImage(server, 3465, QStringLiteral("icon"), testsupport::pngResponse(Qt::blue));
    testsupport::serveTypeImage(server, 35, QStringLiteral("icon"), testsupport::pngResponse(Qt::green));
    const records::EVECorporation corp = corporation(5, {"Director"});
    state->corporations.set({corp});
    records::EVEAsset rock;
    rock.id = 1;
    rock.typeID = 34;
    rock.typeName = QStringLiteral("Tritanium");
    rock.quantity = 4;
    rock.locationFlag = QStringLiteral("CorpSAG1");
    rock.locationName = QStringLiteral("Jita");
    rock.regionName = QStringLiteral("The Forge");
    // A second item of type 34, so the same picture is wanted by two rows.
    records::EVEAsset moreRock = rock;
    moreRock.id = 2;
    records::EVEAsset box = rock;
    box.id = 3;
    box.typeID = 3465;
    box.typeName = QStringLiteral("Large Cargo Container");
    // Inside the closed box: not on screen, so not asked for until the box opens.
    records::EVEAsset inBox = rock;
    inBox.id = 4;
    inBox.typeID = 35;
    inBox.typeName = QStringLiteral("Pyerite");
    inBox.locationFlag = QStringLiteral("Locked");
    inBox.parentItemID = 3;
    // Three rows on screen share two types (34 and 3465); the Pyerite inside the box is type 35.
    state->corpAssets.set({{5, {rock, moreRock, box, inBox}}});
    views::CorpAssetsView view(*state);
    view.resize(600, 400);
    view.show();
    view.setCorporation(corp);
    QCoreApplication::processEvents();
    ASSERT_TRUE(view.showsTree());
    const auto asked = [this] {
        QHash<QString, int> paths;
        for (const testsupport::RecordedRequest &request : server.requests())
            if (request.path.startsWith(QStringLiteral("/types/")))
                ++paths[request.path];
        return paths;
    };
    // Drawn, the rows ask for their pictures, and are drawn again as those arrive.
    (void)view.list()->viewport()->grab();
    // Waits until the type picture cache has no request pending, then lets the arrivals repaint.
    ASSERT_TRUE(testsupport::waitUntilIdle(state->typeIconCache()));
    QCoreApplication::processEvents();
    // Type 34 is asked for once although two rows show it; type 35 is not asked for at all while
    // the box is closed.
    EXPECT_EQ(asked(), (QHash<QString, int>{{testsupport::typeImagePath(34, QStringLiteral("icon")), 1},
                                            {testsupport::typeImagePath(3465, QStringLiteral("icon")), 1}}));
    QImage shot = view.list()->viewport()->grab().toImage();
    EXPECT_TRUE(testsupport::showsColour(shot, Qt::red)) << "the shown items paint their type's picture";
    EXPECT_TRUE(testsupport::showsColour(shot, Qt::blue));
    EXPECT_FALSE(testsupport::showsColour(shot, Qt::green)) << "the closed box's contents are not shown";

    // The box has no custom name, so its row reads as its type name.
    int boxRow = 0;
    while (boxRow < view.list()->model()->rowCount()
           && view.list()->model()->index(boxRow, 0).data().toString() != box.typeName)
        ++boxRow;
    view.toggleRow(boxRow);
    // Lays out the rows the opened box added before the next grab paints them.
    view.list()->doItemsLayout();
    (void)view.list()->viewport()->grab();
    ASSERT_TRUE(testsupport::waitUntilIdle(state->typeIconCache()));
    QCoreApplication::processEvents();
    EXPECT_EQ(asked().value(testsupport::typeImagePath(35, QStringLiteral("icon"))), 1);
    // Three paths in all: 34, 3465 and, once the box is open, 35.
    EXPECT_EQ(asked().size(), 3) << "each type's picture is asked for once";
    shot = view.list()->viewport()->grab().toImage();
    EXPECT_TRUE(testsupport::showsColour(shot, Qt::green)) << "the opened box's contents show their picture";
}

// A big corporation's first showing asks only for the pictures of the rows on screen;
// those of the rows scrolled to later come as they show.
TEST_F(CorpViewsTest, AssetRowsAskForThePicturesOfTheRowsInViewOnly)
{
    testsupport::useImageHost(server.baseUrl());
    const records::EVECorporation corp = corporation(5, {"Director"});
    state->corporations.set({corp});
    std::vector<records::EVEAsset> assets;
    // Each of the 200 items has its own type (1000 to 1199), so each row asks for a different
    // picture.
    for (int i = 0; i < 200; ++i) {
        testsupport::serveTypeImage(server, 1000 + i, QStringLiteral("icon"), testsupport::pngResponse(Qt::red));
        records::EVEAsset item;
        item.id = 100 + i;
        item.typeID = 1000 + i;
        item.typeName = QStringLiteral("Item %1").arg(i, 3, 10, QLatin1Char('0'));
        item.quantity = 1;
        item.locationFlag = QStringLiteral("CorpSAG1");
        item.locationName = QStringLiteral("Jita");
        item.regionName = QStringLiteral("The Forge");
        assets.push_back(item);
    }
    state->corpAssets.set({{5, assets}});
    views::CorpAssetsView view(*state);
    view.resize(600, 400);
    view.show();
    view.setCorporation(corp);
    QCoreApplication::processEvents();
    ASSERT_TRUE(view.showsTree());
    QListView *list = view.list();
    const QAbstractItemModel *model = list->model();

    // The types of the item rows inside the viewport, and the types asked for.
    // Sorted texts, so that a failure reads as paths.
    const auto text = [](const QSet<QString> &paths) {
        QStringList sorted(paths.cbegin(), paths.cend());
        sorted.sort();
        return sorted.join(QLatin1Char(' ')).toStdString();
    };
    const auto inView = [&] {
        QSet<QString> paths;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString name = model->index(row, 0).data().toString();
            // A row counts if its rectangle meets the viewport; "Item 123" maps back to type 1123.
            if (name.startsWith(QStringLiteral("Item ")) && list->visualRect(model->index(row, 0)).intersects(list->viewport()->rect()))
                paths.insert(testsupport::typeImagePath(1000 + name.mid(5).toInt(), QStringLiteral("icon")));
        }
        return paths;
    };
    const auto asked = [this] {
        QSet<QString> paths;
        for (const testsupport::RecordedRequest &request : server.requests())
            if (request.path.startsWith(QStringLiteral("/types/")))
                paths.insert(request.path);
        return paths;
    };
    const auto showAndSettle = [&] {
        (void)list->viewport()->grab();
        ASSERT_TRUE(testsupport::waitUntilIdle(state->typeIconCache()));
        QCoreApplication::processEvents();
    };

    showAndSettle();
    const QSet<QString> first = inView();
    ASSERT_FALSE(first.isEmpty());
    // A 400-pixel view shows well under half of the 200 rows, so asking for all of them would fail
    // this.
    ASSERT_LT(first.size(), 100);
    EXPECT_EQ(text(asked()), text(first)) << "only the rows on screen ask for their pictures";

    list->scrollToBottom();
    showAndSettle();
    const QSet<QString> last = inView();
    // After scrolling to the bottom none of the first rows are still in view, so the new requests
    // are told apart.
    ASSERT_FALSE(last.intersects(first));
    EXPECT_EQ(text(asked()), text(first + last)) << "rows scrolled into view ask for theirs";
    const int bottomRow = model->rowCount() - 1;
    // Only the bottom row is grabbed, so the red must come from a row scrolled into view.
    const QImage shot = list->viewport()->grab(list->visualRect(model->index(bottomRow, 0))).toImage();
    EXPECT_TRUE(testsupport::showsColour(shot, Qt::red)) << "and show them once they arrive";
}

// A reload changes rows in place around what the user sees: the top row, the current row, the
// selection and open holders all survive.
TEST_F(CorpViewsTest, AssetListKeepsTheUsersPlaceWhenItsDataChanges)
{
    const records::EVECorporation corp = corporation(5, {"Director"});
    state->corporations.set({corp});
    std::vector<records::EVEAsset> assets = numberedItems();
    assets.push_back(hangarItem(20, QStringLiteral("Item 150 Box")));
    assets.push_back(hangarItem(21, QStringLiteral("Ore"), 20));
    // The box holds Ore and Ice, shown in name order: Ice right after the box.
    assets.push_back(hangarItem(22, QStringLiteral("Ice"), 20));
    state->corpAssets.set({{5, assets}});
    views::CorpAssetsView view(*state);
    view.resize(500, 400);
    view.show();
    view.setCorporation(corp);
    QListView *list = view.list();
    const QAbstractItemModel *model = list->model();
    const int builds = view.dataBuilds();

    // Any reset of the model would lose the place; the test expects none.
    const QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    view.toggleRow(rowOf(model, QStringLiteral("Item 150 Box")));
    EXPECT_EQ(rowText(model, rowOf(model, QStringLiteral("Item 150 Box")) + 1), QStringLiteral("Ice"));
    EXPECT_EQ(view.dataBuilds(), builds) << "opening a holder builds nothing again";
    list->scrollTo(model->index(rowOf(model, QStringLiteral("Item 140")), 0), QAbstractItemView::PositionAtTop);
    const QString top = rowText(model, list->indexAt(QPoint(1, 1)).row());
    list->setCurrentIndex(model->index(rowOf(model, QStringLiteral("Item 145")), 0));
    list->selectionModel()->select(model->index(rowOf(model, QStringLiteral("Item 146")), 0), QItemSelectionModel::Select);

    // A reload adds items above and below the place shown and drops one far away.
    assets.erase(assets.begin() + 199);
    assets.push_back(hangarItem(1, QStringLiteral("Aardvark")));
    assets.push_back(hangarItem(2, QStringLiteral("Abacus")));
    assets.push_back(hangarItem(3, QStringLiteral("Zebra")));
    // Gas goes into the open box, where it sorts before Ice and Ore.
    assets.push_back(hangarItem(23, QStringLiteral("Gas"), 20));
    state->corpAssets.set({{5, assets}});
    QCoreApplication::processEvents();

    EXPECT_EQ(view.dataBuilds(), builds + 1);
    EXPECT_EQ(resets.count(), 0) << "rows change in place";
    EXPECT_EQ(rowText(model, list->indexAt(QPoint(1, 1)).row()), top) << "the same item stays at the top";
    EXPECT_EQ(list->currentIndex().data().toString(), QStringLiteral("Item 145"));
    const QModelIndexList selected = list->selectionModel()->selectedIndexes();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.front().data().toString(), QStringLiteral("Item 146"));
    const int box = rowOf(model, QStringLiteral("Item 150 Box"));
    EXPECT_EQ(rowText(model, box + 1), QStringLiteral("Gas")) << "the open holder stays open, with its new contents";
    EXPECT_EQ(rowText(model, box + 3), QStringLiteral("Ore"));
    // Rows 0 and 1 are the location and division headings, so Aardvark, first by name, is row 2.
    EXPECT_EQ(rowText(model, 2), QStringLiteral("Aardvark"));
    EXPECT_EQ(rowOf(model, QStringLiteral("Item 199")), -1);

    view.toggleRow(box);
    // Closing the box brings the next hangar item right below it again.
    EXPECT_EQ(rowText(model, box + 1), QStringLiteral("Item 151"));
    EXPECT_EQ(list->currentIndex().data().toString(), QStringLiteral("Item 145"));
    EXPECT_EQ(resets.count(), 0);
}

// Typing on narrows or widens the results in place: the items that stay keep the
// current row and the selection, and no row they keep is reported changed, since any
// such report has the list lay out every row again.
TEST_F(CorpViewsTest, AssetSearchTypedOnKeepsTheRowsThatStay)
{
    const records::EVECorporation corp = corporation(5, {"Director"});
    state->corporations.set({corp});
    state->corpAssets.set({{5, numberedItems()}});
    views::CorpAssetsView view(*state);
    view.resize(500, 400);
    view.show();
    view.setCorporation(corp);
    QListView *list = view.list();
    const QAbstractItemModel *model = list->model();
    // "item 1" matches "Item 100" to "Item 199", ignoring case: 100 rows.
    view.searchRow()->field()->setText(QStringLiteral("item 1"));
    ASSERT_EQ(model->rowCount(), 100);
    list->setCurrentIndex(model->index(rowOf(model, QStringLiteral("Item 145")), 0));
    list->selectionModel()->select(model->index(rowOf(model, QStringLiteral("Item 146")), 0), QItemSelectionModel::Select);

    const struct {
        const char *why;
        QString search;
        int rows;
    } cases[] = {
        {"a text that extends the last narrows the results", QStringLiteral("item 14"), 10},
        {"a shorter text widens them", QStringLiteral("item 1"), 100},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        // A row that stays should not be reported changed at all.
        const QSignalSpy changes(model, &QAbstractItemModel::dataChanged);
        view.searchRow()->field()->setText(c.search);
        EXPECT_EQ(model->rowCount(), c.rows);
        EXPECT_EQ(resets.count(), 0) << "rows change in place";
        EXPECT_EQ(changes.count(), 0) << "the rows that stay show what they showed";
        EXPECT_EQ(list->currentIndex().data().toString(), QStringLiteral("Item 145"));
        const QModelIndexList selected = list->selectionModel()->selectedIndexes();
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(selected.front().data().toString(), QStringLiteral("Item 146"));
    }
}

// A large list is built on a worker: what is shown stays until the build is done, a
// build that a later change overtook is never put in place, and the current row and
// the open holders survive.
TEST_F(CorpViewsTest, LargeAssetListsShowOnlyTheLatestBuild)
{
    const records::EVECorporation corp = corporation(5, {"Director"});
    state->corporations.set({corp});
    std::vector<records::EVEAsset> assets = largeHangar();
    state->corpAssets.set({{5, assets}});
    views::CorpAssetsView view(*state);
    view.resize(500, 400);
    view.show();
    view.setCorporation(corp);
    QListView *list = view.list();
    const QAbstractItemModel *model = list->model();
    // The first list is built on a worker, so the test waits for it to land.
    ASSERT_TRUE(eventually([&] { return view.showsTree() && rowOf(model, QStringLiteral("Item 0150 Box")) >= 0; }));
    EXPECT_FALSE(view.showsPlaceholder());
    view.toggleRow(rowOf(model, QStringLiteral("Item 0150 Box")));
    list->setCurrentIndex(model->index(rowOf(model, QStringLiteral("Item 0145")), 0));
    const int builds = view.dataBuilds();

    // With every worker busy, both builds wait, and the first is overtaken before it runs.
    viewstest::HeldScreenWorkers workers;
    assets.push_back(hangarItem(1, QStringLiteral("Aardvark")));
    state->corpAssets.set({{5, assets}});
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(view.isBuilding());
    assets.push_back(hangarItem(2, QStringLiteral("Abacus")));
    state->corpAssets.set({{5, assets}});
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    // While builds wait, the old rows and the current row stay as they were.
    EXPECT_EQ(rowOf(model, QStringLiteral("Aardvark")), -1) << "the shown rows stay until a build is done";
    EXPECT_EQ(list->currentIndex().data().toString(), QStringLiteral("Item 0145"));
    workers.release();
    ASSERT_TRUE(eventually([&] { return !view.isBuilding(); }));
    // Workers are drained so no stray build finishes after the checks.
    views::screenWorkers().waitForDone();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();

    // Two changes were made but one build lands, since the first was overtaken before it ran.
    EXPECT_EQ(view.dataBuilds(), builds + 1) << "only the latest build is put in place";
    EXPECT_EQ(rowText(model, 2), QStringLiteral("Aardvark"));
    // Rows 0 and 1 are headings, so the two added items sort into rows 2 and 3.
    EXPECT_EQ(rowText(model, 3), QStringLiteral("Abacus"));
    EXPECT_EQ(list->currentIndex().data().toString(), QStringLiteral("Item 0145"));
    const int box = rowOf(model, QStringLiteral("Item 0150 Box"));
    EXPECT_EQ(rowText(model, box + 1), QStringLiteral("Ore")) << "the open holder stays open";
}

// A list longer than one slice is copied over several turns of the event loop. A
// change to the list before the copy is done drops the copy: what is built and shown
// is the latest list, never a mix of the two.
TEST_F(CorpViewsTest, AssetListChangedWhileItIsCopiedShowsTheLatestList)
{
    const records::EVECorporation corp = corporation(5, {"Director"});
    state->corporations.set({corp});
    // The number of records copied in one turn of the event loop.
    const std::size_t slice = views::SlicedCopy<records::EVEAsset>::RecordsPerSlice;
    // A list between the two is built on a worker and is shorter than the first slice.
    static_assert(views::CorpAssetsView::WorkerBuildRecords < views::SlicedCopy<records::EVEAsset>::RecordsPerSlice);
    const auto items = [](std::size_t count, const QString &prefix) { return hangarItems(count, prefix); };
    // Two full slices and ten more, so the copy needs three turns and is still under way when the
    // list changes.
    const std::vector<records::EVEAsset> first = items(2 * slice + 10, QStringLiteral("Old"));
    const struct {
        const char *why;
        std::vector<records::EVEAsset> latest;
    } cases[] = {
        {"the list grows", items(3 * slice, QStringLiteral("Old"))},
        {"the list shrinks below what was copied",
         items((slice + views::CorpAssetsView::WorkerBuildRecords) / 2, QStringLiteral("New"))},
        {"another list of the same length", items(2 * slice + 10, QStringLiteral("New"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        state->corpAssets.set({{5, first}});
        views::CorpAssetsView view(*state);
        view.resize(500, 400);
        view.show();
        view.setCorporation(corp);
        // Only one slice is copied in this turn, so the view is still busy.
        ASSERT_TRUE(view.isBuilding()) << "the first slice is copied, the rest waits";
        state->corpAssets.set({{5, c.latest}});
        ASSERT_TRUE(eventually([&] { return !view.isBuilding() && view.dataBuilds() > 0; }));
        views::screenWorkers().waitForDone();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();

        // The count in the summary must be that of the latest list, not of the first.
        EXPECT_TRUE(view.summaryText().endsWith(QStringLiteral("%L1 items").arg(c.latest.size())))
            << view.summaryText().toStdString();
        const QAbstractItemModel *model = view.list()->model();
        // Below the two headings, the first and last rows must be the latest list's, proving
        // nothing of the first list was mixed in.
        EXPECT_EQ(rowText(model, 2), c.latest.front().typeName);
        EXPECT_EQ(rowText(model, model->rowCount() - 1), c.latest.back().typeName);
    }
}

// The lines of a large list are made with its data on a worker, for the open holders
// and the search of the moment the build started; what the user changed meanwhile
// shows in the lines put in place.
TEST_F(CorpViewsTest, LargeAssetListBuildsFollowWhatTheUserChangedMeanwhile)
{
    const records::EVECorporation corp = corporation(5, {"Director"});
    state->corporations.set({corp});
    std::vector<records::EVEAsset> assets = largeHangar();
    const struct {
        const char *why;
        std::function<void(views::CorpAssetsView &)> meanwhile;
        QStringList firstRows;
        // Set when the tree is shown, holding whether the box should be open.
        std::optional<bool> boxOpen; // none: no tree
    } cases[] = {
        {"nothing changes", [](views::CorpAssetsView &) {}, {QStringLiteral("Jita"), QStringLiteral("Division 1"), QStringLiteral("Aardvark")}, false},
        {"a holder is opened",
         [](views::CorpAssetsView &view) { view.toggleRow(rowOf(view.list()->model(), QStringLiteral("Item 0150 Box"))); },
         {QStringLiteral("Jita"), QStringLiteral("Division 1"), QStringLiteral("Aardvark")}, true},
        {"a search is typed", [](views::CorpAssetsView &view) { view.searchRow()->field()->setText(QStringLiteral("ore")); },
         {QStringLiteral("Ore")}, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        state->corpAssets.set({{5, assets}});
        views::CorpAssetsView view(*state);
        ASSERT_TRUE(shownAndBuilt(view, corp));
        const QAbstractItemModel *model = view.list()->model();
        {
            viewstest::HeldScreenWorkers workers;
            std::vector<records::EVEAsset> more = assets;
            more.push_back(hangarItem(1, QStringLiteral("Aardvark")));
            state->corpAssets.set({{5, more}});
            ASSERT_TRUE(eventually([&] { return view.isBuilding(); }));
            c.meanwhile(view);
        }
        ASSERT_TRUE(eventually([&] { return !view.isBuilding(); }));
        views::screenWorkers().waitForDone();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QStringList first;
        for (int row = 0; row < std::min(3, model->rowCount()); ++row)
            first << rowText(model, row);
        EXPECT_EQ(first, c.firstRows);
        EXPECT_EQ(view.showsTree(), c.boxOpen.has_value());
        if (c.boxOpen) {
            // The box is open when the ore, its only content, follows it.
            EXPECT_EQ(rowText(model, rowOf(model, QStringLiteral("Item 0150 Box")) + 1) == QStringLiteral("Ore"), *c.boxOpen);
        }
    }
}

// A large list's search runs on a worker, with its data: the keystroke leaves the
// shown lines as they are, and the results replace them once found, in type-name
// order as a small list's are; a text that extends the last one narrows its results.
TEST_F(CorpViewsTest, LargeAssetListsSearchOnAWorkerAndFindWhatTheDataHolds)
{
    const records::EVECorporation corp = corporation(5, {"Director"});
    state->corporations.set({corp});
    state->corpAssets.set({{5, largeHangar()}});
    views::CorpAssetsView view(*state);
    ASSERT_TRUE(shownAndBuilt(view, corp));
    const QAbstractItemModel *model = view.list()->model();
    const auto shownTexts = [model] {
        QStringList texts;
        for (int row = 0; row < model->rowCount(); ++row)
            texts << rowText(model, row);
        return texts;
    };
    // Four-digit item names for the numbers given, with the box right after Item 0150, as name
    // order puts it.
    const auto items = [](int from, int to) {
        QStringList names;
        for (int i = from; i <= to; ++i) {
            names << QStringLiteral("Item %1").arg(i, 4, 10, QLatin1Char('0'));
            if (i == 150)
                names << QStringLiteral("Item 0150 Box");
        }
        return names;
    };
    const struct {
        const char *why;
        QString search;
        QStringList found;
    } cases[] = {
        {"a first search", QStringLiteral("item 01"), items(100, 199)},
        {"a text that extends it", QStringLiteral("item 015"), items(150, 159)},
        {"a text that does not", QStringLiteral("ore"), {QStringLiteral("Ore")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const QStringList before = shownTexts();
        {
            viewstest::HeldScreenWorkers workers;
            view.searchRow()->field()->setText(c.search);
            // With the workers held the search cannot finish, so the old lines must still show.
            EXPECT_TRUE(view.isSearching());
            EXPECT_EQ(shownTexts(), before) << "the lines shown stay until the results are in";
        }
        ASSERT_TRUE(eventually([&] { return !view.isSearching(); }));
        // Results are shown as a flat list, not a tree.
        EXPECT_FALSE(view.showsTree());
        EXPECT_EQ(shownTexts(), c.found);
    }
}

// Another corporation chosen while the last one's large list is built, with the tab
// hidden: that build lands nowhere, and the tab shows none of the last corporation's
// items or figures, also while the new one's list is built once it is shown.
TEST_F(CorpViewsTest, AnotherCorporationNeverShowsTheLastOnesBuild)
{
    const records::EVECorporation first = corporation(5, {"Director"});
    const records::EVECorporation second = corporation(6, {"Director"});
    state->corporations.set({first, second});
    std::vector<records::EVEAsset> assets = largeHangar();
    // The second corporation's list is also WorkerBuildRecords long, so its build runs on a worker
    // too.
    const std::vector<records::EVEAsset> others =
        hangarItems(views::CorpAssetsView::WorkerBuildRecords, QStringLiteral("Other"), 5000);
    state->corpAssets.set({{5, assets}, {6, others}});
    views::CorpAssetsView view(*state);
    ASSERT_TRUE(shownAndBuilt(view, first));
    const QAbstractItemModel *model = view.list()->model();
    const QString firstSummary = view.summaryText();
    // True if any sign of the first corporation is shown: its box, its newly added item, or its
    // exact summary.
    const auto showsFirst = [&] {
        return rowOf(model, QStringLiteral("Item 0150 Box")) >= 0 || rowOf(model, QStringLiteral("Aardvark")) >= 0 ||
               view.summaryText() == firstSummary;
    };

    {
        viewstest::HeldScreenWorkers workers;
        assets.push_back(hangarItem(1, QStringLiteral("Aardvark")));
        state->corpAssets.set({{5, assets}, {6, others}});
        ASSERT_TRUE(eventually([&] { return view.isBuilding(); }));
        // Hidden and switched while the first corporation's build still waits for a worker.
        view.hide();
        view.setCorporation(second);
    }
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(showsFirst()) << "hidden";

    {
        viewstest::HeldScreenWorkers workers;
        view.show();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        // Shown with the workers held again, the second list cannot be built yet, and the first
        // must not show meanwhile.
        EXPECT_FALSE(showsFirst()) << "shown, while the new list is built";
    }
    ASSERT_TRUE(eventually([&] { return !view.isBuilding() && rowOf(model, QStringLiteral("Other 00000")) >= 0; }));
    EXPECT_FALSE(showsFirst());
    // The summary ends with the second corporation's item count.
    EXPECT_TRUE(view.summaryText().endsWith(QStringLiteral("%L1 items").arg(others.size()))) << view.summaryText().toStdString();
}

// Hidden while a large list is copied or built, the tab stops the copy and keeps a
// build's result: nothing is put in place while hidden, and the next showing catches
// up once, with the result that waited when nothing changed since.
TEST_F(CorpViewsTest, LargeAssetListsStopTheirWorkWhenHidden)
{
    const records::EVECorporation corp = corporation(5, {"Director"});
    state->corporations.set({corp});
    // The price of type 34 is set to 1 for this test.
    state->assetMarketPrices.set({{34, 1.0}});
    const struct {
        const char *why;
        std::size_t extra;
        bool holdWorkers;
    } cases[] = {
        {"while the list is copied", views::SlicedCopy<records::EVEAsset>::RecordsPerSlice, false},
        {"while the list is built on a worker", 0, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        state->corpAssets.set({{5, largeHangar()}});
        views::CorpAssetsView view(*state);
        ASSERT_TRUE(shownAndBuilt(view, corp));
        const QAbstractItemModel *model = view.list()->model();
        const int builds = view.dataBuilds();
        view.hide();
        std::vector<records::EVEAsset> more = largeHangar();
        const std::vector<records::EVEAsset> extra = hangarItems(c.extra, QStringLiteral("More"), 10000);
        more.insert(more.end(), extra.begin(), extra.end());
        more.push_back(hangarItem(1, QStringLiteral("Aardvark")));
        state->corpAssets.set({{5, more}});
        // Hidden, the view does nothing with the change yet.
        QCoreApplication::processEvents();
        // Shows and hides the view at once, so the copy or build starts and the view is hidden
        // while it runs.
        ASSERT_TRUE(viewstest::showAndHideAtOnce(view, c.holdWorkers));
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        EXPECT_FALSE(view.isBuilding()) << "hidden: no work";
        EXPECT_EQ(view.dataBuilds(), builds) << "hidden: nothing put in place";
        EXPECT_EQ(rowOf(model, QStringLiteral("Aardvark")), -1);

        view.show();
        if (c.holdWorkers) {
            // With the workers held, the build finished while the tab was hidden, and its result
            // is put in place as soon as it shows.
            EXPECT_EQ(view.dataBuilds(), builds + 1) << "the result that waited is put in place as the tab shows";
        }
        ASSERT_TRUE(eventually([&] { return !view.isBuilding() && view.dataBuilds() > builds; }));
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        // However the work went, the list is put in place exactly once.
        EXPECT_EQ(view.dataBuilds(), builds + 1) << "shown: once";
        EXPECT_EQ(rowText(model, 2), QStringLiteral("Aardvark"));
    }
}

// The summary and the filter menus belong to the corporation shown, and empty out for one with no
// items.
TEST_F(CorpViewsTest, AssetBarShowsTheShownCorporationOnly)
{
    const records::EVECorporation rich = corporation(5, {"Director"});
    const records::EVECorporation empty = corporation(6, {"Director"});
    state->corporations.set({rich, empty});
    records::EVEAsset rock = hangarItem(1, QStringLiteral("Tritanium"));
    rock.quantity = 4;
    state->corpAssets.set({{5, {rock}}, {6, {}}});
    views::CorpAssetsView view(*state);
    view.show();
    view.setCorporation(rich);
    // Four tritanium at 2.5 each give a value of 10.
    EXPECT_EQ(view.summaryText(), QStringLiteral("10 · 1 item"));
    EXPECT_EQ(menuTexts(view.regionMenu()), (QStringList{QStringLiteral("All Regions"), QStringLiteral("The Forge")}));

    const struct {
        const char *why;
        records::EVECorporation corp;
    } cases[] = {{"an empty list", empty}, {"no list at all", corporation(7, {"Director"})}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // Each case starts from the filled corporation, so anything it leaves behind would show.
        view.setCorporation(rich);
        view.setCorporation(c.corp);
        EXPECT_TRUE(view.showsPlaceholder());
        EXPECT_EQ(view.summaryText(), QStringLiteral("0 items"));
        EXPECT_EQ(menuTexts(view.regionMenu()), QStringList{QStringLiteral("All Regions")});
        EXPECT_EQ(menuTexts(view.stationMenu()), QStringList{QStringLiteral("All Stations")});
        EXPECT_EQ(menuTexts(view.divisionMenu()), QStringList{QStringLiteral("All Divisions")});
    }
}

// A tab's list is loaded when the tab first shows and again when the corporation is chosen again.
// A tab that already holds a list is not loaded again.
TEST_F(CorpViewsTest, TabsLoadWhenShownAndRetryWhenShownAgain)
{
    const records::EVECorporation corp = corporation(5, {"Director"});
    state->corporations.set({corp});
    // Counts each load that starts (its flag going up); without a stored token every
    // load ends at once holding nothing, as a failed one does.
    struct Counted
    {
        const char *kind;
        common::Observed<app::Flags> *flag;
        int starts = 0;
        bool up = false;
    };
    std::vector<Counted> loads{{"wallet", &state->isLoadingCorpWallet},     {"industry", &state->isLoadingCorpIndustry},
                               {"contracts", &state->isLoadingCorpContracts}, {"orders", &state->isLoadingCorpOrders},
                               {"assets", &state->isLoadingCorpAssets}};
    std::vector<common::ChangeListener> listeners;
    for (Counted &load : loads)
        listeners.emplace_back(*load.flag, [&load] {
            // A missing entry for the corporation counts as not loading.
            const bool up = load.flag->get().value(5, false);
            if (up && !load.up)
                ++load.starts;
            load.up = up;
        });
    const auto starts = [&loads] {
        QStringList out;
        for (const Counted &load : loads)
            out.append(QStringLiteral("%1 %2").arg(QLatin1String(load.kind)).arg(load.starts));
        return out.join(QStringLiteral(", "));
    };

    views::CorpDetailView detail(*state);
    detail.show();
    detail.setCorporation(corp);
    QCoreApplication::processEvents();
    // Wallet is the first tab, so it is the only one shown and loaded.
    EXPECT_EQ(starts(), QStringLiteral("wallet 1, industry 0, contracts 0, orders 0, assets 0")) << "only the tab shown";

    detail.tabs()->setCurrentWidget(detail.assetsView());
    QCoreApplication::processEvents();
    EXPECT_EQ(starts(), QStringLiteral("wallet 1, industry 0, contracts 0, orders 0, assets 1"));
    // Choosing the same corporation again retries the load of the tab being shown.
    detail.setCorporation(corp);
    QCoreApplication::processEvents();
    EXPECT_EQ(starts(), QStringLiteral("wallet 1, industry 0, contracts 0, orders 0, assets 2")) << "selected again: retried";

    // Now the store holds a list for corporation 5, even an empty one.
    state->corpAssets.set({{5, {}}});
    detail.setCorporation(corp);
    detail.tabs()->setCurrentWidget(detail.contractsView());
    detail.tabs()->setCurrentWidget(detail.assetsView());
    QCoreApplication::processEvents();
    // Contracts loads as it shows for the first time; assets holds a list, so its tab shows
    // without a new load.
    EXPECT_EQ(starts(), QStringLiteral("wallet 1, industry 0, contracts 1, orders 0, assets 2")) << "held: not loaded again";
}

// An asset tab that is not the current one builds nothing, however often the list changes, and
// catches up once when shown.
TEST_F(CorpViewsTest, HiddenAssetTabWaitsUntilShown)
{
    const records::EVECorporation corp = corporation(5, {"Director"});
    state->corporations.set({corp});
    state->corpAssets.set({{5, {hangarItem(1, QStringLiteral("Tritanium"))}}});
    views::CorpDetailView detail(*state);
    detail.show();
    detail.setCorporation(corp);
    views::CorpAssetsView *assets = detail.assetsView();
    const int builds = assets->dataBuilds();
    // Three changes in a row, each adding a Pyerite with another id.
    for (int i = 2; i < 5; ++i) {
        state->corpAssets.set({{5, {hangarItem(1, QStringLiteral("Tritanium")), hangarItem(i, QStringLiteral("Pyerite"))}}});
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(assets->dataBuilds(), builds) << "hidden: no work";

    detail.tabs()->setCurrentWidget(assets);
    QCoreApplication::processEvents();
    EXPECT_EQ(assets->dataBuilds(), builds + 1) << "shown: once";
    // Two items of type 34 at 2.5 each give a value of 5.
    EXPECT_EQ(assets->summaryText(), QStringLiteral("5 · 2 items"));
    state->corpAssets.set({{5, {hangarItem(1, QStringLiteral("Tritanium"))}}});
    QCoreApplication::processEvents();
    // Once shown, each change builds again.
    EXPECT_EQ(assets->dataBuilds(), builds + 2);
}

} // namespace corp_views_test

#include "views/corporation/CorpDetailView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QMenu>
#include <QSettings>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "app/AppState.h"
#include "common/Observation.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/MemoryKeychain.h"
#include "support/FakeServer.h"
#include "views/corporation/CorpAssetsView.h"
#include "views/corporation/CorpListViews.h"
#include "views/corporation/CorpRows.h"
#include "views/corporation/CorpSearchRow.h"
#include "views/corporation/CorpWalletView.h"

namespace {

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

QStringList menuTexts(QToolButton *button)
{
    QStringList texts;
    for (QAction *action : button->menu()->actions())
        if (!action->isSeparator())
            texts.append(action->text());
    return texts;
}

void choose(QToolButton *button, const QString &text)
{
    for (QAction *action : button->menu()->actions())
        if (action->text() == text) {
            action->trigger();
            return;
        }
    ADD_FAILURE() << "no menu item " << text.toStdString();
}

class CorpViewsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QSettings settings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere"));
        settings.clear();
        for (const char *key : {"apiHost", "priceHost", "loginHost"})
            settings.setValue(QLatin1String(key), server.baseUrl().toString());
        settings.sync();
        QDir(platform::appDataDir()).removeRecursively();
        app::AppEnvironment environment;
        environment.clock = std::make_shared<platform::ManualClock>(QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC));
        environment.keychain = std::make_unique<platform::MemoryKeychain>();
        environment.openUrl = [](const QUrl &) { return false; };
        environment.keychainService = QStringLiteral("test.quillmere.corp");
        state = std::make_unique<app::AppState>(std::move(environment));
        // Priced already, so the assets tab starts no price load.
        state->assetMarketPrices.set({{34, 2.5}});
    }

    void TearDown() override
    {
        state.reset();
        QSettings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere")).clear();
    }

    testsupport::FakeServer server;
    std::unique_ptr<app::AppState> state;
};

} // namespace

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
        EXPECT_EQ(view.title(), QStringLiteral("Rock & <b>Roll</b>"));
        EXPECT_EQ(view.subtitle(), QStringLiteral("[R&R]"));
    }

    // A refreshed record with other roles redraws the tabs.
    views::CorpDetailView view(*state);
    view.setCorporation(corporation(5, {"director"}));
    state->corporations.mutate([](auto &list) { list.front().roles.roles = {QStringLiteral("Trader")}; });
    QCoreApplication::processEvents();
    EXPECT_EQ(view.tabs()->count(), 2);
}

TEST_F(CorpViewsTest, WalletShowsTheChosenDivisionAndLoadsPerCorporation)
{
    views::CorpWalletView view(*state);
    QStringList keys;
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

    state->corpWalletDivisions.set({{5, {{1, QStringLiteral("Master Wallet"), 1234.5}, {2, QStringLiteral("Ops"), -3}}}});
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.showsPlaceholder());
    EXPECT_EQ(view.balanceText(), QStringLiteral("1,234.50 ISK"));
    EXPECT_FALSE(view.balanceIsNegative());
    EXPECT_EQ(view.emptyListText(), QStringLiteral("No journal entries found."));
    EXPECT_EQ(menuTexts(view.divisionMenu()), (QStringList{QStringLiteral("Master Wallet - 1,234.50 ISK"), QStringLiteral("Ops - -3.00 ISK")}));
    choose(view.divisionMenu(), QStringLiteral("Ops - -3.00 ISK"));
    EXPECT_TRUE(view.balanceIsNegative());
    view.setMode(views::CorpWalletView::Mode::Transactions);
    EXPECT_EQ(view.emptyListText(), QStringLiteral("No transactions found."));

    // The same view given another corporation loads that one's division too.
    view.setCorporation(second);
    EXPECT_TRUE(keys.contains(QStringLiteral("5-1")));
    EXPECT_TRUE(keys.contains(QStringLiteral("5-2")));
    EXPECT_TRUE(keys.contains(QStringLiteral("6-2")));
}

TEST_F(CorpViewsTest, ContractsFilterCountAndOpenOnDoubleClick)
{
    const records::EVECorporation corp = corporation(5, {});
    state->corporations.set({corp});
    views::CorpContractsView view(*state);
    view.setCorporation(corp);
    EXPECT_TRUE(view.showsPlaceholder());
    state->corpContracts.set({{5, {contract(1, "item_exchange", "Ann", ""), contract(2, "courier", "Bob", "Cid"),
                                   contract(3, "courier", "Ann", "")}}});
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.showsPlaceholder());
    EXPECT_EQ(menuTexts(view.typeMenu()), (QStringList{QStringLiteral("All Types"), QStringLiteral("Courier"), QStringLiteral("Item Exchange")}));
    EXPECT_EQ(menuTexts(view.assigneeMenu()), (QStringList{QStringLiteral("All Assignees"), QStringLiteral("Cid")}));
    EXPECT_EQ(view.countText(), QStringLiteral("3 of 3"));
    choose(view.typeMenu(), QStringLiteral("Courier"));
    EXPECT_EQ(view.countText(), QStringLiteral("2 of 3"));
    view.searchRow()->setText(QStringLiteral("nobody"));
    EXPECT_EQ(view.list()->count(), 0);
    EXPECT_EQ(view.countText(), QString()) << "no count without matches";
    view.searchRow()->setText(QStringLiteral("bob"));
    ASSERT_EQ(view.list()->count(), 1);
    EXPECT_FALSE(view.detailSheet());
    emit view.list()->itemDoubleClicked(view.list()->item(0));
    ASSERT_TRUE(view.detailSheet());
    EXPECT_EQ(view.detailSheet()->windowTitle(), QStringLiteral("deal 2"));
}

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
    industry.setCorporation(corp);
    EXPECT_EQ(menuTexts(industry.activityMenu()),
              (QStringList{QStringLiteral("All Activities"), QStringLiteral("Manufacturing"), QStringLiteral("Invention")}));
    choose(industry.activityMenu(), QStringLiteral("Invention"));
    EXPECT_EQ(industry.countText(), QStringLiteral("1 of 2"));

    records::EVEMarketOrder sell;
    sell.typeName = QStringLiteral("Tritanium");
    sell.state = QStringLiteral("active");
    records::EVEMarketOrder buy = sell;
    buy.isBuyOrder = true;
    state->corpMarketOrders.set({{5, {sell, buy}}});
    views::CorpMarketOrdersView orders(*state);
    orders.setCorporation(corp);
    EXPECT_EQ(orders.countText(), QStringLiteral("2 orders"));
    orders.sides()->button(2)->click();
    EXPECT_EQ(orders.countText(), QStringLiteral("1 orders"));
    EXPECT_EQ(menuTexts(orders.stateMenu()).first(), QStringLiteral("All States"));
}

TEST_F(CorpViewsTest, AssetsSearchReplacesTheTreeAndRegionsResetTheStation)
{
    const records::EVECorporation corp = corporation(5, {"Director"});
    state->corporations.set({corp});
    views::CorpAssetsView view(*state);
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
    EXPECT_TRUE(view.summaryText().endsWith(QStringLiteral(" · 1 items"))) << view.summaryText().toStdString();
    EXPECT_FALSE(view.containerMenu()->isVisibleTo(&view));
    view.filters.station = QStringLiteral("Jita");
    choose(view.regionMenu(), QStringLiteral("The Forge"));
    EXPECT_EQ(view.filters.station, QStringLiteral("All"));

    view.searchRow()->setText(QStringLiteral("trit"));
    EXPECT_FALSE(view.showsTree());
    EXPECT_FALSE(view.filtersVisible());
    EXPECT_TRUE(view.searchRow()->clearButton()->isVisibleTo(view.searchRow()));
    view.searchRow()->clearButton()->click();
    EXPECT_TRUE(view.showsTree());
    EXPECT_TRUE(view.filtersVisible());
    EXPECT_FALSE(view.searchRow()->clearButton()->isVisibleTo(view.searchRow()));
}

#include "views/wallet/WalletView.h"

#include <QFontMetrics>
#include <QLabel>
#include <QListView>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

#include "views/corporation/CorpWalletView.h"
#include "views/global/GlobalWalletTab.h"
#include "views/kit/FittedText.h"
#include "views/kit/DrawnTexts.h"
#include "views/kit/RefreshControl.h"
#include "views/shell/CharacterDetailView.h"
#include "views/assets/AssetsView.h"
#include "views/contracts/ContractsView.h"
#include "views/wallet/DataScreenFixture.h"

using screentest::DataScreenTest;

namespace {

std::vector<records::EVEWalletJournalEntry> journal(int count)
{
    std::vector<records::EVEWalletJournalEntry> entries;
    for (int i = 0; i < count; ++i) {
        records::EVEWalletJournalEntry e;
        e.id = 1000 - i;
        e.refType = QStringLiteral("bounty_prizes");
        e.amount = 1000.0 * i;
        e.date = screentest::Now.addSecs(-60 * i);
        entries.push_back(e);
    }
    return entries;
}

} // namespace

TEST_F(DataScreenTest, WalletShowsBalanceStatesAndTabs)
{
    views::WalletView view(*state);
    view.setCharacter(pilot);
    view.resize(900, 700);
    view.show();
    settle();
    EXPECT_EQ(view.balanceLabel()->text(), QStringLiteral("-"));
    EXPECT_EQ(view.content()->currentIndex(), 1) << "nothing held and nothing loading: the empty text";

    state->isLoadingWallet.set({{pilot.id, true}});
    settle();
    EXPECT_EQ(view.content()->currentIndex(), 0);
    EXPECT_FALSE(view.refreshControl()->button()->isVisible()) << "the toolbar shows the spinner";

    records::EVECharacterInfo info;
    info.walletBalance = -1234567.891;
    state->charInfo.set({{pilot.id, info}});
    state->walletJournal.set({{pilot.id, journal(50)}});
    state->walletJournalHasMore.set({{pilot.id, true}});
    settle();
    EXPECT_EQ(view.balanceLabel()->text(), QStringLiteral("-1,234,567.89 ISK"));
    EXPECT_EQ(view.content()->currentIndex(), 2) << "rows stay while a load runs";
    EXPECT_EQ(view.list()->model()->rowCount(), 51) << "fifty rows and the load-more row";

    view.tabButton(views::WalletTab::Transactions)->click();
    settle();
    EXPECT_EQ(view.tab(), views::WalletTab::Transactions);
    EXPECT_EQ(view.content()->currentIndex(), 1);
    EXPECT_TRUE(state->walletTransactions.get().isEmpty()) << "switching tabs loads nothing";

    view.setTab(views::WalletTab::Journal);
    state->walletJournalHasMore.set({{pilot.id, false}});
    settle();
    EXPECT_EQ(view.list()->model()->rowCount(), 50) << "no load-more row once everything is shown";
}

TEST_F(DataScreenTest, CharacterStripShowsTheWalletContractsAndAssetsScreens)
{
    views::CharacterDetailView detail(*state);
    detail.setCharacter(pilot);
    settle();
    QTabWidget *tabs = detail.tabs();
    EXPECT_EQ(tabs->widget(5), detail.wallet());
    EXPECT_EQ(tabs->widget(6), detail.contracts());
    EXPECT_EQ(tabs->widget(11), detail.assets());
    EXPECT_NE(detail.wallet(), nullptr);
    EXPECT_NE(detail.contracts(), nullptr);
    EXPECT_NE(detail.assets(), nullptr);
}

TEST_F(DataScreenTest, BigBalancesFitANarrowView)
{
    records::EVECharacterInfo info;
    info.walletBalance = 123456789012.34;
    state->charInfo.set({{pilot.id, info}});
    records::EVECorporation corporation;
    corporation.id = 98000001;
    corporation.name = QStringLiteral("Deep Core Mining");
    corporation.roles.roles = {QStringLiteral("Accountant")};
    state->corporations.set({corporation});
    state->corpWalletDivisions.set({{corporation.id, {{1, QStringLiteral("Master Wallet"), 14800000000.0}}}});

    views::WalletView wallet(*state);
    wallet.setCharacter(pilot);
    views::CorpWalletView corpWallet(*state);
    corpWallet.setCorporation(corporation);
    global::GlobalWalletTab combined(*state);
    const struct {
        const char *why;
        QWidget *view;
        QWidget *balance;
        QString text;
    } cases[] = {
        {"the character's wallet", &wallet, wallet.balanceLabel(), QStringLiteral("123,456,789,012.34 ISK")},
        {"the corporation's division", &corpWallet, corpWallet.balanceLabel(), QStringLiteral("14,800,000,000.00 ISK")},
        {"the combined balance", &combined, combined.balanceLabel(), QStringLiteral("123,456,789,012.34 ISK")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        c.view->resize(400, 600);
        c.view->show();
        settle();
        EXPECT_EQ(c.view->width(), 400) << "the balance does not widen the view";
        // Too wide at its full size, with room at half of it: shrunk, and drawn whole.
        QFont half = c.balance->font();
        half.setPointSizeF(half.pointSizeF() * views::BalanceSmallest);
        ASSERT_GT(c.balance->fontMetrics().horizontalAdvance(c.text), c.balance->width());
        ASSERT_LE(QFontMetrics(half).horizontalAdvance(c.text), c.balance->width());
        ASSERT_TRUE(drawn::drawsWithin(*c.balance, c.text));
        EXPECT_EQ(drawn::textsOf(*c.balance).front().text.toStdString(), c.text.toStdString())
            << "shrunk before it is cut";
        c.view->hide();
    }
}

/*
 * Drives the character's wallet screen and its neighbours through stores set straight on the
 * fixture's state, settling the event loop before reading widgets. It checks which page of the
 * content stack shows as loading, held rows and emptiness change, that the journal/transactions
 * switch is the kit's segmented control with its choice clear under Fusion in light and dark
 * palettes, where the wallet, contracts and assets screens sit in the character's tabs, and that
 * large balances shrink to fit a 400-wide view.
 */
#include "views/wallet/WalletView.h"

#include <QFontMetrics>
#include <QLabel>
#include <QListView>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

#include "views/corporation/CorpWalletView.h"
#include "views/global/GlobalWalletTab.h"
#include "views/kit/FittedText.h"
#include "views/kit/DrawnTexts.h"
#include "views/kit/FilterControls.h"
#include "views/kit/SegmentColours.h"
#include "views/kit/RefreshControl.h"
#include "views/shell/CharacterDetailView.h"
#include "views/assets/AssetsView.h"
#include "views/contracts/ContractsView.h"
#include "views/wallet/DataScreenFixture.h"

using screentest::DataScreenTest;

namespace {

// Makes count bounty entries with ids from 1000 down, amounts 0, 1000, 2000 and on, each a minute
// older than the one before.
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
    // The content stack's pages, as these checks show: 0 loading, 1 the empty text, 2 the rows.
    EXPECT_EQ(view.content()->currentIndex(), 1) << "nothing held and nothing loading: the empty text";

    // Loading with nothing held puts up the loading page.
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
    // Fifty entries plus one load-more row, since more is marked as available.
    EXPECT_EQ(view.list()->model()->rowCount(), 51) << "fifty rows and the load-more row";

    view.tabButton(views::WalletTab::Transactions)->click();
    settle();
    EXPECT_EQ(view.tab(), views::WalletTab::Transactions);
    EXPECT_EQ(view.content()->currentIndex(), 1);
    // The transactions store stays empty and the empty page shows, so a tab switch only changes
    // what is shown.
    EXPECT_TRUE(state->walletTransactions.get().isEmpty()) << "switching tabs loads nothing";

    view.setTab(views::WalletTab::Journal);
    state->walletJournalHasMore.set({{pilot.id, false}});
    settle();
    // With no more to load the extra row goes, leaving exactly the fifty entries.
    EXPECT_EQ(view.list()->model()->rowCount(), 50) << "no load-more row once everything is shown";
}

// The switch between the journal and the transactions is the kit's segmented control,
// as on the corporation and combined wallets: under the Fusion style, whose own shading
// of a checked button is one faint step darker, the chosen half stands out in a light
// and a dark palette, and a click, the space bar or the view itself switches the list.
TEST_F(DataScreenTest, WalletSwitchIsTheSegmentedControlWithItsChoiceStandingOut)
{
    using views::WalletTab;
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    ASSERT_TRUE(fusion);
    for (const auto &each : segment_colours::lightAndDark(*fusion)) {
        SCOPED_TRACE(each.name);
        views::WalletView view(*state);
        view.setCharacter(pilot);
        view.setPalette(each.palette);
        // Both halves are given Fusion directly, so its own shading is measured whatever the
        // application's style is.
        const QList<QAbstractButton *> halves{view.tabButton(WalletTab::Journal), view.tabButton(WalletTab::Transactions)};
        for (QAbstractButton *half : halves)
            half->setStyle(fusion.get());
        view.resize(600, 500);
        view.show();
        settle();
        // The cases run in order on one view, each from the tab the one before left, so each
        // choice is a real switch.
        const struct {
            const char *how;
            WalletTab tab;
            std::function<void()> choose;
        } cases[] = {
            {"as it opens", WalletTab::Journal, [] {}},
            {"a click", WalletTab::Transactions, [&] { halves[1]->click(); }},
            {"the space bar", WalletTab::Journal, [&] { QTest::keyClick(halves[0], Qt::Key_Space); }},
            {"the view", WalletTab::Transactions, [&] { view.setTab(WalletTab::Transactions); }},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(c.how);
            c.choose();
            settle();
            EXPECT_EQ(view.tab(), c.tab);
            EXPECT_TRUE(view.tabButton(c.tab)->isChecked());
            // Exactly one pair is expected, the chosen half's fill against the other's, and their
            // contrast must reach 1.8.
            const auto fills = segment_colours::chosenAgainstOthers(view, halves);
            ASSERT_EQ(fills.size(), 1U);
            EXPECT_GE(fills.front().contrast(), 1.8)
                << qPrintable(fills.front().chosen.name()) << " against " << qPrintable(fills.front().other.name());
        }
        // The halves' parent widget is the control itself, not a wrapper.
        const auto *control = qobject_cast<views::SegmentedControl *>(halves[0]->parentWidget());
        ASSERT_NE(control, nullptr) << "the kit's control, in its font";
        EXPECT_EQ(control->titles(), (QStringList{QStringLiteral("Journal"), QStringLiteral("Transactions")}));
        EXPECT_EQ(halves[1]->parentWidget(), control);
    }
}

TEST_F(DataScreenTest, CharacterStripShowsTheWalletContractsAndAssetsScreens)
{
    views::CharacterDetailView detail(*state);
    detail.setCharacter(pilot);
    settle();
    QTabWidget *tabs = detail.tabs();
    // The strip's positions are fixed: wallet 5, contracts 6, assets 11.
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
    // One division holding 14.8 billion, as the corporation's wallet shows it.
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
        // A fixed 400 width: a long balance must fit inside it, not push it wider.
        EXPECT_EQ(c.view->width(), 400) << "the balance does not widen the view";
        // Too wide at its full size, with room at half of it: shrunk, and drawn whole.
        QFont half = c.balance->font();
        // The smallest size the label may shrink to, scaled by BalanceSmallest; the text must not
        // fit at full size but must fit at this one, so only shrinking can show it whole.
        half.setPointSizeF(half.pointSizeF() * views::BalanceSmallest);
        ASSERT_GT(c.balance->fontMetrics().horizontalAdvance(c.text), c.balance->width());
        ASSERT_LE(QFontMetrics(half).horizontalAdvance(c.text), c.balance->width());
        ASSERT_TRUE(drawn::drawsWithin(*c.balance, c.text));
        // The first drawn text equals the whole string, so the label shrinks before it cuts
        // anything off.
        EXPECT_EQ(drawn::textsOf(*c.balance).front().text.toStdString(), c.text.toStdString())
            << "shrunk before it is cut";
        // Hidden so the next view is measured on its own.
        c.view->hide();
    }
}

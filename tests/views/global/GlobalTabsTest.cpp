// The global statistics tabs of the merged lists, driven through their widgets on an
// application state without sign-ins: loaders return at once and touch no network.
#include <functional>
#include <set>
#include <memory>

#include <QTest>
#include <QApplication>
#include <QAbstractItemView>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QTableView>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionViewItem>

#include <gtest/gtest.h>

#include "../wallet/DataScreenFixture.h"
#include "common/Observation.h"
#include "platform/Hosts.h"
#include "platform/Settings.h"
#include "support/FakeImages.h"
#include "support/FakeServer.h"
#include "views/contracts/ContractDetailSheet.h"
#include "views/global/GlobalContractsFilter.h"
#include "views/global/GlobalContractsTab.h"
#include "views/global/GlobalMiningTab.h"
#include "views/global/GlobalOrdersTab.h"
#include "views/global/GlobalTabParts.h"
#include "views/global/GlobalTrainingTab.h"
#include "views/global/GlobalWalletTab.h"
#include "views/kit/FittedText.h"
#include "views/kit/PaintedRow.h"
#include "views/kit/ScreenParts.h"
#include "views/mining/MiningSummaryView.h"
#include "views/mining/OreBarChart.h"
#include "views/orders/MarketOrderRow.h"
#include "support/WaitUntil.h"

using namespace global;

namespace {

// Fixture with two characters, `pilot` and `second`. The corporation is filled in here but is
// stored and included only when a test calls `includeCorporation`.
class GlobalTabs : public screentest::DataScreenTest
{
protected:
    // Portraits and prices come from the fake services, never from the internet. The
    // state reads the API host when it is made, so they are set before.
    void configure() override
    {
        // Every host points at the fake server, so loads and image fetches never leave the test
        // process.
        for (const auto host : {platform::Host::Api, platform::Host::Images, platform::Host::Prices})
            platform::Settings().setValue(platform::hostSettingKey(host), server.baseUrl().toString());
    }

    void SetUp() override
    {
        DataScreenTest::SetUp();
        // `pilot` comes from the base fixture; `second` is added here under its own id.
        second.id = 2112000002;
        second.name = QStringLiteral("Brin Okoro");
        corporation.id = 98000001;
        corporation.name = QStringLiteral("Ore & Sons");
        // Only the two characters are stored. The corporation stays out of the state until
        // `includeCorporation` is called.
        state->characters.set({pilot, second});
    }

    void TearDown() override
    {
        // A shown mining tab asks the fake services for prices; they land before the state goes.
        EXPECT_TRUE(testsupport::waitUntil([this] { return !state->isLoadingMiningPrices.peek(); }));
        // The base teardown runs only after the price wait above has ended.
        DataScreenTest::TearDown();
    }

    // Tests that want corporation rows call this before building their tab. It stores the
    // corporation, turns the global switch on and marks that one corporation as included.
    void includeCorporation()
    {
        state->corporations.set({corporation});
        state->setIncludeCorpsInGlobalStats(true);
        state->setCorporationIncluded(corporation.id, true);
    }

    static QStringList menuTexts(QMenu *menu)
    {
        // `aboutToShow` is emitted first, so a menu that fills itself on showing has its entries
        // before they are read. Separators are left out of the list.
        emit menu->aboutToShow();
        QStringList texts;
        for (const QAction *action : menu->actions())
            if (!action->isSeparator())
                texts << action->text();
        return texts;
    }

    static void trigger(QMenu *menu, const QString &text)
    {
        // The menu is filled the same way before the entry is looked up. Only the first entry
        // whose text matches is triggered.
        emit menu->aboutToShow();
        for (QAction *action : menu->actions())
            if (action->text() == text) {
                action->trigger();
                return;
            }
        // A missing entry marks the test failed but does not stop it, so later checks still run.
        ADD_FAILURE() << "no menu entry " << text.toStdString();
    }

    testsupport::FakeServer server;
    records::EVECharacter second;
    records::EVECorporation corporation;
};

// `issued` is `id` seconds before `Now`, so a lower id is a newer order. Every order is Tritanium
// with 10 of 10 units remaining at price 5.
records::EVEMarketOrder order(qint64 id, const char *state, bool buy)
{
    records::EVEMarketOrder o;
    o.id = id;
    o.state = QString::fromUtf8(state);
    o.isBuyOrder = buy;
    o.typeName = QStringLiteral("Tritanium");
    o.issued = screentest::Now.addSecs(-id);
    o.volumeTotal = o.volumeRemain = 10;
    o.price = 5;
    return o;
}

// Every contract is an outstanding item exchange priced 1000, issued `id` seconds before `Now` and
// expiring three days later.
records::EVEContract contract(qint64 id, qint64 issuerID, const char *issuer)
{
    records::EVEContract c;
    c.id = id;
    c.type = QStringLiteral("item_exchange");
    c.status = QStringLiteral("outstanding");
    c.issuerID = issuerID;
    c.issuerName = QString::fromUtf8(issuer);
    c.price = 1000;
    c.dateIssued = screentest::Now.addSecs(-id);
    c.dateExpired = screentest::Now.addDays(3);
    return c;
}


TEST_F(GlobalTabs, TrainingLoadsOnlyNeverLoadedQueuesAndSortsByHeaderClicks)
{
    // The pilot has a stored, empty queue and the second character has none, so only the second
    // should be loaded.
    state->skillQueue.set({{pilot.id, {}}});
    records::EVESkillsData sp;
    sp.totalSP = 5000000;
    state->skillsData.set({{second.id, sp}});
    GlobalTrainingTab tab(*state);
    tab.resize(900, 500);
    QStringList loaded;
    // At each change of the loading map, the listener records every id currently flagged as
    // loading.
    const common::ChangeListener listener(state->isLoadingSkills, [&] {
        for (auto it = state->isLoadingSkills.get().cbegin(); it != state->isLoadingSkills.get().cend(); ++it)
            if (it.value())
                loaded << QString::number(it.key());
    });
    tab.show();
    settle();
    EXPECT_EQ(loaded, QStringList{QString::number(second.id)}) << "a stored empty queue counts as loaded";

    // `names()` returns the characters' names in the model's current row order.
    const auto names = [&tab] {
        QStringList out;
        for (const auto &row : tab.model()->rows())
            out << row.characterName;
        return out;
    };
    // The second character has 5,000,000 points and the pilot has no skills data, so the second
    // comes first under the default sort.
    EXPECT_EQ(names(), (QStringList{"Brin Okoro", "Aria Solenne"})) << "most skill points first";
    QTableView *table = tab.table();
    EXPECT_FALSE(table->wordWrap());
    // Numbers right-aligned under right-aligned headers.
    for (const TrainingColumn column : {TrainingColumn::Queue, TrainingColumn::TotalSP, TrainingColumn::Unallocated}) {
        const int c = static_cast<int>(column);
        EXPECT_TRUE(tab.model()->index(0, c).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight) << c;
        EXPECT_TRUE(tab.model()->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).toInt() & Qt::AlignRight) << c;
    }
    EXPECT_TRUE(tab.model()->index(0, 0).data(Qt::TextAlignmentRole).toInt() & Qt::AlignLeft);
    // The name column must be wider than the portrait plus the widest name, so no name wraps or is
    // cut at this width.
    const int widestName = table->fontMetrics().horizontalAdvance(QStringLiteral("Aria Solenne"));
    EXPECT_GT(table->columnWidth(static_cast<int>(TrainingColumn::Character)), table->iconSize().width() + widestName)
        << "the portrait and the whole name on one line";
    // The table opens sorted on total skill points, descending.
    EXPECT_EQ(tab.table()->horizontalHeader()->sortIndicatorSection(), static_cast<int>(TrainingColumn::TotalSP));
    EXPECT_EQ(tab.table()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    // Emitting `sectionClicked` stands in for a click on the header: sorting by character puts the
    // names in ascending order.
    emit tab.table()->horizontalHeader()->sectionClicked(static_cast<int>(TrainingColumn::Character));
    EXPECT_EQ(names(), (QStringList{"Aria Solenne", "Brin Okoro"}));
    EXPECT_EQ(tab.table()->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    // Row 0 is now Aria, whose queue is stored empty, so her remaining time reads "Idle".
    EXPECT_EQ(tab.model()->index(0, static_cast<int>(TrainingColumn::Remaining)).data().toString(), QStringLiteral("Idle"));

    // With no characters left, the tab switches to its no-characters placeholder.
    state->characters.set({});
    settle();
    EXPECT_TRUE(tab.showsNoCharacters());
}

// Twenty pilots with long names, each training a long skill, with `unallocated` skill
// points to spend.
void trainTwentyPilots(app::AppState &state, qint64 unallocated)
{
    // The ids run from 2112000100 to 2112000119, and each pilot's total is 148123456 plus its
    // index, so no two rows tie on total skill points.
    std::vector<records::EVECharacter> characters;
    QHash<qint64, std::vector<records::EVESkillQueueItem>> queues;
    QHash<qint64, records::EVESkillsData> skills;
    for (int i = 0; i < 20; ++i) {
        records::EVECharacter c;
        c.id = 2112000100 + i;
        c.name = QStringLiteral("Pilot %1 of the Long Names Solenne").arg(i + 1);
        characters.push_back(c);
        records::EVESkillQueueItem item;
        item.skillName = QStringLiteral("Large Hybrid Turret Specialization");
        item.finishedLevel = 4;
        item.startDate = screentest::Now.addSecs(-3600);
        // The finish is 86400 + 46800 + 1320 + 30 = 134550 seconds ahead, plus i seconds, so every
        // remaining time is long and a little different.
        item.finishDate = screentest::Now.addSecs(86400 + 13 * 3600 + 22 * 60 + 30 + i);
        // Each pilot gets twelve copies of the same item, so every queue shows the same long
        // skill.
        queues.insert(c.id, std::vector<records::EVESkillQueueItem>(12, item));
        records::EVESkillsData sp;
        sp.totalSP = 148123456 + i;
        sp.unallocatedSP = unallocated;
        skills.insert(c.id, sp);
    }
    state.characters.set(characters);
    state.skillQueue.set(queues);
    state.skillsData.set(skills);
}

// What a column needs to show its title, its sort mark and every cell whole.
int wholeTrainingColumn(QTableView *table, TrainingColumn column)
{
    const int c = static_cast<int>(column);
    // The width is whichever is larger: the header's hint (title and sort mark) or the widest
    // cell. The cast reaches `sizeHintForColumn` through its public declaration in
    // `QAbstractItemView`, and the call still dispatches to the table's own override.
    return std::max(table->horizontalHeader()->sectionSizeHint(c), static_cast<QAbstractItemView *>(table)->sizeHintForColumn(c));
}

// The training table does not scroll sideways at the default font: at the width the
// smallest window leaves it, the columns share the room, the name is cut first and the
// times and numbers stay whole; a wide table gives its spare room to the name.
TEST_F(GlobalTabs, TrainingColumnsShareTheWidthAndKeepTheTimesWhole)
{
    // Every pilot has 1,250,000 unallocated points, so the last column has a seven-digit value to
    // fit.
    trainTwentyPilots(*state, 1250000);
    GlobalTrainingTab tab(*state);
    tab.show();
    QTableView *table = tab.table();
    const QHeaderView *header = table->horizontalHeader();
    const auto whole = [table](TrainingColumn column) { return wholeTrainingColumn(table, column); };
    // 460 is the narrow width from the comment above this test; 1000 leaves room for every column
    // at full width.
    for (const int width : {460, 1000}) {
        SCOPED_TRACE(width);
        tab.resize(width, 400);
        settle();
        // The header must fit inside the viewport, and the scroll bar must have no range.
        EXPECT_LE(header->length(), table->viewport()->width()) << "nothing beyond the edge";
        EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0);
        for (const TrainingColumn column : {TrainingColumn::Remaining, TrainingColumn::Queue, TrainingColumn::TotalSP,
                                            TrainingColumn::Unallocated})
            EXPECT_GE(table->columnWidth(static_cast<int>(column)), whole(column))
                << trainingColumnTitle(column).toStdString() << " stays whole";
        const int name = table->columnWidth(static_cast<int>(TrainingColumn::Character));
        // At the narrow width, only the name column falls below its full width.
        if (width < 1000) {
            EXPECT_LT(name, whole(TrainingColumn::Character)) << "the name gives way";
        } else {
            // At the wide width, the columns fill the viewport exactly and the name column gets
            // the spare room.
            EXPECT_EQ(header->length(), table->viewport()->width()) << "the columns fill the width";
            EXPECT_GE(name, whole(TrainingColumn::Character));
        }
    }
}

// At the width the smallest window leaves it, in larger desktop fonts too, the columns
// fit with the name cut first, or else the table scrolls sideways to what lies beyond
// its edge: no number is cut out of reach. A wider value or a sort mark that arrives
// later, with no resize, is fitted the same way.
TEST_F(GlobalTabs, TrainingColumnsFitOrScrollAtEveryFontSize)
{
    const QFont before = QApplication::font();
    for (const qreal points : {9.0, 11.0, 12.0}) {
        SCOPED_TRACE(points);
        QFont font = before;
        font.setPointSizeF(points);
        QApplication::setFont(font);
        // Each pass stores the twenty pilots again, which also replaces the wider value written in
        // the previous pass.
        trainTwentyPilots(*state, 9109);
        GlobalTrainingTab tab(*state);
        tab.resize(460, 400);
        tab.show();
        settle();
        QTableView *table = tab.table();
        const QHeaderView *header = table->horizontalHeader();
        const auto check = [&](const char *when) {
            SCOPED_TRACE(when);
            for (const TrainingColumn column : {TrainingColumn::Remaining, TrainingColumn::Queue, TrainingColumn::TotalSP,
                                                TrainingColumn::Unallocated})
                EXPECT_GE(table->columnWidth(static_cast<int>(column)), wholeTrainingColumn(table, column))
                    << trainingColumnTitle(column).toStdString() << " stays whole";
            // `beyond` is how many pixels the header extends past the viewport. At zero or less,
            // everything fits.
            const int beyond = header->length() - table->viewport()->width();
            if (beyond > 0) {
                EXPECT_LT(table->columnWidth(static_cast<int>(TrainingColumn::Character)),
                          wholeTrainingColumn(table, TrainingColumn::Character))
                    << "the name gave way before the table scrolls";
                QScrollBar *bar = table->horizontalScrollBar();
                EXPECT_TRUE(bar->isVisible()) << beyond << " px beyond the edge";
                // The bar is scrolled to its end to check that the last column's right edge comes
                // inside the viewport. It is then set back to 0 so the next check starts from the
                // left.
                bar->setValue(bar->maximum());
                const int last = static_cast<int>(TrainingColumn::Unallocated);
                EXPECT_LE(table->columnViewportPosition(last) + table->columnWidth(last), table->viewport()->width())
                    << "the last column can be scrolled into view";
                bar->setValue(0);
            } else {
                EXPECT_FALSE(table->horizontalScrollBar()->isVisible()) << "no scrolling where everything fits";
            }
        };
        check("first shown");

        // `peek` gives a copy that is changed and stored back. The first pilot's ten-digit value,
        // 1,234,567,890, is wider than the 9109 the columns were sized for, and the tab is not
        // resized.
        auto skills = state->skillsData.peek();
        skills[2112000100].unallocatedSP = 1234567890;
        state->skillsData.set(skills);
        settle();
        check("a wider value");

        // A sort mark on the last column adds the indicator's width to that column's header hint,
        // which must also be fitted.
        emit table->horizontalHeader()->sectionClicked(static_cast<int>(TrainingColumn::Unallocated));
        settle();
        ASSERT_EQ(header->sortIndicatorSection(), static_cast<int>(TrainingColumn::Unallocated));
        check("a sort mark on the last column");
    }
    // The application font is restored so later tests run at the default size.
    QApplication::setFont(before);
}

TEST_F(GlobalTabs, OrdersOwnerChoiceResetsTheStateAndKeepsTheSide)
{
    includeCorporation();
    state->marketOrders.set({{pilot.id, {order(1, "active", false), order(2, "expired", true)}}, {second.id, {}}});
    state->corpMarketOrders.set({{corporation.id, {order(3, "cancelled", false)}}});
    GlobalOrdersTab tab(*state);
    tab.resize(1000, 600);
    tab.show();
    settle();
    // There are two pilot orders and one corporation order. The second character's empty list adds
    // none.
    EXPECT_EQ(tab.shownOrders().size(), 3u);
    EXPECT_EQ(tab.countLabel()->text(), QStringLiteral("3 orders"));
    // The ampersand is doubled in the menu text, because `QAction` reads a single `&` as a
    // shortcut marker.
    EXPECT_EQ(menuTexts(tab.ownerButton()->menu()),
              (QStringList{"All Characters", "Aria Solenne", "Brin Okoro", "Ore && Sons"}));
    // The state menu lists the states found among all shown orders.
    EXPECT_EQ(menuTexts(tab.stateButton()->menu()), (QStringList{"All States", "Active", "Cancelled", "Expired"}));

    tab.setSide(views::orders::OrderSide::Sell);
    // A sell side plus the Cancelled state leaves only the corporation's order 3. Order 1 is
    // active, and order 2 is a buy.
    trigger(tab.stateButton()->menu(), QStringLiteral("Cancelled"));
    EXPECT_EQ(tab.shownOrders().size(), 1u);
    // Choosing an owner resets the state filter to "All" but keeps the side. The state menu then
    // offers only the pilot's states.
    trigger(tab.ownerButton()->menu(), QStringLiteral("Aria Solenne"));
    EXPECT_EQ(tab.filter().state, QStringLiteral("All"));
    EXPECT_EQ(tab.filter().side, views::orders::OrderSide::Sell);
    EXPECT_EQ(tab.stateButton()->text(), QStringLiteral("All States"));
    EXPECT_EQ(menuTexts(tab.stateButton()->menu()), (QStringList{"All States", "Active", "Expired"}));

    tab.setSide(views::orders::OrderSide::Buy);
    // A search that matches nothing gives the no-results content and hides the count.
    tab.searchRow()->field()->setText(QStringLiteral("nothing like it"));
    EXPECT_EQ(tab.content(), OrdersContent::NoResults);
    EXPECT_FALSE(tab.countLabel()->isVisibleTo(&tab));

    // The owner button shows its text from a row width of 820 up; at 819 it shows only its icon.
    emit tab.fullRow()->widthChanged(819);
    EXPECT_EQ(tab.ownerButton()->toolButtonStyle(), Qt::ToolButtonIconOnly);
    emit tab.fullRow()->widthChanged(820);
    EXPECT_EQ(tab.ownerButton()->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
}

TEST_F(GlobalTabs, OrdersRemakeOnlyTheChangedOwnersRowsAndKeepThePlace)
{
    includeCorporation();
    state->marketOrders.set({{pilot.id, {order(1, "active", false), order(2, "active", true)}},
                             {second.id, {order(4, "active", false), order(5, "active", false)}}});
    state->corpMarketOrders.set({{corporation.id, {order(3, "cancelled", false)}}});
    GlobalOrdersTab tab(*state);
    tab.resize(1000, 600);
    tab.show();
    settle();
    auto *list = tab.findChild<QListView *>(QStringLiteral("globalOrdersList"));
    ASSERT_TRUE(list);
    const auto ids = [&tab] {
        std::vector<qint64> out;
        for (const TaggedOrder *pair : tab.shownOrders())
            out.push_back(pair->order->id);
        return out;
    };
    const auto builds = [&] {
        return std::vector<int>{tab.rowBuildsOf(pilot.id), tab.rowBuildsOf(second.id), tab.rowBuildsOf(corporation.id)};
    };
    // The ids ascend. Since `order()` issues a lower id more recently, this is also newest first.
    ASSERT_EQ(ids(), (std::vector<qint64>{1, 2, 3, 4, 5}));
    // `rowBuildsOf` counts how many times each owner's rows have been built: once each after the
    // first render.
    EXPECT_EQ(builds(), (std::vector<int>{1, 1, 1}));
    // Order 2 is selected, and a pointer to the pilot's row object is kept, to prove below that
    // neither is rebuilt.
    list->setCurrentIndex(list->model()->index(1, 0));
    const auto *pilotRow = tab.shownOrders().at(1)->row.get();

    // Only the second character's list changes: order 4 expires and order 6 is added.
    state->marketOrders.mutateAt(second.id, [](std::vector<records::EVEMarketOrder> &orders) {
        orders.front().state = QStringLiteral("expired");
        orders.push_back(order(6, "active", false));
    });
    settle();
    EXPECT_EQ(ids(), (std::vector<qint64>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(builds(), (std::vector<int>{1, 2, 1})) << "only the changed owner's rows are made again";
    // The same row object means the pilot's rows were reused rather than rebuilt.
    EXPECT_EQ(tab.shownOrders().at(1)->row.get(), pilotRow);
    // The selection stays on order 2 across the second owner's rebuild.
    EXPECT_EQ(list->currentIndex().row(), 1);
    EXPECT_EQ(list->currentIndex().data(views::orders::MarketOrderListModel::IdRole).toLongLong(), 2);

    // A rename alone is stored silently; the owner's rows name it anew at the next render.
    second.name = QStringLiteral("Brin Okoro-Vance");
    // The rename is stored with no rebuild. The loading flag set next triggers a render, which
    // rebuilds the second owner's rows with the new name.
    state->characters.set({pilot, second});
    state->isLoadingMarketOrders.setAt(second.id, true);
    settle();
    EXPECT_TRUE(tab.showsSpinner());
    // The second owner's build count rises to 3 and the other two stay at 1.
    EXPECT_EQ(builds(), (std::vector<int>{1, 3, 1}));
    EXPECT_EQ(tab.shownOrders().back()->character->name, QStringLiteral("Brin Okoro-Vance"));
    state->isLoadingMarketOrders.setAt(second.id, false);
    settle();
    EXPECT_FALSE(tab.showsSpinner());
    EXPECT_EQ(builds(), (std::vector<int>{1, 3, 1})) << "a loading flag makes no rows";
    EXPECT_EQ(list->currentIndex().data(views::orders::MarketOrderListModel::IdRole).toLongLong(), 2);

    EXPECT_EQ(menuTexts(tab.stateButton()->menu()), (QStringList{"All States", "Active", "Cancelled", "Expired"}));
    // Only order 4, which became expired above, matches the Expired state.
    trigger(tab.stateButton()->menu(), QStringLiteral("Expired"));
    EXPECT_EQ(ids(), (std::vector<qint64>{4}));
}

TEST_F(GlobalTabs, AHiddenOrdersTabKeepsTheRecordsItsPairsPointAt)
{
    // Order 1 is a sell and order 2 a buy, and the second character's list is stored empty.
    state->marketOrders.set({{pilot.id, {order(1, "active", false), order(2, "expired", true)}}, {second.id, {}}});
    GlobalOrdersTab tab(*state);
    tab.resize(1000, 600);
    tab.show();
    settle();
    tab.hide();
    // The stored lists are replaced while the tab skips renders; a filter change
    // still reads the pairs it gathered before.
    state->marketOrders.set({{pilot.id, {order(7, "active", true)}}, {second.id, {}}});
    settle();
    // The side change filters the pairs gathered before hiding, so order 1 is still reachable with
    // its type name, although the stored list no longer holds it.
    tab.setSide(views::orders::OrderSide::Sell);
    ASSERT_EQ(tab.shownOrders().size(), 1u);
    EXPECT_EQ(tab.shownOrders().front()->order->id, 1);
    EXPECT_EQ(tab.shownOrders().front()->order->typeName, QStringLiteral("Tritanium"));
    tab.setSide(views::orders::OrderSide::All);
    // Shown again, the tab renders the replaced list: one pair, whose id joins the owner id and
    // the order id, such as "<pilot id>-7".
    tab.show();
    settle();
    ASSERT_EQ(tab.shownOrders().size(), 1u);
    EXPECT_EQ(tab.shownOrders().front()->id(), QString::number(pilot.id) + QStringLiteral("-7"));
}

TEST_F(GlobalTabs, OrdersLoadOnlyCharactersWithoutStoredOrders)
{
    includeCorporation();
    // The pilot's stored empty list counts as loaded, so only the second character's id is
    // flagged. The included corporation's id never appears in this map.
    state->marketOrders.set({{pilot.id, {}}});
    GlobalOrdersTab tab(*state);
    QStringList loaded;
    const common::ChangeListener listener(state->isLoadingMarketOrders, [&] {
        for (auto it = state->isLoadingMarketOrders.get().cbegin(); it != state->isLoadingMarketOrders.get().cend(); ++it)
            if (it.value())
                loaded << QString::number(it.key());
    });
    tab.show();
    settle();
    EXPECT_EQ(loaded, QStringList{QString::number(second.id)});
    // Nothing is stored for any owner, so the tab shows the no-orders content.
    EXPECT_EQ(tab.content(), OrdersContent::NoOrders);
}

TEST_F(GlobalTabs, WalletBalanceAndEmptyRows)
{
    GlobalWalletTab tab(*state);
    tab.resize(800, 600);
    // With no characters, the balance block is hidden and the journal shows its placeholder row.
    state->characters.set({});
    tab.show();
    settle();
    EXPECT_FALSE(tab.balanceBlock()->isVisibleTo(&tab));
    EXPECT_EQ(tab.model()->index(0).data().toString(), QStringLiteral("No journal entries."));

    state->characters.set({pilot});
    records::EVECharacterInfo info;
    info.walletBalance = -1500;
    state->charInfo.set({{pilot.id, info}});
    state->walletTransactions.set({{pilot.id, {}}});
    // Transactions are stored empty while the pilot's wallet flag is set, so the transactions list
    // shows a loading row instead of its empty text.
    state->isLoadingWallet.set({{pilot.id, true}});
    tab.setList(WalletList::Transactions);
    settle();
    EXPECT_TRUE(tab.balanceBlock()->isVisibleTo(&tab));
    // A balance of -1500 is shown with a group separator, two decimals and the currency unit.
    EXPECT_EQ(tab.balanceLabel()->text(), QStringLiteral("-1,500.00 ISK"));
    EXPECT_EQ(tab.model()->index(0).data().toString(), QStringLiteral("Loading…")) << "a journal load is enough";

    // The combined figure is set at 32 points, semibold, and shrinks rather than being
    // cut where it does not fit.
    const QFont font = tab.balanceLabel()->font();
    EXPECT_EQ(font.pointSizeF(), 32);
    EXPECT_EQ(font.weight(), QFont::DemiBold);
    const int full = QFontMetrics(font).horizontalAdvance(tab.balanceLabel()->text());
    // The tab is narrowed to 70% of the text's width plus 24 pixels (a full width of 300 gives
    // 234), so the label cannot show the figure at full size.
    tab.resize(full * 7 / 10 + 24, 600);
    settle();
    ASSERT_LT(tab.balanceLabel()->width(), full);
    const views::FittedLine shown = tab.balanceLabel()->shown();
    // The whole figure is kept at a scale below 1, instead of being cut.
    EXPECT_EQ(shown.text, QStringLiteral("-1,500.00 ISK"));
    EXPECT_LT(shown.scale, 1);
}

TEST_F(GlobalTabs, ContractSheetSourceIsTheIncludedCorporation)
{
    records::EVECharacter corpOwner;
    corpOwner.id = corporation.id;
    corpOwner.name = corporation.name;
    // `corpOwner` stands for the corporation as an owner: it has the corporation's id and name and
    // is flagged as a corporation.
    corpOwner.isCorporation = true;
    // `lookalike` shares the corporation's id but is not flagged as a corporation.
    records::EVECharacter lookalike = pilot;
    lookalike.id = corporation.id;
    const struct {
        const char *why;
        records::EVECharacter owner;
        std::vector<records::EVECorporation> included;
        bool corporationSource;
    } cases[] = {
        {"a character", pilot, {corporation}, false},
        {"an included corporation", corpOwner, {corporation}, true},
        {"a corporation no longer included", corpOwner, {}, false},
        {"a character sharing the id is still a character", lookalike, {corporation}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // In all four cases the viewer is the owner's id. Only an owner flagged as a corporation
        // that is in the included list makes a corporation source.
        const views::ContractSource source = contractSheetSource(c.owner, c.included);
        EXPECT_EQ(source.isCorporation(), c.corporationSource);
        EXPECT_EQ(source.viewerID(), c.owner.id);
    }
}

TEST_F(GlobalTabs, ACorporationContractOpensAsTheCorporations)
{
    includeCorporation();
    // Put up by a director on the corporation's behalf: only the corporation as the
    // viewer reads it as its own sale.
    auto sale = contract(7, 90000001, "Director");
    sale.forCorporation = true;
    // Both characters' lists are stored empty, so the corporation's sale is the only contract
    // shown.
    state->contracts.set({{pilot.id, {}}, {second.id, {}}});
    state->corpContracts.set({{corporation.id, {sale}}});
    GlobalContractsTab tab(*state);
    tab.resize(1000, 600);
    tab.show();
    settle();
    ASSERT_EQ(tab.shownContracts().size(), 1u);
    const QModelIndex first = tab.list()->model()->index(0, 0);
    // A double click on the first row opens the detail sheet for that contract.
    emit tab.list()->doubleClicked(first);
    settle();
    ASSERT_TRUE(tab.detailSheet());
    QStringList texts;
    for (const auto *label : tab.detailSheet()->findChildren<QLabel *>())
        texts << label->text();
    // Seen as the corporation's own sale, the sheet names what it will receive, not what it will
    // pay.
    EXPECT_TRUE(texts.contains(QStringLiteral("You Will Receive")));
    EXPECT_FALSE(texts.contains(QStringLiteral("You Will Pay")));
    // Rejecting the sheet closes it and clears the tab's detail.
    tab.detailSheet()->reject();
    settle();
    EXPECT_FALSE(tab.detail().has_value());
}

// A tab that kept a share of a stored per-character map would make the next write to
// any character's entry copy every character's entries on the GUI thread.
TEST_F(GlobalTabs, ListTabsHoldNoShareOfTheStoredMapsAndFollowEachCharactersChange)
{
    const auto journalEntry = [](qint64 id) {
        records::EVEWalletJournalEntry entry;
        entry.id = id;
        entry.date = screentest::Now.addSecs(-id);
        entry.refType = QStringLiteral("player_donation");
        entry.amount = 100;
        return entry;
    };
    const auto transaction = [](qint64 id) {
        records::EVEWalletTransaction entry;
        entry.id = id;
        entry.date = screentest::Now.addSecs(-id);
        entry.typeName = QStringLiteral("Tritanium");
        entry.quantity = 1;
        return entry;
    };
    const auto ledgerLine = [](qint64 day) {
        records::EVEMiningEntry line;
        line.date = QDateTime(screentest::Now.date().addDays(-day), QTime(0, 0), Qt::UTC);
        line.typeID = 1230;
        line.typeName = QStringLiteral("Veldspar");
        line.quantity = 10;
        return line;
    };
    struct Case
    {
        const char *name;
        std::function<std::unique_ptr<QWidget>()> make; // stores one line per character first
        // `isDetached` is true when no other copy shares the hash's data, so a later write to any
        // entry copies nothing.
        std::function<bool()> storedUnshared;
        std::function<void()> addToSecond;
        std::function<int(QWidget &)> rows;
    };
    const std::vector<Case> cases = {
        {"contracts",
         [&] {
             state->contracts.set({{pilot.id, {contract(1, pilot.id, "Aria")}}, {second.id, {contract(2, second.id, "Brin")}}});
             return std::make_unique<GlobalContractsTab>(*state);
         },
         [&] { return state->contracts.peek().isDetached(); },
         [&] {
             state->contracts.mutateAt(second.id, [&](auto &list) { list.push_back(contract(3, second.id, "Brin")); });
         },
         [](QWidget &tab) { return static_cast<int>(static_cast<GlobalContractsTab &>(tab).shownContracts().size()); }},
        {"journal",
         [&] {
             state->walletJournal.set({{pilot.id, {journalEntry(1)}}, {second.id, {journalEntry(2)}}});
             return std::make_unique<GlobalWalletTab>(*state);
         },
         [&] { return state->walletJournal.peek().isDetached(); },
         [&] { state->walletJournal.mutateAt(second.id, [&](auto &list) { list.push_back(journalEntry(3)); }); },
         [](QWidget &tab) { return static_cast<GlobalWalletTab &>(tab).model()->rowCount(); }},
        {"transactions",
         [&] {
             state->walletTransactions.set({{pilot.id, {transaction(1)}}, {second.id, {transaction(2)}}});
             auto tab = std::make_unique<GlobalWalletTab>(*state);
             tab->setList(WalletList::Transactions);
             return tab;
         },
         [&] { return state->walletTransactions.peek().isDetached(); },
         [&] { state->walletTransactions.mutateAt(second.id, [&](auto &list) { list.push_back(transaction(3)); }); },
         [](QWidget &tab) { return static_cast<GlobalWalletTab &>(tab).model()->rowCount(); }},
        {"mining ledger",
         [&] {
             state->miningLedger.set({{pilot.id, {ledgerLine(1)}}, {second.id, {ledgerLine(1)}}});
             auto tab = std::make_unique<GlobalMiningTab>(*state);
             tab->setShowSummary(false);
             return tab;
         },
         [&] { return state->miningLedger.peek().isDetached(); },
         [&] { state->miningLedger.mutateAt(second.id, [&](auto &list) { list.push_back(ledgerLine(2)); }); },
         // Day headers count as rows.
         [](QWidget &tab) { return static_cast<GlobalMiningTab &>(tab).ledgerModel()->rowCount(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto tab = c.make();
        tab->resize(1000, 600);
        tab->show();
        settle();
        // Each tab starts with at least one row per character. The mining ledger also has a day
        // header above its two same-day lines.
        const int before = c.rows(*tab);
        EXPECT_GE(before, 2);
        EXPECT_TRUE(c.storedUnshared()) << "the tab holds no share of the stored map";
        c.addToSecond();
        settle();
        // The mining ledger grows by two because the new line falls on another day, which brings
        // its own header. The other lists grow by one row.
        EXPECT_EQ(c.rows(*tab), before + (std::string(c.name) == "mining ledger" ? 2 : 1));
        EXPECT_TRUE(c.storedUnshared());
    }
}

// A loading flag that comes and goes turns the spinner on and off where it stands: no
// widget of the tab moves, so nothing but the spinner's square needs painting.
TEST_F(GlobalTabs, ALoadingFlagStartsTheSpinnerAndMovesNothing)
{
    struct Case
    {
        const char *name;
        std::function<std::unique_ptr<QWidget>()> make;
        std::function<void(bool)> flag;
        std::function<bool(QWidget &)> spinning;
    };
    const std::vector<Case> cases = {
        {"orders", [&] { return std::make_unique<GlobalOrdersTab>(*state); },
         [&](bool on) { state->isLoadingMarketOrders.setAt(second.id, on); },
         [](QWidget &tab) { return static_cast<GlobalOrdersTab &>(tab).showsSpinner(); }},
        {"contracts", [&] { return std::make_unique<GlobalContractsTab>(*state); },
         [&](bool on) { state->isLoadingContracts.setAt(second.id, on); },
         [](QWidget &tab) { return static_cast<GlobalContractsTab &>(tab).showsSpinner(); }},
        {"wallet", [&] { return std::make_unique<GlobalWalletTab>(*state); },
         [&](bool on) { state->isLoadingWallet.setAt(second.id, on); },
         [](QWidget &tab) { return static_cast<GlobalWalletTab &>(tab).showsSpinner(); }},
        {"mining", [&] { return std::make_unique<GlobalMiningTab>(*state); },
         [&](bool on) { state->isLoadingMining.setAt(second.id, on); },
         [](QWidget &tab) { return static_cast<GlobalMiningTab &>(tab).showsSpinner(); }},
    };
    // `places` records the position, relative to the tab, and the size of every child that is
    // visible in the tab, so any movement shows up as a changed rectangle.
    const auto places = [](QWidget &tab) {
        QList<QRect> rects;
        for (const QWidget *child : tab.findChildren<QWidget *>())
            if (child->isVisibleTo(&tab))
                rects << QRect(child->mapTo(&tab, QPoint(0, 0)), child->size());
        return rects;
    };
    // Every tab shows its list, which a flag does not swap for a placeholder.
    state->marketOrders.set({{pilot.id, {order(1, "active", false)}}, {second.id, {}}});
    state->contracts.set({{pilot.id, {contract(1, pilot.id, "Aria")}}, {second.id, {}}});
    records::EVEWalletJournalEntry entry;
    entry.id = 1;
    entry.date = screentest::Now.addSecs(-60);
    entry.amount = 100;
    state->walletJournal.set({{pilot.id, {entry}}, {second.id, {}}});
    records::EVEMiningEntry line;
    line.date = QDateTime(screentest::Now.date().addDays(-3), QTime(0, 0), Qt::UTC);
    line.typeID = 1230;
    line.typeName = QStringLiteral("Veldspar");
    line.quantity = 10;
    state->miningLedger.set({{pilot.id, {line}}, {second.id, {}}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto tab = c.make();
        tab->resize(1000, 600);
        tab->show();
        settle();
        ASSERT_FALSE(c.spinning(*tab));
        const auto before = places(*tab);
        // The flag is set for the second character, whose list is empty, while the pilot's row
        // stays in view.
        c.flag(true);
        settle();
        EXPECT_TRUE(c.spinning(*tab));
        EXPECT_EQ(places(*tab), before);
        c.flag(false);
        settle();
        EXPECT_FALSE(c.spinning(*tab));
        EXPECT_EQ(places(*tab), before);
    }
}

TEST_F(GlobalTabs, AnOpenContractOutlivesItsOwnersNextContracts)
{
    state->contracts.set({{pilot.id, {contract(1, pilot.id, "Aria")}}, {second.id, {}}});
    GlobalContractsTab tab(*state);
    tab.resize(1000, 600);
    tab.show();
    settle();
    // The pilot's contract 1 is opened. The check below confirms that the tab now holds a detail.
    tab.openContract(0);
    ASSERT_TRUE(tab.detail().has_value());
    // The pilot's list is replaced by a single contract 4 from a different issuer name.
    state->contracts.setAt(pilot.id, std::vector{contract(4, pilot.id, "Someone Else")});
    settle();
    ASSERT_EQ(tab.shownContracts().size(), 1u);
    EXPECT_EQ(tab.shownContracts().front().contract->id, 4);
    // The open detail still reads contract 1 with its issuer "Aria", although the list it came
    // from now holds only contract 4.
    EXPECT_EQ(tab.detail()->contract->id, 1);
    EXPECT_EQ(tab.detail()->contract->issuerName, QStringLiteral("Aria"));
    tab.detailSheet()->reject();
    settle();
    EXPECT_FALSE(tab.detail().has_value());
}

TEST_F(GlobalTabs, ContractsCharacterChoiceResetsFiltersAndHidesCorporations)
{
    includeCorporation();
    state->contracts.set({{pilot.id, {contract(1, pilot.id, "Aria Solenne")}}, {second.id, {contract(2, 5, "Zed")}}});
    state->corpContracts.set({{corporation.id, {contract(3, 5, "Zed")}}});
    GlobalContractsTab tab(*state);
    tab.resize(1000, 600);
    tab.show();
    settle();
    GlobalContractsFilter *header = tab.filterHeader();
    // The header counts shown against all: two character contracts and one corporation contract.
    EXPECT_EQ(header->countLabel()->text(), QStringLiteral("3 of 3"));
    // The issuer menu lists each name once, although Zed issued two contracts.
    EXPECT_EQ(menuTexts(header->button(ContractFilterKind::Issuer)->menu()),
              (QStringList{"All Issuers", "Aria Solenne", "Zed"}));
    EXPECT_EQ(menuTexts(header->characterButton()->menu()), (QStringList{"All Characters", "Aria Solenne", "Brin Okoro"}))
        << "corporations are never offered";

    // Issuer Zed covers contracts 2 and 3, and the search "o" keeps both.
    trigger(header->button(ContractFilterKind::Issuer)->menu(), QStringLiteral("Zed"));
    header->searchRow()->field()->setText(QStringLiteral("o"));
    EXPECT_EQ(tab.shownContracts().size(), 2u);
    EXPECT_EQ(header->countLabel()->text(), QStringLiteral("2 of 3"));
    // Choosing a character resets the issuer filter to "All" but keeps the search, leaving only
    // the pilot's contract 1.
    trigger(header->characterButton()->menu(), QStringLiteral("Aria Solenne"));
    EXPECT_EQ(tab.filters().issuer, QStringLiteral("All"));
    EXPECT_EQ(tab.filters().search, QStringLiteral("o"));
    EXPECT_EQ(header->button(ContractFilterKind::Issuer)->text(), QStringLiteral("All Issuers"));
    EXPECT_EQ(tab.shownContracts().size(), 1u);

    // A search with no match gives the no-results content and hides the count.
    header->searchRow()->field()->setText(QStringLiteral("nothing"));
    EXPECT_EQ(tab.content(), ContractsContent::NoResults);
    EXPECT_FALSE(header->countLabel()->isVisibleTo(&tab));
}

// A long list measures one row of each shape: every row still lays out as tall as
// its own lines make it, whichever lines a contract has.
TEST_F(GlobalTabs, ContractRowsOfEveryShapeLayOutAtTheirOwnHeight)
{
    std::vector<records::EVEContract> contracts;
    // The three bits of `shape` pick courier with a route (1), a price (2) and a reward (4), with
    // two copies of each shape. Shape 5 copy 1 is id 12: a courier with reward 600 and no price.
    for (int shape = 0; shape < 8; ++shape) {
        for (int copy = 0; copy < 2; ++copy) {
            auto c = contract(1 + shape * 2 + copy, pilot.id, "Aria Solenne");
            c.title = QStringLiteral("Lot %1").arg(c.id);
            if (shape & 1) {
                c.type = QStringLiteral("courier");
                c.startLocationName = QStringLiteral("Jita IV - Moon 4");
                c.endLocationName = QStringLiteral("Amarr VIII");
            }
            c.price = (shape & 2) ? 1000.0 * c.id : 0;
            c.reward = (shape & 4) ? 50.0 * c.id : 0;
            contracts.push_back(c);
        }
    }
    state->contracts.set({{pilot.id, contracts}, {second.id, {}}});
    GlobalContractsTab tab(*state);
    tab.resize(1000, 600);
    tab.show();
    settle();
    QListView *list = tab.list();
    ASSERT_EQ(list->model()->rowCount(), 16);
    const auto *model = qobject_cast<const PaintedListModel *>(list->model());
    ASSERT_TRUE(model);
    // The same rows measured one by one.
    const views::PaintedRowDelegate alone([model](const QModelIndex &index) { return model->paintedRow(index); });
    QStyleOptionViewItem option;
    option.initFrom(list);
    std::set<int> heights;
    for (int row = 0; row < 16; ++row) {
        SCOPED_TRACE(row);
        const QModelIndex index = model->index(row);
        const int height = alone.sizeHint(option, index).height();
        heights.insert(height);
        EXPECT_EQ(list->visualRect(index).height(), height);
    }
    // At least two distinct heights prove the shapes differ, so the equality above is a real test.
    EXPECT_GE(heights.size(), 2u) << "the rows differ in height";
}

TEST_F(GlobalTabs, MiningModesAndPlaceholders)
{
    GlobalMiningTab tab(*state);
    tab.resize(1000, 700);
    // A Veldspar price is stored before the tab is shown.
    state->miningMarketPrices.set({{1230, 5.0}});
    state->miningLedger.set({{pilot.id, {}}, {second.id, {}}});
    tab.show();
    settle();
    // With both ledgers stored empty, the tab shows no data, and the mode button offers the
    // ledger.
    EXPECT_EQ(tab.content(), MiningContent::NoData);
    EXPECT_EQ(tab.modeButton()->text(), QStringLiteral("Ledger"));

    records::EVEMiningEntry line;
    // The line is 40 days old, so it falls inside All Time but outside the last 7 days.
    line.date = QDateTime(screentest::Now.date().addDays(-40), QTime(0, 0), Qt::UTC);
    line.typeID = 1230;
    line.typeName = QStringLiteral("Veldspar");
    line.solarSystemName = QStringLiteral("Jita");
    line.quantity = 100;
    state->miningLedger.set({{pilot.id, {line}}, {second.id, {}}});
    settle();
    EXPECT_EQ(tab.content(), MiningContent::Summary);
    ASSERT_EQ(tab.contributorList().size(), 1u);
    tab.setRange(records::MiningTimeRange::Kind::Last7Days);
    EXPECT_EQ(tab.content(), MiningContent::NoEntriesInRange);
    tab.setRange(records::MiningTimeRange::Kind::AllTime);
    tab.setShowSummary(false);
    EXPECT_EQ(tab.content(), MiningContent::Ledger);
    EXPECT_EQ(tab.modeButton()->text(), QStringLiteral("Summary"));
    ASSERT_EQ(tab.ledgerModel()->rowCount(), 2) << "a day header and its line";
    EXPECT_EQ(tab.ledgerModel()->index(1).data().toString(), QStringLiteral("Veldspar"));

    int reloads = 0;
    // `reloads` counts every change of the mining loading map. Each of the two ledgers turning on
    // and then off gives at least four changes.
    const common::ChangeListener listener(state->isLoadingMining, [&] { ++reloads; });
    tab.refreshButton()->click();
    // Each load reads the stored ledger on the database's writer first: wait for both to end.
    EXPECT_TRUE(testsupport::waitUntil([&] { return reloads >= 4; }));
    EXPECT_GE(reloads, 4) << "both ledgers, loaded or not, go up and down";
}

TEST_F(GlobalTabs, MiningSummaryFollowsOneLedgerChangeSummingThatLedgerOnly)
{
    GlobalMiningTab tab(*state);
    tab.resize(1000, 700);
    const auto ledgerLine = [](qint64 quantity) {
        records::EVEMiningEntry line;
        line.date = QDateTime(screentest::Now.date().addDays(-3), QTime(0, 0), Qt::UTC);
        line.typeID = 1230;
        line.typeName = QStringLiteral("Veldspar");
        line.quantity = quantity;
        return line;
    };
    // The two ledgers hold 100 and 50 units of the same ore, so the total is 150.
    state->miningLedger.set({{pilot.id, {ledgerLine(100)}}, {second.id, {ledgerLine(50)}}});
    const auto units = [&tab] {
        for (const auto *card : tab.summary()->findChildren<views::StatCard *>())
            if (card->label() == QStringLiteral("TOTAL UNITS"))
                return card->value();
        return QString();
    };
    const auto addUnits = [this](qint64 more) {
        state->miningLedger.mutateAt(second.id, [more](std::vector<records::EVEMiningEntry> &lines) {
            // Each call adds to the second character's first line only, leaving the pilot's ledger
            // untouched.
            lines.front().quantity += more;
        });
    };
    tab.show();
    settle();
    ASSERT_EQ(tab.content(), MiningContent::Summary);
    EXPECT_EQ(units(), QStringLiteral("150"));
    EXPECT_EQ(tab.summaryFoldsOf(pilot.id), 1);
    EXPECT_EQ(tab.summaryFoldsOf(second.id), 1);
    EXPECT_TRUE(state->miningLedger.peek().isDetached())
        << "the summary holds no share of the ledgers, so a write copies no other character's lines";

    addUnits(25);
    settle();
    // Adding 25 gives 175, and only the second ledger's fold count rises.
    EXPECT_EQ(units(), QStringLiteral("175"));
    EXPECT_EQ(tab.summaryFoldsOf(pilot.id), 1) << "the unchanged ledger is not summed again";
    EXPECT_EQ(tab.summaryFoldsOf(second.id), 2);

    tab.hide();
    // Two writes while hidden add 50 more, giving 225 after one catch-up fold when the tab is
    // shown.
    addUnits(25);
    addUnits(25);
    settle();
    EXPECT_EQ(tab.summaryFoldsOf(second.id), 2) << "hidden, the tab waits";
    tab.show();
    settle();
    EXPECT_EQ(units(), QStringLiteral("225"));
    EXPECT_EQ(tab.summaryFoldsOf(second.id), 3) << "and catches up once";
    EXPECT_EQ(tab.summaryFoldsOf(pilot.id), 1);

    // The price request is checked only after the price load has ended, so the request list is
    // complete.
    ASSERT_TRUE(testsupport::waitUntil([this] { return !state->isLoadingMiningPrices.peek(); }));
    EXPECT_FALSE(server.requestsTo(QStringLiteral("/latest/markets/10000002/orders/")).empty())
        << "the shown summary asked the fake services for its prices, not the game's servers";
}

TEST_F(GlobalTabs, AHiddenTabDoesNoWorkAndCatchesUpOnceWhenShown)
{
    // Every owner holds its lists, so showing a tab starts no load.
    for (const records::EVECharacter &owner : {pilot, second}) {
        // Every list is stored for both owners, so showing or hiding a tab starts no load of its
        // own.
        state->walletJournal.setAt(owner.id, std::vector<records::EVEWalletJournalEntry>{});
        state->walletTransactions.setAt(owner.id, std::vector<records::EVEWalletTransaction>{});
        state->charInfo.setAt(owner.id, records::EVECharacterInfo{});
        state->contracts.setAt(owner.id, std::vector<records::EVEContract>{});
        state->marketOrders.setAt(owner.id, std::vector<records::EVEMarketOrder>{});
        state->skillQueue.setAt(owner.id, std::vector<records::EVESkillQueueItem>{});
    }
    using Write = std::function<void(app::AppState &, int)>;
    const struct {
        const char *tab;
        std::function<std::unique_ptr<QWidget>(app::AppState &)> make;
        Write write;
    } cases[] = {
        {"wallet", [](app::AppState &s) { return std::make_unique<GlobalWalletTab>(s); },
         [this](app::AppState &s, int n) {
             records::EVEWalletJournalEntry entry;
             entry.id = n;
             entry.date = screentest::Now;
             s.walletJournal.setAt(pilot.id, std::vector{entry});
             s.isLoadingWallet.setAt(second.id, n % 2 == 0);
         }},
        {"contracts", [](app::AppState &s) { return std::make_unique<GlobalContractsTab>(s); },
         [this](app::AppState &s, int n) {
             s.contracts.setAt(pilot.id, std::vector{contract(n, pilot.id, "Aria")});
             s.isLoadingContracts.setAt(second.id, n % 2 == 0);
         }},
        {"orders", [](app::AppState &s) { return std::make_unique<GlobalOrdersTab>(s); },
         [this](app::AppState &s, int n) {
             s.marketOrders.setAt(pilot.id, std::vector{order(n, "active", false)});
             s.isLoadingMarketOrders.setAt(second.id, n % 2 == 0);
         }},
        {"training", [](app::AppState &s) { return std::make_unique<GlobalTrainingTab>(s); },
         [this](app::AppState &s, int n) {
             records::EVESkillsData skills;
             skills.totalSP = n;
             s.skillsData.setAt(pilot.id, skills);
             s.isLoadingSkills.setAt(second.id, n % 2 == 0);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tab);
        const std::unique_ptr<QWidget> tab = c.make(*state);
        tab->resize(1000, 600);
        tab->show();
        settle();
        // The tab's first item view, whose model is watched for changes below.
        auto *list = tab->findChild<QAbstractItemView *>();
        ASSERT_TRUE(list);
        tab->hide();
        // Rows change in place, so every kind of model change counts, except a
        // portrait arriving late from the image server: that repaints, it recomputes
        // nothing.
        int changes = 0;
        QAbstractItemModel *model = list->model();
        const auto count = [&changes] { ++changes; };
        QObject::connect(model, &QAbstractItemModel::modelReset, count);
        QObject::connect(model, &QAbstractItemModel::dataChanged,
                         [&changes](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
                             // A change that carries only the decoration role is left uncounted.
                             if (roles != QList<int>{Qt::DecorationRole})
                                 ++changes;
                         });
        QObject::connect(model, &QAbstractItemModel::rowsInserted, count);
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, count);
        QObject::connect(model, &QAbstractItemModel::layoutChanged, count);
        // Three writes with their flag changes arrive while the tab is hidden, and none may change
        // the model.
        for (int n = 1; n <= 3; ++n) {
            c.write(*state, n);
            settle();
        }
        EXPECT_EQ(changes, 0) << "hidden: nothing recomputed";

        tab->show();
        settle();
        EXPECT_GT(changes, 0) << "shown: caught up";
    }
}

} // namespace

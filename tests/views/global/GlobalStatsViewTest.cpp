/*
 * Tests the global stats shell and its wealth and tracker tabs against WealthFixture state and its
 * persistent store. storeHistory writes rows for several owners and days, then bumps
 * wealthHistoryVersion, and that change is what makes the tracker read again. The tracker reads on
 * a worker, so settleReading waits until isReading turns false. The cases check the list of ten
 * tabs with distinct icons, aligned search fields, the wealth cards and rings, the tracker's
 * ranges, groupings and chart size, the hover read-out, the scrolling key, in-place updates of the
 * key and series, and that the tracker does not wait on held database writes.
 */
#include "views/global/GlobalStatsView.h"


#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

#include "storage/PersistentStore.h"
#include "support/HeldWriter.h"
#include "views/global/GlobalOwners.h"
#include "views/global/GlobalTrackerTab.h"
#include "views/global/GlobalWealthTab.h"
#include "views/global/TrackerChart.h"
#include "views/global/WealthFixture.h"
#include "views/global/WealthWidgets.h"
#include "views/kit/CardView.h"
#include "views/kit/EmptyStatePanel.h"
#include "views/kit/Icons.h"
#include "views/kit/FilterControls.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace global_stats_view_test {

using namespace global;
using namespace wealthtest;


class GlobalStatsViewTest : public WealthFixture
{
protected:
    // A day's row for each owner, `days` days back from the clock's day.
    void storeHistory(int owners, int days)
    {
        // result() blocks until the write is done, so the version bump below only comes after the
        // rows are stored.
        ASSERT_TRUE(state->persistentStore().upsertWealthRecord(historyRows(owners, days)).result());
        state->wealthHistoryVersion.set(state->wealthHistoryVersion.get() + 1);
    }

    std::vector<storage::WealthRecord> historyRows(int owners, int days) const
    {
        std::vector<storage::WealthRecord> rows;
        // The rows run from the oldest day to the clock's day, with owner ids 1000+o and names
        // "Owner o". For example, owner 1 two days back gets 2e9 + 2e7 = 2.02e9 and 4e9 - 2e7 =
        // 3.98e9.
        for (int day = days - 1; day >= 0; --day)
            for (int o = 0; o < owners; ++o)
                rows.push_back({1000 + o, QStringLiteral("Owner %1").arg(o), false,
                                records::wealthDayText(clock->now().addDays(-day)), 1e9 * (o + 1) + day * 1e7,
                                2e9 * (o + 1) - day * 1e7});
        return rows;
    }
};

// The tracker reads the history behind the database's writes, on a worker.
void settleReading(const GlobalTrackerTab &tab)
{
    // Settling first lets the version change start a read; the wait then covers the read on the
    // worker.
    settle();
    ASSERT_TRUE(waitUntil([&] { return !tab.isReading(); }));
}

QStringList sliceLabels(const WealthDonut &donut)
{
    QStringList labels;
    for (const auto &slice : donut.shownSlices())
        labels << slice.label;
    return labels;
}


TEST_F(GlobalStatsViewTest, TheShellListsTheTenTabsAndStartsOnWealth)
{
    GlobalStatsView view(*state);
    const char *labels[] = {"Wealth", "Tracker", "Training", "Orders", "Wallet",
                            "Contracts", "Industry", "Mining", "PI", "Assets"};
    ASSERT_EQ(view.tabs()->count(), 10);
    // Each of the ten tabs must carry its label in this order and a non-null icon.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(view.tabs()->tabText(i), QString::fromLatin1(labels[i]));
        EXPECT_FALSE(view.tabs()->tabIcon(i).isNull()) << labels[i];
    }
    EXPECT_EQ(view.tabs()->currentIndex(), 0);
    EXPECT_TRUE(qobject_cast<GlobalWealthTab *>(view.tabs()->widget(0)));
    EXPECT_TRUE(qobject_cast<GlobalTrackerTab *>(view.tabs()->widget(1)));
}

TEST_F(GlobalStatsViewTest, EveryTabHasASymbolOfItsOwn)
{
    // The narrow strip shows the symbols alone: two alike could not be told apart.
    views::icons::installTheme();
    // The theme is installed before the view is built, so the icons come from it.
    GlobalStatsView view(*state);
    std::vector<QImage> drawn;
    for (int i = 0; i < view.tabs()->count(); ++i) {
        // Each icon is rendered at 16×16 and compared pixel for pixel with every icon before it.
        const QImage symbol = view.tabs()->tabIcon(i).pixmap(QSize(16, 16)).toImage();
        for (std::size_t other = 0; other < drawn.size(); ++other)
            EXPECT_NE(symbol, drawn[other]) << view.tabs()->tabText(i).toStdString() << " looks like "
                                            << view.tabs()->tabText(static_cast<int>(other)).toStdString();
        drawn.push_back(symbol);
    }
}

TEST_F(GlobalStatsViewTest, EverySearchFieldStandsInTheSamePlace)
{
    GlobalStatsView view(*state);
    view.resize(1000, 700);
    view.show();
    std::optional<QRect> first;
    int searchable = 0;
    for (int i = 0; i < view.tabs()->count(); ++i) {
        view.tabs()->setCurrentIndex(i);
        QWidget *tab = view.tabs()->widget(i);
        // Processing events lets the newly current tab lay out before its field is measured.
        QCoreApplication::processEvents();
        auto *field = tab->findChild<QLineEdit *>(QStringLiteral("searchField"));
        if (!field)
            continue;
        ++searchable;
        SCOPED_TRACE(view.tabs()->tabText(i).toStdString());
        // The place is the field's top-left corner in the tab's coordinates, together with its
        // size, so fields match only when position and width are equal.
        const QRect place(field->mapTo(tab, QPoint(0, 0)), field->size());
        if (!first)
            first = place;
        EXPECT_EQ(place, *first) << "the first search field stands at " << first->y() << ", " << first->width()
                                 << " wide; this one at " << place.y() << ", " << place.width() << " wide";
    }
    // Only tabs with a child named "searchField" are counted.
    EXPECT_EQ(searchable, 5) << "Orders, Contracts, Industry, PI and Assets";
}

TEST_F(GlobalStatsViewTest, WealthShowsCardsAndRingsOrTheEmptyPanel)
{
    GlobalWealthTab tab(*state);
    tab.resize(900, 700);
    // A tab renders while it is shown.
    tab.show();
    settle();
    // Nothing at all: zero cards and the panel.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(tab.card(i)->valueText(), QStringLiteral("0"));
    EXPECT_TRUE(tab.emptyPanel()->isVisibleTo(&tab));
    EXPECT_FALSE(tab.donut(0)->isVisibleTo(&tab));

    // A character whose data load: neither panel nor rings, and the spinner.
    state->characters.set({owner(1, "Alpha <b>&</b>"), owner(2, "Beta")});
    // While any character's assets are loading, the tab shows the spinner instead of the empty
    // panel or the rings.
    state->isLoadingAssets.set({{1, true}});
    settle();
    EXPECT_FALSE(tab.emptyPanel()->isVisibleTo(&tab));
    EXPECT_FALSE(tab.donut(0)->isVisibleTo(&tab));
    EXPECT_TRUE(tab.spinner()->isSpinning());

    // Wallets without prices: only the wallet slice.
    records::EVECharacterInfo info;
    info.walletBalance = 1500;
    state->charInfo.set({{1, info}, {2, info}});
    state->assets.set({{1, {asset(34, 1000)}}, {2, {}}});
    state->isLoadingAssets.set({{1, false}});
    settle();
    EXPECT_FALSE(tab.spinner()->isSpinning());
    // Two wallets of 1500 make 3000, shown as "3.0 k". The assets card stays "0" because type 34
    // has no price yet.
    EXPECT_EQ(tab.card(0)->valueText(), QStringLiteral("3.0 k"));
    EXPECT_EQ(tab.card(2)->valueText(), QStringLiteral("0"));
    EXPECT_EQ(sliceLabels(*tab.donut(0)), QStringList{QStringLiteral("Wallet")});

    // Priced assets and an included corporation.
    state->assetMarketPrices.set({{34, 2.5e6}});
    includeCorporations({corporation(500, "Holdings")});
    state->corpWalletDivisions.set({{500, {{1, QString(), 4e9}}}});
    settle();
    // Assets: 1000 units at 2.5e6 make 2.5e9. Wallets: the corporation's 4e9 plus 3000, shown as
    // "4.00 B". The total is about 6.5e9, shown as "6.50 B".
    EXPECT_EQ(tab.card(0)->valueText(), QStringLiteral("6.50 B"));
    EXPECT_EQ(tab.card(1)->valueText(), QStringLiteral("4.00 B"));
    EXPECT_EQ(tab.card(2)->valueText(), QStringLiteral("2.50 B"));
    EXPECT_TRUE(tab.donut(0)->isVisibleTo(&tab));
    EXPECT_EQ(sliceLabels(*tab.donut(0)), (QStringList{QStringLiteral("Wallet"), QStringLiteral("Assets")}));
    // Here the slices follow falling value: Holdings 4e9, Alpha about 2.5e9, Beta 1500.
    EXPECT_EQ(sliceLabels(*tab.donut(1)),
              (QStringList{QStringLiteral("Holdings"), QStringLiteral("Alpha <b>&</b>"), QStringLiteral("Beta")}));
    EXPECT_FALSE(tab.emptyPanel()->isVisibleTo(&tab));
}

TEST_F(GlobalStatsViewTest, TrackerShowsTheHistoryOrWhyThereIsNone)
{
    GlobalTrackerTab tab(*state);
    tab.resize(900, 800);
    tab.show();
    settleReading(tab);
    EXPECT_TRUE(tab.showsEmptyState());
    // A fresh tab starts on the month range, grouped per owner.
    EXPECT_EQ(tab.range(), records::TrackerRange::Month);
    EXPECT_EQ(tab.grouping(), TrackerGrouping::perOwner());
    EXPECT_EQ(tab.rangePicker()->titles(), (QStringList{QStringLiteral("7D"), QStringLiteral("30D"),
                                                        QStringLiteral("90D"), QStringLiteral("1Y"),
                                                        QStringLiteral("All")}));

    // A snapshot redraws the tab.
    storeHistory(2, 40);
    settleReading(tab);
    EXPECT_FALSE(tab.showsEmptyState());
    EXPECT_EQ(tab.figures().owners.size(), 2U);
    // Two owners give four lines here, two per owner.
    EXPECT_EQ(tab.figures().lines.size(), 4U);
    // Counting the start's day, 30 days back gives 31 dates, although 40 days are stored.
    EXPECT_EQ(tab.figures().dates.size(), 31U) << "30 days back, the start's day included";
    EXPECT_EQ(tab.viewPicker()->count(), 4);
    EXPECT_EQ(tab.viewPicker()->currentText(), QStringLiteral("Per character"));

    // Choosing an owner who drops out of a shorter range keeps the choice.
    tab.setGrouping(TrackerGrouping::single(1001));
    tab.setRange(records::TrackerRange::All);
    settleReading(tab);
    // The All range shows every one of the 40 stored days.
    EXPECT_EQ(tab.figures().dates.size(), 40U);
    EXPECT_EQ(tab.viewPicker()->currentText(), QStringLiteral("Owner 1"));
    // For an owner absent from the history, the picker shows no entry, but the grouping is kept
    // and its line has no values.
    tab.setGrouping(TrackerGrouping::single(4242));
    EXPECT_EQ(tab.viewPicker()->currentIndex(), -1);
    EXPECT_EQ(tab.grouping(), TrackerGrouping::single(4242));
    EXPECT_TRUE(tab.figures().lines[0].values.empty());
}

// The chart takes the room the tab has: in a tall tab it grows until the legend ends
// at the page's padding, in a short one it keeps its 280 points and the page scrolls.
TEST_F(GlobalStatsViewTest, TheTrackerChartTakesTheRoomTheTabHas)
{
    storeHistory(3, 10);
    GlobalTrackerTab tab(*state);
    tab.show();
    const struct {
        const char *why;
        int height;
    } cases[] = {{"tall", 860}, {"short", 420}, {"tall again", 860}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        tab.resize(1200, c.height);
        settleReading(tab);
        ASSERT_FALSE(tab.showsEmptyState());
        auto *scroll = tab.findChild<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_TRUE(scroll);
        // below is the distance from the legend's bottom edge to the bottom of the scrolled page.
        const int below = scroll->widget()->height() - tab.legend()->mapTo(scroll->widget(), QPoint(0, tab.legend()->height())).y();
        // The 600 threshold separates the tall cases (860) from the short one (420).
        if (c.height > 600) {
            EXPECT_GT(tab.chart()->height(), 280);
            EXPECT_EQ(scroll->widget()->height(), scroll->viewport()->height()) << "no scrolling";
            EXPECT_LE(below, 16) << "nothing but the padding below the legend";
        } else {
            EXPECT_EQ(tab.chart()->height(), 280);
            EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the page scrolls";
        }
    }
}

TEST_F(GlobalStatsViewTest, HoveringSnapsToADataDateWithoutReadingTheHistory)
{
    // Seven owners overflow the read-out: it shows five owner rows and "+2 more".
    storeHistory(7, 10);
    GlobalTrackerTab tab(*state);
    tab.resize(900, 800);
    tab.show();
    settleReading(tab);
    ASSERT_FALSE(tab.figures().dates.empty());
    // The read count is taken before hovering, to prove that moving the pointer reads no history.
    const int reads = tab.historyReads();
    TrackerChart *chart = tab.chart();
    const qint64 day = tab.figures().dates[4];
    // A little after the day: the rule goes onto the day itself.
    QTest::mouseMove(chart->viewport(), chart->positionOf(day + 3 * 3'600'000, 1e9));
    settleReading(tab);
    ASSERT_TRUE(tab.selectedDate());
    EXPECT_EQ(*tab.selectedDate(), day);
    EXPECT_TRUE(chart->readout()->isVisibleTo(chart));
    QStringList texts;
    for (const QLabel *label : chart->readout()->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("+2 more"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Owner 6 assets")));
    EXPECT_EQ(tab.historyReads(), reads) << "the pointer reads nothing";

    // Another date replaces the read-out's rows.
    QTest::mouseMove(chart->viewport(), chart->positionOf(tab.figures().dates[7], 1e9));
    settleReading(tab);
    EXPECT_EQ(*tab.selectedDate(), tab.figures().dates[7]);
    // Only two labels are direct children, the date and the "+2 more" note; each owner row sits
    // inside its own widget.
    EXPECT_EQ(chart->readout()->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly).size(), 2)
        << "the date and the further owners; the rows hold their own";
    int shownRows = 0;
    for (const QLabel *label : chart->readout()->findChildren<QLabel *>())
        shownRows += label->text().endsWith(QStringLiteral(" assets")) && label->isVisibleTo(chart) ? 1 : 0;
    EXPECT_EQ(shownRows, 5);

    // Leaving the plot clears the selection; a range change would not.
    QTest::mouseMove(chart->viewport(), QPoint(1, 1));
    settleReading(tab);
    EXPECT_FALSE(tab.selectedDate());
    EXPECT_FALSE(chart->readout()->isVisibleTo(chart));
}

TEST_F(GlobalStatsViewTest, TheOwnerKeyScrollsFromNineOwners)
{
    for (int owners : {8, 9}) {
        SCOPED_TRACE(owners);
        // Restarting the fixture gives each pass a store holding only its own history.
        TearDown();
        SetUp();
        storeHistory(owners, 2);
        GlobalTrackerTab tab(*state);
        tab.resize(1100, 720);
        tab.show();
        settleReading(tab);
        auto *scroll = tab.legend()->findChild<QScrollArea *>(QStringLiteral("ownerKeyScroll"));
        ASSERT_TRUE(scroll);
        const QScrollBar *bar = scroll->verticalScrollBar();
        EXPECT_EQ(bar->maximum() > 0, owners >= 9) << "the key scrolls from nine owners";
        // The bar shows only when there is something to scroll.
        EXPECT_EQ(bar->isVisible(), bar->maximum() > 0) << "a scroll bar only with something to scroll";
    }
}

// A new snapshot or another grouping updates the key under the chart in place: the
// owners' key keeps its widget, lists the owners of the history in order, and moves
// into its scroll area once there are nine of them.
TEST_F(GlobalStatsViewTest, TheKeyFollowsTheHistoryInPlace)
{
    storeHistory(3, 2);
    GlobalTrackerTab tab(*state);
    tab.resize(1100, 720);
    tab.show();
    settleReading(tab);
    // A QPointer turns null if its widget is deleted, so a rebuilt key would be caught.
    const QPointer<LegendList> key = tab.legend()->findChild<LegendList *>(QStringLiteral("ownerKey"));
    ASSERT_TRUE(key);
    const struct {
        const char *why;
        int owners;
        TrackerGrouping grouping;
    } cases[] = {
        {"the first history", 3, TrackerGrouping::perOwner()},
        {"a snapshot with more owners", 12, TrackerGrouping::perOwner()},
        {"all owners summed", 12, TrackerGrouping::combined()},
        {"one owner", 12, TrackerGrouping::single(1004)},
        {"back to every owner", 12, TrackerGrouping::perOwner()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // Each case first stores a history and only then sets the grouping, so both changes reach
        // a single read.
        storeHistory(c.owners, 2);
        tab.setGrouping(c.grouping);
        settleReading(tab);
        ASSERT_FALSE(key.isNull()) << "the owners' key keeps its widget";
        const bool perOwner = c.grouping.kind == TrackerGrouping::Kind::PerOwner;
        EXPECT_EQ(key->isVisibleTo(&tab), perOwner);
        QStringList names;
        for (const auto &line : key->lines())
            names << line.name;
        QStringList expected;
        for (int o = 0; o < c.owners; ++o)
            expected << QStringLiteral("Owner %1").arg(o);
        EXPECT_EQ(names, expected);
        for (std::size_t i = 0; i < key->lines().size(); ++i)
            EXPECT_EQ(key->lines()[i].colour, ownerColor(i));
        const auto *scroll = tab.legend()->findChild<QScrollArea *>(QStringLiteral("ownerKeyScroll"));
        ASSERT_TRUE(scroll);
        EXPECT_EQ(scroll->widget(), key.data());
        if (perOwner) {
            EXPECT_EQ(scroll->verticalScrollBar()->maximum() > 0, c.owners >= 9) << "the key scrolls from nine owners";
        }
        QStringList totals;
        // The legend's other lists hold the totals: "Assets" and "Wallet" when not grouped per
        // owner, and nothing visible per owner.
        for (const LegendList *list : tab.legend()->findChildren<LegendList *>())
            if (list != key.data() && list->isVisibleTo(&tab))
                for (const auto &line : list->lines())
                    totals << line.name;
        EXPECT_EQ(totals, perOwner ? QStringList() : (QStringList{QStringLiteral("Assets"), QStringLiteral("Wallet")}));

        // The chart keeps a series per line, in line order, with the line's points.
        const QList<QAbstractSeries *> series = tab.chart()->chart()->series();
        ASSERT_EQ(series.size(), static_cast<qsizetype>(tab.figures().lines.size()));
        for (qsizetype i = 0; i < series.size(); ++i) {
            const TrackerLine &line = tab.figures().lines[static_cast<std::size_t>(i)];
            auto *drawn = qobject_cast<QLineSeries *>(series[i]);
            ASSERT_TRUE(drawn);
            EXPECT_EQ(drawn->name(), line.label);
            ASSERT_EQ(drawn->count(), static_cast<qsizetype>(line.values.size()));
            EXPECT_EQ(drawn->at(0).y(), line.values.front().value);
        }
    }

    // Shown again with the same history, the chart keeps every series as it was.
    const QList<QAbstractSeries *> before = tab.chart()->chart()->series();
    const int made = tab.chart()->seriesMade();
    // With the history unchanged, hiding and showing must neither replace the series nor make new
    // ones.
    tab.hide();
    tab.show();
    settleReading(tab);
    EXPECT_EQ(tab.chart()->chart()->series(), before);
    EXPECT_EQ(tab.chart()->seriesMade(), made);
}

// A snapshot stored while the database is busy with other writes (a refresh stores
// every character's lists) does not hold up the screen: the tab keeps its figures and
// takes the new ones once the history is read behind those writes.
TEST_F(GlobalStatsViewTest, TheTrackerDoesNotWaitForTheDatabasesWrites)
{
    storeHistory(2, 3);
    GlobalTrackerTab tab(*state);
    tab.resize(1100, 720);
    tab.show();
    settleReading(tab);
    ASSERT_EQ(tab.figures().owners.size(), 2U);

    storage::PersistentStore &store = state->persistentStore();
    // The held writer blocks the store's writes, so this upsert waits and its future stays
    // unresolved.
    testsupport::HeldWriter writer(store);
    QFuture<bool> storing = store.upsertWealthRecord(historyRows(5, 3));
    // The version is bumped while the write is still held; the tab must keep its two owners rather
    // than blank out.
    state->wealthHistoryVersion.set(state->wealthHistoryVersion.get() + 1);
    settle();
    EXPECT_EQ(tab.figures().owners.size(), 2U) << "the screen keeps its figures while the database writes";
    EXPECT_FALSE(tab.showsEmptyState());

    // Once released, the write completes and a later read brings in all five owners.
    writer.release();
    EXPECT_TRUE(storing.result());
    ASSERT_TRUE(waitUntil([&] { return tab.figures().owners.size() == 5U; }));
    EXPECT_EQ(tab.legend()->findChild<LegendList *>(QStringLiteral("ownerKey"))->lines().size(), 5U);
}

} // namespace global_stats_view_test

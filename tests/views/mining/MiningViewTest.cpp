/*
 * Tests the mining screen's pieces one at a time and then together. The time menu model and the
 * price trigger are plain objects, driven through their calls and checked on their return values.
 * The badge flow and chart helpers are pure functions, checked against table rows of expected
 * numbers. The fixture tests build a ledger view or a time filter menu on the shared state, change
 * that state and call settle() before reading what is shown. ledgerTexts and dayHeaders read the
 * ledger through its row model rather than its pixels, so they see every row whether it is
 * scrolled into view or not.
 */
#include "views/mining/MiningLedgerView.h"

#include <cmath>

#include <QDateEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

#include "views/industry/ListScreenFixture.h"
#include "views/kit/CardView.h"
#include "views/mining/BadgeFlowLayout.h"
#include "views/mining/MiningLedgerModel.h"
#include "views/mining/MiningSummaryView.h"
#include "views/mining/MiningTimeFilterMenu.h"
#include "views/mining/OreBarChart.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace mining_view_test {

using records::ChartBar;
using records::EVEMiningEntry;
using records::MiningTimeRange;
using Kind = MiningTimeRange::Kind;
using Item = views::MiningTimeMenuModel::Item;


const QTimeZone UTC(QTimeZone::utc());

// Every date falls in 2025 and is UTC, so results do not depend on the machine's time zone.
QDateTime day(int month, int d, int hour = 0)
{
    return QDateTime(QDate(2025, month, d), QTime(hour, 0), Qt::UTC);
}

// Every entry is in the same named system at 10 per unit, so only date, type and quantity vary
// between entries.
EVEMiningEntry entry(const QDateTime &date, qint64 type, const char *name, qint64 quantity)
{
    EVEMiningEntry e;
    e.date = date;
    e.solarSystemID = 30000142;
    e.solarSystemName = QStringLiteral("Jita");
    e.typeID = type;
    e.typeName = QString::fromLatin1(name);
    e.quantity = quantity;
    e.volumePerUnit = 10;
    return e;
}

class MiningViewTest : public testsupport::ListScreenFixture
{
};

// Every text the ledger list paints, headers and lines.
QStringList ledgerTexts(const views::MiningLedgerView &view)
{
    // Collects texts from both the main lines and the trailing lines of every row, headers
    // included, so a check for a figure passes wherever in a row it is painted.
    QStringList texts;
    const auto *rows = view.ledger()->rows();
    for (int row = 0; row < rows->rowCount(); ++row) {
        const views::PaintedRow painted = rows->paintedRow(row);
        for (const auto *lines : {&painted.lines, &painted.trailing}) {
            for (const auto &line : *lines) {
                for (const auto &part : line.parts)
                    texts << part.text;
            }
        }
    }
    return texts;
}

int dayHeaders(const views::MiningLedgerView &view)
{
    const auto *rows = view.ledger()->rows();
    // Counts the rows flagged by IsHeaderRole; each day group in the ledger brings one.
    int headers = 0;
    for (int row = 0; row < rows->rowCount(); ++row)
        headers += rows->index(row).data(views::LedgerRowsModel::IsHeaderRole).toBool() ? 1 : 0;
    return headers;
}


TEST(MiningTimeMenu, PresetsCustomRangesAndChecks)
{
    // Built at 14:00 on 10 March, so the custom pickers default to the same hour seven days
    // earlier and to that moment itself.
    views::MiningTimeMenuModel menu(day(3, 10, 14), UTC);
    EXPECT_EQ(menu.customStart(), day(3, 3, 14));
    EXPECT_EQ(menu.customEnd(), day(3, 10, 14));
    EXPECT_FALSE(menu.showingCustom());

    // isChecked is static and compares a menu item with a range, with no regard to the pickers.
    MiningTimeRange range(Kind::Last7Days);
    EXPECT_TRUE(views::MiningTimeMenuModel::isChecked(Item::Last7Days, range));
    EXPECT_FALSE(views::MiningTimeMenuModel::isChecked(Item::Custom, range));

    // Start after End: the range is stored the right way round, the pickers untouched.
    menu.openCustom(range);
    // Start 5 March 09:00 and end 3 March 18:00 are the wrong way round; apply swaps them in the
    // range it writes, while the start picker keeps 5 March.
    menu.setCustomStart(day(3, 5, 9));
    menu.setCustomEnd(day(3, 3, 18));
    menu.apply(range);
    EXPECT_EQ(range, MiningTimeRange::custom(day(3, 3, 18), day(3, 5, 9)));
    EXPECT_EQ(menu.customStart(), day(3, 5, 9));
    EXPECT_FALSE(menu.showingCustom());
    EXPECT_TRUE(views::MiningTimeMenuModel::isChecked(Item::Custom, range));

    // Cancel keeps the range and the edits; reopening under a custom range shows it.
    menu.openCustom(range);
    // The edit to 1 February survives the cancel; only openCustom under a custom range reloads the
    // pickers from that range.
    menu.setCustomStart(day(2, 1));
    menu.cancel();
    EXPECT_EQ(range, MiningTimeRange::custom(day(3, 3, 18), day(3, 5, 9)));
    EXPECT_EQ(menu.customStart(), day(2, 1));
    menu.openCustom(range);
    EXPECT_EQ(menu.customStart(), day(3, 3, 18));

    // choose writes a preset straight into the range and leaves the pickers alone.
    views::MiningTimeMenuModel::choose(Item::Today, range);
    EXPECT_EQ(range, MiningTimeRange(Kind::Today));
    menu.openCustom(range); // a preset keeps the pickers as left
    EXPECT_EQ(menu.customStart(), day(3, 3, 18));
}

TEST(MiningTimeMenu, PriceRequestsFollowTheSummarySwitchAndTheCount)
{
    // Starts with the summary on and a count of five, and answers true only when a price request
    // is due.
    views::MiningPriceTrigger trigger(true, 5);
    EXPECT_FALSE(trigger.setEntryCount(5)); // an appearance with the ledger loaded
    EXPECT_FALSE(trigger.setShowSummary(false));
    EXPECT_FALSE(trigger.setEntryCount(6)); // in the ledger mode nothing is asked
    // Turning the summary back on after the count changed in ledger mode asks once; repeating the
    // same switch asks nothing.
    EXPECT_TRUE(trigger.setShowSummary(true));
    EXPECT_FALSE(trigger.setShowSummary(true));
    // In summary mode a new count asks again, but a repeated count does not, even if the types
    // behind it have changed.
    EXPECT_TRUE(trigger.setEntryCount(7));
    EXPECT_FALSE(trigger.setEntryCount(7)); // the same count with other types
    // Collects the distinct typeIDs of the entries, regardless of their dates.
    const auto types = views::ledgerTypeIDs({entry(day(3, 1), 1230, "Veldspar", 1), entry(day(1, 1), 20, "Kernite", 1)});
    EXPECT_EQ(types, (QSet<qint64>{1230, 20}));
}

TEST(BadgeFlow, SizesAndPlacementsAgree)
{
    using Sizes = std::vector<QSize>;
    // Spacing is 6 both ways. In the worked example at width 120, the first two badges sit at x 0
    // and 50 + 6 = 56, ending at 116. The third would start at 122 and overflow, so it wraps to y
    // 24 + 6 = 30, the first line's tallest height plus spacing, for a size of 116 × 52. With no
    // width set, nothing wraps and the single line is 192 wide.
    const struct {
        const char *why;
        Sizes sizes;
        std::optional<int> width;
        QSize size;
        std::vector<QPoint> positions;
    } cases[] = {
        {"no children", {}, 100, QSize(0, 0), {}},
        {"the worked example", {{50, 20}, {60, 24}, {70, 22}}, 120, QSize(116, 52), {{0, 0}, {56, 0}, {0, 30}}},
        {"no width: one line", {{50, 20}, {60, 24}, {70, 22}}, std::nullopt, QSize(192, 24), {{0, 0}, {56, 0}, {122, 0}}},
        {"a wide first child stands alone", {{200, 20}, {10, 10}}, 100, QSize(200, 36), {{0, 0}, {0, 26}}},
        {"an exact fit stays", {{50, 20}, {44, 20}}, 100, QSize(100, 20), {{0, 0}, {56, 0}}},
        {"the next line starts below the tallest", {{50, 30}, {50, 10}, {50, 10}}, 110, QSize(106, 46),
         {{0, 0}, {56, 0}, {0, 36}}},
        // A zero-width child takes its spacing in both walks, so nothing overflows.
        {"a zero-width child", {{0, 10}, {50, 10}, {50, 10}}, 106, QSize(56, 26), {{0, 0}, {6, 0}, {0, 16}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // The horizontal and vertical spacing are both 6, and std::nullopt for the width lays
        // every badge on one line.
        const auto flow = views::flowLayout(c.sizes, 6, 6, c.width);
        EXPECT_EQ(flow.size, c.size);
        EXPECT_EQ(flow.positions, c.positions);
        // No badge after the first on a line may reach past the reported width; a first badge may,
        // as the 200-wide child does.
        for (std::size_t i = 0; i < flow.positions.size(); ++i) {
            if (c.width && flow.positions[i].x() > 0) {
                EXPECT_LE(flow.positions[i].x() + c.sizes[i].width(), flow.size.width());
            }
        }
    }
}

TEST(OreChart, DistinctCategoriesAxisAndBadgeHues)
{
    // Two bars share the label Unknown, and every value is zero.
    const std::vector<ChartBar> bars{{QStringLiteral("Unknown"), 0, {}},
                                     {QStringLiteral("Veldspar"), 0, {}},
                                     {QStringLiteral("Unknown"), 0, {}}};
    const QStringList keys = views::chartCategories(bars);
    ASSERT_EQ(keys.size(), 3);
    // The keys are all distinct although two labels repeat, yet with every U+200B removed they
    // join back into the labels in order, so those added characters are what keeps them apart.
    EXPECT_EQ(QStringList(keys).removeDuplicates(), 0);
    EXPECT_EQ(QStringList(keys).join(QString()).remove(QChar(0x200B)), QStringLiteral("UnknownVeldsparUnknown"));
    // With every value at zero the axis still gets a maximum of 1.0; otherwise the maximum is the
    // largest bar value, as the 2.5e6 bar shows.
    EXPECT_EQ(views::chartAxisMaximum(bars), 1.0);
    EXPECT_EQ(views::chartAxisMaximum({{QStringLiteral("a"), 2.5e6, {}}}), 2.5e6);

    const double hues[] = {0, 0.6180339887498949, 0.2360679774997898, 0.8541019662496847, 0.4721359549995796};
    // Each of the first five badge colours has its own expected hue, and all of them share
    // saturation 0.6 and value 0.85.
    for (int i = 0; i < 5; ++i) {
        const QColor colour = views::badgeColor(i);
        EXPECT_NEAR(colour.hsvHueF(), hues[i], 1e-4) << i;
        EXPECT_NEAR(colour.hsvSaturationF(), 0.6, 1e-3);
        EXPECT_NEAR(colour.valueF(), 0.85, 1e-3);
    }
}

TEST_F(MiningViewTest, LedgerSummaryAndRanges)
{
    const QDateTime today = Now;
    // Two entries fall a day ago and one 40 days ago, so All Time shows two day groups and Last 7
    // Days shows one.
    state->miningLedger.set({{pilot.id,
                              {entry(today.addDays(-1), 1230, "Veldspar", 12345),
                               entry(today.addDays(-40), 20, "Kernite", 10), entry(today.addDays(-1), 30, "Arkonor", 5)}}});
    views::MiningLedgerView view(*state);
    view.setCharacter(pilot);
    view.resize(1000, 700);
    view.show();
    settle();
    // With data loaded the view opens on the summary page, and the mode button names the Ledger
    // page it switches to.
    EXPECT_EQ(view.display(), views::ListDisplay::List);
    EXPECT_TRUE(view.showsSummary());
    EXPECT_EQ(view.modeButton()->text(), QStringLiteral("Ledger"));
    EXPECT_EQ(view.pages()->currentWidget(), view.summary());
    QStringList cards;
    for (const auto *card : view.summary()->findChildren<views::StatCard *>())
        cards << card->label();
    EXPECT_EQ(cards, (QStringList{QStringLiteral("TOTAL VOLUME"), QStringLiteral("TOTAL UNITS"),
                                  QStringLiteral("DAYS ACTIVE"), QStringLiteral("TOP ORE")}));
    EXPECT_EQ(view.summary()->findChildren<views::OreBarChart *>().size(), 2);
    // At 1000 wide the two charts sit side by side; narrowed to 700 wide they stack.
    EXPECT_TRUE(view.summary()->chartsSideBySide());
    view.resize(700, 700);
    settle();
    EXPECT_FALSE(view.summary()->chartsSideBySide());

    view.modeButton()->click();
    EXPECT_FALSE(view.showsSummary());
    EXPECT_EQ(view.pages()->currentWidget(), view.ledger());
    const QStringList texts = ledgerTexts(view);
    EXPECT_TRUE(texts.contains(QStringLiteral("12,345")));
    // The Veldspar line's 12,345 units, at the 10 per unit set by entry(), are expected to show as
    // 123.45 km³.
    EXPECT_TRUE(texts.contains(QStringLiteral("123.45 km³")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Jita")));
    EXPECT_EQ(dayHeaders(view), 2);

    view.setRange(MiningTimeRange(Kind::Last7Days));
    EXPECT_EQ(dayHeaders(view), 1);
    EXPECT_EQ(view.timeMenu()->text(), QStringLiteral("Last 7 Days"));
    // No entry falls on today, so the empty-range message shows.
    view.setRange(MiningTimeRange(Kind::Today));
    EXPECT_TRUE(shownTexts(view).contains(QStringLiteral("No Entries In Range")));
}

TEST_F(MiningViewTest, TimeMenuWritesPresetsAndAppliedRanges)
{
    // The menu starts on All Time, and each rangeChanged is collected to count what every action
    // sends.
    views::MiningTimeFilterMenu menu(Now);
    std::vector<MiningTimeRange> written;
    QObject::connect(&menu, &views::MiningTimeFilterMenu::rangeChanged, &menu,
                     [&written](const MiningTimeRange &range) { written.push_back(range); });
    EXPECT_EQ(menu.text(), QStringLiteral("All Time"));
    const auto actions = menu.menu()->actions();
    // Seven actions with the custom one last; index 2 is Last 7 Days, so triggering it checks it
    // and leaves index 4 unchecked.
    ASSERT_EQ(actions.size(), 7);
    EXPECT_EQ(actions[6]->text(), QStringLiteral("Custom Range…"));
    actions[2]->trigger();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written.back(), MiningTimeRange(Kind::Last7Days));
    EXPECT_TRUE(actions[2]->isChecked());
    EXPECT_FALSE(actions[4]->isChecked());

    menu.openCustomRange();
    ASSERT_NE(menu.popover(), nullptr);
    // The start picker cannot go past today's local date.
    EXPECT_EQ(menu.popover()->startEdit()->maximumDate(), QDate::currentDate());
    menu.popover()->cancelButton()->click();
    settle();
    // The cancel wrote nothing, so the count stays at one.
    EXPECT_EQ(written.size(), 1u);

    menu.openCustomRange();
    // Start after end again: the applied range comes out as 3 to 5 March in local dates, and the
    // Custom action becomes checked.
    menu.popover()->startEdit()->setDate(QDate(2025, 3, 5));
    menu.popover()->endEdit()->setDate(QDate(2025, 3, 3));
    menu.popover()->applyButton()->click();
    settle();
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written.back().kind(), Kind::Custom);
    EXPECT_EQ(written.back().start().toLocalTime().date(), QDate(2025, 3, 3));
    EXPECT_EQ(written.back().end().toLocalTime().date(), QDate(2025, 3, 5));
    EXPECT_TRUE(actions[6]->isChecked());
}

TEST_F(MiningViewTest, LoadingAndEmptyStates)
{
    views::MiningLedgerView view(*state);
    view.setCharacter(pilot);
    view.show();
    settle();
    // With no ledger and no loading flag the view shows its Empty display.
    EXPECT_EQ(view.display(), views::ListDisplay::Empty);
    EXPECT_TRUE(shownTexts(view).contains(QStringLiteral("No Mining Data")));
    state->isLoadingMining.set({{pilot.id, true}});
    settle();
    EXPECT_EQ(view.display(), views::ListDisplay::Loading);
    EXPECT_TRUE(shownTexts(view).contains(QStringLiteral("Loading mining data…")));
    // The data arrives while the loading flag is still set, so the list shows and the spinner
    // keeps running.
    state->miningLedger.set({{pilot.id, {entry(Now, 1230, "Veldspar", 10)}}});
    settle();
    EXPECT_EQ(view.display(), views::ListDisplay::List);
    EXPECT_TRUE(view.spinner()->isSpinning()); // the load still runs
}

} // namespace mining_view_test

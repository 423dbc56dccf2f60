/*
 * Drives a mining ledger view through data changes and checks that the screen stays put: scroll
 * positions, the row at the top of the list, the current line, the summary's card and chart
 * widgets, and the row model's change signals. The fixture gives the pilot 60 ledger days of five
 * lines each and a second character 10 days of two. showView then builds a fresh view for the
 * pilot in either ledger or summary mode. Each change goes through the shared state's set or
 * mutate and is followed by settle(), so the view has reacted before anything is checked. The last
 * test works on LedgerRowsModel alone, feeding it items grouped from small line lists.
 */
#include "views/mining/MiningLedgerView.h"

#include <functional>

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

#include "views/industry/ListScreenFixture.h"
#include "views/mining/MiningLedgerRows.h"
#include "views/mining/MiningSummaryView.h"
#include "views/mining/OreBarChart.h"

using records::EVEMiningEntry;
using views::LedgerItem;
using views::LedgerRowsModel;

namespace {

// Indexed by the ore argument of line() and ledger(), so ore must stay in 0..4.
const char *const Ores[] = {"Veldspar", "Scordite", "Pyroxeres", "Kernite", "Omber"};

// Builds one ledger line whose type and volume follow the ore index: ore 3 gives typeID 1003, the
// name Kernite and 0.4 per unit, while the system name is built from the system number.
EVEMiningEntry line(const QDateTime &day, qint64 system, int ore, qint64 quantity)
{
    EVEMiningEntry e;
    e.date = day;
    e.solarSystemID = system;
    e.solarSystemName = QStringLiteral("System %1").arg(system);
    e.typeID = 1000 + ore;
    e.typeName = QString::fromLatin1(Ores[ore]);
    e.quantity = quantity;
    e.volumePerUnit = 0.1 * (ore + 1);
    return e;
}

// `days` ledger days back from `last`, `perDay` lines each.
std::vector<EVEMiningEntry> ledger(const QDateTime &last, int days, int perDay)
{
    // Lines come newest day first: d = 0 is `last` itself, so front() is the newest day's first
    // line and back() is the oldest day's last line.
    std::vector<EVEMiningEntry> lines;
    for (int d = 0; d < days; ++d) {
        // Every fifth line moves to the next system, ore cycles through the five names, and
        // quantity grows by 10 per day back and by 1 per line; with perDay 5, the third line of
        // the day two back is Pyroxeres with 1000 + 20 + 2 = 1022 units.
        for (int i = 0; i < perDay; ++i)
            lines.push_back(line(last.addDays(-d), 30000142 + i / 5, i % 5, 1000 + 10 * d + i));
    }
    return lines;
}

// Accepts either a scroll area itself or a widget holding one as a child, since the ledger list
// and the summary page are reached differently; the second path needs such a child to exist.
QScrollBar *verticalScroll(QWidget *list)
{
    if (auto *area = qobject_cast<QAbstractScrollArea *>(list))
        return area->verticalScrollBar();
    return list->findChild<QAbstractScrollArea *>()->verticalScrollBar();
}

class MiningLedgerUpdateTest : public testsupport::ListScreenFixture
{
protected:
    void SetUp() override
    {
        ListScreenFixture::SetUp();
        // A second character, so that changes can be made to data the shown pilot does not own.
        other.id = 2112000002;
        other.name = QStringLiteral("Brann Okoye");
        state->characters.set({pilot, other});
        // Midnight UTC on the fixture's Now date, the newest ledger day for both characters.
        day = QDateTime(Now.date(), QTime(0, 0), Qt::UTC);
        // 300 lines for the pilot and 20 for the other character, which gives the ledger and the
        // summary enough rows to scroll.
        state->miningLedger.set({{pilot.id, ledger(day, 60, 5)}, {other.id, ledger(day, 10, 2)}});
    }

    void showView(bool summary)
    {
        // A new view on each call, so each pass of the scroll test starts its mode from a freshly
        // laid out screen.
        view = std::make_unique<views::MiningLedgerView>(*state);
        view->setCharacter(pilot);
        view->setShowSummary(summary);
        // Narrow and low enough for the summary to scroll too.
        view->resize(summary ? 700 : 1000, summary ? 400 : 500);
        view->show();
        settle();
    }

    void changeOwnLines(const std::function<void(std::vector<EVEMiningEntry> &)> &change)
    {
        // Only the pilot's vector is handed to the change, and the other character's lines stay as
        // they were.
        state->miningLedger.mutate([&](auto &all) { change(all[pilot.id]); });
        settle();
    }

    void changeAnotherCharacter()
    {
        // Adds a line and a loading flag for the other character and turns on the shared
        // price-loading flag, all of which should leave the pilot's screen unchanged.
        state->miningLedger.mutate([&](auto &all) { all[other.id].push_back(line(day, 30000144, 3, 7)); });
        state->isLoadingMining.mutate([&](auto &flags) { flags[other.id] = true; });
        state->isLoadingMiningPrices.set(true);
        settle();
    }

    records::EVECharacter other;
    QDateTime day;
    std::unique_ptr<views::MiningLedgerView> view;
};

// Finds a row by its key and returns -1 when no row carries it; callers assert on that value.
int rowOf(const LedgerRowsModel &rows, const LedgerItem::Key &key)
{
    for (int row = 0; row < rows.rowCount(); ++row) {
        if (rows.item(row).key == key)
            return row;
    }
    return -1;
}


// The list and the summary stay where the user scrolled them, whoever's data changes.
TEST_F(MiningLedgerUpdateTest, ScrollPositionSurvivesChanges)
{
    // Each mode builds its own view and resets it at the end, so the second pass starts clean.
    for (const bool summary : {false, true}) {
        SCOPED_TRACE(summary ? "summary" : "ledger");
        showView(summary);
        // In summary mode the summary page is the scrolled widget; otherwise it is the ledger
        // list.
        QWidget *scrolled = summary ? static_cast<QWidget *>(view->summary()) : view->ledger();
        QScrollBar *bar = verticalScroll(scrolled);
        // The widget needs real room to scroll, or setting half the maximum would prove nothing.
        ASSERT_GT(bar->maximum(), 100);
        bar->setValue(bar->maximum() / 2);
        const int value = bar->value();

        // The scroll bar is looked up again after every change, so a replaced scroll area would
        // show up as a changed value too.
        changeAnotherCharacter();
        EXPECT_EQ(verticalScroll(scrolled)->value(), value) << "another character's data";

        // The oldest line of this character, far below the rows in view.
        changeOwnLines([](auto &lines) { lines.back().quantity += 5; });
        EXPECT_EQ(verticalScroll(scrolled)->value(), value) << "this character's data";

        // Type 1000 is the typeID that line() gives ore 0, so this price matches lines that are on
        // screen.
        state->miningMarketPrices.set({{1000, 12.5}});
        state->isLoadingMiningPrices.set(false);
        settle();
        EXPECT_EQ(verticalScroll(scrolled)->value(), value) << "prices arrived";
        // Prices are cleared so that the next pass starts without them.
        state->miningMarketPrices.set({});
        view.reset();
    }
}

// Nothing on screen is made again for a change the screen does not show.
TEST_F(MiningLedgerUpdateTest, SummaryKeepsItsWidgetsAcrossChanges)
{
    showView(true);
    // Pointers are stored here; the later comparisons pass only if the very same child widgets
    // survive each change.
    const auto cards = view->summary()->findChildren<views::StatCard *>();
    const auto charts = view->summary()->findChildren<views::OreBarChart *>();
    ASSERT_EQ(cards.size(), 4);
    ASSERT_EQ(charts.size(), 2);

    changeAnotherCharacter();
    EXPECT_EQ(view->summary()->findChildren<views::StatCard *>(), cards);
    EXPECT_EQ(view->summary()->findChildren<views::OreBarChart *>(), charts);

    // Veldspar's 60 days sum to 60·1000 + 10·(0+…+59) = 77,700 units. The extra million on the
    // newest Veldspar line makes 1,077,700, which the first chart's first annotation must show
    // while the chart object stays the same.
    changeOwnLines([](auto &lines) { lines.front().quantity += 1'000'000; });
    EXPECT_EQ(view->summary()->findChildren<views::OreBarChart *>(), charts) << "new figures, same charts";
    EXPECT_EQ(view->summary()->findChildren<views::StatCard *>(), cards);
    EXPECT_EQ(charts[0]->annotations().front(), QStringLiteral("1,077,700"));
}

TEST_F(MiningLedgerUpdateTest, LedgerKeepsTheRowInViewAndTheCurrentLine)
{
    showView(false);
    views::LedgerList *list = view->ledger();
    const LedgerRowsModel &rows = *list->rows();
    // Scrolls halfway, then records the key of the row at the viewport's top and that row's pixel
    // offset, which every case below must restore.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() / 2);
    const QModelIndex top = list->indexAt(QPoint(0, 0));
    ASSERT_TRUE(top.isValid());
    const LedgerItem::Key topKey = rows.item(top.row()).key;
    const int topOffset = list->visualRect(top).top();
    // The current line is two rows below the top, so it is on screen; the next assertion requires
    // it to be a line rather than a day header.
    const QModelIndex current = rows.index(top.row() + 2);
    ASSERT_FALSE(rows.item(current.row()).key.header);
    list->setCurrentIndex(current);
    const LedgerItem::Key currentKey = rows.item(current.row()).key;

    // The cases run in order against one view, so each starts from the state the previous case
    // left behind.
    const struct {
        const char *why;
        std::function<void()> change;
    } cases[] = {
        {"another character's lines and loading flag", [this] { changeAnotherCharacter(); }},
        {"a refresh starts for this character",
         [this] {
             state->isLoadingMining.mutate([&](auto &flags) { flags[pilot.id] = true; });
             settle();
         }},
        {"a new day above the rows in view",
         [this] { changeOwnLines([this](auto &lines) { lines.push_back(line(day.addDays(1), 30000142, 0, 5)); }); }},
        {"a line above the rows in view goes",
         [this] { changeOwnLines([](auto &lines) { lines.erase(lines.begin() + 1); }); }},
        {"two lines of one ore on the current line's day swap their stored order",
         [&, this] {
             changeOwnLines([&](auto &lines) {
                 // The key's `at` is a UTC time in milliseconds since the epoch, which gives the
                 // day the current line sits on.
                 const QDateTime onDay = QDateTime::fromMSecsSinceEpoch(currentKey.at, Qt::UTC);
                 // Adds two Veldspar lines in new systems on that day, one appended and one placed
                 // first in the stored vector.
                 lines.push_back(line(onDay, 30000150, 0, 1));
                 lines.insert(lines.begin(), line(onDay, 30000151, 0, 2));
             });
         }},
        {"every quantity changes", [this] { changeOwnLines([](auto &lines) { for (auto &l : lines) l.quantity += 1; }); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        c.change();
        // Rows are found again by key rather than by index, because inserts above the viewport
        // shift row numbers.
        const int row = rowOf(rows, topKey);
        ASSERT_GE(row, 0);
        // The top row must come back at the same pixel offset, not merely remain somewhere in the
        // model.
        EXPECT_EQ(list->visualRect(rows.index(row)).top(), topOffset);
        ASSERT_TRUE(list->currentIndex().isValid());
        EXPECT_EQ(rows.item(list->currentIndex().row()).key, currentKey);
    }
}

TEST_F(MiningLedgerUpdateTest, UnrelatedChangesLeaveTheRowsAlone)
{
    showView(false);
    const LedgerRowsModel *rows = view->ledger()->rows();
    // Spies on every kind of model change; the unrelated changes below must produce none of them.
    QSignalSpy resets(rows, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(rows, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(rows, &QAbstractItemModel::layoutChanged);
    QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);

    changeAnotherCharacter();
    // Type 1001 is the typeID that line() gives ore 1; a price alone must not touch the ledger
    // rows.
    state->miningMarketPrices.set({{1001, 3.0}});
    settle();
    EXPECT_EQ(resets.count() + inserted.count() + removed.count() + moved.count() + changed.count(), 0);

    // This character's change touches its one row.
    changeOwnLines([](auto &lines) { lines[7].quantity = 1; });
    // Index 7 is d = 1, i = 2 in ledger(), the Pyroxeres line from the day before, so exactly one
    // dataChanged is expected.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(resets.count() + inserted.count() + removed.count() + moved.count(), 0);
}

// Rows matched by key: what an update leaves is exactly the new list, reached by the
// fewest row signals and never by a reset.
TEST(LedgerRowsModel, UpdatesInPlace)
{
    // d2 is the day after d1, and the line added in "a new day on top" is one day later still.
    const QDateTime d1(QDate(2025, 3, 1), QTime(0, 0), Qt::UTC);
    const QDateTime d2 = d1.addDays(1);
    // Groups lines by UTC day with English formatting, then turns the groups into the items the
    // model takes.
    const auto groups = [](const std::vector<EVEMiningEntry> &lines) {
        return views::ledgerItems(records::groupEntriesByDay(lines, QTimeZone::utc(), QLocale(QLocale::English)));
    };
    // Three lines in system 1: two ores on d1 and one on d2.
    const std::vector<EVEMiningEntry> base{line(d1, 1, 0, 10), line(d1, 1, 1, 20), line(d2, 1, 2, 30)};
    // This line has the same ore and day as base[0] but is in system 2, so the key has to tell the
    // two lines apart.
    const EVEMiningEntry secondSystem = line(d1, 2, 0, 5);
    const struct {
        const char *why;
        std::vector<EVEMiningEntry> before, next;
        int inserted, removed, changed, moved;
    } cases[] = {
        {"the same lines", base, base, 0, 0, 0, 0},
        {"a new day on top", base, {base[0], base[1], base[2], line(d2.addDays(1), 1, 0, 1)}, 1, 0, 0, 0},
        {"a day gone", base, {base[2]}, 0, 1, 0, 0},
        {"a quantity changed", base, {base[0], line(d1, 1, 1, 21), base[2]}, 0, 0, 1, 0},
        {"a line of the same ore in a second system", base, {base[0], base[1], base[2], secondSystem}, 1, 0, 0, 0},
        {"same ore, two systems, stored the other way round", {base[0], base[1], base[2], secondSystem},
         {secondSystem, base[0], base[1], base[2]}, 0, 0, 0, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        LedgerRowsModel model;
        model.update(groups(c.before));
        // A persistent index on the last row checks that a kept row carries its index along
        // through the update.
        QPersistentModelIndex last(model.index(model.rowCount() - 1));
        const LedgerItem::Key lastKey = model.item(last.row()).key;
        // The spies attach after the first fill, so only the second update's signals are counted.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy moved(&model, &QAbstractItemModel::layoutChanged);
        const auto next = groups(c.next);
        model.update(next);
        // The model must end up exactly as next: the same length, with the same key and an equal
        // entry row by row.
        ASSERT_EQ(model.rowCount(), static_cast<int>(next.size()));
        for (int row = 0; row < model.rowCount(); ++row) {
            EXPECT_EQ(model.item(row).key, next[static_cast<std::size_t>(row)].key) << row;
            EXPECT_TRUE(views::sameEntry(model.item(row).entry, next[static_cast<std::size_t>(row)].entry)) << row;
        }
        EXPECT_EQ(resets.count(), 0);
        EXPECT_EQ(inserted.count(), c.inserted);
        EXPECT_EQ(removed.count(), c.removed);
        EXPECT_EQ(changed.count(), c.changed);
        EXPECT_EQ(moved.count(), c.moved);
        // Removing the last row invalidates the persistent index, so this check applies only when
        // that row survives.
        if (last.isValid()) {
            EXPECT_EQ(model.item(last.row()).key, lastKey) << "a kept row's index follows it";
        }
    }
}

} // namespace

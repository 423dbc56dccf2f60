/*
 * Tests how the keyed row models replace their rows. A new list is matched against the one shown
 * by each row's RowKey id. The tests count the resets, insertions, removals, layout changes and
 * dataChanged signals this produces, and check that persistent indexes, the current row, the
 * selection and the scroll position stay with their rows. Each row shows "id.version", so a new
 * version of a surviving id is what marks its data as changed. The last test prepares rows on a
 * worker thread against a snapshot of the shown keys and applies them on the main thread, where a
 * plan that no longer matches is made again.
 */
#include <map>
#include <set>
#include <vector>

#include <QAbstractItemModelTester>
#include <QListView>
#include <QPersistentModelIndex>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtConcurrent>

#include <gtest/gtest.h>

#include "views/kit/KeyedRows.h"
#include "views/kit/ListParts.h"
#include "views/kit/PaintedRow.h"

using views::PaintedRow;
using views::PaintedRowModel;
using views::RowKey;

namespace {

// A row showing `id` in its version `version`.
PaintedRow keyedTestRow(int id, int version = 0)
{
    PaintedRow row;
    // One line with one part; for id 4 in version 2 the text is "4.2", and the tests read the same
    // text back through the display role.
    row.lines.push_back({{{QStringLiteral("%1.%2").arg(id).arg(version)}}});
    return row;
}

// Sets rows for the ids given; `versions` names the ids shown in another version.
void showIds(PaintedRowModel &model, const std::vector<int> &ids, const std::map<int, int> &versions = {})
{
    std::vector<PaintedRow> rows;
    std::vector<RowKey> keys;
    for (const int id : ids) {
        const auto version = versions.find(id);
        rows.push_back(keyedTestRow(id, version == versions.end() ? 0 : version->second));
        // Only the last field carries the id; the other two are zero, so the rows' keys differ by
        // id alone.
        keys.push_back({0, 0, id});
    }
    // Keys are passed in the same order as the rows, one key for each row.
    model.setRows(std::move(rows), std::move(keys));
}

QStringList shownTexts(const PaintedRowModel &model)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts.append(model.index(row).data().toString());
    return texts;
}

struct KeyedCase
{
    const char *name;
    std::vector<int> before;
    std::vector<int> after;
    std::map<int, int> changed; // ids shown in a new version after the update
    // Counts of modelReset, rowsInserted, rowsRemoved and layoutChanged that the second setRows is
    // expected to emit.
    int resets;
    int insertions;             // begin/endInsertRows pairs
    int removals;
    int layouts;
    std::vector<int> changedRows; // first row of each dataChanged, in order
};

// A list of 300 where every third row goes and a new one follows every fifth: too
// many places for a removal or insertion each, so the rows come in one layout change.
KeyedCase scatteredCase()
{
    // Only id 1 gets a new version, so exactly one dataChanged is expected, starting at row 0.
    KeyedCase c{"ScatteredRuns", {}, {}, {{1, 1}}, 0, 0, 0, 1, {0}};
    // Ids 1 to 6 become 1, 2, 4, 5, 1005: ids 3 and 6 go, and 1005 follows 5. Over the whole list,
    // 100 ids go and 60 new ones arrive.
    for (int id = 1; id <= 300; ++id) {
        c.before.push_back(id);
        if (id % 3 != 0)
            c.after.push_back(id);
        if (id % 5 == 0)
            c.after.push_back(1000 + id);
    }
    return c;
}

class KeyedRowsTest : public ::testing::TestWithParam<KeyedCase>
{
};

TEST_P(KeyedRowsTest, UpdatesOnlyWhatChanged)
{
    const KeyedCase &c = GetParam();
    PaintedRowModel model;
    // The tester checks every signal the model emits against the item model rules and stops the
    // test on the first breach.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    showIds(model, c.before);
    // Indexes taken before the update, keyed by id, to find each row afterwards. With a repeated
    // id, emplace keeps only the first copy's index.
    std::map<int, QPersistentModelIndex> held;
    for (int row = 0; row < model.rowCount(); ++row)
        held.emplace(c.before[static_cast<std::size_t>(row)], QPersistentModelIndex(model.index(row)));

    // Spies are attached only after the first fill, so they count only the signals of the update.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    showIds(model, c.after, c.changed);

    QStringList expected;
    for (const int id : c.after)
        expected.append(keyedTestRow(id, c.changed.contains(id) ? c.changed.at(id) : 0).lines.front().parts.front().text);
    EXPECT_EQ(shownTexts(model), expected);
    EXPECT_EQ(resets.count(), c.resets);
    EXPECT_EQ(inserted.count(), c.insertions);
    EXPECT_EQ(removed.count(), c.removals);
    EXPECT_EQ(layouts.count(), c.layouts);
    std::vector<int> changedRows;
    for (const QList<QVariant> &signal : changed)
        changedRows.push_back(signal.at(0).value<QModelIndex>().row());
    EXPECT_EQ(changedRows, c.changedRows);

    // A reset invalidates every persistent index, so the check applies only to cases that do not
    // reset.
    if (c.resets == 0) {
        // Every row that lived on is still held by its persistent index, wherever it went.
        for (const auto &[id, index] : held) {
            const auto found = std::find(c.after.begin(), c.after.end(), id);
            // Ids that left are skipped, and so are ids repeated in the old list, because their
            // held index belongs only to the first copy.
            if (found == c.after.end() || std::count(c.before.begin(), c.before.end(), id) > 1)
                continue;
            ASSERT_TRUE(index.isValid()) << id;
            EXPECT_EQ(model.keyAt(index.row()).id, id);
        }
    }
}

// In AllAtOnce, {1, 2, 3, 4} becomes {9, 3, 2, 4, 8}: 1 is removed, 9 and 8 arrive in two separate
// places, 3 and 2 swap in one layout change, and 4 changes version at its new row 3. Cases where
// no key survives, including a change from or to an empty list, are expected to reset.
INSTANTIATE_TEST_SUITE_P(
    Diffs, KeyedRowsTest,
    ::testing::Values(KeyedCase{"NoChange", {1, 2, 3}, {1, 2, 3}, {}, 0, 0, 0, 0, {}},
                      KeyedCase{"InsertAtFront", {1, 2, 3}, {0, 1, 2, 3}, {}, 0, 1, 0, 0, {}},
                      KeyedCase{"InsertInMiddle", {1, 2, 3}, {1, 7, 8, 2, 3}, {}, 0, 1, 0, 0, {}},
                      KeyedCase{"InsertAtEnd", {1, 2, 3}, {1, 2, 3, 4}, {}, 0, 1, 0, 0, {}},
                      KeyedCase{"RemoveRuns", {1, 2, 3, 4, 5, 6}, {1, 4, 6}, {}, 0, 0, 2, 0, {}},
                      KeyedCase{"Reorder", {1, 2, 3, 4}, {4, 2, 3, 1}, {}, 0, 0, 0, 1, {}},
                      KeyedCase{"ChangeInRuns", {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, {{2, 1}, {3, 1}, {5, 1}}, 0, 0, 0, 0, {1, 4}},
                      KeyedCase{"AllAtOnce", {1, 2, 3, 4}, {9, 3, 2, 4, 8}, {{4, 2}}, 0, 2, 1, 1, {3}},
                      KeyedCase{"NothingLivesOn", {1, 2}, {3, 4}, {}, 1, 0, 0, 0, {}},
                      KeyedCase{"FromEmpty", {}, {1, 2}, {}, 1, 0, 0, 0, {}},
                      KeyedCase{"ToEmpty", {1, 2}, {}, {}, 1, 0, 0, 0, {}},
                      KeyedCase{"EmptyStaysEmpty", {}, {}, {}, 0, 0, 0, 0, {}},
                      KeyedCase{"RepeatedKeys", {1, 1, 2}, {1, 2, 1, 1}, {}, 0, 1, 0, 1, {}},
                      KeyedCase{"RepeatedKeyDropped", {5, 5, 6}, {5, 6}, {}, 0, 0, 1, 0, {}},
                      KeyedCase{"KeyRepeatedInNewList", {1, 2, 3}, {1, 2, 1, 3}, {}, 0, 1, 0, 0, {}},
                      KeyedCase{"UniqueKeysMovedAndRepeated", {1, 2, 3}, {3, 1, 3}, {}, 0, 1, 1, 1, {}}, scatteredCase()),
    [](const ::testing::TestParamInfo<KeyedCase> &info) { return info.param.name; });

TEST(KeyedRowsListTest, ScrollCurrentAndSelectionSurviveAnUpdate)
{
    QListView *list = views::paintedRowList(QStringLiteral("keyed"), nullptr);
    // The list is created without a parent, so the unique_ptr owns it and deletes it.
    std::unique_ptr<QListView> owner(list);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->resize(300, 200);
    PaintedRowModel &model = *views::paintedRows(list);
    std::vector<int> ids;
    // Row n holds id 100 + n, so row 120 holds id 220 and row 121 holds id 221.
    for (int id = 100; id < 300; ++id)
        ids.push_back(id);
    showIds(model, ids);
    list->show();
    list->setCurrentIndex(model.index(120));
    list->selectionModel()->select(model.index(121), QItemSelectionModel::Select);
    // Scrolling to the middle shows that the position is kept even when a row is inserted above
    // the part shown.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() / 2);
    const int scrolled = list->verticalScrollBar()->value();
    const int firstShown = list->indexAt(QPoint(5, 5)).row();

    // One row new at the top, one row changed further down.
    ids.insert(ids.begin(), 99);
    // The new row 99 shifts every row down by one. The current row is selected too, so rows 121
    // (id 220) and 122 (id 221) are both expected to be selected.
    showIds(model, ids, {{150, 1}});

    EXPECT_EQ(list->currentIndex().row(), 121);
    EXPECT_EQ(model.keyAt(list->currentIndex().row()).id, 220);
    EXPECT_TRUE(list->selectionModel()->isSelected(model.index(122)));
    EXPECT_TRUE(list->selectionModel()->isSelected(model.index(121)));
    EXPECT_EQ(list->verticalScrollBar()->value(), scrolled);
    EXPECT_GT(firstShown, 0);
}

// A change in many places keeps the user's current row and selection with their rows.
TEST(KeyedRowsListTest, CurrentAndSelectionSurviveAChangeInManyPlaces)
{
    QListView *list = views::paintedRowList(QStringLiteral("keyed"), nullptr);
    std::unique_ptr<QListView> owner(list);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->resize(300, 200);
    PaintedRowModel &model = *views::paintedRows(list);
    // The scattered case is expected to arrive as one layout change, not as separate insertions
    // and removals.
    const KeyedCase c = scatteredCase();
    showIds(model, c.before);
    list->show();
    list->setCurrentIndex(model.index(199)); // id 200
    list->selectionModel()->select(model.index(100), QItemSelectionModel::Select); // id 101
    // Id 3 is a multiple of three, so it leaves, and this index must then become invalid.
    const QPersistentModelIndex gone(model.index(2)); // id 3

    showIds(model, c.after);

    ASSERT_EQ(model.rowCount(), static_cast<int>(c.after.size()));
    // Id 200 is not a multiple of three, so it survives, and the current row has to follow it to
    // its new position.
    EXPECT_EQ(model.keyAt(list->currentIndex().row()).id, 200);
    std::set<qint64> selected;
    for (const QModelIndex &index : list->selectionModel()->selectedIndexes())
        selected.insert(model.keyAt(index.row()).id);
    EXPECT_EQ(selected, (std::set<qint64>{101, 200}));
    EXPECT_FALSE(gone.isValid());
}

// A list whose rows are prepared on another thread, as a long list's are: each row is
// its id and version, keyed by the id.
class PreparedIdRows final : public views::KeyedRowsModel<std::pair<int, int>, QAbstractListModel>
{
public:
    using Row = std::pair<int, int>;

    // Static and touching no model, so it can run on a worker thread. It keys each row by its id
    // and plans the update against `basis`, the keys shown when the work began.
    [[nodiscard]] static views::PreparedRows<Row> prepare(const std::vector<Row> &rows, views::SharedRowKeys basis)
    {
        std::vector<RowKey> keys;
        for (const Row &row : rows)
            keys.push_back({0, 0, row.first});
        return views::prepareRows(rows, std::move(keys), std::move(basis));
    }
    void apply(views::PreparedRows<Row> prepared)
    {
        // A surviving row counts as changed, and so gets dataChanged, when its id and version pair
        // differs from the one shown.
        applyPrepared(std::move(prepared), [](const Row &shown, const Row &fresh) { return shown != fresh; });
    }
    // Prepares and applies at once on the calling thread, planned against the keys currently
    // shown.
    void show(const std::vector<Row> &rows) { apply(prepare(rows, shownKeys())); }

    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        const Row &row = rowAt(index.row());
        return QStringLiteral("%1.%2").arg(row.first).arg(row.second);
    }
};

// Rows prepared on a worker land in place: planned against the rows shown, or, when
// those changed meanwhile, planned again, and either way the user's current row, the
// selection and the rows' persistent indexes stay with their rows.
TEST(KeyedRowsListTest, RowsPreparedOnAWorkerLandInPlace)
{
    using Row = PreparedIdRows::Row;
    const struct
    {
        const char *why;
        std::vector<Row> meanwhile; // shown after the worker started, if any
        std::vector<Row> prepared;
        QStringList shown;
        int layouts;
    } cases[] = {
        {"planned against the rows shown", {}, {{5, 1}, {1, 0}, {2, 1}, {9, 0}, {3, 0}},
         {"5.1", "1.0", "2.1", "9.0", "3.0"}, 0},
        {"the rows shown changed meanwhile", {{4, 0}, {3, 0}, {2, 0}, {1, 0}}, {{1, 1}, {2, 0}, {3, 0}, {7, 0}},
         {"1.1", "2.0", "3.0", "7.0"}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        PreparedIdRows model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        QListView list;
        list.setModel(&model);
        list.setSelectionMode(QAbstractItemView::ExtendedSelection);
        model.show({{1, 0}, {2, 0}, {3, 0}, {4, 0}});
        list.setCurrentIndex(model.index(2)); // id 3
        list.selectionModel()->select(model.index(0), QItemSelectionModel::Select); // id 1
        const QPersistentModelIndex two(model.index(1));

        // A snapshot taken before the worker starts. Showing rows meanwhile changes the shown
        // keys, so the prepared plan no longer matches them.
        const views::SharedRowKeys basis = model.shownKeys();
        QFuture<views::PreparedRows<Row>> work =
            QtConcurrent::run([rows = c.prepared, basis] { return PreparedIdRows::prepare(rows, basis); });
        if (!c.meanwhile.empty())
            model.show(c.meanwhile);
        // Blocks until the worker has finished preparing.
        views::PreparedRows<Row> prepared = work.result();
        EXPECT_EQ(model.plannedAgainstShown(prepared), c.meanwhile.empty());
        // Attached after the rows shown meanwhile, so only the layout changes of applying the
        // prepared rows are counted.
        QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);
        model.apply(std::move(prepared));

        QStringList texts;
        for (int row = 0; row < model.rowCount(); ++row)
            texts.append(model.index(row).data().toString());
        EXPECT_EQ(texts, c.shown);
        EXPECT_EQ(layouts.count(), c.layouts);
        EXPECT_EQ(model.keyAt(list.currentIndex().row()).id, 3);
        std::set<qint64> selected;
        for (const QModelIndex &index : list.selectionModel()->selectedIndexes())
            selected.insert(model.keyAt(index.row()).id);
        EXPECT_EQ(selected, (std::set<qint64>{1, 3})); // the current row is selected too
        ASSERT_TRUE(two.isValid());
        EXPECT_EQ(model.keyAt(two.row()).id, 2);
        for (int row = 0; row < model.rowCount(); ++row)
            EXPECT_EQ(model.keyAt(row).id, model.rowAt(row).first);
    }
}

} // namespace

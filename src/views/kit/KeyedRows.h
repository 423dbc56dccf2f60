#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include <QAbstractItemModel>
#include <QAbstractListModel>
#include <QtGlobal>

namespace views {

// What makes a list row the same row across updates: the entry's own id (a journal
// ref id, an order id, an item id, a skill's type id ...), the owner it belongs to
// when a list mixes or switches owners, and a kind, so a section header and an entry
// never take each other's place.
struct RowKey
{
    qint64 kind = 0;
    qint64 owner = 0;
    qint64 id = 0;

    friend bool operator==(const RowKey &, const RowKey &) = default;
};

[[nodiscard]] size_t qHash(const RowKey &key, size_t seed = 0) noexcept;

// The steps that turn a list whose rows have the keys `before` into one whose rows
// have the keys `after`. A key that comes twice matches its own occurrence (the
// second with the second), so repeated keys cost rows of their own, never a crash.
struct KeyedListPlan
{
    // Nothing of the old rows lives on (or one side is empty): replace them whole.
    bool reset = false;
    // Runs of old rows to remove, [first, last], from the last run to the first, so
    // each removal leaves the numbers of the runs still to come.
    std::vector<std::pair<int, int>> removals;
    // After the removals: the current row of each kept row in its new order, or empty
    // when the kept rows are already in order.
    std::vector<int> order;
    // Runs of new rows to insert, [first, last] in the new numbering, first to last.
    std::vector<std::pair<int, int>> insertions;
    // For each new row whether it was there before (and may have changed) or is new.
    std::vector<bool> kept;
};

[[nodiscard]] KeyedListPlan planKeyedUpdate(const std::vector<RowKey> &before, const std::vector<RowKey> &after);

// A list's keys as one update left them. Never written once shared: an update puts a
// new vector in place, so the pointer itself tells whether the rows changed since.
using SharedRowKeys = std::shared_ptr<const std::vector<RowKey>>;

// New rows with their keys and the plan that puts them in place of the rows that had
// the keys `basis`. Worked out on any thread, so a long list's matching never holds
// the screen; only the plan's steps run where the model lives.
template <typename Row>
struct PreparedRows
{
    std::vector<Row> rows;
    SharedRowKeys keys;
    SharedRowKeys basis;
    KeyedListPlan plan;
};

template <typename Row>
[[nodiscard]] PreparedRows<Row> prepareRows(std::vector<Row> rows, std::vector<RowKey> keys, SharedRowKeys basis)
{
    Q_ASSERT(rows.size() == keys.size());
    PreparedRows<Row> prepared;
    prepared.plan = planKeyedUpdate(*basis, keys);
    prepared.rows = std::move(rows);
    prepared.keys = std::make_shared<const std::vector<RowKey>>(std::move(keys));
    prepared.basis = std::move(basis);
    return prepared;
}

// Plans `prepared` again against the rows that now have the keys `basis`; any thread.
template <typename Row>
void replanRows(PreparedRows<Row> &prepared, SharedRowKeys basis)
{
    prepared.plan = planKeyedUpdate(*basis, *prepared.keys);
    prepared.basis = std::move(basis);
}

// A list or table model whose rows follow their data in place: `updateRows` removes
// the rows whose key is gone, inserts the new ones, reorders the kept ones with their
// persistent indexes and reports as changed only the rows whose content differs, so
// a view's scroll position, current item, selection and expanded rows stay with the
// rows the user had. Rows are replaced whole only when none of them lives on, as when
// another owner's data takes their place.
template <typename Row, typename Base>
class KeyedRowsModel : public Base
{
public:
    explicit KeyedRowsModel(QObject *parent = nullptr)
        : Base(parent)
    {
    }

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }
    [[nodiscard]] const Row &rowAt(int row) const { return m_rows.at(static_cast<std::size_t>(row)); }
    [[nodiscard]] const std::vector<Row> &rows() const { return m_rows; }
    [[nodiscard]] const RowKey &keyAt(int row) const { return m_keys->at(static_cast<std::size_t>(row)); }
    // The keys of the rows shown; hand them to a worker that prepares the next rows.
    [[nodiscard]] const SharedRowKeys &shownKeys() const { return m_keys; }
    // Whether `prepared` was planned against the rows shown now.
    [[nodiscard]] bool plannedAgainstShown(const PreparedRows<Row> &prepared) const { return prepared.basis == m_keys; }

protected:
    // `keys` holds one key per row of `next`; `differs(shown, next)` tells whether a
    // kept row shows something else now. Kept rows take their new data either way.
    template <typename Differs>
    void updateRows(std::vector<Row> next, std::vector<RowKey> keys, Differs differs)
    {
        applyPrepared(prepareRows(std::move(next), std::move(keys), m_keys), differs);
    }

    // Puts rows prepared elsewhere in place. Rows that changed since they were planned
    // against are planned again here, which costs what updateRows does.
    template <typename Differs>
    void applyPrepared(PreparedRows<Row> prepared, Differs differs)
    {
        if (!plannedAgainstShown(prepared))
            replanRows(prepared, m_keys);
        std::vector<Row> next = std::move(prepared.rows);
        const KeyedListPlan &plan = prepared.plan;
        if (plan.reset) {
            if (m_rows.empty() && next.empty())
                return;
            this->beginResetModel();
            m_rows = std::move(next);
            m_keys = std::move(prepared.keys);
            this->endResetModel();
            return;
        }
        // Rows that come and go in many places (a reload of one owner's items spread
        // through a merged list) would move the storage and have the view catch up once
        // per run: past a few dozen runs a list takes its new rows at once, as one
        // layout change that carries the kept rows' persistent indexes along.
        if constexpr (std::is_base_of_v<QAbstractListModel, Base>) {
            if (plan.removals.size() + plan.insertions.size() > ManyRuns) {
                replaceKeepingPlaces(std::move(next), std::move(prepared.keys), plan, differs);
                return;
            }
        }
        // The keys follow at the end: while the steps run, keyAt answers for the rows
        // as the last update left them.
        for (const auto &[first, last] : plan.removals) {
            this->beginRemoveRows({}, first, last);
            m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
            this->endRemoveRows();
        }
        if (!plan.order.empty())
            reorder(plan.order);
        for (const auto &[first, last] : plan.insertions) {
            this->beginInsertRows({}, first, last);
            m_rows.insert(m_rows.begin() + first, std::make_move_iterator(next.begin() + first),
                          std::make_move_iterator(next.begin() + last + 1));
            this->endInsertRows();
        }
        m_keys = std::move(prepared.keys);
        int runStart = -1;
        const int count = static_cast<int>(m_rows.size());
        for (int row = 0; row <= count; ++row) {
            const auto at = static_cast<std::size_t>(row);
            const bool changed = row < count && plan.kept[at] && differs(m_rows[at], next[at]);
            // A kept row takes its new data even when it shows the same: it may point
            // into the caller's new lists.
            if (row < count && plan.kept[at])
                m_rows[at] = std::move(next[at]);
            if (changed) {
                if (runStart < 0)
                    runStart = row;
            } else if (runStart >= 0) {
                emit this->dataChanged(this->index(runStart, 0), this->index(row - 1, lastColumn()));
                runStart = -1;
            }
        }
    }

    void updateRows(std::vector<Row> next, std::vector<RowKey> keys)
    {
        updateRows(std::move(next), std::move(keys), [](const Row &shown, const Row &fresh) { return !(shown == fresh); });
    }

    // For rows painted on demand from the caller's data, which cannot tell whether a
    // kept row shows something else: the rows are put in place, then the ones in view
    // repaint.
    void updateRowsAndRepaint(std::vector<Row> next, std::vector<RowKey> keys)
    {
        applyPreparedAndRepaint(prepareRows(std::move(next), std::move(keys), m_keys));
    }

    void applyPreparedAndRepaint(PreparedRows<Row> prepared)
    {
        applyPrepared(std::move(prepared), [](const Row &, const Row &) { return false; });
        if (!m_rows.empty())
            emit this->dataChanged(this->index(0, 0), this->index(rowCount() - 1, lastColumn()));
    }

    // Replaces the rows whole (the data set itself changed).
    void replaceRows(std::vector<Row> next, std::vector<RowKey> keys)
    {
        this->beginResetModel();
        m_rows = std::move(next);
        m_keys = std::make_shared<const std::vector<RowKey>>(std::move(keys));
        this->endResetModel();
    }

    std::vector<Row> m_rows;

private:
    static constexpr std::size_t ManyRuns = 48;

    template <typename Differs>
    void replaceKeepingPlaces(std::vector<Row> next, SharedRowKeys keys, const KeyedListPlan &plan,
                              Differs differs)
    {
        // The old rows that stay, in their old order; after the removals the c-th of
        // them stands at row c, and the plan's order says where each goes.
        std::vector<bool> removed(m_rows.size(), false);
        for (const auto &[first, last] : plan.removals)
            std::fill(removed.begin() + first, removed.begin() + last + 1, true);
        std::vector<int> stay;
        for (std::size_t row = 0; row < removed.size(); ++row)
            if (!removed[row])
                stay.push_back(static_cast<int>(row));
        std::vector<int> newRowOf(m_rows.size(), -1);
        std::size_t keptIndex = 0;
        for (std::size_t row = 0; row < plan.kept.size(); ++row) {
            if (!plan.kept[row])
                continue;
            const std::size_t current = plan.order.empty() ? keptIndex : static_cast<std::size_t>(plan.order[keptIndex]);
            newRowOf[static_cast<std::size_t>(stay[current])] = static_cast<int>(row);
            ++keptIndex;
        }
        std::vector<bool> changed(next.size(), false);
        for (std::size_t old = 0; old < newRowOf.size(); ++old)
            if (newRowOf[old] >= 0)
                changed[static_cast<std::size_t>(newRowOf[old])] =
                    differs(m_rows[old], next[static_cast<std::size_t>(newRowOf[old])]);

        emit this->layoutAboutToBeChanged();
        const QModelIndexList before = this->persistentIndexList();
        m_rows = std::move(next);
        m_keys = std::move(keys);
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex &index : before) {
            const int row = index.isValid() ? newRowOf[static_cast<std::size_t>(index.row())] : -1;
            after.append(row >= 0 ? this->index(row, index.column()) : QModelIndex());
        }
        this->changePersistentIndexList(before, after);
        emit this->layoutChanged();
        int runStart = -1;
        const int count = static_cast<int>(m_rows.size());
        for (int row = 0; row <= count; ++row) {
            if (row < count && changed[static_cast<std::size_t>(row)]) {
                if (runStart < 0)
                    runStart = row;
            } else if (runStart >= 0) {
                emit this->dataChanged(this->index(runStart, 0), this->index(row - 1, lastColumn()));
                runStart = -1;
            }
        }
    }

    [[nodiscard]] int lastColumn() const
    {
        // A list model keeps its column count to itself; the item model's is public.
        return std::max(0, static_cast<const QAbstractItemModel *>(this)->columnCount({}) - 1);
    }

    void reorder(const std::vector<int> &order)
    {
        emit this->layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        std::vector<int> newRowOf(order.size());
        std::vector<Row> rows;
        rows.reserve(order.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            const auto from = static_cast<std::size_t>(order[i]);
            newRowOf[from] = static_cast<int>(i);
            rows.push_back(std::move(m_rows[from]));
        }
        m_rows = std::move(rows);
        const QModelIndexList before = this->persistentIndexList();
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex &index : before)
            after.append(index.isValid()
                             ? this->index(newRowOf[static_cast<std::size_t>(index.row())], index.column())
                             : QModelIndex());
        this->changePersistentIndexList(before, after);
        emit this->layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    SharedRowKeys m_keys = std::make_shared<const std::vector<RowKey>>();
};

} // namespace views

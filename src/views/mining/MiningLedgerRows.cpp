#include "views/mining/MiningLedgerRows.h"

#include <algorithm>

#include <QHash>

#include "views/mining/MiningLedgerModel.h"

namespace views {

PaintedRow miningRow(const records::EVEMiningEntry &entry, const records::EVECharacter *owner)
{
    PaintedRow row;
    row.verticalPadding = 2;
    row.lines.push_back(RowLine{{{entry.typeName, Tone::Primary}}, style::TextStyle::Body, QFont::Medium});
    if (owner) {
        // The owner's badge: its portrait (drawn by the line) and name.
        row.lines.push_back(RowLine{{{owner->name, Tone::Secondary},
                                     {QStringLiteral("\u00B7"), Tone::Tertiary},
                                     {entry.solarSystemName, Tone::Secondary}},
                                    style::TextStyle::Caption});
        row.lines.back().portrait = owner->portraitURL();
    } else {
        row.lines.push_back(RowLine{{{entry.solarSystemName, Tone::Secondary}}, style::TextStyle::Caption});
    }
    row.trailing.push_back(RowLine{{{entry.formattedQuantity(), Tone::Primary}}, style::TextStyle::Body});
    row.trailing.back().monospaced = true;
    if (entry.volumePerUnit > 0) {
        row.trailing.push_back(
            RowLine{{{records::formatVolume(entry.volumePerUnit * static_cast<double>(entry.quantity)), Tone::Secondary}},
                    style::TextStyle::Caption});
        row.trailing.back().monospaced = true;
    }
    return row;
}

PaintedRow miningDayHeader(const QString &label)
{
    PaintedRow row;
    row.verticalPadding = 6;
    row.lines.push_back(RowLine{{{label, Tone::Secondary}}, style::TextStyle::Caption, QFont::DemiBold});
    return row;
}

size_t qHash(const LedgerItem::Key &key, size_t seed) noexcept
{
    return qHashMulti(seed, key.header, key.at, key.solarSystemID, key.typeID, key.repeat);
}

std::vector<LedgerItem> ledgerItems(const std::vector<records::MiningDayGroup> &groups)
{
    std::vector<LedgerItem> items;
    std::size_t count = groups.size();
    for (const auto &group : groups)
        count += group.entries.size();
    items.reserve(count);
    QHash<LedgerItem::Key, int> seen;
    for (const auto &group : groups) {
        LedgerItem header;
        header.key = {true, group.date.toMSecsSinceEpoch(), 0, 0, 0};
        header.label = group.label;
        items.push_back(std::move(header));
        bool first = true;
        for (const auto &entry : group.entries) {
            LedgerItem line;
            line.key = {false, entry.date.toMSecsSinceEpoch(), entry.solarSystemID, entry.typeID, 0};
            line.key.repeat = seen[line.key]++;
            line.entry = entry;
            line.firstOfDay = std::exchange(first, false);
            items.push_back(std::move(line));
        }
    }
    return items;
}

namespace {

bool sameShown(const LedgerItem &a, const LedgerItem &b)
{
    return a.label == b.label && a.firstOfDay == b.firstOfDay && sameEntry(a.entry, b.entry);
}

} // namespace

LedgerRowsModel::LedgerRowsModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void LedgerRowsModel::update(std::vector<LedgerItem> next)
{
    if (m_items.empty() || next.empty()) {
        // Nothing of the old rows can survive: one step, not thousands.
        if (m_items.empty() && next.empty())
            return;
        beginResetModel();
        m_items = std::move(next);
        endResetModel();
        return;
    }
    QHash<LedgerItem::Key, int> nextRows;
    nextRows.reserve(static_cast<qsizetype>(next.size()));
    for (std::size_t i = 0; i < next.size(); ++i)
        nextRows.insert(next[i].key, static_cast<int>(i));
    removeGone(nextRows);
    reorderLike(next);
    insertAndChange(std::move(next));
}

void LedgerRowsModel::removeGone(const QHash<LedgerItem::Key, int> &next)
{
    // From the end, in runs, so each run is one removal and earlier rows keep their numbers.
    int row = static_cast<int>(m_items.size()) - 1;
    while (row >= 0) {
        if (next.contains(m_items[static_cast<std::size_t>(row)].key)) {
            --row;
            continue;
        }
        const int last = row;
        while (row > 0 && !next.contains(m_items[static_cast<std::size_t>(row - 1)].key))
            --row;
        beginRemoveRows({}, row, last);
        m_items.erase(m_items.begin() + row, m_items.begin() + last + 1);
        endRemoveRows();
        --row;
    }
}

void LedgerRowsModel::reorderLike(const std::vector<LedgerItem> &next)
{
    // Every row left is also in `next`; only their relative order may differ (lines of
    // one ore in two systems keep the order of the stored ledger, which a reload may change).
    QHash<LedgerItem::Key, int> current;
    current.reserve(static_cast<qsizetype>(m_items.size()));
    for (std::size_t i = 0; i < m_items.size(); ++i)
        current.insert(m_items[i].key, static_cast<int>(i));
    std::vector<int> order; // old row numbers in their new order
    order.reserve(m_items.size());
    for (const LedgerItem &item : next) {
        const auto found = current.constFind(item.key);
        if (found != current.cend())
            order.push_back(*found);
    }
    if (std::is_sorted(order.begin(), order.end()))
        return;

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newRowOf(order.size());
    std::vector<LedgerItem> reordered;
    reordered.reserve(m_items.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        newRowOf[static_cast<std::size_t>(order[i])] = static_cast<int>(i);
        reordered.push_back(std::move(m_items[static_cast<std::size_t>(order[i])]));
    }
    m_items = std::move(reordered);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &index : before)
        after.append(index.isValid() ? this->index(newRowOf[static_cast<std::size_t>(index.row())], index.column())
                                     : QModelIndex());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void LedgerRowsModel::insertAndChange(std::vector<LedgerItem> next)
{
    // The rows shown are now `next` less its new rows, in its order: walk both together.
    QHash<LedgerItem::Key, int> current;
    current.reserve(static_cast<qsizetype>(m_items.size()));
    for (std::size_t i = 0; i < m_items.size(); ++i)
        current.insert(m_items[i].key, static_cast<int>(i));
    int changedFirst = -1;
    int changedLast = -1;
    const auto flushChanged = [&] {
        if (changedFirst >= 0)
            emit dataChanged(index(changedFirst), index(changedLast));
        changedFirst = changedLast = -1;
    };
    std::size_t row = 0;
    while (row < next.size()) {
        if (row < m_items.size() && m_items[row].key == next[row].key) {
            if (!sameShown(m_items[row], next[row])) {
                m_items[row] = std::move(next[row]);
                if (changedFirst < 0)
                    changedFirst = static_cast<int>(row);
                changedLast = static_cast<int>(row);
            } else {
                flushChanged();
            }
            ++row;
            continue;
        }
        flushChanged();
        std::size_t end = row;
        while (end < next.size() && !current.contains(next[end].key))
            ++end;
        if (end == row) {
            // Cannot happen after the removal and the reordering; should it, show `next` whole.
            beginResetModel();
            m_items = std::move(next);
            endResetModel();
            return;
        }
        beginInsertRows({}, static_cast<int>(row), static_cast<int>(end) - 1);
        m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(row), std::make_move_iterator(next.begin() + static_cast<std::ptrdiff_t>(row)),
                       std::make_move_iterator(next.begin() + static_cast<std::ptrdiff_t>(end)));
        endInsertRows();
        row = end;
    }
    flushChanged();
}

PaintedRow LedgerRowsModel::paintedRow(int row) const
{
    const LedgerItem &shown = item(row);
    return shown.key.header ? miningDayHeader(shown.label) : miningRow(shown.entry);
}

int LedgerRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_items.size());
}

QVariant LedgerRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const LedgerItem &shown = item(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return shown.key.header ? shown.label : shown.entry.typeName;
    case IsHeaderRole:
        return shown.key.header;
    default:
        return {};
    }
}

Qt::ItemFlags LedgerRowsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // A day's header is a title, not a line one can stand on.
    return item(index.row()).key.header ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace views

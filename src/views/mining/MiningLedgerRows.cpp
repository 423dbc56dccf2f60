/*
 * Flattens mining day groups into the list of headers and lines the ledger shows, and describes
 * each as a painted row. ledgerItems gives every item a key; LedgerRowsModel::update turns those
 * keys into row keys and passes them, with a change test, to the keyed base's updateRows.
 * paintedRow, data and flags then read the stored item at a row.
 */
#include "views/mining/MiningLedgerRows.h"

#include <algorithm>

#include <QHash>

#include "views/mining/MiningLedgerModel.h"

namespace views {

PaintedRow miningRow(const records::EVEMiningEntry &entry, const records::EVECharacter *owner)
{
    PaintedRow row;
    row.verticalPadding = 2;
    // The ore name, in body text at medium weight, is the first line; the second depends on
    // whether an owner is given.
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
    // Zero, negative or NaN volumes fail this test and leave out the volume line. For example,
    // 1000 units at 10 per unit format a total of 10000.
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
    // Headers plus entries: two days holding 3 and 5 entries reserve 2 + 8 = 10 items.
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
            // The lookup key still has repeat 0, so lines with the same date, system and ore get
            // repeat 0, 1, 2 in order of appearance and keep distinct keys.
            line.key.repeat = seen[line.key]++;
            line.entry = entry;
            // std::exchange returns true once per group and leaves false, so only the line right
            // after each header is marked.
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
    : KeyedRowsModel(parent)
{
}

void LedgerRowsModel::update(std::vector<LedgerItem> next)
{
    std::vector<RowKey> keys;
    // Headers take -1 in the type slot and 0 for the system, which keeps them apart from any line
    // whose type is not -1.
    keys.reserve(next.size());
    // A header is its day; a line is its date, system and ore (repeats are matched by
    // occurrence).
    for (const LedgerItem &item : next)
        keys.push_back(item.key.header ? RowKey{-1, 0, item.key.at} : RowKey{item.key.typeID, item.key.solarSystemID, item.key.at});
    // The test is true when a row's label, first-of-day mark or any entry field differs.
    updateRows(std::move(next), std::move(keys), [](const LedgerItem &shown, const LedgerItem &fresh) { return !sameShown(shown, fresh); });
}

PaintedRow LedgerRowsModel::paintedRow(int row) const
{
    const LedgerItem &shown = item(row);
    // Lines are painted without an owner, so the owner badge never appears in this model's rows.
    return shown.key.header ? miningDayHeader(shown.label) : miningRow(shown.entry);
}

QVariant LedgerRowsModel::data(const QModelIndex &index, int role) const
{
    // Rows past the current count give an empty value instead of reading beyond the stored items.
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

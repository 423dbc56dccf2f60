#pragma once

#include <vector>

#include <QAbstractListModel>

#include "records/CharacterRecords.h"
#include "records/MiningRules.h"
#include "views/kit/KeyedRows.h"
#include "views/kit/PaintedRow.h"

namespace views {

// The painted row of one ledger line: the ore over its system (and the owner's badge
// when the list mixes characters) at the left, the units over the volume at the right.
[[nodiscard]] PaintedRow miningRow(const records::EVEMiningEntry &entry, const records::EVECharacter *owner = nullptr);
// The header row of one ledger day.
[[nodiscard]] PaintedRow miningDayHeader(const QString &label);

// One row of the ledger list: a day's header or one of its lines. Rows are matched
// across updates by `key`, so a refresh moves, inserts and removes rows instead of
// replacing the list.
struct LedgerItem
{
    struct Key
    {
        bool header = false;
        qint64 at = 0; // a header's local midnight, a line's ledger date (ms since the epoch)
        qint64 solarSystemID = 0;
        qint64 typeID = 0;
        int repeat = 0; // counts lines that share the other fields, which a ledger never holds

        friend bool operator==(const Key &, const Key &) = default;
    };

    Key key;
    QString label;                   // a header's text
    records::EVEMiningEntry entry;   // a line's record
    bool firstOfDay = false;         // a line right below its header
};

[[nodiscard]] size_t qHash(const LedgerItem::Key &key, size_t seed = 0) noexcept;

// The list's rows, headers and lines in the order shown.
[[nodiscard]] std::vector<LedgerItem> ledgerItems(const std::vector<records::MiningDayGroup> &groups);

// The ledger's rows as a flat list, updated in place through the kit's keyed rows:
// the current row, the selection and the scroll position stay with the rows the user
// had.
class LedgerRowsModel final : public KeyedRowsModel<LedgerItem, QAbstractListModel>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LedgerRowsModel)

public:
    enum Role { IsHeaderRole = Qt::UserRole + 1 };

    explicit LedgerRowsModel(QObject *parent = nullptr);

    void update(std::vector<LedgerItem> next);
    [[nodiscard]] const LedgerItem &item(int row) const { return rowAt(row); }
    [[nodiscard]] PaintedRow paintedRow(int row) const;

    // The display role is the header's text or the line's ore, for tests and accessibility.
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex &index) const override;
};

} // namespace views

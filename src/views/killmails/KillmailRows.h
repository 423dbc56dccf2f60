#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QAbstractListModel>
#include <QDateTime>
#include <QPointer>
#include <QStyledItemDelegate>

#include "records/KillmailRecords.h"
#include "storage/TypeIconCache.h"
#include "views/kit/KeyedRows.h"
#include "views/kit/PaintedRow.h"
#include "views/kit/TypeIconView.h"

namespace views::killmails {

// One line of the combat list as the rows draw it: a full killmail told from the
// victim's side, or a stub known only by ID, loss flag and value.
struct KillmailListRow
{
    bool isStub = false;
    qint64 id = 0;
    bool isLoss = false;
    // Full rows.
    QString pilot;       // the victim, or "Unknown Pilot"
    QDateTime killTime;  // the relative time is taken at paint
    QString affiliation; // "Corp[T] / Alliance[T]"
    QString place;       // "<ship>, <system>, <region>, "
    double security = 0; // the displayed one
    qint64 shipTypeID = 0;
    // Stub rows.
    std::optional<double> value;

    friend bool operator==(const KillmailListRow &, const KillmailListRow &) = default;
};

[[nodiscard]] KillmailListRow fullRow(const records::EVEKillmail &killmail, double displayedSecurity);
[[nodiscard]] KillmailListRow stubRow(const records::EVEKillmailStub &stub);
// "Killmail #<id>", plain digits; and "<compact> ISK" only for a value above 0.
[[nodiscard]] QString stubTitle(qint64 killmailID);
[[nodiscard]] std::optional<QString> stubValueText(const std::optional<double> &value);

using KillmailListBase = KeyedRowsModel<KillmailListRow, QAbstractListModel>;

// The combat list, matched across updates by killmail id: a stub that resolves
// changes in place.
class KillmailListModel final : public KillmailListBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KillmailListModel)

public:
    enum Role { IdRole = Qt::UserRole + 1, IsStubRole, PromotingRole };

    explicit KillmailListModel(QObject *parent = nullptr);

    // `ownerID`: the character whose list this is.
    void setRows(std::vector<KillmailListRow> rows, qint64 ownerID);
    void setPromotingID(std::optional<qint64> id);
    [[nodiscard]] const KillmailListRow &row(int index) const { return rowAt(index); }
    [[nodiscard]] std::optional<qint64> promotingID() const { return m_promotingID; }

    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;

private:
    std::optional<qint64> m_promotingID;
};

// Paints KillmailRow and StubKillmailRow: the kill or loss bar, the ship icon (or
// the box tile), the texts, and a spinner on a stub being resolved. `now` is read
// once per row painted.
class KillmailRowDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KillmailRowDelegate)

public:
    KillmailRowDelegate(storage::TypeIconCache *icons, BlueprintTest isBlueprint, std::function<QDateTime()> now,
                        QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Advances the spinner of a row being resolved.
    void setSpinnerStep(int step) { m_spinnerStep = step; }

private:
    void paintFull(QPainter *painter, const QRect &rect, const KillmailListRow &row, const QPalette &palette) const;
    void paintStub(QPainter *painter, const QRect &rect, const KillmailListRow &row, bool promoting,
                   const QPalette &palette) const;

    QPointer<storage::TypeIconCache> m_icons;
    BlueprintTest m_isBlueprint;
    // Rows come in two heights, a stub's and a full killmail's.
    mutable RowSizesPerFont m_sizes;
    std::function<QDateTime()> m_now;
    int m_spinnerStep = 0;
};

} // namespace views::killmails

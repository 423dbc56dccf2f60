#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QAbstractListModel>
#include <QDateTime>
#include <QLocale>
#include <QPointer>
#include <QStyledItemDelegate>

#include "records/CharacterRecords.h"
#include "records/MarketOrderRecords.h"
#include "views/kit/KeyedRows.h"
#include "views/kit/PaintedRow.h"
#include "views/orders/MarketOrderListRow.h"

namespace views {
class ImageLoader;
}

// The row of one market order, shared by the character, corporation and global
// order lists; the global list names each order's owner with a badge.
namespace views::orders {

// "Expires <date>" while the expiry lies after `now`, else "Expired". One `now`
// decides both halves, so the line never reads "Expires Expired".
[[nodiscard]] QString expiryLine(const records::EVEMarketOrder &order, const QDateTime &now,
                                 const QLocale &locale = QLocale());
// The total line shows only while at least two units are open.
[[nodiscard]] bool showsTotal(const records::EVEMarketOrder &order);
// "Buy" or "Sell".
[[nodiscard]] QString sideTag(const records::EVEMarketOrder &order);

// Held through a pointer: an update moves the rows that follow each run of new orders,
// and an order with its owner's record is large.
using MarketOrderListBase = KeyedRowsModel<std::shared_ptr<const MarketOrderListRow>, QAbstractListModel>;

// The orders shown, matched across updates by owner and order id.
class MarketOrderListModel final : public MarketOrderListBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MarketOrderListModel)

public:
    enum Role { IdRole = Qt::UserRole + 1 };

    explicit MarketOrderListModel(QObject *parent = nullptr);

    void setRows(std::vector<MarketOrderListRow> rows);
    // Rows made once and shared with whoever built them: a row handed in again as the
    // same pointer is taken as unchanged without comparing its order.
    void setRows(std::vector<std::shared_ptr<const MarketOrderListRow>> rows);
    [[nodiscard]] const MarketOrderListRow &row(int index) const { return *rowAt(index); }

    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
};

// Paints the row: the side dot, the name with its Buy/Sell tag, the location line
// (with the owner's badge when there is one), the state and expiry line, and the
// amounts at the trailing edge. No actions. The owner's portrait comes from
// `images`; the list is repainted when one arrives.
class MarketOrderRowDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MarketOrderRowDelegate)

public:
    MarketOrderRowDelegate(ImageLoader *images, std::function<QDateTime()> now, QAbstractItemView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QPointer<ImageLoader> m_images;
    std::function<QDateTime()> m_now;
    // Every row is as tall as the next: one shape.
    mutable RowSizesPerFont m_sizes;
};

} // namespace views::orders

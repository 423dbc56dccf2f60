/*
 * Lists market orders. MarketOrderListModel holds each row as a shared, immutable
 * MarketOrderListRow, keyed by owner id and order id. setRows hands updateRows the rows, their
 * keys and a test that counts a row as changed only when it is a different object whose shown
 * content differs. MarketOrderRowDelegate reads each row straight from the model and paints it:
 * the amounts are right-aligned first, then three lines fill the width that is left, namely the
 * title with its Buy/Sell tag, the location with the owner's badge if there is one, and the state
 * with the expiry. The row's height depends only on the fonts.
 */
#include "views/orders/MarketOrderRow.h"

#include <algorithm>
#include <tuple>

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "views/kit/Icons.h"
#include "views/kit/ImageLoader.h"
#include "views/kit/ListParts.h"
#include "views/kit/OwnerBadge.h"
#include "views/kit/Style.h"

namespace views::orders {

namespace {

using style::Level;
using style::TextStyle;

// PaddingV pads each row vertically. Spacing separates the side dot and the amounts from the main
// column. LineSpacing separates lines, ItemSpacing separates items on a line, and SideMargin
// insets the row horizontally.
constexpr int PaddingV = 2;
constexpr int Spacing = 10;
constexpr int LineSpacing = 3;
constexpr int ItemSpacing = 6;
constexpr int SideMargin = 8;

QFont nameFont()
{
    return style::font(TextStyle::Body, QFont::Medium);
}

QFont captionFont()
{
    return style::font(TextStyle::Caption);
}

QFont caption2Font()
{
    return style::font(TextStyle::Caption2);
}

QColor sideColour(const records::EVEMarketOrder &order, const QPalette &palette)
{
    // Buy orders are blue; sell orders are green.
    return style::named(order.isBuyOrder ? style::Named::Blue : style::Named::Green, palette);
}

QColor stateColour(const records::EVEMarketOrder &order, const QPalette &palette)
{
    switch (order.stateColor()) {
    case records::EVEMarketOrder::StateColor::Green:
        return style::named(style::Named::Green, palette);
    case records::EVEMarketOrder::StateColor::Orange:
        return style::named(style::Named::Orange, palette);
    case records::EVEMarketOrder::StateColor::Secondary:
        break;
    }
    // Reached for Secondary and for any value the switch does not name.
    return style::foreground(Level::Secondary, palette);
}

// Draws a text on one line centred on `middle`; returns where the next item starts.
int drawItem(QPainter *painter, const QFont &font, const QColor &colour, int x, int middle, int right,
             const QString &text)
{
    // The top is set half a line above `middle` so the text is centred on it; ItemSpacing is added
    // to the end that drawElidedText returns.
    return drawElidedText(painter, font, colour, x, middle - QFontMetrics(font).height() / 2, right, text)
        + ItemSpacing;
}

int lineHeight(const QFont &a, const QFont &b)
{
    // A line that mixes two fonts, such as the name and the tag, must be tall enough for both.
    return std::max(QFontMetrics(a).height(), QFontMetrics(b).height());
}

} // namespace

QString expiryLine(const records::EVEMarketOrder &order, const QDateTime &now, const QLocale &locale)
{
    // The comparison is strict, so an expiry exactly at `now` reads "Expired".
    if (order.expiry() > now)
        return QStringLiteral("Expires ") + order.expiryText(now, locale);
    return QStringLiteral("Expired");
}

bool showsTotal(const records::EVEMarketOrder &order)
{
    // With 0 or 1 remaining, no total line is shown.
    return order.volumeRemain >= 2;
}

QString sideTag(const records::EVEMarketOrder &order)
{
    return order.isBuyOrder ? QStringLiteral("Buy") : QStringLiteral("Sell");
}

namespace {

// Whether two versions of an order's row show the same: every field of the order
// and the owner's badge.
bool sameOrderRow(const MarketOrderListRow &a, const MarketOrderListRow &b)
{
    const records::EVEMarketOrder &x = a.order;
    const records::EVEMarketOrder &y = b.order;
    // The owners match when both are absent, or when both are present with the same id and name;
    // the owner's other fields are not compared.
    const bool sameOwner = (a.owner == nullptr) == (b.owner == nullptr)
                           && (!a.owner || (a.owner->id == b.owner->id && a.owner->name == b.owner->name));
    // std::tie compares the listed fields in order with ==; an order field missing from this list
    // never counts as a change.
    return sameOwner
           && std::tie(x.id, x.typeID, x.typeName, x.locationID, x.locationName, x.regionName, x.volumeTotal,
                       x.volumeRemain, x.price, x.isBuyOrder, x.state, x.issued, x.duration, x.range)
                  == std::tie(y.id, y.typeID, y.typeName, y.locationID, y.locationName, y.regionName, y.volumeTotal,
                              y.volumeRemain, y.price, y.isBuyOrder, y.state, y.issued, y.duration, y.range);
}

} // namespace

MarketOrderListModel::MarketOrderListModel(QObject *parent)
    : MarketOrderListBase(parent)
{
}

void MarketOrderListModel::setRows(std::vector<MarketOrderListRow> rows)
{
    std::vector<std::shared_ptr<const MarketOrderListRow>> held;
    held.reserve(rows.size());
    for (MarketOrderListRow &row : rows)
        held.push_back(std::make_shared<const MarketOrderListRow>(std::move(row)));
    setRows(std::move(held));
}

void MarketOrderListModel::setRows(std::vector<std::shared_ptr<const MarketOrderListRow>> rows)
{
    std::vector<RowKey> keys;
    keys.reserve(rows.size());
    for (const auto &row : rows)
        keys.push_back({0, row->owner ? row->owner->id : 0, row->order.id});
    updateRows(std::move(rows), std::move(keys),
               [](const std::shared_ptr<const MarketOrderListRow> &shown,
                  const std::shared_ptr<const MarketOrderListRow> &next) {
                   // The same pointer is unchanged without a field check; a new object with equal
                   // content also counts as unchanged.
                   return shown != next && !sameOrderRow(*shown, *next);
               });
}

QVariant MarketOrderListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const MarketOrderListRow &r = row(index.row());
    // Both the display text and the accessible text are the item's type name.
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return r.order.typeName;
    case IdRole:
        return r.order.id;
    default:
        return {};
    }
}

MarketOrderRowDelegate::MarketOrderRowDelegate(ImageLoader *images, std::function<QDateTime()> now,
                                               QAbstractItemView *view)
    : QStyledItemDelegate(view)
    , m_images(images)
    , m_now(std::move(now))
{
    if (images) {
        // The QPointer lets the lambda skip the repaint once the view is gone. The whole viewport
        // is repainted because the delegate does not know which row showed the image.
        const QPointer<QAbstractItemView> list(view);
        connect(images, &ImageLoader::imageReady, this, [list] {
            if (list)
                list->viewport()->update();
        });
    }
}

QSize MarketOrderRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The height uses fonts only. The main column stacks three lines with two gaps. The amounts
    // column always counts three lines, even when the total is hidden. The +8 matches the 4 px
    // inset above and below in paint.
    const QSize size = m_sizes.size(option.font, 0, [] {
        const int main = lineHeight(nameFont(), caption2Font()) + LineSpacing + lineHeight(captionFont(), caption2Font())
            + LineSpacing + QFontMetrics(caption2Font()).height();
        const int amounts = QFontMetrics(monospacedFont(TextStyle::Subheadline)).height()
            + 2 * (LineSpacing + QFontMetrics(monospacedFont(TextStyle::Caption2)).height());
        return QSize(0, std::max(main, amounts) + 2 * PaddingV + 8);
    });
    return listRowSize(size.height());
}

void MarketOrderRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    const auto *model = qobject_cast<const MarketOrderListModel *>(index.model());
    // Only rows of this model type are painted; any other model gets an empty row.
    if (!model)
        return;
    const MarketOrderListRow &row = model->row(index.row());
    const records::EVEMarketOrder &order = row.order;
    const QPalette &palette = option.palette;
    // One reading of the clock for the whole row.
    const QDateTime now = m_now();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect rect = option.rect.adjusted(SideMargin, 4 + PaddingV, -SideMargin, -4 - PaddingV);
    const QColor side = sideColour(order, palette);
    const QColor secondary = style::foreground(Level::Secondary, palette);
    const QColor tertiary = style::foreground(Level::Tertiary, palette);

    painter->setPen(Qt::NoPen);
    painter->setBrush(side);
    // The side dot is 8 × 8 px, 5 px down from the top-left corner.
    painter->drawEllipse(QRectF(rect.left(), rect.top() + 5, 8, 8));

    // The amounts first, so the main column knows where it must stop.
    const QFont priceFont = monospacedFont(TextStyle::Subheadline, QFont::Medium);
    const QFont smallAmount = monospacedFont(TextStyle::Caption2);
    QStringList amounts{order.formattedPrice(), order.formattedVolume()};
    if (showsTotal(order))
        amounts << order.formattedTotal();
    int amountsWidth = 0;
    // The column is as wide as the widest amount, each measured in its own font, and is
    // right-aligned to the row's edge.
    for (int i = 0; i < amounts.size(); ++i)
        amountsWidth = std::max(amountsWidth, QFontMetrics(i == 0 ? priceFont : smallAmount).horizontalAdvance(amounts[i]));
    int y = rect.top();
    for (int i = 0; i < amounts.size(); ++i) {
        const QFont &font = i == 0 ? priceFont : smallAmount;
        const int height = QFontMetrics(font).height();
        painter->setFont(font);
        // The price is in the side colour, the volume in secondary and the total in tertiary.
        painter->setPen(i == 0 ? side : i == 1 ? secondary : tertiary);
        painter->drawText(QRect(rect.right() - amountsWidth, y, amountsWidth, height), Qt::AlignRight | Qt::AlignVCenter,
                          amounts[i]);
        y += height + LineSpacing;
    }

    // The main column starts after the 8 px dot plus Spacing and ends Spacing before the amounts.
    const int left = rect.left() + 8 + Spacing;
    const int right = rect.right() - amountsWidth - Spacing;
    // Title line: the name, one line, then the tag.
    int lineTop = rect.top();
    int height = lineHeight(nameFont(), caption2Font());
    int middle = lineTop + height / 2;
    const QString tag = sideTag(order);
    const QFontMetrics tagMetrics(caption2Font());
    const int tagWidth = tagMetrics.horizontalAdvance(tag) + 10;
    // The name is elided early enough to leave room for the tag. Example: with right at 300 and a
    // tag 30 px wide, the name ends by 264.
    int x = drawItem(painter, nameFont(), style::foreground(Level::Primary, palette), left, middle,
                     right - tagWidth - ItemSpacing, order.typeName);
    // The tag starts where the name ended and is 4 px taller than its text, centred on the line.
    const QRectF tagRect(x, middle - (tagMetrics.height() + 4) / 2.0, tagWidth, tagMetrics.height() + 4);
    QPainterPath tagPath;
    tagPath.addRoundedRect(tagRect, 4, 4);
    painter->fillPath(tagPath, style::withAlpha(side, 0.15));
    painter->setFont(caption2Font());
    painter->setPen(side);
    painter->drawText(tagRect, Qt::AlignCenter, tag);

    // Location line, the owner's badge first.
    lineTop += height + LineSpacing;
    height = lineHeight(captionFont(), caption2Font());
    middle = lineTop + height / 2;
    x = left;
    std::vector<LineItem> place;
    if (row.owner) {
        const int badgeHeight = std::max(OwnerBadge::PictureSide, QFontMetrics(caption2Font()).height());
        // The badge is given all the remaining width; OwnerBadge::paint returns where it ended.
        const QRect badge(x, middle - badgeHeight / 2, std::max(0, right - x), badgeHeight);
        x = OwnerBadge::paint(*painter, badge, *row.owner, m_images.data(), palette) + ItemSpacing;
        // The separator is added only when a badge comes before the location.
        place.push_back({QStringLiteral("·"), captionFont(), tertiary, true});
    }
    // The building labels the location: it goes with it.
    place.push_back({{}, {}, {}, true,
                     icons::tinted(QStringLiteral("building.2"), 10, tertiary, painter->device()->devicePixelRatioF())});
    place.push_back({order.locationName, captionFont(), secondary});
    place.push_back({QStringLiteral("·"), captionFont(), tertiary, true});
    place.push_back({order.regionName, caption2Font(), tertiary});
    drawLineItems(painter, place, x, middle, right, ItemSpacing);

    // State line.
    lineTop += height + LineSpacing;
    height = QFontMetrics(caption2Font()).height();
    middle = lineTop + height / 2;
    const QColor state = stateColour(order, palette);
    painter->setPen(Qt::NoPen);
    painter->setBrush(state);
    // The state dot is 6 × 6 px; the text starts after it plus ItemSpacing.
    painter->drawEllipse(QRectF(left, middle - 3, 6, 6));
    drawLineItems(painter,
                  {{order.stateDisplayName(), caption2Font(), state},
                   {QStringLiteral("·"), caption2Font(), tertiary, true},
                   {expiryLine(order, now), caption2Font(), tertiary, false, {}, true}},
                  left + 6 + ItemSpacing, middle, right, ItemSpacing);
    // Restores the pen, brush, font and hints saved above, so the view's next item starts clean.
    painter->restore();
}

} // namespace views::orders

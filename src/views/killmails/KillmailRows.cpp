/*
 * Turns killmail records and stubs into list rows and paints them. fullRow and stubRow fill a
 * KillmailListRow. KillmailListModel keys each row by owner and killmail id, and exposes the stub
 * and promoting flags as roles. KillmailRowDelegate reads the row straight from the model to paint
 * either a full three-line row or a stub tile. Row heights are cached per font and row kind. The
 * delegate's `now` callback and its spinner step are read at paint time, so a repaint is what
 * refreshes the relative time and the spinner.
 */
#include "views/killmails/KillmailRows.h"

#include <algorithm>

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "common/NumberText.h"
#include "views/kit/Icons.h"
#include "views/kit/ListParts.h"
#include "views/kit/Style.h"
#include "views/killmails/KillmailTexts.h"

namespace views::killmails {

namespace {

using style::TextStyle;

// Layout in pixels inside the painted rect: PaddingV insets the icon, bar and text top and bottom,
// and Spacing separates the bar, icon and text column.
constexpr int PaddingV = 2;
constexpr int Spacing = 10;
constexpr int IconSide = 36;
constexpr int BarWidth = 3;
constexpr int LineSpacing = 2;
constexpr int SideMargin = 8;

QFont nameFont()
{
    return style::font(TextStyle::Body, QFont::Medium);
}

QFont smallFont()
{
    return style::font(TextStyle::Caption2);
}

QFont stubTitleFont()
{
    return style::font(TextStyle::Subheadline, QFont::Medium);
}

// The bar runs down the row's left edge, shortened by PaddingV at both ends, red for a loss and
// green otherwise.
void paintBar(QPainter *painter, const QRect &rect, bool isLoss, const QPalette &palette)
{
    QPainterPath bar;
    bar.addRoundedRect(QRectF(rect.left(), rect.top() + PaddingV, BarWidth, rect.height() - 2 * PaddingV), 1.5, 1.5);
    painter->fillPath(bar, style::named(isLoss ? style::Named::Red : style::Named::Green, palette));
}

} // namespace

// The place text ends in ", " because paintFull draws the security figure right after it on the
// same line. The security comes from the caller, normally displayedSecurity, rather than from the
// record.
KillmailListRow fullRow(const records::EVEKillmail &killmail, double displayedSecurity)
{
    KillmailListRow row;
    row.id = killmail.id;
    row.isLoss = killmail.isLoss;
    row.pilot = killmail.victim.characterName.value_or(QStringLiteral("Unknown Pilot"));
    row.killTime = killmail.killTime;
    row.affiliation = affiliationText(killmail.victim);
    row.place = killmail.victim.shipTypeName + QStringLiteral(", ") + killmail.solarSystemName + QStringLiteral(", ")
        + killmail.regionName + QStringLiteral(", ");
    row.security = displayedSecurity;
    row.shipTypeID = killmail.victim.shipTypeID;
    return row;
}

// Only id, loss flag and value are set; every full-row field keeps its default, so two stubs
// compare equal when those three match.
KillmailListRow stubRow(const records::EVEKillmailStub &stub)
{
    KillmailListRow row;
    row.isStub = true;
    row.id = stub.killmailID;
    row.isLoss = stub.isLoss;
    row.value = stub.value;
    return row;
}

QString stubTitle(qint64 killmailID)
{
    return QStringLiteral("Killmail #") + QString::number(killmailID);
}

std::optional<QString> stubValueText(const std::optional<double> &value)
{
    // `!(*value > 0)` also rejects NaN, so zero, negative and NaN values all show no value line.
    if (!value || !(*value > 0))
        return std::nullopt;
    return common::compactNumber(*value) + QStringLiteral(" ISK");
}

KillmailListModel::KillmailListModel(QObject *parent)
    : KillmailListBase(parent)
{
}

void KillmailListModel::setRows(std::vector<KillmailListRow> rows, qint64 ownerID)
{
    // One key per row, in row order, each with 0 first and the owner's id second, so the same
    // killmail id under another owner is a different key.
    std::vector<RowKey> keys;
    keys.reserve(rows.size());
    for (const KillmailListRow &row : rows)
        keys.push_back({0, ownerID, row.id});
    updateRows(std::move(rows), std::move(keys));
}

void KillmailListModel::setPromotingID(std::optional<qint64> id)
{
    m_promotingID = id;
    // Every row is marked changed for PromotingRole because the old and new promoting stubs can
    // sit anywhere. An empty list is skipped since index(rowCount() - 1) would be invalid.
    if (!m_rows.empty())
        emit dataChanged(index(0), index(rowCount() - 1), {PromotingRole});
}

QVariant KillmailListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const KillmailListRow &r = row(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return r.isStub ? stubTitle(r.id) : r.pilot;
    case IdRole:
        return r.id;
    case IsStubRole:
        return r.isStub;
    case PromotingRole:
        // True only for a stub whose id matches; a full row with that id is never shown as
        // promoting.
        return r.isStub && m_promotingID == r.id;
    default:
        return {};
    }
}

KillmailRowDelegate::KillmailRowDelegate(storage::TypeIconCache *icons, BlueprintTest isBlueprint,
                                         std::function<QDateTime()> now, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_icons(icons)
    , m_isBlueprint(std::move(isBlueprint))
    , m_now(std::move(now))
{
}

QSize KillmailRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool stub = index.data(KillmailListModel::IsStubRole).toBool();
    // Sizes are looked up by font and kind (1 for a stub, 0 for a full row). The extra 6 matches
    // the 3-pixel inset at top and bottom in paint. For example, with a 16 px name and 12 px small
    // line, a full row is 16 + 2 * (2 + 12) = 44, which is above the 36 px icon, giving 44 + 4 + 6
    // = 54.
    const QSize size = m_sizes.size(option.font, stub ? 1 : 0, [stub] {
        const int small = QFontMetrics(smallFont()).height();
        const int text = stub ? QFontMetrics(stubTitleFont()).height() + LineSpacing + small
                              : QFontMetrics(nameFont()).height() + 2 * (LineSpacing + small);
        return QSize(0, std::max(IconSide, text) + 2 * PaddingV + 6);
    });
    return listRowSize(size.height());
}

void KillmailRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const KillmailListModel *>(index.model());
    // A model of another type paints nothing, because the row is read directly from
    // KillmailListModel.
    if (!model)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect rect = option.rect.adjusted(SideMargin, 3, -SideMargin, -3);
    const KillmailListRow &row = model->row(index.row());
    if (row.isStub)
        paintStub(painter, rect, row, index.data(KillmailListModel::PromotingRole).toBool(), option.palette);
    else
        paintFull(painter, rect, row, option.palette);
    painter->restore();
}

void KillmailRowDelegate::paintFull(QPainter *painter, const QRect &rect, const KillmailListRow &row,
                                    const QPalette &palette) const
{
    paintBar(painter, rect, row.isLoss, palette);
    const QRect icon(rect.left() + BarWidth + Spacing, rect.top() + PaddingV, IconSide, IconSide);
    // Without an icon cache, or with a null image, a translucent rounded square stands in for the
    // ship icon.
    const QImage picture =
        m_icons ? m_icons->image(row.shipTypeID, typeIconVariant(row.shipTypeID, false, m_isBlueprint)) : QImage();
    if (!picture.isNull()) {
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(icon, picture);
    } else {
        painter->setPen(Qt::NoPen);
        painter->setBrush(style::withAlpha(palette.color(QPalette::Mid), 0.25));
        painter->drawRoundedRect(icon, 3, 3);
    }

    // QRect::right() is inclusive, hence the +1 before the gap.
    const int x = icon.right() + 1 + Spacing;
    const int right = rect.right() - 4; // the trailing spacer's minimum
    int y = rect.top() + PaddingV;
    const QColor primary = style::foreground(style::Level::Primary, palette);
    const QColor secondary = style::foreground(style::Level::Secondary, palette);
    const QColor tertiary = style::foreground(style::Level::Tertiary, palette);

    const int nameHeight = QFontMetrics(nameFont()).height();
    // drawElidedText returns where the text ended; the relative time follows 6 px later on the
    // same line. m_now() is called here once per full row painted.
    const int nameEnd = drawElidedText(painter, nameFont(), primary, x, y, right, row.pilot);
    const QString ago = QLatin1Char('(') + timeAgoText(row.killTime, m_now()) + QLatin1Char(')');
    drawElidedText(painter, smallFont(), tertiary, nameEnd + 6, y, right, ago);
    y += nameHeight + LineSpacing;

    const int small = QFontMetrics(smallFont()).height();
    drawElidedText(painter, smallFont(), secondary, x, y, right, row.affiliation);
    y += small + LineSpacing;

    const int placeEnd = drawElidedText(painter, smallFont(), secondary, x, y, right, row.place);
    // The security figure continues the third line at placeEnd in a monospaced caption font,
    // coloured by the security scale.
    drawElidedText(painter, monospacedFont(TextStyle::Caption2), securityStatusColor(row.security), placeEnd, y, right, securityText(row.security));
}

void KillmailRowDelegate::paintStub(QPainter *painter, const QRect &rect, const KillmailListRow &row, bool promoting,
                                    const QPalette &palette) const
{
    paintBar(painter, rect, row.isLoss, palette);
    const QRect tile(rect.left() + BarWidth + Spacing, rect.top() + PaddingV, IconSide, IconSide);
    QPainterPath tilePath;
    tilePath.addRoundedRect(tile, 4, 4);
    painter->fillPath(tilePath, style::secondaryBackground(palette));
    const QColor tertiary = style::foreground(style::Level::Tertiary, palette);
    const QPixmap box = icons::tinted(QStringLiteral("shippingbox"), 20, tertiary, painter->device()->devicePixelRatioF());
    painter->drawPixmap(QRect(tile.center() - QPoint(9, 9), QSize(20, 20)), box);

    const int x = tile.right() + 1 + Spacing;
    // While promoting, 16 px for the spinner plus a 4 px gap are taken from the text column so the
    // title does not run under it.
    const int spinner = promoting ? 16 + 4 : 0;
    const int right = rect.right() - 4 - spinner;
    int y = rect.top() + PaddingV;
    drawElidedText(painter, stubTitleFont(), style::foreground(style::Level::Secondary, palette), x, y, right,
             stubTitle(row.id));
    y += QFontMetrics(stubTitleFont()).height() + LineSpacing;
    if (const auto value = stubValueText(row.value))
        drawElidedText(painter, smallFont(), style::foreground(style::Level::Secondary, palette), x, y, right, *value);
    if (promoting)
        paintSpinner(painter, QRectF(rect.right() - 16, rect.center().y() - 8, 16, 16), m_spinnerStep,
                     palette.color(QPalette::WindowText));
}

} // namespace views::killmails

/*
 * Paints each sidebar row from the model's roles and answers the row's tooltips and badge clicks.
 * paint picks one of three layouts by the row's kind: the corporations header, the global
 * statistics entry, or a character or corporation row. The last shows a picture or placeholder, a
 * badge, an optional alliance logo on the trailing side and a name block centred with its
 * subtitle. badgeRect and allianceLogoRect are the only geometry shared by drawing, tooltip and
 * click handling, so the hit areas follow what is drawn. The view's spinner phase is read each
 * time a busy badge is painted.
 */
#include "views/shell/SidebarDelegate.h"

#include <algorithm>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QToolTip>
#include <QHelpEvent>
#include <QAbstractItemView>

#include "views/kit/Icons.h"
#include "views/kit/ImageLoader.h"
#include "views/kit/PlainText.h"
#include "views/shell/SidebarItems.h"
#include "views/shell/SidebarModel.h"
#include "views/kit/Style.h"

namespace views {

namespace {

constexpr int Padding = 8;      // row content inset from the list's edges
constexpr int Avatar = 40;      // portrait, logo and global-statistics circle
constexpr int Spacing = 10;     // between the row's children
constexpr int AllianceLogo = 24;
// 40 + 4 + 8 = 52 points per row; the error badge is 18 points wide and the busy badge 16.
constexpr int RowHeight = Avatar + 2 * 2 + 8;
constexpr int HeaderHeight = 28;
constexpr int ErrorBadge = 12 + 2 * 3;
constexpr int BusyBadge = 10 + 2 * 3;

SidebarRow::Kind kindOf(const QModelIndex &index)
{
    // The kind travels as an int in KindRole and is cast back unchecked.
    return static_cast<SidebarRow::Kind>(index.data(SidebarModel::KindRole).toInt());
}

QRect avatarRect(const QRect &row)
{
    // The +1 offsets QRect::center, which uses the inclusive bottom: for a row at top 0 and 52
    // high, center().y() is 25, so the avatar spans 6 to 45 and leaves 6 points above and below.
    return QRect(row.left() + Padding, row.center().y() - Avatar / 2 + 1, Avatar, Avatar);
}

// `text` broken between words into lines of `width`; a word wider than the line
// stands alone on its line, wider than it.
QStringList wordLines(const QString &text, const QFont &font, int width, QList<int> *starts = nullptr)
{
    // Only lines with visible text are kept, and `starts` gets one entry per kept line, so both
    // lists share indexes. A name of only spaces yields no lines at all.
    QStringList lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // QTextLayout keeps an unbreakable word whole even past this width, so callers measure
        // each line again.
        line.setLineWidth(width);
        const QString shown = text.mid(line.textStart(), line.textLength()).trimmed();
        if (shown.isEmpty())
            continue;
        lines.append(shown);
        if (starts)
            starts->append(line.textStart());
    }
    layout.endLayout();
    return lines;
}

} // namespace

// The fit test measures every line itself because a single long word can overflow the wrap width
// without adding a line.
SidebarNameLayout sidebarNameLayout(const QString &name, int width)
{
    constexpr int MaxLines = 2;
    const QFont headline = style::font(style::TextStyle::Headline);
    const qreal full = headline.pointSizeF();
    QFont font = headline;
    // The headline font, shrunk step by step to 75 % while the name needs more than two
    // lines or has a word wider than the row.
    for (int step = 0; step <= 5; ++step) {
        // Steps 0 to 5 give 100, 95, 90, 85, 80 and 75 % of the headline size; after the loop
        // `font` is left at 75 %.
        font.setPointSizeF(full * (1.0 - 0.05 * step));
        const QFontMetrics metrics(font);
        const QStringList lines = wordLines(name, font, width);
        const bool fits = lines.size() <= MaxLines && std::all_of(lines.cbegin(), lines.cend(), [&](const QString &line) {
                              return metrics.horizontalAdvance(line) <= width;
                          });
        if (fits)
            return {font, lines, metrics.lineSpacing()};
    }
    // Still too long at 75 %: a word too wide for the row is cut, and the rest of the
    // name after the first line goes on the second, cut at its end.
    const QFontMetrics metrics(font);
    QList<int> starts;
    QStringList lines = wordLines(name, font, width, &starts);
    // Example at 75 %: lines "Alpha Beta", "Gamma Delta", "Epsilon" become "Alpha Beta" and "Gamma
    // Delta Epsilon", which the elision below then cuts to the width.
    if (lines.size() > MaxLines) {
        lines = lines.mid(0, MaxLines);
        // starts.at(1) is where the second kept line begins; simplified() turns the line breaks
        // and runs of spaces in the rest into single spaces.
        lines.last() = name.mid(starts.at(MaxLines - 1)).simplified();
    }
    for (QString &line : lines)
        line = metrics.elidedText(line, Qt::ElideRight, width);
    return {font, lines, metrics.lineSpacing()};
}

namespace {

void drawPlaceholder(QPainter *painter, const QRect &frame, const QString &symbol, const QColor &colour)
{
    // The 32 pixel glyph is centred on the frame using the same +1 correction as the avatar.
    const QPixmap glyph = icons::tinted(symbol, 32, colour, painter->device()->devicePixelRatioF());
    painter->drawPixmap(QPoint(frame.center().x() - 16 + 1, frame.center().y() - 16 + 1), glyph);
}

} // namespace

SidebarDelegate::SidebarDelegate(ImageLoader &images, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_images(images)
{
}

// Static so that paint and editorEvent place the badge identically from the row rectangle alone.
QRect SidebarDelegate::badgeRect(const QRect &rowRect, bool error)
{
    const QRect avatar = avatarRect(rowRect);
    const int side = error ? ErrorBadge : BusyBadge;
    // Bottom-trailing corner of the portrait, moved 4 points right and down.
    return QRect(avatar.right() + 1 + 4 - side, avatar.bottom() + 1 + 4 - side, side, side);
}

QSize SidebarDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int height = kindOf(index) == SidebarRow::Kind::CorporationsHeader ? HeaderHeight : RowHeight;
    // Never narrower than 180 points, whatever width the view offers.
    return QSize(std::max(option.rect.width(), 180), height);
}

void SidebarDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QPalette &palette = opt.palette;
    const SidebarRow::Kind kind = kindOf(index);
    const QRect rect = opt.rect;
    const qreal ratio = painter->device()->devicePixelRatioF();

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);

    if (kind == SidebarRow::Kind::CorporationsHeader) {
        painter->setFont(style::font(style::TextStyle::Caption, QFont::DemiBold));
        painter->setPen(style::foreground(style::Level::Secondary, palette));
        // The 6 point top inset pushes the header text below the row's centre, toward the rows it
        // introduces.
        painter->drawText(rect.adjusted(Padding, 6, -Padding, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
        return;
    }

    // Selection and hover background as the platform draws it, without its text.
    opt.text.clear();
    opt.icon = QIcon();
    const QWidget *widget = opt.widget;
    // Without a widget the application's style draws the panel.
    QStyle *qstyle = widget ? widget->style() : QApplication::style();
    qstyle->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
    const bool selected = opt.state.testFlag(QStyle::State_Selected);
    const QColor text = selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Text);
    QColor secondary = text;
    // Selected rows use a fixed 80 % of the highlighted text colour; others take the alpha of the
    // secondary level.
    secondary.setAlphaF(selected ? 0.8F : static_cast<float>(style::foreground(style::Level::Secondary, palette).alphaF()));

    const QRect avatar = avatarRect(rect);
    // The exclusive right edge of the avatar plus Spacing: 48 + 10 = 58 for a row at left 0.
    int textLeft = avatar.right() + 1 + Spacing;
    int textRight = rect.right() - Padding;

    if (kind == SidebarRow::Kind::GlobalStats) {
        // On the selection's own blue a blue glyph would vanish: there it takes the
        // selected text's colour, on a tint of that colour.
        const QColor glyphColour = selected ? text : style::named(style::Named::Blue, palette);
        painter->setPen(Qt::NoPen);
        painter->setBrush(style::withAlpha(glyphColour, selected ? 0.2 : 0.12));
        painter->drawEllipse(avatar);
        const QPixmap glyph = icons::tinted(QStringLiteral("chart.bar.xaxis.ascending"), 18, glyphColour, ratio);
        // Half the 18 pixel glyph, plus the usual +1, centres it in the circle.
        painter->drawPixmap(QPoint(avatar.center().x() - 9 + 1, avatar.center().y() - 9 + 1), glyph);
        painter->setFont(style::font(style::TextStyle::Headline));
        painter->setPen(text);
        painter->drawText(QRect(textLeft, rect.top(), textRight - textLeft, rect.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
        painter->restore();
        return;
    }

    const bool isCharacter = kind == SidebarRow::Kind::Character;
    const QUrl imageUrl = index.data(SidebarModel::ImageUrlRole).toUrl();
    const QImage picture = m_images.image(imageUrl);
    if (!picture.isNull()) {
        // Characters get a circle and corporations a square with 6 point corners; until the image
        // loads, or if it fails, a tinted placeholder stands in.
        const QPixmap shaped = isCharacter ? ImageLoader::circular(picture, Avatar, ratio)
                                           : ImageLoader::roundedSquare(picture, Avatar, 6, ratio);
        painter->drawPixmap(avatar.topLeft(), shaped);
    } else {
        drawPlaceholder(painter, avatar,
                        isCharacter ? QStringLiteral("person.circle.fill")
                                    : QStringLiteral("building.2.crop.circle.fill"),
                        style::foreground(style::Level::Secondary, palette));
    }
    paintBadge(painter, opt, rect, index.data(SidebarModel::BadgeRole).toInt());

    const QUrl alliance = index.data(SidebarModel::AllianceLogoRole).toUrl();
    if (alliance.isValid()) {
        const QRect logo = allianceLogoRect(rect);
        // Nothing while it loads or after it failed; the space stays.
        const QImage allianceImage = m_images.image(alliance);
        if (!allianceImage.isNull())
            painter->drawPixmap(logo.topLeft(), ImageLoader::fitted(allianceImage, AllianceLogo, ratio));
        // The name gives up the logo's space even when no logo is drawn yet, so the text does not
        // jump when the image arrives.
        textRight = logo.left() - Spacing;
    }

    // At least 10 points, so a very narrow row still hands a positive width to the layout.
    const int width = std::max(10, textRight - textLeft);
    const SidebarNameLayout name = sidebarNameLayout(index.data(Qt::DisplayRole).toString(), width);
    const QString subtitle = index.data(SidebarModel::SubtitleRole).toString();
    const QFont captionFont = style::font(style::TextStyle::Caption);
    const int captionHeight = subtitle.isEmpty() ? 0 : QFontMetrics(captionFont).lineSpacing() + 2;
    const int nameHeight = static_cast<int>(name.lines.size()) * name.lineSpacing;
    // The name lines and subtitle are centred as one block: two lines at 20 plus a 16 point
    // caption and its 2 point gap total 58, so y starts at center − 29 + 1.
    int y = rect.center().y() - (nameHeight + captionHeight) / 2 + 1;
    painter->setFont(name.font);
    painter->setPen(text);
    for (const QString &line : name.lines) {
        painter->drawText(QRect(textLeft, y, width, name.lineSpacing), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += name.lineSpacing;
    }
    if (!subtitle.isEmpty()) {
        y += 2;
        painter->setFont(captionFont);
        painter->setPen(secondary);
        const QFontMetrics metrics(captionFont);
        painter->drawText(QRect(textLeft, y, width, metrics.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(subtitle, Qt::ElideRight, width));
    }
    painter->restore();
}

void SidebarDelegate::paintBadge(QPainter *painter, const QStyleOptionViewItem &option, const QRect &rowRect,
                                 int badge) const
{
    // The badge arrives as an int from BadgeRole and is compared with the RowBadge values.
    if (badge == static_cast<int>(RowBadge::None))
        return;
    const bool error = badge == static_cast<int>(RowBadge::Error);
    const QRectF circle = badgeRect(rowRect, error);
    painter->setBrush(option.palette.color(QPalette::Window));
    QColor ring = option.palette.color(QPalette::WindowText);
    ring.setAlphaF(0.12F);
    painter->setPen(QPen(ring, 0.5));
    // Insetting by a quarter point keeps the 0.5 point ring inside the badge's bounds.
    painter->drawEllipse(circle.adjusted(0.25, 0.25, -0.25, -0.25));
    if (error) {
        // The theme's warning sign is already orange with its own mark; tinting would
        // fill the mark in. Only the drawn fallback takes the orange.
        const QString symbol = QStringLiteral("exclamationmark.triangle.fill");
        const qreal ratio = painter->device()->devicePixelRatioF();
        const QPixmap glyph = icons::hasThemeIcon(symbol)
                                  ? icons::icon(symbol).pixmap(QSize(12, 12), ratio)
                                  : icons::tinted(symbol, 12, style::named(style::Named::Orange, option.palette), ratio);
        // The 12 pixel glyph at a 3 point inset sits centred in the 18 point error badge.
        painter->drawPixmap(circle.topLeft() + QPointF(3, 3), glyph);
        return;
    }
    // A small indeterminate spinner: a three-quarter arc turning with the phase.
    QColor arc = option.palette.color(QPalette::WindowText);
    arc.setAlphaF(0.6F);
    painter->setPen(QPen(arc, 1.5, Qt::SolidLine, Qt::RoundCap));
    painter->setBrush(Qt::NoBrush);
    const QRectF inner = circle.adjusted(3.5, 3.5, -3.5, -3.5);
    // Qt measures angles in sixteenths of a degree; the phase modulo 12 gives twelve 30° positions
    // per turn, and the negative start turns the arc clockwise.
    painter->drawArc(inner, -(m_spinnerPhase % 12) * 30 * 16, 270 * 16);
}

QRect SidebarDelegate::allianceLogoRect(const QRect &rowRect)
{
    // Right-aligned inside the padding and vertically centred with the same +1 as the avatar.
    return QRect(rowRect.right() - Padding - AllianceLogo + 1, rowRect.center().y() - AllianceLogo / 2 + 1,
                 AllianceLogo, AllianceLogo);
}

bool SidebarDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                const QModelIndex &index)
{
    // Over the alliance logo the tooltip names the alliance; elsewhere the row's own.
    if (event && event->type() == QEvent::ToolTip && index.data(SidebarModel::AllianceLogoRole).toUrl().isValid()
        && allianceLogoRect(option.rect).contains(event->pos())) {
        const QString name = index.data(SidebarModel::AllianceNameRole).toString();
        if (name.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(event->globalPos(), plainToolTip(name), view);
        // The event is consumed in both cases, so the row's own tooltip never shows over the logo;
        // an empty alliance name only hides any tooltip already shown.
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

bool SidebarDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                  const QModelIndex &index)
{
    // Only a release counts, and only on rows the model marks with an error.
    if (event->type() == QEvent::MouseButtonRelease && index.data(SidebarModel::HasErrorRole).toBool()) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // The 18 point error badge rectangle is the hit area; a hit is consumed here and never
        // reaches the base class.
        if (mouse->button() == Qt::LeftButton && badgeRect(option.rect, true).contains(mouse->position().toPoint())) {
            Q_EMIT errorBadgeClicked(index);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

} // namespace views

/*
 * Draws the compact filter chips and the scrolling row that holds them, and decides when a full
 * bar's tool buttons drop their text. chipColours picks the fill, outline and text colours from
 * the active state. FilterChip sizes itself from the padding constants and its title's width, then
 * paints the capsule, symbol, title and chevron itself. FilterChipBar keeps its fixed height equal
 * to its row's size hint, re-measured whenever the row asks for a layout or is resized.
 * iconOnlyFilterBar and setAdaptiveFilterLabels switch a full bar's buttons between icon-only and
 * icon beside title.
 */
#include "views/kit/FilterBar.h"

#include <algorithm>

#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include "views/kit/Icons.h"
#include "views/kit/Style.h"

namespace views {

namespace {

// sizeHint and paintEvent share these constants; if the two ever disagree, the painted title and
// chevron run past the capsule's edge. The bar also reuses PadH and PadV as the chip row's
// margins.
constexpr int PadH = 12;
constexpr int PadV = 8;
constexpr int Gap = 5;
constexpr int IconSize = 14;
constexpr int ChevronSize = 9;

} // namespace

ChipColours chipColours(bool active, const QPalette &palette)
{
    if (active) {
        const QColor accent = style::accent(palette);
        return {style::withAlpha(accent, 0.15), style::withAlpha(accent, 0.45), accent};
    }
    const QColor secondary = style::foreground(style::Level::Secondary, palette);
    // The inactive alphas scale the secondary colour's own alpha: if secondary text is already at
    // 0.6, the fill ends up at 0.6 × 0.12 = 0.072.
    const qreal base = secondary.alphaF();
    return {style::withAlpha(secondary, base * 0.12), style::withAlpha(secondary, base * 0.25),
            style::foreground(style::Level::Primary, palette)};
}

FilterChip::FilterChip(QString systemImage, QString title, bool active, QWidget *parent)
    : QToolButton(parent)
    , m_symbol(std::move(systemImage))
    , m_title(std::move(title))
    , m_active(active)
{
    // InstantPopup opens the menu on any click, because the chip has no default action of its own
    // to trigger.
    setPopupMode(QToolButton::InstantPopup);
    setMenu(new QMenu(this));
    setFont(style::font(style::TextStyle::Subheadline));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(m_title);
}

QMenu *FilterChip::chipMenu() const
{
    return menu();
}

void FilterChip::setTitle(const QString &title)
{
    // Each setter returns early when the value is unchanged, so repeated renders with the same
    // state cause no relayout or repaint.
    if (title == m_title)
        return;
    m_title = title;
    setAccessibleName(m_title);
    // Only the title changes the chip's width, so only this setter asks for new geometry; the
    // symbol and active setters just repaint.
    updateGeometry();
    update();
}

void FilterChip::setSymbol(const QString &symbol)
{
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    update();
}

void FilterChip::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    update();
}

QSize FilterChip::sizeHint() const
{
    const QFontMetrics metrics(font());
    // The title stays on one line and widens the chip.
    const int width = PadH + IconSize + Gap + metrics.horizontalAdvance(m_title) + Gap + ChevronSize + PadH;
    // The height takes the taller of a text line and the icon, so a small font never clips the
    // 14-pixel symbol.
    const int height = PadV + std::max(metrics.height(), IconSize) + PadV;
    return {width, height};
}

void FilterChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ChipColours colours = chipColours(m_active, palette());
    // The quarter-pixel inset keeps the half-pixel outline inside the widget, so it is not clipped
    // at the edges.
    const QRectF capsule = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    const qreal radius = capsule.height() / 2;
    painter.setPen(QPen(colours.stroke, 0.5));
    QColor fill = colours.fill;
    if (isDown() || underMouse())
        fill.setAlphaF(std::min(1.0F, fill.alphaF() * 1.6F));
    painter.setBrush(fill);
    painter.drawRoundedRect(capsule, radius, radius);

    const qreal ratio = devicePixelRatioF();
    int x = PadH;
    const int mid = height() / 2;
    // The symbol, title and chevron advance left to right by the same amounts sizeHint adds up,
    // each centred on half the height.
    painter.drawPixmap(x, mid - IconSize / 2, icons::tinted(m_symbol, IconSize, colours.foreground, ratio));
    x += IconSize + Gap;
    painter.setPen(colours.foreground);
    painter.setFont(font());
    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(m_title);
    painter.drawText(QRect(x, 0, textWidth, height()), Qt::AlignLeft | Qt::AlignVCenter, m_title);
    x += textWidth + Gap;
    // The chevron is always tertiary, whatever the chip's active colours are.
    painter.drawPixmap(x, mid - ChevronSize / 2,
                       icons::tinted(QStringLiteral("chevron.down"), ChevronSize,
                                     style::foreground(style::Level::Tertiary, palette()), ratio));
}

FilterChipBar::FilterChipBar(QWidget *parent)
    : QScrollArea(parent)
    , m_row(new QWidget)
    , m_layout(new QHBoxLayout(m_row))
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row keeps its own size instead of being stretched to the viewport, so a row wider than
    // the bar overflows it rather than squeezing the chips.
    setWidgetResizable(false);
    setFrameShape(QFrame::NoFrame);
    m_layout->setContentsMargins(PadH, PadV, PadH, PadV);
    m_layout->setSpacing(8);
    m_layout->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    // SetFixedSize makes the row exactly its layout's size hint, and measure reads that hint as
    // the bar's height.
    m_layout->setSizeConstraint(QLayout::SetFixedSize);
    setWidget(m_row);
    // Watching the row lets the bar re-measure when a chip's size changes later, not only in
    // addChip.
    m_row->installEventFilter(this);
    measure();
}

void FilterChipBar::addChip(QWidget *chip)
{
    m_layout->addWidget(chip);
    // adjustSize applies the grown size at once, so measure reads the new row.
    m_row->adjustSize();
    measure();
}

bool FilterChipBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_row && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize))
        measure();
    return QScrollArea::eventFilter(watched, event);
}

void FilterChipBar::measure()
{
    const int height = m_row->sizeHint().height();
    // A non-positive height, as before any layout, is ignored, and an unchanged one skips
    // setFixedHeight.
    if (height <= 0 || height == m_contentHeight)
        return;
    m_contentHeight = height;
    setFixedHeight(height);
}

bool iconOnlyFilterBar(const QWidget &bar)
{
    // A widget without a layout is measured over its whole width.
    const QMargins padding = bar.layout() ? bar.layout()->contentsMargins() : QMargins();
    return iconOnlyFilterLabels(bar.width() - padding.left() - padding.right());
}

void setAdaptiveFilterLabels(QWidget *root, bool iconOnly)
{
    // Icon-only buttons get an icon 1.4 times the Title2 point size, truncated: a 20-point Title2
    // gives 28.
    const int big = static_cast<int>(style::pointSize(style::TextStyle::Title2) * 1.4);
    for (QToolButton *button : root->findChildren<QToolButton *>()) {
        if (qobject_cast<FilterChip *>(button))
            continue; // chips draw their own label
        button->setToolButtonStyle(iconOnly ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
        if (iconOnly)
            button->setIconSize(QSize(big, big));
        else
            button->setIconSize(QSize(16, 16));
    }
}

} // namespace views

/*
 * Builds the widgets of the global wealth tab: a vertical-only scroll wrapper, a one-colour
 * swatch, a stat card with one compact amount, a legend painted in a single widget, and a donut
 * panel that pairs a ring chart with that legend. WealthDonut::setSlices drives the donut: it
 * keeps only the visible slices, compares them with those already shown, and only on a difference
 * hands sectors to the ring and lines to the legend. LegendList caches a measured size hint and
 * relayouts only when that size changes, and it paints only the rows the exposed area touches.
 */
#include "views/global/WealthWidgets.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "common/NumberText.h"
#include "views/kit/FittedText.h"
#include "views/kit/ListParts.h"
#include "views/kit/PlainText.h"
#include "views/kit/RingChart.h"
#include "views/kit/Style.h"

namespace global {

namespace style = views::style;

// Because the widget is resizable, the page takes the viewport's width; with the horizontal bar
// off, nothing scrolls sideways.
QScrollArea *verticalScroll(QWidget *page, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(page);
    return scroll;
}

ColourSwatch::ColourSwatch(Shape shape, QSize size, QColor colour, QWidget *parent)
    : QWidget(parent)
    , m_shape(shape)
    , m_colour(std::move(colour))
{
    // A fixed size keeps layouts from stretching the swatch.
    setFixedSize(size);
}

void ColourSwatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_colour);
    // The ellipse fills the whole rect, so a size that is not square draws an oval.
    if (m_shape == Shape::Circle)
        painter.drawEllipse(QRectF(rect()));
    else
        painter.drawRect(rect());
}

WealthStatCard::WealthStatCard(const QString &label, QColor accent, QWidget *parent)
    : views::RoundedPanel(10, parent)
    , m_label(views::plainLabel(label, this))
    , m_value(new views::FittedText(views::CardAmountSmallest, Qt::AlignLeft, this))
    , m_accent(std::move(accent))
{
    // The card widens with its layout, but its height stays at what its contents need.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(4);
    style::apply(m_label, style::TextStyle::Caption, style::Level::Secondary);
    m_value->setFont(views::monospacedFont(style::TextStyle::Title3, QFont::DemiBold));
    style::setForeground(m_value, m_accent);
    layout->addWidget(m_label);
    layout->addWidget(m_value);
    // Gives the value text its first string, so valueText is never empty after construction.
    setValue(0);
}

void WealthStatCard::setValue(double value)
{
    const QString text = common::compactNumber(value);
    // An amount that rounds to the same compact text returns early and leaves the fitted text
    // untouched.
    if (text == m_value->text())
        return;
    m_value->setText(text);
}

QString WealthStatCard::valueText() const
{
    return m_value->text();
}

QString WealthStatCard::label() const
{
    return m_label->text();
}

qreal WealthStatCard::valueScale() const
{
    return m_value->shown().scale;
}

LegendList::LegendList(Look look, QWidget *parent)
    : QWidget(parent)
    , m_look(std::move(look))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void LegendList::setLines(std::vector<Line> lines)
{
    // Equal lines return before the revision is bumped, so revision counts only real changes.
    if (lines == m_lines)
        return;
    m_lines = std::move(lines);
    ++m_revision;
    // Most changes are new amounts of the same width: those only repaint.
    if (const QSize hint = measured(); hint != m_hint) {
        m_hint = hint;
        updateGeometry();
    }
    update();
}

int LegendList::lineHeight() const
{
    // Each line is as tall as the taller of the swatch and the name font, and also the amount font
    // when any line has an amount, so one amount can raise every line.
    int height = std::max(m_look.swatch.height(), QFontMetrics(m_look.nameFont).height());
    const bool amounts = std::any_of(m_lines.begin(), m_lines.end(), [](const Line &l) { return !l.amount.isEmpty(); });
    if (amounts)
        height = std::max(height, QFontMetrics(m_look.amountFont).height());
    return height;
}

QSize LegendList::sizeHint() const
{
    // The cached hint stays {0, 0} until setLines gets a non-empty list.
    return m_hint;
}

QSize LegendList::measured() const
{
    if (m_lines.empty())
        return {0, 0};
    const QFontMetrics names(m_look.nameFont);
    const QFontMetrics amounts(m_look.amountFont);
    int width = 0;
    for (const Line &line : m_lines) {
        // The width adds the swatch, the spacing, the name's advance and 2 more pixels; an amount
        // adds the spacing, amountGap and its own advance.
        int w = m_look.swatch.width() + m_look.spacing + names.horizontalAdvance(line.name) + 2;
        if (!line.amount.isEmpty())
            w += m_look.spacing + m_look.amountGap + amounts.horizontalAdvance(line.amount);
        width = std::max(width, w);
    }
    const int count = static_cast<int>(m_lines.size());
    // Lines plus the gaps between them: with lineSpacing 5 and a line height of 14, three lines
    // give 3·14 + 2·5 = 52.
    return {width, count * lineHeight() + (count - 1) * m_look.lineSpacing};
}

QSize LegendList::minimumSizeHint() const
{
    // Only the swatch's width is guaranteed, so a narrow layout may elide the names to nothing;
    // the height never shrinks below the hint.
    return {m_look.swatch.width(), sizeHint().height()};
}

void LegendList::paintEvent(QPaintEvent *event)
{
    if (m_lines.empty())
        return;
    QPainter painter(this);
    const QFontMetrics names(m_look.nameFont);
    const QFontMetrics amounts(m_look.amountFont);
    const QColor nameColour = style::foreground(style::Level::Primary, palette());
    const QColor amountColour = style::foreground(style::Level::Secondary, palette());
    const int height = lineHeight();
    const int step = height + m_look.lineSpacing;
    // Only the lines the exposed area reaches: a long key in a scroll area paints a few.
    const int first = std::max(0, event->rect().top() / step);
    // With a step of 19, an exposed band from y 40 to y 80 paints rows 40/19 = 2 through 80/19 =
    // 4, clamped to the last line.
    const int last = std::min(static_cast<int>(m_lines.size()) - 1, event->rect().bottom() / step);
    for (int i = first; i <= last; ++i) {
        const Line &line = m_lines[static_cast<std::size_t>(i)];
        const QRect row(0, i * step, width(), height);
        const QSize &mark = m_look.swatch;
        // The mark is centred vertically in its row.
        const QRectF swatch(0, row.top() + (height - mark.height()) / 2, mark.width(), mark.height());
        painter.setPen(Qt::NoPen);
        painter.setBrush(line.colour);
        if (m_look.shape == ColourSwatch::Shape::Circle) {
            // Antialiasing is turned on just for the circle and off again, so the rectangle
            // swatches of a later row draw without it.
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.drawEllipse(swatch);
            painter.setRenderHint(QPainter::Antialiasing, false);
        } else {
            painter.drawRect(swatch);
        }
        // Amounts are right-aligned against the widget's right edge; the name's area then ends the
        // spacing plus amountGap before the amount.
        int right = row.right() + 1;
        if (!line.amount.isEmpty()) {
            const int amountWidth = amounts.horizontalAdvance(line.amount);
            painter.setFont(m_look.amountFont);
            painter.setPen(amountColour);
            painter.drawText(QRect(right - amountWidth, row.top(), amountWidth, height),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line.amount);
            right -= amountWidth + m_look.spacing + m_look.amountGap;
        }
        const int left = mark.width() + m_look.spacing;
        // The width clamps at 0 when the amount fills the row, and the name is elided to whatever
        // width is left.
        const QRect name(left, row.top(), std::max(0, right - left), height);
        painter.setFont(m_look.nameFont);
        painter.setPen(nameColour);
        painter.drawText(name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         names.elidedText(line.name, Qt::ElideRight, name.width()));
    }
}

// The legend's look is circles of 9 by 9, spacing 8, an amount gap of 12 and 5 between lines; the
// legend starts hidden.
WealthDonut::WealthDonut(const QString &title, QWidget *parent)
    : views::RoundedPanel(12, parent)
    , m_title(views::plainLabel(title, this))
    // The ring fills 95 % of its 320 points, half of its radius left open.
    , m_ring(new views::RingChart(304, 0.52, 2, 4))
    , m_legend(new LegendList({ColourSwatch::Shape::Circle, QSize(9, 9), 8, 4 + 8, 5,
                               style::font(style::TextStyle::Caption),
                               views::monospacedFont(style::TextStyle::Caption, QFont::Medium)},
                              this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(14);
    style::apply(m_title, style::TextStyle::Headline);
    layout->addWidget(m_title);

    auto *chart = new QWidget(this);
    // A fixed chart height with the ring centred in it means the panel's height changes only with
    // the legend.
    chart->setFixedHeight(320);
    auto *centred = new QHBoxLayout(chart);
    centred->setContentsMargins(0, 0, 0, 0);
    centred->addWidget(m_ring, 0, Qt::AlignCenter);
    layout->addWidget(chart);
    layout->addWidget(m_legend);
    m_legend->setVisible(false);
}

QString WealthDonut::title() const
{
    return m_title->text();
}

void WealthDonut::setSlices(const std::vector<WealthSlice> &slices)
{
    // Owners that keep their place take their new amounts; the ring and the key
    // repaint only when what they show differs.
    std::vector<WealthSlice> shown = visibleSlices(slices);
    const auto sameSlice = [](const WealthSlice &a, const WealthSlice &b) {
        return a.label == b.label && a.value == b.value && a.color == b.color;
    };
    // The comparison is against the filtered slices last shown, so a slice that drops to zero or
    // rises above it counts as a change.
    if (std::ranges::equal(shown, m_shown, sameSlice))
        return;
    std::vector<views::RingChart::Sector> sectors;
    std::vector<LegendList::Line> lines;
    sectors.reserve(shown.size());
    lines.reserve(shown.size());
    for (const WealthSlice &slice : shown) {
        sectors.push_back({slice.value, slice.color});
        lines.push_back({slice.label, slice.color, common::compactNumber(slice.value)});
    }
    m_ring->setSectors(std::move(sectors));
    m_legend->setLines(std::move(lines));
    // With no visible slice the legend is hidden and takes no room.
    m_legend->setVisible(!shown.empty());
    // Stored after filtering, so shownSlices holds only the positive slices.
    m_shown = std::move(shown);
}

} // namespace global

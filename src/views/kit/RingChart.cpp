#include "views/kit/RingChart.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include <QPainter>
#include <QPainterPath>

namespace views {

namespace {

bool counts(double value)
{
    return value > 0 && std::isfinite(value);
}

// An annulus sector from `start` sweeping `sweep` degrees (counter-clockwise in Qt's
// terms, so callers pass negative sweeps to go clockwise).
QPainterPath annulusSector(QPointF centre, double outer, double inner, double start, double sweep)
{
    const QRectF outerRect(centre.x() - outer, centre.y() - outer, 2 * outer, 2 * outer);
    const QRectF innerRect(centre.x() - inner, centre.y() - inner, 2 * inner, 2 * inner);
    QPainterPath path;
    path.arcMoveTo(outerRect, start);
    path.arcTo(outerRect, start, sweep);
    path.arcTo(innerRect, start + sweep, -sweep);
    path.closeSubpath();
    return path;
}

std::vector<double> sweepsOf(const std::vector<RingChart::Sector> &sectors)
{
    double total = 0;
    for (const auto &s : sectors)
        total += counts(s.value) ? s.value : 0;
    std::vector<double> result;
    for (const auto &s : sectors)
        result.push_back(total > 0 && counts(s.value) ? s.value / total * 360.0 : 0.0);
    return result;
}

// A hundredth of a degree moves the edge of the largest ring by well under a pixel.
constexpr double UnseenSweep = 0.01;

} // namespace

RingChart::RingChart(int side, double innerRatio, double inset, double cornerRadius, QWidget *parent)
    : QWidget(parent)
    , m_side(side)
    , m_innerRatio(innerRatio)
    , m_inset(inset)
    , m_cornerRadius(cornerRadius)
{
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
}

void RingChart::setSectors(std::vector<Sector> sectors)
{
    // New amounts that would draw the ring as it stands (the same colours, no edge
    // moved by a visible amount) repaint nothing: a ring of owners' wealth takes every
    // small change of any one of them.
    const std::vector<Sector> previous = std::exchange(m_sectors, std::move(sectors));
    const std::vector<double> was = sweepsOf(previous);
    const std::vector<double> now = sweeps();
    bool same = previous.size() == m_sectors.size();
    for (std::size_t i = 0; same && i < m_sectors.size(); ++i)
        same = previous[i].colour == m_sectors[i].colour && std::abs(was[i] - now[i]) < UnseenSweep;
    if (!same)
        update();
}

std::vector<double> RingChart::sweeps() const
{
    return sweepsOf(m_sectors);
}

void RingChart::paintEvent(QPaintEvent *)
{
    const auto angles = sweeps();
    const auto drawn = std::ranges::count_if(angles, [](double a) { return a > 0; });
    if (drawn == 0)
        return;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(width() / 2.0, height() / 2.0);
    const double outer = std::min(width(), height()) / 2.0;
    const double inner = outer * m_innerRatio;
    const double thickness = outer - inner;
    // Rounded corners: shrink the sector by the radius and stroke it back out with a
    // round join of twice that width.
    const double corner = std::min(m_cornerRadius, thickness / 2.0 - 0.01);
    const double midRadius = (outer + inner) / 2.0;
    const double degreesPerPoint = 180.0 / (std::numbers::pi * midRadius);

    double start = 90; // twelve o'clock, going clockwise
    for (size_t i = 0; i < m_sectors.size(); ++i) {
        const double sweep = angles[i];
        if (sweep <= 0)
            continue;
        double from = start;
        double span = sweep;
        start -= sweep;
        if (drawn > 1) {
            const double gap = m_inset * degreesPerPoint / 2.0;
            from -= gap;
            span -= 2 * gap;
        }
        double shrinkAngle = 0;
        if (corner > 0)
            shrinkAngle = corner * degreesPerPoint;
        if (drawn > 1 && span - 2 * shrinkAngle <= 0.1) {
            shrinkAngle = 0;
            if (span <= 0.1)
                continue;
        }
        const QColor colour = m_sectors[i].colour;
        if (drawn == 1) {
            QPainterPath ring;
            ring.addEllipse(centre, outer, outer);
            ring.addEllipse(centre, inner, inner);
            ring.setFillRule(Qt::OddEvenFill);
            painter.fillPath(ring, colour);
            continue;
        }
        const double c = shrinkAngle > 0 ? corner : 0.0;
        const QPainterPath path =
            annulusSector(centre, outer - c, inner + c, from - shrinkAngle, -(span - 2 * shrinkAngle));
        painter.fillPath(path, colour);
        if (c > 0) {
            painter.setPen(QPen(colour, 2 * c, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawPath(path);
        }
    }
}

} // namespace views

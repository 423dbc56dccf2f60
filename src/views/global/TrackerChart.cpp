/*
 * Draws the tracker lines as a Qt chart and shows a rule with a read-out box at a selected date.
 * setLines keeps one QLineSeries per line by position and touches only what changed, then rebuilds
 * both category axes from the dates and finite values of all lines. setSelection refills the
 * read-out through fillReadout, and placeSelection puts the rule and box over that date.
 * placeSelection runs again on plot-area changes, resizes and every setLines, so the rule follows
 * the axes. Pointer moves inside the plot emit pointerMoved with the x value rounded to a whole
 * millisecond; moves outside the plot, and leaving the widget, emit pointerLeft.
 */
#include "views/global/TrackerChart.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QCategoryAxis>
#include <QDateTime>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsLineItem>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "common/NumberText.h"
#include "views/global/WealthWidgets.h"
#include "views/kit/ListParts.h"
#include "views/kit/PlainText.h"
#include "views/kit/Style.h"

namespace global {

namespace {

namespace style = views::style;

// The read-out: a rounded box on the window background with a hairline edge.
class ReadoutBox final : public QFrame
{
public:
    explicit ReadoutBox(QWidget *parent)
        : QFrame(parent)
    {
        // The effect is parented to the box, so it goes with it; an alpha of 38 out of 255 keeps
        // the shadow faint.
        auto *shadow = new QGraphicsDropShadowEffect(this);
        shadow->setColor(QColor(0, 0, 0, 38));
        shadow->setBlurRadius(8);
        shadow->setOffset(0, 1);
        setGraphicsEffect(shadow);
        // Lets the pointer pass through the box to the chart beneath, so hovering over the
        // read-out still drives pointerMoved and never hides the line under it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // A half-pixel inset puts the 1-pixel edge on whole pixels inside the widget, so it is not
        // cut off at the border.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        // The application's palette: the chart's own is made transparent for its plot.
        const QPalette window = QGuiApplication::palette();
        painter.fillPath(path, window.color(QPalette::Window));
        painter.setPen(QPen(style::withAlpha(style::foreground(style::Level::Primary, window), 0.18), 1));
        painter.drawPath(path);
    }
};

// Lines are 2 wide with flat caps and miter joins, so steep changes keep sharp corners instead of
// bevels; a miter limit of 10 lets fairly acute corners stay pointed.
QPen linePen(const TrackerLine &line)
{
    QPen pen(line.color, 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    if (line.dashed) {
        // Dash lengths count in pen widths: 2.5 and 2 of a 2-point pen are 5 on, 4 off.
        pen.setDashPattern({2.5, 2});
        pen.setDashOffset(0);
    }
    return pen;
}

// Removes every current category, then pairs labels[i] with values[i]; values must hold at least
// as many entries as labels. The start value is set before the appends because a category's lower
// bound is the previous category's end, or the start value for the first one.
void replaceCategories(QCategoryAxis *axis, const QStringList &labels, const std::vector<double> &values, double start,
                       double end)
{
    for (const QString &label : axis->categoriesLabels())
        axis->remove(label);
    axis->setStartValue(start);
    for (qsizetype i = 0; i < labels.size(); ++i)
        axis->append(labels[i], values[static_cast<std::size_t>(i)]);
    axis->setRange(start, end);
}

} // namespace

// m_rule is built only after the chart is set up, because it must become a graphics child of that
// chart.
TrackerChart::TrackerChart(QWidget *parent)
    // Built around its chart: a chart handed in later would leave the view's first one
    // to no owner.
    : QChartView(new QChart, parent)
    , m_amounts(new QCategoryAxis)
    , m_days(new QCategoryAxis)
    , m_rule(nullptr)
    , m_readout(new ReadoutBox(this))
    , m_readoutLayout(new QVBoxLayout(m_readout))
{
    QChart *chart = this->chart();
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(4, 4, 4, 4));
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    // A transparent view lets the window show through behind the plot, which is why ReadoutBox
    // paints with the application palette.
    setStyleSheet(QStringLiteral("background: transparent"));
    setMouseTracking(true);
    // Tracking is turned on for both the view and its viewport, so plain moves with no button held
    // reach mouseMoveEvent.
    viewport()->setMouseTracking(true);
    setRubberBand(QChartView::NoRubberBand);
    // Never shorter than this; a taller tab gives the chart the rest of its height.
    setMinimumHeight(280);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    const QColor text = style::foreground(style::Level::Secondary, palette());
    const QColor grid = style::withAlpha(style::foreground(style::Level::Primary, palette()), 0.12);
    for (QCategoryAxis *axis : {m_amounts, m_days}) {
        // Places each label at its tick value instead of centring it inside the category span.
        axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        axis->setLabelsFont(style::font(style::TextStyle::Caption2));
        axis->setLabelsColor(text);
        axis->setGridLineColor(grid);
        axis->setLinePenColor(grid);
        axis->setTruncateLabels(false);
    }
    chart->addAxis(m_days, Qt::AlignBottom);
    chart->addAxis(m_amounts, Qt::AlignLeft);

    // As a child of the chart, the rule works in chart coordinates, which are what mapToPosition
    // returns in placeSelection; a z value of 10 keeps it above the series.
    m_rule = new QGraphicsLineItem(chart);
    m_rule->setPen(QPen(style::withAlpha(style::foreground(style::Level::Secondary, palette()), 0.4), 1));
    m_rule->setZValue(10);
    m_rule->hide();

    m_readoutLayout->setContentsMargins(8, 8, 8, 8);
    m_readoutLayout->setSpacing(3);
    m_readout->hide();
    // The plot area moves when the axis labels change width, so the rule and box are placed again.
    connect(chart, &QChart::plotAreaChanged, this, [this] { placeSelection(); });
    // Because m_drawn is still false, this call is not skipped. It gives the axes their empty
    // defaults: today widened by twelve hours on each side, and 0 to 1.
    setLines({});
}

void TrackerChart::setLines(const std::vector<TrackerLine> &lines)
{
    // An unchanged list is skipped only after the first draw, so the axes are always built once.
    if (m_drawn && lines == m_lines)
        return;
    m_drawn = true;
    // Extra series are removed from the end. removeSeries hands ownership back to the caller, so
    // each one is deleted here.
    while (m_series.size() > lines.size()) {
        QLineSeries *gone = m_series.back();
        m_series.pop_back();
        chart()->removeSeries(gone);
        delete gone;
    }
    // These opposite extremes stay crossed when no line has values, and the check after the loop
    // catches that case.
    qint64 firstDate = std::numeric_limits<qint64>::max();
    qint64 lastDate = std::numeric_limits<qint64>::min();
    // Both bounds start at zero, so the amount range always includes zero. Non-finite values are
    // still plotted and dated, but they never widen the range.
    double low = 0;
    double high = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TrackerLine &line = lines[i];
        for (const TrackerValue &value : line.values) {
            firstDate = std::min(firstDate, value.date);
            lastDate = std::max(lastDate, value.date);
            if (std::isfinite(value.value)) {
                low = std::min(low, value.value);
                high = std::max(high, value.value);
            }
        }
        // A line is compared only with the line that held the same index and already has a series.
        // Its values were added to the range above before this check can skip it.
        const TrackerLine *shown = i < m_lines.size() && i < m_series.size() ? &m_lines[i] : nullptr;
        if (shown && *shown == line)
            continue;
        QLineSeries *series = nullptr;
        if (i < m_series.size()) {
            series = m_series[i];
        } else {
            series = new QLineSeries;
            // The counter only ever grows, and tests read it through seriesMade.
            ++m_seriesMade;
        }
        if (!shown || shown->label != line.label)
            series->setName(line.label);
        if (!shown || shown->values != line.values) {
            QList<QPointF> points;
            points.reserve(static_cast<qsizetype>(line.values.size()));
            for (const TrackerValue &value : line.values)
                points.append(QPointF(static_cast<double>(value.date), value.value));
            series->replace(points);
        }
        if (!shown || shown->color != line.color || shown->dashed != line.dashed)
            series->setPen(linePen(line));
        // A single day has no segment to draw; its point is marked instead.
        series->setPointsVisible(line.values.size() == 1);
        // A new series gets every property above, because shown is null for it. It is appended
        // last, which keeps m_series[i] drawing lines[i].
        if (i >= m_series.size()) {
            series->setMarkerSize(7);
            chart()->addSeries(series);
            series->attachAxis(m_days);
            series->attachAxis(m_amounts);
            m_series.push_back(series);
        }
    }
    // The list is stored only after the loop, so the comparisons above see the lines that were
    // drawn before.
    m_lines = lines;
    if (firstDate > lastDate) {
        const qint64 today = QDateTime::currentMSecsSinceEpoch();
        firstDate = lastDate = today;
    }
    // dayTicks widens a single date by half a day on each side, so one date still spans a day.
    const DayTicks days = dayTicks(firstDate, lastDate);
    std::vector<double> dayValues(days.values.begin(), days.values.end());
    replaceCategories(m_days, days.labels, dayValues, static_cast<double>(days.start), static_cast<double>(days.end));
    const AxisTicks amounts = amountTicks(low, high);
    replaceCategories(m_amounts, amounts.labels, amounts.values, amounts.start, amounts.end);
    // The axes may have rescaled, which moves the x of the selected date.
    placeSelection();
}

// The read-out is refilled only when there is a date. Without one, placeSelection hides the rule
// and box, and their old rows stay until the next fill.
void TrackerChart::setSelection(std::optional<qint64> date, const TrackerSelection &selection)
{
    m_selected = date;
    if (date)
        fillReadout(*date, selection);
    placeSelection();
}

void TrackerChart::fillReadout(qint64 date, const TrackerSelection &selection)
{
    // Hidden while refilled: children added to a shown widget would stay hidden.
    m_readout->hide();
    // Every item is a widget: a row is one too, so deleting it takes its parts along.
    while (QLayoutItem *item = m_readoutLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Dates are UTC milliseconds; converting to local time picks the same calendar day that the
    // axis labels of dayTicks show.
    const QDate day = QDateTime::fromMSecsSinceEpoch(date).toLocalTime().date();
    auto *heading = views::plainLabel(QLocale().toString(day, QStringLiteral("MMM d, yyyy")), m_readout);
    style::apply(heading, style::TextStyle::Caption2, style::Level::Secondary);
    m_readoutLayout->addWidget(heading);
    const QFont caption2 = style::font(style::TextStyle::Caption2);
    // Only rows with a value exactly at `date` are listed. Dashed wallet lines get a swatch at 60%
    // alpha.
    for (const TrackerLine &line : selection.rows) {
        const std::optional<double> value = line.valueAt(date);
        if (!value)
            continue;
        auto *row = new QWidget(m_readout);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(6);
        rowLayout->addWidget(new ColourSwatch(ColourSwatch::Shape::Bar, QSize(12, 3),
                                              style::withAlpha(line.color, line.dashed ? 0.6 : 1.0), row));
        auto *label = views::plainLabel(line.label, row);
        label->setFont(caption2);
        rowLayout->addWidget(label);
        rowLayout->addSpacing(10);
        // The stretch pushes the amount to the right edge, and the spacing of 10 keeps a minimum
        // gap after the label.
        rowLayout->addStretch(1);
        auto *amount = views::plainLabel(common::formatAxisAmount(*value), row);
        amount->setFont(views::monospacedFont(style::TextStyle::Caption2));
        rowLayout->addWidget(amount);
        m_readoutLayout->addWidget(row);
    }
    if (selection.hiddenOwnerCount > 0) {
        auto *more = views::plainLabel(QStringLiteral("+%1 more").arg(selection.hiddenOwnerCount), m_readout);
        style::apply(more, style::TextStyle::Caption2, style::Level::Secondary);
        m_readoutLayout->addWidget(more);
    }
    // adjustSize brings sizeHint up to date, and placeSelection sizes the box from that hint.
    m_readout->adjustSize();
}

void TrackerChart::placeSelection()
{
    const QRectF plot = chart()->plotArea();
    // The plot area is empty before the first layout, and then there is no x to place the rule at.
    if (!m_selected || plot.isEmpty()) {
        m_rule->hide();
        m_readout->hide();
        return;
    }
    // Only the x of the selected date matters here; the rule spans the whole plot height.
    const qreal x = chart()->mapToPosition(QPointF(static_cast<double>(*m_selected), 0)).x();
    m_rule->setLine(x, plot.top(), x, plot.bottom());
    m_rule->show();
    // Centred over the rule and above the plot, pushed back inside the chart where it
    // would stick out.
    const QPoint top = mapFromScene(chart()->mapToScene(QPointF(x, plot.top())));
    const QSize size = m_readout->sizeHint();
    // The box is centred on the rule and clamped into the widget. For a 400-wide view and a
    // 120-wide box, a rule at x 30 gives -30, clamped to 0, and a rule at x 380 gives 320, clamped
    // to 280. The outer max keeps the upper bound from falling below zero when the box is wider
    // than the view.
    const int left = std::clamp(top.x() - size.width() / 2, 0, std::max(0, width() - size.width()));
    // The box sits 4 pixels above the plot top. Where there is no room, it is clamped to the top
    // edge and overlaps the plot.
    const int upper = std::clamp(top.y() - 4 - size.height(), 0, std::max(0, height() - size.height()));
    m_readout->setGeometry(QRect(QPoint(left, upper), size));
    m_readout->show();
    m_readout->raise();
}

QPoint TrackerChart::positionOf(qint64 date, double amount) const
{
    // Maps a value to chart coordinates, then to the scene, then to the view widget.
    return mapFromScene(chart()->mapToScene(chart()->mapToPosition(QPointF(static_cast<double>(date), amount))));
}

void TrackerChart::mouseMoveEvent(QMouseEvent *event)
{
    // The plot area is in chart coordinates, so the widget position is mapped through the scene
    // into the chart first.
    const QPointF inChart = chart()->mapFromScene(mapToScene(event->position().toPoint()));
    if (chart()->plotArea().contains(inChart))
        Q_EMIT pointerMoved(static_cast<qint64>(std::llround(chart()->mapToValue(inChart).x())));
    else
        Q_EMIT pointerLeft();
}

void TrackerChart::leaveEvent(QEvent *event)
{
    QChartView::leaveEvent(event);
    Q_EMIT pointerLeft();
}

void TrackerChart::resizeEvent(QResizeEvent *event)
{
    // The base class resizes the chart first, so placeSelection works with the new plot area.
    QChartView::resizeEvent(event);
    placeSelection();
}

} // namespace global

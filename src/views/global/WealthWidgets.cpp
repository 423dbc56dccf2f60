#include "views/global/WealthWidgets.h"

#include <QChart>
#include <QChartView>
#include <QEvent>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPieSeries>
#include <QPieSlice>
#include <QScrollArea>
#include <QVBoxLayout>

#include "common/NumberText.h"
#include "views/kit/ListParts.h"
#include "views/kit/PlainText.h"
#include "views/kit/Style.h"

namespace global {

namespace style = views::style;

QScrollArea *verticalScroll(QWidget *page, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(page);
    return scroll;
}

OneLineText::OneLineText(const QString &text, const QFont &font, QColor colour, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_colour(std::move(colour))
{
    setFont(font);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize OneLineText::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(m_text) + 2, fontMetrics().height()};
}

QSize OneLineText::minimumSizeHint() const
{
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")) + 2, fontMetrics().height()};
}

void OneLineText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(m_colour);
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     fontMetrics().elidedText(m_text, Qt::ElideRight, width()));
}

ColourSwatch::ColourSwatch(Shape shape, QSize size, QColor colour, QWidget *parent)
    : QWidget(parent)
    , m_shape(shape)
    , m_colour(std::move(colour))
{
    setFixedSize(size);
}

void ColourSwatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_colour);
    if (m_shape == Shape::Circle)
        painter.drawEllipse(QRectF(rect()));
    else
        painter.drawRect(rect());
}

WealthStatCard::WealthStatCard(const QString &label, QColor accent, QWidget *parent)
    : views::RoundedPanel(10, parent)
    , m_label(views::plainLabel(label, this))
    , m_value(views::plainLabel(QString(), this))
    , m_accent(std::move(accent))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(4);
    style::apply(m_label, style::TextStyle::Caption, style::Level::Secondary);
    m_value->setFont(views::monospacedFont(style::TextStyle::Title3, QFont::DemiBold));
    style::setForeground(m_value, m_accent);
    m_value->setMinimumWidth(1);
    layout->addWidget(m_label);
    layout->addWidget(m_value);
    setValue(0);
}

void WealthStatCard::setValue(double value)
{
    m_value->setText(common::compactNumber(value));
    fitValue();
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
    return m_value->font().pointSizeF() / views::monospacedFont(style::TextStyle::Title3, QFont::DemiBold).pointSizeF();
}

void WealthStatCard::resizeEvent(QResizeEvent *event)
{
    views::RoundedPanel::resizeEvent(event);
    fitValue();
}

// A narrow card shrinks the amount down to 60 % of its size before it would be cut.
void WealthStatCard::fitValue()
{
    QFont f = views::monospacedFont(style::TextStyle::Title3, QFont::DemiBold);
    const qreal full = f.pointSizeF();
    const int room = std::max(1, width() - 28);
    // Whole percents: a floating-point step of 0.05 never lands on 0.6 exactly.
    for (int percent = 100; percent >= 60; percent -= 5) {
        f.setPointSizeF(full * percent / 100.0);
        if (QFontMetrics(f).horizontalAdvance(m_value->text()) <= room)
            break;
    }
    m_value->setFont(f);
}

WealthDonut::WealthDonut(const QString &title, QWidget *parent)
    : views::RoundedPanel(12, parent)
    , m_title(views::plainLabel(title, this))
    , m_chart(new QChartView(this))
    , m_pie(new QPieSeries)
    , m_legend(new QWidget(this))
    , m_legendLayout(new QVBoxLayout(m_legend))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(14);
    style::apply(m_title, style::TextStyle::Headline);
    layout->addWidget(m_title);

    auto *chart = new QChart;
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    m_pie->setPieSize(0.95);
    m_pie->setHoleSize(0.95 * 0.52);
    chart->addSeries(m_pie);
    m_chart->setChart(chart);
    m_chart->setRenderHint(QPainter::Antialiasing);
    m_chart->setFixedHeight(320);
    m_chart->setStyleSheet(QStringLiteral("background: transparent"));
    m_chart->setFrameShape(QFrame::NoFrame);
    layout->addWidget(m_chart);

    m_legendLayout->setContentsMargins(0, 0, 0, 0);
    m_legendLayout->setSpacing(5);
    layout->addWidget(m_legend);
}

QString WealthDonut::title() const
{
    return m_title->text();
}

void WealthDonut::setSlices(const std::vector<WealthSlice> &slices)
{
    std::vector<WealthSlice> shown = visibleSlices(slices);
    // The same owners in the same order take their new amounts in place: the chart and
    // the legend are rebuilt only when the slices themselves come, go or move.
    const auto sameSlice = [](const WealthSlice &a, const WealthSlice &b) {
        return a.label == b.label && a.color == b.color;
    };
    const bool sameShape = m_built && m_amounts.size() == shown.size()
        && std::equal(shown.begin(), shown.end(), m_shown.begin(), m_shown.end(), sameSlice);
    if (!sameShape) {
        m_shown = std::move(shown);
        rebuild();
        return;
    }
    const QList<QPieSlice *> sectors = m_pie->slices();
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i].value == m_shown[i].value)
            continue;
        sectors.at(static_cast<qsizetype>(i))->setValue(shown[i].value);
        m_amounts[i]->setText(common::compactNumber(shown[i].value));
    }
    m_shown = std::move(shown);
}

void WealthDonut::changeEvent(QEvent *event)
{
    views::RoundedPanel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        rebuild();
}

void WealthDonut::rebuild()
{
    m_pie->clear();
    // The ring's gaps: each sector is outlined in the panel's own colour.
    const QColor gap = style::secondaryBackground(palette());
    for (const WealthSlice &slice : m_shown) {
        auto *sector = m_pie->append(slice.label, slice.value);
        sector->setBrush(slice.color);
        sector->setBorderColor(gap);
        sector->setBorderWidth(2);
        sector->setLabelVisible(false);
    }
    while (QLayoutItem *item = m_legendLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_amounts.clear();
    m_built = true;
    for (const WealthSlice &slice : m_shown) {
        auto *row = new QWidget(m_legend);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(8);
        rowLayout->addWidget(new ColourSwatch(ColourSwatch::Shape::Circle, QSize(9, 9), slice.color, row));
        rowLayout->addWidget(new OneLineText(slice.label, style::font(style::TextStyle::Caption),
                                             style::foreground(style::Level::Primary, palette()), row),
                             1);
        rowLayout->addSpacing(4);
        auto *amount = views::plainLabel(common::compactNumber(slice.value), row);
        amount->setFont(views::monospacedFont(style::TextStyle::Caption, QFont::Medium));
        style::setForeground(amount, style::foreground(style::Level::Secondary, palette()));
        rowLayout->addWidget(amount);
        m_amounts.push_back(amount);
        m_legendLayout->addWidget(row);
    }
    m_legend->setVisible(!m_shown.empty());
}

} // namespace global

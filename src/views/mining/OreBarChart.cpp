/*
 * Builds the mining summary's cards: a bar-chart card, a stat card and a contributor capsule, plus
 * the helpers that derive their category keys, axis maximum and colours. OreBarChart keeps the
 * last bars it was given and passes them to AnnotatedChart only when they differ. AnnotatedChart
 * loads the values in reverse into a QtCharts series whose axes are hidden, and keeps one scene
 * text item per bar for the name and one for the bar's text. It then fits the names to the width,
 * sets the chart's margins from them and places every text at positions mapped from the plot.
 * Because the margins decide where the plot starts, fitNames must run before placeTexts, and each
 * later move of the plot area re-places the texts.
 */
#include "views/mining/OreBarChart.h"

#include <algorithm>
#include <cmath>

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsSimpleTextItem>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QValueAxis>
#include <QVBoxLayout>

#include "views/industry/ListWidgets.h"
#include "views/kit/CardView.h"
#include "views/kit/FittedText.h"
#include "views/kit/Icons.h"
#include "views/kit/ImageLoader.h"
#include "views/kit/OwnerBadge.h"
#include "views/kit/Style.h"

namespace views {

using style::Level;
using style::TextStyle;

namespace {

// Room between an ore's name and its bar, and between a bar's end and its text.
constexpr int NameGap = 8;
constexpr int AnnotationGap = 6;
// The room the bars keep however long the names are, besides the figures' margin.
constexpr int LeastBarRoom = 120;
constexpr int FigureRoom = 70;

} // namespace

// The chart, with each ore's name before its bar and each bar's text after its end,
// both drawn here and re-placed whenever the plot area moves: QtCharts can only show
// a bar's raw value, and cuts a category label to "…" once its row is about 30 pixels
// or less, which every row of a chart of six ores is. Built once; new bars replace the
// values, names and texts of the series in place.
class AnnotatedChart final : public QChartView
{
public:
    AnnotatedChart(const QColor &from, const QColor &to, QWidget *parent)
        // Built around its chart: a chart handed in later would leave the view's first
        // one to no owner.
        : QChartView(new QChart, parent)
        , m_set(new QBarSet(QString()))
        , m_series(new QHorizontalBarSeries)
        , m_names(new QBarCategoryAxis)
        , m_values(new QValueAxis)
    {
        QChart *chart = this->chart();
        chart->legend()->hide();
        chart->setBackgroundVisible(false);
        // The right margin equals FigureRoom and leaves room for the bars' texts; the left margin
        // stays 0 until fitNames sets it from the names.
        chart->setMargins(QMargins(0, 0, 70, 0));
        chart->setBackgroundRoundness(0);

        // In ObjectMode the 0→1 span covers each bar's own box, so every bar runs from `from` at
        // its start to `to` at its end, whatever its length.
        QLinearGradient gradient(0, 0, 1, 0);
        gradient.setCoordinateMode(QGradient::ObjectMode);
        gradient.setColorAt(0, from);
        gradient.setColorAt(1, to);
        m_set->setBrush(gradient);
        m_set->setPen(Qt::NoPen);
        m_series->append(m_set);
        // Each bar fills 70% of its row's height, which leaves a gap between neighbouring rows.
        m_series->setBarWidth(0.7);
        chart->addSeries(m_series);

        m_names->setGridLineVisible(false);
        m_names->setLineVisible(false);
        m_names->setTitleText(QStringLiteral("Ore"));
        m_names->setTitleVisible(false);
        m_names->setLabelsVisible(false);
        // The axis still orders the rows and maps the rows to positions; only its drawing is
        // hidden, because the names are drawn as separate items.
        m_names->setVisible(false);
        chart->addAxis(m_names, Qt::AlignLeft);
        m_series->attachAxis(m_names);

        // Hidden, but the range that setBars gives it still scales the bars' lengths.
        m_values->setVisible(false);
        chart->addAxis(m_values, Qt::AlignBottom);
        m_series->attachAxis(m_values);

        setRenderHint(QPainter::Antialiasing);
        setFrameShape(QFrame::NoFrame);
        setStyleSheet(QStringLiteral("background: transparent"));
        // The texts sit in chart coordinates, so any move of the plot area, from a resize or a
        // margin change, must place them again.
        connect(chart, &QChart::plotAreaChanged, this, [this] { placeTexts(); });
    }

    void setBars(const std::vector<records::ChartBar> &bars, const QStringList &categories, double maximum)
    {
        // A category axis counts from the bottom; the rows go in last first so the first
        // row stands at the top.
        const auto count = static_cast<qsizetype>(bars.size());
        QList<qreal> values;
        QStringList bottomUp;
        values.reserve(count);
        bottomUp.reserve(count);
        // Example: bars A, B, C go in as C, B, A, so C takes row 0 at the bottom and A takes row 2
        // at the top.
        for (qsizetype i = count - 1; i >= 0; --i) {
            values << bars[static_cast<std::size_t>(i)].value;
            bottomUp << categories.at(i);
        }
        // With the same count, only the values that differ are replaced; otherwise the set is
        // emptied and refilled.
        if (m_set->count() == count) {
            for (qsizetype i = 0; i < count; ++i) {
                if (m_set->at(i) != values.at(i))
                    m_set->replace(i, values.at(i));
            }
        } else {
            m_set->remove(0, m_set->count());
            m_set->append(values);
        }
        if (m_names->categories() != bottomUp)
            m_names->setCategories(bottomUp);
        m_values->setRange(0, maximum);

        // Fonts and colours are set only on the items created here; the items kept from an earlier
        // call keep theirs.
        resizeTexts(m_annotations, bars.size(), style::font(TextStyle::Caption2),
                    style::foreground(Level::Secondary, palette()));
        resizeTexts(m_labels, bars.size(), style::font(TextStyle::Caption), style::foreground(Level::Primary, palette()));
        // These stay in the caller's top-down order; the labels get their text in fitNames, not
        // here.
        m_barValues.clear();
        m_barNames.clear();
        for (std::size_t i = 0; i < bars.size(); ++i) {
            m_annotations[i]->setText(bars[i].annotation);
            m_barValues.push_back(bars[i].value);
            m_barNames << bars[i].name;
        }
        fitNames();
    }

    // In bar order, top first.
    [[nodiscard]] QStringList annotations() const
    {
        QStringList texts;
        for (const auto *text : m_annotations)
            texts << text->text();
        return texts;
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QChartView::resizeEvent(event);
        // A new width changes how much room the names may take.
        fitNames();
    }

private:
    void resizeTexts(std::vector<QGraphicsSimpleTextItem *> &texts, std::size_t count, const QFont &font,
                     const QColor &colour)
    {
        while (texts.size() > count) {
            // The items were created with the chart as their parent item; deleting one also
            // removes it from the scene.
            delete texts.back();
            texts.pop_back();
        }
        while (texts.size() < count) {
            auto *text = new QGraphicsSimpleTextItem(chart());
            text->setFont(font);
            text->setBrush(colour);
            texts.push_back(text);
        }
    }

    // The names take the room of the longest as far as the bars keep their least room;
    // longer ones are cut at the end. The plot starts after them.
    void fitNames()
    {
        if (m_labels.empty())
            return;
        // Every label is created with the same Caption font, so the first label's metrics measure
        // every name.
        const QFontMetrics metrics(m_labels.front()->font());
        int widest = 0;
        for (const QString &name : std::as_const(m_barNames))
            widest = std::max(widest, metrics.horizontalAdvance(name));
        // Example: at width 400 with a widest name of 250 px, the cap is 400 − 70 − 8 − 120 = 202,
        // so room is 202 and longer names are elided. On a narrow view the cap is clamped to 0.
        const int room = std::max(0, std::min(widest, width() - FigureRoom - NameGap - LeastBarRoom));
        for (std::size_t i = 0; i < m_labels.size(); ++i) {
            const QString &name = m_barNames.at(static_cast<qsizetype>(i));
            // Cut only what does not fit: eliding to a name's own rounded width can cut it.
            m_labels[i]->setText(metrics.horizontalAdvance(name) <= room
                                     ? name
                                     : metrics.elidedText(name, Qt::ElideRight, room));
        }
        // The plot starts NameGap after the names' room, and FigureRoom stays free on the right
        // for the texts.
        const QMargins margins(room + NameGap, 0, FigureRoom, 0);
        // Setting the margins only when they differ avoids moving the plot for nothing. placeTexts
        // is still called below, because unchanged margins trigger no move.
        if (chart()->margins() != margins)
            chart()->setMargins(margins);
        placeTexts();
    }

    void placeTexts()
    {
        // The plot area may move while new bars are being handed in.
        const std::size_t count = m_barValues.size();
        // Inside setBars the item vectors are resized before the value list is refilled, so the
        // sizes can briefly disagree.
        if (m_annotations.size() != count || m_labels.size() != count)
            return;
        for (std::size_t i = 0; i < count; ++i) {
            // Bar i was loaded at position count − 1 − i; with count 3, bar 0 maps to row 2, the
            // top row.
            const double row = static_cast<double>(count - 1 - i);
            // (value, row) maps to the middle of the bar's end; the text starts AnnotationGap past
            // it and is centred on that point.
            const QPointF end = chart()->mapToPosition(QPointF(m_barValues[i], row), m_series);
            const QRectF box = m_annotations[i]->boundingRect();
            m_annotations[i]->setPos(end.x() + AnnotationGap, end.y() - box.height() / 2);
            const QPointF start = chart()->mapToPosition(QPointF(0, row), m_series);
            const QRectF name = m_labels[i]->boundingRect();
            // The name's right edge stops NameGap before the bar's zero point.
            m_labels[i]->setPos(start.x() - NameGap - name.width(), start.y() - name.height() / 2);
        }
    }

    QBarSet *m_set;
    QHorizontalBarSeries *m_series;
    QBarCategoryAxis *m_names;
    QValueAxis *m_values;
    std::vector<QGraphicsSimpleTextItem *> m_annotations;
    std::vector<QGraphicsSimpleTextItem *> m_labels;
    std::vector<double> m_barValues;
    QStringList m_barNames;
};

QLabel *capsCaption(const QString &text, style::TextStyle textStyle, QFont::Weight weight, QWidget *parent)
{
    QLabel *label = styledText(text.toUpper(), textStyle, Level::Secondary, parent, weight);
    QFont font = label->font();
    // Adds 0.5 px between letters, whatever the font size.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    label->setFont(font);
    return label;
}

QStringList chartCategories(const std::vector<records::ChartBar> &bars)
{
    QStringList keys;
    for (const auto &bar : bars) {
        QString key = bar.name;
        // Example: three bars named "Unknown" give "Unknown", then "Unknown" plus one zero-width
        // space, then plus two. The loop keeps appending while the key still collides with an
        // earlier one.
        while (keys.contains(key))
            key += QChar(0x200B);
        keys << key;
    }
    return keys;
}

double chartAxisMaximum(const std::vector<records::ChartBar> &bars)
{
    double maximum = 0;
    for (const auto &bar : bars) {
        // NaN and infinite values are skipped, and negative values never raise the maximum.
        // Example: {3.5, NaN, 2} gives 3.5, while an empty list gives 1.
        if (std::isfinite(bar.value))
            maximum = std::max(maximum, bar.value);
    }
    return std::max(maximum, 1.0);
}

QColor badgeColor(int index)
{
    constexpr double GoldenRatioConjugate = 0.6180339887498949;
    // Only the fractional part of the product is used as the hue. Example: index 1 gives 0.618,
    // index 2 gives 1.236 → 0.236, index 3 gives 1.854 → 0.854.
    const double turns = static_cast<double>(index) * GoldenRatioConjugate;
    return QColor::fromHsvF(static_cast<float>(turns - std::floor(turns)), 0.6f, 0.85f);
}

OreBarChart::OreBarChart(const QString &label, const std::vector<records::ChartBar> &bars, const QColor &from,
                         const QColor &to, bool loading, QWidget *parent)
    : QWidget(parent)
    , m_spinner(new BusySpinner(12, this))
    , m_chart(new AnnotatedChart(from, to, this))
    , m_scroll(new QScrollArea(this))
{
    setObjectName(QStringLiteral("oreBarChart"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    auto *header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(capsCaption(label, TextStyle::Caption, QFont::DemiBold, this));
    header->addWidget(m_spinner);
    header->addStretch(1);
    column->addLayout(header);

    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The chart follows the area's width; both heights are fixed in setBars.
    m_scroll->setWidgetResizable(true);
    m_scroll->setWidget(m_chart);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(m_scroll);
    // m_filled is still false here, so this first call always fills the chart, even with no bars.
    setBars(bars, loading);
}

void OreBarChart::setBars(const std::vector<records::ChartBar> &bars, bool loading)
{
    // The loading state is updated before the early return below, so a change in loading alone
    // always shows.
    m_loading = loading;
    m_spinner->setSpinning(loading);
    // The two-range form also compares the lengths. NaN never equals itself, so two NaN values are
    // treated as equal here.
    const bool same = std::equal(bars.begin(), bars.end(), m_bars.begin(), m_bars.end(),
                                 [](const records::ChartBar &a, const records::ChartBar &b) {
                                     return a.name == b.name && a.annotation == b.annotation
                                         && (a.value == b.value || (std::isnan(a.value) && std::isnan(b.value)));
                                 });
    // m_bars starts empty, so without m_filled a first call with no bars would count as unchanged.
    if (same && m_filled)
        return;
    m_filled = true;
    m_bars = bars;
    m_categories = chartCategories(bars);
    m_axisMaximum = chartAxisMaximum(bars);
    m_chart->setBars(bars, m_categories, m_axisMaximum);
    const int height = records::chartHeight(static_cast<int>(bars.size()));
    m_chart->setFixedHeight(height);
    // The chart is sized for all its rows, but the scroll area is capped at ChartViewportLimit.
    m_scroll->setFixedHeight(std::min(height, records::ChartViewportLimit));
}

QStringList OreBarChart::annotations() const
{
    return m_chart->annotations();
}

void OreBarChart::paintEvent(QPaintEvent *)
{
    paintPanel(this, 10);
}

StatCard::StatCard(const QString &label, const QString &value, QWidget *parent)
    : QWidget(parent)
    , m_label(capsCaption(label, TextStyle::Caption2, QFont::DemiBold, this))
    , m_value(value)
{
    setObjectName(QStringLiteral("statCard"));
    setMinimumWidth(10);
    const QFont valueFont = style::font(TextStyle::Title3, QFont::Bold);
    // Adds up the layout used by paintEvent: 12 px padding, the caption, a 4 px gap, the value's
    // line and 12 px padding.
    setMinimumHeight(12 + m_label->sizeHint().height() + 4 + QFontMetrics(valueFont).height() + 12);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_label->move(12, 12);
    // The value, not the caption, is what assistive tools read for the card.
    setAccessibleName(value);
}

void StatCard::setContent(const QString &label, const QString &value)
{
    // The caption is stored upper-cased, so the new label is compared in that form; if nothing
    // changed, no repaint happens.
    const QString caption = label.toUpper();
    if (caption == m_label->text() && value == m_value)
        return;
    m_label->setText(caption);
    m_value = value;
    setAccessibleName(value);
    update();
}

QString StatCard::label() const
{
    return m_label->text();
}

void StatCard::paintEvent(QPaintEvent *)
{
    paintPanel(this, 10);
    QPainter painter(this);
    // The caption is not in a layout, so its width follows the card's width on each paint, with 12
    // px padding on each side.
    m_label->resize(width() - 24, m_label->sizeHint().height());
    // One line always: the value shrinks before it is cut short.
    const int available = width() - 24;
    const FittedLine line = fitLine(m_value, style::font(TextStyle::Title3, QFont::Bold), available, CardAmountSmallest);
    painter.setFont(line.font);
    painter.setPen(style::foreground(Level::Primary, palette()));
    const int top = 12 + m_label->height() + 4;
    painter.drawText(QRect(12, top, available, QFontMetrics(line.font).height()), Qt::AlignLeft | Qt::AlignVCenter,
                     line.text);
}

CharacterMiningBadge::CharacterMiningBadge(ImageLoader *images, records::EVECharacter character, const QColor &colour,
                                           QWidget *parent)
    : QWidget(parent)
    , m_images(images)
    , m_character(std::move(character))
    , m_colour(colour)
{
    setFont(style::font(TextStyle::Caption2, QFont::DemiBold));
    setAccessibleName(m_character.name);
    if (m_images)
        connect(m_images, &ImageLoader::imageReady, this, [this](const QUrl &url) {
            // Any image the loader finishes triggers this check; only this character's portrait
            // causes a repaint.
            if (url == m_character.portraitURL())
                update();
        });
}

QSize CharacterMiningBadge::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Width is 8 px padding, a 16 px portrait, a 5 px gap, the name and 8 px padding; height fits
    // the taller of the portrait and the text, plus 8.
    return {8 + 16 + 5 + metrics.horizontalAdvance(m_character.name) + 8, std::max(16, metrics.height()) + 8};
}

void CharacterMiningBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 0.25 px inset keeps the half-width of the 0.5 px pen inside the widget. A radius of half
    // the height makes the ends fully round.
    const QRectF capsule = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    painter.setBrush(style::withAlpha(m_colour, 0.15));
    painter.setPen(QPen(style::withAlpha(m_colour, 0.35), 0.5));
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    OwnerBadge::paintPicture(painter, QRect(8, (height() - 16) / 2, 16, 16), m_character.portraitURL(), m_images,
                             m_colour);
    painter.setPen(style::foreground(Level::Primary, palette()));
    painter.drawText(QRect(8 + 16 + 5, 0, width() - 8 - 16 - 5, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     m_character.name);
}

} // namespace views

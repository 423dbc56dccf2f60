#include "views/global/GlobalTrackerTab.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "common/Observation.h"
#include "views/global/GlobalOwners.h"
#include "views/global/TrackerChart.h"
#include "views/global/WealthWidgets.h"
#include "views/kit/CardView.h"
#include "views/kit/EmptyStatePanel.h"
#include "views/kit/FilterControls.h"
#include "views/kit/Icons.h"
#include "views/kit/PlainText.h"
#include "views/kit/Style.h"

namespace global {

namespace {

namespace style = views::style;

QStringList rangeTitles()
{
    QStringList titles;
    for (records::TrackerRange range : records::allTrackerRanges)
        titles << records::trackerRangeText(range);
    return titles;
}

int rangeIndex(records::TrackerRange range)
{
    const auto &all = records::allTrackerRanges;
    return static_cast<int>(std::find(all.begin(), all.end(), range) - all.begin());
}

QLabel *pickerLabel(const QString &text, QWidget *parent)
{
    auto *label = views::plainLabel(text, parent);
    style::apply(label, style::TextStyle::Body);
    return label;
}

QWidget *keyRow(QWidget *swatch, const QString &text, const QFont &font, const QColor &colour, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(swatch);
    layout->addWidget(new OneLineText(text, font, colour, row), 1);
    return row;
}

QWidget *symbolRow(const QString &symbol, const QString &text, QWidget *parent)
{
    const QColor secondary = style::foreground(style::Level::Secondary, parent->palette());
    auto *icon = new QLabel(parent);
    icon->setPixmap(views::icons::tinted(symbol, 12, secondary, parent->devicePixelRatioF()));
    return keyRow(icon, text, style::font(style::TextStyle::Caption2), secondary, parent);
}

} // namespace

GlobalTrackerTab::GlobalTrackerTab(app::AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_viewPicker(new QComboBox)
    , m_rangePicker(new views::SegmentedControl(QStringLiteral("Range"), rangeTitles(), rangeIndex(m_range)))
    , m_content(new QStackedWidget)
    , m_chart(new TrackerChart)
    , m_legend(new QWidget)
    , m_legendLayout(new QVBoxLayout(m_legend))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);

    auto *viewRow = new QHBoxLayout;
    viewRow->setSpacing(8);
    viewRow->addWidget(pickerLabel(QStringLiteral("View"), page));
    m_viewPicker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    viewRow->addWidget(m_viewPicker);
    viewRow->addStretch(1);
    column->addLayout(viewRow);
    auto *rangeRow = new QHBoxLayout;
    rangeRow->addWidget(m_rangePicker);
    rangeRow->addStretch(1);
    column->addLayout(rangeRow);

    auto *empty = new QWidget;
    auto *emptyLayout = new QVBoxLayout(empty);
    emptyLayout->setContentsMargins(0, 60, 0, 60);
    emptyLayout->addWidget(new views::EmptyStatePanel(QStringLiteral("chart.xyaxis.line"),
                                                      QStringLiteral("No wealth history yet"),
                                                      QStringLiteral("It builds up as you use the app.")));
    auto *charted = new QWidget;
    auto *chartedLayout = new QVBoxLayout(charted);
    chartedLayout->setContentsMargins(0, 0, 0, 0);
    chartedLayout->setSpacing(16);
    chartedLayout->addWidget(m_chart);
    m_legendLayout->setContentsMargins(0, 0, 0, 0);
    m_legendLayout->setSpacing(6);
    chartedLayout->addWidget(m_legend);
    chartedLayout->addStretch(1);
    m_content->addWidget(empty);
    m_content->addWidget(charted);
    column->addWidget(m_content);
    column->addStretch(1);
    outer->addWidget(verticalScroll(page, this));

    connect(m_rangePicker, &views::SegmentedControl::selectedChanged, this, [this](int index) {
        if (index >= 0 && index < static_cast<int>(records::allTrackerRanges.size()))
            setRange(records::allTrackerRanges[static_cast<std::size_t>(index)]);
    });
    connect(m_viewPicker, &QComboBox::activated, this, [this](int index) {
        const std::vector<TrackerViewChoice> choices = trackerViewChoices(m_figures.owners);
        if (index >= 0 && index < static_cast<int>(choices.size()))
            setGrouping(choices[static_cast<std::size_t>(index)].grouping);
    });
    connect(m_chart, &TrackerChart::pointerMoved, this, &GlobalTrackerTab::pointAt);
    connect(m_chart, &TrackerChart::pointerLeft, this, &GlobalTrackerTab::clearPointer);

    m_observer = std::make_unique<views::ScreenObserver>(this, [this] { render(); });
}

GlobalTrackerTab::~GlobalTrackerTab() = default;

void GlobalTrackerTab::setRange(records::TrackerRange range)
{
    if (range == m_range)
        return;
    m_range = range;
    m_rangePicker->setSelected(rangeIndex(range));
    m_observer->renderNow();
}

void GlobalTrackerTab::setGrouping(const TrackerGrouping &grouping)
{
    if (grouping == m_grouping)
        return;
    m_grouping = grouping;
    m_observer->renderNow();
}

bool GlobalTrackerTab::showsEmptyState() const
{
    return m_content->currentIndex() == 0;
}

void GlobalTrackerTab::hideEvent(QHideEvent *event)
{
    // The clock moves while the tab is away, the range's start with it: the next
    // showing renders afresh.
    m_observer->markStale();
    QWidget::hideEvent(event);
}

void GlobalTrackerTab::render()
{
    ++m_historyReads;
    m_figures = trackerFigures(m_state.wealthHistory(m_range), m_grouping, style::named(style::Named::Green),
                               style::named(style::Named::Blue));
    rebuildViewPicker();
    m_content->setCurrentIndex(m_figures.history.empty() ? 0 : 1);
    m_chart->setLines(m_figures.lines);
    rebuildLegend();
    showSelection();
}

void GlobalTrackerTab::rebuildViewPicker()
{
    const std::vector<TrackerViewChoice> choices = trackerViewChoices(m_figures.owners);
    const QSignalBlocker quiet(m_viewPicker);
    m_viewPicker->clear();
    int current = -1; // an owner gone from this range keeps its choice, shown as none
    for (std::size_t i = 0; i < choices.size(); ++i) {
        m_viewPicker->addItem(choices[i].title);
        if (choices[i].grouping == m_grouping)
            current = static_cast<int>(i);
    }
    m_viewPicker->setCurrentIndex(current);
}

void GlobalTrackerTab::rebuildLegend()
{
    while (QLayoutItem *item = m_legendLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QFont caption = style::font(style::TextStyle::Caption);
    const QColor primary = style::foreground(style::Level::Primary, palette());
    if (m_grouping.kind != TrackerGrouping::Kind::PerOwner) {
        m_legendLayout->addWidget(keyRow(new ColourSwatch(ColourSwatch::Shape::Bar, QSize(16, 3),
                                                          style::named(style::Named::Green)),
                                         QStringLiteral("Assets"), caption, primary, m_legend));
        m_legendLayout->addWidget(keyRow(new ColourSwatch(ColourSwatch::Shape::Bar, QSize(16, 3),
                                                          style::withAlpha(style::named(style::Named::Blue), 0.6)),
                                         QStringLiteral("Wallet"), caption, primary, m_legend));
        return;
    }
    auto *owners = new QWidget;
    auto *ownerLayout = new QVBoxLayout(owners);
    ownerLayout->setContentsMargins(0, 0, 0, 0);
    ownerLayout->setSpacing(6);
    for (std::size_t i = 0; i < m_figures.owners.size(); ++i)
        ownerLayout->addWidget(keyRow(new ColourSwatch(ColourSwatch::Shape::Circle, QSize(10, 10), ownerColor(i)),
                                      m_figures.owners[i].name, caption, primary, owners));
    if (trackerLegendScrolls(m_figures.owners.size())) {
        QScrollArea *scroll = verticalScroll(owners);
        scroll->setObjectName(QStringLiteral("ownerKeyScroll"));
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        scroll->setFixedHeight(160);
        m_legendLayout->addWidget(scroll);
    } else {
        m_legendLayout->addWidget(owners);
    }
    m_legendLayout->addSpacing(2);
    m_legendLayout->addWidget(views::divider(Qt::Horizontal, m_legend));
    m_legendLayout->addSpacing(2);
    auto *styles = new QWidget;
    auto *styleLayout = new QVBoxLayout(styles);
    styleLayout->setContentsMargins(0, 0, 0, 0);
    styleLayout->setSpacing(4);
    styleLayout->addWidget(symbolRow(QStringLiteral("minus"), QStringLiteral("Solid = assets"), styles));
    styleLayout->addWidget(symbolRow(QStringLiteral("ellipsis"), QStringLiteral("Dashed = wallet"), styles));
    m_legendLayout->addWidget(styles);
}

void GlobalTrackerTab::pointAt(qint64 moment)
{
    const std::optional<qint64> date = nearestTrackerDate(m_figures.dates, moment);
    if (date == m_selected)
        return;
    m_selected = date;
    showSelection();
}

void GlobalTrackerTab::clearPointer()
{
    if (!m_selected)
        return;
    m_selected.reset();
    showSelection();
}

void GlobalTrackerTab::showSelection()
{
    if (!m_selected) {
        m_chart->setSelection(std::nullopt, {});
        return;
    }
    m_chart->setSelection(m_selected, trackerSelection(m_figures.lines, m_grouping, m_figures.owners, *m_selected));
}

} // namespace global

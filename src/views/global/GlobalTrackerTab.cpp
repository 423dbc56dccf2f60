/*
 * Shows the wealth history as a chart, with a view picker and a range picker above it and an
 * empty-state page in its place when the derived figures hold no history. The screen observer
 * calls render, which starts an asynchronous read of the history for the current range. Only the
 * newest read's result is kept in m_history and passed to showHistory. showHistory derives the
 * figures for the current grouping and refreshes the view picker, the page shown, the chart lines,
 * the legend and the selection, so a grouping change regroups without reading again. Pointer
 * movement only looks up the nearest date in figures already derived.
 */
#include "views/global/GlobalTrackerTab.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

#include "app/AppState.h"
#include "app/WealthHistory.h"
#include "common/Observation.h"
#include "views/global/GlobalOwners.h"
#include "views/global/TrackerChart.h"
#include "views/global/WealthWidgets.h"
#include "views/kit/CardView.h"
#include "views/kit/EmptyStatePanel.h"
#include "views/kit/FilterControls.h"
#include "views/kit/FittedText.h"
#include "views/kit/Icons.h"
#include "views/kit/PlainText.h"
#include "views/kit/ScreenObserver.h"
#include "views/kit/Style.h"

namespace global {

namespace {

namespace style = views::style;

// Titles follow the order of records::allTrackerRanges, so a segment's index equals its range's
// position in that list; rangeIndex and the picker's handler rely on this.
QStringList rangeTitles()
{
    QStringList titles;
    for (records::TrackerRange range : records::allTrackerRanges)
        titles << records::trackerRangeText(range);
    return titles;
}

// Position of range in allTrackerRanges; a range missing from the list gives the list's size,
// which is past the last segment.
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

// Both keys share the caption font and spacing and differ only in swatch shape and size: bars 16
// by 3 for the totals key, circles 10 by 10 for the owners key.
LegendList::Look keyLook(ColourSwatch::Shape shape, QSize swatch)
{
    return {shape, swatch, 6, 0, 6, style::font(style::TextStyle::Caption), {}};
}

// The swatch keeps its own size while the text takes all the remaining width (stretch 1).
QWidget *keyRow(QWidget *swatch, const QString &text, const QFont &font, const QColor &colour, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(swatch);
    auto *label = new views::FittedText(1, Qt::AlignLeft, row);
    label->setFont(font);
    views::setLabelColour(label, colour);
    label->setText(text);
    layout->addWidget(label, 1);
    return row;
}

// Icon and text take the palette's secondary colour as it is when the row is built, which is why
// changeEvent rebuilds these rows when the palette changes.
QWidget *symbolRow(const QString &symbol, const QString &text, QWidget *parent)
{
    const QColor secondary = style::foreground(style::Level::Secondary, parent->palette());
    auto *icon = new QLabel(parent);
    icon->setPixmap(views::icons::tinted(symbol, 12, secondary, parent->devicePixelRatioF()));
    return keyRow(icon, text, style::font(style::TextStyle::Caption2), secondary, parent);
}

} // namespace

// The range picker is built from m_range in the initializer list; this works because m_range is
// declared before m_rangePicker and already holds Month at that point.
GlobalTrackerTab::GlobalTrackerTab(app::AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_viewPicker(new QComboBox)
    , m_rangePicker(new views::SegmentedControl(QStringLiteral("Range"), rangeTitles(), rangeIndex(m_range)))
    , m_content(new QStackedWidget)
    , m_chart(new TrackerChart)
    , m_legend(new QWidget)
    , m_totalsKey(new LegendList(keyLook(ColourSwatch::Shape::Bar, QSize(16, 3))))
    , m_ownersPart(new QWidget)
    , m_ownersHolder(new QVBoxLayout)
    , m_ownerKey(new LegendList(keyLook(ColourSwatch::Shape::Circle, QSize(10, 10))))
    , m_styleKey(new QWidget)
{
    // Pickers, chart and legend sit on one page inside a vertical scroll area, so they scroll
    // together when the tab is too short.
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

    // Page 0 of m_content is this empty state and page 1 the chart with its legend; showHistory
    // and showsEmptyState depend on this addWidget order.
    auto *empty = new QWidget;
    auto *emptyLayout = new QVBoxLayout(empty);
    emptyLayout->setContentsMargins(0, 60, 0, 60);
    emptyLayout->addWidget(new views::EmptyStatePanel(QStringLiteral("chart.xyaxis.line"),
                                                      QStringLiteral("No wealth history yet"),
                                                      QStringLiteral("It builds up as you use the app.")));
    emptyLayout->addStretch(1);
    auto *charted = new QWidget;
    auto *chartedLayout = new QVBoxLayout(charted);
    chartedLayout->setContentsMargins(0, 0, 0, 0);
    chartedLayout->setSpacing(16);
    // The chart takes the height the pickers and the legend leave.
    chartedLayout->addWidget(m_chart, 1);
    auto *legendLayout = new QVBoxLayout(m_legend);
    legendLayout->setContentsMargins(0, 0, 0, 0);
    legendLayout->setSpacing(0);
    m_totalsKey->setLines({{QStringLiteral("Assets"), style::named(style::Named::Green), {}},
                           {QStringLiteral("Wallet"), style::withAlpha(style::named(style::Named::Blue), 0.6), {}}});
    legendLayout->addWidget(m_totalsKey);
    auto *ownersLayout = new QVBoxLayout(m_ownersPart);
    ownersLayout->setContentsMargins(0, 0, 0, 0);
    ownersLayout->setSpacing(6);
    m_ownerKey->setObjectName(QStringLiteral("ownerKey"));
    m_ownersHolder->setContentsMargins(0, 0, 0, 0);
    // The owners' key always sits inside this scroll area; updateLegend changes only the area's
    // height and scroll-bar policy.
    m_ownerScroll = verticalScroll(m_ownerKey);
    m_ownerScroll->setObjectName(QStringLiteral("ownerKeyScroll"));
    m_ownersHolder->addWidget(m_ownerScroll);
    ownersLayout->addLayout(m_ownersHolder);
    ownersLayout->addSpacing(2);
    ownersLayout->addWidget(views::divider(Qt::Horizontal, m_ownersPart));
    ownersLayout->addSpacing(2);
    auto *styleLayout = new QVBoxLayout(m_styleKey);
    styleLayout->setContentsMargins(0, 0, 0, 0);
    styleLayout->setSpacing(4);
    // fillStyleKey needs m_styleKey's layout, so it can only run after styleLayout is created.
    fillStyleKey();
    ownersLayout->addWidget(m_styleKey);
    legendLayout->addWidget(m_ownersPart);
    chartedLayout->addWidget(m_legend);
    m_content->addWidget(empty);
    m_content->addWidget(charted);
    column->addWidget(m_content, 1);
    outer->addWidget(verticalScroll(page, this));

    // Indexes outside allTrackerRanges, such as -1 for no segment, are ignored.
    connect(m_rangePicker, &views::SegmentedControl::selectedChanged, this, [this](int index) {
        if (index >= 0 && index < static_cast<int>(records::allTrackerRanges.size()))
            setRange(records::allTrackerRanges[static_cast<std::size_t>(index)]);
    });
    // The choices are rebuilt from the same owners that rebuildViewPicker listed, so the activated
    // index maps to the grouping whose title it shows.
    connect(m_viewPicker, &QComboBox::activated, this, [this](int index) {
        const std::vector<TrackerViewChoice> choices = trackerViewChoices(m_figures.owners);
        if (index >= 0 && index < static_cast<int>(choices.size()))
            setGrouping(choices[static_cast<std::size_t>(index)].grouping);
    });
    connect(m_chart, &TrackerChart::pointerMoved, this, &GlobalTrackerTab::pointAt);
    connect(m_chart, &TrackerChart::pointerLeft, this, &GlobalTrackerTab::clearPointer);

    // render is the observer's only callback; setRange asks for it at once through renderNow, and
    // hideEvent marks it due through markStale.
    m_observer = std::make_unique<views::ScreenObserver>(this, [this] { render(); });
}

GlobalTrackerTab::~GlobalTrackerTab() = default;

void GlobalTrackerTab::setRange(records::TrackerRange range)
{
    // An unchanged range neither reads again nor touches the picker, so if setSelected signals
    // back into this method, this check ends the loop.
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
    // The same history, grouped anew.
    showHistory();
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
    // m_historyReads counts every read. m_reading numbers this read so that an older read
    // finishing late can be told apart.
    ++m_historyReads;
    const quint64 reading = ++m_reading;
    // While the database writes (a refresh stores every character's lists), the
    // history is read behind those writes and the chart keeps its figures meanwhile.
    QCoro::connect(app::readWealthHistory(m_state, m_range), this,
                   [this, reading](std::vector<records::WealthPoint> history) {
                       // Example: reads 3 and 4 are pending and 4 lands first, setting m_shown to
                       // 4; when 3 lands, 3 differs from m_reading 4 and its history is dropped.
                       if (reading != m_reading)
                           return;
                       m_shown = reading;
                       m_history = std::move(history);
                       showHistory();
                   });
}

void GlobalTrackerTab::showHistory()
{
    // Works from the stored m_history, so it serves both a new read and a grouping change; green
    // and blue are the same colours the totals key shows.
    m_figures = trackerFigures(m_history, m_grouping, style::named(style::Named::Green),
                               style::named(style::Named::Blue));
    // The owners, and so the view choices, can change with each history, so the picker is rebuilt
    // every time.
    rebuildViewPicker();
    // Index 0 is the empty-state page, index 1 the chart page.
    m_content->setCurrentIndex(m_figures.history.empty() ? 0 : 1);
    m_chart->setLines(m_figures.lines);
    updateLegend();
    // A selected date is kept across new figures, and its values are looked up again in the new
    // lines.
    showSelection();
}

void GlobalTrackerTab::rebuildViewPicker()
{
    const std::vector<TrackerViewChoice> choices = trackerViewChoices(m_figures.owners);
    QStringList titles;
    int current = -1; // an owner gone from this range keeps its choice, shown as none
    for (std::size_t i = 0; i < choices.size(); ++i) {
        titles << choices[i].title;
        if (choices[i].grouping == m_grouping)
            current = static_cast<int>(i);
    }
    // Blocks the picker's signals while its items and index change, so clearing and re-selecting
    // reach no connected slot.
    const QSignalBlocker quiet(m_viewPicker);
    // The same choices keep their items, and an open menu stays open.
    if (titles != m_viewTitles) {
        m_viewPicker->clear();
        m_viewPicker->addItems(titles);
        m_viewTitles = std::move(titles);
    }
    // current stays -1 when the grouping is not among the choices, which leaves the picker showing
    // no item.
    m_viewPicker->setCurrentIndex(current);
}

void GlobalTrackerTab::updateLegend()
{
    // A per-owner grouping shows the owners' key and the line-style key; any other grouping shows
    // only the assets and wallet key.
    const bool perOwner = m_grouping.kind == TrackerGrouping::Kind::PerOwner;
    m_totalsKey->setVisible(!perOwner);
    m_ownersPart->setVisible(perOwner);
    std::vector<LegendList::Line> lines;
    lines.reserve(m_figures.owners.size());
    // Each owner's colour is picked by its position in the figures' owner list.
    for (std::size_t i = 0; i < m_figures.owners.size(); ++i)
        lines.push_back({m_figures.owners[i].name, ownerColor(i), {}});
    m_ownerKey->setLines(std::move(lines));
    // The key stays in its scroll area: below nine owners the area is as high as the
    // key and shows no bar; from nine it is capped and scrolls. Its place survives.
    const bool scrolls = trackerLegendScrolls(m_figures.owners.size());
    m_ownerScroll->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // Below the threshold the area is exactly as tall as the key, so no bar and no spare space
    // shows; from the threshold on the height is held at 160 and the rest scrolls.
    m_ownerScroll->setFixedHeight(scrolls ? 160 : m_ownerKey->sizeHint().height());
}

void GlobalTrackerTab::fillStyleKey()
{
    // Returns without doing anything if called before m_styleKey has its layout.
    auto *layout = static_cast<QVBoxLayout *>(m_styleKey->layout());
    if (!layout)
        return;
    // Deletes the previous rows and their widgets so that a rebuild replaces the pair instead of
    // adding a second one.
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    layout->addWidget(symbolRow(QStringLiteral("minus"), QStringLiteral("Solid = assets"), m_styleKey));
    layout->addWidget(symbolRow(QStringLiteral("ellipsis"), QStringLiteral("Dashed = wallet"), m_styleKey));
}

void GlobalTrackerTab::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The line styles' key is tinted in the palette's secondary colour.
    if (event->type() == QEvent::PaletteChange)
        fillStyleKey();
}

void GlobalTrackerTab::pointAt(qint64 moment)
{
    // Looks only at the dates in the derived figures, so hovering never reads the history; if the
    // nearest date is unchanged, nothing is redrawn.
    const std::optional<qint64> date = nearestTrackerDate(m_figures.dates, moment);
    if (date == m_selected)
        return;
    m_selected = date;
    showSelection();
}

void GlobalTrackerTab::clearPointer()
{
    // Leaving the chart when nothing is selected does nothing.
    if (!m_selected)
        return;
    m_selected.reset();
    showSelection();
}

void GlobalTrackerTab::showSelection()
{
    if (!m_selected) {
        // With no selected date, the chart's selection is cleared and given an empty set of
        // values.
        m_chart->setSelection(std::nullopt, {});
        return;
    }
    m_chart->setSelection(m_selected, trackerSelection(m_figures.lines, m_grouping, m_figures.owners, *m_selected));
}

} // namespace global

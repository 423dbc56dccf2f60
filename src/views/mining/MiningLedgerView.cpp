/*
 * Builds the mining screen on top of CharacterListScreen: a bar with the mode button, the
 * time-range menu and a spinner, above a stack of three pages (nothing in range, the day-grouped
 * ledger list, the summary). renderAlways follows the shown character's line count through
 * MiningPriceTrigger and asks for ore prices when the trigger reports a change; setShowSummary
 * does the same when the mode flips. renderContent filters the character's lines by the range and
 * the state's clock, then picks a page. The ledger list is regrouped only when the filtered lines
 * differ from the ones it already holds, and each regroup keeps the top row where it was.
 * LedgerRowDelegate paints rows and caches one height per kind of row.
 */
#include "views/mining/MiningLedgerView.h"

#include <array>

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "common/Observation.h"
#include "platform/Clock.h"
#include "views/industry/ListWidgets.h"
#include "views/kit/CardView.h"
#include "views/kit/EmptyStatePanel.h"
#include "views/kit/Icons.h"
#include "views/kit/ListParts.h"
#include "views/kit/Style.h"
#include "views/mining/MiningSummaryView.h"
#include "views/mining/MiningTimeFilterMenu.h"

namespace views {

namespace {

using style::Level;
using style::TextStyle;

// The values are the stack's indices, so their order must match the order the constructor adds the
// pages: the empty panel, then the ledger, then the summary.
enum Page { NoEntriesPage, LedgerPage, SummaryPage };

// A lasting empty vector lets ledgerOf return a reference for a character with no ledger;
// returning a temporary would leave a dangling reference.
const std::vector<records::EVEMiningEntry> NoEntries;

// The screen's only reads of the per-character mining maps: the shown character's entry.
const std::vector<records::EVEMiningEntry> &ledgerOf(const app::AppState &state, qint64 id)
{
    const auto *found = state.miningLedger.find(id);
    return found ? *found : NoEntries;
}

bool miningLoadingOf(const app::AppState &state, qint64 id)
{
    return state.isLoadingMining.flag(id);
}

// The texts and callbacks the base screen uses for its loading, empty and refresh states; the
// loader takes the character by value and moves it into the state's load.
CharacterListScreen::Config miningConfig()
{
    CharacterListScreen::Config config;
    config.loadingText = QStringLiteral("Loading mining data…");
    config.emptySymbol = QStringLiteral("hammer");
    config.emptyTitle = QStringLiteral("No Mining Data");
    config.emptyDescription = QStringLiteral("Mining ledger entries will appear here.");
    config.refreshName = QStringLiteral("mining");
    config.loader = [](app::AppState &state, records::EVECharacter character) {
        return state.loadMiningLedger(std::move(character));
    };
    config.loading = miningLoadingOf;
    return config;
}

// Paints the list's rows with the kit's painted row, a hairline between two lines of
// one day, and answers sizes from the few kinds of row there are: a year of lines is
// laid out without measuring each one.
class LedgerRowDelegate final : public QStyledItemDelegate
{
public:
    // The painter's lambda fetches each painted row from the model by row number, so painting and
    // measuring both read the model's current rows.
    LedgerRowDelegate(const LedgerRowsModel *rows, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_rows(rows)
        , m_painter([rows](const QModelIndex &index) { return rows->paintedRow(index.row()); })
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The hairline is drawn at the row's top edge and skipped for headers and for the first
        // line under a header, so only two lines of the same day are ruled apart.
        m_painter.paint(painter, option, index);
        const LedgerItem &item = m_rows->item(index.row());
        if (item.key.header || item.firstOfDay)
            return;
        // A pen width of 0 gives a one-pixel cosmetic line; taking the window text colour at 15%
        // opacity lets the rule follow the palette.
        QColor line = option.palette.color(QPalette::WindowText);
        line.setAlphaF(0.15F);
        painter->save();
        painter->setPen(QPen(line, 0));
        painter->drawLine(option.rect.left() + RowInset, option.rect.top(), option.rect.right() - RowInset,
                          option.rect.top());
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const LedgerItem &item = m_rows->item(index.row());
        // Three cache slots: 0 for headers, 1 for lines whose volumePerUnit is above zero, 2 for
        // the other lines; every row of a kind is given that kind's size.
        const int kind = item.key.header ? 0 : item.entry.volumePerUnit > 0 ? 1 : 2;
        // A new font makes every cached size stale, so all three are reset to invalid and measured
        // again on demand.
        if (option.font != m_font) {
            m_font = option.font;
            m_sizes.fill(QSize());
        }
        QSize &size = m_sizes[static_cast<std::size_t>(kind)];
        // Only the first row of each kind is measured: a list of 1000 lines costs at most three
        // real measurements per font.
        if (!size.isValid())
            size = m_painter.sizeHint(option, index);
        return size;
    }

private:
    static constexpr int RowInset = 10;

    const LedgerRowsModel *m_rows;
    PaintedRowDelegate m_painter;
    mutable QFont m_font;
    mutable std::array<QSize, 3> m_sizes;
};

} // namespace

// The model is a child of the list, so it lives as long as the list does; selection and editing
// are off because rows are read only.
LedgerList::LedgerList(QWidget *parent)
    : QListView(parent)
    , m_rows(new LedgerRowsModel(this))
{
    setObjectName(QStringLiteral("ledgerList"));
    setModel(m_rows);
    setItemDelegate(new LedgerRowDelegate(m_rows, this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setViewportMargins(6, 6, 6, 6);
}

// Rebuilds the rows from the day groups; the keyed model moves, inserts and removes rows rather
// than resetting, which is what lets the top row be kept.
void LedgerList::setGroups(const std::vector<records::MiningDayGroup> &groups)
{
    // Lines arriving above the rows in view (a refresh adds today) would push them down:
    // the row at the top stays at the top.
    keepingTopRow(this, [&] { m_rows->update(ledgerItems(groups)); });
}

// The widgets are created without parents and reparented into the content widget below; setContent
// then hands that content to the base screen.
MiningLedgerView::MiningLedgerView(app::AppState &state, QWidget *parent)
    : CharacterListScreen(state, miningConfig(), parent)
    , m_mode(new QToolButton)
    , m_menu(new MiningTimeFilterMenu(state.clock().now()))
    , m_spinner(new BusySpinner(14))
    , m_pages(new QStackedWidget)
    , m_ledger(new LedgerList)
    , m_summary(new MiningSummaryView)
{
    setObjectName(QStringLiteral("miningLedgerView"));
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(12, 8, 12, 8);
    bar->setSpacing(10);
    m_mode->setParent(content);
    m_mode->setObjectName(QStringLiteral("miningMode"));
    m_mode->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_mode->setFont(style::font(TextStyle::Subheadline));
    bar->addWidget(m_mode);
    QFrame *rule = divider(Qt::Vertical, content);
    rule->setFixedHeight(16);
    bar->addWidget(rule);
    m_menu->setParent(content);
    bar->addWidget(m_menu);
    bar->addStretch(1);
    m_spinner->setParent(content);
    bar->addWidget(m_spinner);
    layout->addLayout(bar);
    layout->addWidget(divider(Qt::Horizontal, content));

    m_pages->setParent(content);
    m_pages->addWidget(new EmptyStatePanel(QStringLiteral("calendar.badge.exclamationmark"),
                                           QStringLiteral("No Entries In Range"),
                                           QStringLiteral("No mining activity for the selected time range."), m_pages));
    m_pages->addWidget(m_ledger);
    m_pages->addWidget(m_summary);
    layout->addWidget(m_pages, 1);

    connect(m_mode, &QToolButton::clicked, this, [this] { setShowSummary(!showsSummary()); });
    // The menu's own setRange does not emit rangeChanged, so writing the range back into the menu
    // from setRange does not loop.
    connect(m_menu, &MiningTimeFilterMenu::rangeChanged, this, &MiningLedgerView::setRange);
    setContent(content);
}

MiningLedgerView::~MiningLedgerView() = default;

// The trigger returns true when this switch should fetch prices (for instance on entering the
// summary); the page is rerendered either way.
void MiningLedgerView::setShowSummary(bool show)
{
    if (m_trigger.setShowSummary(show))
        requestPrices();
    rerender();
}

// The range is written back into the menu so that a range set from outside also shows in the
// menu's label and checks.
void MiningLedgerView::setRange(const records::MiningTimeRange &range)
{
    m_range = range;
    m_menu->setRange(range);
    rerender();
}

const std::vector<records::EVEMiningEntry> &MiningLedgerView::entries() const
{
    // Reads the current character's lines, or the shared empty vector when the state holds none
    // for that ID.
    return ledgerOf(state(), character().id);
}

bool MiningLedgerView::holdsData() const
{
    return !entries().empty();
}

// The type IDs of every ledger line are gathered, not only those in the range, so a range change
// does not need new prices.
void MiningLedgerView::requestPrices()
{
    QSet<qint64> types;
    {
        common::ObservationScope look;
        types = ledgerTypeIDs(entries());
    }
    // Starts the price load and discards its result, with the state as the context object for the
    // continuation.
    QCoro::connect(state().loadMiningPrices(std::move(types)), &state(), [] {});
}

// Runs on every render, even when the content is not redrawn, so the trigger sees each change in
// the line count.
void MiningLedgerView::renderAlways()
{
    const auto count = static_cast<qsizetype>(entries().size());
    if (m_triggerCharacter != character().id) {
        // A character handed over starts afresh: its held lines are not a change.
        m_triggerCharacter = character().id;
        // The new trigger keeps the current mode and takes the held count as its starting point,
        // so the handover alone asks for no prices.
        m_trigger = MiningPriceTrigger(m_trigger.showSummary(), count);
    } else if (m_trigger.setEntryCount(count)) {
        // For the same character, setEntryCount returns true when the new count should fetch
        // prices, such as when lines arrive after a load.
        requestPrices();
    }
}

void MiningLedgerView::renderContent()
{
    const bool summary = showsSummary();
    m_mode->setText(summary ? QStringLiteral("Ledger") : QStringLiteral("Summary"));
    m_mode->setIcon(icons::icon(summary ? QStringLiteral("list.bullet") : QStringLiteral("chart.bar.fill")));
    // Prices matter to the summary alone: the ledger does not follow their loads.
    const bool pricesLoading = summary && state().isLoadingMiningPrices.get();
    m_spinner->setSpinning(miningLoadingOf(state(), character().id) || pricesLoading);

    // Filters by the range relative to the state's clock, so ranges like today move with that
    // clock rather than the system time.
    auto shown = records::entriesInRange(entries(), m_range, state().clock().now());
    if (shown.empty()) {
        m_pages->setCurrentIndex(NoEntriesPage);
        // Forgetting the held lines makes the next ledger render regroup, even if the list still
        // holds its old rows from before.
        m_ledgerLines.reset();
        return;
    }
    if (!summary) {
        // A render for a flag or the clock finds the same lines: nothing to regroup.
        if (!m_ledgerLines || !sameEntries(*m_ledgerLines, shown)) {
            m_ledger->setGroups(records::groupEntriesByDay(shown));
            m_ledgerLines = std::move(shown);
        }
        m_pages->setCurrentIndex(LedgerPage);
        return;
    }
    // No contributors are passed, so the summary's character strip stays hidden; setData itself
    // returns early when the figures are unchanged.
    m_summary->setData(shown, state().miningMarketPrices.get(), pricesLoading, std::nullopt);
    m_pages->setCurrentIndex(SummaryPage);
}

} // namespace views

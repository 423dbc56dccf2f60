#include "views/mining/MiningLedgerView.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "common/Observation.h"
#include "platform/Clock.h"
#include "views/industry/ListWidgets.h"
#include "views/kit/CardView.h"
#include "views/kit/EmptyStatePanel.h"
#include "views/kit/Icons.h"
#include "views/kit/Style.h"
#include "views/mining/MiningSummaryView.h"
#include "views/mining/MiningTimeFilterMenu.h"

namespace views {

namespace {

using style::Level;
using style::TextStyle;

enum Page { NoEntriesPage, LedgerPage, SummaryPage };

CharacterListScreen::Config miningConfig()
{
    CharacterListScreen::Config config;
    config.loadingText = QStringLiteral("Loading mining data…");
    config.emptySymbol = QStringLiteral("hammer");
    config.emptyTitle = QStringLiteral("No Mining Data");
    config.emptyDescription = QStringLiteral("Mining ledger entries will appear here.");
    config.loader = [](app::AppState &state, records::EVECharacter character) {
        return state.loadMiningLedger(std::move(character));
    };
    config.loading = [](const app::AppState &state, qint64 id) { return state.isLoadingMining.get().value(id, false); };
    return config;
}

const std::vector<records::EVEMiningEntry> NoEntries;

QWidget *miningRow(const records::EVEMiningEntry &entry, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("miningRow"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(12, 2, 12, 2);
    line->setSpacing(10);
    auto *left = new QVBoxLayout;
    left->setSpacing(1);
    left->addWidget(styledText(entry.typeName, TextStyle::Body, Level::Primary, row, QFont::Medium));
    left->addWidget(styledText(entry.solarSystemName, TextStyle::Caption, Level::Secondary, row));
    line->addLayout(left, 1);
    auto *right = new QVBoxLayout;
    right->setSpacing(1);
    QLabel *quantity = styledText(entry.formattedQuantity(), TextStyle::Body, Level::Primary, row);
    quantity->setFont(style::font(TextStyle::Body, QFontDatabase::systemFont(QFontDatabase::FixedFont)));
    quantity->setAlignment(Qt::AlignRight);
    right->addWidget(quantity);
    if (entry.volumePerUnit > 0) {
        QLabel *volume = styledText(records::formatVolume(entry.volumePerUnit * static_cast<double>(entry.quantity)),
                                    TextStyle::Caption, Level::Secondary, row);
        volume->setAlignment(Qt::AlignRight);
        volume->setObjectName(QStringLiteral("miningVolume"));
        right->addWidget(volume);
    }
    line->addLayout(right);
    return row;
}

} // namespace

LedgerList::LedgerList(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ledgerList"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(scroll);
}

void LedgerList::setGroups(const std::vector<records::MiningDayGroup> &groups)
{
    auto *scroll = findChild<QScrollArea *>();
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(4);
    for (const auto &group : groups) {
        QLabel *header = styledText(group.label, TextStyle::Caption, Level::Secondary, page, QFont::DemiBold);
        header->setObjectName(QStringLiteral("ledgerDay"));
        header->setContentsMargins(4, 8, 0, 2);
        column->addWidget(header);
        for (std::size_t i = 0; i < group.entries.size(); ++i) {
            if (i > 0)
                column->addWidget(divider(Qt::Horizontal, page));
            column->addWidget(miningRow(group.entries[i], page));
        }
    }
    column->addStretch(1);
    delete scroll->takeWidget();
    scroll->setWidget(page);
}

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
    connect(m_menu, &MiningTimeFilterMenu::rangeChanged, this, &MiningLedgerView::setRange);
    setContent(content);
}

MiningLedgerView::~MiningLedgerView() = default;

void MiningLedgerView::setShowSummary(bool show)
{
    if (m_trigger.setShowSummary(show))
        requestPrices();
    rerender();
}

void MiningLedgerView::setRange(const records::MiningTimeRange &range)
{
    m_range = range;
    m_menu->setRange(range);
    rerender();
}

const std::vector<records::EVEMiningEntry> &MiningLedgerView::entries() const
{
    const auto &all = state().miningLedger.get();
    const auto found = all.constFind(character().id);
    return found != all.cend() ? *found : NoEntries;
}

bool MiningLedgerView::holdsData() const
{
    return !entries().empty();
}

void MiningLedgerView::requestPrices()
{
    QSet<qint64> types;
    {
        common::ObservationScope look;
        types = ledgerTypeIDs(entries());
    }
    QCoro::connect(state().loadMiningPrices(std::move(types)), &state(), [] {});
}

void MiningLedgerView::renderAlways()
{
    const auto count = static_cast<qsizetype>(entries().size());
    if (m_triggerCharacter != character().id) {
        // A character handed over starts afresh: its held lines are not a change.
        m_triggerCharacter = character().id;
        m_trigger = MiningPriceTrigger(m_trigger.showSummary(), count);
    } else if (m_trigger.setEntryCount(count)) {
        requestPrices();
    }
}

void MiningLedgerView::renderContent()
{
    const bool summary = showsSummary();
    m_mode->setText(summary ? QStringLiteral("Ledger") : QStringLiteral("Summary"));
    m_mode->setIcon(icons::icon(summary ? QStringLiteral("list.bullet") : QStringLiteral("chart.bar.fill")));
    const bool loading = state().isLoadingMining.get().value(character().id, false);
    const bool pricesLoading = state().isLoadingMiningPrices.get();
    m_spinner->setVisible(loading || (summary && pricesLoading));

    const auto shown = records::entriesInRange(entries(), m_range, state().clock().now());
    if (shown.empty()) {
        m_pages->setCurrentIndex(NoEntriesPage);
        return;
    }
    if (!summary) {
        m_ledger->setGroups(records::groupEntriesByDay(shown));
        m_pages->setCurrentIndex(LedgerPage);
        return;
    }
    m_summary->setData(shown, state().miningMarketPrices.get(), pricesLoading, std::nullopt);
    m_pages->setCurrentIndex(SummaryPage);
}

} // namespace views

#include "views/corporation/CorpListViews.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "common/NumberText.h"
#include "common/Observation.h"
#include "views/corporation/CorpRows.h"
#include "views/corporation/CorpSearchRow.h"
#include "views/kit/EmptyStatePanel.h"
#include "views/kit/FilterBar.h"
#include "views/kit/PlainText.h"

namespace views {

namespace {

const QString All = QStringLiteral("All");

QString isk(double value)
{
    return common::compactNumber(value) + QStringLiteral(" ISK");
}

QStringList withAllTitle(QStringList options, const QString &allTitle)
{
    if (!options.isEmpty())
        options[0] = allTitle;
    return options;
}

} // namespace

CorpListView::CorpListView(app::AppState &state, const QString &symbol, const QString &emptyTitle, const QString &prompt,
                           QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_bar(new QWidget(this))
    , m_count(plainLabel(QString(), m_bar))
    , m_search(new CorpSearchRow(prompt, this))
    , m_list(new CorpRowList(this))
    , m_stack(new QStackedWidget(this))
    , m_placeholder(new EmptyStatePanel(symbol, emptyTitle, QString(), m_stack))
{
    auto *content = new QWidget(m_stack);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_search);
    layout->addWidget(lineDivider(content));
    layout->addWidget(m_bar);
    layout->addWidget(lineDivider(content));
    layout->addWidget(m_list, 1);
    m_count->setEnabled(false);
    m_stack->addWidget(m_placeholder);
    m_stack->addWidget(content);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_stack);
    connect(m_search, &CorpSearchRow::textChanged, this, [this] { rerender(); });
}

CorpListView::~CorpListView() = default;

void CorpListView::finishSetUp()
{
    m_observer = std::make_unique<common::Observer>([this] {
        const bool held = m_corporation && renderList();
        m_stack->setCurrentIndex(held ? 1 : 0);
    });
}

void CorpListView::rerender()
{
    if (m_observer)
        m_observer->renderNow();
}

void CorpListView::setCorporation(const records::EVECorporation &corporation)
{
    const bool changed = !m_corporation || m_corporation->id != corporation.id;
    m_corporation = corporation;
    if (changed)
        startLoad(corporation);
    rerender();
}

bool CorpListView::showsPlaceholder() const
{
    return m_stack->currentIndex() == 0;
}

QString CorpListView::countText() const
{
    return m_count->isVisibleTo(this) ? m_count->text() : QString();
}

void CorpListView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_adaptiveLabels)
        setAdaptiveFilterLabels(m_bar, iconOnlyFilterBar(m_bar->width()));
}

// --- contracts

CorpContractsView::CorpContractsView(app::AppState &state, QWidget *parent)
    : CorpListView(state, QStringLiteral("doc.text"), QStringLiteral("No Contracts"), QStringLiteral("Search contracts…"), parent)
    , m_type(filterMenuButton(QStringLiteral("doc.text"), m_bar))
    , m_status(filterMenuButton(QStringLiteral("circle.badge.checkmark"), m_bar))
    , m_issuer(filterMenuButton(QStringLiteral("person"), m_bar))
    , m_assignee(filterMenuButton(QStringLiteral("person.2"), m_bar))
{
    m_adaptiveLabels = true;
    auto *bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(12, 6, 12, 6);
    bar->setSpacing(12);
    bar->addWidget(m_type);
    bar->addWidget(barDivider(m_bar));
    bar->addWidget(m_status);
    bar->addWidget(barDivider(m_bar));
    bar->addWidget(m_issuer);
    bar->addWidget(barDivider(m_bar));
    bar->addWidget(m_assignee);
    bar->addStretch();
    bar->addWidget(m_count);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) { openDetail(m_list->row(item)); });
    finishSetUp();
}

CorpContractsView::~CorpContractsView() = default;

void CorpContractsView::startLoad(const records::EVECorporation &corporation)
{
    QCoro::connect(m_state.loadCorpContracts(corporation), this, [] {});
}

void CorpContractsView::openDetail(int row)
{
    if (row < 0 || static_cast<std::size_t>(row) >= m_shown.size() || !m_corporation)
        return;
    auto *sheet = new CorpContractSheet(m_state, m_shown[static_cast<std::size_t>(row)], *m_corporation, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet = sheet;
    sheet->open();
}

bool CorpContractsView::renderList()
{
    const std::vector<records::EVEContract> all = m_state.corpContracts.get().value(m_corporation->id);
    if (all.empty())
        return false;
    const CorpContractOptions options = contractOptions(all);
    const auto chooser = [this](QString CorpContractFilters::*field) {
        return [this, field](const QString &value) {
            filters.*field = value;
            rerender();
        };
    };
    const auto title = [](const QString &value, const QString &allTitle) { return value == All ? allTitle : value; };
    setFilterMenu(m_type, title(filters.type, QStringLiteral("All Types")), withAllTitle(options.types, QStringLiteral("All Types")),
                  options.types, chooser(&CorpContractFilters::type), true);
    setFilterMenu(m_status, title(filters.status, QStringLiteral("All Statuses")),
                  withAllTitle(options.statuses, QStringLiteral("All Statuses")), options.statuses, chooser(&CorpContractFilters::status), true);
    setFilterMenu(m_issuer, title(filters.issuer, QStringLiteral("All Issuers")),
                  withAllTitle(options.issuers, QStringLiteral("All Issuers")), options.issuers, chooser(&CorpContractFilters::issuer), true);
    setFilterMenu(m_assignee, title(filters.assignee, QStringLiteral("All Assignees")),
                  withAllTitle(options.assignees, QStringLiteral("All Assignees")), options.assignees,
                  chooser(&CorpContractFilters::assignee), true);
    filters.search = m_search->text();
    m_shown = filteredContracts(all, filters);
    std::vector<CorpRow> rows;
    for (const records::EVEContract &contract : m_shown) {
        QString parties = contract.issuerName;
        if (!contract.assigneeName.isEmpty())
            parties += QStringLiteral(" → ") + contract.assigneeName;
        rows.push_back({contract.title.isEmpty() ? contractTypeDisplayName(contract.type) : contract.title,
                        contractTypeDisplayName(contract.type) + QStringLiteral(" · ") + contractStatusDisplayName(contract.status)
                            + QStringLiteral(" · ") + parties,
                        isk(contract.price + contract.reward), false});
    }
    m_list->setRows(rows);
    m_count->setText(countOfTotal(static_cast<qsizetype>(m_shown.size()), static_cast<qsizetype>(all.size())));
    m_count->setVisible(!m_shown.empty());
    return true;
}

// --- industry

CorpIndustryView::CorpIndustryView(app::AppState &state, QWidget *parent)
    : CorpListView(state, QStringLiteral("hammer"), QStringLiteral("No Industry Jobs"), QStringLiteral("Search jobs…"), parent)
    , m_activity(filterMenuButton(QStringLiteral("wand.and.stars"), m_bar))
    , m_clock(new QTimer(this))
    , m_now(QDateTime::currentDateTimeUtc())
{
    auto *bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(12, 6, 12, 6);
    bar->addWidget(m_activity);
    bar->addStretch();
    bar->addWidget(m_count);
    // Progress and remaining time move on; nothing is loaded again.
    m_clock->setInterval(30000);
    connect(m_clock, &QTimer::timeout, this, [this] {
        m_now = QDateTime::currentDateTimeUtc();
        rerender();
    });
    m_clock->start();
    finishSetUp();
}

CorpIndustryView::~CorpIndustryView() = default;

void CorpIndustryView::startLoad(const records::EVECorporation &corporation)
{
    QCoro::connect(m_state.loadCorpIndustry(corporation), this, [] {});
}

bool CorpIndustryView::renderList()
{
    const std::vector<records::EVEIndustryJob> jobs = m_state.corpIndustryJobs.get().value(m_corporation->id);
    if (jobs.empty())
        return false;
    QStringList titles{QStringLiteral("All Activities")};
    QStringList values{QStringLiteral("0")};
    for (const auto &[id, name] : activityOptions(jobs)) {
        titles.append(name);
        values.append(QString::number(id));
    }
    setFilterMenu(m_activity, activityFilterLabel(jobs, activityFilter), titles, values,
                  [this](const QString &value) {
                      activityFilter = value.toLongLong();
                      rerender();
                  },
                  true);
    const QString search = m_search->text();
    std::vector<CorpRow> rows;
    for (const records::EVEIndustryJob &job : jobs) {
        if (!jobMatches(job, activityFilter, search))
            continue;
        rows.push_back({job.productTypeName.value_or(job.blueprintTypeName),
                        job.activityName() + QStringLiteral(" · ") + job.locationName + QStringLiteral(" · ")
                            + QStringLiteral("%1 runs").arg(job.runs),
                        job.statusText(m_now), false});
    }
    m_list->setRows(rows);
    m_count->setText(countOfTotal(static_cast<qsizetype>(rows.size()), static_cast<qsizetype>(jobs.size())));
    m_count->setVisible(true);
    return true;
}

// --- market orders

CorpMarketOrdersView::CorpMarketOrdersView(app::AppState &state, QWidget *parent)
    : CorpListView(state, QStringLiteral("chart.line.uptrend.xyaxis"), QStringLiteral("No Market Orders"),
                   QStringLiteral("Search orders…"), parent)
    , m_sides(new QButtonGroup(this))
    , m_stateMenu(filterMenuButton(QStringLiteral("tag"), m_bar))
{
    auto *bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(12, 6, 12, 6);
    bar->setSpacing(12);
    int id = 0;
    for (const OrderSide side : {OrderSide::All, OrderSide::Sell, OrderSide::Buy}) {
        auto *button = new QToolButton(m_bar);
        button->setText(orderSideTitle(side));
        button->setCheckable(true);
        m_sides->addButton(button, id++);
        bar->addWidget(button);
    }
    m_sides->button(0)->setChecked(true);
    bar->addWidget(barDivider(m_bar));
    bar->addWidget(m_stateMenu);
    bar->addStretch();
    bar->addWidget(m_count);
    connect(m_sides, &QButtonGroup::idClicked, this, [this](int side) {
        sideFilter = side == 1 ? OrderSide::Sell : side == 2 ? OrderSide::Buy : OrderSide::All;
        rerender();
    });
    finishSetUp();
}

CorpMarketOrdersView::~CorpMarketOrdersView() = default;

void CorpMarketOrdersView::startLoad(const records::EVECorporation &corporation)
{
    QCoro::connect(m_state.loadCorpMarketOrders(corporation), this, [] {});
}

bool CorpMarketOrdersView::renderList()
{
    const std::vector<records::EVEMarketOrder> orders = m_state.corpMarketOrders.get().value(m_corporation->id);
    if (orders.empty())
        return false;
    const QStringList states = availableOrderStates(orders);
    setFilterMenu(m_stateMenu, orderStateFilterLabel(stateFilter), withAllTitle(states, QStringLiteral("All States")), states,
                  [this](const QString &value) {
                      stateFilter = value;
                      rerender();
                  });
    const QString search = m_search->text();
    std::vector<CorpRow> rows;
    for (const records::EVEMarketOrder &order : orders) {
        if (!orderMatches(order, sideFilter, stateFilter, search))
            continue;
        rows.push_back({order.typeName,
                        (order.isBuyOrder ? QStringLiteral("Buy · ") : QStringLiteral("Sell · ")) + order.locationName
                            + QStringLiteral(" · ") + order.regionName + QStringLiteral(" · ") + order.formattedVolume(),
                        order.formattedPrice(), false});
    }
    m_list->setRows(rows);
    m_count->setText(common::formatNumber(static_cast<qint64>(rows.size())) + QStringLiteral(" orders"));
    m_count->setVisible(!rows.empty());
    return true;
}

// --- contract sheet

CorpContractSheet::CorpContractSheet(app::AppState &state, records::EVEContract contract, records::EVECorporation corporation,
                                     QWidget *parent)
    : QDialog(parent)
    , m_state(state)
    , m_contract(std::move(contract))
    , m_items(new CorpRowList(this))
    , m_bids(new CorpRowList(this))
{
    setWindowTitle(m_contract.title.isEmpty() ? contractTypeDisplayName(m_contract.type) : m_contract.title);
    resize(520, 480);
    auto *layout = new QVBoxLayout(this);
    const auto line = [this, layout](const QString &label, const QString &value) {
        auto *row = new QHBoxLayout;
        auto *name = plainLabel(label, this);
        name->setEnabled(false);
        row->addWidget(name);
        row->addStretch();
        row->addWidget(plainLabel(value, this));
        layout->addLayout(row);
    };
    line(QStringLiteral("Type"), contractTypeDisplayName(m_contract.type));
    line(QStringLiteral("Status"), contractStatusDisplayName(m_contract.status));
    line(QStringLiteral("Issuer"), m_contract.issuerName);
    if (!m_contract.assigneeName.isEmpty())
        line(QStringLiteral("Assignee"), m_contract.assigneeName);
    if (!m_contract.startLocationName.isEmpty())
        line(QStringLiteral("Location"), m_contract.startLocationName);
    line(QStringLiteral("Price"), isk(m_contract.price));
    if (m_contract.reward > 0)
        line(QStringLiteral("Reward"), isk(m_contract.reward));
    line(QStringLiteral("Expires"), QLocale().toString(m_contract.dateExpired.toLocalTime(), QLocale::ShortFormat));
    layout->addWidget(plainLabel(QStringLiteral("Items"), this));
    layout->addWidget(m_items, 1);
    const bool auction = m_contract.type == QLatin1String("auction");
    auto *bidsTitle = plainLabel(QStringLiteral("Bids"), this);
    bidsTitle->setVisible(auction);
    m_bids->setVisible(auction);
    layout->addWidget(bidsTitle);
    layout->addWidget(m_bids, 1);

    QCoro::connect(m_state.loadCorpContractItems(corporation, m_contract.id), this, [] {});
    if (auction)
        QCoro::connect(m_state.loadCorpContractBids(corporation, m_contract.id), this, [] {});
    m_observer = std::make_unique<common::Observer>([this] { render(); });
}

CorpContractSheet::~CorpContractSheet() = default;

void CorpContractSheet::render()
{
    std::vector<CorpRow> items;
    for (const records::EVEContractItem &item : m_state.contractItems.get().value(m_contract.id))
        items.push_back({item.typeName, item.groupName, common::formatNumber(item.quantity), false});
    m_items->setRows(items);
    std::vector<CorpRow> bids;
    for (const records::EVEContractBid &bid : m_state.contractBids.get().value(m_contract.id))
        bids.push_back({bid.bidderName, QLocale().toString(bid.dateBid.toLocalTime(), QLocale::ShortFormat), isk(bid.amount), false});
    m_bids->setRows(bids);
}

} // namespace views

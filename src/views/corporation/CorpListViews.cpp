/*
 * Builds three lists of one corporation's contracts, industry jobs and market orders on a shared
 * base that stacks a placeholder panel (index 0) over a page holding a header band and the rows
 * (index 1). Each subclass adds its filter controls in its constructor, then must call
 * finishSetUp, which adds the rows and creates the observer whose callback picks the stack page
 * from renderList. renderList reads the subclass's cached data from AppState, refills the filter
 * menus, filters by the public filter fields and the search text, and returns false to show the
 * placeholder. Loading is started only while a corporation is set, the view is visible and
 * holdsData reports nothing cached. Choosing a filter value writes a public field and calls
 * rerender.
 */
#include "views/corporation/CorpListViews.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "common/NumberText.h"
#include "common/Observation.h"
#include "platform/Clock.h"
#include "views/contracts/ContractDetailSheet.h"
#include "views/contracts/ContractRows.h"
#include "views/corporation/CorpSearchRow.h"
#include "views/industry/IndustryList.h"
#include "views/industry/ListWidgets.h"
#include "views/kit/EmptyStatePanel.h"
#include "views/kit/FilterBar.h"
#include "views/kit/FilterControls.h"
#include "views/kit/ImageLoader.h"
#include "views/kit/ListParts.h"
#include "views/kit/PaintedRow.h"
#include "views/kit/PlainText.h"
#include "views/kit/ScreenObserver.h"
#include "views/kit/ScreenParts.h"
#include "views/kit/ShownClock.h"
#include "views/kit/Style.h"
#include "views/orders/MarketOrderRow.h"

namespace views {

namespace {

// Sentinel filter value for the contract filters: a field holding it shows the "All …" title and
// is not marked active.
const QString All = QStringLiteral("All");

} // namespace

// The search row and the filter strip are built without a parent and are moved into the header
// band below; the placeholder belongs to the stack from the start.
CorpListView::CorpListView(app::AppState &state, bool useCompactFilters, const QString &symbol, const QString &emptyTitle,
                           const QString &prompt, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_search(new CorpSearchRow(prompt))
    , m_bar(new FilterStrip(useCompactFilters))
    , m_stack(new QStackedWidget(this))
    , m_placeholder(new EmptyStatePanel(symbol, emptyTitle, QString(), m_stack))
{
    // The page holds the header band now; finishSetUp appends the rows under it later.
    auto *page = new QWidget(m_stack);
    m_pageLayout = new QVBoxLayout(page);
    m_pageLayout->setContentsMargins(0, 0, 0, 0);
    m_pageLayout->setSpacing(0);
    QWidget *header = secondaryBand(page);
    // The cast relies on the band's layout being a QVBoxLayout.
    auto *headerLayout = static_cast<QVBoxLayout *>(header->layout());
    m_search->setParent(header);
    headerLayout->addWidget(m_search);
    headerLayout->addWidget(separatorLine(Qt::Horizontal, header));
    m_bar->setParent(header);
    headerLayout->addWidget(m_bar);
    m_pageLayout->addWidget(header);
    m_pageLayout->addWidget(separatorLine(Qt::Horizontal, page));
    // The placeholder must be added first and the page second: finishSetUp's callback and
    // showsPlaceholder rely on indexes 0 and 1.
    m_stack->addWidget(m_placeholder);
    m_stack->addWidget(page);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_stack);
    // Typing reruns the render; until finishSetUp creates the observer this is a no-op.
    connect(m_search, &CorpSearchRow::textChanged, this, [this] { rerender(); });
}

CorpListView::~CorpListView() = default;

bool CorpListView::usesCompactFilters() const
{
    return m_bar->isCompact();
}

void CorpListView::finishSetUp(QWidget *rows, bool adaptiveLabels, style::TextStyle countStyle)
{
    // The label returned here backs setCount and countText; while it is null both treat the count
    // as absent.
    m_count = m_bar->finish(countStyle, adaptiveLabels);
    rows->setParent(m_pageLayout->parentWidget());
    // Stretch 1 lets the rows take all height left below the header.
    m_pageLayout->addWidget(rows, 1);
    // Created last, so the first render already finds the rows and the count label. The && keeps
    // renderList, which dereferences m_corporation, from running without a corporation; a false
    // result from either side shows the placeholder.
    m_observer = std::make_unique<ScreenObserver>(this, [this] {
        const bool held = m_corporation && renderList();
        m_stack->setCurrentIndex(held ? 1 : 0);
    });
}

void CorpListView::setCount(const QString &text, bool shown)
{
    // Without a count label, text and visibility are dropped.
    if (!m_count)
        return;
    m_count->setText(text);
    m_count->setVisible(shown);
}

void CorpListView::rerender()
{
    // Before finishSetUp there is no observer and nothing is rendered.
    if (m_observer)
        m_observer->renderNow();
}

void CorpListView::setCorporation(const records::EVECorporation &corporation)
{
    // Rendering first shows any data already cached for this corporation before a load is
    // considered.
    m_corporation = corporation;
    rerender();
    // Shown again for the same corporation: a load that failed before is tried again.
    loadIfNeeded();
}

void CorpListView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A view that skipped loading while hidden catches up here.
    loadIfNeeded();
}

void CorpListView::loadIfNeeded()
{
    // Hidden views never start a load; showEvent calls this again when they appear.
    if (!m_corporation || !isVisible())
        return;
    // What the load checks is its own, not what this view shows.
    const common::ObservationScope unobserved;
    // holdsData reports whether the corporation's entry exists, not whether it has rows, so a
    // loaded but empty list is not loaded again and keeps showing the placeholder.
    if (!holdsData(m_corporation->id))
        startLoad(*m_corporation);
}

bool CorpListView::showsPlaceholder() const
{
    return m_stack->currentIndex() == 0;
}

QString CorpListView::countText() const
{
    // isVisibleTo checks the label against this view, so a count that setCount hid reads as empty
    // even when the whole view is off screen.
    return m_count && m_count->isVisibleTo(this) ? m_count->text() : QString();
}

// --- contracts

CorpContractsView::CorpContractsView(app::AppState &state, bool useCompactFilters, QWidget *parent)
    : CorpListView(state, useCompactFilters, QStringLiteral("doc.text"), QStringLiteral("No Contracts"),
                   QStringLiteral("Search contracts…"), parent)
    , m_type(m_bar->addFilter(QStringLiteral("doc.text")))
    , m_status(m_bar->addFilter(QStringLiteral("circle.badge.checkmark")))
    , m_issuer(m_bar->addFilter(QStringLiteral("person")))
    , m_assignee(m_bar->addFilter(QStringLiteral("person.2")))
    , m_list(paintedRowList(QStringLiteral("corpContracts"), this))
{
    // The clicked row's index is used as a position in m_shown, which renderList fills in the same
    // order as the painted rows.
    connect(m_list, &QListView::doubleClicked, this, [this](const QModelIndex &index) { openDetail(index.row()); });
    finishSetUp(m_list, true, style::TextStyle::Caption);
}

CorpContractsView::~CorpContractsView() = default;

ContractDetailSheet *CorpContractsView::detailSheet() const
{
    // The QPointer turns null once the sheet is deleted on close, so this returns null after
    // closing.
    return m_sheet.data();
}

bool CorpContractsView::holdsData(qint64 corporationID) const
{
    return m_state.corpContracts.contains(corporationID);
}

void CorpContractsView::startLoad(const records::EVECorporation &corporation)
{
    // Starts the load task with this view as its context; the empty callback ignores the task's
    // result.
    QCoro::connect(m_state.loadCorpContracts(corporation), this, [] {});
}

void CorpContractsView::openDetail(int row)
{
    // Guards against a row index outside the current m_shown and against a missing corporation.
    if (row < 0 || static_cast<std::size_t>(row) >= m_shown.size() || !m_corporation)
        return;
    // The sheet receives the contract at that row together with the corporation as its source and
    // the corporation's loaders.
    auto *sheet = new ContractDetailSheet(m_state, m_shown[static_cast<std::size_t>(row)], ContractSource{*m_corporation},
                                          corporationContractLoaders(m_state, *m_corporation), this);
    // The sheet deletes itself when closed and blocks its parent window while open; m_sheet keeps
    // only the latest one.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    m_sheet = sheet;
    sheet->open();
}

bool CorpContractsView::renderList()
{
    const std::vector<records::EVEContract> all = m_state.corpContracts.of(m_corporation->id);
    // No contracts for this corporation makes the base show the placeholder.
    if (all.empty())
        return false;
    // Options come from every contract, not from the filtered ones, so a menu still offers values
    // that the other filters currently hide.
    const CorpContractOptions options = contractOptions(all);
    // Returns a setter for one filter field through a pointer to member:
    // chooser(&CorpContractFilters::status) yields a callback that writes filters.status and
    // rerenders.
    const auto chooser = [this](QString CorpContractFilters::*field) {
        return [this, field](const QString &value) {
            filters.*field = value;
            rerender();
        };
    };
    // A field equal to All is titled with allTitle and not marked active; any other value titles
    // the button itself and marks it active.
    const auto show = [](QToolButton *control, const QString &value, const QString &allTitle, const QStringList &values,
                         const std::function<void(const QString &)> &choose) {
        setFilterChoices(control, value == All ? allTitle : value, value != All, withAllTitle(values, allTitle), values,
                         choose);
    };
    show(m_type, filters.type, QStringLiteral("All Types"), options.types, chooser(&CorpContractFilters::type));
    show(m_status, filters.status, QStringLiteral("All Statuses"), options.statuses, chooser(&CorpContractFilters::status));
    show(m_issuer, filters.issuer, QStringLiteral("All Issuers"), options.issuers, chooser(&CorpContractFilters::issuer));
    show(m_assignee, filters.assignee, QStringLiteral("All Assignees"), options.assignees,
         chooser(&CorpContractFilters::assignee));
    // The search text is read on each render, not stored by the textChanged signal.
    filters.search = m_search->field()->text();
    // m_shown keeps the filtered contracts so that openDetail can map a row index back to its
    // contract.
    m_shown = filteredContracts(all, filters);
    std::vector<PaintedRow> rows;
    std::vector<RowKey> keys;
    rows.reserve(m_shown.size());
    keys.reserve(m_shown.size());
    for (const records::EVEContract &contract : m_shown) {
        rows.push_back(contractRow(contract));
        // Each key is the corporation id plus the contract id under kind 0.
        keys.push_back({0, m_corporation->id, contract.id});
    }
    paintedRows(m_list)->setRows(std::move(rows), std::move(keys));
    // The count is hidden when no contract passes the filters.
    setCount(countOfTotal(static_cast<qsizetype>(m_shown.size()), static_cast<qsizetype>(all.size())), !m_shown.empty());
    return true;
}

// --- industry

CorpIndustryView::CorpIndustryView(app::AppState &state, bool useCompactFilters, QWidget *parent)
    : CorpListView(state, useCompactFilters, QStringLiteral("hammer"), QStringLiteral("No Industry Jobs"),
                   QStringLiteral("Search jobs…"), parent)
    , m_activity(m_bar->addFilter(QStringLiteral("wand.and.stars")))
    , m_list(industryJobList(state, QStringLiteral("rows"), this))
    , m_rows(jobRows(m_list))
{
    // Unlike contracts, jobs use fixed filter labels and the smaller Caption2 count style.
    finishSetUp(m_list, false, style::TextStyle::Caption2);
    // Progress and remaining time move on while the list is shown; nothing is loaded again.
    new ShownClock(this, state.clock(), [rows = m_rows](const QDateTime &now) { rows->setNow(now); });
}

CorpIndustryView::~CorpIndustryView() = default;

bool CorpIndustryView::holdsData(qint64 corporationID) const
{
    return m_state.corpIndustryJobs.contains(corporationID);
}

void CorpIndustryView::startLoad(const records::EVECorporation &corporation)
{
    QCoro::connect(m_state.loadCorpIndustry(corporation), this, [] {});
}

bool CorpIndustryView::renderList()
{
    const std::vector<records::EVEIndustryJob> jobs = m_state.corpIndustryJobs.of(m_corporation->id);
    if (jobs.empty())
        return false;
    // The first entry pairs the "All Activities" title with value "0", matching activityFilter's
    // default of 0 and the != 0 test that marks the filter active.
    QStringList titles{QStringLiteral("All Activities")};
    QStringList values{QStringLiteral("0")};
    for (const auto &[id, name] : activityOptions(jobs)) {
        titles.append(name);
        values.append(QString::number(id));
    }
    setFilterChoices(m_activity, activityTitle(activityOptions(jobs), activityFilter), activityFilter != 0, titles, values,
                     [this](const QString &value) {
                         // Parsing "0" returns the filter to all activities.
                         activityFilter = value.toLongLong();
                         rerender();
                     },
                     true);
    const QString search = m_search->field()->text();
    std::vector<JobItem> items;
    std::vector<RowKey> keys;
    // Keys and items are pushed together, so each key lines up with its job row.
    for (const records::EVEIndustryJob &job : jobs) {
        if (!jobMatches(job, activityFilter, search))
            continue;
        keys.push_back({0, m_corporation->id, job.id});
        items.push_back({job, std::nullopt});
    }
    const auto shown = static_cast<qsizetype>(items.size());
    m_rows->setItems(std::move(items), std::move(keys));
    // The count stays shown even when no job passes, unlike the contract and order lists.
    setCount(countOfTotal(shown, static_cast<qsizetype>(jobs.size())), true);
    return true;
}

// --- market orders

CorpMarketOrdersView::CorpMarketOrdersView(app::AppState &state, bool useCompactFilters, QWidget *parent)
    : CorpListView(state, useCompactFilters, QStringLiteral("chart.line.uptrend.xyaxis"), QStringLiteral("No Market Orders"),
                   QStringLiteral("Search orders…"), parent)
    , m_stateMenu(nullptr)
    , m_list(plainListView(QStringLiteral("corpOrders"), this))
{
    // These side titles feed only the segmented control of the full bar; the compact chip builds
    // its own lists at render.
    QStringList sides;
    // Segment positions follow AllOrderSides, and the selectedChanged handler maps a position back
    // to a side through the same array.
    for (const orders::OrderSide side : orders::AllOrderSides)
        sides << orders::orderSideTitle(side);
    if (useCompactFilters) {
        m_sideChip = m_bar->addFilter(QStringLiteral("arrow.up.arrow.down"));
    } else {
        m_sides = new SegmentedControl(QStringLiteral("Type"), sides, 0);
        m_bar->addControl(m_sides);
        connect(m_sides, &SegmentedControl::selectedChanged, this,
                [this](int index) { chooseSide(orders::AllOrderSides.at(static_cast<std::size_t>(index))); });
    }
    // m_stateMenu is set here after starting as nullptr in the initializer list.
    m_stateMenu = m_bar->addFilter(QStringLiteral("tag"));
    // The model is parented to the list, which owns it.
    auto *model = new orders::MarketOrderListModel(m_list);
    m_list->setModel(model);
    const platform::Clock *clock = &state.clock();
    // The delegate gets a function returning the clock's current time rather than a fixed time
    // value.
    m_list->setItemDelegate(
        new orders::MarketOrderRowDelegate(&ImageLoader::of(state), [clock] { return clock->now(); }, m_list));
    finishSetUp(m_list, false, style::TextStyle::Caption);
}

CorpMarketOrdersView::~CorpMarketOrdersView() = default;

bool CorpMarketOrdersView::holdsData(qint64 corporationID) const
{
    return m_state.corpMarketOrders.contains(corporationID);
}

void CorpMarketOrdersView::startLoad(const records::EVECorporation &corporation)
{
    QCoro::connect(m_state.loadCorpMarketOrders(corporation), this, [] {});
}

void CorpMarketOrdersView::chooseSide(orders::OrderSide side)
{
    sideFilter = side;
    rerender();
}

bool CorpMarketOrdersView::renderList()
{
    const std::vector<records::EVEMarketOrder> all = m_state.corpMarketOrders.of(m_corporation->id);
    if (all.empty())
        return false;
    // The chip exists only with compact filters; its choices are rebuilt on every render.
    if (m_sideChip) {
        QStringList sides;
        QStringList values;
        for (const orders::OrderSide side : orders::AllOrderSides) {
            sides << orders::orderSideTitle(side);
            // Each value is the side's enum number, and the callback turns it back with
            // AllOrderSides.at, so each side's number must equal its position in that array.
            values << QString::number(static_cast<int>(side));
        }
        setFilterChoices(m_sideChip, orders::orderSideTitle(sideFilter), sideFilter != orders::OrderSide::All, sides, values,
                         [this](const QString &value) {
                             chooseSide(orders::AllOrderSides.at(static_cast<std::size_t>(value.toInt())));
                         });
    }
    // State options are taken from every order, not only those that pass the side and search
    // filters.
    const QStringList states = orders::stateOptions(all);
    setFilterChoices(m_stateMenu, orders::stateTitle(stateFilter), stateFilter != orders::AllStates,
                     withAllTitle(states, QStringLiteral("All States")), states, [this](const QString &value) {
                         stateFilter = value;
                         rerender();
                     });
    // Side, state and search text are applied in one pass.
    std::vector<records::EVEMarketOrder> shown = orders::filterOrders(all, sideFilter, stateFilter, m_search->field()->text());
    // The count text reflects only the shown orders and is hidden when none pass.
    setCount(orders::orderCountText(shown.size()), !shown.empty());
    std::vector<orders::MarketOrderListRow> rows;
    rows.reserve(shown.size());
    // Orders are moved out of shown, which is not read again.
    for (records::EVEMarketOrder &order : shown)
        rows.push_back({std::move(order), nullptr});
    // The cast relies on the MarketOrderListModel set in the constructor.
    static_cast<orders::MarketOrderListModel *>(m_list->model())->setRows(std::move(rows));
    return true;
}

} // namespace views

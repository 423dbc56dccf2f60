/*
 * Builds and drives a character's Orders tab. It holds a refresh control and a page stack of
 * loading, empty and list pages. The filter band carries two strips with the same side and state
 * choices: a wide strip (segmented side control, state menu button, count) and a compact chip
 * strip. Every setter stores its value and asks the observer to render now. render reads the
 * stored orders and loading flag for the current character, picks the page, filters the orders
 * into list rows and brings both strips and their menus into line. Showing the tab, or switching
 * character while it is visible, starts a coroutine that loads orders when none are stored and may
 * then move the state filter to "Active". A generation counter, bumped on each start and on hide,
 * makes any overtaken run drop its result.
 */
#include "views/orders/MarketOrdersView.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "common/Observation.h"
#include "platform/Clock.h"
#include "views/kit/CardView.h"
#include "views/kit/EmptyStatePanel.h"
#include "views/kit/FilterBar.h"
#include "views/kit/FilterControls.h"
#include "views/kit/ScreenParts.h"
#include "views/kit/Icons.h"
#include "views/kit/ImageLoader.h"
#include "views/kit/ListParts.h"
#include "views/kit/PlainText.h"
#include "views/kit/RefreshControl.h"
#include "views/kit/Style.h"
#include "views/orders/MarketOrderRow.h"

namespace views::orders {

namespace {

// Indexes into m_results. buildContent adds the No Results panel first and the list second, so
// these values must follow that order.
enum ResultPage { NoResultsPage, ListPage };

} // namespace

// page() casts the stack's current index straight to Page. The content that buildContent adds must
// therefore land at the index of Page::List, after the pages dataTabFrame puts in.
MarketOrdersView::MarketOrdersView(app::AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_compact(DefaultUseCompactFilterBars)
    , m_refresh(new RefreshControl(
          state, QStringLiteral("orders"), [](const app::AppState &s, qint64 id) { return s.isLoadingMarketOrders.flag(id); },
          [](app::AppState &s, records::EVECharacter c) { return s.loadMarketOrders(std::move(c)); }, this))
    , m_pages(dataTabFrame(this, m_refresh, QStringLiteral("Loading orders…"),
                           new EmptyStatePanel(QStringLiteral("chart.line.uptrend.xyaxis"),
                                               QStringLiteral("No Market Orders"),
                                               QStringLiteral("This character has no open or recent market orders."))))
{
    m_pages->addWidget(buildContent());
    // Made after buildContent, so a render never meets one of the widget pointers that are still
    // null until then.
    m_observer = std::make_unique<common::Observer>([this] { render(); });
}

// Defined here, where common::Observer is a complete type; the header only forward-declares it for
// the unique_ptr.
MarketOrdersView::~MarketOrdersView() = default;

QWidget *MarketOrdersView::buildContent()
{
    auto *content = new QWidget(m_pages);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QVBoxLayout *filterLayout = nullptr;
    // secondaryBand returns the band's inner layout through filterLayout. The search row, a
    // divider and both filter strips stack in it.
    QWidget *filterBar = secondaryBand(content, &filterLayout);
    m_search = new SearchRow(QStringLiteral("Search orders…"), filterBar);
    filterLayout->addWidget(m_search);
    filterLayout->addWidget(divider(Qt::Horizontal, filterBar));

    auto *wide = new FilterStrip(false, filterBar);
    m_wideRow = wide;
    QStringList sides;
    for (const OrderSide side : AllOrderSides)
        sides << orderSideTitle(side);
    // The segment index equals the OrderSide value because the titles were added in AllOrderSides
    // order: All 0, Sell 1, Buy 2.
    m_sideControl = new SegmentedControl(QStringLiteral("Type"), sides, static_cast<int>(m_side));
    wide->addControl(m_sideControl);
    m_stateButton = wide->addFilter(QStringLiteral("tag"));
    m_stateButton->setObjectName(QStringLiteral("stateMenu"));
    m_count = wide->finish(style::TextStyle::Caption, false);
    m_count->setObjectName(QStringLiteral("ordersCount"));
    filterLayout->addWidget(m_wideRow);

    // The compact strip repeats the side and state choices as chips. render shows exactly one of
    // the two strips.
    auto *chips = new FilterStrip(true, filterBar);
    m_chipRow = chips;
    m_sideChip = static_cast<FilterChip *>(chips->addFilter(QStringLiteral("arrow.up.arrow.down")));
    m_sideChip->setTitle(orderSideTitle(m_side));
    // The side menu is filled once here because the sides never change. The state menus are filled
    // by render from the stored orders.
    for (const OrderSide side : AllOrderSides)
        connect(m_sideChip->chipMenu()->addAction(orderSideTitle(side)), &QAction::triggered, this,
                [this, side] { setSide(side); });
    m_stateChip = static_cast<FilterChip *>(chips->addFilter(QStringLiteral("tag")));
    m_stateChip->setTitle(stateTitle(m_stateFilter));
    filterLayout->addWidget(chips);
    layout->addWidget(filterBar);
    layout->addWidget(divider(Qt::Horizontal, content));

    // Index 0 is the No Results panel and index 1 is the list, matching ResultPage.
    m_results = new QStackedWidget(content);
    m_results->addWidget(new EmptyStatePanel(QStringLiteral("magnifyingglass"), QStringLiteral("No Results"), QString(),
                                             m_results));
    m_list = plainListView(QStringLiteral("ordersList"), m_results);
    m_model = new MarketOrderListModel(m_list);
    m_list->setModel(m_model);
    // The delegate gets the clock pointer, not a fixed time, so each paint reads the application's
    // current time. AppState must outlive the list.
    const platform::Clock *clock = &m_state.clock();
    m_list->setItemDelegate(new MarketOrderRowDelegate(&ImageLoader::of(m_state), [clock] { return clock->now(); }, m_list));
    m_results->addWidget(m_list);
    layout->addWidget(m_results, 1);

    // Search text is stored directly, without a setter, then rendered; filterOrders lower-cases
    // it.
    connect(m_search, &SearchRow::textChanged, this, [this](const QString &text) {
        m_query = text;
        m_observer->renderNow();
    });
    // The segment index is mapped back through AllOrderSides; at() throws on an index past the
    // three sides.
    connect(m_sideControl, &SegmentedControl::selectedChanged, this,
            [this](int index) { setSide(AllOrderSides.at(static_cast<std::size_t>(index))); });
    return content;
}

// Start-up reruns only for a different character id and only while visible; a hidden tab starts it
// later in showEvent. The same character again only updates the refresh control and renders.
void MarketOrdersView::setCharacter(const records::EVECharacter &character)
{
    const bool other = character.id != m_character.id;
    m_character = character;
    m_refresh->setCharacter(character);
    m_observer->renderNow();
    if (other && isVisible()) {
        // Bumping the generation makes any earlier start-up still awaiting its load skip its
        // filter change.
        const quint64 generation = ++m_startUpGeneration;
        runUnobserved(&m_state, [this, generation] { return runStartUp(m_character, generation); });
    }
}

void MarketOrdersView::setUseCompactFilters(bool compact)
{
    m_compact = compact;
    m_observer->renderNow();
}

void MarketOrdersView::setSide(OrderSide side)
{
    m_side = side;
    m_observer->renderNow();
}

// Any text is accepted. A state that no order has filters out every order, and stateTitle shows it
// as given.
void MarketOrdersView::setStateFilter(const QString &stateFilter)
{
    m_stateFilter = stateFilter;
    m_observer->renderNow();
}

MarketOrdersView::Page MarketOrdersView::page() const
{
    return static_cast<Page>(m_pages->currentIndex());
}

// True only on the list page when the filters left no rows, as distinct from a character with no
// orders at all (the Empty page).
bool MarketOrdersView::showsNoResults() const
{
    return page() == Page::List && m_results->currentIndex() == NoResultsPage;
}

// Renders first so the tab shows the stored data, then skips start-up when no character is set (id
// 0).
void MarketOrdersView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_observer->renderNow();
    if (m_character.id == 0)
        return;
    const quint64 generation = ++m_startUpGeneration;
    runUnobserved(&m_state, [this, generation] { return runStartUp(m_character, generation); });
}

// Any start-up still loading will find a newer generation and leave the state filter alone. The
// load itself keeps running.
void MarketOrdersView::hideEvent(QHideEvent *event)
{
    ++m_startUpGeneration;
    QWidget::hideEvent(event);
}

// The character is taken by value, so the coroutine keeps its own copy across the await. self
// notices the view being destroyed during the load. state is bound before the await so later reads
// do not go through this. Example: nothing stored, so it loads; if the generation still matches,
// the filter is "All" and an order is active, the filter becomes "Active".
QCoro::Task<> MarketOrdersView::runStartUp(records::EVECharacter character, quint64 generation)
{
    const QPointer<MarketOrdersView> self(this);
    app::AppState &state = m_state;
    // With orders already stored it does not await and decides at once.
    if (state.marketOrders.of(character.id).empty()) {
        auto loading = state.loadMarketOrders(character);
        co_await std::move(loading);
    }
    // Both a destroyed view and a newer show, hide or character change end the run here.
    if (!self || self->m_startUpGeneration != generation)
        co_return;
    // Decided on the orders stored now, after the load.
    self->setStateFilter(startupStateFilter(state.marketOrders.of(character.id), self->m_stateFilter));
}

void MarketOrdersView::fillStateMenu(QMenu *menu, const QStringList &options)
{
    // Filled anew only for new options: an item's own press must not delete it.
    if (offersAlready(menu, {options}))
        return;
    // QMenu::clear deletes the menu's own actions, and their connections go with them. Each new
    // action captures its option by value.
    menu->clear();
    for (const QString &option : options)
        connect(menu->addAction(plainMenuText(stateTitle(option))), &QAction::triggered, this,
                [this, option] { setStateFilter(option); });
}

// Everything is recomputed from AppState and the stored filters on each call. Only the model's
// rows carry over, matched by setRows.
void MarketOrdersView::render()
{
    const qint64 id = m_character.id;
    const auto &orders = m_state.marketOrders.of(id);
    const bool loading = m_state.isLoadingMarketOrders.flag(id);
    // With no stored orders the page is Loading while a load runs, else Empty. The filter widgets
    // are left as they were.
    if (orders.empty()) {
        m_pages->setCurrentIndex(static_cast<int>(loading ? Page::Loading : Page::Empty));
        return;
    }
    m_pages->setCurrentIndex(static_cast<int>(Page::List));

    // Options come from all stored orders, not the filtered ones, so narrowing by side or search
    // never drops a state from the menus.
    const QStringList options = stateOptions(orders);
    const std::vector<records::EVEMarketOrder> kept = filterOrders(orders, m_side, m_stateFilter, m_query);
    std::vector<MarketOrderListRow> rows;
    rows.reserve(kept.size());
    for (const auto &order : kept)
        rows.push_back({order, nullptr});
    m_model->setRows(std::move(rows));
    m_results->setCurrentIndex(kept.empty() ? NoResultsPage : ListPage);

    m_wideRow->setVisible(!m_compact);
    m_chipRow->setVisible(m_compact);
    m_sideControl->setSelected(static_cast<int>(m_side));
    m_stateButton->setText(plainMenuText(stateTitle(m_stateFilter)));
    // The count is hidden rather than reading "0 orders" when nothing passes.
    m_count->setVisible(!kept.empty());
    m_count->setText(orderCountText(kept.size()));

    m_sideChip->setTitle(orderSideTitle(m_side));
    // A chip is marked active only while its filter narrows the list.
    m_sideChip->setActive(m_side != OrderSide::All);
    m_stateChip->setTitle(stateTitle(m_stateFilter));
    m_stateChip->setActive(m_stateFilter != AllStates);
    // Both menus get the same options; fillStateMenu leaves either one untouched when its options
    // have not changed.
    fillStateMenu(m_stateButton->menu(), options);
    fillStateMenu(m_stateChip->chipMenu(), options);
}

} // namespace views::orders

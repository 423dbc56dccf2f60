/*
 * The global orders tab: a search header with owner, side and state filters, shown either as a
 * full row or as chips, above a stack holding the order list and two empty panels. The
 * ScreenObserver drives render, which gathers the current owners, reuses each owner's cached
 * OwnerOrders unless its stored orders changed or its shown owner differs, merges the lists and
 * passes to refilter. refilter filters the merged pointers, recomputes the state options and
 * resets the model only when the row objects differ; showFilters then syncs the page, the labels
 * and the chips. Showing the tab starts loading orders for owners that have no stored entry.
 */
#include "views/global/GlobalOrdersTab.h"

#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "common/Observation.h"
#include "platform/Clock.h"
#include "views/global/GlobalOwners.h"
#include "views/global/GlobalTabParts.h"
#include "views/kit/CardView.h"
#include "views/kit/EmptyStatePanel.h"
#include "views/kit/FilterBar.h"
#include "views/kit/FilterControls.h"
#include "views/kit/ImageLoader.h"
#include "views/kit/ListParts.h"
#include "views/kit/PlainText.h"
#include "views/kit/ScreenParts.h"
#include "views/kit/ScreenObserver.h"
#include "views/kit/Style.h"
#include "views/orders/MarketOrderRow.h"

namespace global {

using views::orders::OrderSide;

namespace {

QFrame *shortDivider(QWidget *parent)
{
    // The fixed height keeps the divider from spanning the full height of the filter row.
    QFrame *bar = views::divider(Qt::Vertical, parent);
    bar->setFixedHeight(16);
    return bar;
}

} // namespace

GlobalOrdersTab::GlobalOrdersTab(app::AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_compact(views::DefaultUseCompactFilterBars)
    , m_spinner(new views::BusySpinner(14, this))
{
    setObjectName(QStringLiteral("globalOrdersTab"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_search = new views::SearchRow(QStringLiteral("Search orders…"));
    QWidget *header = searchHeader(this, m_search, m_spinner);
    // The header's layout is used as a vertical stack: below the search come the separator, the
    // full filter row and the chip bar.
    auto *headerLayout = static_cast<QVBoxLayout *>(header->layout());
    headerLayout->addWidget(views::separatorLine(Qt::Horizontal, header));

    // The row reports its width, which switches the owner and state buttons to icon only when
    // narrow.
    m_fullRow = new MeasuredRow(header);
    m_fullRow->setContentsMargins(12, 6, 12, 6);
    auto *row = new QHBoxLayout(m_fullRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    m_ownerButton = new views::FilterMenuButton(QStringLiteral("person"), m_fullRow);
    m_ownerButton->setObjectName(QStringLiteral("ownerMenu"));
    row->addWidget(m_ownerButton);
    row->addWidget(shortDivider(m_fullRow));
    QStringList sides;
    for (const OrderSide side : views::orders::AllOrderSides)
        sides << views::orders::orderSideTitle(side);
    // The control's index is the position in AllOrderSides, and showFilters selects by the enum's
    // integer value, so both orderings must agree.
    m_sideControl = new views::SegmentedControl(QStringLiteral("Type"), sides, 0, m_fullRow);
    row->addWidget(m_sideControl);
    row->addWidget(shortDivider(m_fullRow));
    m_stateButton = new views::FilterMenuButton(QStringLiteral("tag"), m_fullRow);
    m_stateButton->setObjectName(QStringLiteral("stateMenu"));
    row->addWidget(m_stateButton);
    row->addStretch(1);
    m_count = new QLabel(m_fullRow);
    m_count->setObjectName(QStringLiteral("ordersCount"));
    views::style::apply(m_count, views::style::TextStyle::Caption, views::style::Level::Tertiary);
    row->addWidget(m_count);
    headerLayout->addWidget(m_fullRow);

    auto *chips = new views::FilterChipBar(header);
    m_chips = chips;
    // Chips start untitled and inactive; showFilters sets their titles and active state.
    m_ownerChip = new views::FilterChip(QStringLiteral("person"), {}, false, chips);
    m_sideChip = new views::FilterChip(QStringLiteral("arrow.up.arrow.down"), {}, false, chips);
    m_stateChip = new views::FilterChip(QStringLiteral("tag"), {}, false, chips);
    chips->addChip(m_ownerChip);
    chips->addChip(m_sideChip);
    chips->addChip(m_stateChip);
    headerLayout->addWidget(chips);
    layout->addWidget(header);
    layout->addWidget(views::divider(Qt::Horizontal, this));

    m_pages = new QStackedWidget(this);
    m_list = views::plainListView(QStringLiteral("globalOrdersList"), m_pages);
    // Every order row has one height: the list lays out thousands of rows without
    // measuring each one on every change.
    m_list->setUniformItemSizes(true);
    m_model = new views::orders::MarketOrderListModel(m_list);
    m_list->setModel(m_model);
    // The delegate reads the time through the state's clock on each call, so the clock must
    // outlive the list.
    const platform::Clock *clock = &m_state.clock();
    m_list->setItemDelegate(new views::orders::MarketOrderRowDelegate(&views::ImageLoader::of(m_state),
                                                                      [clock] { return clock->now(); }, m_list));
    m_pages->addWidget(m_list);
    m_noOrders = new views::EmptyStatePanel(QStringLiteral("chart.line.uptrend.xyaxis"), QStringLiteral("No Market Orders"),
                                            QString(), m_pages);
    m_pages->addWidget(m_noOrders);
    m_noResults = new views::EmptyStatePanel(QStringLiteral("chart.line.uptrend.xyaxis"), QStringLiteral("No Results"),
                                             QString(), m_pages);
    m_pages->addWidget(m_noResults);
    layout->addWidget(m_pages, 1);

    views::fillWhenOpened(m_ownerButton->menu(), [this](QMenu *menu) { fillOwnerMenu(menu); });
    views::fillWhenOpened(m_ownerChip->chipMenu(), [this](QMenu *menu) { fillOwnerMenu(menu); });
    views::fillWhenOpened(m_sideChip->chipMenu(), [this](QMenu *menu) { fillSideMenu(menu); });
    views::fillWhenOpened(m_stateButton->menu(), [this](QMenu *menu) { fillStateMenu(menu); });
    views::fillWhenOpened(m_stateChip->chipMenu(), [this](QMenu *menu) { fillStateMenu(menu); });
    // Each change of the text filters the merged list again without rebuilding any owner's orders.
    connect(m_search, &views::SearchRow::textChanged, this, [this](const QString &text) {
        m_filter.search = text;
        refilter();
    });
    connect(m_sideControl, &views::SegmentedControl::selectedChanged, this,
            [this](int index) { setSide(views::orders::AllOrderSides.at(static_cast<std::size_t>(index))); });
    connect(m_fullRow, &MeasuredRow::widthChanged, this, [this](int width) {
        setMenuButtonsIconOnly({m_ownerButton, m_stateButton}, views::iconOnlyFilterLabels(width));
    });
    // Created last, once every widget that render touches exists.
    m_observer = std::make_unique<views::ScreenObserver>(this, [this] { render(); });
}

GlobalOrdersTab::~GlobalOrdersTab() = default;

void GlobalOrdersTab::setUseCompactFilters(bool compact)
{
    m_compact = compact;
    // refilter ends in showFilters, which swaps the full row and the chip bar.
    refilter();
}

void GlobalOrdersTab::chooseOwner(qint64 id)
{
    // The states offered depend on the owner, so a new owner starts from all states.
    m_ownerFilter = id;
    m_filter.state = AllOption;
    refilter();
}

void GlobalOrdersTab::setSide(OrderSide side)
{
    m_filter.side = side;
    refilter();
}

void GlobalOrdersTab::setStateFilter(const QString &state)
{
    m_filter.state = state;
    refilter();
}

bool GlobalOrdersTab::showsSpinner() const
{
    return m_spinner->isSpinning();
}

void GlobalOrdersTab::fillOwnerMenu(QMenu *menu)
{
    // Id 0 stands for every owner, as in filteredOrders and availableStates.
    connect(menu->addAction(QStringLiteral("All Characters")), &QAction::triggered, this, [this] { chooseOwner(0); });
    menu->addSeparator();
    for (const auto &owner : m_owners)
        connect(menu->addAction(views::plainMenuText(owner.name)), &QAction::triggered, this,
                [this, id = owner.id] { chooseOwner(id); });
}

void GlobalOrdersTab::fillSideMenu(QMenu *menu)
{
    for (const OrderSide side : views::orders::AllOrderSides)
        connect(menu->addAction(views::orders::orderSideTitle(side)), &QAction::triggered, this,
                [this, side] { setSide(side); });
}

void GlobalOrdersTab::fillStateMenu(QMenu *menu)
{
    // m_states comes from the last refilter, so the options follow the current owner filter.
    for (const QString &state : m_states)
        connect(menu->addAction(views::plainMenuText(views::orders::stateTitle(state))), &QAction::triggered, this,
                [this, state] { setStateFilter(state); });
}

std::vector<OwnerOrdersRef> GlobalOrdersTab::currentLists()
{
    std::vector<OwnerOrdersRef> lists;
    std::map<qint64, HeldOrders> characters;
    std::map<qint64, HeldOrders> corporations;
    // take reuses the held list of an owner whose shown owner is unchanged and otherwise rebuilds
    // it, counting each rebuild in m_rowBuilds; either way it moves the entry from `held` to
    // `kept`, so whatever is left in `held` belongs to owners not seen in this pass.
    const auto take = [&](std::map<qint64, HeldOrders> &held, std::map<qint64, HeldOrders> &kept,
                          const records::EVECharacter &owner, const std::vector<records::EVEMarketOrder> &orders) {
        auto found = held.find(owner.id);
        // The listeners erase an owner's entry when its stored orders change, so a missing entry
        // means new or changed orders.
        if (found == held.end() || !sameOwnerShown(found->second.owner, owner)) {
            ++m_rowBuilds[owner.id];
            found = held.insert_or_assign(owner.id, HeldOrders{owner, ownerOrders(owner, orders)}).first;
        }
        lists.push_back(found->second.orders);
        kept.insert(held.extract(found));
    };
    // Only the owners' keys register: another character's orders do not redraw.
    const auto stored = ownersShare(m_state.marketOrders, m_owners);
    const auto corporationStored = ownersShare(m_state.corpMarketOrders, m_owners);
    // Corporation entries find none among the characters' orders.
    for (const records::EVECharacter &owner : m_owners) {
        // When this owner's stored orders change, the cached list is dropped, and the next render
        // rebuilds it.
        followOwnerEntry(m_characterListeners, m_state.marketOrders, owner.id,
                         [this, id = owner.id] { m_characterOrders.erase(id); });
        if (const auto found = stored.constFind(owner.id); found != stored.cend())
            take(m_characterOrders, characters, owner, *found);
    }
    for (const records::EVECorporation &corporation : m_state.includedGlobalCorporations()) {
        followOwnerEntry(m_corporationListeners, m_state.corpMarketOrders, corporation.id,
                         [this, id = corporation.id] { m_corporationOrders.erase(id); });
        if (const auto found = corporationStored.constFind(corporation.id); found != corporationStored.cend())
            take(m_corporationOrders, corporations, corporationOwnerEntry(corporation), *found);
    }
    // Owners gone from the list are forgotten with their rows.
    m_characterOrders = std::move(characters);
    m_corporationOrders = std::move(corporations);
    return lists;
}

void GlobalOrdersTab::render()
{
    m_owners = charactersAndIncludedCorporations(m_state);
    // The tab counts as loading while any shown owner's orders are loading.
    m_loading = anyOwnerFlagged(m_owners, m_state.isLoadingMarketOrders);
    auto lists = currentLists();
    m_spinner->setSpinning(m_loading);
    // A loading flag alone leaves the lists as they were: nothing to merge or filter
    // again, only the page and the filters' texts may differ.
    if (lists == m_lists) {
        showFilters();
        return;
    }
    // m_all points into `lists`, which move into m_lists on the next line and so stay alive.
    m_all = mergedOrders(lists);
    // The orders shown point into the lists replaced here, until refilter compares them.
    const std::vector<OwnerOrdersRef> replaced = std::exchange(m_lists, std::move(lists));
    refilter();
}

void GlobalOrdersTab::refilter()
{
    OrderRefs shown = filteredOrders(m_all, m_ownerFilter, m_filter);
    // States come from the owner lists, not from the filtered orders, so side and search never
    // narrow the state options.
    m_states = availableStates(m_lists, m_ownerFilter);
    // Rows compare by their shared row object: a search that keeps the same rows leaves the model
    // alone, while a rebuilt owner list has new rows and resets it even if its orders are the
    // same.
    const bool sameRows = std::equal(shown.begin(), shown.end(), m_shown.begin(), m_shown.end(),
                                     [](const TaggedOrder *a, const TaggedOrder *b) { return a->row == b->row; });
    // Replaced only after the comparison, which still needed the old pointers.
    m_shown = std::move(shown);
    if (!sameRows) {
        std::vector<std::shared_ptr<const views::orders::MarketOrderListRow>> rows;
        rows.reserve(m_shown.size());
        for (const TaggedOrder *pair : m_shown)
            rows.push_back(pair->row);
        m_model->setRows(std::move(rows));
    }
    showFilters();
}

void GlobalOrdersTab::showFilters()
{
    m_content = ordersContent(!m_shown.empty(), m_loading, !m_all.empty());
    // List when anything is shown or loading, otherwise one of the two empty panels.
    m_pages->setCurrentWidget(m_content == OrdersContent::List       ? static_cast<QWidget *>(m_list)
                              : m_content == OrdersContent::NoOrders ? m_noOrders
                                                                     : m_noResults);

    const QString ownerLabel = ownerFilterLabel(m_owners, m_ownerFilter);
    const QString sideLabel = views::orders::orderSideTitle(m_filter.side);
    const QString stateLabel = views::orders::stateTitle(m_filter.state);
    // Only one of the full row and the chip bar is visible at a time; both get the same labels.
    m_fullRow->setVisible(!m_compact);
    m_chips->setVisible(m_compact);
    m_ownerButton->setTitle(ownerLabel);
    m_sideControl->setSelected(static_cast<int>(m_filter.side));
    m_stateButton->setTitle(stateLabel);
    // The count is hidden when no order is shown.
    m_count->setVisible(!m_shown.empty());
    m_count->setText(views::orders::orderCountText(m_shown.size()));
    m_ownerChip->setTitle(ownerLabel);
    // A chip is active only when its filter differs from its default.
    m_ownerChip->setActive(m_ownerFilter != 0);
    m_sideChip->setTitle(sideLabel);
    m_sideChip->setActive(m_filter.side != OrderSide::All);
    m_stateChip->setTitle(stateLabel);
    m_stateChip->setActive(m_filter.state != AllOption);
}

void GlobalOrdersTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    common::ObservationScope look;
    // Only owners with no stored entry for market orders are loaded; the load runs detached,
    // without the show event waiting for it.
    views::runDetached(loadOwners(m_state, ownersWithoutEntry(m_state.characters.get(), m_state.marketOrders.get()),
                                  &app::AppState::loadMarketOrders),
                       &m_state);
}

} // namespace global

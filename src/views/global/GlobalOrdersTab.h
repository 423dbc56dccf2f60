#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QWidget>

#include "common/Observation.h"
#include "views/global/GlobalOrdersData.h"

class QLabel;
class QListView;
class QMenu;
class QStackedWidget;

namespace app {
class AppState;
}

namespace views {
class ScreenObserver;
class BusySpinner;
class EmptyStatePanel;
class FilterChip;
class FilterMenuButton;
class SearchRow;
class SegmentedControl;
namespace orders {
class MarketOrderListModel;
}
} // namespace views

namespace global {

class MeasuredRow;

// The "Orders" tab of the global statistics: the market orders of every character and
// included corporation, newest first, narrowed by owner, side, state and a search.
// Showing it loads the orders of owners that have none in memory.
class GlobalOrdersTab final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GlobalOrdersTab)

public:
    explicit GlobalOrdersTab(app::AppState &state, QWidget *parent = nullptr);
    ~GlobalOrdersTab() override;

    void setUseCompactFilters(bool compact);
    void chooseOwner(qint64 id);
    void setSide(views::orders::OrderSide side);
    void setStateFilter(const QString &state);

    [[nodiscard]] qint64 ownerFilter() const { return m_ownerFilter; }
    [[nodiscard]] const OrderFilter &filter() const { return m_filter; }
    [[nodiscard]] const OrderRefs &shownOrders() const { return m_shown; }
    [[nodiscard]] OrdersContent content() const { return m_content; }
    [[nodiscard]] views::SearchRow *searchRow() const { return m_search; }
    [[nodiscard]] views::FilterMenuButton *ownerButton() const { return m_ownerButton; }
    [[nodiscard]] views::FilterMenuButton *stateButton() const { return m_stateButton; }
    [[nodiscard]] QLabel *countLabel() const { return m_count; }
    [[nodiscard]] MeasuredRow *fullRow() const { return m_fullRow; }
    [[nodiscard]] bool showsSpinner() const;
    // How often the owner's orders were made into rows: once per change of them.
    [[nodiscard]] int rowBuildsOf(qint64 ownerID) const { return m_rowBuilds.value(ownerID); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();
    // Each owner's rows, made anew only for the owners whose orders or record changed.
    [[nodiscard]] std::vector<OwnerOrdersRef> currentLists();
    void refilter();
    // The page, the filters' titles and the count for the orders shown.
    void showFilters();
    void fillOwnerMenu(QMenu *menu);
    void fillSideMenu(QMenu *menu);
    void fillStateMenu(QMenu *menu);

    app::AppState &m_state;
    std::vector<records::EVECharacter> m_owners;
    struct HeldOrders
    {
        records::EVECharacter owner;
        OwnerOrdersRef orders;
    };
    std::map<qint64, HeldOrders> m_characterOrders;
    std::map<qint64, HeldOrders> m_corporationOrders;
    std::map<qint64, common::ChangeListener> m_characterListeners;
    std::map<qint64, common::ChangeListener> m_corporationListeners;
    QHash<qint64, int> m_rowBuilds;
    // The lists merged into m_all; m_all and m_shown point into them.
    std::vector<OwnerOrdersRef> m_lists;
    OrderRefs m_all;
    OrderRefs m_shown;
    QStringList m_states;
    qint64 m_ownerFilter = 0;
    OrderFilter m_filter;
    bool m_loading = false;
    bool m_compact;
    OrdersContent m_content = OrdersContent::NoOrders;

    views::BusySpinner *m_spinner;
    views::SearchRow *m_search = nullptr;
    MeasuredRow *m_fullRow = nullptr;
    views::FilterMenuButton *m_ownerButton = nullptr;
    views::SegmentedControl *m_sideControl = nullptr;
    views::FilterMenuButton *m_stateButton = nullptr;
    QLabel *m_count = nullptr;
    QWidget *m_chips = nullptr;
    views::FilterChip *m_ownerChip = nullptr;
    views::FilterChip *m_sideChip = nullptr;
    views::FilterChip *m_stateChip = nullptr;
    QStackedWidget *m_pages = nullptr;
    views::EmptyStatePanel *m_noOrders = nullptr;
    views::EmptyStatePanel *m_noResults = nullptr;
    QListView *m_list = nullptr;
    views::orders::MarketOrderListModel *m_model = nullptr;
    std::unique_ptr<views::ScreenObserver> m_observer;
};

} // namespace global

#pragma once

#include <memory>

#include <QWidget>

#include <QCoro/QCoroTask>

#include "records/CharacterRecords.h"
#include "views/orders/OrderFilters.h"

class QLabel;
class QListView;
class QMenu;
class QStackedWidget;
class QToolButton;

namespace app {
class AppState;
}

namespace common {
class Observer;
}

namespace views {
class EmptyStatePanel;
class FilterChip;
class RefreshControl;
class SearchRow;
class SegmentedControl;
} // namespace views

namespace views::orders {

class MarketOrderListModel;

// The "Orders" tab of a character: its open orders and order history with side,
// state and text filters and a count. On showing it loads the orders when none are
// stored, and then turns a state filter standing at "All" to "Active" when the
// character has active orders.
class MarketOrdersView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MarketOrdersView)

public:
    enum class Page { Loading, Empty, List };

    explicit MarketOrdersView(app::AppState &state, QWidget *parent = nullptr);
    ~MarketOrdersView() override;

    void setCharacter(const records::EVECharacter &character);
    [[nodiscard]] const records::EVECharacter &character() const { return m_character; }
    // Chips instead of the wide filter row, and no count.
    void setUseCompactFilters(bool compact);

    void setSide(OrderSide side);
    void setStateFilter(const QString &stateFilter);
    [[nodiscard]] const QString &stateFilter() const { return m_stateFilter; }
    [[nodiscard]] OrderSide side() const { return m_side; }

    // For tests and the screenshots.
    [[nodiscard]] Page page() const;
    [[nodiscard]] bool showsNoResults() const;
    [[nodiscard]] QListView *list() const { return m_list; }
    [[nodiscard]] MarketOrderListModel *model() const { return m_model; }
    [[nodiscard]] QLabel *countLabel() const { return m_count; }
    [[nodiscard]] QToolButton *stateMenuButton() const { return m_stateButton; }
    [[nodiscard]] QWidget *wideRow() const { return m_wideRow; }
    [[nodiscard]] FilterChip *sideChip() const { return m_sideChip; }
    [[nodiscard]] FilterChip *stateChip() const { return m_stateChip; }
    [[nodiscard]] SearchRow *searchRow() const { return m_search; }
    [[nodiscard]] RefreshControl *refreshControl() const { return m_refresh; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void render();
    void fillStateMenu(QMenu *menu, const QStringList &options);
    QCoro::Task<> runStartUp(records::EVECharacter character, quint64 generation);
    [[nodiscard]] QWidget *buildContent();

    app::AppState &m_state;
    records::EVECharacter m_character;
    OrderSide m_side = OrderSide::All;
    QString m_stateFilter = AllStates;
    QString m_query;
    bool m_compact;
    quint64 m_startUpGeneration = 0;

    RefreshControl *m_refresh;
    QStackedWidget *m_pages;
    QStackedWidget *m_results = nullptr;
    SearchRow *m_search = nullptr;
    QWidget *m_wideRow = nullptr;
    SegmentedControl *m_sideControl = nullptr;
    QToolButton *m_stateButton = nullptr;
    QLabel *m_count = nullptr;
    QWidget *m_chipRow = nullptr;
    FilterChip *m_sideChip = nullptr;
    FilterChip *m_stateChip = nullptr;
    QListView *m_list = nullptr;
    MarketOrderListModel *m_model = nullptr;
    std::unique_ptr<common::Observer> m_observer;
};

} // namespace views::orders

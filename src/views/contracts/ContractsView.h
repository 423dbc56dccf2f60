#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include "common/Observation.h"
#include "records/CharacterRecords.h"
#include "views/contracts/ContractFilterState.h"
#include "views/kit/ScreenParts.h"

class QLabel;
class QListView;
class QToolButton;
class QStackedWidget;

namespace app {
class AppState;
}

namespace views {

class ContractDetailSheet;
class ContractRowsModel;
class RefreshControl;
class SearchRow;

// A character's contracts: a search row, four filters (type, status, issuer,
// assignee) as chips or as menus with a count, and the list; a double click opens the
// contract's detail sheet. The list and the choices are worked out again whenever
// AppState replaces the character's contracts, a filter changes or the search is edited.
class ContractsView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ContractsView)

public:
    enum class Filter { Type, Status, Issuer, Assignee };

    explicit ContractsView(app::AppState &state, bool useCompactFilters = false, QWidget *parent = nullptr);
    ~ContractsView() override;

    void setCharacter(const records::EVECharacter &character);

    [[nodiscard]] const ContractFilterState &filters() const { return m_filters; }
    void chooseFilter(Filter filter, std::optional<QString> value);
    // Opens the detail sheet for the shown contract at `row`, as a double click does.
    void openContract(int row);

    [[nodiscard]] QStackedWidget *content() const { return m_content; }
    [[nodiscard]] QListView *list() const { return m_list; }
    [[nodiscard]] SearchRow *searchRow() const { return m_search; }
    [[nodiscard]] QWidget *filterBar() const { return m_filterBar; }
    [[nodiscard]] QLabel *countLabel() const { return m_count; }
    [[nodiscard]] RefreshControl *refreshControl() const { return m_refresh; }
    [[nodiscard]] ContractDetailSheet *detailSheet() const;
    [[nodiscard]] const std::optional<records::EVEContract> &detailContract() const { return m_detailContract; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<> loadOnAppear();
    void recompute();
    void renderPage();
    [[nodiscard]] const std::optional<QString> &filterValue(Filter filter) const;
    [[nodiscard]] const std::vector<QString> &filterChoices(Filter filter) const;
    void buildFilterBar();
    void renderFilterBar();

    app::AppState &m_state;
    bool m_useCompactFilters;
    records::EVECharacter m_character;
    ContractFilterState m_filters;
    std::optional<records::EVEContract> m_detailContract;
    RefreshControl *m_refresh;
    QStackedWidget *m_content;
    SearchRow *m_search;
    QWidget *m_filterBar;
    QLabel *m_count = nullptr;
    // The type, status, issuer and assignee filters' chips or menu buttons.
    std::array<QToolButton *, 4> m_filterButtons{};
    QListView *m_list;
    ContractRowsModel *m_rows;
    QPointer<ContractDetailSheet> m_sheet;
    QueuedCall m_recompute;
    common::ChangeListener m_contractsListener;
    std::unique_ptr<common::Observer> m_pageObserver;
};

} // namespace views

#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include "records/CharacterRecords.h"
#include "records/ContractRecords.h"
#include "views/corporation/CorpListData.h"
#include "views/industry/IndustryJobRow.h"
#include "views/kit/Style.h"
#include "views/orders/OrderFilters.h"

class QLabel;
class QListView;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace app {
class AppState;
}

namespace views {

class ContractDetailSheet;
class SearchRow;
class EmptyStatePanel;
class ScreenObserver;
class FilterStrip;
class SegmentedControl;

// The lists of one corporation's contracts, industry jobs and market orders: each
// shows a placeholder while it holds nothing, and otherwise a search row, the filters
// (compact chips or the full bar) and the rows that pass, drawn by the rows of the
// character screens. A list loads when it is shown and holds nothing for its
// corporation; while hidden it does no work and catches up once when shown.
class CorpListView : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CorpListView)

public:
    void setCorporation(const records::EVECorporation &corporation);
    [[nodiscard]] bool showsPlaceholder() const;
    [[nodiscard]] bool usesCompactFilters() const;
    [[nodiscard]] SearchRow *searchRow() const { return m_search; }
    // The chip bar or the full bar.
    [[nodiscard]] FilterStrip *filterBar() const { return m_bar; }
    // Empty while the count is not shown (and always with compact filters).
    [[nodiscard]] QString countText() const;

protected:
    CorpListView(app::AppState &state, bool useCompactFilters, const QString &symbol, const QString &emptyTitle,
                 const QString &prompt, QWidget *parent);
    ~CorpListView() override;
    // Fills the filters and the rows; false when the corporation holds nothing.
    virtual bool renderList() = 0;
    [[nodiscard]] virtual bool holdsData(qint64 corporationID) const = 0;
    virtual void startLoad(const records::EVECorporation &corporation) = 0;
    void showEvent(QShowEvent *event) override;
    // Ends the set-up: the bar's closing spacer and count, then the rows below.
    void finishSetUp(QWidget *rows, bool adaptiveLabels, style::TextStyle countStyle);
    void setCount(const QString &text, bool shown);
    void rerender();

    app::AppState &m_state;
    std::optional<records::EVECorporation> m_corporation;
    SearchRow *m_search;

    FilterStrip *m_bar;

private:
    void loadIfNeeded();

    QLabel *m_count = nullptr;
    QVBoxLayout *m_pageLayout;
    QStackedWidget *m_stack;
    EmptyStatePanel *m_placeholder;
    std::unique_ptr<ScreenObserver> m_observer;
};

class CorpContractsView final : public CorpListView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CorpContractsView)

public:
    explicit CorpContractsView(app::AppState &state, bool useCompactFilters = false, QWidget *parent = nullptr);
    ~CorpContractsView() override;

    CorpContractFilters filters;
    [[nodiscard]] QToolButton *typeMenu() const { return m_type; }
    [[nodiscard]] QToolButton *statusMenu() const { return m_status; }
    [[nodiscard]] QToolButton *issuerMenu() const { return m_issuer; }
    [[nodiscard]] QToolButton *assigneeMenu() const { return m_assignee; }
    [[nodiscard]] QListView *list() const { return m_list; }
    // The sheet a double click opened, while it is open.
    [[nodiscard]] ContractDetailSheet *detailSheet() const;
    void openDetail(int row);

protected:
    bool renderList() override;
    [[nodiscard]] bool holdsData(qint64 corporationID) const override;
    void startLoad(const records::EVECorporation &corporation) override;

private:
    QToolButton *m_type;
    QToolButton *m_status;
    QToolButton *m_issuer;
    QToolButton *m_assignee;
    QListView *m_list;
    std::vector<records::EVEContract> m_shown;
    QPointer<ContractDetailSheet> m_sheet;
};

class CorpIndustryView final : public CorpListView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CorpIndustryView)

public:
    explicit CorpIndustryView(app::AppState &state, bool useCompactFilters = false, QWidget *parent = nullptr);
    ~CorpIndustryView() override;

    qint64 activityFilter = 0;
    [[nodiscard]] QToolButton *activityMenu() const { return m_activity; }
    [[nodiscard]] QListView *list() const { return m_list; }
    [[nodiscard]] JobRowsModel *rows() const { return m_rows; }

protected:
    bool renderList() override;
    [[nodiscard]] bool holdsData(qint64 corporationID) const override;
    void startLoad(const records::EVECorporation &corporation) override;

private:
    QToolButton *m_activity;
    QListView *m_list;
    JobRowsModel *m_rows;
};

class CorpMarketOrdersView final : public CorpListView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CorpMarketOrdersView)

public:
    explicit CorpMarketOrdersView(app::AppState &state, bool useCompactFilters = false, QWidget *parent = nullptr);
    ~CorpMarketOrdersView() override;

    orders::OrderSide sideFilter = orders::OrderSide::All;
    QString stateFilter = orders::AllStates;
    [[nodiscard]] QToolButton *stateMenu() const { return m_stateMenu; }
    // The side picker of the full bar; none with compact filters.
    [[nodiscard]] SegmentedControl *sides() const { return m_sides; }
    // The side chip of the compact filters; none on the full bar.
    [[nodiscard]] QToolButton *sideChip() const { return m_sideChip; }
    [[nodiscard]] QListView *list() const { return m_list; }

protected:
    bool renderList() override;
    [[nodiscard]] bool holdsData(qint64 corporationID) const override;
    void startLoad(const records::EVECorporation &corporation) override;

private:
    void chooseSide(orders::OrderSide side);

    SegmentedControl *m_sides = nullptr;
    QToolButton *m_sideChip = nullptr;
    QToolButton *m_stateMenu;
    QListView *m_list;
};

} // namespace views

#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QDateTime>
#include <QDialog>
#include <QPointer>
#include <QWidget>

#include "records/CharacterRecords.h"
#include "records/ContractRecords.h"
#include "views/corporation/CorpListData.h"

class QButtonGroup;
class QLabel;
class QStackedWidget;
class QTimer;
class QToolButton;

namespace app {
class AppState;
}

namespace common {
class Observer;
}

namespace views {

class CorpRowList;
class CorpSearchRow;
class EmptyStatePanel;

// The lists of one corporation's contracts, industry jobs and market orders: each
// loads on a new corporation, shows a placeholder while it holds nothing, and
// otherwise a search row, a filter bar and the rows that pass.
class CorpListView : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CorpListView)

public:
    void setCorporation(const records::EVECorporation &corporation);
    [[nodiscard]] bool showsPlaceholder() const;
    [[nodiscard]] CorpSearchRow *searchRow() const { return m_search; }
    [[nodiscard]] CorpRowList *list() const { return m_list; }
    [[nodiscard]] QString countText() const;

protected:
    CorpListView(app::AppState &state, const QString &symbol, const QString &emptyTitle, const QString &prompt,
                 QWidget *parent);
    ~CorpListView() override;
    // Fills the bar and the rows; false when the corporation holds nothing.
    virtual bool renderList() = 0;
    virtual void startLoad(const records::EVECorporation &corporation) = 0;
    void resizeEvent(QResizeEvent *event) override;
    void finishSetUp();
    void rerender();

    app::AppState &m_state;
    std::optional<records::EVECorporation> m_corporation;
    QWidget *m_bar;
    QLabel *m_count;
    CorpSearchRow *m_search;
    CorpRowList *m_list;
    bool m_adaptiveLabels = false;

private:
    QStackedWidget *m_stack;
    EmptyStatePanel *m_placeholder;
    std::unique_ptr<common::Observer> m_observer;
};

class CorpContractsView final : public CorpListView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CorpContractsView)

public:
    explicit CorpContractsView(app::AppState &state, QWidget *parent = nullptr);
    ~CorpContractsView() override;

    CorpContractFilters filters;
    [[nodiscard]] QToolButton *typeMenu() const { return m_type; }
    [[nodiscard]] QToolButton *assigneeMenu() const { return m_assignee; }
    // The sheet a double click opened, while it is open.
    [[nodiscard]] QDialog *detailSheet() const { return m_sheet; }
    void openDetail(int row);

protected:
    bool renderList() override;
    void startLoad(const records::EVECorporation &corporation) override;

private:
    QToolButton *m_type;
    QToolButton *m_status;
    QToolButton *m_issuer;
    QToolButton *m_assignee;
    std::vector<records::EVEContract> m_shown;
    QPointer<QDialog> m_sheet;
};

class CorpIndustryView final : public CorpListView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CorpIndustryView)

public:
    explicit CorpIndustryView(app::AppState &state, QWidget *parent = nullptr);
    ~CorpIndustryView() override;

    qint64 activityFilter = 0;
    [[nodiscard]] QToolButton *activityMenu() const { return m_activity; }

protected:
    bool renderList() override;
    void startLoad(const records::EVECorporation &corporation) override;

private:
    QToolButton *m_activity;
    QTimer *m_clock;
    QDateTime m_now;
};

class CorpMarketOrdersView final : public CorpListView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CorpMarketOrdersView)

public:
    explicit CorpMarketOrdersView(app::AppState &state, QWidget *parent = nullptr);
    ~CorpMarketOrdersView() override;

    OrderSide sideFilter = OrderSide::All;
    QString stateFilter = QStringLiteral("All");
    [[nodiscard]] QToolButton *stateMenu() const { return m_stateMenu; }
    [[nodiscard]] QButtonGroup *sides() const { return m_sides; }

protected:
    bool renderList() override;
    void startLoad(const records::EVECorporation &corporation) override;

private:
    QButtonGroup *m_sides;
    QToolButton *m_stateMenu;
};

// A corporation contract's details with its items and, for auctions, its bids,
// fetched once when the sheet opens.
class CorpContractSheet final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CorpContractSheet)

public:
    CorpContractSheet(app::AppState &state, records::EVEContract contract, records::EVECorporation corporation,
                      QWidget *parent = nullptr);
    ~CorpContractSheet() override;

private:
    void render();

    app::AppState &m_state;
    records::EVEContract m_contract;
    CorpRowList *m_items;
    CorpRowList *m_bids;
    std::unique_ptr<common::Observer> m_observer;
};

} // namespace views

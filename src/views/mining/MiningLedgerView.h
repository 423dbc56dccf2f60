#pragma once

#include <optional>
#include <vector>

#include <QListView>

#include "records/MiningRules.h"
#include "views/industry/CharacterListScreen.h"
#include "views/mining/MiningLedgerModel.h"
#include "views/mining/MiningLedgerRows.h"

class QStackedWidget;
class QToolButton;

namespace views {

class BusySpinner;
class MiningSummaryView;
class MiningTimeFilterMenu;

// The ledger's day sections: a dated header over the day's lines, each the ore and
// system at the left and the units and volume at the right. Rows are painted as they
// come into view; an update keeps the row at the top of the view where it was.
class LedgerList final : public QListView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LedgerList)

public:
    explicit LedgerList(QWidget *parent = nullptr);
    void setGroups(const std::vector<records::MiningDayGroup> &groups);
    [[nodiscard]] LedgerRowsModel *rows() const { return m_rows; }

private:
    LedgerRowsModel *m_rows;
};

// A character's mining ledger within a time range, as day sections or as a summary
// with charts; switching to the summary asks for the prices of every ore in the ledger.
class MiningLedgerView final : public CharacterListScreen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MiningLedgerView)

public:
    explicit MiningLedgerView(app::AppState &state, QWidget *parent = nullptr);
    ~MiningLedgerView() override;

    [[nodiscard]] bool showsSummary() const { return m_trigger.showSummary(); }
    void setShowSummary(bool show);
    void setRange(const records::MiningTimeRange &range);
    [[nodiscard]] const records::MiningTimeRange &range() const { return m_range; }

    [[nodiscard]] QToolButton *modeButton() const { return m_mode; }
    [[nodiscard]] MiningTimeFilterMenu *timeMenu() const { return m_menu; }
    [[nodiscard]] BusySpinner *spinner() const { return m_spinner; }
    [[nodiscard]] QStackedWidget *pages() const { return m_pages; }
    [[nodiscard]] LedgerList *ledger() const { return m_ledger; }
    [[nodiscard]] MiningSummaryView *summary() const { return m_summary; }

protected:
    [[nodiscard]] bool holdsData() const override;
    void renderContent() override;
    void renderAlways() override;

private:
    [[nodiscard]] const std::vector<records::EVEMiningEntry> &entries() const;
    void requestPrices();

    records::MiningTimeRange m_range;
    // The lines the ledger list shows, while it shows them.
    std::optional<std::vector<records::EVEMiningEntry>> m_ledgerLines;
    MiningPriceTrigger m_trigger{true, 0};
    qint64 m_triggerCharacter = 0;
    QToolButton *m_mode;
    MiningTimeFilterMenu *m_menu;
    BusySpinner *m_spinner;
    QStackedWidget *m_pages;
    LedgerList *m_ledger;
    MiningSummaryView *m_summary;
};

} // namespace views

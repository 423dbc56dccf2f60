#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QWidget>

#include <QCoro/QCoroTask>

#include "common/Observation.h"
#include "views/global/GlobalMiningData.h"
#include "views/mining/MiningLedgerModel.h"

class QListView;
class QStackedWidget;
class QToolButton;

namespace app {
class AppState;
}

namespace views {
class ScreenObserver;
class BusySpinner;
class MiningSummaryView;
class MiningTimeFilterMenu;
} // namespace views

namespace global {

class PaintedListModel;

// The "Mining" tab of the global statistics: the mining ledgers of every character in
// a time range, as a summary with the characters who mined or as day sections. Showing
// it loads the ledgers never loaded and then the prices of every mined type; "Refresh"
// reloads every ledger.
class GlobalMiningTab final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GlobalMiningTab)

public:
    explicit GlobalMiningTab(app::AppState &state, QWidget *parent = nullptr);
    ~GlobalMiningTab() override;

    void setShowSummary(bool show);
    void setRange(const records::MiningTimeRange &range);
    // Reloads every character's ledger, whether loaded or not.
    void refreshAll();

    [[nodiscard]] bool showsSummary() const { return m_showSummary; }
    [[nodiscard]] MiningContent content() const { return m_content; }
    [[nodiscard]] QToolButton *modeButton() const { return m_mode; }
    [[nodiscard]] QToolButton *refreshButton() const { return m_refresh; }
    [[nodiscard]] views::MiningTimeFilterMenu *timeMenu() const { return m_menu; }
    [[nodiscard]] views::MiningSummaryView *summary() const { return m_summary; }
    [[nodiscard]] PaintedListModel *ledgerModel() const { return m_model; }
    [[nodiscard]] const std::vector<records::EVECharacter> &contributorList() const { return m_contributors; }
    [[nodiscard]] bool showsSpinner() const;
    // How often the character's ledger was summed for the summary: once per change of it.
    [[nodiscard]] int summaryFoldsOf(qint64 characterID) const { return m_gather.foldsOf(characterID); }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void render();
    void showLedger(const std::vector<records::EVECharacter> &characters, bool loading);
    // Empties the ledger mode's list, whose rows point into the held lines.
    void dropLedgerRows();
    void requestPrices();
    QCoro::Task<> loadLedgersAndPrices(quint64 appearance);

    app::AppState &m_state;
    bool m_showSummary = true;
    records::MiningTimeRange m_range;
    quint64 m_appearance = 0;
    std::optional<views::MiningPriceTrigger> m_trigger;
    MiningContent m_content = MiningContent::NoData;
    // The ledgers the day groups point into, kept while a hidden tab skips renders.
    HeldOwnerEntries<std::vector<records::EVEMiningEntry>> m_heldLedgers;
    std::vector<MiningDay> m_days;
    std::vector<std::pair<std::size_t, std::size_t>> m_ledgerRows; // (day, line); line npos: the header
    std::vector<records::EVECharacter> m_contributors;
    MiningSummaryGather m_gather;
    std::map<qint64, common::ChangeListener> m_ledgerListeners;

    QToolButton *m_refresh;
    QToolButton *m_mode;
    views::MiningTimeFilterMenu *m_menu;
    views::BusySpinner *m_spinner;
    QStackedWidget *m_pages;
    QWidget *m_noData;
    QWidget *m_noEntries;
    views::MiningSummaryView *m_summary;
    PaintedListModel *m_model;
    QListView *m_ledger;
    std::unique_ptr<views::ScreenObserver> m_observer;
};

} // namespace global

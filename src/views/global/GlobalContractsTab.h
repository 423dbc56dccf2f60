#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "views/contracts/ContractSheetTexts.h"
#include "views/global/GlobalContractsData.h"

class QListView;
class QStackedWidget;

namespace app {
class AppState;
}

namespace views {
class ScreenObserver;
class BusySpinner;
class ContractDetailSheet;
class EmptyStatePanel;
} // namespace views

namespace global {

class GlobalContractsFilter;
class PaintedListModel;

// Whose contract a pair is for the detail sheet: a corporation's pair opens with the
// included corporation of that id, so its items and bids load through the
// corporation; a character's (or a corporation no longer included) with the owner.
[[nodiscard]] views::ContractSource contractSheetSource(const records::EVECharacter &owner,
                                                        const std::vector<records::EVECorporation> &included);

// The "Contracts" tab of the global statistics: the contracts of every character and
// included corporation, newest first, narrowed by five filters and a search; a double
// click opens a contract's detail sheet. Showing it loads the contracts of characters
// that have none in memory.
class GlobalContractsTab final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GlobalContractsTab)

public:
    explicit GlobalContractsTab(app::AppState &state, QWidget *parent = nullptr);
    ~GlobalContractsTab() override;

    void setUseCompactFilters(bool compact);
    void setFilters(const ContractFilters &filters);
    // What a double click on the row at `row` does.
    void openContract(int row);

    [[nodiscard]] const ContractFilters &filters() const { return m_filters; }
    [[nodiscard]] const std::vector<TaggedContract> &shownContracts() const { return m_shown; }
    [[nodiscard]] ContractsContent content() const { return m_content; }
    [[nodiscard]] GlobalContractsFilter *filterHeader() const { return m_header; }
    [[nodiscard]] QListView *list() const { return m_list; }
    [[nodiscard]] views::ContractDetailSheet *detailSheet() const;
    [[nodiscard]] const std::optional<TaggedContract> &detail() const { return m_detail; }
    [[nodiscard]] bool showsSpinner() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();
    void refilter();

    app::AppState &m_state;
    std::vector<records::EVECharacter> m_characters;
    // The lists the pairs point into, kept while a hidden tab skips renders.
    HeldOwnerEntries<std::vector<records::EVEContract>> m_characterContracts;
    HeldOwnerEntries<std::vector<records::EVEContract>> m_corporationContracts;
    // The open contract's own copy, which the next render cannot take away.
    std::shared_ptr<const records::EVEContract> m_detailContract;
    std::vector<TaggedContract> m_all;
    std::vector<TaggedContract> m_shown;
    ContractFilters m_filters;
    bool m_loading = false;
    bool m_compact;
    ContractsContent m_content = ContractsContent::NoContracts;
    std::optional<TaggedContract> m_detail;
    std::array<QStringList, 4> m_options;
    std::optional<qint64> m_optionsFor; // the character the options were built for

    views::BusySpinner *m_spinner;
    GlobalContractsFilter *m_header;
    QStackedWidget *m_pages;
    PaintedListModel *m_model;
    QListView *m_list;
    views::EmptyStatePanel *m_noContracts;
    views::EmptyStatePanel *m_noResults;
    QPointer<views::ContractDetailSheet> m_sheet;
    std::unique_ptr<views::ScreenObserver> m_observer;
};

} // namespace global

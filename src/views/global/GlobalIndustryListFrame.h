#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include "records/CharacterRecords.h"

class QLabel;
class QListView;
class QMenu;
class QStackedWidget;
class QVBoxLayout;

namespace app {
class AppState;
}
namespace views {
class BusySpinner;
class EmptyStatePanel;
class FilterMenuButton;
class ScreenObserver;
class SearchRow;
} // namespace views

namespace global {

// The frame the overview's industry and colony tabs share: a search row with a small
// spinner while any owner loads, an owner menu, the tab's second menu, the count
// line, then the rows or a placeholder ("No <kind>" with nothing gathered, else "No
// Results"). Coming on screen it loads the owners with nothing held; a clock moves
// `now` every 30 seconds while the tab is shown. A hidden tab reads and builds
// nothing; showing it renders once. The rows follow the data in place, so the list
// keeps its scroll position, current row and selection through reloads, loading flags,
// searches and the clock; only the rows in view are painted.
class GlobalIndustryListFrame : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GlobalIndustryListFrame)

public:
    // What the two tabs differ in.
    struct Config
    {
        QString searchPlaceholder;
        QString secondSymbol;
        QString placeholderSymbol;
        QString emptyTitle;
        std::function<QCoro::Task<>(app::AppState &, records::EVECharacter)> loader;
        // What is held per owner, and who is loading (both read in the observation scope).
        std::function<bool(const app::AppState &, qint64 ownerID)> holds;
        std::function<bool(const app::AppState &, qint64 ownerID)> loading;
    };

    ~GlobalIndustryListFrame() override;

    [[nodiscard]] views::SearchRow *searchRow() const { return m_search; }
    [[nodiscard]] views::FilterMenuButton *ownerMenu() const { return m_ownerMenu; }
    [[nodiscard]] views::FilterMenuButton *secondMenu() const { return m_secondMenu; }
    [[nodiscard]] QLabel *counts() const { return m_counts; }
    [[nodiscard]] views::BusySpinner *spinner() const { return m_spinner; }
    // The placeholder shown, or null while the list shows.
    [[nodiscard]] views::EmptyStatePanel *shownPlaceholder() const;
    [[nodiscard]] const QDateTime &now() const { return m_now; }
    [[nodiscard]] qint64 ownerFilter() const { return m_ownerFilter; }
    // How often the tab worked out what it shows, so a test can tell a hidden tab waits.
    [[nodiscard]] int renders() const { return m_renders; }
    // The rows, painted as they come into view.
    [[nodiscard]] QListView *list() const { return m_list; }
    // Moves the clock as the timer would.
    void advanceTo(const QDateTime &now);
    // The owner menu's choice: 0 for "All Characters". Resets the second filter.
    void chooseOwner(qint64 ownerID);

protected:
    GlobalIndustryListFrame(app::AppState &state, Config config, QWidget *parent);

    [[nodiscard]] app::AppState &state() const { return m_state; }
    [[nodiscard]] QString search() const;

    // --- read inside the observation scope
    [[nodiscard]] virtual std::vector<records::EVECharacter> owners() const = 0;
    // Fills the second menu and the rows; answers how many passed and how many there are.
    struct Shown
    {
        qint64 shown = 0;
        qint64 total = 0;
    };
    virtual Shown renderContent(const std::vector<records::EVECharacter> &owners) = 0;
    virtual void resetSecondFilter() = 0;
    // The clock moved; rows take the new time.
    virtual void tick() = 0;

    // Re-renders now (a filter changed).
    void rerender();
    // A menu entry's action, run once the menu is done: the render it starts rebuilds
    // the menu, which must not delete the entry still being triggered.
    [[nodiscard]] std::function<void()> afterMenu(std::function<void()> choose);
    // Puts the tab's list of rows in place; the tab fills its model on each render.
    void setList(QListView *list);

    void showEvent(QShowEvent *event) override;

private:
    void render();

    app::AppState &m_state;
    Config m_config;
    qint64 m_ownerFilter = 0;
    int m_renders = 0;
    QDateTime m_now;
    views::SearchRow *m_search;
    views::BusySpinner *m_spinner;
    views::FilterMenuButton *m_ownerMenu;
    views::FilterMenuButton *m_secondMenu;
    QLabel *m_counts;
    QStackedWidget *m_pages;
    views::EmptyStatePanel *m_empty;
    views::EmptyStatePanel *m_noResults;
    QListView *m_list = nullptr;
    std::unique_ptr<views::ScreenObserver> m_observer;
};

} // namespace global

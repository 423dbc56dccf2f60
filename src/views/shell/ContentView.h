#pragma once

#include <memory>
#include <optional>

#include <QPointer>
#include <QWidget>

#include "views/shell/SidebarItems.h"
#include "views/shell/StartupSequence.h"

class QDialog;
class QMessageBox;
class QSplitter;
class QStackedWidget;
class QTimer;

namespace app {
class AppState;
}

namespace common {
class Observer;
}

namespace views {

class CharacterDetailView;
class CorpDetailView;
class EmptyStatePanel;
class SidebarListView;

// The main window's content: the sidebar and the detail column side by side, the
// start-up sequence (run when the content is first shown), the minute timer and the
// return-to-foreground check of the automatic refresh, and the application-wide
// alerts, each following its state flag: "Error", "SDE Error", the "Download EVE
// Data?" question and the download sheet. Only presentation state lives here: the
// selection, which is never saved.
class ContentView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ContentView)

public:
    static constexpr int TimerIntervalMs = 60000;

    // `services` replaces the application services of the start-up sequence (tests).
    explicit ContentView(app::AppState &state, QWidget *parent = nullptr,
                         std::unique_ptr<StartupServices> services = {});
    ~ContentView() override;

    [[nodiscard]] const std::optional<SidebarSelection> &selection() const { return m_selection; }
    void setSelection(std::optional<SidebarSelection> selection);

    // Starts the start-up sequence unless it already started. Showing the content
    // calls it once the sidebar has painted its first frame (or, for a window that
    // is not painted, FirstPaintWaitMs after the show), so the window never waits
    // for the restore to show its sidebar.
    void startUp();
    static constexpr int FirstPaintWaitMs = 1000;
    // The return of the application to the foreground.
    void applicationStateChanged(Qt::ApplicationState state);

    [[nodiscard]] SidebarListView *sidebar() const { return m_sidebar; }
    [[nodiscard]] QStackedWidget *detail() const { return m_detail; }
    [[nodiscard]] CharacterDetailView *characterDetail() const { return m_characterDetail; }
    [[nodiscard]] CorpDetailView *corporationDetail() const { return m_corporationPage; }
    [[nodiscard]] EmptyStatePanel *emptyPanel() const { return m_empty; }
    [[nodiscard]] StartupSequence &startupSequence() const { return *m_startup; }
    [[nodiscard]] QTimer *autoRefreshTimer() const { return m_timer; }
    // How often the page switching has run; it follows the selection and the owner
    // lists only, never the data a page shows.
    [[nodiscard]] int routeRuns() const { return m_routeRuns; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void route();
    void syncDialogs();
    void syncErrorAlert();
    void syncSDEErrorAlert();
    void syncDownloadPrompt();
    void syncDownloadSheet();

    app::AppState &m_state;
    std::optional<SidebarSelection> m_selection;
    QSplitter *m_splitter;
    SidebarListView *m_sidebar;
    QStackedWidget *m_detail;
    EmptyStatePanel *m_empty;
    CharacterDetailView *m_characterDetail;
    CorpDetailView *m_corporationPage;
    QWidget *m_globalStatsPage;
    QTimer *m_timer;
    StartupSequence *m_startup;
    bool m_started = false;
    int m_routeRuns = 0;

    QPointer<QMessageBox> m_errorAlert;
    QPointer<QMessageBox> m_sdeErrorAlert;
    QPointer<QMessageBox> m_downloadPrompt;
    QPointer<QDialog> m_downloadSheet;
    // Set while a dialog is closed because its flag went away, so closing it does not
    // write the flag back or answer the question.
    bool m_closingForState = false;

    // Last, so that they are destroyed first and never render into a half-destroyed view.
    std::unique_ptr<common::Observer> m_routeObserver;
    std::unique_ptr<common::Observer> m_dialogObserver;
};

} // namespace views

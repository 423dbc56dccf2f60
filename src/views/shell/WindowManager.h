#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <QMainWindow>
class QAction;
class QWidget;

namespace app {
class AppState;
}

namespace views {

// Owns Quillmere's top-level windows over the one AppState: the main window, one
// plan-editor window per plan identifier and the settings window. Linux has no
// application-wide menu bar, so every window carries the same menus. Closing the
// main window keeps the application running while another window is open, and
// "Main Window" (Ctrl+1) brings it back with everything already loaded.
class WindowManager final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WindowManager)

public:
    explicit WindowManager(app::AppState &state, QObject *parent = nullptr);
    ~WindowManager() override;

    void openMainWindow();
    void openPlanEditor(const QUuid &planID);
    void openSettings();
    void showAbout(QWidget *parent);

    [[nodiscard]] QMainWindow *mainWindow() const { return m_main; }
    // The application's one Quit (Ctrl+Q): on every window's File menu, and among each
    // window's own actions, which a modal sheet over the window takes on (the sheet
    // keeps the window's shortcuts from reaching it).
    [[nodiscard]] QAction *quitAction() const { return m_quit; }

private:
    void installMenus(QMainWindow *window);
    static void raise(QWidget *window);

    app::AppState &m_state;
    QAction *m_quit;
    QPointer<QMainWindow> m_main;
    QPointer<QMainWindow> m_settings;
    QHash<QUuid, QPointer<QMainWindow>> m_planEditors;
};

} // namespace views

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
// "Main Window" (Ctrl+1) brings it back with everything already loaded; closing the
// last window quits.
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
    // The application's one Quit (Ctrl+Q): on every window's File menu, and among the
    // actions of every window and dialog shown, so that its key works wherever the
    // user is, under a modal dialog too.
    [[nodiscard]] QAction *quitAction() const { return m_quit; }

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchClosing(QMainWindow *window);
    void installMenus(QMainWindow *window);
    static void raise(QWidget *window);

    app::AppState &m_state;
    QAction *m_quit;
    QPointer<QMainWindow> m_main;
    QPointer<QMainWindow> m_settings;
    QHash<QUuid, QPointer<QMainWindow>> m_planEditors;
    bool m_closingAll = false;
};

} // namespace views

/*
 * Checks the window manager: one main window that a second open reuses and a later open rebuilds
 * after a close, one plan editor per plan id, the menu bar's items and the Ctrl+1 shortcut, Ctrl+Q
 * from modal alerts, and quitting when the last window closes. Each test builds a fresh state with
 * emptyState() and a manager over it, declared in that order so the state outlives every window.
 * Closing a window only queues its deletion, so the tests flush deferred deletes with
 * sendPostedEvents before checking what the manager still holds. QuitCatcher counts the quits, and
 * each wait checks for exactly one.
 */
#include "views/shell/WindowManager.h"

#include <QApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include "app/AppState.h"
#include "platform/Clock.h"
#include "platform/MemoryKeychain.h"
#include "support/QuitCatcher.h"
#include "support/WaitUntil.h"

namespace {

// A state with a system clock, an in-memory keychain and a URL opener that always reports failure,
// so no test touches the real keychain or the browser.
std::unique_ptr<app::AppState> emptyState()
{
    app::AppEnvironment environment;
    environment.clock = std::make_shared<platform::SystemClock>();
    environment.keychain = std::make_unique<platform::MemoryKeychain>();
    environment.openUrl = [](const QUrl &) { return false; };
    environment.keychainService = QStringLiteral("test.windows");
    return std::make_unique<app::AppState>(std::move(environment));
}

// Separators are skipped and the order is kept, so the expected lists below compare both the items
// and their order.
QStringList itemsOf(QMenu *menu)
{
    QStringList items;
    for (const QAction *action : menu->actions())
        if (!action->isSeparator())
            items << action->text();
    return items;
}

} // namespace

TEST(WindowManager, OneMainWindowThatReopensAndOneWindowPerPlan)
{
    auto state = emptyState();
    views::WindowManager windows(*state);
    windows.openMainWindow();
    QMainWindow *first = windows.mainWindow();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->objectName(), QStringLiteral("main"));
    // A second open must return the same pointer, not build a second main window.
    windows.openMainWindow();
    EXPECT_EQ(windows.mainWindow(), first) << "a second open raises the same window";

    first->close(); // deletes itself
    // Runs the deletion the close queued, so mainWindow() can be checked for null straight after.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(windows.mainWindow());
    // After the old window is gone, opening builds a new main window.
    windows.openMainWindow();
    ASSERT_TRUE(windows.mainWindow());

    const QUuid plan = QUuid::createUuid();
    // The same plan id is opened twice and a new id once, so exactly two editors must exist; both
    // share one title.
    windows.openPlanEditor(plan);
    windows.openPlanEditor(plan);
    windows.openPlanEditor(QUuid::createUuid());
    int editors = 0;
    // Editors are found among all top-level widgets by object name, because the manager hands out
    // no pointer to them here.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == QStringLiteral("plan-editor")) {
            ++editors;
            EXPECT_EQ(top->windowTitle(), QStringLiteral("Skill Plan"));
        }
    EXPECT_EQ(editors, 2);
}

TEST(WindowManager, MenusOfferNoNewWindowAndReopenTheMainWindowWithCtrl1)
{
    auto state = emptyState();
    views::WindowManager windows(*state);
    windows.openMainWindow();
    // Only the menu bar's direct menus are collected, so submenus are not counted as menus of
    // their own.
    const QList<QMenu *> menus = windows.mainWindow()->menuBar()->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly);
    QHash<QString, QStringList> items;
    QAction *mainWindow = nullptr;
    for (QMenu *menu : menus) {
        items.insert(menu->title(), itemsOf(menu));
        // The Main Window action is searched for in every menu, wherever the manager puts it; only
        // the File and Help lists are compared in full.
        for (QAction *action : menu->actions())
            if (action->text() == QStringLiteral("Main Window"))
                mainWindow = action;
    }
    // File holds exactly Settings… and Quit, with no item for a new window.
    EXPECT_EQ(items.value(QStringLiteral("&File")), (QStringList{QStringLiteral("Settings…"), QStringLiteral("Quit")}));
    EXPECT_EQ(items.value(QStringLiteral("&Help")),
              (QStringList{QStringLiteral("Quillmere Privacy Policy"), QStringLiteral("Quillmere Support"), QStringLiteral("About Quillmere")}));
    ASSERT_TRUE(mainWindow);
    EXPECT_EQ(mainWindow->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_1));
}

// Ctrl+Q quits wherever the user is: a modal alert or dialog keeps every other
// window's shortcuts from it, so the Quit must be its own too.
TEST(WindowManager, CtrlQQuitsFromEveryWindowAndDialog)
{
    auto state = emptyState();
    views::WindowManager windows(*state);
    windows.openMainWindow();
    const struct {
        const char *why;
        Qt::WindowModality modality;
    } cases[] = {
        {"an alert over the main window", Qt::WindowModal},
        {"a dialog over the whole application", Qt::ApplicationModal},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // A new catcher for each case, so the count starts at zero and the wait below asks for
        // exactly one quit.
        testsupport::QuitCatcher quits;
        // The alert is parented to the main window and lives on the stack, so it is destroyed at
        // the end of each case.
        QMessageBox alert(QMessageBox::Warning, QStringLiteral("Error"), QStringLiteral("Something failed."),
                          QMessageBox::Ok, windows.mainWindow());
        alert.setWindowModality(c.modality);
        alert.show();
        alert.activateWindow();
        // The key is sent only once the alert is the active window, because shortcuts are resolved
        // for the active window.
        ASSERT_TRUE(testsupport::waitUntil([&] { return QApplication::activeWindow() == &alert; }));
        QTest::keyClick(&alert, Qt::Key_Q, Qt::ControlModifier);
        ASSERT_TRUE(testsupport::waitUntil([&] { return quits.quits == 1; }));
    }
}

// Closing the last window (the window manager's close) quits, also when a window
// shows before the quit's turn, which drops Qt's own posted quit. While another
// window is open, closing the main window quits nothing.
TEST(WindowManager, ClosingTheLastWindowQuits)
{
    auto state = emptyState();
    // The catcher is made before the manager, so any quit during the whole test is counted.
    testsupport::QuitCatcher quits;
    views::WindowManager windows(*state);
    windows.openMainWindow();
    // The settings window is a second top-level window, which must keep the app running once the
    // main window closes.
    windows.openSettings();
    windows.mainWindow()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The deletion is flushed and one round of events runs, so a quit posted by the close would
    // already have arrived before the count is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(quits.quits, 0) << "the settings window is still open";

    QWidget *settings = nullptr;
    // The settings window is found among top-level widgets by its object name.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == QStringLiteral("settings"))
            settings = top;
    ASSERT_TRUE(settings);
    settings->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // This widget belongs to no manager and stays open while the test waits, so the one quit
    // counted has to come from the manager's close of settings.
    QWidget shown;
    shown.show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return quits.quits == 1; }));
}

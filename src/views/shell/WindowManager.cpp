#include "views/shell/WindowManager.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

#include "app/AppState.h"
#include "platform/ApplicationQuit.h"
#include "platform/BrowserSignIn.h"
#include "platform/Hosts.h"
#include "views/shell/ContentView.h"
#include "views/shell/SDEDownloadSheet.h"
#include "views/kit/PlainText.h"
#include "views/plans/PlanEditorView.h"
#include "views/shell/SignInWaitDialog.h"
#include "views/settings/SettingsView.h"

namespace views {

namespace {

const char *const SupportSite = "https://support.eveonline.com";

QString aboutCredits()
{
    return QStringLiteral(
               "<p style='font-size:11pt'>Your EVE Online account is managed by CCP Games. For account "
               "management or data removal requests, please contact CCP directly at "
               "<a href='%1'>support.eveonline.com</a><br/><br/>"
               "EVE Online and the EVE logo are the registered trademarks of CCP hf. All rights are reserved "
               "worldwide. All other trademarks are the property of their respective owners. EVE Online, the EVE "
               "logo, EVE and all associated logos and designs are the intellectual property of CCP hf, used "
               "here as its licence allows.</p>")
        .arg(QString::fromLatin1(SupportSite));
}

} // namespace

WindowManager::WindowManager(app::AppState &state, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_quit(new QAction(QStringLiteral("Quit"), this))
{
    m_quit->setObjectName(QStringLiteral("quit"));
    // Spelled out: the standard key comes from the platform theme, and a desktop
    // without one (or the offscreen platform) has no Quit key at all.
    m_quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(m_quit, &QAction::triggered, this, [] { platform::requestApplicationQuit(); });
    // Closing the last of these windows ends the application. Qt's own rule for that
    // posts a quit event, which Qt drops again when any window shows or a dialog's
    // event loop starts before the event's turn: the process would stay without a
    // window. The same quit as the Quit command's is asked instead.
    QApplication::setQuitOnLastWindowClosed(false);
    // Every window and dialog, a modal one included (it keeps other windows'
    // shortcuts from it), takes on the application's Quit.
    QApplication::instance()->installEventFilter(this);
}

bool WindowManager::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        const Qt::WindowType type = widget->windowType();
        // A window-modal message box is a sheet. Popups (a menu would list it as an
        // item) and tooltips take no shortcuts.
        const bool takesShortcuts = type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet || type == Qt::Tool;
        if (widget->isWindow() && takesShortcuts && !qobject_cast<QMenu *>(widget) && !widget->actions().contains(m_quit))
            widget->addAction(m_quit);
    }
    return QObject::eventFilter(watched, event);
}

void WindowManager::watchClosing(QMainWindow *window)
{
    // Deleted on close. Its pointer here empties only once the QObject part goes, so
    // the others are counted after this turn.
    connect(window, &QObject::destroyed, this, [this] {
        if (m_closingAll)
            return;
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!m_main && !m_settings
                    && std::none_of(m_planEditors.cbegin(), m_planEditors.cend(),
                                    [](const auto &editor) { return !editor.isNull(); }))
                    platform::requestApplicationQuit();
            },
            Qt::QueuedConnection);
    });
}

WindowManager::~WindowManager()
{
    // Windows deleted with their manager end no run.
    m_closingAll = true;
    delete m_main;
    delete m_settings;
    for (const auto &editor : std::as_const(m_planEditors))
        delete editor;
}

void WindowManager::raise(QWidget *window)
{
    window->show();
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
    window->activateWindow();
}

void WindowManager::openMainWindow()
{
    if (!m_main) {
        auto *window = new QMainWindow;
        window->setObjectName(QStringLiteral("main"));
        window->setWindowTitle(QStringLiteral("Quillmere"));
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setCentralWidget(new ContentView(m_state, window));
        window->resize(1100, 720);
        installMenus(window);
        SignInWaitDialog::attach(m_state.browserSignIn(), window);
        m_main = window;
        watchClosing(window);
    }
    raise(m_main);
}

void WindowManager::openPlanEditor(const QUuid &planID)
{
    QPointer<QMainWindow> &editor = m_planEditors[planID];
    if (!editor) {
        auto *window = new QMainWindow;
        window->setObjectName(QStringLiteral("plan-editor"));
        window->setWindowTitle(QStringLiteral("Skill Plan"));
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setCentralWidget(new plans::PlanEditorView(m_state, planID, window));
        window->resize(1080, 720);
        installMenus(window);
        editor = window;
        watchClosing(window);
    }
    raise(editor);
}

void WindowManager::openSettings()
{
    if (!m_settings) {
        auto *window = new QMainWindow;
        window->setObjectName(QStringLiteral("settings"));
        window->setWindowTitle(QStringLiteral("Settings"));
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setCentralWidget(new settings::SettingsView(m_state, window));
        installMenus(window);
        // The window takes the size of the tab shown, which changes with some settings.
        window->layout()->setSizeConstraint(QLayout::SetFixedSize);
        m_settings = window;
        watchClosing(window);
    }
    raise(m_settings);
}

void WindowManager::showAbout(QWidget *parent)
{
    // Opened, not run: no event loop of its own inside the menu's action.
    auto *box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(QStringLiteral("About Quillmere"));
    box->setIconPixmap(QApplication::windowIcon().pixmap(64, 64));
    box->setTextFormat(Qt::RichText);
    box->setText(QStringLiteral("<b>Quillmere</b> %1").arg(QApplication::applicationVersion().toHtmlEscaped()));
    box->setInformativeText(aboutCredits());
    box->setTextInteractionFlags(Qt::TextBrowserInteraction);
    if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setOpenExternalLinks(true);
    box->open();
}

void WindowManager::installMenus(QMainWindow *window)
{
    QMenuBar *bar = window->menuBar();

    QMenu *file = bar->addMenu(QStringLiteral("&File"));
    QAction *settings = file->addAction(QStringLiteral("Settings…"), this, &WindowManager::openSettings);
    settings->setShortcut(QKeySequence::Preferences);
    file->addSeparator();
    file->addAction(m_quit);
    window->addAction(m_quit);

    QMenu *windows = bar->addMenu(QStringLiteral("&Window"));
    QAction *main = windows->addAction(QStringLiteral("Main Window"), this, &WindowManager::openMainWindow);
    main->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_1));

    QMenu *help = bar->addMenu(QStringLiteral("&Help"));
    help->addAction(QStringLiteral("Quillmere Privacy Policy"), this, [] {
        QDesktopServices::openUrl(platform::hostUrl(platform::Host::Maker, QStringLiteral("/privacy.html")));
    });
    help->addAction(QStringLiteral("Quillmere Support"), this, [] {
        QDesktopServices::openUrl(platform::hostUrl(platform::Host::Maker, QStringLiteral("/support.html")));
    });
    help->addSeparator();
    help->addAction(QStringLiteral("About Quillmere"), this, [this, window] { showAbout(window); });
}

} // namespace views

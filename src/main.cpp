#include <cstdlib>

#include <QApplication>
#include <QIcon>

#include "app/AppState.h"
#include "platform/AppPaths.h"
#include "platform/BrowserSignIn.h"
#include "platform/CallbackServer.h"
#include "platform/CallbackUrl.h"
#include "platform/InstanceLock.h"
#include "platform/ApplicationQuit.h"
#include "platform/SecretServiceKeychain.h"
#include "views/kit/Icons.h"
#include "views/shell/InstanceStart.h"
#include "views/shell/WindowManager.h"

namespace {

// What a second launch sends when it carries no sign-in link: "bring the running
// Quillmere to the front". It is a URL of our scheme so the forwarder accepts it.
const QUrl ActivateUrl(QStringLiteral("eveauth-quillmere://quillmere/activate"));

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quillmere"));
    QApplication::setApplicationName(QStringLiteral("Quillmere"));
    QApplication::setApplicationVersion(QStringLiteral(QUILLMERE_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("quillmere"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/quillmere.svg")));
    views::icons::installTheme();

    // The desktop starts "quillmere <callback link>" when the browser finishes a
    // sign-in; that process only hands the link to the running one and leaves. So
    // does any start while another process owns the data folder: the lock comes
    // before any of its files is opened.
    std::optional<QUrl> callback;
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1)
        callback = platform::parseCallbackUrl(arguments.at(1));
    // The folder is made, private to the user, before the lock is taken in it; where
    // it cannot be, taking the lock tells why.
    (void)platform::appDataDir();
    platform::InstanceLock lock(platform::appDataLocation());
    platform::CallbackServer server;
    if (const std::optional<int> leave = views::settleStart(lock, server, callback.value_or(ActivateUrl)))
        return *leave;
    // A session's logout or shutdown ends the run as the Quit command does.
    const platform::QuitSignals quitSignals;

    app::AppEnvironment environment;
    environment.keychain = std::make_unique<platform::SecretServiceKeychain>();
    environment.openUrl = platform::desktopUrlOpener();
    app::AppState state(std::move(environment));
    views::WindowManager windows(state);
    QObject::connect(&state, &app::AppState::planEditorRequested, &windows, &views::WindowManager::openPlanEditor);

    QObject::connect(&server, &platform::CallbackServer::urlReceived, &windows, [&](const QUrl &url) {
        if (url == ActivateUrl)
            windows.openMainWindow();
        else
            state.browserSignIn().deliver(url);
    });
    windows.openMainWindow();
    if (callback && *callback != ActivateUrl)
        state.browserSignIn().deliver(*callback);
    const int code = QApplication::exec();
    // The process stays only for the writes handed over before the quit. Loads still
    // waiting on the network would resume while AppState's services are torn down, so
    // they are not unwound: once what they stored is on disk the process leaves at once.
    views::finishRun(lock, server, state);
    std::_Exit(code);
}

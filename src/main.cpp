#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QIcon>
#include <QSettings>

#include "app/AppState.h"
#include "platform/AppPaths.h"
#include "platform/BrowserSignIn.h"
#include "platform/CallbackServer.h"
#include "platform/CallbackUrl.h"
#include "platform/InstanceLock.h"
#include "platform/SecretServiceKeychain.h"
#include "views/kit/Icons.h"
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
    const platform::InstanceLock lock(platform::appDataDir());
    platform::CallbackServer server;
    switch (platform::settleInstance(lock, server, callback.value_or(ActivateUrl))) {
    case platform::InstanceRole::Owner:
        break;
    case platform::InstanceRole::Forwarded:
        return 0;
    case platform::InstanceRole::Unanswered:
        std::fputs("Quillmere is already running but does not answer.\n", stderr);
        return 1;
    }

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
    // Loads still waiting on the network would resume while AppState's services are
    // torn down. Everything they had stored is already on disk (atomic snapshot files,
    // committed transactions, settings written as they change), so leave at once
    // instead of unwinding them.
    QSettings().sync();
    std::fflush(nullptr);
    std::_Exit(code);
}

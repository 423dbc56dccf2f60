// Pictures of the settings window and of the main window in demo mode, for review,
// written only on request:
//   QUILLMERE_SHOTS_DIR=<folder> test_views --gtest_also_run_disabled_tests --gtest_filter='SettingsShots.*'
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QSettings>

#include <gtest/gtest.h>

#include "app/AppState.h"
#include "app/DemoData.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/MemoryKeychain.h"
#include "views/settings/SettingsView.h"
#include "views/shell/ContentView.h"
#include "views/ShotSupport.h"

namespace {

using shots::pump;

// Writes the widget's picture into the folder named by the environment variable, creating the
// folder if it is missing.
void save(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("QUILLMERE_SHOTS_DIR");
    QDir().mkpath(dir);
    widget->grab().save(dir + QLatin1Char('/') + name);
}

} // namespace

TEST(SettingsShots, DISABLED_SettingsTabsAndTheMainWindowInDemoMode)
{
    // Fails rather than skips when no folder is set, so a run that asks for the pictures cannot
    // pass without writing any.
    ASSERT_FALSE(qEnvironmentVariable("QUILLMERE_SHOTS_DIR").isEmpty());
    QSettings settings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere"));
    settings.clear();
    // Every service host points at port 9 on the local machine, so any request made while the
    // pictures are taken stays on this computer.
    for (const char *key : {"apiHost", "loginHost", "priceHost", "killboardHost", "staticDataHost", "imageHost"})
        settings.setValue(QLatin1String(key), QStringLiteral("http://127.0.0.1:9"));
    // Demo mode and the included demo corporation are stored and synced before the AppState is
    // built, so the state starts in demo mode with them.
    settings.setValue(QStringLiteral("demoMode"), true);
    settings.setValue(QStringLiteral("includeCorpsInGlobalStats"), true);
    settings.setValue(QStringLiteral("includedGlobalCorpIDs"), QVariantList{app::demo::CorporationID});
    settings.sync();
    QDir(platform::appDataDir()).removeRecursively();

    app::AppEnvironment environment;
    environment.clock = std::make_shared<platform::SystemClock>();
    environment.keychain = std::make_unique<platform::MemoryKeychain>();
    environment.openUrl = [](const QUrl &) { return false; };
    environment.keychainService = QStringLiteral("test.shots");
    app::AppState state(std::move(environment));

    QMainWindow main;
    main.setCentralWidget(new views::ContentView(state, &main));
    main.resize(1100, 720);
    main.show();
    // The main window is pumped longer than each settings tab before it is grabbed.
    pump(600);
    save(&main, QStringLiteral("main-demo.png"));

    views::settings::SettingsView view(state);
    view.show();
    pump(200);
    save(&view, QStringLiteral("settings-general.png"));
    auto *source = view.findChild<QComboBox *>(QStringLiteral("price-source"));
    // Setting the index alone does not emit activated, which Qt sends only for a user's choice, so
    // the signal is emitted by hand to run the view's handler for the second source.
    source->setCurrentIndex(1);
    emit source->activated(1);
    pump(200);
    save(&view, QStringLiteral("settings-general-fuzzwork.png"));
    view.setCurrentIndex(1);
    pump(200);
    save(&view, QStringLiteral("settings-capital.png"));
    view.setCurrentIndex(2);
    pump(200);
    save(&view, QStringLiteral("settings-global.png"));
    // Cleared so later tests do not inherit demo mode or the local hosts.
    settings.clear();
}

#pragma once

// What every benchmark program sets up before it runs: a private home, the
// application's names, the offscreen platform and, where it talks to services,
// the hosts it may reach. Header only: every bench/*.cpp is its own program.

#include <memory>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "app/AppState.h"
#include "platform/Clock.h"
#include "platform/Hosts.h"
#include "platform/MemoryKeychain.h"

namespace benchsupport {

// The data, settings and cache folders of this run, in a temporary folder: a
// benchmark never reads or writes the user's own files.
class PrivateHome final
{
public:
    PrivateHome()
    {
        const QDir home(m_folder.path());
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
    }

    [[nodiscard]] bool isValid() const { return m_folder.isValid(); }

private:
    QTemporaryDir m_folder;
};

// An application state on a clock standing at `now`, with an in-memory keychain, whose
// loads return at once (demo mode): a screen shows what the benchmark put in it.
inline std::unique_ptr<app::AppState> demoState(const QDateTime &now, const QString &keychainService)
{
    app::AppEnvironment environment;
    environment.clock = std::make_shared<platform::ManualClock>(now);
    environment.keychain = std::make_unique<platform::MemoryKeychain>();
    environment.openUrl = [](const QUrl &) { return false; };
    environment.keychainService = keychainService;
    auto state = std::make_unique<app::AppState>(std::move(environment));
    state->isDemoMode.set(true);
    return state;
}

// Windows draw offscreen unless the caller chose a platform.
inline void drawOffscreenByDefault()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The names the application's settings and folders are found under.
inline void nameApplication()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Quillmere"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillmere"));
}

// Every service host at one origin (the fake services, or a closed port when
// nothing may reach the network).
inline void pointEveryHostAt(const QString &origin)
{
    QSettings settings;
    for (const platform::Host host : {platform::Host::Api, platform::Host::Killboard, platform::Host::Login,
                                      platform::Host::Images, platform::Host::Prices, platform::Host::StaticData})
        settings.setValue(platform::hostSettingKey(host), origin);
}

// Runs the benchmarks the command line selects.
inline void runBenchmarks(int &argc, char **argv)
{
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
}

} // namespace benchsupport

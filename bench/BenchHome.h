#pragma once

// What every benchmark program sets up before it runs: a private home, the
// application's names, the offscreen platform and, where it talks to services,
// the hosts it may reach. Header only: every bench/*.cpp is its own program.

#include <functional>
#include <memory>
#include <type_traits>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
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

// Runs the benchmarks the command line selects; false, after saying so, for an
// argument neither the application nor the benchmark library knows.
inline bool runBenchmarks(int &argc, char **argv)
{
    ::benchmark::Initialize(&argc, argv);
    if (::benchmark::ReportUnrecognizedArguments(argc, argv))
        return false;
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return true;
}

// What one benchmark program does around the set-up every program shares.
struct ProgramSteps
{
    // In the private home, before the application (and so before any thread) exists:
    // forks and fake services. A code other than 0 ends the program with it.
    std::function<int()> beforeApplication = {};
    // With the application named: registering benchmarks, pointing hosts.
    std::function<void()> prepare = {};
    // After the benchmarks, while the application still exists.
    std::function<void()> finish = {};
};

// The body of a benchmark program's main(): a private home, the offscreen platform
// when the application can draw, the application and its names, the program's own
// steps and the benchmarks the command line selects. 2 when no private home can be
// made, 1 for an unknown argument.
template <typename Application>
int runProgram(int argc, char **argv, const ProgramSteps &steps = {})
{
    const PrivateHome home;
    if (!home.isValid())
        return 2;
    if (steps.beforeApplication) {
        if (const int code = steps.beforeApplication(); code != 0)
            return code;
    }
    if constexpr (std::is_base_of_v<QGuiApplication, Application>)
        drawOffscreenByDefault();
    Application application(argc, argv);
    nameApplication();
    if (steps.prepare)
        steps.prepare();
    const bool ran = runBenchmarks(argc, argv);
    if (steps.finish)
        steps.finish();
    return ran ? 0 : 1;
}

} // namespace benchsupport

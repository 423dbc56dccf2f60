/*
 * Adapts the application state to StartupServices and runs the start-up steps and the
 * automatic-refresh checks over it. AppStartupServices forwards each call to AppState or its
 * static-data service. run awaits the steps in order and, after each await, checks a QPointer to
 * itself before touching members. It sets m_staticDataStepDone and m_didColdLaunch, which gate
 * checkOnTimer and checkOnForeground respectively. Both checks end in startRefreshIfDue, which
 * starts a full refresh without awaiting it.
 */
#include "views/shell/StartupSequence.h"

#include <QCoreApplication>
#include <QPointer>

#include "app/AppState.h"
#include "platform/Settings.h"
#include "staticdata/SDEService.h"

namespace views {

namespace {

// Used when the setting is absent: one automatic refresh check per 60 minutes.
constexpr qint64 DefaultIntervalMinutes = 60;

class AppStartupServices final : public StartupServices
{
public:
    explicit AppStartupServices(app::AppState &state) : m_state(state) {}

    bool isDemoMode() const override { return m_state.isDemoMode.get(); }
    void enterDemoMode() override { m_state.enterDemoMode(); }
    bool loadSnapshots() override { return m_state.loadSnapshots(); }
    QCoro::Task<bool> restoreSnapshots() override { return m_state.loadSnapshotsInSteps(); }
    QCoro::Task<> prepareStaticData() override { return m_state.sde().prepare(); }
    // Quitting is read from the static-data service having been closed.
    bool isQuitting() const override { return m_state.sde().isClosed(); }
    qint64 autoRefreshInterval() const override
    {
        // The stored setting is read anew on each call, so a changed interval takes effect at the
        // next check.
        return platform::Settings().integer(QStringLiteral("autoRefreshIntervalMinutes"), DefaultIntervalMinutes);
    }
    bool shouldAutoRefresh(qint64 intervalMinutes) const override
    {
        return m_state.shouldAutoRefresh(intervalMinutes);
    }
    QCoro::Task<> refreshEverything() override { return m_state.refreshEverything(); }
    QCoro::Task<> refreshAllCharacterInfo() override { return m_state.refreshAllCharacterInfo(); }
    QCoro::Task<> discoverCorporations() override { return m_state.discoverCorporations(); }

private:
    app::AppState &m_state;
};

} // namespace

QCoro::Task<bool> StartupServices::restoreSnapshots()
{
    // The base version loads synchronously and completes at once; a service with stepwise
    // restoring overrides it.
    co_return loadSnapshots();
}

std::unique_ptr<StartupServices> appStartupServices(app::AppState &state)
{
    return std::make_unique<AppStartupServices>(state);
}

StartupSequence::StartupSequence(std::unique_ptr<StartupServices> services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
}

StartupSequence::~StartupSequence() = default;

QCoro::Task<> StartupSequence::run()
{
    // A co_await can outlive the object; once the sequence is destroyed, self reads null, and
    // neither members nor services, which m_services owns, may be used.
    const QPointer<StartupSequence> self(this);
    StartupServices *services = m_services.get();
    if (services->isDemoMode()) {
        services->enterDemoMode();
        co_return;
    }
    auto restoring = services->restoreSnapshots();
    // Whether anything was restored chooses between the two refresh branches below.
    const bool restored = co_await std::move(restoring);
    if (!self)
        co_return;

    auto prepare = services->prepareStaticData();
    co_await std::move(prepare);
    // The window went away while the question or the download ran, or the application
    // quits: a refresh now would only stamp its time and be cut off.
    if (!self || services->isQuitting())
        co_return;
    // Set before any refresh so that timer checks may start refreshes from here on, even while the
    // rest of run() is still awaiting.
    m_staticDataStepDone = true;

    // With nothing restored, there is nothing to show, so everything is refreshed whatever the
    // interval says.
    if (!restored) {
        auto everything = services->refreshEverything();
        co_await std::move(everything);
        if (!self)
            co_return;
    } else {
        if (services->shouldAutoRefresh(services->autoRefreshInterval())) {
            auto everything = services->refreshEverything();
            co_await std::move(everything);
            if (!self)
                co_return;
        }
        auto info = services->refreshAllCharacterInfo();
        co_await std::move(info);
        if (!self)
            co_return;
        auto discover = services->discoverCorporations();
        co_await std::move(discover);
        if (!self)
            co_return;
    }
    // Not reached in demo mode, on a quit or after destruction, so foreground checks stay off in
    // those cases.
    m_didColdLaunch = true;
    Q_EMIT coldLaunchFinished();
}

bool StartupSequence::startRefreshIfDue()
{
    // Not due: nothing starts and the caller sees false.
    if (!m_services->shouldAutoRefresh(m_services->autoRefreshInterval()))
        return false;
    // Belongs to no window: closing the window does not stop a refresh already running.
    QCoro::connect(m_services->refreshEverything(), QCoreApplication::instance(), [] {});
    return true;
}

bool StartupSequence::checkOnTimer()
{
    // Before the static data is loaded (the download question may still wait), a
    // refresh would store "Unknown Item" names until the next one.
    if (!m_staticDataStepDone)
        return false;
    return startRefreshIfDue();
}

bool StartupSequence::checkOnForeground(bool active)
{
    // Only a change to active counts, and only after run() has finished its normal sequence.
    if (!active || !m_didColdLaunch)
        return false;
    return startRefreshIfDue();
}

} // namespace views

#pragma once

#include <memory>

#include <QObject>

#include <QCoro/QCoroTask>

namespace app {
class AppState;
}

namespace views {

// What the start-up sequence and the automatic-refresh checks need of the
// application, so a test drives them with a fake.
class StartupServices
{
public:
    virtual ~StartupServices() = default;

    [[nodiscard]] virtual bool isDemoMode() const = 0;
    virtual void enterDemoMode() = 0;
    virtual bool loadSnapshots() = 0;
    // The restore as the sequence runs it; the application's returns to the event
    // loop between characters, so the window paints first and stays responsive.
    virtual QCoro::Task<bool> restoreSnapshots();
    // Awaits the static data, including the download question and the download.
    virtual QCoro::Task<> prepareStaticData() = 0;
    // True once the application quits during the static-data step (a quit ends the
    // download and lets the step end early).
    [[nodiscard]] virtual bool isQuitting() const { return false; }
    // Minutes between automatic refreshes; below 1 turns them off.
    [[nodiscard]] virtual qint64 autoRefreshInterval() const = 0;
    [[nodiscard]] virtual bool shouldAutoRefresh(qint64 intervalMinutes) const = 0;
    virtual QCoro::Task<> refreshEverything() = 0;
    virtual QCoro::Task<> refreshAllCharacterInfo() = 0;
    virtual QCoro::Task<> discoverCorporations() = 0;
};

// The services over the one AppState, its static-data service and the stored
// "autoRefreshIntervalMinutes" setting (60 when absent).
[[nodiscard]] std::unique_ptr<StartupServices> appStartupServices(app::AppState &state);

// The main window's start-up and automatic refresh.
//
// run(): demo mode enters the demo and stops there. Otherwise the snapshots are
// restored, the static data is prepared (the download question waits for its answer;
// a quit meanwhile ends the run there), and then, with nothing restored, everything is
// refreshed whatever the interval says;
// with something restored, everything is refreshed only when the interval has passed,
// and then the characters without a known corporation get their public information and
// the corporations are discovered. Each step is awaited before the next; destroying the
// sequence ends the run at its next step.
//
// The minute timer checks once the run has finished its static-data step; the return
// to the foreground only once the run has finished its normal sequence. A due check starts a refresh of everything
// that nobody awaits; the stored time of the last full refresh, written first thing by
// the refresh, keeps checks made meanwhile from starting another.
class StartupSequence final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StartupSequence)

public:
    explicit StartupSequence(std::unique_ptr<StartupServices> services, QObject *parent = nullptr);
    ~StartupSequence() override;

    QCoro::Task<> run();

    // True once run() has completed its normal (non-demo) sequence.
    [[nodiscard]] bool didColdLaunch() const { return m_didColdLaunch; }

    // Each returns whether it started a refresh.
    bool checkOnTimer();
    bool checkOnForeground(bool active);

Q_SIGNALS:
    void coldLaunchFinished();

private:
    bool startRefreshIfDue();

    std::unique_ptr<StartupServices> m_services;
    bool m_staticDataStepDone = false;
    bool m_didColdLaunch = false;
};

} // namespace views

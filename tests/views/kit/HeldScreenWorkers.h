#pragma once

#include <optional>

#include <QSemaphore>
#include <QThreadPool>

#include "views/kit/ScreenWorkers.h"

namespace viewstest {

// Keeps every screen worker busy until released, so the derivations started meanwhile
// wait their turn: a test can start two and see the later one overtake the earlier.
class HeldScreenWorkers final
{
public:
    HeldScreenWorkers()
        : m_workers(views::screenWorkers().maxThreadCount())
    {
        for (int i = 0; i < m_workers; ++i)
            views::screenWorkers().start([this] {
                m_started.release();
                m_release.acquire();
            });
        m_started.acquire(m_workers);
    }
    ~HeldScreenWorkers()
    {
        release();
        views::screenWorkers().waitForDone();
    }
    HeldScreenWorkers(const HeldScreenWorkers &) = delete;
    HeldScreenWorkers &operator=(const HeldScreenWorkers &) = delete;

    void release()
    {
        if (m_held)
            m_release.release(m_workers);
        m_held = false;
    }

private:
    const int m_workers;
    bool m_held = true;
    QSemaphore m_started;
    QSemaphore m_release;
};

// Shows `screen` and hides it again before the event loop turns, with every screen
// worker held meanwhile when `holdWorkers` (so a build the showing starts waits), then
// lets the workers finish. True when the showing started a build (`isBuilding`).
template <typename Screen>
bool showAndHideAtOnce(Screen &screen, bool holdWorkers)
{
    bool building = false;
    {
        std::optional<HeldScreenWorkers> workers;
        if (holdWorkers)
            workers.emplace();
        screen.show();
        building = screen.isBuilding();
        screen.hide();
    }
    views::screenWorkers().waitForDone();
    return building;
}

} // namespace viewstest

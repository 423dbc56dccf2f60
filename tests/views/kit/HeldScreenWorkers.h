#pragma once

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

} // namespace viewstest

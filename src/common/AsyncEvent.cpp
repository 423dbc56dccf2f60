#include "common/AsyncEvent.h"

#include <utility>

#include <QCoreApplication>
#include <QMetaObject>

#include "common/CancelToken.h"

namespace common {

void resumeLater(std::coroutine_handle<> handle)
{
    auto *app = QCoreApplication::instance();
    Q_ASSERT_X(app, "common::resumeLater", "coroutine helpers need a QCoreApplication");
    QMetaObject::invokeMethod(app, [handle] { handle.resume(); }, Qt::QueuedConnection);
}

// One at a time, each taken off the queue first: a waiter may close the event, which
// then resumes the rest itself.
void AsyncEvent::resumeWoken(Woken &woken)
{
    while (!woken.empty()) {
        // The awaiter goes with its waiter's resumption.
        const std::coroutine_handle<> waiter = woken.front()->m_waiter;
        woken.pop_front();
        waiter.resume();
    }
}

void AsyncEvent::set()
{
    if (m_set || m_closed)
        return;
    m_set = true;
    if (m_waiters.empty())
        return;
    // Each proceeds (its awaiter is not cancelled), unless close() takes it first.
    for (Awaiter *waiter : std::exchange(m_waiters, {}))
        m_woken->push_back(waiter);
    auto *app = QCoreApplication::instance();
    Q_ASSERT_X(app, "common::AsyncEvent::set", "coroutine helpers need a QCoreApplication");
    QMetaObject::invokeMethod(app, [woken = m_woken] { resumeWoken(*woken); }, Qt::QueuedConnection);
}

void AsyncEvent::close()
{
    if (m_closed)
        return;
    m_closed = true;
    // A resumed waiter may let go of the last reference to this event.
    const auto woken = m_woken;
    for (Awaiter *waiter : std::exchange(m_waiters, {}))
        woken->push_back(waiter);
    for (Awaiter *waiter : *woken)
        waiter->m_cancelled = true;
    resumeWoken(*woken);
}

void AsyncEvent::Awaiter::await_resume() const
{
    if (m_cancelled)
        throw Cancelled();
}

} // namespace common

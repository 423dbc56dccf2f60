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
        const auto waiter = woken.front();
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
    for (const auto waiter : std::exchange(m_waiters, {}))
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
    for (const auto waiter : std::exchange(m_waiters, {}))
        woken->push_back(waiter);
    resumeWoken(*woken);
}

void AsyncEvent::Awaiter::await_resume() const
{
    if (m_event.m_closed)
        throw Cancelled();
}

} // namespace common

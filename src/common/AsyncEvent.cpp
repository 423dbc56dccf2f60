#include "common/AsyncEvent.h"

#include <utility>

#include <QCoreApplication>
#include <QMetaObject>

namespace common {

void resumeLater(std::coroutine_handle<> handle)
{
    auto *app = QCoreApplication::instance();
    Q_ASSERT_X(app, "common::resumeLater", "coroutine helpers need a QCoreApplication");
    QMetaObject::invokeMethod(app, [handle] { handle.resume(); }, Qt::QueuedConnection);
}

void AsyncEvent::set()
{
    if (m_set)
        return;
    m_set = true;
    for (const auto waiter : std::exchange(m_waiters, {}))
        resumeLater(waiter);
}

} // namespace common

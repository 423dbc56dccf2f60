#include "support/HeldWriter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include "storage/PersistentStore.h"

namespace testsupport {

HeldWriter::HeldWriter(storage::PersistentStore &store, std::chrono::seconds bound)
    : m_opened(m_gate.get_future().share())
{
    m_hold = store.queued<bool>([opened = m_opened] {
        opened.wait();
        return true;
    });
    m_watchdog = std::thread([this, bound, opened = m_opened] {
        if (opened.wait_for(bound) == std::future_status::timeout && !m_released) {
            m_byWatchdog = true;
            release();
        }
    });
}

HeldWriter::~HeldWriter()
{
    release();
    m_watchdog.join();
}

void HeldWriter::release()
{
    if (!m_released.exchange(true))
        m_gate.set_value();
}

bool runEventsUntil(const std::function<bool()> &done)
{
    QDeadlineTimer deadline(30000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    return done();
}

LoopTurns::LoopTurns()
{
    QObject::connect(&m_timer, &QTimer::timeout, [this] { ++m_count; });
    m_timer.start(0);
}

} // namespace testsupport

/*
 * Queues on the store one task that blocks until its promise is set, shared through a future;
 * release() sets it once, and LoopTurns counts zero-interval timer ticks.
 */
#include "support/HeldWriter.h"

#include "storage/PersistentStore.h"

namespace testsupport {

HeldWriter::HeldWriter(storage::PersistentStore &store)
    : m_opened(m_gate.get_future().share())
{
    m_hold = store.queued<bool>([opened = m_opened] {
        opened.wait();
        return true;
    });
}

HeldWriter::~HeldWriter()
{
    release();
}

void HeldWriter::release()
{
    if (!m_released.exchange(true))
        m_gate.set_value();
}

LoopTurns::LoopTurns()
{
    QObject::connect(&m_timer, &QTimer::timeout, [this] { ++m_count; });
    m_timer.start(0);
}

} // namespace testsupport

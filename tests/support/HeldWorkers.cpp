/*
 * Queues one task per thread of the background pool, each waiting on a shared future; release()
 * fulfils its promise, and the destructor releases, then waits for every task to return.
 */
#include "support/HeldWorkers.h"

#include <utility>

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include "common/BackgroundWorkers.h"

namespace testsupport {

HeldWorkers::HeldWorkers()
{
    QThreadPool &pool = common::backgroundWorkers();
    const std::shared_future<void> released = m_release.get_future().share();
    for (int n = 0; n < pool.maxThreadCount(); ++n)
        m_holding.push_back(QtConcurrent::run(&pool, [released] { released.wait(); }));
}

HeldWorkers::~HeldWorkers()
{
    release();
    for (QFuture<void> &holding : m_holding)
        holding.waitForFinished();
}

void HeldWorkers::release()
{
    // The flag keeps set_value to a single call.
    if (!std::exchange(m_released, true))
        m_release.set_value();
}

} // namespace testsupport

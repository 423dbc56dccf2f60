#include "storage/WriteQueue.h"

#include <memory>

#include <QPromise>
#include <QScopedValueRollback>

namespace storage {

namespace {

// The queue whose task this thread is running, if any.
thread_local const WriteQueue *t_runningQueue = nullptr;

} // namespace

WriteQueue::WriteQueue()
{
    m_pool.setMaxThreadCount(1);
}

WriteQueue::~WriteQueue()
{
    m_pool.waitForDone();
}

QFuture<void> WriteQueue::push(std::function<void()> task)
{
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> done = promise->future();
    promise->start();
    m_pool.start([this, task = std::move(task), promise] {
        {
            const QScopedValueRollback<const WriteQueue *> running(t_runningQueue, this);
            task();
        }
        promise->finish();
    });
    return done;
}

void WriteQueue::waitForDone() const
{
    if (runsOnThisThread())
        return;
    m_pool.waitForDone();
}

bool WriteQueue::runsOnThisThread() const
{
    return t_runningQueue == this;
}

bool WriteQueue::busy() const
{
    // One thread, which stays active while it has tasks queued.
    return m_pool.activeThreadCount() > 0;
}

} // namespace storage

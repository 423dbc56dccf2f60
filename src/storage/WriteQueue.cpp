/*
 * Every task runs on a pool limited to one thread, so writes and reads keep the order they were
 * handed over in. A thread-local pointer marks the queue whose task is running, which lets waits
 * made from inside a task return at once. Writes are counted under the mutex, and finishWrites()
 * waits for that count to reach zero.
 */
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
    {
        const std::lock_guard lock(m_mutex);
        // Counted before the task is queued, so a finishWrites() right after push() already waits
        // for it.
        ++m_writesLeft;
    }
    m_pool.start([this, task = std::move(task), promise] {
        {
            const QScopedValueRollback<const WriteQueue *> running(t_runningQueue, this);
            task();
        }
        // The promise finishes before the count drops, so finishWrites() returns only after every
        // counted future is done.
        promise->finish();
        const std::lock_guard lock(m_mutex);
        --m_writesLeft;
        m_writeDone.notify_all();
    });
    return done;
}

void WriteQueue::pushRead(std::function<void()> read, std::function<void()> skipped)
{
    m_pool.start([this, read = std::move(read), skipped = std::move(skipped)] {
        // Checked when the read's turn comes, not when it is pushed, so reads queued before
        // finishWrites() are skipped too.
        if (m_skipReads) {
            skipped();
            return;
        }
        const QScopedValueRollback<const WriteQueue *> running(t_runningQueue, this);
        read();
    });
}

void WriteQueue::waitForDone() const
{
    if (runsOnThisThread())
        return;
    m_pool.waitForDone();
}

void WriteQueue::finishWrites()
{
    m_skipReads = true;
    if (runsOnThisThread())
        return;
    std::unique_lock lock(m_mutex);
    m_writeDone.wait(lock, [this] { return m_writesLeft == 0; });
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

#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

namespace storage {

// One worker thread that runs the tasks handed to it in the order they came, so two
// writes of one file or one connection never overtake each other nor run side by side.
// Every task handed over is finished before the queue goes away.
//
// Writes and reads share the order, but only writes must be done before the process
// leaves: finishWrites() waits for those alone and skips the reads left, so a read
// that never answers (a named pipe, a hung network folder) cannot keep the process.
class WriteQueue final
{
public:
    WriteQueue();
    ~WriteQueue();
    WriteQueue(const WriteQueue &) = delete;
    WriteQueue &operator=(const WriteQueue &) = delete;

    // Runs the write `task` after the ones handed over before it. The future only
    // tells that it has run: it comes from a promise, so waiting on it never runs the
    // task out of turn on the waiting thread, as a future of the task itself may.
    QFuture<void> push(std::function<void()> task);
    // Runs `read` in turn like a write, unless finishWrites() came before its turn:
    // then `skipped` runs in its place, so whoever awaits the read still hears of it.
    void pushRead(std::function<void()> read, std::function<void()> skipped);
    // Waits until every task handed over so far has run. On the queue's own thread it
    // returns at once: a task there runs after those before it already, and must not
    // wait for itself.
    void waitForDone() const;
    // The end of the run: waits until every write handed over so far has run, and from
    // now on skips each read whose turn comes. A read under way holds it up only while
    // a write waits behind it.
    void finishWrites();
    // True while tasks are running or waiting.
    [[nodiscard]] bool busy() const;
    // True inside a task of this queue.
    [[nodiscard]] bool runsOnThisThread() const;

private:
    mutable QThreadPool m_pool;
    std::atomic<bool> m_skipReads = false;
    std::mutex m_mutex;
    std::condition_variable m_writeDone;
    int m_writesLeft = 0; // under m_mutex
};

// Hands `read` to `queueRead(run, skipped)` (a store's pushRead) and returns its
// outcome: the result of `read`, or T{} when the read was skipped. The future comes
// from a promise, so waiting on it never runs `read` out of turn.
template<typename T>
[[nodiscard]] QFuture<T> promisedRead(std::function<T()> read,
                                      const std::function<void(std::function<void()>, std::function<void()>)> &queueRead)
{
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> outcome = promise->future();
    promise->start();
    queueRead(
        [promise, read = std::move(read)] {
            promise->addResult(read());
            promise->finish();
        },
        [promise] {
            promise->addResult(T{});
            promise->finish();
        });
    return outcome;
}

} // namespace storage

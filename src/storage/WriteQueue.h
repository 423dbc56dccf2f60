#pragma once

#include <functional>

#include <QFuture>
#include <QThreadPool>

namespace storage {

// One worker thread that runs the tasks handed to it in the order they came, so two
// writes of one file or one connection never overtake each other nor run side by side.
// Every task handed over is finished before the queue goes away.
class WriteQueue final
{
public:
    WriteQueue();
    ~WriteQueue();
    WriteQueue(const WriteQueue &) = delete;
    WriteQueue &operator=(const WriteQueue &) = delete;

    // Runs `task` after the ones handed over before it. The future only tells that it
    // has run: it comes from a promise, so waiting on it never runs the task out of
    // turn on the waiting thread, as a future of the task itself may.
    QFuture<void> push(std::function<void()> task);
    // Waits until every task handed over so far has run. On the queue's own thread it
    // returns at once: a task there runs after those before it already, and must not
    // wait for itself.
    void waitForDone() const;
    // True while tasks are running or waiting.
    [[nodiscard]] bool busy() const;
    // True inside a task of this queue.
    [[nodiscard]] bool runsOnThisThread() const;

private:
    mutable QThreadPool m_pool;
};

} // namespace storage

#include "common/OnWorker.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <QThread>
#include <QThreadPool>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

namespace on_worker_test {

// Holds threads until opened.
class Gate
{
public:
    void wait()
    {
        std::unique_lock lock(m_mutex);
        m_opened.wait(lock, [this] { return m_open; });
    }
    void open()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_opened.notify_all();
    }
    [[nodiscard]] bool isOpen()
    {
        const std::lock_guard lock(m_mutex);
        return m_open;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_open = false;
};

// Painting draws on Qt's global pool: background work that queued there would wait for
// every paint job ahead of it, and fill the pool for the paints behind it.
TEST(OnWorker, RunsWhileQtsGlobalPoolIsBusy)
{
    QThreadPool &global = *QThreadPool::globalInstance();
    Gate gate;
    std::atomic<int> holding = 0;
    std::vector<QFuture<void>> held;
    for (int n = 0; n < global.maxThreadCount(); ++n)
        held.push_back(QtConcurrent::run(&global, [&] {
            ++holding;
            gate.wait();
        }));
    // Should the work queue behind the held jobs after all, it never runs, and the test
    // runner's timeout fails the test.
    const std::vector<int> input{1, 2, 3};
    const auto result = QCoro::waitFor(common::onWorker([input, &gate] {
        std::vector<int> doubled;
        for (const int value : input)
            doubled.push_back(value * 2);
        // Only a thread outside the global pool can run while it is held.
        return std::pair(doubled, !gate.isOpen());
    }));
    EXPECT_EQ(result.first, (std::vector<int>{2, 4, 6}));
    EXPECT_TRUE(result.second) << "the work waited for Qt's global pool";

    gate.open();
    for (QFuture<void> &job : held)
        job.waitForFinished();
    EXPECT_EQ(holding.load(), global.maxThreadCount());
}

} // namespace on_worker_test

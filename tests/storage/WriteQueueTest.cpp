/*
 * Checks the write queue from outside. Fifty pushed tasks must run in push order, never two at
 * once, and all finish before the queue's destructor returns. A task that itself calls waitForDone
 * must not block on its own completion.
 */
#include "storage/WriteQueue.h"

#include <atomic>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

TEST(WriteQueue, RunsTasksInOrderOneAtATimeAndFinishesThemAllBeforeItGoesAway)
{
    std::mutex guard;
    std::vector<int> order;
    std::atomic<int> running = 0;
    std::atomic<int> mostAtOnce = 0;
    {
        storage::WriteQueue queue;
        for (int i = 0; i < 50; ++i)
            (void)queue.push([&, i] {
                // Records the peak overlap. With one task at a time, running only goes from 0 to 1
                // and back, so the peak stays 1.
                mostAtOnce = std::max(mostAtOnce.load(), ++running);
                {
                    const std::lock_guard lock(guard);
                    order.push_back(i);
                }
                --running;
            });
    }
    // The queue was destroyed at the closing brace, so all fifty entries must already be here.
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
    EXPECT_EQ(mostAtOnce.load(), 1);
}

TEST(WriteQueue, ATaskThatWaitsForTheQueueDoesNotWaitForItself)
{
    storage::WriteQueue queue;
    std::atomic<bool> waited = false;
    QFuture<void> done = queue.push([&] {
        queue.waitForDone();
        waited = true;
    });
    queue.waitForDone();
    EXPECT_TRUE(waited.load());
    EXPECT_TRUE(done.isFinished());
    EXPECT_FALSE(queue.busy());
}

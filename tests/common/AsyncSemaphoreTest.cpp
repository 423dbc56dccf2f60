/*
 * Checks a coroutine semaphore: no more tasks hold permits at once than it was built with, and
 * failing holders give their permit back. Waiters are served in arrival order, and the movable
 * permit handle gives its permit back exactly once. A queued waiter and a held permit also outlive
 * the semaphore. Helpers start QCoro tasks against one semaphore, join them with awaitAll and
 * record counters or an arrival order, which the tests compare with available().
 */
#include "common/AsyncSemaphore.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "common/AwaitAll.h"
#include "support/NextTurn.h"


namespace {

// Counters shared by every fetch of one run: running is the number holding a permit right now, and
// mostAtOnce is its peak.
struct Load
{
    int running = 0;
    int mostAtOnce = 0;
    int finished = 0;
};

// A detail fetch; every third one fails while holding its permit.
QCoro::Task<> fetch(common::AsyncSemaphore &semaphore, Load &load, int index)
{
    const auto permit = co_await semaphore.permit();
    load.mostAtOnce = std::max(load.mostAtOnce, ++load.running);
    // Suspending while the permit is held is what lets fetches overlap; without it each would
    // finish before the next asked, and mostAtOnce would be 1 for every permit count.
    co_await testsupport::nextTurn();
    --load.running;
    ++load.finished;
    // Indices 2, 5 and 8 fail; the throw comes after the counters and while permit is still alive,
    // so only its destruction can give that permit back.
    if (index % 3 == 2)
        throw std::runtime_error("fetch failed");
}

QCoro::Task<> fetchAll(common::AsyncSemaphore &semaphore, Load &load, int count)
{
    std::vector<QCoro::Task<>> fetches;
    for (int i = 0; i < count; ++i)
        fetches.push_back(fetch(semaphore, load, i));
    try {
        co_await common::awaitAll(std::move(fetches));
    } catch (const std::runtime_error &) {
    }
}

QCoro::Task<> takeTurn(common::AsyncSemaphore &semaphore, std::vector<int> &order, int id)
{
    co_await semaphore.acquire();
    order.push_back(id);
    semaphore.release();
}

QCoro::Task<std::vector<int>> queueBehindHolder(common::AsyncSemaphore &semaphore)
{
    std::vector<int> order;
    // Holding the only permit makes the three turns below queue in the order 0, 1, 2, each
    // suspended in acquire().
    auto held = co_await semaphore.permit();
    std::vector<QCoro::Task<>> turns;
    for (int id = 0; id < 3; ++id)
        turns.push_back(takeTurn(semaphore, order, id));
    // Releasing hands the permit to waiter 0, which only runs later; the expected order 0, 1, 2, 9
    // shows that id 9 does not take the permit in between.
    held.release();
    // Arrives after the release but before the woken waiter runs: must not overtake it.
    turns.push_back(takeTurn(semaphore, order, 9));
    co_await common::awaitAll(std::move(turns));
    co_return order;
}

} // namespace

TEST(AsyncSemaphore, BoundsConcurrencyAndReturnsEveryPermit)
{
    const struct {
        const char *why;
        int permits;
        int fetches;
        int mostAtOnce;
    } cases[] = {
        {"one at a time", 1, 5, 1},
        {"a few at a time", 3, 9, 3},
        {"fewer fetches than permits", 4, 2, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        common::AsyncSemaphore semaphore(c.permits);
        Load load;
        QCoro::waitFor(fetchAll(semaphore, load, c.fetches));
        EXPECT_EQ(load.mostAtOnce, c.mostAtOnce);
        EXPECT_EQ(load.finished, c.fetches);
        EXPECT_EQ(semaphore.available(), c.permits) << "failed fetches give their permit back too";
    }
}

TEST(AsyncSemaphore, ServesWaitersInArrivalOrder)
{
    common::AsyncSemaphore semaphore(1);
    EXPECT_EQ(QCoro::waitFor(queueBehindHolder(semaphore)), (std::vector<int>{0, 1, 2, 9}));
    EXPECT_EQ(semaphore.available(), 1);
}

TEST(AsyncSemaphore, PermitGivesBackExactlyOnce)
{
    common::AsyncSemaphore semaphore(2);
    {
        auto first = QCoro::waitFor(semaphore.permit());
        auto second = QCoro::waitFor(semaphore.permit());
        EXPECT_EQ(semaphore.available(), 0);

        auto moved = std::move(first);
        EXPECT_FALSE(first.isHeld());
        EXPECT_EQ(semaphore.available(), 0) << "moving hands the permit over";

        moved = std::move(second);
        EXPECT_EQ(semaphore.available(), 1) << "assigning over a held permit gives the old one back";

        moved.release();
        moved.release();
        EXPECT_EQ(semaphore.available(), 2);
    }
    EXPECT_EQ(semaphore.available(), 2) << "released and moved-from permits give nothing back when destroyed";
}

TEST(AsyncSemaphore, WaitersAndPermitsOutliveTheSemaphore)
{
    auto semaphore = std::make_unique<common::AsyncSemaphore>(1);
    auto held = QCoro::waitFor(semaphore->permit());
    auto queued = semaphore->permit();
    semaphore.reset();
    held.release();
    auto handedOver = QCoro::waitFor(queued);
    EXPECT_TRUE(handedOver.isHeld());
    handedOver.release();
}

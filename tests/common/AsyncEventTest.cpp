#include "common/AsyncEvent.h"

#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QTest>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include "common/CancelToken.h"
#include "support/WaitUntil.h"

namespace {

QCoro::Task<> waitThenRecord(common::AsyncEvent &event, std::vector<int> &order, int id)
{
    co_await event.wait();
    order.push_back(id);
}

} // namespace

TEST(AsyncEvent, WakesWaitersInOrderAfterSetReturns)
{
    common::AsyncEvent event;
    std::vector<int> order;
    auto first = waitThenRecord(event, order, 1);
    auto second = waitThenRecord(event, order, 2);

    event.set();
    EXPECT_TRUE(order.empty()) << "no waiter runs inside set()";
    auto late = waitThenRecord(event, order, 3);
    EXPECT_EQ(order, std::vector<int>{3}) << "waiting on a set event does not suspend";

    ASSERT_TRUE(testsupport::waitUntil([&] { return first.isReady() && second.isReady(); }));
    EXPECT_EQ(order, (std::vector<int>{3, 1, 2}));
}

namespace {

// Records how a wait ended: the waiter's number, negative when it was cancelled.
QCoro::Task<> waitThenRecordOutcome(common::AsyncEvent &event, std::vector<int> &order, int id)
{
    try {
        co_await event.wait();
        order.push_back(id);
    } catch (const common::Cancelled &) {
        order.push_back(-id);
    }
}

} // namespace

// An owner that goes closes its events: no waiter may resume on a later turn into it.
TEST(AsyncEvent, CloseEndsEveryWaitWithCancelledBeforeItReturns)
{
    const struct {
        const char *why;
        bool setFirst;
    } cases[] = {
        {"waiters still suspended", false},
        {"waiters set() woke that have not run yet", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        auto event = std::make_unique<common::AsyncEvent>();
        std::vector<int> order;
        auto first = waitThenRecordOutcome(*event, order, 1);
        auto second = waitThenRecordOutcome(*event, order, 2);
        if (c.setFirst)
            event->set();

        event->close();
        EXPECT_EQ(order, (std::vector<int>{-1, -2})) << "in the order they began waiting";
        auto late = waitThenRecordOutcome(*event, order, 3);
        EXPECT_EQ(order, (std::vector<int>{-1, -2, -3})) << "a later wait ends at once";
        event->set();
        event.reset();
        // The turn set() had asked for finds nobody left to resume.
        QCoreApplication::processEvents();
        EXPECT_EQ(order, (std::vector<int>{-1, -2, -3}));
        EXPECT_TRUE(first.isReady() && second.isReady() && late.isReady());
    }
}

// set() decides how each waiter it wakes comes back: a woken waiter that runs after
// its event is gone touches nothing of it.
TEST(AsyncEvent, WokenWaitersProceedAfterTheEventIsGone)
{
    auto event = std::make_unique<common::AsyncEvent>();
    std::vector<int> order;
    auto first = waitThenRecordOutcome(*event, order, 1);
    auto second = waitThenRecordOutcome(*event, order, 2);

    event->set();
    event.reset();
    ASSERT_TRUE(testsupport::waitUntil([&] { return first.isReady() && second.isReady(); }));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

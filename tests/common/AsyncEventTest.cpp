#include "common/AsyncEvent.h"

#include <vector>

#include <QTest>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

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

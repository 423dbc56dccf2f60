/*
 * Tests SingleFlight, which lets concurrent run() calls for one key share a single running Work
 * and starts new work once that run has finished. The work lambdas count their starts and suspend
 * once through nextTurn, so that later callers arrive while the first run is still in flight.
 * outcomeOf turns each value or exception into a string, so the outcomes of several callers
 * compare as one list. The cases cover shared failures, work that fails before it suspends,
 * destruction while calls are in flight, and void results.
 */
#include "common/SingleFlight.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <QString>

#include <gtest/gtest.h>

#include "common/AwaitAll.h"
#include "support/NextTurn.h"


namespace {

using Flights = common::SingleFlight<QString, int>;

// "7" for a value, "error: <what()>" for a failure, so callers' outcomes compare as a list.
QCoro::Task<std::string> outcomeOf(QCoro::Task<int> task)
{
    try {
        // An exception from the awaited task becomes a string in the catch below instead of
        // leaving the coroutine.
        co_return std::to_string(co_await task);
    } catch (const std::exception &e) {
        co_return std::string("error: ") + e.what();
    }
}

// Runs `callers` concurrent calls for `key`, then one more after they all finished.
QCoro::Task<std::vector<std::string>> callTogetherThenAgain(Flights &flights, QString key, int callers, Flights::Work work)
{
    // Every caller starts before any is awaited, so all of them join the same first run.
    std::vector<QCoro::Task<std::string>> calls;
    for (int i = 0; i < callers; ++i)
        calls.push_back(outcomeOf(flights.run(key, work)));
    auto outcomes = co_await common::awaitAll(std::move(calls));
    // Starts only after awaitAll has finished, when the key is free again, so it begins new work.
    outcomes.push_back(co_await outcomeOf(flights.run(key, work)));
    co_return outcomes;
}

} // namespace

TEST(SingleFlight, ConcurrentCallersShareOneRunPerKey)
{
    Flights flights;
    int starts = 0;
    // The captures live in the lambda, which run() must keep alive while the work is suspended.
    const Flights::Work work = [&starts]() -> QCoro::Task<int> {
        // Numbered before the suspension, so every caller sharing this run gets the same number.
        const int run = ++starts;
        co_await testsupport::nextTurn();
        co_return run;
    };

    std::vector<QCoro::Task<int>> calls;
    calls.push_back(flights.run(QStringLiteral("a"), work));
    calls.push_back(flights.run(QStringLiteral("a"), work));
    calls.push_back(flights.run(QStringLiteral("b"), work));
    calls.push_back(flights.run(QStringLiteral("a"), work));
    EXPECT_TRUE(flights.isRunning(QStringLiteral("a")));

    const auto values = QCoro::waitFor(common::awaitAll(std::move(calls)));
    // The three "a" calls share run 1, and "b", started second, gets 2.
    EXPECT_EQ(values, (std::vector<int>{1, 1, 2, 1}));
    EXPECT_EQ(starts, 2);
    EXPECT_FALSE(flights.isRunning(QStringLiteral("a")));

    // The earlier "a" run has finished, so this call is the third start.
    EXPECT_EQ(QCoro::waitFor(flights.run(QStringLiteral("a"), work)), 3) << "a finished key starts new work";
}

TEST(SingleFlight, FailureReachesEveryCallerAndFreesTheKey)
{
    Flights flights;
    int starts = 0;
    const Flights::Work work = [&starts]() -> QCoro::Task<int> {
        const int run = ++starts;
        co_await testsupport::nextTurn();
        // Only the first run fails: its three callers get its error, and the later call starts run
        // 2, which returns 99.
        if (run == 1)
            throw std::runtime_error("token refresh failed");
        co_return 99;
    };
    const auto outcomes = QCoro::waitFor(callTogetherThenAgain(flights, QStringLiteral("char"), 3, work));
    const std::string failed = "error: token refresh failed";
    EXPECT_EQ(outcomes, (std::vector<std::string>{failed, failed, failed, "99"}));
    EXPECT_EQ(starts, 2);
}

TEST(SingleFlight, WorkThatFailsWithoutSuspendingFreesTheKey)
{
    const struct {
        const char *why;
        Flights::Work failure;
    } cases[] = {
        {"the work function throws instead of returning a task",
         []() -> QCoro::Task<int> { throw std::runtime_error("no token"); }},
        {"the coroutine throws before its first suspension",
         []() -> QCoro::Task<int> {
             // QString() is empty, so this always throws, before any co_await; the co_return keeps
             // the lambda a coroutine, unlike the first case, which throws from a plain function.
             if (QString().isEmpty())
                 throw std::runtime_error("no token");
             co_return 0;
         }},
        {"no work function at all", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        Flights flights;
        const auto outcome = QCoro::waitFor(outcomeOf(flights.run(QStringLiteral("char"), c.failure)));
        // Only the prefix is compared, since each case fails with its own message.
        EXPECT_EQ(outcome.substr(0, 7), "error: ");
        EXPECT_FALSE(flights.isRunning(QStringLiteral("char")));
        // Proves the key was freed: a new call runs fresh work.
        const auto retry = QCoro::waitFor(outcomeOf(flights.run(QStringLiteral("char"), []() -> QCoro::Task<int> { co_return 99; })));
        EXPECT_EQ(retry, "99");
    }
}

TEST(SingleFlight, CallersKeepTheirResultWhenTheSingleFlightIsDestroyed)
{
    auto flights = std::make_unique<Flights>();
    const Flights::Work work = []() -> QCoro::Task<int> {
        co_await testsupport::nextTurn();
        co_return 5;
    };
    std::vector<QCoro::Task<int>> calls;
    calls.push_back(flights->run(QStringLiteral("x"), work));
    calls.push_back(flights->run(QStringLiteral("x"), work));
    // Both calls are still suspended when the SingleFlight is destroyed, yet each must still get
    // 5.
    flights.reset();
    EXPECT_EQ(QCoro::waitFor(common::awaitAll(std::move(calls))), (std::vector<int>{5, 5}));
}

TEST(SingleFlight, VoidWorkIsSharedToo)
{
    // Three calls for key 1 with void results are expected to share one start.
    common::SingleFlight<int, void> flights;
    int starts = 0;
    const std::function<QCoro::Task<>()> work = [&starts]() -> QCoro::Task<> {
        ++starts;
        co_await testsupport::nextTurn();
    };
    std::vector<QCoro::Task<>> calls;
    for (int i = 0; i < 3; ++i)
        calls.push_back(flights.run(1, work));
    QCoro::waitFor(common::awaitAll(std::move(calls)));
    EXPECT_EQ(starts, 1);
}

/*
 * Checks the coroutine joiners: awaitAll over a list of tasks, and awaitEach over tasks of
 * different result types. Simulated children wait a set number of event-loop turns, count
 * themselves finished in a shared counter, then return a value or throw. This lets the tests tell
 * whether a joiner waited for every child before returning or rethrowing, and which failure it
 * chose.
 */
#include "common/AwaitAll.h"

#include <optional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "support/NextTurn.h"

namespace {

// One simulated child: how many turns of the event loop its work takes after the one
// it suspends for (none: it never suspends), and whether it ends in a value or an
// error. Children with more turns end later.
struct Child
{
    // With nullopt the child finishes while it is being started; with n it awaits n + 1 turns, so
    // 0 still suspends once.
    std::optional<int> turns;
    int value;
    const char *error = nullptr;
};

QCoro::Task<int> runChild(Child child, int *finished)
{
    if (child.turns)
        for (int turn = 0; turn <= *child.turns; ++turn)
            co_await testsupport::nextTurn();
    // Counted before the throw, so failing children count as finished too.
    ++*finished;
    if (child.error)
        throw std::runtime_error(child.error);
    co_return child.value;
}

struct Outcome
{
    std::vector<int> values;
    std::string error;
    int finishedWhenDone = -1;
};

QCoro::Task<Outcome> awaitChildren(std::vector<Child> children)
{
    int finished = 0;
    std::vector<QCoro::Task<int>> tasks;
    for (const auto &child : children)
        tasks.push_back(runChild(child, &finished));
    Outcome outcome;
    try {
        outcome.values = co_await common::awaitAll(std::move(tasks));
    } catch (const std::runtime_error &e) {
        outcome.error = e.what();
    }
    // Read after the join returns or throws; it equals the child count only if the join waited for
    // the slower siblings of a failure.
    outcome.finishedWhenDone = finished;
    co_return outcome;
}

QCoro::Task<> runVoidChild(int turns, const char *error, int *finished)
{
    for (int turn = 0; turn <= turns; ++turn)
        co_await testsupport::nextTurn();
    ++*finished;
    if (error)
        throw std::runtime_error(error);
}

// QCoro::waitFor never returns when the awaited task throws, so a test awaits
// through this and reads the error text instead.
QCoro::Task<std::string> errorOf(QCoro::Task<> task)
{
    try {
        co_await task;
    } catch (const std::runtime_error &e) {
        co_return std::string(e.what());
    }
    // An empty text means the task ended without an error.
    co_return std::string();
}

} // namespace

TEST(AwaitAll, CollectsEveryChildBeforeFinishing)
{
    const struct {
        const char *why;
        std::vector<Child> children;
        std::vector<int> values;
        std::string error;
    } cases[] = {
        {"results keep input order, not completion order",
         {{3, 1}, {0, 2}, {1, 3}}, {1, 2, 3}, {}},
        {"children that never suspend", {{std::nullopt, 7}, {std::nullopt, 8}}, {7, 8}, {}},
        {"an empty list yields an empty result", {}, {}, {}},
        {"a failure waits for a slower sibling", {{0, 0, "broken"}, {4, 5}}, {}, "broken"},
        {"the first failure in input order wins although it failed last",
         {{3, 0, "first"}, {0, 0, "second"}, {std::nullopt, 0, "third"}}, {}, "first"},
    };
    // In the first case the children end after 4, 1 and 2 turns, so they complete as 2, 3, 1, yet
    // the values come back as 1, 2, 3. In the last case the third child fails while being started
    // and the first fails after 4 turns, yet "first" is the one reported.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const auto outcome = QCoro::waitFor(awaitChildren(c.children));
        EXPECT_EQ(outcome.values, c.values);
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_EQ(outcome.finishedWhenDone, static_cast<int>(c.children.size()));
    }
}

TEST(AwaitAll, VoidChildrenRethrowFirstFailureAfterAllFinished)
{
    int finished = 0;
    std::vector<QCoro::Task<>> tasks;
    tasks.push_back(runVoidChild(2, nullptr, &finished));
    tasks.push_back(runVoidChild(1, "first", &finished));
    tasks.push_back(runVoidChild(0, "second", &finished));
    tasks.push_back(runVoidChild(4, nullptr, &finished));

    // "second" fails after 1 turn, before "first" after 2, yet the earlier child in the list is
    // the one rethrown, and only once all four have finished.
    EXPECT_EQ(QCoro::waitFor(errorOf(common::awaitAll(std::move(tasks)))), "first");
    EXPECT_EQ(finished, 4);
}

TEST(AwaitEach, CollectsMixedChildrenInStartOrderAndReportsTheFirstFailureInThatOrder)
{
    // Each ends after this many turns of the event loop.
    const auto later = [](int turns, auto value) -> QCoro::Task<decltype(value)> {
        // Unlike the children above, 0 turns here means no suspension at all.
        for (int turn = 0; turn < turns; ++turn)
            co_await testsupport::nextTurn();
        co_return value;
    };
    const auto failing = [](int turns, const char *text) -> QCoro::Task<int> {
        for (int turn = 0; turn < turns; ++turn)
            co_await testsupport::nextTurn();
        throw std::runtime_error(text);
    };
    // Values land in the tuple in argument order, although the first ends after 3 turns and the
    // second after only 1.
    const auto collected = QCoro::waitFor(common::awaitEach(later(3, 1), later(1, QStringLiteral("two"))));
    EXPECT_EQ(std::get<0>(collected), 1);
    EXPECT_EQ(std::get<1>(collected), QStringLiteral("two"));

    const auto firstReported = [&]() -> QCoro::Task<std::string> {
        try {
            // The first-started child fails last, after 4 turns, and the second after 1; the one
            // reported is the first in argument order.
            auto all = common::awaitEach(failing(4, "first started"), failing(1, "first failed"), later(2, 3));
            co_await std::move(all);
        } catch (const std::runtime_error &error) {
            co_return error.what();
        }
        co_return "no failure";
    };
    EXPECT_EQ(QCoro::waitFor(firstReported()), "first started");
}

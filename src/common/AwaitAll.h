#pragma once

#include <exception>
#include <optional>
#include <tuple>
#include <type_traits>
#include <vector>

#include <QCoro/QCoroTask>

namespace common {

// Awaits every task of `tasks` and yields their results in input order. QCoro
// tasks start when created, so the children already run side by side; awaiting
// them one after another only collects them, and the whole takes as long as the
// slowest child.
//
// When children fail, awaitAll still waits for every other child to finish (an
// exception of a task nobody awaits is lost, and a sibling may still be writing
// what the caller reads next), then rethrows the exception of the first failed
// child in input order, so the error a caller sees does not depend on timing.
// Every task must come from a coroutine call (not default-constructed or moved from).
template<typename T>
    requires(!std::is_void_v<T>)
QCoro::Task<std::vector<T>> awaitAll(std::vector<QCoro::Task<T>> tasks)
{
    std::vector<T> results;
    results.reserve(tasks.size());
    std::exception_ptr firstError;
    for (auto &task : tasks) {
        try {
            auto value = co_await task;
            if (!firstError)
                results.push_back(std::move(value));
        } catch (...) {
            if (!firstError)
                firstError = std::current_exception();
        }
    }
    if (firstError)
        std::rethrow_exception(firstError);
    co_return results;
}

QCoro::Task<> awaitAll(std::vector<QCoro::Task<>> tasks);

namespace detail {

// Awaits the children from index I on, one after another, keeping the first failure.
template<std::size_t I, typename... T>
QCoro::Task<> settleFrom(std::tuple<QCoro::Task<T>...> &tasks, std::tuple<std::optional<T>...> &values,
                         std::exception_ptr &firstError)
{
    if constexpr (I < sizeof...(T)) {
        try {
            auto &task = std::get<I>(tasks);
            std::get<I>(values) = co_await task;
        } catch (...) {
            if (!firstError)
                firstError = std::current_exception();
        }
        auto rest = settleFrom<I + 1, T...>(tasks, values, firstError);
        co_await std::move(rest);
    }
    co_return;
}

} // namespace detail

// awaitAll for children of different result types, started by the caller in a
// fixed order: collected in that order, with the same first-failure rule.
template<typename... T>
QCoro::Task<std::tuple<T...>> awaitEach(QCoro::Task<T>... children)
{
    std::tuple<QCoro::Task<T>...> tasks{std::move(children)...};
    std::tuple<std::optional<T>...> values;
    std::exception_ptr firstError;
    auto settling = detail::settleFrom<0, T...>(tasks, values, firstError);
    co_await std::move(settling);
    if (firstError)
        std::rethrow_exception(firstError);
    co_return std::apply([](auto &...value) { return std::tuple<T...>{std::move(*value)...}; }, values);
}

} // namespace common

#pragma once

#include <exception>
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

} // namespace common

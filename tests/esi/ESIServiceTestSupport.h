#pragma once

#include <exception>
#include <optional>
#include <utility>

#include <QCoro/QCoroTask>

// QCoro::waitFor loses an exception thrown by the awaited task (its helper coroutine
// is never awaited, so the loop would never quit). These helpers catch inside a
// coroutine and rethrow after the wait, so EXPECT_THROW works on a task.
namespace esitest {

template<typename T>
QCoro::Task<std::pair<std::optional<T>, std::exception_ptr>> captured(QCoro::Task<T> task)
{
    try {
        co_return std::pair<std::optional<T>, std::exception_ptr>{co_await std::move(task), nullptr};
    } catch (...) {
        co_return std::pair<std::optional<T>, std::exception_ptr>{std::nullopt, std::current_exception()};
    }
}

// A task may not return an exception_ptr itself (QCoro keeps one in the same variant).
struct Failure
{
    std::exception_ptr error;
};

inline QCoro::Task<Failure> capturedVoid(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
        co_return Failure{};
    } catch (...) {
        co_return Failure{std::current_exception()};
    }
}

template<typename T>
T run(QCoro::Task<T> task)
{
    if constexpr (std::is_void_v<T>) {
        if (auto failure = QCoro::waitFor(capturedVoid(std::move(task))); failure.error)
            std::rethrow_exception(failure.error);
    } else {
        auto [value, error] = QCoro::waitFor(captured<T>(std::move(task)));
        if (error)
            std::rethrow_exception(error);
        return std::move(*value);
    }
}

} // namespace esitest

#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include "common/BackgroundWorkers.h"

namespace common {

namespace detail {

// Holds the work as a std::function: a coroutine frame in a header must not hold the
// caller's lambda, whose type may belong to one file only.
template<typename Result>
QCoro::Task<Result> runOnWorker(std::function<Result()> work)
{
    QFuture<std::shared_ptr<Result>> running =
        QtConcurrent::run(&backgroundWorkers(), [work = std::move(work)] { return std::make_shared<Result>(work()); });
    const std::shared_ptr<Result> result = co_await running;
    // The future's copy of the pointer is the only other one, and nothing reads it.
    co_return std::move(*result);
}

} // namespace detail

// Runs `work` on the background workers' pool (not Qt's global one, which painting
// uses) and hands its result back by move. Awaiting a QFuture copies its result, which
// for a list of a hundred thousand records costs the main thread as much as the work
// itself. `work` must capture values only.
template<typename Work>
QCoro::Task<std::invoke_result_t<Work &>> onWorker(Work work)
{
    using Result = std::invoke_result_t<Work &>;
    return detail::runOnWorker<Result>(std::function<Result()>(std::move(work)));
}

} // namespace common

#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include <QFuture>
#include <QObject>
#include <QPointer>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include "storage/PersistentStore.h"

namespace storage {

namespace detail {

// Holds the read as a std::function: a coroutine frame in a header must not hold the
// caller's lambda, whose type may belong to one file only.
template<typename Result, typename Store>
QCoro::Task<std::optional<Result>> runBehindWrites(QPointer<const QObject> owner, Store &store,
                                                   std::function<Result(const Store &)> read)
{
    QFuture<std::shared_ptr<Result>> reading = store.template queuedRead<std::shared_ptr<Result>>(
        [&store, read = std::move(read)] { return std::make_shared<Result>(read(store)); });
    const std::shared_ptr<Result> result = co_await reading;
    // The store finishes its queue while it is destroyed, so the read can finish
    // after its owner has gone; the caller resumes only to give up. A read skipped
    // at the end of the run holds nothing.
    if (!owner || !result)
        co_return std::nullopt;
    // The future's copy of the pointer is the only other one, and nothing reads it.
    co_return std::optional<Result>(std::move(*result));
}

} // namespace detail

// Runs `read` on the store's writer, behind the writes handed over before it, so the
// awaiting thread is not held up until they are done, and hands its result back by
// move (awaiting a future copies its result). Empty when `owner`, which owns the
// store, was destroyed meanwhile: neither the owner nor the store may be touched
// then. `read` runs on the writer's thread and may use only the store and what it
// holds by value. The store is a PersistentStore or a SnapshotStore.
template<typename Store, typename Read>
QCoro::Task<std::optional<std::invoke_result_t<Read &, const Store &>>>
readBehindWrites(const QObject &owner, Store &store, Read read)
{
    using Result = std::invoke_result_t<Read &, const Store &>;
    return detail::runBehindWrites<Result, Store>(QPointer<const QObject>(&owner), store,
                                                  std::function<Result(const Store &)>(std::move(read)));
}

} // namespace storage

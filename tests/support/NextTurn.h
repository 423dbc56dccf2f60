#pragma once

#include <coroutine>

#include "common/AsyncEvent.h"

namespace testsupport {

// `co_await nextTurn()` suspends the coroutine until a later turn of the event loop.
// Test work that must stay suspended while others call (a shared flight, a held
// permit) yields this way instead of sleeping: coroutines that yield together resume
// in the order they yielded, and one that yields more often ends later, whatever the
// machine's speed.
class NextTurn final
{
public:
    [[nodiscard]] bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter) const { common::resumeLater(waiter); }
    void await_resume() const noexcept {}
};

[[nodiscard]] inline NextTurn nextTurn()
{
    return {};
}

} // namespace testsupport

#pragma once

#include <coroutine>
#include <vector>

namespace common {

// Resumes a suspended coroutine from a later turn of the main thread's event loop
// rather than from inside the caller. A setter that wakes waiters this way has
// finished updating its own state before any waiter runs, and cannot be re-entered
// by them. Handles posted together resume in posting order. Needs a
// QCoreApplication; a handle still queued when the event loop ends never resumes.
void resumeLater(std::coroutine_handle<> handle);

// A one-shot event that coroutines on the main thread await with
// `co_await event.wait()`. After set() every current and later waiter proceeds;
// current waiters resume through resumeLater(), in the order they began waiting.
// Waiters refer to the event while suspended, so it must outlive them: share it
// through a std::shared_ptr that the waiters hold when its owner may go first.
class AsyncEvent final
{
public:
    AsyncEvent() = default;
    AsyncEvent(const AsyncEvent &) = delete;
    AsyncEvent &operator=(const AsyncEvent &) = delete;

    void set();
    [[nodiscard]] bool isSet() const { return m_set; }

    class Awaiter final
    {
    public:
        explicit Awaiter(AsyncEvent &event) : m_event(event) {}
        [[nodiscard]] bool await_ready() const noexcept { return m_event.m_set; }
        void await_suspend(std::coroutine_handle<> waiter) { m_event.m_waiters.push_back(waiter); }
        void await_resume() const noexcept {}

    private:
        AsyncEvent &m_event;
    };

    [[nodiscard]] Awaiter wait() { return Awaiter(*this); }

private:
    bool m_set = false;
    std::vector<std::coroutine_handle<>> m_waiters;
};

} // namespace common

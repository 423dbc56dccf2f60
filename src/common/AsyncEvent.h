#pragma once

#include <coroutine>
#include <deque>
#include <memory>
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
// current waiters resume on a later turn of the event loop, in the order they began
// waiting (as resumeLater() would resume them).
//
// close() is for the owner's teardown: every wait ends with common::Cancelled, now.
// Waiters still suspended, and those set() woke that have not run yet, resume
// before close() returns, while the owner's members still live; a later wait
// throws at once. So no waiter resumes on a later turn into an owner that is gone.
//
// Waiters refer to the event while suspended, so it must outlive them: share it
// through a std::shared_ptr that the waiters hold when its owner may go first.
class AsyncEvent final
{
public:
    AsyncEvent() = default;
    AsyncEvent(const AsyncEvent &) = delete;
    AsyncEvent &operator=(const AsyncEvent &) = delete;

    void set();
    void close();
    [[nodiscard]] bool isSet() const { return m_set; }
    [[nodiscard]] bool isClosed() const { return m_closed; }

    class Awaiter final
    {
    public:
        explicit Awaiter(AsyncEvent &event) : m_event(event) {}
        [[nodiscard]] bool await_ready() const noexcept { return m_event.m_set || m_event.m_closed; }
        void await_suspend(std::coroutine_handle<> waiter) { m_event.m_waiters.push_back(waiter); }
        // Throws common::Cancelled once the event is closed.
        void await_resume() const;

    private:
        AsyncEvent &m_event;
    };

    [[nodiscard]] Awaiter wait() { return Awaiter(*this); }

private:
    // Waiters set() woke, in order, until their turn comes or close() takes them. Shared
    // with the turn that resumes them, which may come after the event is gone.
    using Woken = std::deque<std::coroutine_handle<>>;
    static void resumeWoken(Woken &woken);

    bool m_set = false;
    bool m_closed = false;
    std::vector<std::coroutine_handle<>> m_waiters;
    std::shared_ptr<Woken> m_woken = std::make_shared<Woken>();
};

} // namespace common

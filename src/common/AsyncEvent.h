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
// Suspended waiters refer to the event, so it must outlive them until set() or
// close() wakes them: share it through a std::shared_ptr that the waiters hold when
// its owner may go first. How a woken waiter comes back is settled when it is woken,
// so once set() has returned the event may go before the waiters it woke have run.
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
        [[nodiscard]] bool await_ready() noexcept
        {
            m_cancelled = m_event.m_closed;
            return m_event.m_set || m_event.m_closed;
        }
        void await_suspend(std::coroutine_handle<> waiter)
        {
            m_waiter = waiter;
            m_event.m_waiters.push_back(this);
        }
        // Throws common::Cancelled when the event was closed before this wait ended.
        // Reads only the awaiter: the event may be gone by now.
        void await_resume() const;

    private:
        friend class AsyncEvent;
        AsyncEvent &m_event;
        std::coroutine_handle<> m_waiter;
        bool m_cancelled = false;
    };

    [[nodiscard]] Awaiter wait() { return Awaiter(*this); }

private:
    // Waiters set() woke, in order, until their turn comes or close() takes them. Shared
    // with the turn that resumes them, which may come after the event is gone. Each
    // awaiter lives in its suspended waiter's frame until that resumes.
    using Woken = std::deque<Awaiter *>;
    static void resumeWoken(Woken &woken);

    bool m_set = false;
    bool m_closed = false;
    std::vector<Awaiter *> m_waiters;
    std::shared_ptr<Woken> m_woken = std::make_shared<Woken>();
};

} // namespace common

/*
 * Implements an asynchronous counting semaphore whose count and FIFO queue of suspended coroutines
 * live in a shared State. Tasks that acquire hold their own shared_ptr to that State, which keeps
 * it alive. release() hands a permit straight to the oldest waiter, resumed on a later event-loop
 * turn, instead of raising the count. A Permit releases once, on destruction or move-assignment.
 */
#include "common/AsyncSemaphore.h"

#include <utility>

#include "common/AsyncEvent.h"

namespace common {

class AsyncSemaphore::Acquire final
{
public:
    explicit Acquire(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    bool await_ready() const noexcept
    {
        // A free permit is taken only when nobody is queued, which keeps newcomers from overtaking
        // waiters.
        if (m_state->available > 0 && m_state->waiters.empty()) {
            --m_state->available;
            return true;
        }
        return false;
    }
    void await_suspend(std::coroutine_handle<> waiter) { m_state->waiters.push_back(waiter); }
    // A resumed waiter already owns the permit that release() handed over.
    void await_resume() const noexcept {}

private:
    std::shared_ptr<State> m_state;
};

void AsyncSemaphore::State::release()
{
    if (waiters.empty()) {
        ++available;
        return;
    }
    const auto next = waiters.front();
    waiters.pop_front();
    // The count is not raised here: the permit passes to the resumed waiter, so a newcomer
    // arriving before it runs finds none free.
    resumeLater(next);
}

AsyncSemaphore::AsyncSemaphore(int permits)
    : m_state(std::make_shared<State>())
{
    Q_ASSERT(permits > 0);
    m_state->available = permits;
}

QCoro::Task<> AsyncSemaphore::acquire()
{
    return acquireFrom(m_state);
}

void AsyncSemaphore::release()
{
    m_state->release();
}

QCoro::Task<AsyncSemaphore::Permit> AsyncSemaphore::permit()
{
    return permitFrom(m_state);
}

int AsyncSemaphore::available() const
{
    return m_state->available;
}

QCoro::Task<> AsyncSemaphore::acquireFrom(std::shared_ptr<State> state)
{
    co_await Acquire(state);
}

QCoro::Task<AsyncSemaphore::Permit> AsyncSemaphore::permitFrom(std::shared_ptr<State> state)
{
    co_await Acquire(state);
    co_return Permit(std::move(state));
}

AsyncSemaphore::Permit::Permit(Permit &&other) noexcept
    : m_state(std::exchange(other.m_state, nullptr))
{
}

AsyncSemaphore::Permit &AsyncSemaphore::Permit::operator=(Permit &&other) noexcept
{
    if (this != &other) {
        release();
        m_state = std::exchange(other.m_state, nullptr);
    }
    return *this;
}

AsyncSemaphore::Permit::~Permit()
{
    release();
}

void AsyncSemaphore::Permit::release()
{
    // Clearing the pointer first makes a second release do nothing, such as the destructor's after
    // a move.
    if (const auto state = std::exchange(m_state, nullptr))
        state->release();
}

} // namespace common

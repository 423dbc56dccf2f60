#pragma once

#include <coroutine>
#include <deque>
#include <memory>

#include <QCoro/QCoroTask>

namespace common {

// Bounds how many coroutines on the main thread run a section at once (detail
// fetches, for example). Waiters are served first come, first served: release()
// hands its permit straight to the longest waiter, so a newcomer cannot overtake
// the queue. A woken waiter resumes in a later event-loop turn, never inside
// release().
//
// Prefer `const auto permit = co_await semaphore.permit();`, which gives the permit
// back on every path, exceptions included. The counter lives in shared state that
// waiters and permits hold, so a permit may outlive the semaphore object.
class AsyncSemaphore final
{
public:
    class Permit;

    explicit AsyncSemaphore(int permits);
    AsyncSemaphore(const AsyncSemaphore &) = delete;
    AsyncSemaphore &operator=(const AsyncSemaphore &) = delete;

    // Every acquire() must be balanced by exactly one release().
    [[nodiscard]] QCoro::Task<> acquire();
    void release();

    [[nodiscard]] QCoro::Task<Permit> permit();

    // Permits free right now; 0 while anyone waits.
    [[nodiscard]] int available() const;

private:
    struct State
    {
        int available = 0;
        std::deque<std::coroutine_handle<>> waiters;

        void release();
    };

    class Acquire;
    static QCoro::Task<> acquireFrom(std::shared_ptr<State> state);
    static QCoro::Task<Permit> permitFrom(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
};

// Gives its permit back when destroyed, unless released earlier or moved from.
class [[nodiscard]] AsyncSemaphore::Permit final
{
public:
    Permit() = default;
    Permit(Permit &&other) noexcept;
    Permit &operator=(Permit &&other) noexcept;
    Permit(const Permit &) = delete;
    Permit &operator=(const Permit &) = delete;
    ~Permit();

    void release();
    [[nodiscard]] bool isHeld() const { return m_state != nullptr; }

private:
    friend class AsyncSemaphore;
    explicit Permit(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    std::shared_ptr<State> m_state;
};

} // namespace common

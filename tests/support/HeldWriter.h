#pragma once

#include <atomic>
#include <future>

#include <QFuture>
#include <QTimer>

namespace storage {
class PersistentStore;
}

namespace testsupport {

// Holds the database's writer thread from now until release(), so that a test can
// tell whether the main thread waits for the writes queued behind it: a main thread
// that does wait hangs there, and the test runner's timeout fails the test. Released
// at the latest when destroyed.
class HeldWriter final
{
public:
    explicit HeldWriter(storage::PersistentStore &store);
    ~HeldWriter();
    HeldWriter(const HeldWriter &) = delete;
    HeldWriter &operator=(const HeldWriter &) = delete;

    void release();
    [[nodiscard]] bool isReleased() const { return m_released; }
    // Finished once the writer has gone past the hold.
    [[nodiscard]] const QFuture<bool> &hold() const { return m_hold; }

private:
    std::promise<void> m_gate;
    std::shared_future<void> m_opened;
    std::atomic<bool> m_released = false;
    QFuture<bool> m_hold;
};

// Counts the turns of the event loop while it lives: a main thread held behind the
// writer stops counting.
class LoopTurns final
{
public:
    LoopTurns();
    [[nodiscard]] int count() const { return m_count; }

private:
    QTimer m_timer;
    int m_count = 0;
};

} // namespace testsupport

#pragma once

#include <QDateTime>
#include <QElapsedTimer>

namespace platform {

// Time source for everything that compares against "now" (token expiry, cooldowns,
// refresh intervals), so tests can step time instead of waiting for it.
class Clock
{
public:
    virtual ~Clock() = default;
    [[nodiscard]] virtual QDateTime now() const = 0;
    // Milliseconds on a clock that only moves forward, for durations that must not
    // jump when the wall clock is set (cooldowns).
    [[nodiscard]] virtual qint64 monotonicMs() const = 0;
};

class SystemClock final : public Clock
{
public:
    SystemClock() { m_started.start(); }
    [[nodiscard]] QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
    [[nodiscard]] qint64 monotonicMs() const override { return m_started.elapsed(); }

private:
    QElapsedTimer m_started;
};

// A clock that stands still until told to move.
class ManualClock final : public Clock
{
public:
    explicit ManualClock(QDateTime start) : m_now(std::move(start)) {}
    [[nodiscard]] QDateTime now() const override { return m_now; }
    [[nodiscard]] qint64 monotonicMs() const override { return m_monotonic; }
    // Setting the wall clock moves nothing monotonic, like a user changing the date.
    void set(QDateTime when) { m_now = std::move(when); }
    void advance(qint64 milliseconds)
    {
        m_now = m_now.addMSecs(milliseconds);
        m_monotonic += milliseconds;
    }

private:
    QDateTime m_now;
    qint64 m_monotonic = 0;
};

} // namespace platform

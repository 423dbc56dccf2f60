#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

namespace platform {
class Clock;
}

namespace esi {

// The request-rate window of "X-Ratelimit-Limit", e.g. "150/15m" = 150 requests per 900 s.
struct RateLimitWindow
{
    qint64 count = 0;
    double seconds = 0;

    friend bool operator==(const RateLimitWindow &, const RateLimitWindow &) = default;
};

// Splits at the first "/"; the count is a strict decimal integer; the window's last
// character "h", "m" or "s" is its unit and any other one means minutes and stays
// part of the number, which must be a plain decimal ("inf", "nan" and blanks fail).
[[nodiscard]] std::optional<RateLimitWindow> parseRateLimitWindow(const std::optional<QString> &text);

// Keeps every API request of the application from overrunning the error limit and
// the request-rate limit: it holds one moment until which requests are refused and
// learns it from the answers. It never waits or retries itself; a refused request
// fails at once with ESIError::rateLimited. Main thread only.
class ESIThrottle final
{
public:
    explicit ESIThrottle(const platform::Clock &clock);

    // Throws ESIError::rateLimited with the seconds left while a block is in force;
    // clears a lapsed block.
    void checkBlocked();

    // Blocks for at least 1 s (a non-number counts as 1 s) and at most
    // ESIError::MaxWaitSeconds; never shortens a block already in force.
    void block(double seconds);

    // Learns from an answer's headers; absent values never block.
    void update(std::optional<qint64> errorLimitRemain, std::optional<qint64> errorLimitReset,
                std::optional<qint64> rateLimitRemaining, const std::optional<QString> &rateLimitLimit);

    [[nodiscard]] std::optional<QDateTime> blockedUntil() const { return m_blockedUntil; }
    // The end of the block when it still lies ahead, without clearing a lapsed one: what
    // a caller that must not send anything yet waits for.
    [[nodiscard]] std::optional<QDateTime> blockInForce() const;

private:
    const platform::Clock &m_clock;
    std::optional<QDateTime> m_blockedUntil;
};

} // namespace esi

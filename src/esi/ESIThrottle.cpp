/*
 * Turns the limit headers of API answers into one block deadline, and refuses requests while that
 * deadline lies ahead. update reads the headers and calls block, which only ever moves the
 * deadline later. checkBlocked throws with the time left and clears a lapsed deadline.
 * parseRateLimitWindow reads the request-rate header into a count and a window in seconds.
 */
#include "esi/ESIThrottle.h"

#include <algorithm>
#include <cmath>

#include "common/StrictNumber.h"
#include "esi/ESIError.h"
#include "platform/Clock.h"

namespace esi {

std::optional<RateLimitWindow> parseRateLimitWindow(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const qsizetype slash = text->indexOf(QLatin1Char('/'));
    if (slash < 0)
        return std::nullopt;
    const auto count = common::parseStrictInt64(QStringView(*text).left(slash));
    QStringView window = QStringView(*text).mid(slash + 1);
    if (!count || window.isEmpty())
        return std::nullopt;

    // A window without a unit letter counts as minutes: "100/5" gives 100 requests per 300 s. With
    // "150/15m", the "m" is chopped and 15 * 60 = 900 s.
    double unit = 60;
    const QChar last = window.back();
    if (last == QLatin1Char('h'))
        unit = 3600;
    else if (last == QLatin1Char('s'))
        unit = 1;
    if (last == QLatin1Char('h') || last == QLatin1Char('m') || last == QLatin1Char('s'))
        window.chop(1);
    const auto number = common::parseStrictDouble(window);
    if (!number)
        return std::nullopt;
    return RateLimitWindow{*count, *number * unit};
}

ESIThrottle::ESIThrottle(const platform::Clock &clock)
    : m_clock(clock)
{
}

void ESIThrottle::checkBlocked()
{
    if (!m_blockedUntil)
        return;
    const QDateTime now = m_clock.now();
    // msecsTo is positive only while the deadline lies ahead. The remaining time is reported in
    // seconds with its fraction, for example 2500 ms becomes 2.5.
    const qint64 left = now.msecsTo(*m_blockedUntil);
    if (left > 0)
        throw ESIError::rateLimited(static_cast<double>(left) / 1000.0);
    m_blockedUntil.reset();
}

std::optional<QDateTime> ESIThrottle::blockInForce() const
{
    if (m_blockedUntil && m_clock.now() < *m_blockedUntil)
        return m_blockedUntil;
    return std::nullopt;
}

void ESIThrottle::block(double seconds)
{
    const double wait = std::isnan(seconds) ? 1.0 : std::clamp(seconds, 1.0, ESIError::MaxWaitSeconds);
    const QDateTime end = m_clock.now().addMSecs(std::llround(wait * 1000.0));
    // When an error-limit block and a rate-limit block come from one answer, the later end is
    // kept.
    if (!m_blockedUntil || end > *m_blockedUntil)
        m_blockedUntil = end;
}

void ESIThrottle::update(std::optional<qint64> errorLimitRemain, std::optional<qint64> errorLimitReset,
                         std::optional<qint64> rateLimitRemaining, const std::optional<QString> &rateLimitLimit)
{
    // With fewer than two errors left, requests are blocked until the error window resets. A reset
    // of zero or less counts as 1 s, and a missing reset counts as 60 s.
    if (errorLimitRemain && *errorLimitRemain < 2)
        block(errorLimitReset ? static_cast<double>(std::max<qint64>(*errorLimitReset, 1)) : 60.0);

    if (rateLimitRemaining && *rateLimitRemaining < 3) {
        const auto window = parseRateLimitWindow(rateLimitLimit);
        if (!window) {
            // An unreadable window falls back to a fixed 15 s block.
            block(15);
            return;
        }
        // Example: "150/15m" gives 900 / 150 = 6 s per request, so the block is 18 s. A count of
        // zero is treated as one, so the division cannot fail.
        const double perRequest = window->seconds / static_cast<double>(std::max<qint64>(window->count, 1));
        // Three requests' worth of the window, so the few that remain spread out.
        block(std::clamp(perRequest * 3, 1.0, 900.0));
    }
}

} // namespace esi

/*
 * Checks the throttle that turns ESI rate-limit and error-limit headers into the end of a block,
 * and the error it raises while that block runs. Each case builds a fresh ESIThrottle over a
 * ManualClock pinned at one start time, so every block reads back through blockedFor as an exact
 * number of milliseconds. The tests cover header parsing, the two rules by which update sets a
 * block, how block bounds its length and never shortens one, how checkBlocked refuses and then
 * clears, and the texts an ESIError gives.
 */
#include "esi/ESIThrottle.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "esi/ESIError.h"
#include "platform/Clock.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace esi_throttle_test {

using esi::ESIError;
using esi::ESIThrottle;
using esi::RateLimitWindow;

namespace {

// Every ManualClock starts at this fixed instant, so the expected durations never depend on the
// real time.
const QDateTime start(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);

// Milliseconds from the clock's now to the end of the block, or -1 when nothing is blocked.
qint64 blockedFor(const ESIThrottle &throttle, const platform::Clock &clock)
{
    // blockedUntil is an absolute time, so it is measured against the same ManualClock the
    // throttle reads, not against the wall clock.
    const auto until = throttle.blockedUntil();
    return until ? clock.now().msecsTo(*until) : -1;
}

} // namespace

// Windows are read as count/span with units s, m and h in lower case only. A bare span counts as
// minutes ("150/15" gives 900 s), a fractional span is scaled ("1.5h" gives 5400 s) and a signed
// count is kept as signed. Any other text, or an absent header, gives no window.
TEST(ESIThrottle, ParseRateLimitWindow)
{
    const struct {
        std::optional<QString> text;
        std::optional<RateLimitWindow> window;
    } cases[] = {
        {QStringLiteral("150/15m"), RateLimitWindow{150, 900}},
        {QStringLiteral("20/1h"), RateLimitWindow{20, 3600}},
        {QStringLiteral("5/30s"), RateLimitWindow{5, 30}},
        {QStringLiteral("150/15"), RateLimitWindow{150, 900}},
        {QStringLiteral("150/1.5h"), RateLimitWindow{150, 5400}},
        {QStringLiteral("-5/10s"), RateLimitWindow{-5, 10}},
        {QStringLiteral("+7/2m"), RateLimitWindow{7, 120}},
        {std::nullopt, std::nullopt},
        {QStringLiteral("150"), std::nullopt},
        {QStringLiteral("/15m"), std::nullopt},
        {QStringLiteral("150/"), std::nullopt},
        {QStringLiteral("150/m"), std::nullopt},
        {QStringLiteral("150/15M"), std::nullopt},
        {QStringLiteral("150/1H"), std::nullopt},
        {QStringLiteral("150 /15m"), std::nullopt},
        {QStringLiteral("abc/15m"), std::nullopt},
        {QStringLiteral("150/15m/x"), std::nullopt},
        // Non-numbers and padding that a C-library reading would let through.
        {QStringLiteral("150/infs"), std::nullopt},
        {QStringLiteral("150/nanm"), std::nullopt},
        {QStringLiteral("150/ 15m"), std::nullopt},
        {QStringLiteral("150/0x10s"), std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(esi::parseRateLimitWindow(c.text), c.window);
    }
}

// The block is the window divided by the count, times three. "150/15m" gives 900 / 150 = 6 s per
// request, so 18 s; "300/1h" gives 12 s per request, so 36 s. A remaining of 2 or less blocks, and
// 3 blocks nothing. The result is raised to one second ("1000/1s") and cut at 900 s ("5/1h" would
// be 2160 s). Counts of 0 or below take the 900 s cap, and an unreadable or absent header falls
// back to 15 s.
TEST(ESIThrottle, RequestRateRuleBlocksForThreeRequestsOfTheWindow)
{
    const struct {
        std::optional<QString> limit;
        qint64 remaining;
        qint64 blockedMs; // -1: no block
    } cases[] = {
        {QStringLiteral("150/15m"), 2, 18000},
        {QStringLiteral("300/1h"), 0, 36000},
        {QStringLiteral("10/60s"), 1, 18000},
        {QStringLiteral("100/15"), 2, 27000},
        {QStringLiteral("5/1h"), 2, 900000},
        {QStringLiteral("1000/1s"), 2, 1000},
        {QStringLiteral("0/15m"), 2, 900000},
        {QStringLiteral("-4/15m"), -1, 900000},
        {std::nullopt, 2, 15000},
        {QStringLiteral("15m"), 2, 15000},
        {QStringLiteral("/15m"), 2, 15000},
        {QStringLiteral("150/"), 2, 15000},
        {QStringLiteral("150/1H"), 2, 15000},
        {QStringLiteral("5/1h"), 3, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.limit.value_or(QStringLiteral("<none>")).toStdString() + " remaining " + std::to_string(c.remaining));
        platform::ManualClock clock(start);
        ESIThrottle throttle(clock);
        // Both error-limit arguments are absent, so only the request-rate rule can set a block
        // here.
        throttle.update(std::nullopt, std::nullopt, c.remaining, c.limit);
        EXPECT_EQ(blockedFor(throttle, clock), c.blockedMs);
    }
}

// The error rule fires when one error or none remains. It blocks for the reset in seconds, or one
// minute when no reset is given, held between one second and 900 s. With two left, or with no
// remainder at all, nothing is blocked.
TEST(ESIThrottle, ErrorLimitRuleBlocksForTheReset)
{
    const struct {
        const char *why;
        std::optional<qint64> remain;
        std::optional<qint64> reset;
        qint64 blockedMs;
    } cases[] = {
        {"one error left: the reset", 1, 37, 37000},
        {"two left: nothing", 2, 37, -1},
        {"none left, no reset: a minute", 0, std::nullopt, 60000},
        {"a reset of 0 still blocks a second", 0, 0, 1000},
        {"a negative reset too", -3, -20, 1000},
        {"no remainder: nothing", std::nullopt, 37, -1},
        {"an absurd reset stops at the longest rate-limit window", 1, std::numeric_limits<qint64>::max(), 900000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        platform::ManualClock clock(start);
        ESIThrottle throttle(clock);
        throttle.update(c.remain, c.reset, std::nullopt, std::nullopt);
        EXPECT_EQ(blockedFor(throttle, clock), c.blockedMs);
    }

    // Both rules fire on one answer: the later end wins.
    platform::ManualClock clock(start);
    ESIThrottle throttle(clock);
    // The error rule alone gives 5 s; the rate rule, with none remaining under 150/15m, gives 18
    // s. The later end, 18 s, is kept.
    throttle.update(1, 5, 0, QStringLiteral("150/15m"));
    EXPECT_EQ(blockedFor(throttle, clock), 18000);
}

// block takes seconds. Anything under a second, NaN included, becomes one second, the length is
// capped at 900 s, and fractions are kept to the millisecond.
TEST(ESIThrottle, BlocksAreBoundedAndNeverShortened)
{
    const struct {
        const char *why;
        double seconds;
        qint64 blockedMs;
    } cases[] = {
        {"a block of 0 s still refuses for a second", 0, 1000},
        {"a negative one too", -30, 1000},
        {"not a number counts as a second", std::nan(""), 1000},
        {"fractions are kept", 2.5, 2500},
        {"infinity stops at the longest rate-limit window", std::numeric_limits<double>::infinity(), 900000},
        {"so does a huge finite wait", 1e300, 900000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        platform::ManualClock clock(start);
        ESIThrottle throttle(clock);
        throttle.block(c.seconds);
        EXPECT_EQ(blockedFor(throttle, clock), c.blockedMs);
    }

    platform::ManualClock clock(start);
    ESIThrottle throttle(clock);
    throttle.block(10);
    clock.advance(2000);
    // After 2 s the 10 s block has 8 s left. A new 5 s block would end at 7 s, which is earlier,
    // so the old end stays; the 30 s block ends later and replaces it.
    throttle.block(5);
    EXPECT_EQ(blockedFor(throttle, clock), 8000) << "a shorter block keeps the old end";
    throttle.block(30);
    EXPECT_EQ(blockedFor(throttle, clock), 30000) << "a longer one moves it";
}

// checkBlocked throws a RateLimited ESIError while a block runs. Once now reaches the end, it
// passes and drops the lapsed block.
TEST(ESIThrottle, CheckBlockedRefusesUntilTheEndThenClears)
{
    platform::ManualClock clock(start);
    ESIThrottle throttle(clock);
    EXPECT_NO_THROW(throttle.checkBlocked());

    throttle.block(10);
    // 9.6 s into a 10 s block leaves 0.4 s. retryAfter carries that exact fraction, while the
    // description rounds up to whole seconds and shows 1s.
    clock.advance(9600);
    try {
        throttle.checkBlocked();
        FAIL() << "expected a refusal";
    } catch (const ESIError &error) {
        EXPECT_EQ(error.kind(), ESIError::Kind::RateLimited);
        EXPECT_DOUBLE_EQ(error.retryAfter(), 0.4);
        EXPECT_EQ(error.description(), QStringLiteral("ESI error limit reached; retry in 1s."));
    }

    // At exactly the end the block counts as lapsed.
    clock.advance(400);
    EXPECT_NO_THROW(throttle.checkBlocked());
    EXPECT_FALSE(throttle.blockedUntil().has_value()) << "a lapsed block is cleared";
}

// Each error has a description, which what() also returns, and a diagnostic that shows the raw
// values. rateLimited clamps its seconds in both: infinity becomes 900, NaN becomes 60 and a
// negative becomes 0. The description then rounds up, so 2.5 becomes 3.
TEST(ESIError, DescriptionsAndDiagnostics)
{
    const struct {
        ESIError error;
        const char *description;
        const char *diagnostic;
    } cases[] = {
        {ESIError::http(404, QStringLiteral("Not found")), "ESI HTTP 404: Not found", R"(ESIError.http(status: 404, body: "Not found"))"},
        {ESIError::http(400, QStringLiteral(R"({"error":"invalid_grant %1"})")), R"(ESI HTTP 400: {"error":"invalid_grant %1"})",
         R"(ESIError.http(status: 400, body: "{\"error\":\"invalid_grant %1\"}"))"},
        {ESIError::http(500, QString()), "ESI HTTP 500: ", R"(ESIError.http(status: 500, body: ""))"},
        {ESIError::rateLimited(60), "ESI error limit reached; retry in 60s.", "ESIError.rateLimited(retryAfter: 60)"},
        {ESIError::rateLimited(2.5), "ESI error limit reached; retry in 3s.", "ESIError.rateLimited(retryAfter: 2.5)"},
        {ESIError::rateLimited(0), "ESI error limit reached; retry in 0s.", "ESIError.rateLimited(retryAfter: 0)"},
        {ESIError::rateLimited(std::numeric_limits<double>::infinity()), "ESI error limit reached; retry in 900s.",
         "ESIError.rateLimited(retryAfter: 900)"},
        {ESIError::rateLimited(std::nan("")), "ESI error limit reached; retry in 60s.", "ESIError.rateLimited(retryAfter: 60)"},
        {ESIError::rateLimited(-5), "ESI error limit reached; retry in 0s.", "ESIError.rateLimited(retryAfter: 0)"},
        {ESIError::badResponse(), "Invalid response from ESI.", "ESIError.badResponse"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.description);
        // A body holding %1 comes back unchanged rather than treated as a placeholder, and the
        // diagnostic escapes the body's quotes.
        EXPECT_EQ(c.error.description(), QString::fromUtf8(c.description));
        EXPECT_EQ(c.error.diagnostic(), QString::fromUtf8(c.diagnostic));
        EXPECT_STREQ(c.error.what(), c.description);
    }
}

} // namespace esi_throttle_test

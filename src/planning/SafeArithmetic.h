#pragma once

#include <cmath>
#include <limits>

#include <QtGlobal>

namespace planning {

// Plan files, static data and API figures are outside input: arithmetic on them
// saturates at the 64-bit limits instead of overflowing, and doubles become integers
// only through a checked conversion.

[[nodiscard]] inline qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 result = 0;
    if (__builtin_add_overflow(a, b, &result))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return result;
}

[[nodiscard]] inline qint64 saturatingSub(qint64 a, qint64 b)
{
    qint64 result = 0;
    if (__builtin_sub_overflow(a, b, &result))
        return b < 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return result;
}

[[nodiscard]] inline qint64 saturatingMultiply(qint64 a, qint64 b)
{
    qint64 result = 0;
    if (__builtin_mul_overflow(a, b, &result))
        return (a < 0) != (b < 0) ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return result;
}

// ⌈numerator ÷ denominator⌉ for a numerator of 0 or more and a positive denominator.
[[nodiscard]] inline qint64 ceilDivide(qint64 numerator, qint64 denominator)
{
    return numerator / denominator + (numerator % denominator != 0 ? 1 : 0);
}

// Truncates toward zero; not-a-number reads 0 and values beyond the 64-bit range its
// nearest end (the plain cast of either is undefined).
[[nodiscard]] inline qint64 truncatedToInt64(double value)
{
    constexpr double TwoTo63 = 9223372036854775808.0;
    if (std::isnan(value))
        return 0;
    if (value >= TwoTo63)
        return std::numeric_limits<qint64>::max();
    if (value <= -TwoTo63)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(value);
}

} // namespace planning

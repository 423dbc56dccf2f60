/*
 * Formats numbers in one rounding style. A double is first rounded by snprintf to a fixed count of
 * fraction digits, then parsed back and given to QLocale for grouping and local separators. The
 * min/max overload trims trailing zeros from the rounded text before localising. compactNumber and
 * formatAxisAmount divide by a scale chosen from the unrounded value and reuse those overloads.
 * Non-finite values return early and never reach snprintf, and each overload without a locale
 * builds a default QLocale on every call.
 */
#include "common/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <QLocale>

namespace common {

namespace {

QString nonFinite(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    return value < 0 ? QStringLiteral("-∞") : QStringLiteral("∞");
}

// QLocale rounds ties away from zero. glibc's printf rounds the exact binary value
// to nearest with ties to even, which is the rounding this style promises, so the
// value is rounded by printf first and QLocale only groups and localises digits
// that need no further rounding.
QString roundedDigits(double value, int digits)
{
    // The largest finite double prints with 309 integer digits; with a sign, a point, at most 15
    // fraction digits (the callers clamp to that) and the terminator, it needs about 327 bytes, so
    // 400 holds any output.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.*f", digits, value);
    return QString::fromLatin1(buffer);
}

QString localise(const QString &rounded, int digits, const QLocale &locale)
{
    bool ok = false;
    double value = rounded.toDouble(&ok);
    if (!ok)
        return rounded;
    if (value == 0.0)
        value = 0.0; // no "-0" for a negative amount that rounds to nothing
    return locale.toString(value, 'f', digits);
}

} // namespace

QString formatNumber(qint64 value, const QLocale &locale)
{
    return locale.toString(static_cast<qlonglong>(value));
}

QString formatNumber(double value, int fractionDigits, const QLocale &locale)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    // Counts outside 0..15 are pulled into range, so a negative count prints no fraction.
    fractionDigits = std::clamp(fractionDigits, 0, 15);
    return localise(roundedDigits(value, fractionDigits), fractionDigits, locale);
}

QString formatNumber(double value, int minFractionDigits, int maxFractionDigits, const QLocale &locale)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    maxFractionDigits = std::clamp(maxFractionDigits, 0, 15);
    // A minimum above the maximum becomes the maximum.
    minFractionDigits = std::clamp(minFractionDigits, 0, maxFractionDigits);
    QString rounded = roundedDigits(value, maxFractionDigits);
    int digits = maxFractionDigits;
    while (digits > minFractionDigits && rounded.endsWith(QLatin1Char('0'))) {
        rounded.chop(1);
        --digits;
    }
    if (rounded.endsWith(QLatin1Char('.')))
        rounded.chop(1);
    return localise(rounded, digits, locale);
}

QString formatNumber(qint64 value)
{
    return formatNumber(value, QLocale());
}

QString formatNumber(double value, int fractionDigits)
{
    return formatNumber(value, fractionDigits, QLocale());
}

QString formatNumber(double value, int minFractionDigits, int maxFractionDigits)
{
    return formatNumber(value, minFractionDigits, maxFractionDigits, QLocale());
}

QString compactNumber(double value, const QLocale &locale)
{
    // Example: 1,234,567 falls below 1e9, so it is divided by 1e6 to 1.234567 and prints "1.23 M".
    if (value >= 1'000'000'000.0)
        return formatNumber(value / 1'000'000'000.0, 2, locale) + QStringLiteral(" B");
    if (value >= 1'000'000.0)
        return formatNumber(value / 1'000'000.0, 2, locale) + QStringLiteral(" M");
    if (value >= 1'000.0)
        return formatNumber(value / 1'000.0, 1, locale) + QStringLiteral(" k");
    return formatNumber(value, 0, locale);
}

QString compactNumber(double value)
{
    return compactNumber(value, QLocale());
}

QString formatAxisAmount(double value, const QLocale &locale)
{
    // The bands go from largest to smallest, so the first one met is the right one. They are
    // tested on the absolute value, so negatives get a letter too: -2,500,000 matches M and reads
    // "-2.5M", while 7e12 trims to "7" and reads "7T".
    const struct {
        double scale;
        QLatin1Char letter;
    } bands[] = {{1e12, QLatin1Char('T')}, {1e9, QLatin1Char('B')}, {1e6, QLatin1Char('M')}, {1e3, QLatin1Char('K')}};
    const double magnitude = std::fabs(value);
    for (const auto &band : bands)
        if (magnitude >= band.scale)
            return formatNumber(value / band.scale, 0, 1, locale) + band.letter;
    // Below a thousand the value is rounded to a whole number.
    return formatNumber(value, 0, 0, locale);
}

QString formatAxisAmount(double value)
{
    return formatAxisAmount(value, QLocale());
}

QString itemCountText(qint64 count, const QLocale &locale)
{
    // The word is always English whatever the locale. Zero and negative counts take the plural.
    return formatNumber(count, locale) + (count == 1 ? QStringLiteral(" item") : QStringLiteral(" items"));
}

QString itemCountText(qint64 count)
{
    return itemCountText(count, QLocale());
}

} // namespace common

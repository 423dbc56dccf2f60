#pragma once

#include <QString>

class QLocale;

namespace common {

// The application's one number style: grouping, decimal separator and minus sign
// from the user's locale, ties rounded to the even neighbour (12.5 -> "12",
// 13.5 -> "14", 2.125 -> "2.12"). Each call takes the locale afresh, so a locale
// change shows on the next redraw. The overloads with a QLocale serve tests.
[[nodiscard]] QString formatNumber(qint64 value);
[[nodiscard]] QString formatNumber(double value, int fractionDigits);
[[nodiscard]] QString formatNumber(double value, int minFractionDigits, int maxFractionDigits);

[[nodiscard]] QString formatNumber(qint64 value, const QLocale &locale);
[[nodiscard]] QString formatNumber(double value, int fractionDigits, const QLocale &locale);
[[nodiscard]] QString formatNumber(double value, int minFractionDigits, int maxFractionDigits, const QLocale &locale);

// Short text for large amounts: "1.50 B", "2.35 M", "12.5 k", or the value with no
// fraction below a thousand. Thresholds are tested before rounding, so 999,999 reads
// "1,000.0 k", and negative amounts are never abbreviated.
[[nodiscard]] QString compactNumber(double value);
[[nodiscard]] QString compactNumber(double value, const QLocale &locale);

// Chart amounts: "1.5K", "3.4B", "7T", "-2.5M", "950", with at most one fraction
// digit and the letter attached. The band is chosen before rounding, so 999,999 reads
// "1,000K".
[[nodiscard]] QString formatAxisAmount(double value);
[[nodiscard]] QString formatAxisAmount(double value, const QLocale &locale);

// "1 item", "0 items", "1,500 items": the grouped count and the word, singular only
// for exactly one.
[[nodiscard]] QString itemCountText(qint64 count);
[[nodiscard]] QString itemCountText(qint64 count, const QLocale &locale);

// Avoids an int argument silently choosing the double overload's neighbour.
[[nodiscard]] inline QString formatNumber(int value) { return formatNumber(static_cast<qint64>(value)); }

} // namespace common

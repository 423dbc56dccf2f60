#pragma once

#include <QDateTime>
#include <QString>

class QLocale;
class QTimeZone;

namespace records {

// Texts of skill points, durations, levels and dates that the skill screens share
// with the character, industry, planetary and order lists. Each call reads the
// user's locale afresh; the overloads with a QLocale serve tests.

// "1,234,567 SP": grouped in the locale, no fraction, the sign kept.
[[nodiscard]] QString formatSP(qint64 skillPoints);
[[nodiscard]] QString formatSP(qint64 skillPoints, const QLocale &locale);

// "1d 0h 5m", "3h 12m", "59m": whole seconds by truncation toward zero; the largest
// unit decides the form and zero parts after it are written. Remainders keep the
// dividend's sign, so -90 gives "-1m" and -30 "0m". NaN counts as 0, an infinite
// duration reads "—" and finite values beyond the signed 64-bit range count as its
// nearest end.
[[nodiscard]] QString formatDuration(double seconds);

// The capital Roman numeral of a skill level: "I" to "V" for 1 to 5, "0" for an
// untrained level (0 or below), and "V" above 5.
[[nodiscard]] QString skillLevelNumeral(qint64 level);

// The user's abbreviated date ("Jun 15, 2030" in English (United States)), in local
// time or on the calendar of `zone`: the locale's long date form without the weekday
// and with the short month name, since Qt has no abbreviated style of its own.
[[nodiscard]] QString abbreviatedDateText(const QDateTime &when);
[[nodiscard]] QString abbreviatedDateText(const QDateTime &when, const QLocale &locale);
[[nodiscard]] QString abbreviatedDateText(const QDateTime &when, const QLocale &locale, const QTimeZone &zone);

// The abbreviated date followed by the locale's short time ("Jun 15, 2030, 2:05 PM").
[[nodiscard]] QString abbreviatedDateTimeText(const QDateTime &when);
[[nodiscard]] QString abbreviatedDateTimeText(const QDateTime &when, const QLocale &locale);

} // namespace records

/*
 * Formats skill points, durations, level numerals and abbreviated dates for display. Durations
 * pass through wholeSeconds, which maps any double onto a 64-bit second count, before being split
 * into days, hours and minutes. The date texts share abbreviatedDateFormat, which derives a
 * pattern from the locale's long date form and caches it per thread, keyed by that form.
 */
#include "records/SkillTexts.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

#include "common/NumberText.h"

namespace records {

namespace {

// Checked before the cast, since converting NaN or a value outside qint64's range to an integer is
// undefined behaviour. 2^63 itself is out of range, hence >=; -2^63 is qint64's minimum, so <=
// still maps it exactly.
qint64 wholeSeconds(double seconds)
{
    constexpr double TwoTo63 = 9223372036854775808.0;
    if (std::isnan(seconds))
        return 0;
    if (seconds >= TwoTo63)
        return std::numeric_limits<qint64>::max();
    if (seconds <= -TwoTo63)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(seconds); // truncates toward zero
}

QString abbreviatedDateFormat(const QLocale &locale)
{
    const QString longFormat = locale.dateFormat(QLocale::LongFormat);
    // A ledger labels hundreds of days at a time; the pattern work is done once per form.
    thread_local QHash<QString, QString> derived;
    if (const auto known = derived.constFind(longFormat); known != derived.cend())
        return *known;
    QString format = longFormat;
    // The weekday stands at either end in the locales Qt knows ("dddd, MMMM d, yyyy",
    // "yyyy年M月d日dddd", "d MMMM yyyy, dddd"); its separator goes with it.
    static const QRegularExpression leadingWeekday(QStringLiteral("^dddd[,،]?\\s*"));
    static const QRegularExpression trailingWeekday(QStringLiteral("[,،]?\\s*dddd$"));
    static const QRegularExpression anyWeekday(QStringLiteral("\\s*dddd\\s*"));
    // Ends go first with their separators; a weekday left in the middle becomes one space. "dddd,
    // MMMM d, yyyy" becomes "MMMM d, yyyy", then "MMM d, yyyy".
    format.remove(leadingWeekday);
    format.remove(trailingWeekday);
    format.replace(anyWeekday, QStringLiteral(" "));
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    format = format.trimmed();
    derived.insert(longFormat, format);
    return format;
}

} // namespace

QString formatSP(qint64 skillPoints, const QLocale &locale)
{
    return common::formatNumber(skillPoints, locale) + QStringLiteral(" SP");
}

QString formatSP(qint64 skillPoints)
{
    return formatSP(skillPoints, QLocale());
}

QString formatDuration(double seconds)
{
    // No time at all, rather than a figure of some billion days.
    if (std::isinf(seconds))
        return QStringLiteral("—");
    const qint64 whole = wholeSeconds(seconds);
    const qint64 days = whole / 86400;
    const qint64 dayRemainder = whole % 86400;
    const qint64 hours = dayRemainder / 3600;
    // Equal to dayRemainder % 3600, since 86400 is a multiple of 3600. 90061 seconds gives 1 day,
    // 1 hour, 1 minute: "1d 1h 1m".
    const qint64 minutes = (whole % 3600) / 60;
    // The form is picked on the signed value, so negatives always take the minutes form, which
    // shows only the part below an hour: -7200 gives "0m".
    if (whole >= 86400)
        return QStringLiteral("%1d %2h %3m").arg(days).arg(hours).arg(minutes);
    if (dayRemainder >= 3600)
        return QStringLiteral("%1h %2m").arg(hours).arg(minutes);
    return QStringLiteral("%1m").arg(minutes);
}

QString skillLevelNumeral(qint64 level)
{
    static const char *const numerals[] = {"0", "I", "II", "III", "IV", "V"};
    // Clamping keeps the index inside the six-entry table.
    const qint64 index = std::clamp<qint64>(level, 0, 5);
    return QString::fromLatin1(numerals[index]);
}

QString abbreviatedDateText(const QDateTime &when, const QLocale &locale)
{
    return abbreviatedDateText(when, locale, QTimeZone::systemTimeZone());
}

QString abbreviatedDateText(const QDateTime &when, const QLocale &locale, const QTimeZone &zone)
{
    return locale.toString(when.toTimeZone(zone), abbreviatedDateFormat(locale));
}

QString abbreviatedDateText(const QDateTime &when)
{
    return abbreviatedDateText(when, QLocale());
}

QString abbreviatedDateTimeText(const QDateTime &when, const QLocale &locale)
{
    // Unlike abbreviatedDateText, always in local time; the short time follows a comma and a
    // space.
    return locale.toString(when.toLocalTime(),
                           abbreviatedDateFormat(locale) + QStringLiteral(", ") + locale.timeFormat(QLocale::ShortFormat));
}

QString abbreviatedDateTimeText(const QDateTime &when)
{
    return abbreviatedDateTimeText(when, QLocale());
}

} // namespace records

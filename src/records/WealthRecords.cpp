/*
 * Builds wealth-point identifiers, tracker-range texts and start times, and the day text used as a
 * stored form. trackerRangeFromText finds a range by comparing against trackerRangeText for each
 * member of allTrackerRanges. wealthDayText writes a UTC calendar day, and parseWealthDay reads
 * that exact form back as UTC midnight.
 */
#include "records/WealthRecords.h"

#include <QLocale>

namespace records {

QString WealthPoint::id() const
{
    // Seconds since the Unix epoch in shortest round-trip form; a plain integer gains ".0", so
    // owner 42 at the epoch gives "42-0.0" and at 1500 ms "42-1.5".
    QString seconds = QString::number(static_cast<double>(date.toMSecsSinceEpoch()) / 1000.0, 'g', QLocale::FloatingPointShortest);
    if (!seconds.contains(QLatin1Char('.')) && !seconds.contains(QLatin1Char('e')))
        seconds += QStringLiteral(".0");
    return QString::number(ownerID) + QLatin1Char('-') + seconds;
}

QString trackerRangeText(TrackerRange range)
{
    switch (range) {
    case TrackerRange::Week:
        return QStringLiteral("7D");
    case TrackerRange::Month:
        return QStringLiteral("30D");
    case TrackerRange::Quarter:
        return QStringLiteral("90D");
    case TrackerRange::Year:
        return QStringLiteral("1Y");
    case TrackerRange::All:
        // All, and any value not listed, falls through to "All".
        break;
    }
    return QStringLiteral("All");
}

std::optional<TrackerRange> trackerRangeFromText(const QString &text)
{
    for (TrackerRange range : allTrackerRanges)
        if (trackerRangeText(range) == text)
            return range;
    return std::nullopt;
}

std::optional<QDateTime> trackerRangeStart(TrackerRange range, const QDateTime &now)
{
    // Calendar days of the user's zone: a week before 10:00 is 10:00, also across a
    // daylight-saving change.
    const QDateTime local = now.toLocalTime();
    switch (range) {
    case TrackerRange::Week:
        // addDays on local time keeps the clock time across a daylight-saving change.
        return local.addDays(-7);
    case TrackerRange::Month:
        return local.addDays(-30);
    case TrackerRange::Quarter:
        return local.addDays(-90);
    case TrackerRange::Year:
        return local.addDays(-365);
    case TrackerRange::All:
        break;
    }
    // All has no start, so callers take every point.
    return std::nullopt;
}

QString wealthDayText(const QDateTime &moment)
{
    // Taken in UTC, so 20:00 at UTC-5 already counts as the next day.
    return moment.toUTC().date().toString(QStringLiteral("yyyy-MM-dd"));
}

std::optional<QDateTime> parseWealthDay(const QString &text)
{
    // QDate reads "2026-2-3" too; only the stored form is a day.
    if (text.size() != 10)
        return std::nullopt;
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        return std::nullopt;
    // UTC midnight, so wealthDayText of the result gives back the same text.
    return QDateTime(day, QTime(0, 0), Qt::UTC);
}

} // namespace records

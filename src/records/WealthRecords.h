#pragma once

#include <array>
#include <optional>

#include <QDateTime>
#include <QString>

namespace records {

// One owner's wealth on one day, as the global tracker charts it.
struct WealthPoint
{
    qint64 ownerID = 0;
    QString ownerName;
    bool isCorp = false;
    QDateTime date; // 00:00 UTC of the day
    double wallet = 0;
    double assets = 0;

    // "42-86400.0": the owner, then the day as seconds since 1970, always with a fraction.
    [[nodiscard]] QString id() const;
};

// How far back the tracker looks. The texts are the picker's segment titles and the
// only spellings a range is made from.
enum class TrackerRange { Week, Month, Quarter, Year, All };

inline constexpr std::array<TrackerRange, 5> allTrackerRanges = {TrackerRange::Week, TrackerRange::Month,
                                                                 TrackerRange::Quarter, TrackerRange::Year,
                                                                 TrackerRange::All};

[[nodiscard]] QString trackerRangeText(TrackerRange range);
// Exact and case-sensitive: "7D" makes a week, "7d" makes nothing.
[[nodiscard]] std::optional<TrackerRange> trackerRangeFromText(const QString &text);
// `now` moved back by whole calendar days in its own time zone, the wall-clock time
// kept across a daylight-saving change; none for All.
[[nodiscard]] std::optional<QDateTime> trackerRangeStart(TrackerRange range, const QDateTime &now);

// The stored day of the wealth history, "yyyy-MM-dd" of the UTC calendar day.
[[nodiscard]] QString wealthDayText(const QDateTime &moment);
// 00:00 UTC of a stored day; none for a text that is not a real date in that form.
[[nodiscard]] std::optional<QDateTime> parseWealthDay(const QString &text);

} // namespace records

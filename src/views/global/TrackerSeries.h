#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include <QColor>
#include <QString>
#include <QStringList>

#include "records/WealthRecords.h"

// What the wealth tracker draws, derived from the history alone: the owners, their
// colours, the lines of each grouping, the date a pointer snaps to and the read-out
// rows. Dates are milliseconds since 1970 (UTC), the chart's own x unit.
namespace global {

struct TrackerGrouping
{
    enum class Kind { Single, Combined, PerOwner };
    Kind kind = Kind::PerOwner;
    qint64 ownerID = 0; // only for Single

    [[nodiscard]] static TrackerGrouping single(qint64 ownerID) { return {Kind::Single, ownerID}; }
    [[nodiscard]] static TrackerGrouping combined() { return {Kind::Combined, 0}; }
    [[nodiscard]] static TrackerGrouping perOwner() { return {Kind::PerOwner, 0}; }
    friend bool operator==(const TrackerGrouping &, const TrackerGrouping &) = default;
};

struct TrackerOwner
{
    qint64 id = 0;
    QString name;
    friend bool operator==(const TrackerOwner &, const TrackerOwner &) = default;
};

struct TrackerValue
{
    qint64 date = 0; // msecs since 1970
    double value = 0;
    friend bool operator==(const TrackerValue &, const TrackerValue &) = default;
};

struct TrackerLine
{
    QString id; // unique in one list; also the key of the line's colour
    QString label;
    QColor color;
    bool dashed = false; // wallet lines
    std::vector<TrackerValue> values; // oldest first

    // The first value dated exactly `date`.
    [[nodiscard]] std::optional<double> valueAt(qint64 date) const;
    friend bool operator==(const TrackerLine &, const TrackerLine &) = default;
};

struct TrackerSelection
{
    std::vector<TrackerLine> rows;
    int hiddenOwnerCount = 0;
};

// Every owner of the history with the first name it carries, by ascending id.
[[nodiscard]] std::vector<TrackerOwner> trackerOwners(const std::vector<records::WealthPoint> &history);
// The owner's golden-ratio colour by its place in `owners`; an unknown id takes the first.
[[nodiscard]] QColor trackerOwnerColor(const std::vector<TrackerOwner> &owners, qint64 ownerID);

// The lines of a grouping. `green` and `blue` colour the assets and wallet lines of the
// combined and single groupings.
[[nodiscard]] std::vector<TrackerLine> trackerLines(const std::vector<records::WealthPoint> &history,
                                                    const TrackerGrouping &grouping,
                                                    const std::vector<TrackerOwner> &owners, const QColor &green,
                                                    const QColor &blue);

// Distinct dates of all lines, ascending.
[[nodiscard]] std::vector<qint64> trackerDates(const std::vector<TrackerLine> &lines);
// The date of `dates` (ascending) nearest to `moment`; none without dates.
[[nodiscard]] std::optional<qint64> nearestTrackerDate(const std::vector<qint64> &dates, qint64 moment);

// The lines to list for a date: per owner at most the five owners with the largest
// totals that day (ties in owner order), and how many owners were left out.
[[nodiscard]] TrackerSelection trackerSelection(const std::vector<TrackerLine> &lines, const TrackerGrouping &grouping,
                                                const std::vector<TrackerOwner> &owners, qint64 date);

// The owner key scrolls in a fixed height from this many owners on.
[[nodiscard]] inline bool trackerLegendScrolls(std::size_t owners) { return owners >= 9; }

// The "View" menu: "All combined", "Per character", then the owners by id.
struct TrackerViewChoice
{
    QString title;
    TrackerGrouping grouping;
};
[[nodiscard]] std::vector<TrackerViewChoice> trackerViewChoices(const std::vector<TrackerOwner> &owners);

// Round amounts between `low` and `high` (about five) whose chart texts all differ.
struct AxisTicks
{
    double start = 0;
    double end = 1;
    std::vector<double> values;
    QStringList labels;
};
[[nodiscard]] AxisTicks amountTicks(double low, double high);

// Starts of local calendar days spread over [low, high] (at most about seven marks),
// labelled "MMM d". A single date widens to half a day either side.
struct DayTicks
{
    qint64 start = 0;
    qint64 end = 0;
    std::vector<qint64> values;
    QStringList labels;
};
[[nodiscard]] DayTicks dayTicks(qint64 low, qint64 high);

// One history read turned into everything the tab draws, so moving the pointer never
// reads or recomputes the history.
struct TrackerFigures
{
    std::vector<records::WealthPoint> history;
    std::vector<TrackerOwner> owners;
    std::vector<TrackerLine> lines;
    std::vector<qint64> dates;
};
[[nodiscard]] TrackerFigures trackerFigures(std::vector<records::WealthPoint> history, const TrackerGrouping &grouping,
                                            const QColor &green, const QColor &blue);

} // namespace global

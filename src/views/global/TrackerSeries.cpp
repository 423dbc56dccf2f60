/*
 * Turns a flat wealth history into what the tracker draws. trackerFigures runs the whole pipeline
 * once: it collects the owners by ascending id, builds the lines for the chosen grouping, then
 * gathers their distinct dates. While the pointer moves, the precomputed dates go to
 * nearestTrackerDate and the lines to trackerSelection, so the history is never read again.
 * amountTicks and dayTicks compute the round axis marks that TrackerChart installs.
 */
#include "views/global/TrackerSeries.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QSet>

#include "common/NumberText.h"
#include "views/global/GlobalOwners.h"

namespace global {

namespace {

constexpr qint64 MSecsPerHour = 3'600'000;

// The pointers point into `history`, so they are valid only while that vector is alive and
// unchanged; appendPair uses them at once. stable_sort keeps points with the same moment in
// history order.
std::vector<const records::WealthPoint *> ownerPointsByDate(const std::vector<records::WealthPoint> &history,
                                                            qint64 ownerID)
{
    std::vector<const records::WealthPoint *> points;
    for (const records::WealthPoint &point : history)
        if (point.ownerID == ownerID)
            points.push_back(&point);
    std::stable_sort(points.begin(), points.end(),
                     [](const auto *a, const auto *b) { return a->date.toMSecsSinceEpoch() < b->date.toMSecsSinceEpoch(); });
    return points;
}

TrackerLine line(QString id, QString label, QColor color, bool dashed)
{
    return {std::move(id), std::move(label), std::move(color), dashed, {}};
}

// Fills the last two lines of `lines`, assets then wallet, so the caller must push that pair just
// before. Each point adds one value to both lines, so the two share every date.
void appendPair(std::vector<TrackerLine> &lines, const std::vector<const records::WealthPoint *> &points)
{
    TrackerLine &assets = lines[lines.size() - 2];
    TrackerLine &wallet = lines.back();
    assets.values.reserve(points.size());
    wallet.values.reserve(points.size());
    for (const records::WealthPoint *point : points) {
        const qint64 date = point->date.toMSecsSinceEpoch();
        assets.values.push_back({date, point->assets});
        wallet.values.push_back({date, point->wallet});
    }
}

} // namespace

// A linear scan that returns the first match; later values on the same date are never returned.
std::optional<double> TrackerLine::valueAt(qint64 date) const
{
    for (const TrackerValue &value : values)
        if (value.date == date)
            return value.value;
    return std::nullopt;
}

std::vector<TrackerOwner> trackerOwners(const std::vector<records::WealthPoint> &history)
{
    std::vector<TrackerOwner> owners;
    QSet<qint64> seen;
    // The first point of an owner in history order supplies its name. Ids are unique here, so the
    // later sort by id fully fixes the order.
    for (const records::WealthPoint &point : history)
        if (!seen.contains(point.ownerID)) {
            seen.insert(point.ownerID);
            owners.push_back({point.ownerID, point.ownerName});
        }
    std::sort(owners.begin(), owners.end(), [](const auto &a, const auto &b) { return a.id < b.id; });
    return owners;
}

QColor trackerOwnerColor(const std::vector<TrackerOwner> &owners, qint64 ownerID)
{
    const auto found = std::find_if(owners.begin(), owners.end(), [ownerID](const auto &o) { return o.id == ownerID; });
    // An unknown id falls back to index 0 and shares the first owner's colour.
    return ownerColor(found == owners.end() ? 0 : static_cast<std::size_t>(found - owners.begin()));
}

std::vector<TrackerLine> trackerLines(const std::vector<records::WealthPoint> &history, const TrackerGrouping &grouping,
                                      const std::vector<TrackerOwner> &owners, const QColor &green, const QColor &blue)
{
    std::vector<TrackerLine> lines;
    switch (grouping.kind) {
    case TrackerGrouping::Kind::Combined: {
        // Sums every owner's points per exact millisecond. The ordered map yields dates ascending,
        // so the lines come out oldest first. For example, owner A with assets 100 and wallet 10
        // and owner B with 50 and 5 at the same moment give one date with 150 and 15.
        std::map<qint64, std::pair<double, double>> sums; // date -> (assets, wallet)
        for (const records::WealthPoint &point : history) {
            auto &sum = sums[point.date.toMSecsSinceEpoch()];
            sum.first += point.assets;
            sum.second += point.wallet;
        }
        lines.push_back(line(QStringLiteral("assets"), QStringLiteral("Assets"), green, false));
        lines.push_back(line(QStringLiteral("wallet"), QStringLiteral("Wallet"), blue, true));
        for (const auto &[date, sum] : sums) {
            lines[0].values.push_back({date, sum.first});
            lines[1].values.push_back({date, sum.second});
        }
        break;
    }
    case TrackerGrouping::Kind::Single:
        lines.push_back(line(QStringLiteral("assets"), QStringLiteral("Assets"), green, false));
        lines.push_back(line(QStringLiteral("wallet"), QStringLiteral("Wallet"), blue, true));
        // An owner absent from the history gets two empty lines.
        appendPair(lines, ownerPointsByDate(history, grouping.ownerID));
        break;
    case TrackerGrouping::Kind::PerOwner:
        for (std::size_t i = 0; i < owners.size(); ++i) {
            const TrackerOwner &owner = owners[i];
            // Ids look like "42-assets". The colour comes from the owner's index, as in
            // trackerOwnerColor, so both lines of an owner share a colour and only the dash tells
            // them apart.
            const QString key = QString::number(owner.id);
            const QColor color = ownerColor(i);
            lines.push_back(line(key + QStringLiteral("-assets"), owner.name + QStringLiteral(" assets"), color, false));
            lines.push_back(line(key + QStringLiteral("-wallet"), owner.name + QStringLiteral(" wallet"), color, true));
            appendPair(lines, ownerPointsByDate(history, owner.id));
        }
        break;
    }
    return lines;
}

std::vector<qint64> trackerDates(const std::vector<TrackerLine> &lines)
{
    std::vector<qint64> dates;
    for (const TrackerLine &l : lines)
        for (const TrackerValue &value : l.values)
            dates.push_back(value.date);
    std::sort(dates.begin(), dates.end());
    dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
    return dates;
}

// lower_bound finds the first date at or after `moment`. With dates 100 and 200, a moment of 150
// picks 100 and a moment of 160 picks 200. A moment before the first date or after the last picks
// that end.
std::optional<qint64> nearestTrackerDate(const std::vector<qint64> &dates, qint64 moment)
{
    if (dates.empty())
        return std::nullopt;
    const auto after = std::lower_bound(dates.begin(), dates.end(), moment);
    if (after == dates.begin())
        return *after;
    if (after == dates.end())
        return dates.back();
    const qint64 before = *(after - 1);
    // Equally close neighbours may go either way; the earlier one is kept.
    return (*after - moment) < (moment - before) ? *after : before;
}

TrackerSelection trackerSelection(const std::vector<TrackerLine> &lines, const TrackerGrouping &grouping,
                                  const std::vector<TrackerOwner> &owners, qint64 date)
{
    std::vector<const TrackerLine *> shown;
    for (const TrackerLine &l : lines)
        if (l.valueAt(date))
            shown.push_back(&l);
    TrackerSelection selection;
    if (grouping.kind != TrackerGrouping::Kind::PerOwner) {
        for (const TrackerLine *l : shown)
            selection.rows.push_back(*l);
        return selection;
    }
    struct Total
    {
        QString prefix;
        double total = 0;
    };
    std::vector<Total> totals;
    totals.reserve(owners.size());
    for (const TrackerOwner &owner : owners) {
        // The trailing '-' keeps owner 4 from matching the lines of owner 42.
        Total t{QString::number(owner.id) + QLatin1Char('-'), 0};
        for (const TrackerLine *l : shown)
            if (l->id.startsWith(t.prefix))
                t.total += *l->valueAt(date);
        totals.push_back(std::move(t));
    }
    // A descending stable sort keeps ties in the owners' id order. Every owner, including one with
    // no value that day, takes part and counts toward the hidden number.
    std::stable_sort(totals.begin(), totals.end(), [](const Total &a, const Total &b) { return a.total > b.total; });
    const std::size_t kept = std::min<std::size_t>(totals.size(), 5);
    for (std::size_t i = 0; i < kept; ++i)
        for (const TrackerLine *l : shown)
            if (l->id.startsWith(totals[i].prefix))
                selection.rows.push_back(*l);
    selection.hiddenOwnerCount = static_cast<int>(totals.size() - kept);
    return selection;
}

std::vector<TrackerViewChoice> trackerViewChoices(const std::vector<TrackerOwner> &owners)
{
    std::vector<TrackerViewChoice> choices{{QStringLiteral("All combined"), TrackerGrouping::combined()},
                                           {QStringLiteral("Per character"), TrackerGrouping::perOwner()}};
    for (const TrackerOwner &owner : owners)
        choices.push_back({owner.name, TrackerGrouping::single(owner.id)});
    return choices;
}

AxisTicks amountTicks(double low, double high)
{
    // The axis starts from zero, so a line's height reads as the amount itself.
    low = std::min(low, 0.0);
    high = std::max(high, 0.0);
    // Infinite bounds fall back to 0 to 1. low 0 with high 1,000,000 gives raw 200,000, magnitude
    // 100,000, step 200,000 and six marks from 0 to 1,000,000; high 730,000 gives the same step,
    // and the last mark is 800,000.
    if (!std::isfinite(low) || !std::isfinite(high))
        low = 0, high = 1;
    if (high - low <= 0)
        high = low + 1;
    const double raw = (high - low) / 5;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double step = magnitude;
    // Takes the smallest of 1, 2, 5 or 10 times the magnitude that covers a fifth of the range.
    for (double factor : {1.0, 2.0, 5.0, 10.0})
        if (factor * magnitude >= raw) {
            step = factor * magnitude;
            break;
        }
    AxisTicks ticks;
    // The start and end are rounded outwards to whole steps, so the data always lies inside the
    // axis.
    const double first = std::floor(low / step);
    const double last = std::ceil(high / step);
    ticks.start = first * step;
    ticks.end = last * step;
    QSet<QString> used;
    for (double k = first; k <= last; k += 1) {
        const double value = k * step;
        QString label = std::isfinite(value) ? common::formatAxisAmount(value) : QString();
        // Neighbouring marks can round to one text, and the axis refuses a text twice.
        while (used.contains(label))
            label += QChar(0x200B);
        used.insert(label);
        ticks.values.push_back(value);
        ticks.labels.push_back(label);
    }
    return ticks;
}

DayTicks dayTicks(qint64 low, qint64 high)
{
    if (high <= low) {
        low -= 12 * MSecsPerHour;
        high += 12 * MSecsPerHour;
    }
    DayTicks ticks{low, high, {}, {}};
    const QDate firstDay = QDateTime::fromMSecsSinceEpoch(low).toLocalTime().date();
    const QDate lastDay = QDateTime::fromMSecsSinceEpoch(high).toLocalTime().date();
    // The day count is inclusive, and the stride rounds days / 7 up. For 20 days, the stride is 3
    // and marks fall on days 0, 3, …, 18: seven marks.
    const qint64 days = firstDay.daysTo(lastDay) + 1;
    const qint64 stride = std::max<qint64>(1, (days + 6) / 7);
    const QLocale locale;
    for (QDate day = firstDay; day <= lastDay; day = day.addDays(stride)) {
        const qint64 start = QDateTime(day, QTime(0, 0)).toMSecsSinceEpoch();
        // Local midnights outside [low, high] are skipped. The first day's midnight usually comes
        // before `low`, so the first mark is then a stride later.
        if (start < low || start > high)
            continue;
        ticks.values.push_back(start);
        ticks.labels.push_back(locale.toString(day, QStringLiteral("MMM d")));
    }
    return ticks;
}

// The owners are computed before the lines because the per-owner grouping takes its order and
// colours from them; the dates come from the finished lines.
TrackerFigures trackerFigures(std::vector<records::WealthPoint> history, const TrackerGrouping &grouping,
                              const QColor &green, const QColor &blue)
{
    TrackerFigures figures;
    figures.history = std::move(history);
    figures.owners = trackerOwners(figures.history);
    figures.lines = trackerLines(figures.history, grouping, figures.owners, green, blue);
    figures.dates = trackerDates(figures.lines);
    return figures;
}

} // namespace global

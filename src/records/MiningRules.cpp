/*
 * Implements the mining views' time filter, day grouping and summary figures. spanOf turns each
 * time range into an InstantSpan of epoch milliseconds, and contains, instantSpan and
 * entriesInRange all use it, so every filter applies the same bounds. Day grouping and daysActive
 * map each entry to its local midnight through LocalDayStarts, which converts each distinct
 * instant once. oreRows sums entries per type and prices them; byUnits and byValue order copies of
 * those rows, and statCards, unitsChart and valueChart turn them into display texts. The overloads
 * without a zone or locale use the system zone and the default QLocale.
 */
#include "records/MiningRules.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>

#include <QLocale>

#include "common/NumberText.h"
#include "common/TextOrder.h"
#include "records/SkillTexts.h"

namespace records {

namespace {

// Seconds in 7 and 30 periods of 24 hours; the rolling ranges subtract these from `now` with
// addSecs, so no calendar arithmetic is involved.
constexpr qint64 SevenDays = 604'800;
constexpr qint64 ThirtyDays = 2'592'000;

// The calendar date of `when` as seen in `zone`; for example, 23:30 UTC seen in a zone at UTC+2
// gives the next day's date.
QDate localDate(const QDateTime &when, const QTimeZone &zone)
{
    return when.toTimeZone(zone).date();
}

// The instants a range holds, as milliseconds since the epoch: from `first` up to, not
// including, `last`. A calendar day is the span between two local midnights, so the
// day tests become two comparisons and a long ledger needs no zone conversion per line.
struct InstantSpan
{
    qint64 first = std::numeric_limits<qint64>::min();
    qint64 last = std::numeric_limits<qint64>::max();

    // Half-open test: an instant exactly at `last`, which is the next day's midnight, falls
    // outside this span and belongs to the following one.
    [[nodiscard]] bool holds(const QDateTime &date) const
    {
        const qint64 at = date.toMSecsSinceEpoch();
        return first <= at && at < last;
    }
};

// Spans from the first day's local midnight to the midnight after the last day; when the last day
// precedes the first, `last` is below `first` and the span holds nothing.
InstantSpan localDays(const QDate &firstDay, const QDate &lastDay, const QTimeZone &zone, const QDateTime &fallbackEnd)
{
    InstantSpan span;
    span.first = firstDay.startOfDay(zone).toMSecsSinceEpoch();
    // The next calendar day's midnight, not 24 hours on: a day can be 23 or 25 hours.
    const QDateTime end = lastDay.addDays(1).startOfDay(zone);
    // When the next midnight cannot be formed in the zone, the caller's instant ends the span
    // instead: the custom end itself, or `now` for today and yesterday.
    span.last = (end.isValid() ? end : fallbackEnd).toMSecsSinceEpoch();
    return span;
}

// Day kinds go through localDays; the rolling kinds leave `last` at its maximum, so anything after
// `now` still counts, and AllTime keeps both defaults. For example, Last7Days at 10 March 12:00
// starts at 3 March 12:00, to the second.
InstantSpan spanOf(const MiningTimeRange &range, const QDateTime &now, const QTimeZone &zone)
{
    using Kind = MiningTimeRange::Kind;
    InstantSpan span;
    switch (range.kind()) {
    case Kind::Custom:
        // The custom bounds are cut down to their local dates, so the picked times of day do not
        // narrow the span: a start of 3 Mar 18:00 and an end of 5 Mar 09:00 give 3 Mar 00:00 up to
        // 6 Mar 00:00.
        return localDays(localDate(range.start(), zone), localDate(range.end(), zone), zone, range.end());
    case Kind::Today: {
        const QDate today = localDate(now, zone);
        return localDays(today, today, zone, now);
    }
    case Kind::Yesterday: {
        // One calendar day back from today's local date, not 24 hours back from `now`.
        const QDate yesterday = localDate(now, zone).addDays(-1);
        return localDays(yesterday, yesterday, zone, now);
    }
    case Kind::Last7Days:
        span.first = now.addSecs(-SevenDays).toMSecsSinceEpoch();
        break;
    case Kind::Last30Days:
        span.first = now.addSecs(-ThirtyDays).toMSecsSinceEpoch();
        break;
    case Kind::AllTime:
        break;
    }
    return span;
}

// Local midnights of ledger dates, which repeat (one instant per ledger day): each
// distinct instant is converted once.
class LocalDayStarts
{
public:
    // Holds only a reference to the zone, so the zone must outlive the cache; both users build it
    // from their own parameter within one call.
    explicit LocalDayStarts(const QTimeZone &zone) : m_zone(zone) {}

    // Returns a reference into the hash that a later insert may invalidate by rehashing, so
    // callers copy or use the value at once.
    [[nodiscard]] const QDateTime &of(const QDateTime &when)
    {
        // Keyed by epoch milliseconds, so one instant given in different zones or time specs
        // shares a single cached entry.
        const qint64 key = when.toMSecsSinceEpoch();
        auto found = m_starts.constFind(key);
        if (found == m_starts.cend())
            found = m_starts.insert(key, startOfLocalDay(when, m_zone));
        return *found;
    }

private:
    const QTimeZone &m_zone;
    QHash<qint64, QDateTime> m_starts;
};

} // namespace

// Stores the dates as given, without ordering or validating them; a backwards pair yields a range
// that holds nothing.
MiningTimeRange MiningTimeRange::custom(QDateTime start, QDateTime end)
{
    MiningTimeRange range(Kind::Custom);
    range.m_start = std::move(start);
    range.m_end = std::move(end);
    return range;
}

// Presets compare by kind alone and ignore their unused dates; a custom range also needs matching
// start and end.
bool operator==(const MiningTimeRange &a, const MiningTimeRange &b)
{
    if (a.m_kind != b.m_kind)
        return false;
    return a.m_kind != MiningTimeRange::Kind::Custom || (a.m_start == b.m_start && a.m_end == b.m_end);
}

QString MiningTimeRange::label() const
{
    return label(QLocale(), QTimeZone::systemTimeZone());
}

// The preset labels are fixed English and ignore locale and zone; only the custom label formats
// its two dates in `zone`. AllTime breaks to the final return, which also covers any kind the
// switch does not list.
QString MiningTimeRange::label(const QLocale &locale, const QTimeZone &zone) const
{
    switch (m_kind) {
    case Kind::Custom:
        return abbreviatedDateText(m_start, locale, zone) + QStringLiteral(" \u2013 ")
            + abbreviatedDateText(m_end, locale, zone);
    case Kind::Today:
        return QStringLiteral("Today");
    case Kind::Yesterday:
        return QStringLiteral("Yesterday");
    case Kind::Last7Days:
        return QStringLiteral("Last 7 Days");
    case Kind::Last30Days:
        return QStringLiteral("Last 30 Days");
    case Kind::AllTime:
        break;
    }
    return QStringLiteral("All Time");
}

bool MiningTimeRange::contains(const QDateTime &date, const QDateTime &now) const
{
    return contains(date, now, QTimeZone::systemTimeZone());
}

// Builds the span again on every call; to test many dates, instantSpan or entriesInRange compute
// it once.
bool MiningTimeRange::contains(const QDateTime &date, const QDateTime &now, const QTimeZone &zone) const
{
    return spanOf(*this, now, zone).holds(date);
}

std::pair<qint64, qint64> MiningTimeRange::instantSpan(const QDateTime &now, const QTimeZone &zone) const
{
    const InstantSpan span = spanOf(*this, now, zone);
    return {span.first, span.last};
}

// Finds the date in `zone`, then its start there; QDate::startOfDay gives the first valid moment
// when midnight itself does not exist in that zone.
QDateTime startOfLocalDay(const QDateTime &when, const QTimeZone &zone)
{
    return localDate(when, zone).startOfDay(zone);
}

// Keeps the local wall-clock time and moves the date back 7 days, so across a daylight-saving
// change the gap differs from 7 × 24 hours; an invalid result falls back to `now`.
QDateTime defaultCustomStart(const QDateTime &now, const QTimeZone &zone)
{
    const QDateTime local = now.toTimeZone(zone);
    const QDateTime earlier(local.date().addDays(-7), local.time(), zone);
    return earlier.isValid() ? earlier : now;
}

std::vector<MiningDayGroup> groupEntriesByDay(const std::vector<EVEMiningEntry> &entries)
{
    return groupEntriesByDay(entries, QTimeZone::systemTimeZone(), QLocale());
}

std::vector<MiningDayGroup> groupEntriesByDay(const std::vector<EVEMiningEntry> &entries, const QTimeZone &zone,
                                              const QLocale &locale)
{
    // The map keeps local midnights in descending order through std::greater, so iteration yields
    // the newest day first; lines keep their input order within a day until the sort.
    LocalDayStarts starts(zone);
    std::map<QDateTime, std::vector<EVEMiningEntry>, std::greater<>> days;
    for (const EVEMiningEntry &entry : entries)
        days[starts.of(entry.date)].push_back(entry);

    // A ledger names a handful of ore types over and over: each order key is made once,
    // all of them before any sort, so the comparator only reads the table (an insert
    // while sorting could rehash it under the keys being compared).
    QHash<QString, QString> orderKeys;
    for (const EVEMiningEntry &entry : entries) {
        if (!orderKeys.contains(entry.typeName))
            orderKeys.insert(entry.typeName, common::textOrderKey(entry.typeName));
    }
    std::vector<MiningDayGroup> groups;
    groups.reserve(days.size());
    // Each day's lines are moved into its group, which empties the map's vectors; the map is not
    // read again afterwards.
    for (auto &[day, lines] : days) {
        // stable_sort keeps lines with equal type names in their input order; constFind cannot
        // miss, because the loop above inserted every name.
        std::stable_sort(lines.begin(), lines.end(), [&orderKeys](const EVEMiningEntry &a, const EVEMiningEntry &b) {
            return common::compareTextOrderKeys(*orderKeys.constFind(a.typeName), *orderKeys.constFind(b.typeName)) < 0;
        });
        // The label is the day of the zone the groups were made in, whatever the system's.
        groups.push_back({day, abbreviatedDateText(day, locale, zone), std::move(lines)});
    }
    return groups;
}

std::vector<EVEMiningEntry> entriesInRange(const std::vector<EVEMiningEntry> &entries, const MiningTimeRange &range,
                                           const QDateTime &now)
{
    return entriesInRange(entries, range, now, QTimeZone::systemTimeZone());
}

std::vector<EVEMiningEntry> entriesInRange(const std::vector<EVEMiningEntry> &entries, const MiningTimeRange &range,
                                           const QDateTime &now, const QTimeZone &zone)
{
    // Computes the span once for the whole ledger and copies the matching entries in their input
    // order.
    const InstantSpan span = spanOf(range, now, zone);
    std::vector<EVEMiningEntry> kept;
    kept.reserve(entries.size());
    for (const EVEMiningEntry &entry : entries) {
        if (span.holds(entry.date))
            kept.push_back(entry);
    }
    return kept;
}

QString formatVolume(double cubicMetres)
{
    return formatVolume(cubicMetres, QLocale());
}

// The thresholds use >=, so exactly 1,000 m³ is shown as km³ and 2,500,000 m³ as 2.50 Mm³;
// negative volumes stay in m³.
QString formatVolume(double cubicMetres, const QLocale &locale)
{
    if (cubicMetres >= 1'000'000.0)
        return common::formatNumber(cubicMetres / 1'000'000.0, 2, locale) + QStringLiteral(" Mm³");
    if (cubicMetres >= 1'000.0)
        return common::formatNumber(cubicMetres / 1'000.0, 2, locale) + QStringLiteral(" km³");
    return common::formatNumber(cubicMetres, 2, locale) + QStringLiteral(" m³");
}

// `index` maps a type to its row's position, so each entry reaches its row in one lookup. Every
// entry overwrites the name, so the last one wins, even an empty one that priceOreRows turns into
// "Unknown". For example, 100 and 50 units of one type at 0.1 m³ each give quantity 150 and volume
// 15.
std::vector<OreRow> oreRows(const std::vector<EVEMiningEntry> &entries, const QHash<qint64, double> &prices)
{
    std::vector<OreRow> rows;
    QHash<qint64, std::size_t> index;
    for (const EVEMiningEntry &entry : entries) {
        auto found = index.constFind(entry.typeID);
        if (found == index.cend()) {
            // The position is recorded before the push, so it equals the new row's index.
            found = index.insert(entry.typeID, rows.size());
            OreRow row;
            row.typeID = entry.typeID;
            rows.push_back(row);
        }
        OreRow &row = rows[*found];
        row.quantity += entry.quantity;
        row.volume += entry.volumePerUnit * static_cast<double>(entry.quantity);
        row.name = entry.typeName;
    }
    priceOreRows(rows, prices);
    return rows;
}

void priceOreRows(std::vector<OreRow> &rows, const QHash<qint64, double> &prices)
{
    for (OreRow &row : rows) {
        if (row.name.isEmpty())
            row.name = QStringLiteral("Unknown");
        // A type missing from `prices` gets 0, which makes priced() false and the value 0; 150
        // units at 12.5 ISK give a value of 1,875.
        row.unitPrice = prices.value(row.typeID, 0.0);
        row.value = static_cast<double>(row.quantity) * row.unitPrice;
    }
}

// Takes the rows by value and sorts that copy, so the caller's first-appearance order stays
// intact; tied rows keep that order.
std::vector<OreRow> byUnits(std::vector<OreRow> rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const OreRow &a, const OreRow &b) { return a.quantity > b.quantity; });
    return rows;
}

// Works like byUnits: it sorts a copy, and ties keep their earlier order.
std::vector<OreRow> byValue(std::vector<OreRow> rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const OreRow &a, const OreRow &b) { return a.value > b.value; });
    return rows;
}

qint64 daysActive(const std::vector<EVEMiningEntry> &entries)
{
    return daysActive(entries, QTimeZone::systemTimeZone());
}

// Counts distinct local midnights, so several lines on one local day count once; an empty ledger
// gives 0.
qint64 daysActive(const std::vector<EVEMiningEntry> &entries, const QTimeZone &zone)
{
    LocalDayStarts starts(zone);
    std::set<QDateTime> days;
    for (const EVEMiningEntry &entry : entries)
        days.insert(starts.of(entry.date));
    return static_cast<qint64>(days.size());
}

bool hasPrices(const std::vector<OreRow> &rows)
{
    return std::any_of(rows.begin(), rows.end(), [](const OreRow &row) { return row.priced(); });
}

// Sums every row. A top card names the front row after a stable sort, so a tie goes to the earlier
// row, and with no rows it shows "-". Without any priced row the value card is left out and four
// cards result; otherwise six.
std::vector<StatCardText> statCards(const std::vector<OreRow> &rows, qint64 days)
{
    qint64 units = 0;
    double volume = 0;
    double value = 0;
    for (const OreRow &row : rows) {
        units += row.quantity;
        volume += row.volume;
        value += row.value;
    }
    const auto top = [](const std::vector<OreRow> &ordered) {
        return ordered.empty() ? QStringLiteral("-") : ordered.front().name;
    };
    const QString topByUnits = top(byUnits(rows));
    const StatCardText volumeCard{QStringLiteral("Total Volume"), formatVolume(volume)};
    const StatCardText unitsCard{QStringLiteral("Total Units"), common::formatNumber(units)};
    const StatCardText daysCard{QStringLiteral("Days Active"), common::formatNumber(days)};
    if (!hasPrices(rows))
        return {volumeCard, unitsCard, daysCard, {QStringLiteral("Top Ore"), topByUnits}};
    return {{QStringLiteral("Est. Total Value"), common::compactNumber(value)},
            volumeCard,
            unitsCard,
            daysCard,
            {QStringLiteral("Top by Volume"), topByUnits},
            {QStringLiteral("Top by Value"), top(byValue(rows))}};
}

// Bars in descending units; each value is the unit count as a double, annotated with the grouped
// count.
std::vector<ChartBar> unitsChart(const std::vector<OreRow> &rows)
{
    std::vector<ChartBar> bars;
    for (const OreRow &row : byUnits(rows))
        bars.push_back({row.name, static_cast<double>(row.quantity), common::formatNumber(row.quantity)});
    return bars;
}

std::vector<ChartBar> valueChart(const std::vector<OreRow> &rows)
{
    std::vector<ChartBar> bars;
    // Ordered by value when any row is priced, otherwise by units, since every value is 0 then;
    // unpriced rows keep value 0 and show an ellipsis instead of a number.
    for (const OreRow &row : hasPrices(rows) ? byValue(rows) : byUnits(rows))
        bars.push_back({row.name, row.value, row.priced() ? common::compactNumber(row.value) : QStringLiteral("…")});
    return bars;
}

// 28 points per row with a floor of 180: 5 rows give 180, 10 rows give 280, and zero or negative
// counts give 180.
int chartHeight(int rows)
{
    return std::max(rows * 28, 180);
}

} // namespace records

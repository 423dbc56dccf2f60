#include "records/MiningRules.h"

#include <algorithm>
#include <set>

#include <QLocale>

#include "common/NumberText.h"
#include "records/SkillTexts.h"

namespace records {

namespace {

constexpr qint64 SevenDays = 604'800;
constexpr qint64 ThirtyDays = 2'592'000;

QDate localDate(const QDateTime &when, const QTimeZone &zone)
{
    return when.toTimeZone(zone).date();
}

} // namespace

MiningTimeRange MiningTimeRange::custom(QDateTime start, QDateTime end)
{
    MiningTimeRange range(Kind::Custom);
    range.m_start = std::move(start);
    range.m_end = std::move(end);
    return range;
}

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

QString MiningTimeRange::label(const QLocale &locale, const QTimeZone &zone) const
{
    switch (m_kind) {
    case Kind::Custom:
        return abbreviatedDateText(m_start.toTimeZone(zone), locale) + QStringLiteral(" \u2013 ")
            + abbreviatedDateText(m_end.toTimeZone(zone), locale);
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

bool MiningTimeRange::contains(const QDateTime &date, const QDateTime &now, const QTimeZone &zone) const
{
    switch (m_kind) {
    case Kind::Custom: {
        const QDateTime start = startOfLocalDay(m_start, zone);
        // The next calendar day's midnight, not 24 hours on: a day can be 23 or 25 hours.
        QDateTime end = localDate(m_end, zone).addDays(1).startOfDay(zone);
        if (!end.isValid())
            end = m_end;
        return start <= date && date < end;
    }
    case Kind::Today:
        return localDate(date, zone) == localDate(now, zone);
    case Kind::Yesterday:
        return localDate(date, zone) == localDate(now, zone).addDays(-1);
    case Kind::Last7Days:
        return date >= now.addSecs(-SevenDays);
    case Kind::Last30Days:
        return date >= now.addSecs(-ThirtyDays);
    case Kind::AllTime:
        break;
    }
    return true;
}

QDateTime startOfLocalDay(const QDateTime &when, const QTimeZone &zone)
{
    return localDate(when, zone).startOfDay(zone);
}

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
    std::vector<MiningDayGroup> groups;
    for (const EVEMiningEntry &entry : entries) {
        const QDateTime day = startOfLocalDay(entry.date, zone);
        auto found = std::find_if(groups.begin(), groups.end(), [&day](const MiningDayGroup &g) { return g.date == day; });
        if (found == groups.end()) {
            groups.push_back({day, abbreviatedDateText(day, locale), {}});
            found = std::prev(groups.end());
        }
        found->entries.push_back(entry);
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const MiningDayGroup &a, const MiningDayGroup &b) { return a.date > b.date; });
    for (MiningDayGroup &group : groups) {
        std::stable_sort(group.entries.begin(), group.entries.end(), [](const EVEMiningEntry &a, const EVEMiningEntry &b) {
            return QString::compare(a.typeName.normalized(QString::NormalizationForm_C),
                                    b.typeName.normalized(QString::NormalizationForm_C), Qt::CaseSensitive)
                < 0;
        });
    }
    return groups;
}

std::vector<EVEMiningEntry> entriesInRange(const std::vector<EVEMiningEntry> &entries, const MiningTimeRange &range,
                                           const QDateTime &now)
{
    std::vector<EVEMiningEntry> kept;
    for (const EVEMiningEntry &entry : entries) {
        if (range.contains(entry.date, now))
            kept.push_back(entry);
    }
    return kept;
}

QString formatVolume(double cubicMetres)
{
    return formatVolume(cubicMetres, QLocale());
}

QString formatVolume(double cubicMetres, const QLocale &locale)
{
    if (cubicMetres >= 1'000'000.0)
        return common::formatNumber(cubicMetres / 1'000'000.0, 2, locale) + QStringLiteral(" Mm³");
    if (cubicMetres >= 1'000.0)
        return common::formatNumber(cubicMetres / 1'000.0, 2, locale) + QStringLiteral(" km³");
    return common::formatNumber(cubicMetres, 2, locale) + QStringLiteral(" m³");
}

std::vector<OreRow> oreRows(const std::vector<EVEMiningEntry> &entries, const QHash<qint64, double> &prices)
{
    std::vector<OreRow> rows;
    QHash<qint64, std::size_t> index;
    for (const EVEMiningEntry &entry : entries) {
        auto found = index.constFind(entry.typeID);
        if (found == index.cend()) {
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
    for (OreRow &row : rows) {
        if (row.name.isEmpty())
            row.name = QStringLiteral("Unknown");
        row.unitPrice = prices.value(row.typeID, 0.0);
        row.value = static_cast<double>(row.quantity) * row.unitPrice;
    }
    return rows;
}

std::vector<OreRow> byUnits(std::vector<OreRow> rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const OreRow &a, const OreRow &b) { return a.quantity > b.quantity; });
    return rows;
}

std::vector<OreRow> byValue(std::vector<OreRow> rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const OreRow &a, const OreRow &b) { return a.value > b.value; });
    return rows;
}

qint64 daysActive(const std::vector<EVEMiningEntry> &entries)
{
    return daysActive(entries, QTimeZone::systemTimeZone());
}

qint64 daysActive(const std::vector<EVEMiningEntry> &entries, const QTimeZone &zone)
{
    std::set<QDate> days;
    for (const EVEMiningEntry &entry : entries)
        days.insert(localDate(entry.date, zone));
    return static_cast<qint64>(days.size());
}

bool hasPrices(const std::vector<OreRow> &rows)
{
    return std::any_of(rows.begin(), rows.end(), [](const OreRow &row) { return row.priced(); });
}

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
    for (const OreRow &row : hasPrices(rows) ? byValue(rows) : byUnits(rows))
        bars.push_back({row.name, row.value, row.priced() ? common::compactNumber(row.value) : QStringLiteral("…")});
    return bars;
}

int chartHeight(int rows)
{
    return std::max(rows * 28, 180);
}

} // namespace records

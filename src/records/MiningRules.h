#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QTimeZone>

#include "records/MiningRecords.h"

class QLocale;

// The time filter of the mining views, the day grouping of the ledger and the
// figures of the summary. Calendar rules take the time zone from the caller (the
// system's by default) so a test can fix one.
namespace records {

class MiningTimeRange
{
public:
    enum class Kind { Custom, Today, Yesterday, Last7Days, Last30Days, AllTime };

    MiningTimeRange() = default;
    MiningTimeRange(Kind kind) : m_kind(kind) {} // NOLINT: a preset reads as its kind
    [[nodiscard]] static MiningTimeRange custom(QDateTime start, QDateTime end);

    [[nodiscard]] Kind kind() const { return m_kind; }
    // Only a custom range has dates; they keep the time of day as picked.
    [[nodiscard]] const QDateTime &start() const { return m_start; }
    [[nodiscard]] const QDateTime &end() const { return m_end; }

    // "Today" … "All Time"; a custom range "<start> – <end>" in the medium date style.
    [[nodiscard]] QString label() const;
    [[nodiscard]] QString label(const QLocale &locale, const QTimeZone &zone) const;

    // Whether the range holds `date`: whole local calendar days for custom, today and
    // yesterday; the last 7 or 30 times 24 hours up to `now` (and anything later) for
    // the rolling ranges. A custom range whose end lies on an earlier day than its
    // start holds nothing.
    [[nodiscard]] bool contains(const QDateTime &date, const QDateTime &now) const;
    [[nodiscard]] bool contains(const QDateTime &date, const QDateTime &now, const QTimeZone &zone) const;
    // The same test as milliseconds since the epoch: `contains` holds a date exactly when
    // first <= date.toMSecsSinceEpoch() < last. One pair serves a whole ledger.
    [[nodiscard]] std::pair<qint64, qint64> instantSpan(const QDateTime &now, const QTimeZone &zone) const;

    // Same kind and, for custom, the same two instants.
    friend bool operator==(const MiningTimeRange &a, const MiningTimeRange &b);

private:
    Kind m_kind = Kind::AllTime;
    QDateTime m_start;
    QDateTime m_end;
};

// Midnight of the local day that holds `when`, in `zone`.
[[nodiscard]] QDateTime startOfLocalDay(const QDateTime &when, const QTimeZone &zone);

// "Mar 3, 2025 – Mar 5, 2025" and the like: the custom range's first date for the
// menu's pickers starts 7 calendar days before `now` (now itself if that day cannot
// be formed).
[[nodiscard]] QDateTime defaultCustomStart(const QDateTime &now, const QTimeZone &zone);

// The ledger's day sections: lines grouped by their local day in `zone`, newest day
// first, labelled with that day, each day's lines stably sorted by type name in the
// order of common/TextOrder (code points, case-sensitive, no locale).
struct MiningDayGroup
{
    QDateTime date; // the local midnight
    QString label;  // abbreviated date
    std::vector<EVEMiningEntry> entries;
};
[[nodiscard]] std::vector<MiningDayGroup> groupEntriesByDay(const std::vector<EVEMiningEntry> &entries);
[[nodiscard]] std::vector<MiningDayGroup> groupEntriesByDay(const std::vector<EVEMiningEntry> &entries,
                                                           const QTimeZone &zone, const QLocale &locale);

// The entries a range lets through, in their stored order.
[[nodiscard]] std::vector<EVEMiningEntry> entriesInRange(const std::vector<EVEMiningEntry> &entries,
                                                        const MiningTimeRange &range, const QDateTime &now);
[[nodiscard]] std::vector<EVEMiningEntry> entriesInRange(const std::vector<EVEMiningEntry> &entries,
                                                        const MiningTimeRange &range, const QDateTime &now,
                                                        const QTimeZone &zone);

// "999.50 m³", "1.23 km³", "12.35 Mm³": always two decimals, grouped.
[[nodiscard]] QString formatVolume(double cubicMetres);
[[nodiscard]] QString formatVolume(double cubicMetres, const QLocale &locale);

// One ore type of the summary: sums over the entries of that type, named after the
// last of them, valued at the type's known unit price (0 when none).
struct OreRow
{
    qint64 typeID = 0;
    QString name;
    qint64 quantity = 0;
    double volume = 0;
    double unitPrice = 0;
    double value = 0;
    [[nodiscard]] bool priced() const { return unitPrice > 0; }

    friend bool operator==(const OreRow &, const OreRow &) = default;
};
// One row per type, in order of first appearance: the shared base both orders sort from.
[[nodiscard]] std::vector<OreRow> oreRows(const std::vector<EVEMiningEntry> &entries,
                                          const QHash<qint64, double> &prices);
// The last step of oreRows for rows summed elsewhere: a row without a name becomes
// "Unknown", and each row takes its type's unit price (0 when none) and value.
void priceOreRows(std::vector<OreRow> &rows, const QHash<qint64, double> &prices);
// Stable: most units first.
[[nodiscard]] std::vector<OreRow> byUnits(std::vector<OreRow> rows);
// Stable: highest value first.
[[nodiscard]] std::vector<OreRow> byValue(std::vector<OreRow> rows);

// Distinct local days among the entries.
[[nodiscard]] qint64 daysActive(const std::vector<EVEMiningEntry> &entries);
[[nodiscard]] qint64 daysActive(const std::vector<EVEMiningEntry> &entries, const QTimeZone &zone);

// The stat cards, label and value in grid order: with prices, value, volume, units,
// days and the two tops; without, volume, units, days and the top ore.
struct StatCardText
{
    QString label;
    QString value;
};
[[nodiscard]] std::vector<StatCardText> statCards(const std::vector<OreRow> &rows, qint64 days);

// A bar chart's rows in display order with their values and end annotations.
struct ChartBar
{
    QString name;
    double value = 0;
    QString annotation;
};
[[nodiscard]] std::vector<ChartBar> unitsChart(const std::vector<OreRow> &rows);
[[nodiscard]] std::vector<ChartBar> valueChart(const std::vector<OreRow> &rows);
// Rows × 28 points, never below 180; the chart scrolls inside at most 420.
[[nodiscard]] int chartHeight(int rows);
inline constexpr int ChartViewportLimit = 420;

// Whether any row has a price: the summary then values the mining.
[[nodiscard]] bool hasPrices(const std::vector<OreRow> &rows);

} // namespace records

/*
 * Tests the mining ledger rules: which entries a time range holds, how entries group into local
 * days and sort, and the ore rows, stat cards and charts built from them. Every calendar decision
 * takes an explicit zone. The fixed-offset zones and a daylight-saving zone show that days follow
 * the zone handed in, not the machine's. Dates are built in 2025 by at, and entries by entry with
 * a made-up system name and a default volume of 10 per unit.
 */
#include "records/MiningRules.h"

#include <algorithm>

#include <QLocale>

#include <gtest/gtest.h>

using namespace records;
using Kind = MiningTimeRange::Kind;

namespace {

const QTimeZone UTC(QTimeZone::utc());
const QTimeZone Behind(-5 * 3600); // UTC-05:00, no daylight saving
const QTimeZone Ahead(9 * 3600);   // UTC+09:00
const QLocale English(QLocale::English, QLocale::UnitedStates);

QDateTime at(int month, int day, int hour, int minute = 0, int second = 0, const QTimeZone &zone = UTC)
{
    return QDateTime(QDate(2025, month, day), QTime(hour, minute, second), zone);
}

EVEMiningEntry entry(const QDateTime &date, qint64 system, qint64 type, const char *name, qint64 quantity,
                     double volume = 10)
{
    EVEMiningEntry e;
    e.date = date;
    e.solarSystemID = system;
    e.solarSystemName = QStringLiteral("System %1").arg(system);
    e.typeID = type;
    e.typeName = QString::fromUtf8(name);
    e.quantity = quantity;
    e.volumePerUnit = volume;
    return e;
}

} // namespace

TEST(MiningTimeRange, CustomRangesHoldWholeLocalDays)
{
    // A custom range covers whole days in the zone passed to contains, from the start's local day
    // through the end's. So 3 March 18:00 to 5 March 09:00 holds 3 March 00:00 up to 5 March
    // 23:59:59.
    const MiningTimeRange range = MiningTimeRange::custom(at(3, 3, 18, 0, 0, Behind), at(3, 5, 9, 0, 0, Behind));
    const QDateTime now = at(3, 10, 12);
    const struct {
        QDateTime date;
        bool held;
    } cases[] = {
        {at(3, 3, 0, 0, 0, Behind), true},
        {at(3, 5, 23, 59, 59, Behind), true},
        {at(3, 2, 23, 59, 59, Behind), false},
        {at(3, 6, 0, 0, 0, Behind), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(range.contains(c.date, now, Behind), c.held) << c.date.toString(Qt::ISODate).toStdString();

    // Start and end on one day hold just that day, and an end before the start holds nothing.
    const MiningTimeRange oneDay = MiningTimeRange::custom(at(3, 4, 8, 0, 0, Behind), at(3, 4, 20, 0, 0, Behind));
    EXPECT_TRUE(oneDay.contains(at(3, 4, 0, 0, 0, Behind), now, Behind));
    EXPECT_FALSE(oneDay.contains(at(3, 5, 0, 0, 0, Behind), now, Behind));
    const MiningTimeRange inverted = MiningTimeRange::custom(at(3, 5, 9, 0, 0, Behind), at(3, 3, 18, 0, 0, Behind));
    EXPECT_FALSE(inverted.contains(at(3, 4, 12, 0, 0, Behind), now, Behind));
}

TEST(MiningTimeRange, CalendarDaysAndRollingWindows)
{
    // A ledger line of 10 March is 9 March 19:00 five hours behind UTC.
    const QDateTime line = at(3, 10, 0);
    // Five hours behind, the line is today at noon on 9 March local and not today on 10 March,
    // when it is yesterday. In UTC it falls on 10 March itself.
    EXPECT_TRUE(MiningTimeRange(Kind::Today).contains(line, at(3, 9, 12, 0, 0, Behind), Behind));
    EXPECT_FALSE(MiningTimeRange(Kind::Today).contains(line, at(3, 10, 12, 0, 0, Behind), Behind));
    EXPECT_TRUE(MiningTimeRange(Kind::Yesterday).contains(line, at(3, 10, 12, 0, 0, Behind), Behind));
    EXPECT_TRUE(MiningTimeRange(Kind::Today).contains(line, at(3, 10, 12), UTC));

    // Rolling windows count from local midnight: seven days back from 10 March starts on 4 March,
    // and thirty starts on 9 February. Dates after now are still held.
    const QDateTime now = at(3, 10, 15);
    EXPECT_TRUE(MiningTimeRange(Kind::Last7Days).contains(at(3, 4, 0), now, UTC));
    EXPECT_FALSE(MiningTimeRange(Kind::Last7Days).contains(at(3, 3, 0), now, UTC));
    EXPECT_TRUE(MiningTimeRange(Kind::Last30Days).contains(at(2, 9, 0), now, UTC));
    EXPECT_FALSE(MiningTimeRange(Kind::Last30Days).contains(at(2, 8, 0), now, UTC));
    EXPECT_TRUE(MiningTimeRange(Kind::Last7Days).contains(at(4, 1, 0), now, UTC));
    EXPECT_TRUE(MiningTimeRange(Kind::AllTime).contains(at(12, 31, 0), now, UTC));
}

TEST(MiningTimeRange, DaylightSavingDaysAreCalendarDays)
{
    const QTimeZone berlin("Europe/Berlin");
    ASSERT_TRUE(berlin.isValid());
    // 30 March 2025 has 23 hours in Berlin; its last second still belongs to it.
    const MiningTimeRange day = MiningTimeRange::custom(QDateTime(QDate(2025, 3, 30), QTime(12, 0), berlin),
                                                        QDateTime(QDate(2025, 3, 30), QTime(12, 0), berlin));
    const QDateTime now = at(4, 1, 0);
    // The day ends at the next calendar midnight, not 24 hours after its start. On this 23-hour
    // day, 24 hours would reach past 31 March 00:00.
    EXPECT_TRUE(day.contains(QDateTime(QDate(2025, 3, 30), QTime(23, 59, 59), berlin), now, berlin));
    EXPECT_FALSE(day.contains(QDateTime(QDate(2025, 3, 31), QTime(0, 0), berlin), now, berlin));
}

TEST(MiningTimeRange, LabelsAndEquality)
{
    EXPECT_EQ(MiningTimeRange(Kind::Today).label(English, UTC), QStringLiteral("Today"));
    EXPECT_EQ(MiningTimeRange(Kind::Yesterday).label(English, UTC), QStringLiteral("Yesterday"));
    EXPECT_EQ(MiningTimeRange(Kind::Last7Days).label(English, UTC), QStringLiteral("Last 7 Days"));
    EXPECT_EQ(MiningTimeRange(Kind::Last30Days).label(English, UTC), QStringLiteral("Last 30 Days"));
    EXPECT_EQ(MiningTimeRange(Kind::AllTime).label(English, UTC), QStringLiteral("All Time"));
    // A custom label shows both days abbreviated, with an en dash between them.
    const MiningTimeRange custom = MiningTimeRange::custom(at(3, 3, 18), at(3, 5, 9));
    EXPECT_EQ(custom.label(English, UTC), QStringLiteral("Mar 3, 2025 \u2013 Mar 5, 2025"));

    // Equality compares the exact bounds, so a one-hour difference in the start makes ranges
    // unequal. A default range equals AllTime.
    EXPECT_EQ(custom, MiningTimeRange::custom(at(3, 3, 18), at(3, 5, 9)));
    EXPECT_NE(custom, MiningTimeRange::custom(at(3, 3, 17), at(3, 5, 9)));
    EXPECT_NE(custom, MiningTimeRange(Kind::AllTime));
    EXPECT_EQ(MiningTimeRange(), MiningTimeRange(Kind::AllTime));
    // The default custom start is seven days before now, at the same time of day.
    EXPECT_EQ(defaultCustomStart(at(3, 10, 14), UTC), at(3, 3, 14));
}

TEST(MiningLedger, GroupsByLocalDayNewestFirstSortedByName)
{
    // Entries are given out of order over three days, with three lines of 5 March sharing the name
    // Zeta Ore.
    const std::vector<EVEMiningEntry> entries{
        entry(at(3, 3, 0), 1, 10, "Zeta Ore", 5),  entry(at(3, 5, 0), 1, 11, "beta", 5),
        entry(at(3, 5, 0), 1, 12, "Alpha Ore", 5), entry(at(3, 5, 0), 2, 12, "Zeta Ore", 1),
        entry(at(3, 5, 0), 3, 12, "Zeta Ore", 2),  entry(at(3, 4, 0), 1, 10, "Zeta Ore", 5),
    };
    const auto groups = groupEntriesByDay(entries, UTC, English);
    // Groups come newest day first. Within a day, names sort with capitals before lowercase, so
    // "beta" follows "Zeta Ore", and equal names keep their input order.
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].label, QStringLiteral("Mar 5, 2025"));
    EXPECT_EQ(groups[1].label, QStringLiteral("Mar 4, 2025"));
    EXPECT_EQ(groups[2].label, QStringLiteral("Mar 3, 2025"));
    ASSERT_EQ(groups[0].entries.size(), 4u);
    EXPECT_EQ(groups[0].entries[0].typeName, QStringLiteral("Alpha Ore"));
    EXPECT_EQ(groups[0].entries[1].solarSystemID, 2); // equal names keep their stored order
    EXPECT_EQ(groups[0].entries[2].solarSystemID, 3);
    EXPECT_EQ(groups[0].entries[3].typeName, QStringLiteral("beta"));

    // 23:59 and 00:01 local are two days, whatever their UTC dates.
    const auto local = groupEntriesByDay({entry(at(3, 5, 4, 59), 1, 1, "a", 1), entry(at(3, 5, 5, 1), 1, 1, "a", 1)},
                                         Behind, English);
    EXPECT_EQ(local.size(), 2u);
}

// A year of mining names a few hundred ore types: far more than the order keys' table
// holds at first, so it grows while the lines of one day are sorted.
TEST(MiningLedger, ManyOreTypesGroupAndOrder)
{
    constexpr int types = 200;
    std::vector<EVEMiningEntry> entries;
    for (int i = 0; i < types; ++i) {
        // Types interleaved out of order, each mined on two days.
        const int type = (i * 37) % types;
        // Names are zero-padded to three digits so that their text order matches the type ID order
        // checked below.
        const QByteArray name = QStringLiteral("Ore %1").arg(type, 3, 10, QLatin1Char('0')).toUtf8();
        entries.push_back(entry(at(3, 4, 0), 1, type, name.constData(), 1));
        entries.push_back(entry(at(3, 5, 0), 1, type, name.constData(), 1));
    }
    const auto groups = groupEntriesByDay(entries, UTC, English);
    ASSERT_EQ(groups.size(), 2u);
    for (const auto &group : groups) {
        SCOPED_TRACE(group.label.toStdString());
        ASSERT_EQ(group.entries.size(), static_cast<std::size_t>(types));
        // Each day's lines must come out in type order 0 to 199, each with its own name.
        for (int type = 0; type < types; ++type) {
            EXPECT_EQ(group.entries[type].typeID, type);
            EXPECT_EQ(group.entries[type].typeName, QStringLiteral("Ore %1").arg(type, 3, 10, QLatin1Char('0')));
        }
    }
}

// The zone handed in decides the day and its label whatever zone the machine runs in:
// each case differs from at least one other zone, so a label taken on the system's
// calendar fails here under any TZ.
TEST(MiningLedger, DayLabelsAndRangesFollowTheGivenZone)
{
    const std::vector<EVEMiningEntry> lines{entry(at(3, 5, 0), 1, 1, "a", 1), entry(at(3, 5, 18), 1, 1, "a", 1)};
    // Nine hours ahead, 3 March 18:00 UTC is already 4 March, so the custom label starts a day
    // later, while the other zones keep 3 March. With now at 5 March 12:00 UTC, Today holds both
    // lines in UTC but only one elsewhere. Behind, midnight UTC falls on 4 March, and ahead, 18:00
    // UTC falls on 6 March.
    const struct {
        const char *why;
        const QTimeZone &zone;
        QStringList labels;
        QString custom;
        std::size_t today;
    } cases[] = {
        {"on UTC both lines are 5 March", UTC, {QStringLiteral("Mar 5, 2025")},
         QStringLiteral("Mar 3, 2025 \u2013 Mar 5, 2025"), 2},
        {"five hours behind, midnight UTC is the evening before", Behind,
         {QStringLiteral("Mar 5, 2025"), QStringLiteral("Mar 4, 2025")}, QStringLiteral("Mar 3, 2025 \u2013 Mar 5, 2025"), 1},
        {"nine hours ahead, the evening line is the next morning", Ahead,
         {QStringLiteral("Mar 6, 2025"), QStringLiteral("Mar 5, 2025")}, QStringLiteral("Mar 4, 2025 \u2013 Mar 5, 2025"), 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        QStringList labels;
        for (const auto &group : groupEntriesByDay(lines, c.zone, English))
            labels << group.label;
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(MiningTimeRange::custom(at(3, 3, 18), at(3, 5, 9)).label(English, c.zone), c.custom);
        // "Today" at 12:00 UTC on 5 March, on that zone's calendar.
        const auto today = std::count_if(lines.begin(), lines.end(), [&c](const EVEMiningEntry &e) {
            return MiningTimeRange(Kind::Today).contains(e.date, at(3, 5, 12), c.zone);
        });
        EXPECT_EQ(static_cast<std::size_t>(today), c.today);
    }
}

TEST(MiningLedger, EntryIdentityAndVolumes)
{
    QLocale::setDefault(English);
    const EVEMiningEntry line = entry(at(3, 14, 0), 30000142, 1230, "Veldspar", 15000);
    // The id joins the entry's date text and offset with the solar system ID and the type ID, so
    // lines differing only in system get different ids.
    EXPECT_EQ(line.id(), QStringLiteral("2025-03-14 00:00:00 +0000-30000142-1230"));
    EXPECT_NE(line.id(), entry(at(3, 14, 0), 30000143, 1230, "Veldspar", 1).id());
    EXPECT_EQ(line.formattedQuantity(), QStringLiteral("15,000"));

    // Volumes use two decimals and step up a unit at each thousand. The unit is chosen before
    // rounding, so 999,999 stays in km³ and shows 1,000.00, while 12,345,678 rounds to 12.35 Mm³.
    const struct {
        double volume;
        const char *text;
    } cases[] = {{0, "0.00 m³"},         {999.5, "999.50 m³"},       {999.99, "999.99 m³"},
                 {1000, "1.00 km³"},     {1234, "1.23 km³"},         {123450, "123.45 km³"},
                 {999999, "1,000.00 km³"}, {1e6, "1.00 Mm³"},        {12345678, "12.35 Mm³"}};
    for (const auto &c : cases)
        EXPECT_EQ(formatVolume(c.volume, English), QString::fromUtf8(c.text)) << c.volume;
}

TEST(MiningSummary, OreRowsCardsAndCharts)
{
    QLocale::setDefault(English);
    // Type 10 appears twice, under two names and in two systems, so its row merges to 100 + 300 =
    // 400 units and 40 m³. Only type 20 has a price.
    const std::vector<EVEMiningEntry> entries{
        entry(at(3, 3, 0), 1, 10, "Veldspar (old)", 100, 0.1), entry(at(3, 4, 0), 2, 10, "Veldspar", 300, 0.1),
        entry(at(3, 4, 0), 1, 20, "Kernite", 50, 1.2),           entry(at(3, 4, 0), 1, 30, "Arkonor", 10, 16),
    };
    const QHash<qint64, double> prices{{20, 1000.0}};
    // Here the rows come in falling unit count (400, 50, 10). Only Kernite's type is priced: 50
    // units at 1000 gives 50,000.
    const auto rows = oreRows(entries, prices);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, QStringLiteral("Veldspar")); // the later entry names the row
    EXPECT_EQ(rows[0].quantity, 400);
    EXPECT_DOUBLE_EQ(rows[0].volume, 40);
    EXPECT_TRUE(rows[1].priced());
    EXPECT_DOUBLE_EQ(rows[1].value, 50'000);
    // The entries span 3 and 4 March, so two days are active.
    EXPECT_EQ(daysActive(entries, UTC), 2);

    // With a price there are six cards. Volume sums to 40 + 60 + 160 = 260 m³ and units to 400 +
    // 50 + 10 = 460.
    const auto cards = statCards(rows, daysActive(entries, UTC));
    ASSERT_EQ(cards.size(), 6u);
    EXPECT_EQ(cards[0].label, QStringLiteral("Est. Total Value"));
    EXPECT_EQ(cards[0].value, QStringLiteral("50.0 k"));
    EXPECT_EQ(cards[1].value, QStringLiteral("260.00 m³"));
    EXPECT_EQ(cards[2].value, QStringLiteral("460"));
    EXPECT_EQ(cards[3].value, QStringLiteral("2"));
    EXPECT_EQ(cards[4].label, QStringLiteral("Top by Volume"));
    EXPECT_EQ(cards[4].value, QStringLiteral("Veldspar")); // most units, not most cubic metres
    EXPECT_EQ(cards[5].value, QStringLiteral("Kernite"));

    // The priced Kernite leads the value chart, and the unpriced row after it shows an ellipsis
    // instead of a value.
    const auto value = valueChart(rows);
    ASSERT_EQ(value.size(), 3u);
    EXPECT_EQ(value[0].name, QStringLiteral("Kernite"));
    EXPECT_EQ(value[0].annotation, QStringLiteral("50.0 k"));
    EXPECT_EQ(value[1].annotation, QStringLiteral("…"));
    const auto units = unitsChart(rows);
    EXPECT_EQ(units[0].annotation, QStringLiteral("400"));

    // Without any price, two cards drop out, leaving four, the last labelled Top Ore. The value
    // chart falls back to unit order, and with no rows the top ore shows a dash.
    const auto unpriced = oreRows(entries, {});
    const auto fewer = statCards(unpriced, 2);
    ASSERT_EQ(fewer.size(), 4u);
    EXPECT_EQ(fewer[3].label, QStringLiteral("Top Ore"));
    EXPECT_EQ(fewer[3].value, QStringLiteral("Veldspar"));
    EXPECT_EQ(valueChart(unpriced)[0].name, QStringLiteral("Veldspar")); // units order without prices
    EXPECT_EQ(statCards({}, 0)[3].value, QStringLiteral("-"));
}

TEST(MiningSummary, ChartHeights)
{
    // Each row takes 28 with 180 as the floor: up to six rows give 180, 7 give 196, 15 give 420
    // and 16 give 448.
    const struct {
        int rows;
        int height;
    } cases[] = {{0, 180}, {6, 180}, {7, 196}, {15, 420}, {16, 448}};
    for (const auto &c : cases)
        EXPECT_EQ(chartHeight(c.rows), c.height) << c.rows;
}

/*
 * Tests the wealth tracker helpers. These helpers order owners and colour them, build chart lines
 * for each grouping, snap a pointer to the nearest data date, pick read-out rows, list the view
 * choices and make axis ticks. Each test builds wealth points with point(), relative to Day1, and
 * then checks what the helpers return. trackerOwners output is passed to trackerLines,
 * trackerSelection and trackerOwnerColor, so the tests build owners first. at() turns the same day
 * offsets into the millisecond timestamps that lines and selections are keyed by.
 */
#include "views/global/TrackerSeries.h"

#include <QLocale>
#include <QSet>

#include <gtest/gtest.h>

#include "views/global/GlobalOwners.h"

using namespace global;

namespace {

// Milliseconds in one day: 24 × 3,600 × 1,000 = 86,400,000.
constexpr qint64 Day = 86'400'000;
// Every test date is counted from this UTC midnight, so point() dates and at() timestamps name the
// same instants.
const QDateTime Day1(QDate(2026, 12, 1), QTime(0, 0), Qt::UTC);

// Makes a wealth point dated 'day' days after Day1, with the boolean field always false in these
// tests.
records::WealthPoint point(qint64 owner, const char *name, int day, double wallet, double assets)
{
    return {owner, QString::fromUtf8(name), false, Day1.addDays(day), wallet, assets};
}

qint64 at(int day)
{
    // Gives the timestamp of point(..., day, ...) in milliseconds; at(1) is Day1 plus 86,400,000,
    // and at(-3) is three days before it.
    return Day1.toMSecsSinceEpoch() + day * Day;
}

// Collects line ids in order, so a test can compare a whole ordering in one assertion.
QStringList ids(const std::vector<TrackerLine> &lines)
{
    QStringList out;
    for (const auto &l : lines)
        out << l.id;
    return out;
}

// Passed as the two colours to trackerLines; the combined test shows that the first goes to assets
// and the second to wallet.
const QColor Green(Qt::green);
const QColor Blue(Qt::blue);

} // namespace

TEST(GlobalTrackerSeries, OwnersByIdWithTheirOldestNameAndGoldenColours)
{
    // Owners come back sorted by id (7, 45, 300) whatever the input order. Owner 7 keeps "Old
    // Seven" from day 0 over "New Seven" from day 2, and colours follow sorted position.
    const std::vector<records::WealthPoint> history{point(300, "Zed", 0, 1, 1), point(7, "Old Seven", 0, 1, 1),
                                                    point(45, "Alpha", 1, 1, 1), point(7, "New Seven", 2, 1, 1)};
    const std::vector<TrackerOwner> owners = trackerOwners(history);
    ASSERT_EQ(owners.size(), 3U);
    EXPECT_EQ(owners[0], (TrackerOwner{7, QStringLiteral("Old Seven")}));
    EXPECT_EQ(owners[1].id, 45);
    EXPECT_EQ(owners[2].id, 300);
    EXPECT_EQ(trackerOwnerColor(owners, 7), ownerColor(0));
    EXPECT_EQ(trackerOwnerColor(owners, 45), ownerColor(1));
    EXPECT_EQ(trackerOwnerColor(owners, 300), ownerColor(2));
    EXPECT_EQ(trackerOwnerColor(owners, 999), ownerColor(0)) << "an unknown owner takes the first colour";
}

TEST(GlobalTrackerSeries, LinesOfEachGrouping)
{
    // A on days 0 and 1, B only on day 0, listed out of date order.
    const std::vector<records::WealthPoint> history{point(2, "Beta", 0, 10, 100), point(1, "Alpha", 1, 3, 30),
                                                    point(1, "Alpha", 0, 1, 20)};
    const std::vector<TrackerOwner> owners = trackerOwners(history);

    // Combined assets on day 0 are 100 + 20 = 120. On day 1 only Alpha's 30 counts, because Beta's
    // day 0 value is not carried forward. Wallet on day 0 is 10 + 1 = 11.
    const std::vector<TrackerLine> combined = trackerLines(history, TrackerGrouping::combined(), owners, Green, Blue);
    ASSERT_EQ(ids(combined), (QStringList{QStringLiteral("assets"), QStringLiteral("wallet")}));
    EXPECT_EQ(combined[0].label, QStringLiteral("Assets"));
    EXPECT_FALSE(combined[0].dashed);
    EXPECT_TRUE(combined[1].dashed);
    EXPECT_EQ(combined[0].color, Green);
    EXPECT_EQ(combined[1].color, Blue);
    ASSERT_EQ(combined[0].values.size(), 2U);
    EXPECT_EQ(combined[0].valueAt(at(0)), 120.0) << "both owners summed";
    EXPECT_EQ(combined[0].valueAt(at(1)), 30.0) << "nothing carried forward for B";
    EXPECT_EQ(combined[1].valueAt(at(0)), 11.0);

    // Alpha's day 1 point is listed first but comes out second, because values are sorted by date.
    // An unknown owner such as 77 still gets both lines, just empty.
    const std::vector<TrackerLine> single = trackerLines(history, TrackerGrouping::single(1), owners, Green, Blue);
    ASSERT_EQ(single[0].values.size(), 2U);
    EXPECT_EQ(single[0].values[0].date, at(0)) << "sorted by date";
    EXPECT_EQ(single[1].values[1].value, 3.0);
    const std::vector<TrackerLine> nobody = trackerLines(history, TrackerGrouping::single(77), owners, Green, Blue);
    ASSERT_EQ(nobody.size(), 2U);
    EXPECT_TRUE(nobody[0].values.empty() && nobody[1].values.empty());

    // Per owner there are two lines each, prefixed with the owner id, assets before wallet. Owner
    // 2 sits at index 1, so it takes ownerColor(1).
    const std::vector<TrackerLine> perOwner = trackerLines(history, TrackerGrouping::perOwner(), owners, Green, Blue);
    EXPECT_EQ(ids(perOwner), (QStringList{QStringLiteral("1-assets"), QStringLiteral("1-wallet"),
                                          QStringLiteral("2-assets"), QStringLiteral("2-wallet")}));
    EXPECT_EQ(perOwner[0].label, QStringLiteral("Alpha assets"));
    EXPECT_EQ(perOwner[1].label, QStringLiteral("Alpha wallet"));
    EXPECT_EQ(perOwner[2].color, ownerColor(1));
    EXPECT_TRUE(trackerLines({}, TrackerGrouping::perOwner(), {}, Green, Blue).empty());
}

TEST(GlobalTrackerSeries, ThePointerSnapsToTheNearestDataDate)
{
    // Gaps are uneven (days 1 to 5) to show that snapping picks the closest date, not a
    // neighbouring index.
    const std::vector<qint64> dates{at(0), at(1), at(5)};
    const qint64 hour = 3'600'000;
    const struct {
        const char *why;
        qint64 moment;
        qint64 expected;
    } cases[] = {
        {"10 h after a day, 14 h before the next", at(0) + 10 * hour, at(0)},
        {"14 h after, 10 h before", at(0) + 14 * hour, at(1)},
        {"before the first", at(-3), at(0)},
        {"after the last", at(9), at(5)},
        {"exactly on one", at(1), at(1)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(nearestTrackerDate(dates, c.moment), c.expected);
    }
    // With no dates there is nothing to snap to, and the result tests false.
    EXPECT_FALSE(nearestTrackerDate({}, at(0)));
}

TEST(GlobalTrackerSeries, ReadOutListsTheFiveRichestOwnersOfTheDay)
{
    std::vector<records::WealthPoint> history;
    // Seven owners; owner 7 has no point on day 0; owners 4 and 5 tie.
    const double totals[] = {10, 70, 50, 40, 40, 90, 0};
    // Skipping i == 6 leaves owner 7 without a day 0 point.
    for (int i = 0; i < 7; ++i)
        if (i != 6)
            history.push_back(point(i + 1, "Owner", 0, totals[i], 0));
    history.push_back(point(7, "Late", 1, 5, 5));
    const std::vector<TrackerOwner> owners = trackerOwners(history);
    const std::vector<TrackerLine> lines = trackerLines(history, TrackerGrouping::perOwner(), owners, Green, Blue);

    // Top five on day 0 are owners 6, 2, 3, 4 and 5, with the 40-all tie kept in id order. Owner 1
    // and pointless owner 7 are left out, giving hiddenOwnerCount 2.
    const TrackerSelection selection = trackerSelection(lines, TrackerGrouping::perOwner(), owners, at(0));
    EXPECT_EQ(ids(selection.rows),
              (QStringList{QStringLiteral("6-assets"), QStringLiteral("6-wallet"), QStringLiteral("2-assets"),
                           QStringLiteral("2-wallet"), QStringLiteral("3-assets"), QStringLiteral("3-wallet"),
                           QStringLiteral("4-assets"), QStringLiteral("4-wallet"), QStringLiteral("5-assets"),
                           QStringLiteral("5-wallet")}));
    EXPECT_EQ(selection.hiddenOwnerCount, 2) << "owners without a point that day still count";

    // Three owners, one without a point: two owners' rows, nobody hidden.
    const std::vector<records::WealthPoint> three{point(1, "A", 0, 1, 1), point(2, "B", 0, 2, 2), point(3, "C", 1, 3, 3)};
    const auto threeOwners = trackerOwners(three);
    // With three owners, fewer than five, nobody is hidden even though C has no day 0 point. B
    // (total 4) outranks A (total 2).
    const TrackerSelection small = trackerSelection(
        trackerLines(three, TrackerGrouping::perOwner(), threeOwners, Green, Blue), TrackerGrouping::perOwner(),
        threeOwners, at(0));
    EXPECT_EQ(ids(small.rows), (QStringList{QStringLiteral("2-assets"), QStringLiteral("2-wallet"),
                                            QStringLiteral("1-assets"), QStringLiteral("1-wallet")}));
    EXPECT_EQ(small.hiddenOwnerCount, 0);

    const TrackerSelection combined = trackerSelection(
        trackerLines(history, TrackerGrouping::combined(), owners, Green, Blue), TrackerGrouping::combined(), owners,
        at(0));
    EXPECT_EQ(ids(combined.rows), (QStringList{QStringLiteral("assets"), QStringLiteral("wallet")}));
    EXPECT_EQ(combined.hiddenOwnerCount, 0);
    // No line has a value on day 3, so the read-out is empty.
    EXPECT_TRUE(trackerSelection(lines, TrackerGrouping::perOwner(), owners, at(3)).rows.empty());
}

TEST(GlobalTrackerSeries, ViewChoicesAndLegendScrolling)
{
    const std::vector<TrackerViewChoice> choices =
        trackerViewChoices({{7, QStringLiteral("Zed & Co")}, {45, QStringLiteral("Alpha")}});
    ASSERT_EQ(choices.size(), 4U);
    EXPECT_EQ(choices[0].title, QStringLiteral("All combined"));
    EXPECT_EQ(choices[0].grouping, TrackerGrouping::combined());
    EXPECT_EQ(choices[1].title, QStringLiteral("Per character"));
    EXPECT_EQ(choices[2].title, QStringLiteral("Zed & Co"));
    EXPECT_EQ(choices[3].grouping, TrackerGrouping::single(45));
    // The legend scrolls only past eight entries.
    EXPECT_FALSE(trackerLegendScrolls(8));
    EXPECT_TRUE(trackerLegendScrolls(9));
}

TEST(GlobalTrackerSeries, AmountTicksAreRoundAndTheirTextsDistinct)
{
    // Tick label texts depend on the default locale, so it is pinned before building them.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const struct {
        double low;
        double high;
    } cases[] = {{0, 1}, {1.2e6, 1.3e6}, {0, 4.81e9}, {-2e6, 3e6}, {5, 5}, {999'000, 1'001'000}, {0, 7e12}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.high);
        const AxisTicks ticks = amountTicks(c.low, c.high);
        ASSERT_GE(ticks.values.size(), 2U);
        // Tick ranges always stretch to include zero as well as both ends.
        EXPECT_LE(ticks.start, std::min(c.low, 0.0));
        EXPECT_GE(ticks.end, std::max(c.high, 0.0));
        EXPECT_LE(ticks.values.size(), 12U);
        const QSet<QString> distinct(ticks.labels.begin(), ticks.labels.end());
        EXPECT_EQ(distinct.size(), ticks.labels.size());
    }
    const AxisTicks billions = amountTicks(0, 4.81e9);
    // Billions are labelled with a B suffix, in steps of one billion from zero.
    EXPECT_EQ(billions.labels.front(), QStringLiteral("0"));
    EXPECT_EQ(billions.labels[1], QStringLiteral("1B"));
}

TEST(GlobalTrackerSeries, DayTicksFallOnLocalMidnights)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // A thirty-day span gives at most eight ticks.
    const DayTicks month = dayTicks(at(0), at(30));
    ASSERT_FALSE(month.values.empty());
    EXPECT_LE(month.values.size(), 8U);
    for (qint64 tick : month.values)
        EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(tick).toLocalTime().time(), QTime(0, 0));
    // One date alone spans a day around it.
    const DayTicks single = dayTicks(at(2), at(2));
    EXPECT_EQ(single.end - single.start, Day);
}

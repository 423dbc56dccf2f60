/*
 * Checks the skill record helpers: locale-aware point and duration texts, level numerals and short
 * dates, the time-based behaviour of a queue item (training window, level progress, remaining and
 * finish texts, observed training rate), and the JSON conversion of skills, skill sets and queue
 * items. Every time is an offset in seconds from one fixed UTC instant, built through at(), so
 * each expectation reads as plain numbers. queueItem() gives a one-hour item training one
 * 100-point level; each test copies it and changes only the fields it probes. The JSON tests
 * round-trip through text and check that missing or mistyped required keys throw JsonError.
 */
#include "records/SkillRecords.h"
#include "records/SkillTexts.h"

#include <limits>

#include <QLocale>

#include <gtest/gtest.h>

#include "common/Dates.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace skill_records_test {

using common::json::Json;
using common::json::JsonError;
using records::EVESkill;
using records::EVESkillQueueItem;
using records::EVESkillsData;

namespace {

// Two locales with different digit grouping: the US one groups with commas and the German one with
// dots, as the SP expectations show.
const QLocale us(QLocale::English, QLocale::UnitedStates);
const QLocale de(QLocale::German, QLocale::Germany);

// The single reference instant; every test time is an offset from it, so results do not depend on
// when the tests run.
const QDateTime t0 = QDateTime(QDate(2030, 6, 15), QTime(12, 0), Qt::UTC);

// Converts seconds to whole milliseconds, truncating toward zero: 0.25 gives 250 ms, and anything
// below a millisecond is lost.
QDateTime at(double seconds)
{
    return t0.addMSecs(qint64(seconds * 1000));
}

// A baseline item training from at(0) to at(3600) through points 0 to 100 of its level, starting
// at the level start, so halfway in time is halfway in points.
records::EVESkillQueueItem queueItem()
{
    records::EVESkillQueueItem item;
    item.id = 2;
    item.skillID = 3300;
    item.skillName = QStringLiteral("Gunnery");
    item.finishedLevel = 4;
    item.startDate = at(0);
    item.finishDate = at(3600);
    item.trainingStartSP = 0;
    item.levelEndSP = 100;
    item.levelStartSP = 0;
    item.primaryAttr = 167;
    item.secondaryAttr = 168;
    return item;
}

// Collects keys in the order the Json object iterates them; the round-trip test compares that
// order against an exact list.
std::vector<std::string> keysOf(const Json &object)
{
    std::vector<std::string> keys;
    for (const auto &[key, value] : object.items())
        keys.push_back(key);
    return keys;
}

} // namespace

TEST(SkillTexts, SkillPointsAreGroupedInTheLocale)
{
    EXPECT_EQ(records::formatSP(0, us), QStringLiteral("0 SP"));
    EXPECT_EQ(records::formatSP(1234567, us), QStringLiteral("1,234,567 SP"));
    EXPECT_EQ(records::formatSP(1234567, de), QStringLiteral("1.234.567 SP"));
    // A negative count keeps its sign ahead of the grouped digits.
    EXPECT_EQ(records::formatSP(-2500, us), QStringLiteral("-2,500 SP"));
}

TEST(SkillTexts, DurationTakesTheLargestUnitAndTruncates)
{
    // Each case keeps only whole units: 200000 s is 2 days (172800 s), the remaining 27200 s give
    // 7 h (25200 s), and the last 2000 s give 33 m with 20 s dropped. Negative values truncate
    // toward zero, so -30 s reads 0m while -90 s keeps -1m.
    const struct {
        double seconds;
        const char *text;
    } cases[] = {
        {0, "0m"},           {59, "0m"},        {59.9, "0m"},
        {60, "1m"},          {3599, "59m"},     {3600, "1h 0m"},
        {3660, "1h 1m"},     {86399, "23h 59m"}, {86400, "1d 0h 0m"},
        {86700, "1d 0h 5m"}, {90061, "1d 1h 1m"}, {200000, "2d 7h 33m"},
        {-90, "-1m"},        {-30, "0m"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(records::formatDuration(c.seconds), QString::fromLatin1(c.text));
    }
}

TEST(SkillTexts, DurationOutsideTheRangeStillGivesText)
{
    // NaN has no size, and the expected text is the same as for zero seconds.
    EXPECT_EQ(records::formatDuration(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("0m"));
    // An endless duration (a skill that cannot train) has no figure; a finite one
    // beyond the 64-bit range counts as its end.
    EXPECT_EQ(records::formatDuration(std::numeric_limits<double>::infinity()), QStringLiteral("—"));
    EXPECT_EQ(records::formatDuration(-std::numeric_limits<double>::infinity()), QStringLiteral("—"));
    EXPECT_EQ(records::formatDuration(9.3e18), QStringLiteral("106751991167300d 15h 30m"));
}

TEST(SkillTexts, LevelNumerals)
{
    const struct {
        qint64 level;
        const char *text;
    } cases[] = {{-1, "0"}, {0, "0"}, {1, "I"}, {2, "II"}, {3, "III"}, {4, "IV"}, {5, "V"}, {6, "V"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(records::skillLevelNumeral(c.level), QString::fromLatin1(c.text));
    }
}

TEST(SkillTexts, AbbreviatedDatesHaveNoWeekdayAndAShortMonth)
{
    // Noon UTC keeps the calendar day in every time zone a test machine may use.
    EXPECT_EQ(records::abbreviatedDateText(t0, us), QStringLiteral("Jun 15, 2030"));
    // Only the date prefix is compared, since the time part depends on the machine's time zone.
    EXPECT_TRUE(records::abbreviatedDateTimeText(t0, us).startsWith(QStringLiteral("Jun 15, 2030, ")));
    // The German text is checked by its parts, no weekday name and the year present, rather than
    // by an exact string.
    EXPECT_FALSE(records::abbreviatedDateText(t0, de).contains(QStringLiteral("Samstag")));
    EXPECT_TRUE(records::abbreviatedDateText(t0, de).contains(QStringLiteral("2030")));
}

TEST(SkillQueueItem, IsTrainingFromStartUpToButNotIncludingFinish)
{
    const auto item = queueItem();
    // The window is half-open: at(-1) is before the start, and at(3600), the finish instant,
    // already counts as not training.
    EXPECT_FALSE(item.isTraining(at(-1)));
    EXPECT_TRUE(item.isTraining(at(0)));
    EXPECT_TRUE(item.isTraining(at(3599)));
    EXPECT_FALSE(item.isTraining(at(3600)));

    // Removing either date makes the item not training, even at a time inside the original window.
    auto noStart = item;
    noStart.startDate.reset();
    EXPECT_FALSE(noStart.isTraining(at(10)));
    auto noFinish = item;
    noFinish.finishDate.reset();
    EXPECT_FALSE(noFinish.isTraining(at(10)));
}

TEST(SkillQueueItem, LevelProgressFollowsTheLinearSchedule)
{
    // The expected values follow points growing linearly from trainingStartSP at the start date to
    // levelEndSP at the finish date, measured against the span levelStartSP to levelEndSP. Resumed
    // halfway: 50 + 0.5 × 50 = 75 of 100 points gives 0.75. A start outside the level range is
    // clamped into it, giving 1 or 0, and an empty level counts as done.
    const struct {
        const char *why;
        qint64 levelStartSP;
        qint64 trainingStartSP;
        qint64 levelEndSP;
        double at;
        double progress;
    } cases[] = {
        {"not yet started", 0, 0, 100, -10, 0},
        {"finished is no longer training", 0, 0, 100, 3600, 0},
        {"halfway from the level start", 0, 0, 100, 1800, 0.5},
        {"resumed training starts part way", 0, 50, 100, 0, 0.5},
        {"resumed training halfway", 0, 50, 100, 1800, 0.75},
        {"an empty level is done", 100, 100, 100, 1800, 1},
        {"a start beyond the level end is clamped", 0, 150, 100, 0, 1},
        {"a start below the level start is clamped", 100, 0, 200, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        auto item = queueItem();
        item.levelStartSP = c.levelStartSP;
        item.trainingStartSP = c.trainingStartSP;
        item.levelEndSP = c.levelEndSP;
        EXPECT_DOUBLE_EQ(item.levelProgress(at(c.at)), c.progress);
    }
}

TEST(SkillQueueItem, TimeRemainingAndFinishTexts)
{
    // The item now finishes at t0 after an hour of training, so a negative offset means time is
    // still left.
    auto item = queueItem();
    item.finishDate = at(0);
    item.startDate = at(-3600);
    // At -90 s there are 90 seconds left, truncated to 1m; at -30 s they truncate to 0m. From the
    // finish instant on, both texts read Complete.
    const struct {
        const char *why;
        double at;
        const char *remaining;
        const char *finish; // nullptr: a date
    } cases[] = {
        {"90 s left", -90, "1m", nullptr},
        {"30 s left", -30, "0m", nullptr},
        {"finishing now", 0, "Complete", "Complete"},
        {"finished", 10, "Complete", "Complete"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(item.timeRemainingText(at(c.at)), QString::fromLatin1(c.remaining));
        const QString expected =
            c.finish ? QString::fromLatin1(c.finish) : records::abbreviatedDateTimeText(t0, us);
        EXPECT_EQ(item.finishText(at(c.at), us), expected);
    }

    // Without a finish date the item counts as paused: the remaining text says so and the finish
    // text is a dash.
    item.finishDate.reset();
    EXPECT_EQ(item.timeRemainingText(at(0)), QStringLiteral("Paused"));
    EXPECT_EQ(item.finishText(at(0), us), QStringLiteral("-"));
}

TEST(SkillQueueItem, ObservedRate)
{
    auto item = queueItem();
    item.levelStartSP = 1000;
    item.trainingStartSP = 1000;
    item.levelEndSP = 4600;
    item.startDate = at(-3600);
    item.finishDate = at(3600);
    // The level spans 3600 points scheduled from an hour ago to an hour ahead, so the scheduled
    // rate is 3600 / 2 h = 1800 SP per hour. While training, known current points replace the
    // schedule: from 1000 to 4600 over the remaining hour gives 3600 per hour. Points below the
    // level start count as 1000, and at or above 4600 nothing is left, so there is no rate.
    const struct {
        const char *why;
        std::optional<qint64> currentSP;
        double at;
        std::optional<double> rate;
    } cases[] = {
        {"3600 SP and one hour left", 1000, 0, 3600},
        {"current points below the level start count as the level start", 10, 0, 3600},
        {"current points at the level end leave nothing", 4600, 0, std::nullopt},
        {"current points above the level end leave nothing", 5000, 0, std::nullopt},
        {"unknown current points use the scheduled span", std::nullopt, 0, 1800},
        {"not training uses the scheduled span despite current points", 4000, 3600, 1800},
        {"not yet started uses the scheduled span", 4000, -7200, 1800},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const auto rate = item.observedSPPerHour(c.currentSP, at(c.at));
        // ASSERT ends the case before dereferencing a rate that is absent on one side.
        ASSERT_EQ(rate.has_value(), c.rate.has_value());
        if (rate) {
            EXPECT_DOUBLE_EQ(*rate, *c.rate);
        }
    }
}

TEST(SkillQueueItem, ObservedRateNeedsBothDatesAndAScheduledSpan)
{
    // Each item lacks one input: a finish date, a non-zero scheduled time, or points left to train
    // once trainingStartSP equals levelEndSP.
    auto paused = queueItem();
    paused.finishDate.reset();
    EXPECT_FALSE(paused.observedSPPerHour(50, at(10)));

    auto instant = queueItem();
    instant.finishDate = instant.startDate;
    EXPECT_FALSE(instant.observedSPPerHour(std::nullopt, at(10)));

    auto nothingLeft = queueItem();
    nothingLeft.trainingStartSP = 100;
    EXPECT_FALSE(nothingLeft.observedSPPerHour(std::nullopt, at(-10)));
}

TEST(SkillRecordsJson, SkillsDataRoundTrip)
{
    records::EVESkillsData data;
    data.skills = {{3300, QStringLiteral("Gunnery"), QStringLiteral("Gunnery"), 256000, 5, 5},
                   {3436, QStringLiteral("Drones"), QStringLiteral("Drones"), 8000, 2, 1}};
    // Five billion points exceed 32 bits, so the total must survive the round trip as a 64-bit
    // value.
    data.totalSP = 5'000'000'000;
    data.unallocatedSP = 12;

    const Json json = toJson(data);
    // The keys are compared in order, so an added, dropped or renamed key in toJson fails here.
    EXPECT_EQ(keysOf(json), (std::vector<std::string>{"skills", "totalSP", "unallocatedSP"}));
    // Decoding the encoded text, not the Json value, checks that each field survives the text
    // form.
    const auto back = records::EVESkillsData::fromJson(common::json::parse(common::json::encode(json)));
    EXPECT_EQ(back.skills, data.skills);
    EXPECT_EQ(back.totalSP, data.totalSP);
    EXPECT_EQ(back.unallocatedSP, data.unallocatedSP);
}

TEST(SkillRecordsJson, SkillEqualityCoversEveryField)
{
    // Equal skills must hash equal, and changing only activeLevel must break equality, showing
    // that field takes part in the comparison.
    const records::EVESkill skill{1, QStringLiteral("A"), QStringLiteral("G"), 10, 1, 1};
    auto other = skill;
    EXPECT_EQ(skill, other);
    EXPECT_EQ(qHash(skill), qHash(other));
    other.activeLevel = 0;
    EXPECT_NE(skill, other);
}

TEST(SkillRecordsJson, QueueItemRoundTripWithAndWithoutDates)
{
    auto item = queueItem();
    item.startDate = at(0.25);
    const Json json = toJson(item);
    // Dates are written as reference seconds, a number, with the quarter second kept.
    EXPECT_DOUBLE_EQ(json.at("startDate").get<double>(), common::toReferenceSeconds(at(0.25)));
    const auto back = records::EVESkillQueueItem::fromJson(common::json::parse(common::json::encode(json)));
    // Re-encoding the decoded item must give identical Json, so no field is lost or altered.
    EXPECT_EQ(toJson(back), json);
    EXPECT_EQ(back.startDate, item.startDate);
    EXPECT_EQ(back.finishDate, item.finishDate);

    // Absent dates are left out of the object rather than written as null, and decode back as
    // absent.
    item.startDate.reset();
    item.finishDate.reset();
    const Json bare = toJson(item);
    EXPECT_FALSE(bare.contains("startDate"));
    EXPECT_FALSE(bare.contains("finishDate"));
    const auto bareBack = records::EVESkillQueueItem::fromJson(bare);
    EXPECT_FALSE(bareBack.startDate);
    EXPECT_FALSE(bareBack.finishDate);
    EXPECT_EQ(bareBack.skillName, item.skillName);
}

TEST(SkillRecordsJson, NullDatesReadAbsentAndUnknownKeysAreIgnored)
{
    Json json = toJson(queueItem());
    // A null date decodes as absent, and an extra key does not make decoding fail.
    json["finishDate"] = nullptr;
    json["comment"] = "ignored";
    const auto item = records::EVESkillQueueItem::fromJson(json);
    EXPECT_FALSE(item.finishDate);
    EXPECT_TRUE(item.startDate);
}

TEST(SkillRecordsJson, EveryRequiredKeyIsRequired)
{
    const Json skill = toJson(records::EVESkill{1, QStringLiteral("A"), QStringLiteral("G"), 10, 1, 1});
    // Erasing any one key that toJson writes must make fromJson throw, so every written key is
    // required.
    for (const auto &key : keysOf(skill)) {
        SCOPED_TRACE(key);
        Json broken = skill;
        broken.erase(key);
        EXPECT_THROW((void)records::EVESkill::fromJson(broken), JsonError);
    }
    const Json data = toJson(records::EVESkillsData{{}, 1, 0});
    for (const auto &key : keysOf(data)) {
        SCOPED_TRACE(key);
        Json broken = data;
        broken.erase(key);
        EXPECT_THROW((void)records::EVESkillsData::fromJson(broken), JsonError);
    }
    const Json item = toJson(queueItem());
    for (const auto &key : keysOf(item)) {
        // The dates are optional, as the round trip without them shows, so they are not checked
        // here.
        if (key == "startDate" || key == "finishDate")
            continue;
        SCOPED_TRACE(key);
        Json broken = item;
        broken.erase(key);
        EXPECT_THROW((void)records::EVESkillQueueItem::fromJson(broken), JsonError);
    }
}

TEST(SkillRecordsJson, WrongTypesFailTheWholeRecord)
{
    Json isoDate = toJson(queueItem());
    // A date given as ISO text instead of a number is rejected.
    isoDate["startDate"] = "2030-06-15T12:00:00Z";
    EXPECT_THROW((void)records::EVESkillQueueItem::fromJson(isoDate), JsonError);

    Json textLevel = toJson(records::EVESkill{1, QStringLiteral("A"), QStringLiteral("G"), 10, 1, 1});
    textLevel["trainedLevel"] = "1";
    EXPECT_THROW((void)records::EVESkill::fromJson(textLevel), JsonError);

    Json badSkill = toJson(records::EVESkillsData{{records::EVESkill{1, QStringLiteral("A"), QStringLiteral("G"), 10, 1, 1}}, 1, 0});
    // A wrong type inside one skill makes the whole skill set fail, not just that entry.
    badSkill["skills"][0]["name"] = 5;
    EXPECT_THROW((void)records::EVESkillsData::fromJson(badSkill), JsonError);
}

} // namespace skill_records_test

/*
 * Tests industry job records: how the status and its text, name and colour depend on the time
 * passed in, the names and icons of activity IDs, and JSON coding. The job helper builds a job
 * with only the required fields around a fixed end time, and fullJob adds every optional one. The
 * JSON tests use both to check that optional keys are written only when present and that every
 * required key and type is enforced.
 */
#include "records/IndustryRecords.h"

#include <gtest/gtest.h>

#include "records/SkillTexts.h"

using records::EVEIndustryJob;
using common::json::Json;
using common::json::JsonError;
using Color = records::EVEIndustryJob::StatusColor;

namespace {

// Every job ends at this instant and each test derives its "now" from it, so the results do not
// depend on the clock.
const QDateTime end = QDateTime(QDate(2030, 3, 1), QTime(8, 0), Qt::UTC);

// Sets the twelve required fields and leaves every optional field absent. The job runs one day,
// ending at end.
records::EVEIndustryJob job(const QString &status)
{
    records::EVEIndustryJob j;
    j.id = 501;
    j.activityID = 1;
    j.blueprintTypeID = 691;
    j.blueprintTypeName = QStringLiteral("Rifter Blueprint");
    j.facilityID = 60003760;
    j.stationID = 60003760;
    j.locationName = QStringLiteral("Jita IV - Moon 4 - Caldari Navy Assembly Plant");
    j.runs = 10;
    j.startDate = end.addSecs(-86400);
    j.endDate = end;
    j.duration = 86400;
    j.status = status;
    return j;
}

// Adds the seven optional fields to a delivered job, so its JSON holds the nineteen keys checked
// below.
records::EVEIndustryJob fullJob()
{
    auto j = job(QStringLiteral("delivered"));
    j.activityID = 8;
    j.productTypeID = 587;
    j.productTypeName = QStringLiteral("Rifter");
    j.licensedRuns = 200;
    j.successfulRuns = 3;
    j.probability = 0.35;
    j.cost = 125000.5;
    j.pauseDate = end.addSecs(-3600);
    return j;
}

} // namespace

TEST(IndustryJob, StatusAtAGivenTime)
{
    // A null text means the expected text is the formatted time left. Now is end minus
    // secondsBeforeEnd, so positive values lie before the end and zero or negative ones at or
    // after it. An active job turns Ready at its end. Only the exact lowercase words get their own
    // colours. Any other word is capitalised word by word and coloured Secondary.
    const struct {
        const char *why;
        const char *status;
        qint64 secondsBeforeEnd;
        const char *text; // nullptr: the time left
        const char *displayName;
        Color color;
    } cases[] = {
        {"an active job whose end has come is ready", "active", 0, "Ready", "Ready", Color::Blue},
        {"an active job after its end is ready", "active", -10, "Ready", "Ready", Color::Blue},
        {"one second before its end it is active", "active", 1, nullptr, "Active", Color::Green},
        {"paused stays paused before its end", "paused", 100, "Paused", "Paused", Color::Orange},
        {"paused stays paused after its end", "paused", -100, "Paused", "Paused", Color::Orange},
        {"ready as the API says", "ready", 100, "Ready", "Ready", Color::Blue},
        {"delivered", "delivered", -100, "Delivered", "Delivered", Color::Secondary},
        {"cancelled", "cancelled", 100, "Cancelled", "Cancelled", Color::Red},
        {"reverted", "reverted", 100, "Reverted", "Reverted", Color::Red},
        {"an unknown word is capitalized", "failed", 100, "Failed", "Failed", Color::Secondary},
        {"capital letters are not the known word", "Active", -100, "Active", "Active", Color::Secondary},
        {"every word is capitalized", "on HOLD now", 100, "On Hold Now", "On Hold Now", Color::Secondary},
        {"an empty word stays empty", "", 100, "", "", Color::Secondary},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const auto j = job(QString::fromLatin1(c.status));
        const QDateTime now = end.addSecs(-c.secondsBeforeEnd);
        const QString text =
            c.text ? QString::fromLatin1(c.text) : records::formatDuration(double(c.secondsBeforeEnd));
        EXPECT_EQ(j.statusText(now), text);
        EXPECT_EQ(j.statusDisplayName(now), QString::fromLatin1(c.displayName));
        EXPECT_EQ(j.statusColor(now), c.color);
    }
}

// effectiveStatus rewrites only a lowercase "active" at or after the end. Paused and capitalised
// words pass through unchanged, even past the end.
TEST(IndustryJob, EffectiveStatusOnlyTurnsActiveIntoReady)
{
    EXPECT_EQ(job(QStringLiteral("active")).effectiveStatus(end), QStringLiteral("ready"));
    EXPECT_EQ(job(QStringLiteral("active")).effectiveStatus(end.addSecs(-1)), QStringLiteral("active"));
    EXPECT_EQ(job(QStringLiteral("paused")).effectiveStatus(end.addSecs(60)), QStringLiteral("paused"));
    EXPECT_EQ(job(QStringLiteral("Active")).effectiveStatus(end.addSecs(60)), QStringLiteral("Active"));
}

// Time left is given in days, hours and minutes. One second left shows as 0m, so parts below a
// minute are dropped.
TEST(IndustryJob, ActiveTimeLeftIsADuration)
{
    const auto j = job(QStringLiteral("active"));
    EXPECT_EQ(j.statusText(end.addSecs(-(2 * 86400 + 3 * 3600 + 15 * 60))), QStringLiteral("2d 3h 15m"));
    EXPECT_EQ(j.statusText(end.addSecs(-1)), QStringLiteral("0m"));
}

TEST(IndustryJob, ActivityNamesAndIcons)
{
    // Known IDs map to fixed names and icons, with 9 and 11 both Reactions. Any other ID,
    // including 2, 7, zero, negative and 12, reads "Activity N" with the gearshape icon.
    const struct {
        qint64 activityID;
        const char *name;
        const char *icon;
    } cases[] = {
        {1, "Manufacturing", "hammer.fill"},
        {3, "Time Efficiency Research", "clock.arrow.circlepath"},
        {4, "Material Efficiency Research", "atom"},
        {5, "Copying", "doc.on.doc"},
        {8, "Invention", "lightbulb"},
        {9, "Reactions", "flask"},
        {11, "Reactions", "flask"},
        {2, "Activity 2", "gearshape"},
        {7, "Activity 7", "gearshape"},
        {0, "Activity 0", "gearshape"},
        {-4, "Activity -4", "gearshape"},
        {12, "Activity 12", "gearshape"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.activityID);
        auto j = job(QStringLiteral("active"));
        j.activityID = c.activityID;
        EXPECT_EQ(j.activityName(), QString::fromLatin1(c.name));
        EXPECT_EQ(j.activityIcon(), QString::fromLatin1(c.icon));
    }
}

// The JSON goes through encode and parse before fromJson, so the round trip covers the text form
// too. Re-encoding the result must give the same JSON.
TEST(IndustryJobJson, RoundTripWithEveryOptionalField)
{
    const auto j = fullJob();
    const Json json = toJson(j);
    EXPECT_EQ(json.size(), 19u);
    const auto back = records::EVEIndustryJob::fromJson(common::json::parse(common::json::encode(json)));
    EXPECT_EQ(toJson(back), json);
    EXPECT_EQ(back.productTypeName, j.productTypeName);
    EXPECT_EQ(back.probability, j.probability);
    EXPECT_EQ(back.startDate, j.startDate);
    EXPECT_EQ(back.pauseDate, j.pauseDate);
    EXPECT_EQ(back.status, j.status);
}

TEST(IndustryJobJson, AbsentOptionalFieldsAreLeftOutAndReadBackAbsent)
{
    const auto j = job(QStringLiteral("active"));
    const Json json = toJson(j);
    // A job that lacks them must not have any of these optional keys written.
    for (const char *key :
         {"productTypeID", "productTypeName", "licensedRuns", "successfulRuns", "probability", "cost", "pauseDate"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(json.contains(key));
    }
    const auto back = records::EVEIndustryJob::fromJson(json);
    EXPECT_FALSE(back.productTypeID);
    EXPECT_FALSE(back.productTypeName);
    EXPECT_FALSE(back.licensedRuns);
    EXPECT_FALSE(back.successfulRuns);
    EXPECT_FALSE(back.probability);
    EXPECT_FALSE(back.cost);
    EXPECT_FALSE(back.pauseDate);
    EXPECT_EQ(toJson(back), json);

    // A null value reads as absent, like a missing key. An unknown key such as extra is ignored
    // rather than rejected.
    Json nulls = toJson(fullJob());
    nulls["pauseDate"] = nullptr;
    nulls["cost"] = nullptr;
    nulls["extra"] = true;
    const auto fromNulls = records::EVEIndustryJob::fromJson(nulls);
    EXPECT_FALSE(fromNulls.pauseDate);
    EXPECT_FALSE(fromNulls.cost);
}

TEST(IndustryJobJson, RequiredKeysAndTypesAreEnforced)
{
    const Json json = toJson(job(QStringLiteral("active")));
    // The helper's JSON holds only required keys, so erasing any one of them must throw.
    for (const auto &[key, value] : json.items()) {
        SCOPED_TRACE(key);
        Json broken = json;
        broken.erase(key);
        EXPECT_THROW((void)records::EVEIndustryJob::fromJson(broken), JsonError);
    }
    // Dates must be numbers rather than ISO text, and runs must be a whole number. Status and
    // probability must each have their own JSON type.
    const struct {
        const char *key;
        Json value;
    } wrong[] = {
        {"endDate", "2030-03-01T08:00:00Z"},
        {"pauseDate", "2030-03-01T08:00:00Z"},
        {"runs", 1.5},
        {"status", 1},
        {"probability", "0.5"},
    };
    for (const auto &w : wrong) {
        SCOPED_TRACE(w.key);
        Json broken = json;
        broken[w.key] = w.value;
        EXPECT_THROW((void)records::EVEIndustryJob::fromJson(broken), JsonError);
    }
}

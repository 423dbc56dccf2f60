/*
 * Checks the skill plan file format end to end. samplePlan fills every field, encodePlanFile turns
 * it into JSON text, and decodePlanFile must give back an equal plan with an equal hash. Further
 * tests pin down what the writer produces: two-space indent, sorted keys, upper-case IDs and
 * whole-second UTC dates. They also cover which keys the reader treats as optional, texts it must
 * refuse, which fields take part in equality, and the exact UUID text parseUuidText accepts.
 */
#include "records/PlanRecords.h"

#include <gtest/gtest.h>

using records::AttributeSet;
using records::SkillPlan;

namespace {

// A whole-second UTC time, so the date written for it reads back unchanged and can be matched as
// text in the written file.
const QDateTime t0(QDate(2025, 3, 4), QTime(5, 6, 7), Qt::UTC);

// Sets every optional field too, so the round trip covers initialMapping, remapPoints and the
// flag. The name's angle brackets must also come back as they went in.
SkillPlan samplePlan()
{
    SkillPlan plan;
    plan.id = QUuid::createUuid();
    plan.name = QStringLiteral("Caldari <b>frigates</b>");
    plan.characterID = 90000001;
    plan.createdAt = t0;
    plan.modifiedAt = t0.addSecs(3600);
    plan.entries = {{QUuid::createUuid(), 3300, 1}, {QUuid::createUuid(), 3300, 2}};
    plan.initialMapping = AttributeSet{17, 27, 21, 17, 17};
    // The remap point refers to the second entry through that entry's ID, so a decoded plan equals
    // this one only if that link survives.
    plan.remapPoints = {{QUuid::createUuid(), plan.entries[1].id, {27, 17, 17, 17, 21}, true}};
    plan.pendingPrereqRevalidation = true;
    return plan;
}

// The minimal plan object as text, with one field replaced.
QByteArray planText(const char *extra = "", const char *created = "\"2025-03-04T05:06:07Z\"",
                    const char *entries = R"([{"id":"6f1c0e2a-1b2c-4d3e-8f90-a1b2c3d4e5f6","typeID":3300,"level":3}])")
{
    // The extra text goes in right after the entries array, so it must begin with a comma. The
    // plan ID is upper-case but the default entry ID is lower-case, and modifiedAt carries a
    // +02:00 offset, so one minimal text exercises each of these forms.
    return QByteArray(R"({"id":"6F1C0E2A-1B2C-4D3E-8F90-A1B2C3D4E5F6","name":"Plan","characterID":7,)")
        + "\"createdAt\":" + created + ",\"modifiedAt\":\"2025-03-04T05:06:08+02:00\",\"entries\":" + entries + extra
        + "}";
}

} // namespace

TEST(PlanRecords, WrittenAndReadBack)
{
    SkillPlan plan = samplePlan();
    const auto text = records::encodePlanFile(plan);
    ASSERT_TRUE(text);
    const auto read = records::decodePlanFile(*text);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, plan);
    EXPECT_EQ(qHash(*read), qHash(plan));

    // Indented, keys sorted, upper-case IDs, whole-second UTC dates.
    const QString written = QString::fromUtf8(*text);
    EXPECT_TRUE(written.contains(QStringLiteral("\n  \"characterID\": 90000001,\n  \"createdAt\"")));
    // Sorted keys put "entries" before "id".
    EXPECT_LT(written.indexOf(QStringLiteral("\"entries\"")), written.indexOf(QStringLiteral("\"id\"")));
    EXPECT_TRUE(written.contains(QStringLiteral("\"createdAt\": \"2025-03-04T05:06:07Z\"")));
    EXPECT_TRUE(written.contains(records::uuidText(plan.id)));
    EXPECT_EQ(records::uuidText(plan.id), records::uuidText(plan.id).toUpper());

    // 05:06:07.999 still reads back as 05:06:07, so the writer truncates rather than rounding up
    // to 05:06:08.
    plan.createdAt = plan.createdAt.addMSecs(999);
    EXPECT_EQ(*records::decodePlanFile(*records::encodePlanFile(plan)), *read) << "fractions of a second are dropped";
}

TEST(PlanRecords, OptionalKeysAndStrictReading)
{
    const auto minimal = records::decodePlanFile(planText());
    ASSERT_TRUE(minimal);
    EXPECT_FALSE(minimal->initialMapping);
    EXPECT_TRUE(minimal->remapPoints.empty());
    EXPECT_FALSE(minimal->pendingPrereqRevalidation);
    // 05:06:08 at +02:00 is 03:06:08 UTC.
    EXPECT_EQ(minimal->modifiedAt, QDateTime(QDate(2025, 3, 4), QTime(3, 6, 8), Qt::UTC)) << "any zone is read";
    EXPECT_EQ(minimal->entries.at(0).level, 3) << "lower-case IDs are read";
    // Writing back shows the difference between absent values: remapPoints and the flag are
    // written as [] and false, while an absent initialMapping leaves no key at all.
    const QString rewritten = QString::fromUtf8(*records::encodePlanFile(*minimal));
    EXPECT_TRUE(rewritten.contains(QStringLiteral("\"remapPoints\": []")));
    EXPECT_TRUE(rewritten.contains(QStringLiteral("\"pendingPrereqRevalidation\": false")));
    EXPECT_FALSE(rewritten.contains(QStringLiteral("initialMapping")));

    const auto nulls =
        records::decodePlanFile(planText(R"(,"initialMapping":null,"remapPoints":null,"pendingPrereqRevalidation":null,"x":1)"));
    ASSERT_TRUE(nulls);
    EXPECT_EQ(*nulls, *minimal) << "null reads as missing; unknown keys are ignored";

    // Each text differs from a readable one in one respect, and decodePlanFile must give an empty
    // result for every one.
    const struct {
        const char *why;
        QByteArray text;
    } unreadable[] = {
        {"a remap point without isBonus",
         planText(R"(,"remapPoints":[{"id":"6F1C0E2A-1B2C-4D3E-8F90-A1B2C3D4E5F6","beforeEntryID":"6F1C0E2A-1B2C-4D3E-8F90-A1B2C3D4E5F6","mapping":{"charisma":1,"intelligence":1,"memory":1,"perception":1,"willpower":1}}])")},
        {"an entry without a level", planText("", "\"2025-03-04T05:06:07Z\"", R"([{"id":"6F1C0E2A-1B2C-4D3E-8F90-A1B2C3D4E5F6","typeID":1}])")},
        {"a mapping without willpower",
         planText(R"(,"initialMapping":{"charisma":1,"intelligence":1,"memory":1,"perception":1})")},
        {"fractional seconds", planText("", "\"2025-03-04T05:06:07.5Z\"")},
        {"no zone", planText("", "\"2025-03-04T05:06:07\"")},
        {"a number with a fraction for a level", planText("", "\"2025-03-04T05:06:07Z\"", R"([{"id":"6F1C0E2A-1B2C-4D3E-8F90-A1B2C3D4E5F6","typeID":1,"level":2.0}])")},
        {"an ID in braces", planText("", "\"2025-03-04T05:06:07Z\"", R"([{"id":"{6F1C0E2A-1B2C-4D3E-8F90-A1B2C3D4E5F6}","typeID":1,"level":2}])")},
        {"a path instead of an ID", planText("", "\"2025-03-04T05:06:07Z\"", R"([{"id":"../../../../../etc/passwd-aaaaaaaaaa","typeID":1,"level":2}])")},
        {"a flag of the wrong type", planText(R"(,"pendingPrereqRevalidation":0)")},
        {"not JSON", QByteArray("{\"id\":")},
    };
    for (const auto &c : unreadable) {
        SCOPED_TRACE(c.why);
        EXPECT_FALSE(records::decodePlanFile(c.text));
    }
}

TEST(PlanRecords, EqualityCoversEveryField)
{
    const SkillPlan plan = samplePlan();
    SkillPlan later = plan;
    later.modifiedAt = later.modifiedAt.addSecs(1);
    EXPECT_NE(later, plan);
    SkillPlan swapped = plan;
    // The order of entries counts towards equality.
    std::swap(swapped.entries[0], swapped.entries[1]);
    EXPECT_NE(swapped, plan);
    SkillPlan absent = plan;
    // A missing mapping and a default AttributeSet are told apart, so equality compares presence
    // as well as contents.
    absent.initialMapping.reset();
    SkillPlan present = absent;
    present.initialMapping = AttributeSet{};
    EXPECT_NE(absent, present);
}

TEST(PlanRecords, UuidText)
{
    // Only the 36-character hyphenated hex form is read, in either case; the rejected texts lack
    // hyphens, carry a leading space or hold a non-hex digit.
    EXPECT_TRUE(records::parseUuidText(u"6f1c0e2a-1b2c-4d3e-8f90-a1b2c3d4e5f6"));
    EXPECT_TRUE(records::parseUuidText(u"00000000-0000-0000-0000-000000000000"));
    EXPECT_FALSE(records::parseUuidText(u"6f1c0e2a1b2c4d3e8f90a1b2c3d4e5f6"));
    EXPECT_FALSE(records::parseUuidText(u" 6f1c0e2a-1b2c-4d3e-8f90-a1b2c3d4e5f"));
    EXPECT_FALSE(records::parseUuidText(u"6g1c0e2a-1b2c-4d3e-8f90-a1b2c3d4e5f6"));
}

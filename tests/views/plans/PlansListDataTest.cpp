/*
 * Tests the data and text helpers behind the plans list: filtering plans by name, new and copied
 * plans, count, age and message texts, a plan's total training time, the row painted for a plan,
 * and the feedback on pasted fitting text. Each test feeds the helpers plain records built by
 * plan() and compares the results with fixed values, mostly through case tables traced one case at
 * a time.
 */
#include "views/plans/PlansListData.h"

#include <cmath>
#include <limits>

#include <QLocale>

#include <gtest/gtest.h>

#include "planning/PlanEditing.h"
#include "views/plans/PlanRow.h"

using namespace views::plans;

namespace {

// Makes a plan owned by character 1, with a fresh ID and the given steps; every other field keeps
// its default.
records::SkillPlan plan(const char *name, std::vector<records::SkillPlanEntry> entries = {})
{
    records::SkillPlan p;
    p.id = QUuid::createUuid();
    p.name = QString::fromUtf8(name);
    p.characterID = 1;
    p.entries = std::move(entries);
    return p;
}

// Keeps the names in the order the plans come, so the order is checked along with the content.
QStringList names(const QList<records::SkillPlan> &plans)
{
    QStringList out;
    for (const auto &p : plans)
        out << p.name;
    return out;
}

// Builds "Item 1" to "Item count", the unmatched names fed to the message below.
QStringList numbered(int count)
{
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << QStringLiteral("Item %1").arg(i);
    return out;
}

} // namespace

TEST(PlansListData, FilteredPlans)
{
    const QList<records::SkillPlan> plans{plan("Untitled Plan"), plan("Frigates"), plan("Capital_Prep")};
    const struct {
        const char *why;
        QString search;
        QStringList shown;
    } cases[] = {
        {"empty: all, in the store's order", QString(),
         {QStringLiteral("Untitled Plan"), QStringLiteral("Frigates"), QStringLiteral("Capital_Prep")}},
        {"any letter case", QStringLiteral("PLAN"), {QStringLiteral("Untitled Plan")}},
        {"not trimmed: one blank finds names with a blank", QStringLiteral(" "), {QStringLiteral("Untitled Plan")}},
        {"a substring anywhere", QStringLiteral("L_p"), {QStringLiteral("Capital_Prep")}},
        {"no match", QStringLiteral("zzz"), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // Matching is on the name as typed, so "L_p" finds Capital_Prep across its underscore, and
        // a single blank finds only the name that contains one.
        EXPECT_EQ(names(filteredPlans(plans, c.search)), c.shown);
    }
}

TEST(PlansListData, NewAndCopiedPlans)
{
    const QDateTime now(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);
    // A new plan for character 9 gets the default name, no steps and no pending revalidation.
    const records::SkillPlan fresh = newPlan(9, now);
    EXPECT_EQ(fresh.name, QStringLiteral("Untitled Plan"));
    EXPECT_EQ(fresh.characterID, 9);
    EXPECT_TRUE(fresh.entries.empty());
    EXPECT_FALSE(fresh.pendingPrereqRevalidation);

    records::SkillPlan source = plan("Source", {{QUuid::createUuid(), 3300, 1}, {QUuid::createUuid(), 3300, 2}});
    source.initialMapping = records::AttributeSet{17, 27, 21, 17, 17};
    source.remapPoints.push_back({QUuid::createUuid(), source.entries[1].id, {17, 17, 27, 21, 17}, true});
    // A copy gets a new ID and the new character but keeps the steps and their IDs; it drops the
    // initial mapping and remap points and marks its prerequisites for rechecking.
    const records::SkillPlan copy = copiedPlan(source, 9, now);
    EXPECT_NE(copy.id, source.id);
    EXPECT_EQ(copy.name, source.name);
    EXPECT_EQ(copy.characterID, 9);
    EXPECT_EQ(copy.entries, source.entries) << "the same steps with the same IDs";
    EXPECT_FALSE(copy.initialMapping);
    EXPECT_TRUE(copy.remapPoints.empty());
    EXPECT_TRUE(copy.pendingPrereqRevalidation);
}

TEST(PlansListData, Texts)
{
    // Fixing the locale to US English makes the digit grouping in 1,204 a comma.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // A name counts as usable only if it holds something besides blanks.
    EXPECT_FALSE(isUsablePlanName(QStringLiteral(" \t ")));
    EXPECT_TRUE(isUsablePlanName(QStringLiteral(" a ")));

    EXPECT_EQ(entryCountText(0), QStringLiteral("0 skills"));
    EXPECT_EQ(entryCountText(1), QStringLiteral("1 skill"));
    EXPECT_EQ(entryCountText(1204), QStringLiteral("1,204 skills"));

    EXPECT_EQ(deletePlanMessage(QStringLiteral("Frigates")), QStringLiteral("\u201CFrigates\u201D will be permanently deleted."));

    const QString lead = QStringLiteral("The following items aren't in the SDE catalogue and were skipped:\n\n");
    // Up to 15 names are listed in full; from 16 on, the rest is summed up as a count, so 20 names
    // give 15 lines and "… and 5 more".
    EXPECT_EQ(unmatchedItemsMessage(numbered(2)), lead + QStringLiteral("Item 1\nItem 2"));
    EXPECT_EQ(unmatchedItemsMessage(numbered(15)), lead + numbered(15).join(u'\n'));
    EXPECT_EQ(unmatchedItemsMessage(numbered(16)), lead + numbered(15).join(u'\n') + QStringLiteral("\n… and 1 more"));
    EXPECT_EQ(unmatchedItemsMessage(numbered(20)), lead + numbered(15).join(u'\n') + QStringLiteral("\n… and 5 more"));

    // In these cases ages round down to whole units: 15 days read as 2 weeks, 95 days as 3 months
    // and 800 days as 2 years, while a time in the future reads as now.
    const QDateTime now(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);
    const struct {
        qint64 secondsAgo;
        const char *text;
    } times[] = {{0, "now"},          {-30, "now"},           {42, "42 sec. ago"},   {5 * 60, "5 min. ago"},
                 {3 * 3600, "3 hr. ago"}, {86400, "1 day ago"}, {3 * 86400, "3 days ago"}, {15 * 86400, "2 wk. ago"},
                 {95 * 86400, "3 mo. ago"}, {800 * 86400, "2 yr. ago"}};
    for (const auto &t : times)
        EXPECT_EQ(relativeEditText(now.addSecs(-t.secondsAgo), now), QString::fromLatin1(t.text)) << t.secondsAgo;
}

TEST(PlansListData, PlanTotal)
{
    // Skill 10 trains on intelligence and memory, rank 1; skill 11 has no attributes.
    planning::SkillTables tables;
    tables.skillAttrs = {{10, {165, 166}}};
    tables.skillRanks = {{10, 1}, {11, 1}};
    const records::EVECharacterAttributes attributes{20, 20, 20, 20, 19, {}, {}, {}};
    // The same character under an accelerator of +2: its share is not counted.
    const records::EVECharacterAttributes boosted{22, 22, 22, 22, 21, {}, {}, {}};
    records::EVESkillsData skills;
    skills.skills.push_back({10, QStringLiteral("Ten"), QStringLiteral("G"), 250, 1, 1});
    // Two entries for skill 10, at levels 1 and 2, so the total must start from the higher one.
    skills.skills.push_back({10, QStringLiteral("Ten"), QStringLiteral("G"), 1415, 2, 2});
    const auto step = [](qint64 type, qint64 level) { return records::SkillPlanEntry{QUuid::createUuid(), type, level}; };
    // Level 3 after a trained 2 (the larger of the duplicate entries): 8000 - 1415 SP
    // at 20 + 10 per minute.
    const double level3 = (8000.0 - 1415.0) / 30.0 * 60.0;

    records::SkillPlan remapped = plan("Remapped", {step(10, 3)});
    // With this mapping the rate becomes 37.5 SP a minute, as 27 + 21 / 2 gives, so the expected
    // total is 6585 / 37.5 minutes in seconds.
    remapped.initialMapping = records::AttributeSet{17, 27, 21, 17, 17};

    const struct {
        const char *why;
        records::SkillPlan plan;
        const records::EVECharacterAttributes *attributes;
        bool withSkills;
        std::optional<double> total;
    } cases[] = {
        {"no steps", plan("Empty"), &attributes, true, std::nullopt},
        {"attributes not loaded", plan("P", {step(10, 3)}), nullptr, true, std::nullopt},
        {"skills not loaded", plan("P", {step(10, 3)}), &attributes, false, std::nullopt},
        {"the higher of duplicate skills", plan("P", {step(10, 3)}), &attributes, true, level3},
        {"an accelerator's share left out", plan("P", {step(10, 3)}), &boosted, true, level3},
        {"everything trained", plan("P", {step(10, 1), step(10, 2)}), &attributes, true, 0.0},
        {"an initial mapping replaces the attributes", remapped, &attributes, true, (8000.0 - 1415.0) / 37.5 * 60.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // A missing attributes or skills record, or an empty plan, gives no total at all, while a
        // plan whose steps are all trained gives 0.
        EXPECT_EQ(planTotalSeconds(c.plan, c.attributes, c.withSkills ? &skills : nullptr, {}, tables),
                  c.total);
    }
    // Skill 11 has a rank but no attributes, so it never trains, and the total is present and
    // infinite rather than missing.
    const auto untrainable = planTotalSeconds(plan("P", {step(11, 1)}), &attributes, &skills, {}, tables);
    ASSERT_TRUE(untrainable);
    EXPECT_TRUE(std::isinf(*untrainable));
}

TEST(PlansListData, PlanRowShowsATotalOnlyAboveZero)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    records::SkillPlan p = plan("Frigates", {{QUuid::createUuid(), 10, 1}});
    p.modifiedAt = now.addSecs(-120);
    const auto texts = [](const views::PaintedRow &row) {
        QStringList out;
        for (const auto &line : row.lines)
            for (const auto &part : line.parts)
                out << part.text;
        return out;
    };
    // 90000 seconds is 25 hours, shown as 1d 1h in the trailing part.
    const views::PaintedRow row = planRow(p, 90000, now);
    EXPECT_EQ(texts(row), (QStringList{QStringLiteral("Frigates"), QStringLiteral("1 skill"), QStringLiteral("·"),
                                       QStringLiteral("Edited 2 min. ago")}));
    ASSERT_EQ(row.trailing.size(), 1u);
    EXPECT_EQ(row.trailing[0].parts[0].text, QStringLiteral("1d 1h"));
    // A zero or missing total leaves out the trailing part.
    EXPECT_TRUE(planRow(p, 0.0, now).trailing.empty());
    EXPECT_TRUE(planRow(p, std::nullopt, now).trailing.empty());
    // A plan that cannot train says so instead of showing "0m".
    const views::PaintedRow never = planRow(p, std::numeric_limits<double>::infinity(), now);
    ASSERT_EQ(never.trailing.size(), 1u);
    EXPECT_EQ(never.trailing[0].parts[0].text, QStringLiteral("—"));
}

TEST(PlansListData, FittingFeedback)
{
    using Kind = FittingFeedback::Kind;
    const struct {
        const char *why;
        QString text;
        Kind kind;
        QString ship;
        std::optional<QString> fittingName;
        QString count;
        QString placeholder;
    } cases[] = {
        {"empty", QString(), Kind::None, {}, {}, {}, QStringLiteral("Plan name")},
        {"blanks and line breaks", QStringLiteral("  \n\t\n"), Kind::None, {}, {}, {}, QStringLiteral("Plan name")},
        {"no header", QStringLiteral("Drone x5"), Kind::HeaderMissing, {}, {}, {}, QStringLiteral("Plan name")},
        {"a header with a name", QStringLiteral("[Rifter, Brawler]\nDamage Control II\n"), Kind::Parsed,
         QStringLiteral("Rifter"), QStringLiteral("Brawler"), QStringLiteral("2 items"), QStringLiteral("Brawler")},
        {"a header alone: the ship counts", QStringLiteral("[Rifter]"), Kind::Parsed, QStringLiteral("Rifter"),
         std::nullopt, QStringLiteral("1 item"), QStringLiteral("Rifter Fitting")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // The bracketed header names the ship and, after a comma, the fitting. The ship counts as
        // an item, so a header and one module give 2 items. The placeholder takes the fitting name
        // first, then the ship's name with "Fitting", then "Plan name".
        const FittingFeedback feedback = fittingFeedback(c.text);
        EXPECT_EQ(feedback.kind, c.kind);
        EXPECT_EQ(feedback.shipName, c.ship);
        EXPECT_EQ(feedback.fittingName, c.fittingName);
        EXPECT_EQ(feedback.itemCount, c.count);
        EXPECT_EQ(feedback.namePlaceholder, c.placeholder);
    }
}

/*
 * Checks how prerequisites shape skill plans: appending a level with the requirement levels it
 * still lacks, ending requirement cycles, judging plan order, choosing which steps may be deleted,
 * and rebuilding a plan for other trained levels. Plans are built from (type, level) pairs with
 * fresh UUIDs and read back as pairs, so IDs never affect the expected order.
 */
#include "planning/PlanPrerequisites.h"

#include <QSet>

#include <gtest/gtest.h>

// Named, so that these names cannot meet another test file's in one unity batch.
namespace plan_prerequisites_test {

using planning::SkillPlanEntry;

namespace {

constexpr qint64 A = 1, B = 2, C = 3, D = 4;

using Steps = std::vector<std::pair<qint64, qint64>>;

// Drops IDs so results compare as (typeID, level) pairs.
Steps levels(const std::vector<SkillPlanEntry> &entries)
{
    Steps out;
    for (const auto &e : entries)
        out.emplace_back(e.typeID, e.level);
    return out;
}

// Each entry gets a fresh UUID, which the ID uniqueness check relies on.
std::vector<SkillPlanEntry> plan(const Steps &steps)
{
    std::vector<SkillPlanEntry> out;
    for (const auto &[t, l] : steps)
        out.push_back({QUuid::createUuid(), t, l});
    return out;
}

// A needs B 2 and C 1; B needs C 3.
const planning::PrerequisiteTable chain{{A, {{B, 2}, {C, 1}}}, {B, {{C, 3}}}};

} // namespace

// Requirements go before the level that needs them, deepest first, and each missing level exactly
// once. For A 2, C is raised to 3 for B before B 1 and B 2, and A's own need for C 1 is by then
// already met.
TEST(PlanPrerequisites, AppendsRequirementsDeepestFirstAndOnce)
{
    const struct {
        const char *why;
        qint64 typeID;
        qint64 level;
        Steps before;
        planning::LevelTable trained;
        Steps after;
    } cases[] = {
        {"the whole chain", A, 2, {}, {}, {{C, 1}, {C, 2}, {C, 3}, {B, 1}, {B, 2}, {A, 1}, {A, 2}}},
        {"trained requirements are skipped", A, 1, {}, {{C, 3}, {B, 1}}, {{B, 2}, {A, 1}}},
        {"only the levels above the planned ones, at the end", A, 5, {{A, 1}, {A, 2}, {A, 3}, {D, 1}}, {{B, 2}, {C, 3}},
         {{A, 1}, {A, 2}, {A, 3}, {D, 1}, {A, 4}, {A, 5}}},
        {"fully trained: nothing", A, 3, {}, {{A, 4}}, {}},
        {"a level beyond 5 stops at 5", D, 9, {}, {{D, 3}}, {{D, 4}, {D, 5}}},
        {"a level of 0 adds nothing", D, 0, {}, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        auto entries = plan(c.before);
        // knownLevels combines trained levels with those already in the plan, so appending A 5
        // after a planned A 3 adds only A 4 and A 5.
        auto known = planning::knownLevels(c.trained, entries);
        planning::appendWithPrerequisites(c.typeID, c.level, entries, known, chain);
        EXPECT_EQ(levels(entries), c.after);
        QSet<QUuid> ids;
        for (const auto &e : entries)
            ids.insert(e.id);
        // Appended steps must not reuse any existing ID.
        EXPECT_EQ(ids.size(), static_cast<qsizetype>(entries.size())) << "every step has its own ID";
    }
}

TEST(PlanPrerequisites, ARequirementCycleEnds)
{
    // Corrupt static data: A needs B, B needs C, C needs A. The walk stops where a
    // skill would require itself instead of recursing without end.
    const planning::PrerequisiteTable cycle{{A, {{B, 1}}}, {B, {{C, 1}}}, {C, {{A, 1}}}, {D, {{D, 2}}}};
    std::vector<SkillPlanEntry> entries;
    planning::LevelTable known;
    planning::appendWithPrerequisites(A, 1, entries, known, cycle);
    // C's requirement of A is not followed back into A, so the chain ends with A 1 after C 1 and B
    // 1.
    EXPECT_EQ(levels(entries), (Steps{{C, 1}, {B, 1}, {A, 1}}));
    // The same known table is reused, and only the last step is checked: D 1 despite D requiring D
    // 2 of itself.
    planning::appendWithPrerequisites(D, 1, entries, known, cycle);
    EXPECT_EQ(levels(entries).back(), (std::pair<qint64, qint64>{D, 1})) << "a skill requiring itself";

    const auto rebuilt = planning::rebuildEntriesWithPrerequisites(plan({{A, 2}}), {}, cycle);
    EXPECT_EQ(levels(rebuilt), (Steps{{C, 1}, {B, 1}, {A, 1}, {A, 2}}));
}

// Each step's requirements must be trained or planned earlier, and each level must follow the one
// before it. Repeats and levels at or below the trained one pass, and trained B 2 counts as met
// although its own C 3 is not trained.
TEST(PlanPrerequisites, OrderValidity)
{
    const struct {
        const char *why;
        Steps steps;
        planning::LevelTable trained;
        bool valid;
    } cases[] = {
        {"requirements first", {{C, 1}, {A, 1}}, {{B, 2}}, true},
        {"a requirement after its dependent", {{A, 1}, {C, 1}}, {{B, 2}}, false},
        {"a skipped level", {{C, 2}}, {}, false},
        {"a redundant step passes", {{C, 1}, {C, 1}}, {}, true},
        {"a level below the trained one passes", {{A, 1}}, {{A, 3}}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(planning::isPlanOrderValid(plan(c.steps), c.trained, chain), c.valid);
    }
}

TEST(PlanPrerequisites, Deletability)
{
    const auto steps = plan({{C, 1}, {C, 2}, {C, 3}, {B, 1}, {C, 1}, {B, 2}});
    const planning::LevelTable trained;
    // C 1 and C 2 are each needed by the next C level, C 3 by B 1, and B 1 by B 2; the repeated C
    // 1 adds nothing and B 2 is last, so only those two may go.
    const bool expected[] = {false, false, false, false, true, true};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(planning::isEntryDeletable(i, steps, trained, chain), expected[i]);
    }
    EXPECT_FALSE(planning::isEntryDeletable(99, steps, trained, chain)) << "an index outside the plan";
}

// Levels already trained are dropped: A 2 goes, and A 4 stays, expected ahead of D 1. With C 3 and
// B 2 trained, nothing new is added.
TEST(PlanPrerequisites, RebuildForAnotherCharacter)
{
    // A 2, B 1, A 4 for a character with A trained to 3 (and B's requirement met).
    const auto rebuilt = planning::rebuildEntriesWithPrerequisites(plan({{A, 2}, {D, 1}, {A, 4}}),
                                                                   {{A, 3}, {C, 3}, {B, 2}}, chain);
    EXPECT_EQ(levels(rebuilt), (Steps{{A, 4}, {D, 1}}));
    // With nothing trained, A's missing chain is inserted just before A 1 while D 1 keeps its
    // place.
    const auto fresh = planning::rebuildEntriesWithPrerequisites(plan({{D, 1}, {A, 1}}), {}, chain);
    EXPECT_EQ(levels(fresh), (Steps{{D, 1}, {C, 1}, {C, 2}, {C, 3}, {B, 1}, {B, 2}, {A, 1}}));
}

} // namespace plan_prerequisites_test

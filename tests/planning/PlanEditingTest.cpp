/*
 * Tests the plan-editing helpers against a shared skill-table fixture. They cover the bonus an
 * editor assumes from implant presets and accelerators, and the evaluation context that times each
 * step from the character's or the plan's own attributes. Steps may be deleted or moved only when
 * the plan stays trainable. A skill queue or a pasted skill list can be appended together with
 * missing requirements, and a plan can be written as text and read back. An optimised schedule's
 * segments become an initial mapping and remap points. A known-levels table of trained and planned
 * levels is read and updated by the append helpers.
 */
#include "planning/PlanEditing.h"

#include <cmath>

#include <gtest/gtest.h>

#include "planning/PlanPrerequisites.h"
#include "support/SkillTablesFixture.h"

using namespace testsupport::skill;
using planning::PrecedingRemap;
using records::AttributeSet;
using records::SkillPlanEntry;

namespace {

using testsupport::levels;
using testsupport::Steps;
using testsupport::steps;

// Built once and shared; its type info, prerequisites and skill names feed the helpers below.
const planning::SkillTables Tables = testsupport::skillTablesFixture();

} // namespace

TEST(PlanEditing, AssumedBonus)
{
    // Each attribute has its own value, so a case using the detected implants cannot pass by
    // chance with a uniform set.
    const AttributeSet detected{1, 2, 3, 4, 0};
    using planning::AcceleratorType;
    using planning::ImplantPreset;
    const struct {
        const char *why;
        planning::EditorAssumptions assumptions;
        AttributeSet bonus;
    } cases[] = {
        {"the detected implants", {true, ImplantPreset::Current, false, AcceleratorType::Genius}, detected},
        {"a preset ignores the implants worn", {true, ImplantPreset::Plus3, false, AcceleratorType::Basic},
         records::uniformAttributes(3)},
        {"implants off: the preset counts nothing", {false, ImplantPreset::Plus5, false, AcceleratorType::Basic}, {}},
        {"genius accelerator", {false, ImplantPreset::Plus5, true, AcceleratorType::Genius},
         records::uniformAttributes(12)},
        {"preset and accelerator add up", {true, ImplantPreset::Plus3, true, AcceleratorType::Advanced},
         records::uniformAttributes(9)},
    };
    // A preset applies only while implants are on, and Current stands for the detected set. In the
    // last case +3 from the preset and +6 from the advanced accelerator add up to 9.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(planning::assumedBonus(c.assumptions, detected), c.bonus);
    }
}

TEST(PlanEditing, ImplantPresetTexts)
{
    EXPECT_EQ(planning::implantPresetFromRaw(QStringLiteral("plus5")), planning::ImplantPreset::Plus5);
    EXPECT_EQ(planning::implantPresetFromRaw(QStringLiteral("current")), planning::ImplantPreset::Current);
    EXPECT_EQ(planning::implantPresetFromRaw(QStringLiteral("Current")), std::nullopt);
    EXPECT_EQ(planning::implantPresetFromRaw(QStringLiteral("PLUS1")), std::nullopt);
    EXPECT_EQ(planning::label(planning::ImplantPreset::Plus2), QStringLiteral("+2"));
    EXPECT_EQ(planning::label(planning::ImplantPreset::Current), QStringLiteral("Current"));
}

TEST(PlanEditing, EvaluationContextUsesThePlansOwnMappings)
{
    planning::CharacterInputs character;
    character.attributes = AttributeSet{19, 20, 20, 20, 20};
    records::EVESkillsData skills;
    // Gunnery appears twice, at levels 1 and 2, so the trained table must keep the higher one.
    skills.skills = {{Gunnery, QStringLiteral("Gunnery"), QStringLiteral("Gunnery"), 250, 1, 1},
                     {Gunnery, QStringLiteral("Gunnery"), QStringLiteral("Gunnery"), 1415, 2, 2}};
    skills.totalSP = 1'000'000;
    character.skills = skills;
    records::SkillPlan plan;
    plan.entries = steps({{Gunnery, 3}, {SmallHybridTurret, 1}});
    planning::EditorAssumptions assumptions;
    assumptions.includeAccelerator = true;
    // A basic accelerator adds 2 to each attribute, turning 19 and 20 into the 21 and 22 checked
    // below.
    assumptions.accelerator = planning::AcceleratorType::Basic;

    const auto plain = planning::evaluationContext(plan, character, assumptions, Tables);
    EXPECT_EQ(plain.trainedLevels.value(Gunnery), 2) << "a repeated skill counts its higher level";
    EXPECT_EQ(plain.effectiveAttributes, (AttributeSet{21, 22, 22, 22, 22}));
    ASSERT_EQ(plain.rows.size(), 2u);
    // Row 0 trains Gunnery from its trained level 2 to 3, so its time runs from the 1415 SP
    // already held up to 8000.
    EXPECT_EQ(plain.rows[0].fromLevel, 2);
    // Perception 22 + willpower 22 / 2 = 33 SP per minute.
    EXPECT_DOUBLE_EQ(plain.rows[0].seconds, static_cast<double>(8000 - 1415) / 33.0 * 60.0);
    EXPECT_EQ(plain.deletableMask, (std::vector<bool>{true, true}));
    EXPECT_TRUE(plain.injectorBudget);

    // A stored initial mapping replaces the character's attributes for timing, but the
    // accelerator's +2 is still added.
    plan.initialMapping = AttributeSet{17, 17, 17, 27, 21};
    const auto mapped = planning::evaluationContext(plan, character, assumptions, Tables);
    // Perception 27 + 2 and willpower 21 + 2.
    EXPECT_DOUBLE_EQ(mapped.rows[0].seconds, static_cast<double>(8000 - 1415) / (29.0 + 23.0 / 2.0) * 60.0);

    plan.initialMapping.reset();
    // With an empty character and default assumptions no SP is gained, so the total time is
    // infinite instead of a finite figure.
    const auto nobody = planning::evaluationContext(plan, {}, {}, Tables);
    EXPECT_TRUE(std::isinf(nobody.totalSeconds)) << "no attributes and no bonus train nothing";
}

// An expected nothing means the edit is refused and the helper returns no list at all.
TEST(PlanEditing, DeleteAndMoveKeepThePlanTrainable)
{
    const struct {
        const char *why;
        Steps plan;
        planning::LevelTable trained;
        QList<qsizetype> offsets;
        qsizetype destination; // -1: delete
        std::optional<Steps> result;
    } cases[] = {
        {"deleting a requirement of a later step is refused",
         {{SpaceshipCommand, 1}, {CaldariFrigate, 1}}, {}, {0}, -1, std::nullopt},
        {"deleting the last level of a skill",
         {{SpaceshipCommand, 1}, {CaldariFrigate, 1}}, {}, {1}, -1, Steps{{SpaceshipCommand, 1}}},
        {"a requirement and its dependent together",
         {{SpaceshipCommand, 1}, {CaldariFrigate, 1}, {Gunnery, 1}}, {}, {0, 1}, -1, Steps{{Gunnery, 1}}},
        {"a trained requirement may go", {{SpaceshipCommand, 1}, {CaldariFrigate, 1}}, {{SpaceshipCommand, 1}}, {0},
         -1, Steps{{CaldariFrigate, 1}}},
        {"a plan already out of order may always shrink", {{CaldariFrigate, 1}, {SpaceshipCommand, 1}}, {}, {1}, -1,
         Steps{{CaldariFrigate, 1}}},
        {"offsets outside the plan are ignored", {{Gunnery, 1}}, {}, {5, -1}, -1, Steps{{Gunnery, 1}}},
        {"moving a step above its requirement is refused",
         {{SpaceshipCommand, 1}, {CaldariFrigate, 1}}, {}, {1}, 0, std::nullopt},
        {"moving a level above the one below it is refused", {{Gunnery, 1}, {Gunnery, 2}}, {}, {1}, 0, std::nullopt},
        {"moving an independent step to the top",
         {{SpaceshipCommand, 1}, {CaldariFrigate, 1}, {Gunnery, 1}}, {}, {2}, 0,
         Steps{{Gunnery, 1}, {SpaceshipCommand, 1}, {CaldariFrigate, 1}}},
        {"moving two steps to the end keeps their order",
         {{Gunnery, 1}, {Science, 1}, {Navigation, 1}}, {}, {0, 1}, 3,
         Steps{{Navigation, 1}, {Gunnery, 1}, {Science, 1}}},
    };
    // Deletion is checked only against the steps that stay, so a plan already out of order may
    // still lose steps. For a move, the destination is an index into the original list, so 3 with
    // three steps means the end, and the moved steps keep their relative order.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const auto entries = steps(c.plan);
        const auto result = c.destination < 0
            ? planning::entriesAfterDelete(entries, c.offsets, c.trained, Tables.prerequisites)
            : planning::entriesAfterMove(entries, c.offsets, c.destination, c.trained, Tables.prerequisites);
        ASSERT_EQ(result.has_value(), c.result.has_value());
        if (result) {
            EXPECT_EQ(levels(*result), *c.result);
        }
    }
}

TEST(PlanEditing, QueueImportAppendsInQueueOrder)
{
    // Queue ids 0, 1 and 2 are given out of order; the result follows the ids, not the vector's
    // order.
    std::vector<records::EVESkillQueueItem> queue(3);
    queue[0].id = 2, queue[0].skillID = CaldariFrigate, queue[0].finishedLevel = 2;
    queue[1].id = 0, queue[1].skillID = Gunnery, queue[1].finishedLevel = 1;
    queue[2].id = 1, queue[2].skillID = Gunnery, queue[2].finishedLevel = 2;
    std::vector<SkillPlanEntry> entries = steps({{Science, 1}});
    // Spaceship Command 1 is trained, so Caldari Frigate's need of it adds no step, while its
    // queued level 2 brings level 1 in ahead of it.
    auto known = planning::knownLevels({{SpaceshipCommand, 1}}, entries);
    // The existing Science step stays first, and the queue's steps go after it.
    planning::appendQueue(entries, known, queue, Tables.prerequisites);
    EXPECT_EQ(levels(entries), (Steps{{Science, 1}, {Gunnery, 1}, {Gunnery, 2}, {CaldariFrigate, 1},
                                      {CaldariFrigate, 2}}));
}

TEST(PlanText, Numerals)
{
    const struct {
        const char *text;
        std::optional<qint64> level;
    } cases[] = {{"I", 1}, {"II", 2}, {"III", 3}, {"iv", 4}, {"V", 5},
                 {"X", std::nullopt}, {"VI", std::nullopt}, {"IIII", std::nullopt}, {"", std::nullopt}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(planning::romanLevel(QString::fromLatin1(c.text)), c.level);
    }
    EXPECT_EQ(planning::romanNumeral(0), QStringLiteral("I"));
    EXPECT_EQ(planning::romanNumeral(-3), QStringLiteral("I"));
    EXPECT_EQ(planning::romanNumeral(6), QStringLiteral("V"));
}

TEST(PlanText, WritesOneLinePerNamedStep)
{
    const auto entries = steps({{SpaceshipCommand, 1}, {SpaceshipCommand, 2}, {CaldariFrigate, 3}, {999999, 1}});
    // Type 999999 has no entry in typeInfo, so it is left out; the lines are joined without a
    // trailing break.
    EXPECT_EQ(planning::planText(entries, Tables.typeInfo),
              QStringLiteral("Spaceship Command I\nSpaceship Command II\nCaldari Frigate III"));
    EXPECT_EQ(planning::planText(steps({{999999, 1}}), Tables.typeInfo), QString());
}

TEST(PlanText, ReadsTheGamesSkillLists)
{
    const auto index = planning::planTextNameIndex(Tables);
    EXPECT_FALSE(index.contains(QStringLiteral("electronics upgrades"))) << "unpublished skills are not named";
    const struct {
        const char *why;
        const char *text;
        planning::LevelTable trained;
        Steps before;
        Steps after;
    } cases[] = {
        {"a list copied from the game, requirements first",
         "Caldari Destroyer I\r\nSmall Hybrid Turret II\r\n", {},
         {},
         {{SpaceshipCommand, 1}, {CaldariFrigate, 1}, {CaldariFrigate, 2}, {CaldariFrigate, 3}, {CaldariDestroyer, 1},
          {Gunnery, 1}, {SmallHybridTurret, 1}, {SmallHybridTurret, 2}}},
        {"trained and planned levels are not added again", "Gunnery III\nGunnery II", {{Gunnery, 1}},
         {{Gunnery, 2}}, {{Gunnery, 2}, {Gunnery, 3}}},
        {"names in any case; a blank after the numeral", "  spaceship COMMAND II \n\n\tscience I", {}, {},
         {{SpaceshipCommand, 1}, {SpaceshipCommand, 2}, {Science, 1}}},
        {"lower-case numerals, unknown names and numerals beyond V are skipped",
         "Gunnery iv\nMining Laser Upgrades II\nGunnery VI\nGunnery X\nGunnery\nScience I", {}, {}, {{Science, 1}}},
        {"only the last word is the numeral", "Afterburner X IV", {{Navigation, 1}}, {},
         {{AfterburnerX, 1}, {AfterburnerX, 2}, {AfterburnerX, 3}, {AfterburnerX, 4}}},
        {"other line breaks split too", "Science I\u2028Navigation I\u000bGunnery I", {}, {},
         {{Science, 1}, {Navigation, 1}, {Gunnery, 1}}},
        {"levels as digits, also after a tab", "Gunnery 3\nScience\t1 ", {{Gunnery, 1}}, {},
         {{Gunnery, 2}, {Gunnery, 3}, {Science, 1}}},
        {"digits outside 1 to 5 are skipped", "Gunnery 0\nGunnery 6\nGunnery 12\nGunnery 03\nScience 1", {}, {},
         {{Science, 1}}},
        {"a digit after a numeral-like word", "Afterburner X 2", {{Navigation, 1}}, {},
         {{AfterburnerX, 1}, {AfterburnerX, 2}}},
    };
    // Unlike romanLevel, the list reader skips lower-case numerals such as iv. Digits count only
    // from 1 to 5 and without a leading zero, so 03 is skipped. In "Afterburner X IV" only the
    // last word is the level, leaving "Afterburner X" as the name; Navigation 1 is trained there,
    // so only afterburner steps appear.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        auto entries = steps(c.before);
        // known starts from the trained table and the steps already planned, so neither is added
        // again; the count appendPlanText returns is checked in RoundTrips instead.
        auto known = planning::knownLevels(c.trained, entries);
        (void)planning::appendPlanText(entries, known, QString::fromUtf8(c.text), index, Tables.prerequisites);
        EXPECT_EQ(levels(entries), c.after);
    }
}

TEST(PlanText, RoundTrips)
{
    std::vector<SkillPlanEntry> original;
    planning::LevelTable known;
    // Each wanted level is appended with the requirements it lacks, so the original list is
    // trainable and in order.
    for (const auto &[skill, level] : Steps{{CaldariDestroyer, 4}, {SmallHybridTurret, 3}, {CPUManagement, 5},
                                            {AfterburnerX, 2}})
        planning::appendWithPrerequisites(skill, level, original, known, Tables.prerequisites);
    const QString text = planning::planText(original, Tables.typeInfo);

    std::vector<SkillPlanEntry> pasted;
    planning::LevelTable pastedKnown;
    // Reading the text back appends one step per line, so the returned count equals the original's
    // step count.
    EXPECT_EQ(planning::appendPlanText(pasted, pastedKnown, text, planning::planTextNameIndex(Tables),
                                       Tables.prerequisites),
              static_cast<qsizetype>(original.size()));
    EXPECT_EQ(levels(pasted), levels(original));
    // Writing the pasted plan again gives the same text.
    EXPECT_EQ(planning::planText(pasted, Tables.typeInfo), text);
}

TEST(PlanEditing, AppliesAnOptimisedSchedule)
{
    records::SkillPlan plan;
    plan.id = QUuid::createUuid();
    plan.entries = steps({{Gunnery, 1}, {Science, 1}, {Navigation, 1}, {SpaceshipCommand, 1}});
    plan.initialMapping = AttributeSet{27, 17, 17, 17, 21};
    // An existing remap point that every case must replace, since each case expects only the
    // points its own segments produce.
    plan.remapPoints = {{QUuid::createUuid(), plan.entries[1].id, AttributeSet{17, 27, 21, 17, 17}, true}};
    const AttributeSet first{17, 17, 17, 27, 21}, second{17, 27, 21, 17, 17}, third{17, 21, 17, 27, 17};

    planning::MultiSegmentResult result;
    result.reorderedEntries = {plan.entries[3], plan.entries[0], plan.entries[2], plan.entries[1]};
    const auto segment = [](qint64 start, qint64 end, AttributeSet mapping, PrecedingRemap remap) {
        return planning::PlanSegment{start, end, mapping, 100, remap};
    };
    const struct {
        const char *why;
        std::vector<planning::PlanSegment> segments;
        std::optional<AttributeSet> initial;
        std::vector<std::pair<qsizetype, bool>> points; // step in the result, bonus
    } cases[] = {
        {"annual start, a segment without a remap, a bonus remap",
         {segment(0, 1, first, PrecedingRemap::Annual), segment(1, 3, first, PrecedingRemap::None),
          segment(3, 4, third, PrecedingRemap::Bonus)},
         first, {{3, true}}},
        {"no remap at the start: the old initial mapping goes",
         {segment(0, 2, first, PrecedingRemap::None), segment(2, 4, second, PrecedingRemap::Annual)},
         std::nullopt, {{2, false}}},
        {"no segments", {}, std::nullopt, {}},
        {"a segment naming no step is passed over",
         {segment(0, 2, first, PrecedingRemap::Bonus), segment(7, 9, second, PrecedingRemap::Bonus)}, first, {}},
    };
    // A segment's start is an index into the reordered entries. When the first segment begins with
    // a remap, annual or bonus, its mapping becomes the initial one; when it begins with none, the
    // initial mapping is cleared. Each later segment that has a remap adds a point before its
    // first step, marked bonus for a bonus remap. A start beyond the four steps adds nothing.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        result.segments = c.segments;
        const auto applied = planning::withScheduleApplied(plan, result);
        EXPECT_EQ(applied.entries, result.reorderedEntries);
        EXPECT_EQ(applied.initialMapping, c.initial);
        ASSERT_EQ(applied.remapPoints.size(), c.points.size());
        for (std::size_t i = 0; i < c.points.size(); ++i) {
            const auto &point = applied.remapPoints[i];
            EXPECT_EQ(point.beforeEntryID, result.reorderedEntries[static_cast<std::size_t>(c.points[i].first)].id);
            EXPECT_EQ(point.isBonus, c.points[i].second);
            // Each new point gets a fresh, non-null ID.
            EXPECT_FALSE(point.id.isNull());
        }
        EXPECT_EQ(applied.name, plan.name);
    }
}

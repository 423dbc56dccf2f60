/*
 * Checks the pure functions that turn skill tables, plans and optimiser results into rows and
 * texts for the plan editor: the skill browser, the steps list with its remap banners, step rows,
 * the footer and the suggestion sheet. None of these tests build an application state. They use
 * the fixture's skill tables and steps() to make entries, then compare plain values, so each
 * expected string pins down an exact formatting rule.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "views/plans/OptimizationSheetTexts.h"
#include "views/plans/PlanFooterTexts.h"
#include "views/plans/PlanStepsRows.h"
#include "views/plans/SkillBrowserRows.h"
#include "views/plans/PlanEditorFixture.h"

using namespace plantest;
using namespace views::plans;
using planning::PrecedingRemap;
using records::AttributeSet;

namespace {

// Stands for a step or total with no training rate.
constexpr double Inf = std::numeric_limits<double>::infinity();

} // namespace

TEST(SkillBrowserRows, ListsPublishedSkillsByGroup)
{
    const auto tables = testsupport::skillTablesFixture();
    const auto entries = steps({{Gunnery, 2}, {Gunnery, 4}, {CaldariFrigate, 1}});
    // The arguments are the tables, the search text, the trained levels and the plan's entries;
    // with no search every published skill appears, counted per group.
    const auto all = browserGroups(tables, QString(), {{Gunnery, 1}}, entries);
    QStringList groups;
    for (const auto &group : all)
        groups << group.group + u':' + QString::number(group.skills.size());
    EXPECT_EQ(groups, (QStringList{"Electronic Systems:1", "Engineering:1", "Gunnery:2", "Navigation:2", "Science:1",
                                   "Spaceship Command:3"}))
        << "the unpublished skill is left out";
    // Index 2 is the Gunnery group; its trained level comes from the trained table, and
    // planTopLevel is the highest planned level, 4, of the two Gunnery steps.
    const BrowserSkill &gunnery = all[2].skills[0];
    EXPECT_EQ(gunnery.name, QStringLiteral("Gunnery"));
    EXPECT_EQ(gunnery.trainedLevel, 1);
    EXPECT_EQ(gunnery.planTopLevel, 4);

    const struct {
        const char *search;
        QStringList names;
    } cases[] = {
        {"CALDARI", {"Caldari Destroyer", "Caldari Frigate"}},
        {"p ", {"Spaceship Command"}},
        {"electronics", {}},
        {"zzz", {}},
    };
    // The search ignores case and is not trimmed: "p " matches only Spaceship Command, through its
    // "p C".
    for (const auto &c : cases) {
        SCOPED_TRACE(c.search);
        QStringList names;
        for (const auto &group : browserGroups(tables, QString::fromUtf8(c.search), {}, {}))
            for (const auto &skill : group.skills)
                names << skill.name;
        EXPECT_EQ(names, c.names);
    }
}

TEST(SkillBrowserRows, AddMenuAndExpansion)
{
    const struct {
        qint64 trained, planned;
        bool menu;
        std::vector<bool> enabled;
    } cases[] = {
        {0, 0, true, {true, true, true, true, true}},
        {3, 0, true, {false, false, false, true, true}},
        {2, 4, true, {false, false, false, false, true}},
        {5, 0, false, {}},
        {0, 5, false, {}},
    };
    // The menu shows unless the trained or planned level is already 5, and a level is enabled only
    // above both: trained 3 leaves IV and V, and trained 2 with 4 planned leaves only V.
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.trained << "/" << c.planned);
        // Only the trained and planned levels vary between cases.
        const BrowserSkill skill{1, {}, {}, 1, c.trained, c.planned};
        EXPECT_EQ(showsAddMenu(skill), c.menu);
        for (std::size_t i = 0; i < c.enabled.size(); ++i)
            EXPECT_EQ(isAddLevelEnabled(skill, static_cast<qint64>(i) + 1), c.enabled[i]);
    }
    // Any non-empty search expands every group; with no search only the groups in the expanded set
    // are open.
    EXPECT_TRUE(isGroupExpanded(QStringLiteral("Gunnery"), QStringLiteral("x"), {}));
    EXPECT_FALSE(isGroupExpanded(QStringLiteral("Gunnery"), QString(), {QStringLiteral("Science")}));
    EXPECT_TRUE(isGroupExpanded(QStringLiteral("Science"), QString(), {QStringLiteral("Science")}));
}

TEST(PlanStepsRows, MarkersStandAboveTheirSteps)
{
    records::SkillPlan plan;
    plan.entries = steps({{Gunnery, 1}, {Gunnery, 2}, {Science, 1}});
    const AttributeSet initial{17, 27, 21, 17, 17}, annual{17, 17, 17, 27, 21}, bonus{27, 17, 17, 21, 17};
    plan.initialMapping = initial;
    // Step 3 has a bonus point, step 2 has an annual point and then a bonus point, and the last
    // point names no step in the plan and shows nothing.
    plan.remapPoints = {{QUuid::createUuid(), plan.entries[2].id, bonus, true},
                        {QUuid::createUuid(), plan.entries[1].id, annual, false},
                        {QUuid::createUuid(), plan.entries[1].id, bonus, true},
                        {QUuid::createUuid(), QUuid::createUuid(), bonus, true}};
    const auto items = stepsListItems(plan, {}, {true, false});
    QStringList shown;
    for (const auto &item : items)
        shown << (item.type == StepsListItem::Type::Banner ? bannerTitle(item.kind)
                                                           : QStringLiteral("step %1%2")
                                                                 .arg(item.entryIndex + 1)
                                                                 .arg(item.isDeletable ? "" : " locked"));
    // A starting banner for the initial mapping comes before step 1, and each other banner sits
    // just above the step its point names.
    EXPECT_EQ(shown, (QStringList{"Start: Remap to", "step 1", "Annual remap to", "step 2 locked", "Bonus remap to",
                                  "step 3 locked"}));
    EXPECT_EQ(items[2].mapping, annual) << "the first point naming a step counts";

    std::vector<AttributeChip> chips = attributeChips(initial);
    // The set reads charisma, intelligence, memory, perception, willpower, and the chips reorder
    // it to Per, Wil, Int, Mem, Cha.
    EXPECT_EQ(chips, (std::vector<AttributeChip>{{"Per", 17}, {"Wil", 17}, {"Int", 27}, {"Mem", 21}, {"Cha", 17}}));

    plan.entries.clear();
    EXPECT_TRUE(stepsListItems(plan, {}, {}).empty()) << "an empty plan shows no marker";
}

TEST(PlanStepsRows, StepRowTexts)
{
    const auto entry = [](qint64 level) { return records::SkillPlanEntry{QUuid::createUuid(), Gunnery, level}; };
    // Builds an evaluation with the level trained from, the skill points still to add and the time
    // in seconds.
    const auto row = [](qint64 from, qint64 sp, double seconds) {
        records::PlanEvaluatedEntry evaluated;
        evaluated.fromLevel = from;
        evaluated.spDelta = sp;
        evaluated.seconds = seconds;
        return evaluated;
    };
    const struct {
        const char *why;
        qsizetype index;
        records::SkillPlanEntry entry;
        std::optional<records::PlanEvaluatedEntry> row;
        StepRowTexts texts;
    } cases[] = {
        {"a step adding skill points", 12, entry(3), row(2, 6585, 3600), {"12.", "Gunnery III", "6,585 SP", "1h", false,
                                                                          "Remove from plan"}},
        {"trained already", 1, entry(2), row(3, 0, 0), {"1.", "Gunnery II", "Already trained", "", true, "Remove from plan"}},
        {"no points but below the level: neither", 2, entry(4), row(1, 0, 0), {"2.", "Gunnery IV", "", "", false,
                                                                               "Remove from plan"}},
        {"no training rate: no time", 1000, entry(6), row(0, 10, Inf), {"1,000.", "Gunnery V", "10 SP", "", false,
                                                                         "Remove from plan"}},
        {"no evaluation", 3, entry(0), std::nullopt, {"3.", "Gunnery I", "", "", false, "Remove from plan"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // The fields are the step number with grouped digits and a dot, the name with its Roman
        // level held to I..V, the points, the time, a flag that is true for the already trained
        // step, and the remove tool tip. Zero points reads Already trained only when the from
        // level reaches the step's level; an infinite time reads empty; no evaluation leaves
        // points and time empty.
        EXPECT_EQ(stepRowTexts(c.index, c.entry, c.row, true, QStringLiteral("Gunnery")), c.texts);
    }
    // When the step cannot be removed, the tool tip names its dependents instead.
    EXPECT_EQ(stepRowTexts(1, entry(1), std::nullopt, false, QStringLiteral("Gunnery")).removeToolTip,
              QStringLiteral("Required by a later entry:  remove its dependents first"));
}

TEST(EditorFooterTexts, InjectorLineAndPills)
{
    const struct {
        const char *why;
        std::optional<planning::InjectorBudget> budget;
        std::optional<InjectorLine> line;
    } cases[] = {
        {"no budget", std::nullopt, std::nullopt},
        {"no injectors", planning::InjectorBudget{0, 0, 0, 5}, std::nullopt},
        {"small ones only", planning::InjectorBudget{0, 1, 100000, 0}, InjectorLine{"1 SSI", ""}},
        {"both, with excess", planning::InjectorBudget{2, 1, 900000, 123456},
         InjectorLine{"2 LSI + 1 SSI", "123,456 SP excess"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // No line without a budget or with no injectors, even when there is an excess; otherwise
        // the large and small counts join with a plus, and a non-zero excess gets its own text
        // with grouped digits.
        EXPECT_EQ(injectorLine(c.budget), c.line);
    }
    EXPECT_EQ(thresholdToolTip(0), QStringLiteral("No bonus remaps available on this character"));
    EXPECT_EQ(availableRemapsText(1234), QStringLiteral("(1,234 available)"));
    // Pills show the base value in the order Per, Wil, Int, Mem, Cha, with only a positive change
    // as text: Int 20 gets +3, while Mem 21 with -1 gets none.
    EXPECT_EQ(mappingPills({19, 20, 21, 22, 17}, {0, 3, -1, 0, 2}),
              (std::vector<MappingPill>{{"Per", "22", ""}, {"Wil", "17", "+2"}, {"Int", "20", "+3"}, {"Mem", "21", ""},
                                        {"Cha", "19", ""}}));
}

TEST(OptimizationSheetTexts, TitlesAndSummaries)
{
    // Builds a result whose segments each cover one step, with the given preceding remap kinds and
    // consumed counts.
    const auto result = [](std::vector<PrecedingRemap> kinds, qint64 annual, qint64 bonus) {
        planning::MultiSegmentResult r;
        for (std::size_t i = 0; i < kinds.size(); ++i)
            r.segments.push_back({static_cast<qint64>(i), static_cast<qint64>(i) + 1, {}, 0, kinds[i]});
        r.annualRemapsConsumed = annual;
        r.bonusRemapsConsumed = bonus;
        return r;
    };
    const QString none = QStringLiteral(
        "No remaps recommended. Apply to commit the affinity-grouped reorder under your current mapping.");
    const struct {
        planning::MultiSegmentResult result;
        qint64 days;
        const char *title;
        QString summary;
    } cases[] = {
        {result({}, 0, 0), 7, "Optimal Attribute Mapping", none},
        {result({PrecedingRemap::None}, 0, 0), 7, "Optimal Attribute Mapping", none},
        {result({PrecedingRemap::Bonus}, 0, 1), 7, "Optimal Attribute Mapping",
         "The plan trains best under a single mapping. Apply to set the recommended starting mapping."},
        {result({PrecedingRemap::None, PrecedingRemap::None}, 0, 0), 7, "Optimal Training Plan", "1 in-plan remap."},
        {result({PrecedingRemap::None, PrecedingRemap::Annual}, 1, 0), 7, "Optimal Training Plan",
         "1 in-plan remap:  1 annual."},
        {result({PrecedingRemap::None, PrecedingRemap::Annual, PrecedingRemap::Bonus}, 1, 1), 7,
         "Optimal Training Plan", "2 in-plan remaps:  1 annual + 1 bonus (bonus threshold: 7d)."},
        {result({PrecedingRemap::None, PrecedingRemap::Bonus}, 0, 1), 0, "Optimal Training Plan",
         "1 in-plan remap:  1 bonus."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.summary.toStdString());
        EXPECT_EQ(sheetTitle(c.result), QString::fromUtf8(c.title));
        // One segment or none gives the single-mapping title; two or more give the training plan
        // title, with segments minus one in-plan remaps. A single bonus segment asks to set the
        // starting mapping instead of committing a reorder. The annual and bonus breakdown comes
        // from the consumed counts, and the bonus threshold appears only when a bonus remap is
        // used and the days are above 0.
        EXPECT_EQ(summaryText(c.result, c.days), c.summary);
    }
    EXPECT_EQ(remapLabel(PrecedingRemap::None, 0), QStringLiteral("Initial mapping (no remap)"));
    // The second argument does not show in the annual label.
    EXPECT_EQ(remapLabel(PrecedingRemap::Annual, 2), QStringLiteral("Annual remap"));
}

TEST(OptimizationSheetTexts, MappingPillReadsTheChangeFromTheBase)
{
    const struct {
        const char *why;
        qint64 value;
        const char *text;
    } cases[] = {
        {"the base itself", 17, "17+0"},
        {"a rise", 18, "17+1"},
        {"the highest", 27, "17+10"},
        {"a fall reads with the minus sign alone", 16, "17\u22121"},
        {"and so for a larger one", 14, "17\u22123"},
        {"down to zero", 0, "17\u221217"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // The text is the base 17 followed by the signed difference, with U+2212 as the minus
        // sign.
        EXPECT_EQ(mappingPillValue(c.value), QString::fromUtf8(c.text));
    }
}

TEST(OptimizationSheetTexts, RangesAndSavings)
{
    OptimizationSnapshot snapshot;
    snapshot.result.reorderedEntries = steps({{Gunnery, 1}, {Gunnery, 2}, {Science, 7}});
    snapshot.typeNames = {{Gunnery, QStringLiteral("Gunnery")}};
    const auto segment = [](qint64 start, qint64 end) { return planning::PlanSegment{start, end, {}, 0, {}}; };
    const struct {
        const char *why;
        planning::PlanSegment segment;
        QString text;
    } cases[] = {
        {"one step", segment(0, 1), "Gunnery I (1 skill)"},
        {"several steps; an unnamed type reads Skill", segment(0, 3), "Gunnery I → Skill V (3 skills)"},
        {"past the end", segment(2, 5), ""},
        {"negative start", segment(-1, 1), ""},
        {"empty range", segment(1, 1), ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // The range names its first and last steps and counts them; a type missing from typeNames
        // reads Skill, level 7 reads V, and a range outside the entries or an empty one gives no
        // text.
        EXPECT_EQ(skillRangeText(snapshot, c.segment), c.text);
    }
    // The saving is before minus after, never below 0; infinity minus infinity counts 0, and an
    // infinite saving formats as a dash.
    EXPECT_EQ(timeSaved(100, 40), 60);
    EXPECT_EQ(timeSaved(40, 100), 0);
    EXPECT_EQ(timeSaved(Inf, Inf), 0) << "an undefined saving counts 0";
    EXPECT_TRUE(std::isinf(timeSaved(Inf, 100)));
    EXPECT_EQ(planning::formatShortDuration(timeSaved(Inf, 100)), QStringLiteral("—"));
}

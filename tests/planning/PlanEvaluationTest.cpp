/*
 * Checks the plan evaluation functions against worked numbers. It covers skill points per level,
 * per-step rows that carry a running level and point count through a plan, training time from an
 * attribute pair, remap points, duration texts, injector budgets and the merging of trained
 * skills. Each table-driven test loops over its cases under SCOPED_TRACE, so a failure names its
 * case. evaluatePlan is checked only by comparing it with evaluatePlanEntries or
 * evaluatePlanWithRemaps, and those two are pinned down first by explicit figures.
 */
#include "planning/PlanEvaluation.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using planning::AttributeSet;
using planning::InjectorBudget;
using planning::SkillPlanEntry;

namespace {

// Expected seconds for a step with no attribute pair, and input for the non-finite duration cases.
constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr qint64 A = 3300;
constexpr qint64 B = 3301;

// Each call draws a fresh UUID, so every step in a case has its own ID and rows can be matched
// back to their steps by entryID.
SkillPlanEntry step(qint64 typeID, qint64 level)
{
    return {QUuid::createUuid(), typeID, level};
}

// Type 999, used below, is absent from this table, which is how the tests give a skill no
// attribute pair.
const planning::SkillAttributeTable attributesOfA{{A, {164, 165}}, {B, {166, 167}}};
// Seconds come out as points over rate times 60, so at rate 30 each point costs 2 seconds and 250
// points take 500.
const AttributeSet twenty{20, 20, 20, 20, 20}; // rate 30 for every pair

} // namespace

// levelSP(level, rank) returns the cumulative points at a level, not the increment. For example,
// rank 1 level 2 is 250 × 5.657 = 1414.2, rounded up to 1415, and level 3 is exactly 250 × 32 =
// 8000.
TEST(PlanEvaluation, SkillPointsPerLevelRoundUpAsTheGameServesThem)
{
    // ceil(250 × rank × √32^(level − 1)); the game's own figures for ranks 1 to 16.
    const struct {
        qint64 rank;
        qint64 sp[5];
    } table[] = {
        {1, {250, 1415, 8000, 45255, 256000}},        {2, {500, 2829, 16000, 90510, 512000}},
        {3, {750, 4243, 24000, 135765, 768000}},      {4, {1000, 5657, 32000, 181020, 1024000}},
        {5, {1250, 7072, 40000, 226275, 1280000}},    {6, {1500, 8486, 48000, 271530, 1536000}},
        {7, {1750, 9900, 56000, 316784, 1792000}},    {8, {2000, 11314, 64000, 362039, 2048000}},
        {9, {2250, 12728, 72000, 407294, 2304000}},   {10, {2500, 14143, 80000, 452549, 2560000}},
        {11, {2750, 15557, 88000, 497804, 2816000}},  {12, {3000, 16971, 96000, 543059, 3072000}},
        {13, {3250, 18385, 104000, 588313, 3328000}}, {14, {3500, 19799, 112000, 633568, 3584000}},
        {15, {3750, 21214, 120000, 678823, 3840000}}, {16, {4000, 22628, 128000, 724078, 4096000}},
    };
    for (const auto &row : table) {
        for (qint64 level = 1; level <= 5; ++level) {
            SCOPED_TRACE(testing::Message() << "rank " << row.rank << " level " << level);
            EXPECT_EQ(planning::levelSP(level, row.rank), row.sp[level - 1]);
        }
    }
    // Out-of-range inputs: a level at or below 0 and a rank of 0 give 0, a level above 5 clamps to
    // 5, and an enormous rank saturates at the qint64 maximum.
    EXPECT_EQ(planning::levelSP(0, 1), 0);
    EXPECT_EQ(planning::levelSP(-1, 1), 0);
    EXPECT_EQ(planning::levelSP(3, 0), 0);
    EXPECT_EQ(planning::levelSP(7, 1), 256000) << "levels above 5 count as 5";
    EXPECT_EQ(planning::levelSP(5, std::numeric_limits<qint64>::max()), std::numeric_limits<qint64>::max())
        << "a rank beyond any skill saturates instead of overflowing";
}

// Each row holds the level reached before its step (fromLevel), the step's own level (toLevel),
// and spDelta, which is levelSP of the target minus the larger of the known points and
// levelSP(from). Known points carry forward: 20000 points at level 3 leave 45255 − 20000 = 25255
// for level 4, and 45255 is then the base for level 5.
TEST(PlanEvaluation, StepsAdvanceFromTheTrainedLevel)
{
    // Reads the ID of the step a row should belong to, since rows come back one per step in plan
    // order.
    const auto id = [](const std::vector<SkillPlanEntry> &steps, std::size_t i) { return steps[i].id; };
    struct Expected
    {
        qint64 from, to, sp;
        double seconds;
    };
    // In the surplus case, 5000 known points already cover level 2 (1415), so the first step costs
    // 0 but still moves the level to 2, and level 3 then costs 8000 − 5000 = 3000. In the last
    // case the second row starts at 4 and keeps toLevel 3: a lower step adds no points and does
    // not lower the running level.
    const struct {
        const char *why;
        std::vector<SkillPlanEntry> steps;
        planning::LevelTable trained;
        planning::SkillPointTable sp;
        std::vector<Expected> rows;
    } cases[] = {
        {"a trained level adds nothing", {step(A, 2)}, {{A, 2}}, {}, {{2, 2, 0, 0}}},
        {"one level from nothing at rate 30", {step(A, 1)}, {}, {}, {{0, 1, 250, 500}}},
        {"levels follow one another",
         {step(A, 1), step(A, 2), step(A, 3)},
         {},
         {},
         {{0, 1, 250, 500}, {1, 2, 1165, 2330}, {2, 3, 6585, 13170}}},
        {"known skill points count for every step",
         {step(A, 4), step(A, 5)},
         {{A, 3}},
         {{A, 20000}},
         {{3, 4, 25255, 50510}, {4, 5, 210745, 421490}}},
        {"points beyond the target add nothing and the level still advances",
         {step(A, 2), step(A, 3)},
         {},
         {{A, 5000}},
         {{0, 2, 0, 0}, {2, 3, 3000, 6000}}},
        {"a level above 5 counts as 5", {step(A, 7)}, {{A, 4}}, {}, {{4, 7, 210745, 421490}}},
        {"a later lower step adds nothing", {step(A, 4), step(A, 3)}, {{A, 2}}, {}, {{2, 4, 43840, 87680}, {4, 3, 0, 0}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // With an empty rank table every skill is computed at rank 1, which is why A level 1 costs
        // 250.
        const auto rows = planning::evaluatePlanEntries(c.steps, c.trained, c.sp, attributesOfA, {}, twenty);
        // ASSERT rather than EXPECT, so the loop below never indexes past a short result; a step
        // that adds nothing still gets its row.
        ASSERT_EQ(rows.size(), c.rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].entryID, id(c.steps, i));
            EXPECT_EQ(rows[i].typeID, A);
            EXPECT_EQ(rows[i].fromLevel, c.rows[i].from);
            EXPECT_EQ(rows[i].toLevel, c.rows[i].to);
            EXPECT_EQ(rows[i].spDelta, c.rows[i].sp);
            // At rate 30, seconds are twice spDelta, e.g. 6585 points take 13170 seconds.
            EXPECT_DOUBLE_EQ(rows[i].seconds, c.rows[i].seconds);
            EXPECT_EQ(rows[i].primaryAttr, 164);
            EXPECT_EQ(rows[i].secondaryAttr, 165);
        }
    }
}

// Rank 3 at level 2 gives ceil(750 × 5.657) = ceil(4242.6) = 4243, not 3 × 1415 = 4245.
TEST(PlanEvaluation, RanksAndMissingAttributes)
{
    const planning::RankTable ranks{{A, 3}};
    const auto rows = planning::evaluatePlanEntries({step(A, 2), step(999, 1)}, {}, {}, attributesOfA, ranks, twenty);
    EXPECT_EQ(rows[0].spDelta, 4243) << "the rank multiplies before rounding";
    // A skill with no attribute pair reports attributes 0 and infinite seconds, and one infinite
    // row makes the plan total infinite.
    EXPECT_EQ(rows[1].primaryAttr, 0);
    EXPECT_EQ(rows[1].secondaryAttr, 0);
    EXPECT_EQ(rows[1].seconds, Inf) << "no attribute pair: no rate";
    EXPECT_EQ(planning::totalSeconds(rows), Inf);
}

// Expected false only when a step that still adds points belongs to a skill with no attributes. A
// single nonzero attribute of the pair is enough, and an empty plan trains.
TEST(PlanEvaluation, SomeMappingTrainsThePlan)
{
    const planning::SkillAttributeTable oneSided{{A, {164, 0}}, {B, {0, 167}}};
    const struct {
        const char *why;
        std::vector<SkillPlanEntry> entries;
        planning::LevelTable trained;
        planning::SkillAttributeTable attributes;
        bool trains;
    } cases[] = {
        {"skills with attributes", {step(A, 1), step(B, 2)}, {}, attributesOfA, true},
        {"one attribute of the pair is enough", {step(A, 1), step(B, 1)}, {}, oneSided, true},
        {"a skill without attributes that adds skill points", {step(A, 1), step(999, 1)}, {}, attributesOfA, false},
        {"one without attributes that adds nothing", {step(A, 1), step(999, 1)}, {{999, 1}}, attributesOfA, true},
        {"no steps", {}, {}, attributesOfA, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // Skill points and ranks are left empty, so only the trained levels decide whether a step
        // still adds points.
        EXPECT_EQ(planning::trainsUnderSomeMapping(c.entries, c.trained, {}, c.attributes, {}), c.trains);
    }
}

// evaluatePlanWithRemaps starts from the initial mapping plus bonus, or from base plus bonus when
// there is none. It switches to a remap point's attributes at the step that point names.
TEST(PlanEvaluation, RemapPointsChangeTheMappingFromTheirStep)
{
    const std::vector<SkillPlanEntry> steps{step(A, 1), step(A, 2), step(B, 1), step(B, 2)};
    const AttributeSet base{20, 20, 20, 20, 20};
    const AttributeSet bonus{1, 1, 1, 1, 1};
    const AttributeSet fast{27, 27, 17, 17, 11};  // A (164/165) trains at 42 with the bonus
    const AttributeSet other{17, 17, 27, 27, 11}; // B (166/167) trains at 42 with the bonus
    // Only the first point naming step 2 applies, and the point naming no step is ignored, so step
    // 2 onward runs under other.
    const std::vector<records::PlanRemapPoint> points{
        {QUuid::createUuid(), steps[2].id, other, true},
        {QUuid::createUuid(), steps[2].id, fast, true}, // passed over: the first point naming a step counts
        {QUuid::createUuid(), QUuid::createUuid(), fast, false}, // names no step
    };
    const auto rows = planning::evaluatePlanWithRemaps(steps, {}, {}, attributesOfA, {}, bonus, fast, base, points);
    // 250 points at rate 42 take 250 / 42 × 60 ≈ 357.1 seconds.
    EXPECT_DOUBLE_EQ(rows[0].seconds, 250.0 / 42.0 * 60) << "the initial mapping plus the bonus";
    EXPECT_DOUBLE_EQ(rows[1].seconds, 1165.0 / 42.0 * 60);
    EXPECT_DOUBLE_EQ(rows[2].seconds, 250.0 / 42.0 * 60) << "the point's mapping plus the bonus";
    EXPECT_DOUBLE_EQ(rows[3].seconds, 1165.0 / 42.0 * 60) << "and it stays in force";

    // With no initial mapping and no remap points, the rows must equal a plain evaluation at base
    // plus bonus, compared whole through row equality.
    const auto plain = planning::evaluatePlanWithRemaps(steps, {}, {}, attributesOfA, {}, bonus, std::nullopt, base, {});
    EXPECT_EQ(plain, planning::evaluatePlanEntries(steps, {}, {}, attributesOfA, {}, base + bonus));
}

// Both formats truncate to whole minutes, treat negatives as zero and leave out zero units, so
// 86460 seconds is "1d 1m"; the short form drops minutes once there are days. Non-finite input
// gives a dash. The 1e300 case shows a clamp to the largest qint64: 9223372036854775807 seconds is
// 106751991167300 days, 15 hours, 30 minutes and 7 seconds.
TEST(PlanEvaluation, DurationTexts)
{
    const double nan = std::nan("");
    const struct {
        double seconds;
        const char *plan;
        const char *shortText;
    } cases[] = {
        {0, "0m", "0m"},          {-5, "0m", "0m"},           {59.9, "0m", "0m"},        {60, "1m", "1m"},
        {3599, "59m", "59m"},     {3600, "1h", "1h"},         {3659, "1h", "1h"},        {3660, "1h 1m", "1h 1m"},
        {86399, "23h 59m", "23h 59m"}, {86400, "1d", "1d"},   {86430, "1d", "1d"},       {86460, "1d 1m", "1d"},
        {89999, "1d 59m", "1d"},  {90000, "1d 1h", "1d 1h"},  {90061, "1d 1h 1m", "1d 1h"}, {93660, "1d 2h 1m", "1d 2h"},
        // A plan that cannot train has no duration, which "0m" would misstate.
        {Inf, "—", "—"},          {nan, "—", "—"},            {-Inf, "—", "—"},
        {1e300, "106751991167300d 15h 30m", "106751991167300d 15h"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(planning::formatPlanDuration(c.seconds), QString::fromUtf8(c.plan));
        EXPECT_EQ(planning::formatShortDuration(c.seconds), QString::fromUtf8(c.shortText));
    }
    // formatRemainingDuration differs: negative and NaN input become "0m", and with days present
    // it keeps zero hours and minutes, as in "1d 0h 0m"; infinity still gives the dash.
    EXPECT_EQ(planning::formatRemainingDuration(-100), QStringLiteral("0m"));
    EXPECT_EQ(planning::formatRemainingDuration(nan), QStringLiteral("0m"));
    EXPECT_EQ(planning::formatRemainingDuration(3660), QStringLiteral("1h 1m"));
    EXPECT_EQ(planning::formatRemainingDuration(86400), QStringLiteral("1d 0h 0m"));
    EXPECT_EQ(planning::formatRemainingDuration(Inf), QStringLiteral("—"));
}

// injectorBudget(needed, current) picks the fewest injectors whose yield reaches needed, breaking
// ties by least waste. The fields are large count, small count, points gained and points wasted,
// and needed below 1 gives no budget. Yield falls as the total rises, so from 10M a large gives
// 400k: 13 large reach 5.2M, beating 12 large plus 3 small.
TEST(PlanEvaluation, InjectorBudget)
{
    const struct {
        qint64 needed, current;
        std::optional<InjectorBudget> budget;
    } cases[] = {
        {0, 0, std::nullopt},
        {1, 0, InjectorBudget{0, 1, 100'000, 99'999}},
        {100'000, 0, InjectorBudget{0, 1, 100'000, 0}},
        {100'001, 0, InjectorBudget{1, 0, 500'000, 399'999}},
        {600'000, 0, InjectorBudget{1, 1, 600'000, 0}},
        {1'000'000, 0, InjectorBudget{2, 0, 1'000'000, 0}},
        {200'000, 4'900'000, InjectorBudget{1, 0, 500'000, 300'000}},
        {5'000'000, 10'000'000, InjectorBudget{13, 0, 5'200'000, 200'000}},
        {250'000, 79'900'000, InjectorBudget{1, 0, 300'000, 50'000}},
        // Two small injectors (100k below 5M, then 80k) lose to one large.
        {120'000, 4'950'000, InjectorBudget{1, 0, 500'000, 380'000}},
        // Crossing into the next band with small injectors only.
        {60'000, 4'990'000, InjectorBudget{0, 1, 100'000, 40'000}},
        // More than 5,000 large injectors and 50,000 small ones can give: none.
        {std::numeric_limits<qint64>::max(), 0, std::nullopt},
    };
    // The 100,001 case shows count beating waste: one large wastes 399,999, where two small would
    // waste only 99,999.
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.needed << " from " << c.current);
        EXPECT_EQ(planning::injectorBudget(c.needed, c.current), c.budget);
    }
}

// The reference tries every large count from 0 to 5000 and tops each up with smalls one at a time.
// It keeps the best candidate by count, then by waste, and always places the larges before the
// smalls.
TEST(PlanEvaluation, InjectorBudgetMatchesInjectingOneAtATime)
{
    // The count per yield band is computed in one step; injecting small injectors
    // one by one must give the same budget.
    const auto oneByOne = [](qint64 needed, qint64 current) -> std::optional<InjectorBudget> {
        // The band is chosen by the total before the injection, so a small at 4,990,000 still
        // yields 100,000.
        const auto yield = [](qint64 total, bool large) -> qint64 {
            if (total < 5'000'000)
                return large ? 500'000 : 100'000;
            if (total < 50'000'000)
                return large ? 400'000 : 80'000;
            if (total < 80'000'000)
                return large ? 300'000 : 60'000;
            return large ? 150'000 : 30'000;
        };
        if (needed < 1)
            return std::nullopt;
        const qint64 target = current + needed;
        std::optional<InjectorBudget> best;
        qint64 total = current;
        for (qint64 k = 0; k <= 5000; ++k) {
            qint64 running = total;
            qint64 j = 0;
            // The cap of 50,000 smalls ends the loop for an unreachable target, and the candidate
            // is then skipped.
            while (running < target && j < 50'000) {
                running += yield(running, false);
                ++j;
            }
            if (running >= target) {
                const InjectorBudget candidate{k, j, running - current, running - current - needed};
                if (!best || k + j < best->largeCount + best->smallCount
                    || (k + j == best->largeCount + best->smallCount && candidate.wastedSP < best->wastedSP))
                    best = candidate;
            }
            // Once larges alone reach the target, more larges cannot give fewer injectors, so the
            // search stops.
            if (total >= target)
                break;
            total += yield(total, true);
        }
        return best;
    };
    // Start totals sit just below each band edge and far above the last, so crossings partway
    // through a budget are exercised.
    for (const qint64 current : {0LL, 4'990'000LL, 49'950'000LL, 79'000'000LL, 200'000'000LL}) {
        for (const qint64 needed : {1LL, 79'999LL, 1'234'567LL, 31'000'000LL, 90'000'000LL}) {
            SCOPED_TRACE(testing::Message() << needed << " from " << current);
            EXPECT_EQ(planning::injectorBudget(needed, current), oneByOne(needed, current));
        }
    }
}

// trainedSkills merges repeated entries for a skill by taking the maximum level and, separately,
// the maximum points, so the two values may come from different entries.
TEST(PlanEvaluation, TrainedSkillsKeepTheHigherOfARepeatedSkill)
{
    const auto skill = [](qint64 id, qint64 points, qint64 level) {
        // Both level fields get the same value, so these cases do not show which one trainedSkills
        // reads.
        return records::EVESkill{id, QStringLiteral("S"), QStringLiteral("G"), points, level, level};
    };
    const struct {
        const char *why;
        std::vector<records::EVESkill> skills;
        planning::LevelTable levels;
        planning::SkillPointTable points;
    } cases[] = {
        {"no skills", {}, {}, {}},
        {"one entry each", {skill(A, 250, 1), skill(B, 1415, 2)}, {{A, 1}, {B, 2}}, {{A, 250}, {B, 1415}}},
        {"a repeat keeps the higher level and points", {skill(A, 10, 1), skill(A, 30, 3), skill(A, 20, 2)}, {{A, 3}},
         {{A, 30}}},
        {"each table keeps its own higher value", {skill(A, 9000, 2), skill(A, 500, 4)}, {{A, 4}}, {{A, 9000}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        records::EVESkillsData data;
        data.skills = c.skills;
        const planning::TrainedSkills trained = planning::trainedSkills(data);
        EXPECT_EQ(trained.levels, c.levels);
        EXPECT_EQ(trained.skillPoints, c.points);
    }
}

// evaluatePlan uses base plus bonus when the plan has neither an initial mapping nor remap points;
// otherwise it matches evaluatePlanWithRemaps with the plan's mapping and points. Its argument
// order is base then bonus, while evaluatePlanWithRemaps takes bonus, initial mapping, then base.
TEST(PlanEvaluation, APlanFollowsItsOwnMappingsOnlyWhenItHasAny)
{
    const AttributeSet base{20, 20, 20, 20, 20};
    const AttributeSet bonus{1, 1, 1, 1, 1};
    const AttributeSet fast{27, 27, 17, 17, 11};
    records::SkillPlan plan;
    plan.entries = {step(A, 1), step(B, 1)};
    records::SkillPlan mapped = plan;
    mapped.initialMapping = fast;
    records::SkillPlan remapped = plan;
    remapped.remapPoints = {{QUuid::createUuid(), plan.entries[1].id, fast, true}};

    const struct {
        const char *why;
        records::SkillPlan plan;
        std::vector<records::PlanEvaluatedEntry> rows;
    } cases[] = {
        {"no mappings: base plus bonus throughout", plan,
         planning::evaluatePlanEntries(plan.entries, {}, {}, attributesOfA, {}, base + bonus)},
        {"an initial mapping", mapped,
         planning::evaluatePlanWithRemaps(plan.entries, {}, {}, attributesOfA, {}, bonus, fast, base, {})},
        {"a remap point", remapped,
         planning::evaluatePlanWithRemaps(plan.entries, {}, {}, attributesOfA, {}, bonus, std::nullopt, base,
                                          remapped.remapPoints)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(planning::evaluatePlan(c.plan, {}, {}, attributesOfA, {}, base, bonus), c.rows);
    }
    // The initial mapping stands in for the base: A (164/165) trains faster under it.
    EXPECT_LT(planning::evaluatePlan(mapped, {}, {}, attributesOfA, {}, base, bonus)[0].seconds,
              planning::evaluatePlan(plan, {}, {}, attributesOfA, {}, base, bonus)[0].seconds);
}

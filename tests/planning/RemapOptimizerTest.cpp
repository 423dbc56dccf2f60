/*
 * Tests MultiSegmentRemapOptimizer, which orders a plan's steps, splits them into segments each
 * trained under one attribute mapping, and decides which segments start with a bonus remap or a
 * yearly one. Beside the optimiser the file writes out a slow reference: it builds every legal
 * mapping by brute force, tries every segmentation up to MaxExhaustiveSegments segments and a
 * least-sum table cut beyond that, applies the remap and acceptance rules literally, and finally
 * maps segment bounds back onto the full step list. Random plans and settings drawn from fixed
 * seeds go through both, and the results are compared field by field. expectInvariants checks any
 * result against the plan's own evaluation with remap points. Smaller tests pin the mapping
 * enumeration, the best-mapping search, the yearly remap count, the training order and stopping on
 * request.
 */
#include "planning/RemapOptimizer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <stop_token>

#include <gtest/gtest.h>

// Named, so that these names cannot meet another test file's in one unity batch.
namespace remap_optimizer_test {

using planning::AttributeSet;
using planning::MultiSegmentResult;
using planning::PlanSegment;
using planning::PrecedingRemap;
using planning::SkillPlanEntry;
using Optimizer = planning::MultiSegmentRemapOptimizer;

namespace {

// Inf is the time of a range that no mapping can train; Day converts the day counts in the rules
// (30, 300 and 365 days) to seconds.
constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double Day = 86400;

// A plan step with a fresh ID, so repeated steps of one skill and level stay distinct.
SkillPlanEntry step(qint64 typeID, qint64 level)
{
    return {QUuid::createUuid(), typeID, level};
}

// The lookups the optimiser reads, keyed by skill type ID; a test fills only the ones it needs.
struct Tables
{
    planning::LevelTable trained;
    planning::SkillPointTable sp;
    planning::SkillAttributeTable attributes;
    planning::RankTable ranks;
    planning::PrerequisiteTable prerequisites;
};

struct Settings
{
    AttributeSet bonus;
    // 20 + 20 + 20 + 19 + 20 = 99, a legal mapping.
    AttributeSet current{20, 20, 20, 19, 20};
    qint64 bonusRemaps = 0;
    // threshold is the seconds of saving each extra bonus remap must buy; annualIn is the seconds
    // until the yearly remap is available, a negative value meaning available now.
    double threshold = 0;
    double annualIn = 0;
};

// Passes the settings in the optimiser's argument order, without a stop token.
std::optional<MultiSegmentResult> run(const std::vector<SkillPlanEntry> &steps, const Tables &t, const Settings &s)
{
    return Optimizer::optimize(steps, t.trained, t.sp, s.bonus, t.attributes, t.ranks, t.prerequisites, s.current,
                               s.bonusRemaps, s.threshold, s.annualIn);
}

// --- the reference: every segmentation, every legal mapping, no pruning ----------

// The legal mappings by brute force over all 11^5 extra-point tuples.
std::vector<AttributeSet> bruteMappings()
{
    // Each attribute is 17 plus 0 to 10 extra points, with the extras summing to 14, so every
    // mapping sums to 99 and lies within 17–27; the loop nesting puts charisma outermost, the
    // order allMappings must match.
    std::vector<AttributeSet> all;
    for (int c = 0; c <= 10; ++c)
        for (int i = 0; i <= 10; ++i)
            for (int m = 0; m <= 10; ++m)
                for (int p = 0; p <= 10; ++p)
                    for (int w = 0; w <= 10; ++w)
                        if (c + i + m + p + w == 14)
                            all.push_back({17 + c, 17 + i, 17 + m, 17 + p, 17 + w});
    return all;
}

// The first mapping of least time for a range, trying every mapping in full.
std::pair<AttributeSet, double> referenceBest(qint64 start, qint64 end, const std::vector<qint64> &sp,
                                              const std::vector<Optimizer::AttrPair> &pairs,
                                              const AttributeSet &bonus)
{
    // Built once and shared by every call.
    static const std::vector<AttributeSet> mappings = bruteMappings();
    // Starting at Inf lets the first finite time win; the strict < below keeps the earliest
    // mapping among equal times, and if no mapping gives a finite time the result stays
    // FallbackMapping with Inf.
    std::pair<AttributeSet, double> best{Optimizer::FallbackMapping, Inf};
    bool any = false;
    for (qint64 i = start; i < end; ++i)
        any = any || sp[static_cast<std::size_t>(i)] > 0;
    // A range without skill points costs nothing and takes FallbackMapping, with no mapping tried.
    if (!any)
        return {Optimizer::FallbackMapping, 0.0};
    for (const auto &mapping : mappings) {
        // The bonus is added to each attribute of the mapping before the time is computed.
        const double seconds = Optimizer::segmentSeconds(start, end, sp, pairs, mapping + bonus);
        if (seconds < best.second)
            best = {mapping, seconds};
    }
    return best;
}

// One way of assigning remaps to a segment list: its total time and how many remaps of each kind
// it spends.
struct ReferenceCandidate
{
    std::vector<PlanSegment> segments;
    qint64 bonusUsed = 0;
    qint64 annualUsed = 0;
    double cost = 0;
};

// The remap rules, written out again for the reference.
std::optional<ReferenceCandidate> referenceAssign(const std::vector<PlanSegment> &list, qint64 bonus, qint64 annual,
                                                  const AttributeSet &current, double reference, double firstAt)
{
    ReferenceCandidate c;
    for (const auto &s : list)
        c.cost += s.totalSeconds;
    // A list that beats the reference by at least 30 days lets any segment take a yearly remap,
    // whatever its length.
    const bool bigSaving = reference - c.cost >= 30 * Day;
    std::optional<double> lastAnnual;
    double elapsed = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        PlanSegment s = list[i];
        if (i > 0 && s.mapping == list[i - 1].mapping)
            return std::nullopt; // a remap that changes nothing
        // For example, a 200-day segment may take a yearly remap only under bigSaving.
        const bool longEnough = s.totalSeconds >= 300 * Day || bigSaving;
        if (i == 0 && s.mapping == current) {
            s.precedingRemap = PrecedingRemap::None;
        } else if (bonus > 0) {
            --bonus;
            ++c.bonusUsed;
            s.precedingRemap = PrecedingRemap::Bonus;
        } else {
            bool allowed = false;
            // The first segment can start with a yearly remap only if it is available now; the
            // first yearly remap after that needs firstAt to have passed, and each later one 365
            // days since the last.
            if (i == 0)
                allowed = firstAt <= 0;
            else if (!lastAnnual)
                allowed = elapsed >= firstAt;
            else
                allowed = elapsed - *lastAnnual >= 365 * Day;
            if (annual <= 0 || !allowed || !longEnough)
                return std::nullopt;
            --annual;
            ++c.annualUsed;
            // elapsed is the time at the start of this segment, before its own time is added.
            lastAnnual = elapsed;
            s.precedingRemap = PrecedingRemap::Annual;
        }
        elapsed += s.totalSeconds;
        c.segments.push_back(s);
    }
    return c;
}

// The reference on the steps that add skill points only; segment positions count
// those steps.
MultiSegmentResult referenceOverSteps(const std::vector<SkillPlanEntry> &steps, const Tables &t, const Settings &s)
{
    MultiSegmentResult result;
    // The optimiser's own order is used, so the comparison covers only segmentation, mappings and
    // remaps.
    result.reorderedEntries = Optimizer::orderEntries(steps, t.trained, t.attributes, t.ranks, t.prerequisites);
    const auto all = Optimizer::stepSkillPoints(result.reorderedEntries, t.trained, t.sp, t.ranks);
    std::vector<qint64> sp;
    std::vector<Optimizer::AttrPair> pairs;
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Steps that add no skill points are left out; segment positions below count only the kept
        // steps.
        if (all[i] <= 0)
            continue;
        const auto typeID = result.reorderedEntries[i].typeID;
        sp.push_back(all[i]);
        // pairs runs in step with sp, one attribute pair per kept step.
        pairs.push_back({t.attributes.value(typeID).primary, t.attributes.value(typeID).secondary});
    }
    const auto n = static_cast<qint64>(sp.size());

    if (sp.empty()) {
        // Nothing to train: one zero-time segment over every step, at the current mapping.
        result.segments = {{0, static_cast<qint64>(steps.size()), s.current, 0.0, PrecedingRemap::None}};
        result.firstSegmentMatchesCurrentMapping = true;
        return result;
    }
    // Each range's best mapping over every mapping, once per range.
    std::map<std::pair<qint64, qint64>, std::pair<AttributeSet, double>> bestOf;
    const auto best = [&](qint64 start, qint64 end) {
        const auto key = std::make_pair(start, end);
        if (!bestOf.contains(key))
            bestOf[key] = referenceBest(start, end, sp, pairs, s.bonus);
        return bestOf[key];
    };
    // The best single mapping over the whole plan, which sets the horizon for yearly remaps.
    const double baseline = best(0, n).second;
    result.baselineSingleMappingSeconds = baseline;
    const double firstAt = s.annualIn >= 0 ? s.annualIn : 0;
    // One yearly remap at firstAt and one more per 365 days within the baseline; for example a
    // baseline of 400 days with firstAt 0 gives floor(400 / 365) + 1 = 2, and none at all when
    // firstAt is past the baseline.
    const qint64 annual = firstAt > baseline ? 0 : static_cast<qint64>(std::floor((baseline - firstAt) / (365 * Day))) + 1;
    const qint64 bonus = std::max<qint64>(0, s.bonusRemaps);
    // k segments need k − 1 remaps, or k if the first one is remapped, so at most annual + bonus +
    // 1 segments, and never more than the kept steps.
    const qint64 maxK = std::min(annual + 1 + bonus, n);
    // Training the whole plan at the current mapping with no remap, the first cost a candidate
    // must beat.
    const double currentSeconds = Optimizer::segmentSeconds(0, n, sp, pairs, s.current + s.bonus);

    std::optional<ReferenceCandidate> accepted;
    for (qint64 k = 1; k <= maxK; ++k) {
        // The 30-day saving is measured against the best list accepted so far, or else against no
        // remap at all.
        const double ref = accepted ? accepted->cost : currentSeconds;
        std::optional<ReferenceCandidate> bestOfK;
        // Up to four segments every boundary list in ascending lexicographic order;
        // beyond, only the least-sum cut, the first among equal sums at every end.
        std::vector<std::vector<qint64>> cuts;
        if (k <= Optimizer::MaxExhaustiveSegments) {
            // bounds holds the segment starts, the first always 0; extend adds each next start
            // above the last while leaving one step for every segment still to come, so n = 3 and
            // k = 2 give {0, 1} and then {0, 2}.
            std::vector<qint64> bounds{0};
            const auto extend = [&](const auto &self) -> void {
                if (static_cast<qint64>(bounds.size()) == k) {
                    cuts.push_back(bounds);
                    return;
                }
                for (qint64 b = bounds.back() + 1; b <= n - (k - static_cast<qint64>(bounds.size())); ++b) {
                    bounds.push_back(b);
                    self(self);
                    bounds.pop_back();
                }
            };
            extend(extend);
        } else {
            // least[c][j] is the least summed time for the first j steps in c segments, paired
            // with the start of the last one; the strict < keeps the smallest start among equal
            // sums.
            std::vector<std::vector<std::pair<double, qint64>>> least(
                static_cast<std::size_t>(k + 1), std::vector<std::pair<double, qint64>>(n + 1, {Inf, -1}));
            least[0][0] = {0.0, -1};
            for (qint64 c = 1; c <= k; ++c)
                for (qint64 j = c; j <= n; ++j)
                    for (qint64 i = c - 1; i < j; ++i) {
                        const double cost = least[c - 1][i].first + best(i, j).second;
                        if (cost < least[c][j].first)
                            least[c][j] = {cost, i};
                    }
            // Inf here means no cut into k segments has a finite time.
            if (least[k][n].first != Inf) {
                std::vector<qint64> bounds{n};
                for (qint64 c = k; c >= 1; --c)
                    bounds.insert(bounds.begin(), least[c][bounds.front()].second);
                bounds.pop_back();
                cuts.push_back(bounds);
            }
        }
        for (const auto &bounds : cuts) {
            std::vector<PlanSegment> list;
            for (std::size_t i = 0; i < bounds.size(); ++i) {
                const qint64 end = i + 1 < bounds.size() ? bounds[i + 1] : n;
                const auto [mapping, seconds] = best(bounds[i], end);
                // Each segment takes the best mapping of its own range.
                list.push_back({bounds[i], end, mapping, seconds, PrecedingRemap::None});
            }
            auto first = referenceAssign(list, bonus, annual, s.current, ref, firstAt);
            std::optional<ReferenceCandidate> chosen = first;
            // Also tries keeping the current mapping for the first segment, which can save a
            // remap: that choice wins when it costs less than threshold seconds more, otherwise
            // the cheaper one wins, and an exact tie goes to the best mapping.
            if (list[0].mapping != s.current) {
                auto altList = list;
                altList[0].mapping = s.current;
                altList[0].totalSeconds =
                    Optimizer::segmentSeconds(list[0].startIndex, list[0].endIndex, sp, pairs, s.current + s.bonus);
                auto alternative = referenceAssign(altList, bonus, annual, s.current, ref, firstAt);
                if (alternative && first)
                    chosen = alternative->cost - first->cost < s.threshold ? alternative
                        : alternative->cost >= first->cost               ? first
                                                                         : alternative;
                else if (alternative)
                    chosen = alternative;
            }
            // The strict > keeps the earliest cut among equal costs.
            if (chosen && (!bestOfK || bestOfK->cost > chosen->cost))
                bestOfK = chosen;
        }
        if (!bestOfK)
            continue;
        const qint64 incumbentBonus = accepted ? accepted->bonusUsed : 0;
        const double incumbentCost = accepted ? accepted->cost : currentSeconds;
        // Each bonus remap beyond what the incumbent spends must save threshold seconds on
        // average; in Scenarios, 40,000 s saved against a one-day threshold is turned down.
        const qint64 extra = bestOfK->bonusUsed - incumbentBonus;
        if (extra > 0 && (incumbentCost - bestOfK->cost) / static_cast<double>(extra) < s.threshold)
            continue;
        // A larger segment count replaces the incumbent only if strictly cheaper.
        if (!accepted || bestOfK->cost < accepted->cost)
            accepted = bestOfK;
    }
    // No candidate passed: the whole plan at the current mapping, no remap.
    if (!accepted) {
        result.segments = {{0, n, s.current, currentSeconds, PrecedingRemap::None}};
        result.totalSeconds = currentSeconds;
        result.firstSegmentMatchesCurrentMapping = true;
        return result;
    }
    result.segments = accepted->segments;
    result.totalSeconds = accepted->cost;
    // The first segment matches the current mapping exactly when no remap precedes it.
    result.firstSegmentMatchesCurrentMapping = accepted->segments[0].precedingRemap == PrecedingRemap::None;
    result.bonusRemapsConsumed = accepted->bonusUsed;
    result.annualRemapsConsumed = accepted->annualUsed;
    return result;
}

// The optimiser's result computed the slow way on the order the optimiser fixes:
// the steps that add nothing left out; for every segment count, every segmentation
// in ascending boundary order (beyond four segments the least-sum one), each
// segment at its best mapping found over all 2,885 mappings, the start choice,
// the remap rules and the acceptance rule applied literally; the steps left out
// then put back at the start of the segment after them.
MultiSegmentResult reference(const std::vector<SkillPlanEntry> &steps, const Tables &t, const Settings &s)
{
    // Segment positions here count only the kept steps, and the loop below turns them into
    // positions in the full order.
    MultiSegmentResult result = referenceOverSteps(steps, t, s);
    const auto all = Optimizer::stepSkillPoints(result.reorderedEntries, t.trained, t.sp, t.ranks);
    std::vector<qint64> kept;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i] > 0)
            kept.push_back(static_cast<qint64>(i));
    }
    const auto n = static_cast<qint64>(kept.size());
    for (PlanSegment &segment : result.segments) {
        // With no kept steps the single segment already spans every step.
        if (kept.empty())
            break;
        // A segment starting at kept position p > 0 starts just after kept step p − 1, so left-out
        // steps join the segment after them; with kept = {1, 3} over 5 steps, segments [0, 1) and
        // [1, 2) become [0, 2) and [2, 5).
        segment.startIndex = segment.startIndex == 0 ? 0 : kept[static_cast<std::size_t>(segment.startIndex - 1)] + 1;
        segment.endIndex = segment.endIndex == n ? static_cast<qint64>(all.size())
                                                 : kept[static_cast<std::size_t>(segment.endIndex - 1)] + 1;
    }
    return result;
}

// A random plan of a few skills with random attribute pairs, ranks, trained levels
// and requirements among themselves (acyclic: a skill only needs lower IDs).
struct RandomPlan
{
    std::vector<SkillPlanEntry> steps;
    Tables tables;
};

// Picks are inclusive at both ends; the five IDs 164–168 select charisma through willpower, as
// BestMappingOfARange shows.
RandomPlan randomPlan(std::mt19937_64 &random, int maxSteps)
{
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    RandomPlan plan;
    const int skills = pick(1, 6);
    for (int s = 0; s < skills; ++s) {
        const qint64 id = 1000 + s;
        const qint64 primary = 164 + pick(0, 4);
        qint64 secondary = 164 + pick(0, 4);
        // About one skill in ten gets a secondary that selects no attribute.
        if (pick(0, 9) == 0)
            secondary = 0; // an ID that selects no attribute
        plan.tables.attributes.insert(id, {primary, secondary});
        plan.tables.ranks.insert(id, pick(1, 16));
        // Some skills start partly trained or with skill points already gained, so some steps add
        // fewer points or none.
        if (pick(0, 2) == 0)
            plan.tables.trained.insert(id, pick(0, 3));
        if (pick(0, 3) == 0)
            plan.tables.sp.insert(id, pick(0, 300000));
        // Only lower IDs can be required, which keeps requirements acyclic.
        if (s > 0 && pick(0, 2) == 0)
            plan.tables.prerequisites.insert(id, {{1000 + pick(0, s - 1), pick(1, 5)}});
    }
    const int n = pick(1, maxSteps);
    // Steps may repeat, skip levels or already be trained.
    for (int i = 0; i < n; ++i)
        plan.steps.push_back(step(1000 + pick(0, skills - 1), pick(1, 5)));
    return plan;
}

// Checks rules every result must keep, whatever the reference would find, and that the plan's own
// evaluation reproduces the total.
void expectInvariants(const MultiSegmentResult &r, const std::vector<SkillPlanEntry> &steps, const Tables &t,
                      const Settings &s)
{
    ASSERT_FALSE(r.segments.empty());
    EXPECT_EQ(r.segments.front().startIndex, 0);
    EXPECT_EQ(r.segments.back().endIndex, static_cast<qint64>(steps.size()));
    double sum = 0;
    double elapsed = 0;
    std::optional<double> lastAnnual;
    qint64 bonusCount = 0;
    for (std::size_t i = 0; i < r.segments.size(); ++i) {
        const PlanSegment &seg = r.segments[i];
        EXPECT_LT(seg.startIndex, seg.endIndex);
        if (i > 0) {
            EXPECT_EQ(seg.startIndex, r.segments[i - 1].endIndex);
            EXPECT_NE(seg.precedingRemap, PrecedingRemap::None) << "only the first segment goes without a remap";
        }
        if (seg.precedingRemap == PrecedingRemap::None) {
            // A segment without a remap keeps the current mapping; a remapped one must be a legal
            // mapping summing to 99 with every attribute in 17–27.
            EXPECT_EQ(seg.mapping, s.current);
        } else {
            EXPECT_EQ(seg.mapping.sum(), 99);
            for (const qint64 v : {seg.mapping.charisma, seg.mapping.intelligence, seg.mapping.memory,
                                   seg.mapping.perception, seg.mapping.willpower}) {
                EXPECT_GE(v, 17);
                EXPECT_LE(v, 27);
            }
        }
        if (seg.precedingRemap == PrecedingRemap::Bonus)
            ++bonusCount;
        if (seg.precedingRemap == PrecedingRemap::Annual) {
            // The same availability rules the reference applies: the first yearly remap waits for
            // annualIn, and each later one 365 days after the last.
            if (lastAnnual)
                EXPECT_GE(elapsed - *lastAnnual, 365 * Day);
            else
                EXPECT_GE(elapsed, std::max(0.0, s.annualIn));
            lastAnnual = elapsed;
        }
        sum += seg.totalSeconds;
        elapsed += seg.totalSeconds;
    }
    for (std::size_t i = 1; i < r.segments.size(); ++i)
        EXPECT_NE(r.segments[i].mapping, r.segments[i - 1].mapping) << "a remap that changes nothing, before " << i;
    EXPECT_EQ(bonusCount, r.bonusRemapsConsumed);
    EXPECT_LE(r.bonusRemapsConsumed, std::max<qint64>(0, s.bonusRemaps));
    // A relative tolerance, since sums of large times can differ in their last bits.
    EXPECT_NEAR(sum, r.totalSeconds, 1e-9 * std::max(1.0, sum));
    auto sorted = [](std::vector<SkillPlanEntry> v) {
        // Sorted by ID, so the check is that the result is a permutation of the plan's steps.
        std::sort(v.begin(), v.end(), [](const auto &a, const auto &b) { return a.id < b.id; });
        return v;
    };
    EXPECT_EQ(sorted(r.reorderedEntries), sorted(steps)) << "the same steps, reordered";

    // Applied to the plan (the order, an initial mapping, a remap point before each
    // later segment), the plan's own evaluation gives the proposal's time.
    std::optional<AttributeSet> initial;
    // An initial mapping is given only when the first segment was remapped; otherwise evaluation
    // starts from the current one.
    if (r.segments.front().precedingRemap != PrecedingRemap::None)
        initial = r.segments.front().mapping;
    std::vector<records::PlanRemapPoint> points;
    for (std::size_t i = 1; i < r.segments.size(); ++i) {
        // Each later segment's remap point sits at that segment's first step and records whether
        // it spends a bonus remap.
        points.push_back({QUuid::createUuid(),
                          r.reorderedEntries[static_cast<std::size_t>(r.segments[i].startIndex)].id,
                          r.segments[i].mapping, r.segments[i].precedingRemap == PrecedingRemap::Bonus});
    }
    const double evaluated = planning::totalSeconds(planning::evaluatePlanWithRemaps(
        r.reorderedEntries, t.trained, t.sp, t.attributes, t.ranks, s.bonus, initial, s.current, points));
    EXPECT_NEAR(evaluated, r.totalSeconds, 1e-9 * std::max(1.0, r.totalSeconds));
}

// Exact equality, doubles included: the optimiser must match the reference to the bit.
void expectSameResult(const MultiSegmentResult &r, const MultiSegmentResult &expected)
{
    EXPECT_EQ(r.reorderedEntries, expected.reorderedEntries);
    EXPECT_EQ(r.segments, expected.segments);
    EXPECT_EQ(r.totalSeconds, expected.totalSeconds);
    EXPECT_EQ(r.baselineSingleMappingSeconds, expected.baselineSingleMappingSeconds);
    EXPECT_EQ(r.firstSegmentMatchesCurrentMapping, expected.firstSegmentMatchesCurrentMapping);
    EXPECT_EQ(r.bonusRemapsConsumed, expected.bonusRemapsConsumed);
    EXPECT_EQ(r.annualRemapsConsumed, expected.annualRemapsConsumed);
}

// Random settings for a random plan, whose skills it slows down so that plans span
// years and the yearly remaps come into play.
Settings randomSettings(std::mt19937_64 &random, RandomPlan &plan, int leastBonusRemaps, int mostBonusRemaps)
{
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    Settings s;
    // Five values in 17–23, whose sum need not be 99; half of the draws replace them with a legal
    // mapping from allMappings.
    s.current = {17 + pick(0, 6), 17 + pick(0, 6), 17 + pick(0, 6), 17 + pick(0, 6), 17 + pick(0, 6)};
    if (pick(0, 1))
        s.current = Optimizer::allMappings()[static_cast<std::size_t>(pick(0, 2884))];
    s.bonus = planning::AttributeSet{pick(0, 5), pick(0, 5), pick(0, 5), pick(0, 5), pick(0, 5)};
    s.bonusRemaps = pick(leastBonusRemaps, mostBonusRemaps);
    // A third of the time no threshold, otherwise 0 to 10 days in quarter-day steps.
    s.threshold = pick(0, 2) == 0 ? 0 : pick(0, 40) * Day / 4;
    // A third of the time available now (−5), otherwise a quarter of the rest effectively never
    // (1e12 s) and the others within 0–400 days.
    s.annualIn = pick(0, 2) == 0 ? -5 : pick(0, 3) == 0 ? 1e12 : pick(0, 400) * Day;
    // About a third of the skills keep their rank; the others become 60 times slower.
    for (auto it = plan.tables.ranks.begin(); it != plan.tables.ranks.end(); ++it)
        it.value() *= pick(1, 3) == 1 ? 1 : 60;
    return s;
}

} // namespace

TEST(RemapOptimizer, TheLegalMappingsInEnumerationOrder)
{
    // Same contents and the same order, so an index into allMappings names the same mapping as in
    // the brute force.
    EXPECT_EQ(Optimizer::allMappings(), bruteMappings()) << "2,885 mappings, charisma's points outermost";
    EXPECT_EQ(Optimizer::allMappings().size(), 2885u);
}

TEST(RemapOptimizer, BestMappingOfARange)
{
    // Each case is one skill of 100,000 points; the best mapping puts 27 in the primary and the 4
    // points left in the secondary.
    const struct {
        const char *why;
        Optimizer::AttrPair pair;
        AttributeSet best;
    } cases[] = {
        {"intelligence then memory", {165, 166}, {17, 27, 21, 17, 17}},
        {"a secondary that selects nothing: the spare points to willpower", {165, 0}, {17, 27, 17, 17, 21}},
        {"perception then willpower", {167, 168}, {17, 17, 17, 27, 21}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const std::vector<qint64> sp{100000};
        const std::vector<Optimizer::AttrPair> pairs{c.pair};
        const auto best = Optimizer::bestMapping(0, 1, sp, pairs, {});
        EXPECT_EQ(best.first, c.best);
        EXPECT_EQ(best, referenceBest(0, 1, sp, pairs, {}));
    }
    // A range with no skill points takes the fallback at zero time.
    const auto empty = Optimizer::bestMapping(0, 1, {0}, {{165, 166}}, {});
    EXPECT_EQ(empty.first, Optimizer::FallbackMapping);
    EXPECT_EQ(empty.second, 0);
    // A pair that selects no attribute gives no mapping a finite time.
    const auto none = Optimizer::bestMapping(0, 1, {500}, {{0, 0}}, {});
    EXPECT_EQ(none.first, Optimizer::FallbackMapping);
    EXPECT_EQ(none.second, Inf);

    // Mixed ranges and a bonus: the search with its shortcuts finds what trying every
    // mapping in full finds, to the bit.
    std::mt19937_64 random(7);
    for (int round = 0; round < 200; ++round) {
        std::vector<qint64> sp;
        std::vector<Optimizer::AttrPair> pairs;
        const int n = 1 + static_cast<int>(random() % 12);
        for (int i = 0; i < n; ++i) {
            sp.push_back(static_cast<qint64>(random() % 500000));
            // The secondary range reaches 169, one past willpower's 164–168.
            pairs.push_back({164 + static_cast<qint64>(random() % 5), 164 + static_cast<qint64>(random() % 6)});
        }
        const AttributeSet bonus{qint64(random() % 4), qint64(random() % 4), 0, qint64(random() % 4), 3};
        EXPECT_EQ(Optimizer::bestMapping(0, n, sp, pairs, bonus), referenceBest(0, n, sp, pairs, bonus));
    }
}

TEST(RemapOptimizer, BestMappingAtTheEdges)
{
    // 2^52, close to where doubles stop holding every integer exactly.
    constexpr qint64 Huge = qint64{1} << 52;
    const struct {
        const char *why;
        std::vector<Optimizer::AttrPair> pairs;
        std::vector<qint64> sp;
        AttributeSet bonus;
    } cases[] = {
        {"one attribute read twice: the spare points tie, willpower's way first", {{165, 165}}, {90000}, {}},
        {"a primary that selects nothing", {{0, 166}, {167, 168}}, {50000, 40000}, {}},
        {"equal pairs on two attributes", {{165, 0}, {166, 0}, {164, 168}}, {70000, 70000, 3}, {}},
        {"rates at or below 0 for some mappings", {{165, 166}, {167, 167}}, {80000, 20000}, {0, -28, 0, -20, 0}},
        {"no mapping with a positive rate", {{165, 166}}, {80000}, {-30, -30, -30, -30, -30}},
        {"bonuses at the edge of exact rates", {{164, 165}, {168, 164}}, {60000, 30000},
         {(qint64{1} << 50) - 1, -(qint64{1} << 50) + 1, 0, 0, 5}},
        {"bonuses beyond exact rates: the spare points tie", {{164, 165}, {165, 164}, {166, 0}}, {60000, 60000, 1},
         {Huge, Huge, 0, 3, -Huge}},
        {"every pair, from one skill point to a great many",
         {{164, 165}, {165, 166}, {166, 167}, {167, 168}, {168, 164}, {165, 164}, {166, 165}, {167, 166}, {168, 167},
          {164, 168}, {164, 164}, {166, 166}, {164, 0}, {0, 168}},
         {1, 250000, 1'000'000'000'000'000, 7, 250001, 3000, 64, 90000, 90000, 5, 100, 1'000'000, 2, 40000},
         {2, 0, 4, 1, 3}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const auto n = static_cast<qint64>(c.sp.size());
        EXPECT_EQ(Optimizer::bestMapping(0, n, c.sp, c.pairs, c.bonus), referenceBest(0, n, c.sp, c.pairs, c.bonus));
    }
    // With the primary read twice, the 4 spare points go to willpower.
    EXPECT_EQ(Optimizer::bestMapping(0, 1, {90000}, {{165, 165}}, {}).first, (AttributeSet{17, 27, 17, 17, 21}));
    EXPECT_EQ(Optimizer::bestMapping(0, 1, {80000}, {{165, 166}}, {-30, -30, -30, -30, -30}),
              std::make_pair(Optimizer::FallbackMapping, Inf));
}

TEST(RemapOptimizer, YearlyRemapsWithinAHorizon)
{
    // annualRemapCount takes a horizon and the time until the first yearly remap, and counts as
    // the reference does: 100 days from now gives 1; 365 days gives 2, since a remap exactly at
    // the horizon counts; first availability past the horizon gives 0.
    EXPECT_EQ(Optimizer::annualRemapCount(100 * Day, 0), 1);
    EXPECT_EQ(Optimizer::annualRemapCount(400 * Day, 0), 2);
    EXPECT_EQ(Optimizer::annualRemapCount(100 * Day, 200 * Day), 0);
    EXPECT_EQ(Optimizer::annualRemapCount(365 * Day, 0), 2);
    EXPECT_GT(Optimizer::annualRemapCount(1e300, 0), 0) << "saturates instead of overflowing";
}

TEST(RemapOptimizer, TrainingOrder)
{
    constexpr qint64 A = 1, B = 2, X = 10, Y = 11, Z = 12;
    const auto ids = [](const std::vector<SkillPlanEntry> &order) {
        std::vector<std::pair<qint64, qint64>> out;
        for (const auto &e : order)
            out.emplace_back(e.typeID, e.level);
        return out;
    };
    using Steps = std::vector<std::pair<qint64, qint64>>;
    const auto plan = [](const Steps &steps) {
        std::vector<SkillPlanEntry> out;
        for (const auto &[t, l] : steps)
            out.push_back(step(t, l));
        return out;
    };
    {
        SCOPED_TRACE("the level below comes first unless trained");
        Tables t;
        t.trained = {{A, 1}};
        // With level 1 trained, A 3 must wait for the planned A 2.
        EXPECT_EQ(ids(Optimizer::orderEntries(plan({{A, 3}, {A, 2}}), t.trained, {}, {}, {})), (Steps{{A, 2}, {A, 3}}));
        t.trained = {{A, 2}};
        // With level 2 trained, A 3 is ready at once and plan order stands.
        EXPECT_EQ(ids(Optimizer::orderEntries(plan({{A, 3}, {A, 2}}), t.trained, {}, {}, {})), (Steps{{A, 3}, {A, 2}}));
    }
    {
        SCOPED_TRACE("a requirement the plan does not reach adds no dependency");
        const planning::PrerequisiteTable needs{{A, {{B, 3}}}};
        const planning::SkillAttributeTable attributes{{A, {164, 165}}, {B, {166, 167}}};
        const planning::RankTable ranks{{B, 16}};
        // A needs B 3, which the plan never reaches, so A has no planned step to wait for.
        EXPECT_EQ(ids(Optimizer::orderEntries(plan({{A, 1}, {B, 1}, {B, 2}}), {}, attributes, ranks, needs)),
                  (Steps{{B, 1}, {B, 2}, {A, 1}}))
            << "B's group outweighs A's, and A needs nothing planned";
        EXPECT_EQ(ids(Optimizer::orderEntries(plan({{A, 1}, {B, 2}, {B, 4}, {B, 3}}), {{B, 1}}, attributes, {},
                                              needs)),
                  (Steps{{B, 2}, {B, 3}, {B, 4}, {A, 1}}))
            << "A waits for B 3; then B's group goes on while it has a ready step";
    }
    {
        SCOPED_TRACE("the heaviest group first, then plan order within a group");
        const planning::SkillAttributeTable attributes{{X, {165, 166}}, {Y, {164, 168}}, {Z, {166, 165}}};
        // Level 1 of rank 4 (1000 SP) against rank 20 (5000 SP).
        const planning::RankTable ranks{{X, 4}, {Y, 20}, {Z, 4}};
        // Y's 5000 points outweigh X's and Z's 1000 each; X and Z tie and keep plan order.
        EXPECT_EQ(ids(Optimizer::orderEntries(plan({{X, 1}, {Y, 1}, {Z, 1}}), {}, attributes, ranks, {})),
                  (Steps{{Y, 1}, {X, 1}, {Z, 1}}));
        const planning::SkillAttributeTable sameRank{{X, {165, 166}}, {Y, {164, 168}}, {Z, {165, 166}}};
        const planning::PrerequisiteTable yNeedsX{{Y, {{X, 1}}}};
        // X and Z share a pair and so a group that outweighs Y's; Y needs X, which the group
        // places first.
        EXPECT_EQ(ids(Optimizer::orderEntries(plan({{X, 1}, {Y, 1}, {Z, 1}}), {}, sameRank, {}, yNeedsX)),
                  (Steps{{X, 1}, {Z, 1}, {Y, 1}}))
            << "the group goes on while it has ready steps";
    }
    {
        SCOPED_TRACE("a requirement cycle does not stop the order");
        const planning::PrerequisiteTable cycle{{A, {{B, 1}}}, {B, {{A, 1}}}};
        // Neither step is ever ready, yet both are placed, in plan order.
        EXPECT_EQ(ids(Optimizer::orderEntries(plan({{A, 1}, {B, 1}}), {}, {}, {}, cycle)), (Steps{{A, 1}, {B, 1}}));
    }
}

TEST(RemapOptimizer, Scenarios)
{
    constexpr qint64 S = 20;
    // A skill of rank 400 at level 1: 250 × 400 = 100,000 skill points.
    Tables one;
    one.attributes = {{S, {165, 166}}};
    one.ranks = {{S, 400}};
    const std::vector<SkillPlanEntry> plan{step(S, 1)};
    // 30 = 20 + 20 / 2 at the current mapping and 37.5 = 27 + 21 / 2 at the best; 100,000 points
    // take 200,000 s at 30 a minute and 160,000 s at 37.5.
    Settings s; // current (20, 20, 20, 19, 20): 30 SP/min; the best 37.5 SP/min

    {
        // The yearly remap is available, but 160,000 s is under 300 days and 40,000 s saved is
        // under 30 days.
        SCOPED_TRACE("no bonus remap, the yearly one too short to use");
        const auto r = run(plan, one, s);
        ASSERT_TRUE(r);
        ASSERT_EQ(r->segments.size(), 1u);
        EXPECT_EQ(r->segments[0], (PlanSegment{0, 1, s.current, 200000, PrecedingRemap::None}));
        EXPECT_DOUBLE_EQ(r->totalSeconds, 200000);
        EXPECT_DOUBLE_EQ(r->baselineSingleMappingSeconds, 160000);
        EXPECT_TRUE(r->firstSegmentMatchesCurrentMapping);
    }
    {
        // With no threshold the 40,000 s saved buys the bonus remap.
        SCOPED_TRACE("one bonus remap and no threshold");
        s.bonusRemaps = 1;
        const auto r = run(plan, one, s);
        ASSERT_TRUE(r);
        ASSERT_EQ(r->segments.size(), 1u);
        EXPECT_EQ(r->segments[0], (PlanSegment{0, 1, {17, 27, 21, 17, 17}, 160000, PrecedingRemap::Bonus}));
        EXPECT_EQ(r->bonusRemapsConsumed, 1);
        EXPECT_FALSE(r->firstSegmentMatchesCurrentMapping);
    }
    {
        SCOPED_TRACE("a threshold of a day: 40,000 s saved is not enough");
        s.threshold = Day;
        const auto r = run(plan, one, s);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->segments[0].precedingRemap, PrecedingRemap::None);
        EXPECT_DOUBLE_EQ(r->totalSeconds, 200000);
        EXPECT_EQ(r->bonusRemapsConsumed, 0);
    }
    {
        SCOPED_TRACE("nothing left to train");
        Tables done = one;
        // Level 5 trained: both steps add nothing, giving one zero-time segment over both.
        done.trained = {{S, 5}};
        const auto r = run({step(S, 2), step(S, 5)}, done, s);
        ASSERT_TRUE(r);
        ASSERT_EQ(r->segments.size(), 1u);
        EXPECT_EQ(r->segments[0], (PlanSegment{0, 2, s.current, 0, PrecedingRemap::None}));
        EXPECT_EQ(r->baselineSingleMappingSeconds, 0);
        EXPECT_TRUE(r->firstSegmentMatchesCurrentMapping);
    }
    EXPECT_FALSE(run({}, one, s)) << "no steps";
    // Without attributes no step has a rate, so there is no result at all.
    EXPECT_FALSE(run(plan, Tables{}, s)) << "no attributes known: nothing can train";
}

TEST(RemapOptimizer, YearlyRemapWaitsUntilAvailable)
{
    // 0 bonus remaps, the yearly remap in 10 days, a plan of 500 days at baseline:
    // two yearly remaps fall within it, so three segments are tried; none may start
    // with the yearly remap, and the first one comes after 10 days of training.
    Tables t;
    const std::vector<std::pair<qint64, Optimizer::AttrPair>> skills{
        {1, {165, 166}}, {2, {167, 168}}, {3, {164, 168}}, {4, {165, 166}}};
    std::vector<SkillPlanEntry> plan;
    for (const auto &[id, pair] : skills) {
        t.attributes.insert(id, {pair.primary, pair.secondary});
        // Rank 700 from level 3 to 4 for each of four skills, enough for a baseline above 400
        // days.
        t.ranks.insert(id, 700);
        t.trained.insert(id, 3);
        plan.push_back(step(id, 4));
    }
    Settings s;
    s.annualIn = 10 * Day;
    const auto r = run(plan, t, s);
    ASSERT_TRUE(r);
    EXPECT_GT(r->baselineSingleMappingSeconds, 400 * Day);
    EXPECT_EQ(r->segments.front().precedingRemap, PrecedingRemap::None);
    EXPECT_EQ(r->bonusRemapsConsumed, 0);
    EXPECT_GE(r->annualRemapsConsumed, 1);
    expectInvariants(*r, plan, t, s);
}

TEST(RemapOptimizer, NoRemapToTheMappingInForce)
{
    // Plans of one skill, found among random ones, where two segments under one
    // mapping summed a few ulps below the whole: the optimiser spent a remap that
    // changed nothing on that rounding, with or without a bonus threshold.
    struct Skill
    {
        Optimizer::AttrPair pair;
        qint64 rank = 1;
        std::optional<qint64> trained;
        std::optional<qint64> sp;
    };
    constexpr qint64 S = 1000;
    const struct {
        const char *why;
        std::vector<qint64> levels; // of S, in plan order
        Skill skill;
        Settings settings;
        AttributeSet mapping; // the one segment's
        PrecedingRemap remap;
    } cases[] = {
        {"two bonus remaps, no threshold", {5, 4}, {{168, 167}, 16, std::nullopt, std::nullopt}, {{3, 1, 0, 0, 1}, {22, 23, 23, 20, 19}, 2, 0, 291 * Day},
         {17, 17, 17, 21, 27}, PrecedingRemap::Bonus},
        {"a bonus remap, then the yearly one", {4, 3, 1}, {{168, 167}, 780, 2, 90760},
         {{0, 0, 2, 2, 0}, {19, 19, 20, 22, 19}, 1, 0.75 * Day, -5}, {17, 17, 17, 21, 27}, PrecedingRemap::Bonus},
        {"a threshold of 7.5 days, the yearly remap in 286 days", {2, 5, 1, 4}, {{165, 164}, 600, 2, std::nullopt},
         {{1, 4, 2, 0, 3}, {23, 21, 20, 18, 17}, 1, 7.5 * Day, 286 * Day}, {21, 27, 17, 17, 17},
         PrecedingRemap::Bonus},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        Tables t;
        t.attributes.insert(S, {c.skill.pair.primary, c.skill.pair.secondary});
        t.ranks.insert(S, c.skill.rank);
        if (c.skill.trained)
            t.trained.insert(S, *c.skill.trained);
        if (c.skill.sp)
            t.sp.insert(S, *c.skill.sp);
        std::vector<SkillPlanEntry> plan;
        for (const qint64 level : c.levels)
            plan.push_back(step(S, level));
        const auto r = run(plan, t, c.settings);
        ASSERT_TRUE(r);
        // One mapping over the whole plan, so one remap at most.
        EXPECT_EQ(r->segments.size(), 1u) << "one mapping throughout, one remap at the start";
        EXPECT_EQ(r->segments[0].mapping, c.mapping);
        EXPECT_EQ(r->segments[0].precedingRemap, c.remap);
        EXPECT_EQ(r->bonusRemapsConsumed + r->annualRemapsConsumed, 1);
        // Exactly equal: a single segment at the best mapping is the baseline itself.
        EXPECT_EQ(r->totalSeconds, r->baselineSingleMappingSeconds);
        expectSameResult(*r, reference(plan, t, c.settings));
        expectInvariants(*r, plan, t, c.settings);
    }
}

TEST(RemapOptimizer, StopsWhenAsked)
{
    // A plan long enough to reach the segmentation table, the exhaustive search and
    // the mapping search.
    std::mt19937_64 random(5);
    RandomPlan plan = randomPlan(random, 60);
    Settings s;
    s.bonusRemaps = 6;
    // The counters add up over every run, so only their changes across one call are compared.
    const qint64 before = Optimizer::rangeCellsPrepared();
    const qint64 orderedBefore = Optimizer::stepsOrdered();
    ASSERT_TRUE(run(plan.steps, plan.tables, s));
    const qint64 filled = Optimizer::rangeCellsPrepared() - before;
    const qint64 ordered = Optimizer::stepsOrdered() - orderedBefore;
    EXPECT_GT(filled, 0) << "a run prepares its range tables";
    EXPECT_EQ(ordered, static_cast<qint64>(plan.steps.size())) << "a run orders every step first";
    std::stop_source stop;
    // Requested before the call, so the run must give up before any work.
    stop.request_stop();
    EXPECT_FALSE(Optimizer::optimize(plan.steps, plan.tables.trained, plan.tables.sp, s.bonus, plan.tables.attributes,
                                     plan.tables.ranks, plan.tables.prerequisites, s.current, s.bonusRemaps,
                                     s.threshold, s.annualIn, stop.get_token()))
        << "a run asked to stop proposes nothing";
    EXPECT_EQ(Optimizer::rangeCellsPrepared() - before, filled) << "nor fills its tables first";
    // The ordering, quadratic in the steps, comes before any table: a long plan spends
    // a noticeable time there, so the stop is checked as each step is placed.
    EXPECT_EQ(Optimizer::stepsOrdered() - orderedBefore, ordered) << "nor orders its steps";
}

TEST(RemapOptimizer, MatchesTheExhaustiveReference)
{
    // Random plans of up to 12 steps and up to 3 remaps: the optimiser with its
    // memo, table, pruning and shortcuts against every segmentation with every
    // mapping, tried in full.
    std::mt19937_64 random(20261212);
    int compared = 0;
    for (int round = 0; round < 600; ++round) {
        SCOPED_TRACE(round);
        RandomPlan plan = randomPlan(random, 12);
        // Bonus remaps from −1 to 3; the reference treats a negative count as zero.
        const Settings s = randomSettings(random, plan, -1, 3);

        const auto r = run(plan.steps, plan.tables, s);
        ASSERT_TRUE(r);
        const MultiSegmentResult expected = reference(plan.steps, plan.tables, s);
        if (expected.segments.size() > 4 || static_cast<qint64>(plan.steps.size()) > 12)
            continue;
        // At most 3 remaps, so at most four segments: the exhaustive region.
        const qint64 annual = Optimizer::annualRemapCount(expected.baselineSingleMappingSeconds,
                                                          std::max(0.0, s.annualIn));
        if (annual + std::max<qint64>(0, s.bonusRemaps) > 3)
            continue;
        ++compared;
        expectSameResult(*r, expected);
        expectInvariants(*r, plan.steps, plan.tables, s);
    }
    // Enough rounds must pass the filters for the comparison to mean something.
    EXPECT_GT(compared, 200);
}

TEST(RemapOptimizer, MatchesTheReferenceBeyondFourSegments)
{
    // Longer plans with many remaps: the table's cut for five segments and more,
    // with its bounds and the order it tries cuts in, against the plain table over
    // every cut with every mapping.
    std::mt19937_64 random(20261213);
    int beyond = 0;
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE(round);
        RandomPlan plan = randomPlan(random, 28);
        // Three to nine bonus remaps, so cuts beyond four segments come into play.
        const Settings s = randomSettings(random, plan, 3, 9);

        const auto r = run(plan.steps, plan.tables, s);
        ASSERT_TRUE(r);
        const MultiSegmentResult expected = reference(plan.steps, plan.tables, s);
        beyond += expected.segments.size() > 4 ? 1 : 0;
        expectSameResult(*r, expected);
    }
    // Plan identities are random, so the count moves a little between runs; a
    // handful of long schedules is all the comparison needs.
    EXPECT_GE(beyond, 5) << beyond << " schedules had more than four segments";
}

TEST(RemapOptimizer, LongPlansKeepTheInvariants)
{
    // Beyond four segments only the table's cut is tried; the result still obeys
    // every rule and evaluates to its own total.
    std::mt19937_64 random(99);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        RandomPlan plan = randomPlan(random, 60);
        Settings s;
        // Up to 7 bonus remaps and a threshold of 0–2 days, with no reference run, since these
        // plans are too long for it.
        s.bonusRemaps = static_cast<qint64>(random() % 8);
        s.threshold = static_cast<double>(random() % 3) * Day;
        const auto r = run(plan.steps, plan.tables, s);
        ASSERT_TRUE(r);
        expectInvariants(*r, plan.steps, plan.tables, s);
        // Never slower than the whole plan at the current mapping with no remap, allowing a
        // relative 1e-12 for rounding.
        EXPECT_LE(r->totalSeconds, Optimizer::segmentSeconds(0, static_cast<qint64>(plan.steps.size()),
                                                             Optimizer::stepSkillPoints(r->reorderedEntries,
                                                                                        plan.tables.trained,
                                                                                        plan.tables.sp,
                                                                                        plan.tables.ranks),
                                                             [&] {
                                                                 std::vector<Optimizer::AttrPair> pairs;
                                                                 for (const auto &e : r->reorderedEntries)
                                                                     pairs.push_back(
                                                                         {plan.tables.attributes.value(e.typeID).primary,
                                                                          plan.tables.attributes.value(e.typeID).secondary});
                                                                 return pairs;
                                                             }(),
                                                             s.current + s.bonus) * (1 + 1e-12));
    }
}

} // namespace remap_optimizer_test

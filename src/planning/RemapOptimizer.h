#pragma once

#include <optional>
#include <stop_token>
#include <utility>
#include <vector>

#include "planning/PlanEvaluation.h"

namespace planning {

// The remap before a segment of an optimised plan.
enum class PrecedingRemap {
    None,   // the mapping already in force; only the first segment, at the current mapping
    Bonus,  // one of the character's bonus remaps
    Annual, // the yearly remap
};

// A run of consecutive steps trained under one mapping.
struct PlanSegment
{
    qint64 startIndex = 0; // into the reordered steps
    qint64 endIndex = 0;   // one past the last step; never equal to startIndex
    AttributeSet mapping;  // the base attributes to remap to, without the bonus
    double totalSeconds = 0; // under mapping + bonus
    PrecedingRemap precedingRemap = PrecedingRemap::None;
    friend bool operator==(const PlanSegment &, const PlanSegment &) = default;
};

struct MultiSegmentResult
{
    std::vector<SkillPlanEntry> reorderedEntries;
    std::vector<PlanSegment> segments; // consecutive, covering every step
    double totalSeconds = 0;
    // The reordered steps under the single best mapping (with the bonus), no remap.
    double baselineSingleMappingSeconds = 0;
    bool firstSegmentMatchesCurrentMapping = false; // no remap at the start
    qint64 bonusRemapsConsumed = 0;
    qint64 annualRemapsConsumed = 0;
};

// Proposes a training order for a plan and a schedule of attribute remaps: the
// reordered steps cut into segments, each under the best mapping for it, with a
// remap before every segment but a first one that keeps the current mapping. The
// least total time the remaps allow is sought, but a bonus remap is spent only where
// it saves at least a threshold, and the yearly remap only where it is available
// (first after a delay, then every 365 days of training) and the segment after it
// lasts 300 days or the whole schedule saves 30 days.
//
// Pure computation on values, safe on any thread. Not a global optimum: the order is
// fixed first by a greedy rule, and beyond four segments only the least-sum cut of
// each count is tried.
class MultiSegmentRemapOptimizer final
{
public:
    // The character's attributes as (primary, secondary) IDs: the key under which a
    // range's skill points are summed.
    struct AttrPair
    {
        qint64 primary = 0;
        qint64 secondary = 0;
        friend bool operator==(const AttrPair &, const AttrPair &) = default;
        friend auto operator<=>(const AttrPair &, const AttrPair &) = default;
    };

    // A segmentation with its remaps assigned.
    struct Candidate
    {
        qint64 k = 0;
        std::vector<PlanSegment> segments;
        qint64 bonusUsed = 0;
        qint64 annualUsed = 0;
        double cost = 0;
    };

    // A range of steps with a mapping and its time, before remaps are assigned.
    struct SegmentChoice
    {
        AttributeSet mapping;
        double seconds = 0;
        qint64 start = 0;
        qint64 end = 0;
    };

    static constexpr qint64 MinAttribute = 17;
    static constexpr qint64 MaxExtraPoints = 10;
    static constexpr qint64 SharedPoints = 14;
    static constexpr AttributeSet FallbackMapping{19, 20, 20, 20, 20};
    static constexpr double YearlyRemapInterval = 31'536'000;  // 365 days
    static constexpr double MinSegmentAfterYearly = 25'920'000; // 300 days
    static constexpr double BigSaving = 2'592'000;             // 30 days
    static constexpr qint64 MaxExhaustiveSegments = 4;

    // Nothing only for a plan without steps, or one whose steps cannot train under any
    // mapping (a skill without attributes, as every skill until the static data loads),
    // or when `stop` is asked to stop: the call then ends soon after, on any thread.
    [[nodiscard]] static std::optional<MultiSegmentResult>
    optimize(const std::vector<SkillPlanEntry> &entries, const LevelTable &trainedLevels,
             const SkillPointTable &skillSP, const AttributeSet &bonus, const SkillAttributeTable &skillAttributes,
             const RankTable &skillRanks, const PrerequisiteTable &prerequisites, const AttributeSet &currentMapping,
             qint64 bonusRemapsAvailable, double bonusThresholdSeconds, double secondsUntilAnnualRemap,
             std::stop_token stop = {});
    // The cells of range tables that optimisations on the calling thread have filled
    // so far, for tests: a stop asked before a call leaves it unchanged.
    [[nodiscard]] static qint64 rangeCellsPrepared();

    // Every step after the steps it depends on (the level below of its skill and the
    // steps that train its requirements), and among the steps free to go next those
    // training on the same pair of attributes as the group in progress; then the
    // heaviest group; then plan order. Its time grows with the square of the steps, so
    // `stop` is checked before each step is placed: once asked, it returns the steps
    // placed so far, fewer than the plan's.
    [[nodiscard]] static std::vector<SkillPlanEntry> orderEntries(const std::vector<SkillPlanEntry> &entries,
                                                                  const LevelTable &trainedLevels,
                                                                  const SkillAttributeTable &skillAttributes,
                                                                  const RankTable &skillRanks,
                                                                  const PrerequisiteTable &prerequisites,
                                                                  std::stop_token stop = {});
    // The steps that orderings on the calling thread have placed so far, for tests: a
    // stop asked before a call leaves it unchanged.
    [[nodiscard]] static qint64 stepsOrdered();

    // The skill points each step adds by the evaluation's step rule (never negative).
    [[nodiscard]] static std::vector<qint64> stepSkillPoints(const std::vector<SkillPlanEntry> &entries,
                                                            const LevelTable &trainedLevels,
                                                            const SkillPointTable &skillSP,
                                                            const RankTable &skillRanks);

    // Seconds of the steps start..<end under `mapping` (the bonus included): summed per
    // attribute pair, +infinity when a pair with skill points has no positive rate.
    [[nodiscard]] static double segmentSeconds(qint64 start, qint64 end, const std::vector<qint64> &spDeltas,
                                               const std::vector<AttrPair> &pairs, const AttributeSet &mapping);

    // The best of the 2,885 legal mappings for start..<end and its time with the
    // bonus; among equal times the first in enumeration order. FallbackMapping with 0
    // seconds for a range without skill points, with +infinity when nothing trains.
    [[nodiscard]] static std::pair<AttributeSet, double> bestMapping(qint64 start, qint64 end,
                                                                     const std::vector<qint64> &spDeltas,
                                                                     const std::vector<AttrPair> &pairs,
                                                                     const AttributeSet &bonus);

    // Every legal mapping (each attribute 17 to 27, summing to 99) in enumeration
    // order: charisma's extra points outermost, perception's innermost.
    [[nodiscard]] static const std::vector<AttributeSet> &allMappings();

    // How many yearly remaps become usable within `horizon` seconds when the first is
    // usable after `firstAvailableIn`. Saturates for a horizon beyond any plan.
    [[nodiscard]] static qint64 annualRemapCount(double horizon, double firstAvailableIn);

    // Assigns a remap kind to every segment (bonus remaps first, then yearly ones where
    // allowed); nothing when one cannot be assigned, or when a segment has the mapping
    // of the segment before it (a remap that changes nothing is never proposed).
    [[nodiscard]] static std::optional<Candidate> assignRemaps(const std::vector<SegmentChoice> &segments,
                                                               qint64 bonusAvailable, qint64 annualAvailable,
                                                               const AttributeSet &currentMapping,
                                                               double referenceSeconds, double annualAvailableIn);
};

} // namespace planning

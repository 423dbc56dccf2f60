#pragma once

#include <optional>
#include <vector>

#include <QHash>
#include <QList>
#include <QString>

#include "records/PlanRecords.h"
#include "records/SkillRecords.h"
#include "staticdata/SDETables.h"

namespace planning {

using records::AttributeSet;
using records::PlanEvaluatedEntry;
using records::PlanRemapPoint;
using records::SkillPlanEntry;

// Skill tables in the shapes the static data keeps them.
using LevelTable = QHash<qint64, qint64>;                                    // skill -> level
using SkillPointTable = QHash<qint64, qint64>;                               // skill -> skill points
using SkillAttributeTable = QHash<qint64, staticdata::SkillAttributes>;      // skill -> attribute pair
using RankTable = QHash<qint64, qint64>;                                     // skill -> rank
using PrerequisiteTable = QHash<qint64, QList<staticdata::SkillRequirement>>; // type -> direct requirements

// A character's trained level and skill points per skill; a skill listed twice counts
// the higher of each.
struct TrainedSkills
{
    LevelTable levels;
    SkillPointTable skillPoints;
};
[[nodiscard]] TrainedSkills trainedSkills(const records::EVESkillsData &skills);

// Skill points at which `level` is complete for a skill of `rank`: the game's
// ceil(250 × rank × √32^(level − 1)), levels above 5 counting as 5 (rank 1: 250,
// 1415, 8000, 45255, 256000). 0 for a level or rank of 0 or less; a rank too large
// for the result saturates at the 64-bit limit.
[[nodiscard]] qint64 levelSP(qint64 level, qint64 rank);

// Skill points per minute under `mapping`: primary + half the secondary attribute.
[[nodiscard]] double trainingRate(const AttributeSet &mapping, qint64 primaryID, qint64 secondaryID);

// The skill points and training time of every plan step, in order. A skill's steps
// advance one after another from its trained level (missing: 0); the known skill
// points of a skill credit every step of it; a step at or below the level already
// reached adds nothing. Skills missing from the tables have rank 1 and no attribute
// pair, so a step of them that adds skill points takes +infinity seconds.
[[nodiscard]] std::vector<PlanEvaluatedEntry>
evaluatePlanEntries(const std::vector<SkillPlanEntry> &entries, const LevelTable &trainedLevels,
                    const SkillPointTable &skillSP, const SkillAttributeTable &skillAttributes,
                    const RankTable &skillRanks, const AttributeSet &attributes);

// The same following the plan's own mappings: `initialMapping` (else `attributes`)
// from the start, each remap point's mapping from the step it names on (the first
// point naming a step counts; points naming no step are passed over), `bonus` added
// to every mapping.
[[nodiscard]] std::vector<PlanEvaluatedEntry>
evaluatePlanWithRemaps(const std::vector<SkillPlanEntry> &entries, const LevelTable &trainedLevels,
                       const SkillPointTable &skillSP, const SkillAttributeTable &skillAttributes,
                       const RankTable &skillRanks, const AttributeSet &bonus,
                       const std::optional<AttributeSet> &initialMapping, const AttributeSet &attributes,
                       const std::vector<PlanRemapPoint> &remapPoints);

// The plan's steps as it trains them: a plan without its own mappings under
// `attributes` + `bonus` throughout; one with an initial mapping or remap points
// following them (`attributes` until its first mapping), `bonus` added to each.
[[nodiscard]] std::vector<PlanEvaluatedEntry> evaluatePlan(const records::SkillPlan &plan, const LevelTable &trainedLevels,
                                                           const SkillPointTable &skillSP,
                                                           const SkillAttributeTable &skillAttributes,
                                                           const RankTable &skillRanks, const AttributeSet &attributes,
                                                           const AttributeSet &bonus);

// Whether some mapping trains every step that adds skill points in finite time, as
// one does unless a skill of such a step has no training attribute (every skill
// before the static data loads). A character's own attributes play no part: without
// an attributes record the plan's time is infinite, yet a remap can still train it.
[[nodiscard]] bool trainsUnderSomeMapping(const std::vector<SkillPlanEntry> &entries, const LevelTable &trainedLevels,
                                          const SkillPointTable &skillSP, const SkillAttributeTable &skillAttributes,
                                          const RankTable &skillRanks);

// The sum of the steps' seconds: +infinity as soon as one step cannot train.
[[nodiscard]] double totalSeconds(const std::vector<PlanEvaluatedEntry> &rows);
// The sum of the steps' skill points, saturating.
[[nodiscard]] qint64 totalSkillPoints(const std::vector<PlanEvaluatedEntry> &rows);

// "2d 5h 1m" without zero parts ("1d", "1h", "0m"). A duration that is not finite is
// one the plan cannot train in and reads "—"; 0 or less reads "0m".
[[nodiscard]] QString formatPlanDuration(double seconds);
// At most two units, the smaller left out when 0: "59m", "1h", "1h 1m", "1d", "1d 2h"
// (no minutes from one day on). Not finite: "—"; 0 or less: "0m".
[[nodiscard]] QString formatShortDuration(double seconds);
// An accelerator's time left in the queue's form ("1d 0h 0m"): negative or
// not-a-number reads "0m", +infinity "—".
[[nodiscard]] QString formatRemainingDuration(double seconds);

// The fewest skill injectors (large ones first, then small ones) that together give
// at least `spNeeded`, what each gives depending on the total skill points at the
// moment of use; among equal counts the one wasting less.
struct InjectorBudget
{
    qint64 largeCount = 0;
    qint64 smallCount = 0;
    qint64 totalSPGained = 0;
    qint64 wastedSP = 0; // beyond the skill points needed
    friend bool operator==(const InjectorBudget &, const InjectorBudget &) = default;
};
// Nothing when `spNeeded` is below 1 or no budget within 5,000 large and 50,000
// small injectors reaches it.
[[nodiscard]] std::optional<InjectorBudget> injectorBudget(qint64 spNeeded, qint64 currentTotalSP);

} // namespace planning

#pragma once

#include <vector>

#include "planning/PlanEvaluation.h"

namespace planning {

// The prerequisite walks that every way of adding to a plan shares (adding a skill,
// importing a fitting or a pasted plan, rebuilding a copied plan).

// How the levels a requirement names are planned: as named, or with support skills
// required at level 1 trained on to level 4, as most pilots do (a fitting import's
// choice).
enum class RequirementLevels { AsRequired, LevelOneToFour };

// The level planned for a requirement of `level`.
[[nodiscard]] qint64 requiredLevel(qint64 level, RequirementLevels levels);

// Appends to `entries` the levels of `typeID` above what `known` holds, up to `level`
// (at most 5), each after the requirements it still lacks (depth first, in the table's
// order), and raises `known` as it goes, so a requirement shared by several skills is
// added once. Each new step takes a new random ID. A requirement cycle in the table
// (corrupt or changed static data) is cut where a skill would require itself.
// `levels` applies to the requirements at every depth, not to `level` itself.
void appendWithPrerequisites(qint64 typeID, qint64 level, std::vector<SkillPlanEntry> &entries, LevelTable &known,
                             const PrerequisiteTable &prerequisites,
                             RequirementLevels levels = RequirementLevels::AsRequired);

// `trainedLevels` raised to the highest level each skill reaches in `entries`.
[[nodiscard]] LevelTable knownLevels(const LevelTable &trainedLevels, const std::vector<SkillPlanEntry> &entries);

// True when every step can be trained where it stands: each level follows the one
// below it (trained or planned earlier) and the requirements the steps before it
// reach. A step at or below the level already reached always passes.
[[nodiscard]] bool isPlanOrderValid(const std::vector<SkillPlanEntry> &entries, const LevelTable &trainedLevels,
                                    const PrerequisiteTable &prerequisites);

// Whether removing the step at `index` leaves every later step with the levels it
// needs directly: no later level of the same skill, and no later step requiring the
// level this one adds. False for an index outside the list.
[[nodiscard]] bool isEntryDeletable(std::size_t index, const std::vector<SkillPlanEntry> &entries,
                                    const LevelTable &trainedLevels, const PrerequisiteTable &prerequisites);

// The same skills, each up to its highest planned level, in the order of their first
// appearance and with every missing level and requirement put in before it; levels
// the character has trained are dropped. All steps get new IDs.
[[nodiscard]] std::vector<SkillPlanEntry> rebuildEntriesWithPrerequisites(const std::vector<SkillPlanEntry> &entries,
                                                                          const LevelTable &trainedLevels,
                                                                          const PrerequisiteTable &prerequisites);

} // namespace planning

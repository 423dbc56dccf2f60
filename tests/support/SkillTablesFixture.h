#pragma once

#include "planning/PlanEditing.h"

namespace testsupport {

// A handful of the game's skills with their real names, groups, ranks, attribute
// pairs and requirement chains, for plan editing and plan text tests.
namespace skill {
inline constexpr qint64 Gunnery = 3300;
inline constexpr qint64 SmallHybridTurret = 3301;
inline constexpr qint64 Science = 3402;
inline constexpr qint64 PowerGridManagement = 3413;
inline constexpr qint64 CPUManagement = 3426;
inline constexpr qint64 SpaceshipCommand = 3327;
inline constexpr qint64 CaldariFrigate = 3330;
inline constexpr qint64 CaldariDestroyer = 33092;
inline constexpr qint64 Electronics = 3426 + 100000; // not published: never listed
inline constexpr qint64 Navigation = 3449;
inline constexpr qint64 AfterburnerX = 3450;        // a name with a numeral-like word
} // namespace skill

[[nodiscard]] planning::SkillTables skillTablesFixture();

// Plan steps written as (skill, level) pairs, for tables of cases.
using Steps = std::vector<std::pair<qint64, qint64>>;
[[nodiscard]] Steps levels(const std::vector<records::SkillPlanEntry> &entries);
// Steps with new IDs.
[[nodiscard]] std::vector<records::SkillPlanEntry> steps(const Steps &list);

} // namespace testsupport

#pragma once

#include <optional>
#include <vector>

#include <QHash>
#include <QString>

#include "records/SkillRecords.h"

namespace views::skills {

// What the Skills tab lists: the character's skills kept by the search and the level
// filter, grouped by group name. No widgets here, so tests call it directly.

struct SkillGroup
{
    QString group;
    std::vector<records::EVESkill> skills; // in the character's list order
};

// Skills whose name contains `search` (as typed, any letter case; the group name is
// not searched) and, with a filter, whose trained level is exactly `levelFilter`.
// Groups are ordered by name, code point by code point after canonical normalisation,
// so every upper-case Latin letter sorts before every lower-case one.
[[nodiscard]] std::vector<SkillGroup> groupedSkills(const std::vector<records::EVESkill> &skills,
                                                    const QString &search, std::optional<qint64> levelFilter);

// True when the skill holds points beyond its trained level's (a partly trained next
// level): never at level 5 or for a skill whose rank the static data does not know.
[[nodiscard]] bool hasPartialNextLevel(const records::EVESkill &skill, const QHash<qint64, qint64> &skillRanks);

// The filter after a click on the pill of `level` (absent: "All"): the selected level
// clicked again returns to all levels.
[[nodiscard]] std::optional<qint64> toggledLevelFilter(std::optional<qint64> current, std::optional<qint64> level);

// How one level dot of a skill row is drawn.
enum class LevelDot {
    Active,   // accent colour
    Inactive, // trained but not active: faded accent
    Partial,  // the next level partly trained: left half accent
    Empty,    // separator colour
};
[[nodiscard]] LevelDot levelDot(qint64 level, qint64 trained, qint64 active, bool hasPartialNextLevel);

} // namespace views::skills

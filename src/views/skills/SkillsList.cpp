#include "views/skills/SkillsList.h"

#include <algorithm>
#include <map>

#include "planning/PlanEvaluation.h"

namespace views::skills {

std::vector<SkillGroup> groupedSkills(const std::vector<records::EVESkill> &skills, const QString &search,
                                      std::optional<qint64> levelFilter)
{
    // Keyed by the normalised name; std::map compares QStrings by UTF-16 code units,
    // which orders Latin letters by code point.
    std::map<QString, SkillGroup> groups;
    for (const auto &skill : skills) {
        if (!search.isEmpty() && !skill.name.contains(search, Qt::CaseInsensitive))
            continue;
        if (levelFilter && skill.trainedLevel != *levelFilter)
            continue;
        const QString key = skill.groupName.normalized(QString::NormalizationForm_C);
        auto [group, added] = groups.try_emplace(key);
        if (added)
            group->second.group = skill.groupName;
        group->second.skills.push_back(skill);
    }
    std::vector<SkillGroup> result;
    result.reserve(groups.size());
    for (auto &[key, group] : groups)
        result.push_back(std::move(group));
    return result;
}

bool hasPartialNextLevel(const records::EVESkill &skill, const QHash<qint64, qint64> &skillRanks)
{
    if (skill.trainedLevel > 4 || skill.trainedLevel < 0)
        return false;
    const auto rank = skillRanks.constFind(skill.id);
    if (rank == skillRanks.cend())
        return false;
    // The game's own figure for the trained level, so a skill trained exactly to it
    // never shows a half dot.
    return skill.skillpoints > planning::levelSP(skill.trainedLevel, *rank);
}

std::optional<qint64> toggledLevelFilter(std::optional<qint64> current, std::optional<qint64> level)
{
    if (!level || current == level)
        return std::nullopt;
    return level;
}

LevelDot levelDot(qint64 level, qint64 trained, qint64 active, bool hasPartialNextLevel)
{
    if (hasPartialNextLevel && level == trained + 1)
        return LevelDot::Partial;
    if (active >= level)
        return LevelDot::Active;
    if (trained >= level)
        return LevelDot::Inactive;
    return LevelDot::Empty;
}

} // namespace views::skills

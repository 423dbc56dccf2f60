/*
 * Builds and checks plan step lists against a prerequisite table. Adding a skill walks its
 * requirements depth first through one recursive helper. The helper reads and raises a shared
 * table of known levels, so later walks skip what earlier ones planned, and it tracks the skills
 * on the current path to cut requirement cycles. Rebuilding replays that walk for each skill's
 * highest planned level, in first-seen order. The checks scan the list in order against trained
 * levels.
 */
#include "planning/PlanPrerequisites.h"

#include <algorithm>

#include <QSet>

namespace planning {

namespace {

constexpr qint64 MaxLevel = 5;

void appendSkill(qint64 typeID, qint64 level, std::vector<SkillPlanEntry> &entries, LevelTable &known,
                 const PrerequisiteTable &prerequisites, QSet<qint64> &path, RequirementLevels levels)
{
    // A level beyond the game's last would append level-5 steps over and over.
    level = std::min(level, MaxLevel);
    // An unknown skill starts from 0 and plans nothing when asked for level 0 or less; a known one
    // returns once its level is reached.
    qint64 have = 0;
    if (const auto found = known.constFind(typeID); found != known.cend()) {
        have = *found;
        if (have >= level)
            return;
    } else if (level <= 0) {
        return;
    }
    if (path.contains(typeID))
        return;
    path.insert(typeID);
    for (const auto &requirement : prerequisites.value(typeID))
        appendSkill(requirement.typeID, requiredLevel(requirement.level, levels), entries, known, prerequisites, path,
                    levels);
    // Taken off again so that a skill reached through another branch, perhaps needing a higher
    // level, is still planned; only a skill that requires itself is cut.
    path.remove(typeID);

    // With have 2 and level 4 this appends steps 3 then 4, raising known after each so that a
    // later walk skips them.
    for (qint64 n = have + 1; n <= level; ++n) {
        entries.push_back({QUuid::createUuid(), typeID, std::clamp<qint64>(n, 1, MaxLevel)});
        known.insert(typeID, n);
    }
}

} // namespace

qint64 requiredLevel(qint64 level, RequirementLevels levels)
{
    // Under LevelOneToFour a requirement of 1 becomes 4; a requirement of 2 stays 2.
    return levels == RequirementLevels::LevelOneToFour && level == 1 ? 4 : level;
}

void appendWithPrerequisites(qint64 typeID, qint64 level, std::vector<SkillPlanEntry> &entries, LevelTable &known,
                             const PrerequisiteTable &prerequisites, RequirementLevels levels)
{
    QSet<qint64> path;
    appendSkill(typeID, level, entries, known, prerequisites, path, levels);
}

LevelTable knownLevels(const LevelTable &trainedLevels, const std::vector<SkillPlanEntry> &entries)
{
    LevelTable known = trainedLevels;
    for (const auto &entry : entries) {
        // The highest level wins, so a lower duplicate step never lowers a trained level.
        const auto found = known.find(entry.typeID);
        if (found == known.end())
            known.insert(entry.typeID, entry.level);
        else
            *found = std::max(*found, entry.level);
    }
    return known;
}

bool isPlanOrderValid(const std::vector<SkillPlanEntry> &entries, const LevelTable &trainedLevels,
                      const PrerequisiteTable &prerequisites)
{
    LevelTable known = trainedLevels;
    for (const auto &entry : entries) {
        const qint64 current = known.value(entry.typeID, 0);
        if (entry.level <= current)
            continue;
        // Skipping a level fails: with current 1, a step to 3 makes the order invalid.
        if (entry.level > current + 1)
            return false;
        for (const auto &requirement : prerequisites.value(entry.typeID)) {
            if (known.value(requirement.typeID, 0) < requirement.level)
                return false;
        }
        known.insert(entry.typeID, entry.level);
    }
    return true;
}

bool isEntryDeletable(std::size_t index, const std::vector<SkillPlanEntry> &entries, const LevelTable &trainedLevels,
                      const PrerequisiteTable &prerequisites)
{
    if (index >= entries.size())
        return false;
    const SkillPlanEntry &entry = entries[index];
    // prior is the highest level reached before this step, whether trained or planned.
    qint64 prior = trainedLevels.value(entry.typeID, 0);
    for (std::size_t i = 0; i < index; ++i) {
        if (entries[i].typeID == entry.typeID)
            prior = std::max(prior, entries[i].level);
    }
    if (prior >= entry.level)
        return true;
    for (std::size_t i = index + 1; i < entries.size(); ++i) {
        const SkillPlanEntry &later = entries[i];
        if (later.typeID == entry.typeID && later.level > entry.level)
            return false;
        for (const auto &requirement : prerequisites.value(later.typeID)) {
            // Only a requirement in (prior, entry.level] depends on this step: with prior 2 and
            // entry 3, a later requirement of 3 blocks deletion, while a requirement of 2 is
            // already met.
            if (requirement.typeID == entry.typeID && prior < requirement.level && requirement.level <= entry.level)
                return false;
        }
    }
    return true;
}

std::vector<SkillPlanEntry> rebuildEntriesWithPrerequisites(const std::vector<SkillPlanEntry> &entries,
                                                            const LevelTable &trainedLevels,
                                                            const PrerequisiteTable &prerequisites)
{
    // order keeps each skill's first appearance and target its highest level, so duplicates
    // collapse into a single walk.
    std::vector<qint64> order;
    QHash<qint64, qint64> target;
    for (const auto &entry : entries) {
        const auto found = target.find(entry.typeID);
        if (found == target.end()) {
            order.push_back(entry.typeID);
            target.insert(entry.typeID, entry.level);
        } else {
            *found = std::max(*found, entry.level);
        }
    }
    std::vector<SkillPlanEntry> result;
    // Starting from the trained levels drops what is already trained, and sharing known across
    // skills adds a common requirement only once.
    LevelTable known = trainedLevels;
    for (const qint64 typeID : order)
        appendWithPrerequisites(typeID, target.value(typeID), result, known, prerequisites);
    return result;
}

} // namespace planning

/*
 * Builds the rows of the plan editor's skill browser from the static tables: first a catalogue of
 * published, named skills grouped by group and sorted by name, then a filtered copy that carries
 * trained and planned levels. Small predicates decide search matches, group expansion and which
 * add levels are offered. browserGroups rebuilds the catalogue from the tables on every call.
 */
#include "views/plans/SkillBrowserRows.h"

#include <algorithm>

#include "common/TextOrder.h"
#include "planning/PlanPrerequisites.h"

namespace views::plans {

namespace {

// Each key is worked out once per item before sorting. The stable sort keeps items with equal keys
// in the order they came in. Items are moved out and back, so the vector is emptied and refilled.
template<typename Item>
void sortByKey(std::vector<Item> &items, QString (*key)(const Item &))
{
    std::vector<std::pair<QString, Item>> keyed;
    keyed.reserve(items.size());
    for (auto &item : items)
        keyed.emplace_back(common::textOrderKey(key(item)), std::move(item));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) {
        return common::compareTextOrderKeys(a.first, b.first) < 0;
    });
    items.clear();
    for (auto &[_, item] : keyed)
        items.push_back(std::move(item));
}

QString skillName(const BrowserSkill &skill)
{
    return skill.name;
}

QString groupName(const BrowserGroup &group)
{
    return group.group;
}

} // namespace

planning::LevelTable planTopLevels(const std::vector<records::SkillPlanEntry> &entries)
{
    // The first argument is an empty table, so the result rests on the entries alone.
    return planning::knownLevels({}, entries);
}

bool matchesBrowserSearch(const QString &name, const QString &search)
{
    // Example: the search "GUN" matches "Small Gunnery", because both are lower-cased first.
    return search.isEmpty() || name.toLower().contains(search.toLower());
}

std::vector<BrowserGroup> browserCatalogue(const planning::SkillTables &tables)
{
    std::vector<BrowserGroup> groups;
    QHash<QString, std::size_t> groupIndex;
    for (auto it = tables.skillAttrs.cbegin(); it != tables.skillAttrs.cend(); ++it) {
        const qint64 typeID = it.key();
        // A skill that is not published, or has no type info, reaches no group.
        if (!tables.publishedTypeIDs.contains(typeID))
            continue;
        const auto info = tables.typeInfo.constFind(typeID);
        if (info == tables.typeInfo.cend())
            continue;
        // A skill missing from skillRanks gets rank 1.
        BrowserSkill skill{typeID, info->name, info->group, tables.skillRanks.value(typeID, 1), 0, 0};
        // groupIndex maps a group name to its slot in groups, so each group is created once, on
        // its first skill.
        auto found = groupIndex.constFind(info->group);
        if (found == groupIndex.cend()) {
            found = groupIndex.insert(info->group, groups.size());
            groups.push_back({info->group, {}});
        }
        groups[*found].skills.push_back(std::move(skill));
    }
    for (auto &group : groups)
        sortByKey(group.skills, &skillName);
    sortByKey(groups, &groupName);
    return groups;
}

std::vector<BrowserGroup> browserGroups(const planning::SkillTables &tables, const QString &search,
                                        const planning::LevelTable &trainedLevels,
                                        const std::vector<records::SkillPlanEntry> &entries)
{
    const auto planned = planTopLevels(entries);
    std::vector<BrowserGroup> groups;
    for (BrowserGroup &group : browserCatalogue(tables)) {
        BrowserGroup listed{group.group, {}};
        for (BrowserSkill &skill : group.skills) {
            if (!matchesBrowserSearch(skill.name, search))
                continue;
            // A skill absent from either table reads as level 0.
            skill.trainedLevel = trainedLevels.value(skill.typeID, 0);
            skill.planTopLevel = planned.value(skill.typeID, 0);
            listed.skills.push_back(std::move(skill));
        }
        if (!listed.skills.empty())
            groups.push_back(std::move(listed));
    }
    return groups;
}

bool isGroupExpanded(const QString &group, const QString &search, const QSet<QString> &expanded)
{
    // Any non-empty search opens every group, whatever the expanded set holds.
    return !search.isEmpty() || expanded.contains(group);
}

bool showsAddMenu(const BrowserSkill &skill)
{
    // Example: trained 3 and planned 5 give a max of 5, so there is no menu; trained 4 and planned
    // 2 still show one.
    return std::max(skill.trainedLevel, skill.planTopLevel) <= 4;
}

bool isAddLevelEnabled(const BrowserSkill &skill, qint64 level)
{
    // Example: trained 2 and planned 3 enable only levels 4 and 5.
    return level > std::max(skill.trainedLevel, skill.planTopLevel);
}

} // namespace views::plans

#pragma once

#include <vector>

#include <QSet>
#include <QString>

#include "planning/PlanEditing.h"

namespace views::plans {

// One listed skill of the editor's skill browser.
struct BrowserSkill
{
    qint64 typeID = 0;
    QString name;
    QString group;
    qint64 rank = 1;
    qint64 trainedLevel = 0;
    qint64 planTopLevel = 0;
    friend bool operator==(const BrowserSkill &, const BrowserSkill &) = default;
};

struct BrowserGroup
{
    QString group;
    std::vector<BrowserSkill> skills;
    friend bool operator==(const BrowserGroup &, const BrowserGroup &) = default;
};

// The highest planned level per skill.
[[nodiscard]] planning::LevelTable planTopLevels(const std::vector<records::SkillPlanEntry> &entries);

// Whether a skill's name is listed under a search: its lower-cased name holds the
// lower-cased search as typed (blanks count); every name under an empty search.
[[nodiscard]] bool matchesBrowserSearch(const QString &name, const QString &search);

// Every published skill with a name, grouped by group; groups and skills by name, by
// code points after canonical normalisation. Levels are left at 0: they change with
// the plan, the catalogue only with the static data.
[[nodiscard]] std::vector<BrowserGroup> browserCatalogue(const planning::SkillTables &tables);

// The catalogue's skills that match the search, with their trained and highest
// planned levels; groups without a listed skill are left out.
[[nodiscard]] std::vector<BrowserGroup> browserGroups(const planning::SkillTables &tables, const QString &search,
                                                      const planning::LevelTable &trainedLevels,
                                                      const std::vector<records::SkillPlanEntry> &entries);

// A group is open during a search, else when the user opened it.
[[nodiscard]] bool isGroupExpanded(const QString &group, const QString &search, const QSet<QString> &expanded);

// The levels the add menu offers enabled; empty (no menu) from level 5 on.
[[nodiscard]] bool showsAddMenu(const BrowserSkill &skill);
[[nodiscard]] bool isAddLevelEnabled(const BrowserSkill &skill, qint64 level);

} // namespace views::plans

#pragma once

#include <optional>
#include <vector>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "records/CharacterRecords.h"
#include "records/PlanRecords.h"
#include "records/SkillRecords.h"

namespace planning {
struct SkillTables;
}

// What the Plans tab of a character derives from the stored plans and the loaded
// character data, apart from any widget.
namespace views::plans {

// The plans whose name holds `search` in any letter case, in the given order; all of
// them for an empty search. The search is not trimmed: a blank finds names with one.
[[nodiscard]] QList<records::SkillPlan> filteredPlans(const QList<records::SkillPlan> &plans, const QString &search);

// The signed-in characters other than `characterID`, in their order.
[[nodiscard]] std::vector<records::EVECharacter> otherCharacters(const std::vector<records::EVECharacter> &characters,
                                                                 qint64 characterID);

// A new empty plan for the character, named "Untitled Plan".
[[nodiscard]] records::SkillPlan newPlan(qint64 characterID, const QDateTime &now);

// A copy of `plan` for another character: a new ID, the same name and steps (step IDs
// kept), no remaps, and its steps to be checked against that character's skills when
// the editor next opens it.
[[nodiscard]] records::SkillPlan copiedPlan(const records::SkillPlan &plan, qint64 characterID, const QDateTime &now);

// Whether a typed name may replace a plan's name: anything but blanks and tabs.
[[nodiscard]] bool isUsablePlanName(const QString &draft);

// The unmatched-items alert's text: the first 15 names, then how many more.
[[nodiscard]] QString unmatchedItemsMessage(const QStringList &names);
// The delete alert's text: the name in typographic quotes.
[[nodiscard]] QString deletePlanMessage(const QString &name);

// "1 skill", "0 skills", "1,204 skills": one per plan step.
[[nodiscard]] QString entryCountText(qint64 count);
// How long ago `when` was, in short units ("now", "5 min. ago", "3 hr. ago",
// "2 days ago", "3 wk. ago", "4 mo. ago", "1 yr. ago").
[[nodiscard]] QString relativeEditText(const QDateTime &when, const QDateTime &now);

// The plan's training time for the character at its attributes without any
// accelerator (base mapping plus implants), following the plan's own remaps when it
// has any. Absent without steps, attributes or skills.
[[nodiscard]] std::optional<double> planTotalSeconds(const records::SkillPlan &plan,
                                                     const records::EVECharacterAttributes *attributes,
                                                     const records::EVESkillsData *skills,
                                                     const std::vector<qint64> &implants,
                                                     const planning::SkillTables &tables);

// What the fitting sheet says about the pasted text.
struct FittingFeedback
{
    enum class Kind { None, Parsed, HeaderMissing };
    Kind kind = Kind::None;
    QString shipName;
    std::optional<QString> fittingName;
    QString itemCount;       // "1 item", "12 items": the ship counts
    QString namePlaceholder; // what an empty name field leads to
};
[[nodiscard]] FittingFeedback fittingFeedback(const QString &text);

} // namespace views::plans

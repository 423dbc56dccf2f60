#pragma once

#include <optional>
#include <vector>

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include "planning/Accelerators.h"
#include "planning/AttributeBreakdown.h"
#include "planning/ImplantPresets.h"
#include "planning/PlanEvaluation.h"
#include "planning/RemapOptimizer.h"
#include "records/PlanRecords.h"
#include "records/SkillRecords.h"

namespace staticdata {
class SDETables;
}

namespace planning {

// The static-data tables a plan editor reads, held by value (the hashes share their
// data, so a copy is cheap and safe to hand to another thread).
struct SkillTables
{
    SkillAttributeTable skillAttrs;
    RankTable skillRanks;
    PrerequisiteTable prerequisites;
    QHash<qint64, staticdata::TypeInfo> typeInfo;
    QSet<qint64> publishedTypeIDs;
    ImplantBonusTable implantBonuses;
    ImplantAttributeTable implantAllAttrs;
};
[[nodiscard]] SkillTables skillTables(const staticdata::SDETables &tables);

// What the editor knows of the plan's character.
struct CharacterInputs
{
    std::optional<records::EVESkillsData> skills;
    std::optional<AttributeSet> attributes; // absent: all five count 0
    std::vector<qint64> implants;
    qint64 bonusRemaps = 0;
};

// The attribute assumptions chosen in the editor's footer.
struct EditorAssumptions
{
    bool includeImplants = true;
    ImplantPreset implantPreset = ImplantPreset::Current;
    bool includeAccelerator = false;
    AcceleratorType accelerator = AcceleratorType::Standard;
};

// The bonus the assumptions add to every mapping: the preset when implants are
// included, plus the accelerator's grade when one is.
[[nodiscard]] AttributeSet assumedBonus(const EditorAssumptions &assumptions, const AttributeSet &detectedImplantBonus);

// Everything the editor shows of a plan under its assumptions.
struct PlanEvaluationContext
{
    LevelTable trainedLevels;
    SkillPointTable skillSP;
    AttributeBreakdown breakdown;
    AttributeSet presetBonus;
    AttributeSet bonus;
    AttributeSet effectiveAttributes;
    qint64 bonusRemapsAvailable = 0;
    std::vector<PlanEvaluatedEntry> rows;
    std::vector<bool> deletableMask;
    double totalSeconds = 0;
    qint64 spNeeded = 0;
    std::optional<InjectorBudget> injectorBudget;
};

// The plan evaluated from the character's base mapping with the assumptions' bonus.
[[nodiscard]] PlanEvaluationContext evaluationContext(const records::SkillPlan &plan, const CharacterInputs &character,
                                                      const EditorAssumptions &assumptions, const SkillTables &tables);

// --- editing (nothing when the edit is refused)

// `entries` with the steps at `offsets` moved in front of the step that stood at
// `destination` (the end when it equals the size), keeping their relative order.
// Offsets outside the list are ignored.
[[nodiscard]] std::vector<SkillPlanEntry> movedEntries(const std::vector<SkillPlanEntry> &entries,
                                                       const QList<qsizetype> &offsets, qsizetype destination);
// Refused when the plan trained in order before and would not after.
[[nodiscard]] std::optional<std::vector<SkillPlanEntry>>
entriesAfterDelete(const std::vector<SkillPlanEntry> &entries, const QList<qsizetype> &offsets,
                   const LevelTable &trainedLevels, const PrerequisiteTable &prerequisites);
// Refused when the moved plan would not train in order.
[[nodiscard]] std::optional<std::vector<SkillPlanEntry>>
entriesAfterMove(const std::vector<SkillPlanEntry> &entries, const QList<qsizetype> &offsets, qsizetype destination,
                 const LevelTable &trainedLevels, const PrerequisiteTable &prerequisites);

// Appends the in-game queue (in queue-position order, equal positions as listed)
// with the levels and requirements each item still lacks.
void appendQueue(std::vector<SkillPlanEntry> &entries, LevelTable &known,
                 const std::vector<records::EVESkillQueueItem> &queue, const PrerequisiteTable &prerequisites);

// --- plan text: one "Skill Name IV" line per step

// "I" .. "V"; a level below 1 reads "I", above 5 "V".
[[nodiscard]] QString romanNumeral(qint64 level);
// 1 .. 5 for "I" .. "V" in any letter case; nothing for every other text.
[[nodiscard]] std::optional<qint64> romanLevel(const QString &numeral);
// The steps named in the static data, one line each, joined by line feeds; empty
// when no step has a name.
[[nodiscard]] QString planText(const std::vector<SkillPlanEntry> &entries,
                               const QHash<qint64, staticdata::TypeInfo> &typeInfo);
// Lower-cased name to type ID for every published skill with a name.
[[nodiscard]] QHash<QString, qint64> planTextNameIndex(const SkillTables &tables);
// Appends the skills the text's lines name, each with what it still lacks; lines that
// name no published skill with a capital numeral I to V or a digit 1 to 5 are passed
// over. Returns how many lines named a skill and a level.
qsizetype appendPlanText(std::vector<SkillPlanEntry> &entries, LevelTable &known, const QString &text,
                    const QHash<QString, qint64> &nameIndex, const PrerequisiteTable &prerequisites);

// --- optimisation

// The plan with the result's order, initial mapping (only when the first segment
// starts with a remap) and remap points (one before every later segment that starts
// with a remap). A segment that names no step of the result is passed over.
[[nodiscard]] records::SkillPlan withScheduleApplied(records::SkillPlan plan, const MultiSegmentResult &result);

// True when `current` still has the steps and mappings `source` had: a result
// computed from `source` may then be applied to `current`.
[[nodiscard]] bool hasSameSchedule(const records::SkillPlan &source, const records::SkillPlan &current);

} // namespace planning

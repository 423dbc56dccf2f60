#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "records/PlanRecords.h"

namespace views::plans {

enum class BannerKind { Initial, Annual, Bonus };

// One line of the steps list: a remap marker or a step.
struct StepsListItem
{
    enum class Type { Banner, Step } type = Type::Step;
    // Banner
    BannerKind kind = BannerKind::Initial;
    records::AttributeSet mapping;
    // Step
    qsizetype entryIndex = -1; // into the plan's entries
    records::SkillPlanEntry entry;
    std::optional<records::PlanEvaluatedEntry> row;
    bool isDeletable = false;
    // What the list keeps a row by across redraws: the step's ID, the remap point's
    // ID, or none for the plan's start.
    QUuid key;

    [[nodiscard]] bool isSameRow(const StepsListItem &other) const { return type == other.type && key == other.key; }
    friend bool operator==(const StepsListItem &, const StepsListItem &) = default;
};

// The initial-mapping marker, then every step with the first remap point naming it
// above it; points naming no step are left out. Empty for a plan without steps.
[[nodiscard]] std::vector<StepsListItem> stepsListItems(const records::SkillPlan &plan,
                                                        const std::vector<records::PlanEvaluatedEntry> &rows,
                                                        const std::vector<bool> &deletableMask);

// "Start: Remap to", "Annual remap to", "Bonus remap to".
[[nodiscard]] QString bannerTitle(BannerKind kind);

// The five chips of a mapping in their shown order: Per, Wil, Int, Mem, Cha.
struct AttributeChip
{
    QString label;
    qint64 value = 0;
    friend bool operator==(const AttributeChip &, const AttributeChip &) = default;
};
[[nodiscard]] std::vector<AttributeChip> attributeChips(const records::AttributeSet &mapping);

// The texts of one step row.
struct StepRowTexts
{
    QString number;   // "12."
    QString title;    // "Skill Name IV"
    QString subtitle; // "1,234 SP", "Already trained" or empty
    QString time;     // empty without a finite positive time
    bool struckThrough = false;
    QString removeToolTip;
    friend bool operator==(const StepRowTexts &, const StepRowTexts &) = default;
};
[[nodiscard]] StepRowTexts stepRowTexts(qsizetype index, const records::SkillPlanEntry &entry,
                                        const std::optional<records::PlanEvaluatedEntry> &row, bool isDeletable,
                                        const QString &skillName);

} // namespace views::plans

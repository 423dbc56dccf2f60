#pragma once

#include <QHash>
#include <QString>
#include <QUuid>

#include "planning/RemapOptimizer.h"
#include "records/PlanRecords.h"

namespace views::plans {

// What became of a suggestion the user applied.
enum class ApplyOutcome {
    Applied,
    Stale,   // the plan changed after the run: nothing applied; run again
    NotHeld, // the editor holds another plan or none
};

// One optimiser result ready for the suggestion sheet, with the plan's present
// training time to compare against.
struct OptimizationSnapshot
{
    QUuid id;
    planning::MultiSegmentResult result;
    records::AttributeSet currentMapping; // the character's base attributes
    double currentSeconds = 0;            // the present order under currentMapping + bonus
    qint64 bonusRemapsAvailable = 0;
    qint64 bonusThresholdDays = 0; // as set, not clamped
    QHash<qint64, QString> typeNames;
    // The plan as it was optimised: a result is applied only to the same steps and
    // mappings, since applying it to a plan edited meanwhile would drop new steps and
    // bring back removed ones.
    records::SkillPlan sourcePlan;
};

// The sheet's wording, worked out from the snapshot alone.
[[nodiscard]] QString sheetTitle(const planning::MultiSegmentResult &result);
[[nodiscard]] QString summaryText(const planning::MultiSegmentResult &result, qint64 bonusThresholdDays);
// "Initial mapping (bonus remap)", "Same mapping", ...
[[nodiscard]] QString remapLabel(planning::PrecedingRemap remap, std::size_t segmentIndex);
// "Skill Name I (1 skill)" or "First II → Last V (4 skills)"; empty for a segment
// whose range does not lie inside the reordered steps.
[[nodiscard]] QString skillRangeText(const OptimizationSnapshot &snapshot, const planning::PlanSegment &segment);
// The value as its change from 17: "17+3" above it, "17−2" below it.
[[nodiscard]] QString mappingPillValue(qint64 value);
// The saving shown: current minus optimised, clamped below at 0 (undefined counts 0).
[[nodiscard]] double timeSaved(double currentSeconds, double optimisedSeconds);
// Whether the "Saved by remapping mid-plan" line is shown.
[[nodiscard]] bool showsMidPlanSaving(const planning::MultiSegmentResult &result);

} // namespace views::plans

/*
 * Builds one plan's painted row for the Plans tab: a symbol, the name line, a caption line with
 * the step count and the edit age, and an optional trailing duration.
 */
#include "views/plans/PlanRow.h"

#include "planning/PlanEvaluation.h"
#include "views/plans/PlansListData.h"

namespace views::plans {

PaintedRow planRow(const records::SkillPlan &plan, std::optional<double> totalSeconds, const QDateTime &now)
{
    PaintedRow row;
    row.symbol = QStringLiteral("list.bullet.rectangle");
    row.symbolSize = 22;
    row.spacing = 12;
    row.lines.push_back({{{plan.name, Tone::Primary}}, style::TextStyle::Body, QFont::Medium, 6});
    row.lines.push_back({{{entryCountText(static_cast<qint64>(plan.entries.size())), Tone::Secondary},
                          {QStringLiteral("·"), Tone::Tertiary},
                          {QStringLiteral("Edited ") + relativeEditText(plan.modifiedAt, now), Tone::Tertiary}},
                         style::TextStyle::Caption,
                         QFont::Normal,
                         6});
    // There is no trailing text when the time is absent, zero or negative.
    if (totalSeconds && *totalSeconds > 0) {
        row.trailing.push_back(
            {{{planning::formatPlanDuration(*totalSeconds), Tone::Secondary}}, style::TextStyle::Subheadline});
    }
    return row;
}

} // namespace views::plans

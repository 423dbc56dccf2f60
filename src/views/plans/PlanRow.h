#pragma once

#include <optional>

#include <QDateTime>

#include "records/PlanRecords.h"
#include "views/kit/PaintedRow.h"

namespace views::plans {

// A plan's row in the Plans tab: a list symbol, the name over the step count and how
// long ago it was edited, and the training time at the trailing edge when there is
// one to show (present and above 0; a plan that cannot train shows "—").
[[nodiscard]] PaintedRow planRow(const records::SkillPlan &plan, std::optional<double> totalSeconds,
                                 const QDateTime &now);

} // namespace views::plans

#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "planning/PlanEvaluation.h"

namespace views::plans {

// The injector line of the editor's footer; nothing to show when no injector is
// needed.
struct InjectorLine
{
    QString counts; // "2 LSI + 1 SSI"
    QString excess; // "123,456 SP excess", empty without waste
    friend bool operator==(const InjectorLine &, const InjectorLine &) = default;
};
[[nodiscard]] std::optional<InjectorLine> injectorLine(const std::optional<planning::InjectorBudget> &budget);

[[nodiscard]] QString thresholdToolTip(qint64 bonusRemapsAvailable);
// "(3 available)".
[[nodiscard]] QString availableRemapsText(qint64 bonusRemapsAvailable);

// One attribute of the footer's mapping column: the base value, and the implant bonus
// beside it only when positive.
struct MappingPill
{
    QString label;
    QString base;
    QString bonus; // "+3" or empty
    friend bool operator==(const MappingPill &, const MappingPill &) = default;
};
[[nodiscard]] std::vector<MappingPill> mappingPills(const records::AttributeSet &base,
                                                    const records::AttributeSet &implantBonus);

} // namespace views::plans

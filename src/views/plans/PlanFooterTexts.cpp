/*
 * Turns plan evaluation figures into the strings of the plan editor's footer. These are the
 * injector counts with their excess, the bonus remap threshold's tooltip and remap count, and one
 * pill per attribute of the mapping.
 */
#include "views/plans/PlanFooterTexts.h"

#include <QStringList>

#include "common/NumberText.h"
#include "records/SkillTexts.h"
#include "views/plans/PlanStepsRows.h"

namespace views::plans {

std::optional<InjectorLine> injectorLine(const std::optional<planning::InjectorBudget> &budget)
{
    // No budget, or a budget with zero large and zero small injectors, gives no line at all.
    if (!budget)
        return std::nullopt;
    QStringList parts;
    if (budget->largeCount > 0)
        parts << common::formatNumber(budget->largeCount) + QStringLiteral(" LSI");
    if (budget->smallCount > 0)
        parts << common::formatNumber(budget->smallCount) + QStringLiteral(" SSI");
    if (parts.isEmpty())
        return std::nullopt;
    InjectorLine line;
    line.counts = parts.join(QStringLiteral(" + "));
    // Waste under 1 SP leaves excess empty. Example: 3 large, 0 small and 0.4 SP wasted give
    // counts "3 LSI" and no excess.
    if (budget->wastedSP >= 1)
        line.excess = records::formatSP(budget->wastedSP) + QStringLiteral(" excess");
    return line;
}

QString thresholdToolTip(qint64 bonusRemapsAvailable)
{
    return bonusRemapsAvailable == 0
        ? QStringLiteral("No bonus remaps available on this character")
        : QStringLiteral("Bonus remaps will only be recommended when they save at least this many days. 0 = use "
                         "freely.");
}

QString availableRemapsText(qint64 bonusRemapsAvailable)
{
    return u'(' + common::formatNumber(bonusRemapsAvailable) + QStringLiteral(" available)");
}

std::vector<MappingPill> mappingPills(const records::AttributeSet &base, const records::AttributeSet &implantBonus)
{
    std::vector<MappingPill> pills;
    const auto bases = attributeChips(base);
    const auto bonuses = attributeChips(implantBonus);
    // Pairs each base with its bonus by position, as both lists come from attributeChips.
    for (std::size_t i = 0; i < bases.size(); ++i) {
        const qint64 bonus = bonuses[i].value;
        pills.push_back({bases[i].label, common::formatNumber(bases[i].value),
                         bonus > 0 ? QStringLiteral("+%1").arg(bonus) : QString()});
    }
    return pills;
}

} // namespace views::plans

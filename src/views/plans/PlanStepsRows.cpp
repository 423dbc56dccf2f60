/*
 * Builds the rows of the steps list and the texts shown on them from a plan, its evaluated entries
 * and a deletable mask. stepsListItems lays out markers and steps in plan order, and the other
 * functions turn one marker or step into strings. The functions share no state.
 */
#include "views/plans/PlanStepsRows.h"

#include <cmath>

#include <QHash>

#include "common/NumberText.h"
#include "planning/PlanEditing.h"

namespace views::plans {

std::vector<StepsListItem> stepsListItems(const records::SkillPlan &plan,
                                          const std::vector<records::PlanEvaluatedEntry> &rows,
                                          const std::vector<bool> &deletableMask)
{
    std::vector<StepsListItem> items;
    if (plan.entries.empty())
        return items;
    // The start marker has no key, so it keeps the default QUuid.
    if (plan.initialMapping) {
        StepsListItem banner;
        banner.type = StepsListItem::Type::Banner;
        banner.kind = BannerKind::Initial;
        banner.mapping = *plan.initialMapping;
        items.push_back(banner);
    }
    // When several remap points name the same step, only the first is kept and the rest never
    // show. The pointers stay valid only while `plan` does, which covers this call.
    QHash<QUuid, const records::PlanRemapPoint *> points;
    for (const auto &point : plan.remapPoints) {
        if (!points.contains(point.beforeEntryID))
            points.insert(point.beforeEntryID, &point);
    }
    // As with points, the first evaluated row for an entry ID wins.
    QHash<QUuid, const records::PlanEvaluatedEntry *> evaluated;
    for (const auto &row : rows) {
        if (!evaluated.contains(row.entryID))
            evaluated.insert(row.entryID, &row);
    }
    for (std::size_t i = 0; i < plan.entries.size(); ++i) {
        const auto &entry = plan.entries[i];
        if (const auto *point = points.value(entry.id)) {
            StepsListItem banner;
            banner.type = StepsListItem::Type::Banner;
            banner.kind = point->isBonus ? BannerKind::Bonus : BannerKind::Annual;
            banner.mapping = point->mapping;
            banner.key = point->id;
            items.push_back(banner);
        }
        StepsListItem step;
        // This is the plan position, not the list row. With a start marker and one remap above
        // entry 2, entry 2 sits at list row 4.
        step.entryIndex = static_cast<qsizetype>(i);
        step.entry = entry;
        step.key = entry.id;
        if (const auto *row = evaluated.value(entry.id))
            step.row = *row;
        // A mask shorter than the entries leaves the trailing steps not deletable.
        step.isDeletable = i < deletableMask.size() && deletableMask[i];
        items.push_back(step);
    }
    return items;
}

QString bannerTitle(BannerKind kind)
{
    switch (kind) {
    case BannerKind::Initial:
        return QStringLiteral("Start: Remap to");
    case BannerKind::Annual:
        return QStringLiteral("Annual remap to");
    case BannerKind::Bonus:
        return QStringLiteral("Bonus remap to");
    }
    // Reached only for a value outside the three enumerators.
    return {};
}

std::vector<AttributeChip> attributeChips(const records::AttributeSet &mapping)
{
    return {{QStringLiteral("Per"), mapping.perception},
            {QStringLiteral("Wil"), mapping.willpower},
            {QStringLiteral("Int"), mapping.intelligence},
            {QStringLiteral("Mem"), mapping.memory},
            {QStringLiteral("Cha"), mapping.charisma}};
}

StepRowTexts stepRowTexts(qsizetype index, const records::SkillPlanEntry &entry,
                          const std::optional<records::PlanEvaluatedEntry> &row, bool isDeletable,
                          const QString &skillName)
{
    StepRowTexts texts;
    texts.number = common::formatNumber(static_cast<qint64>(index)) + u'.';
    texts.title = skillName + u' ' + planning::romanNumeral(entry.level);
    // A step with no SP to gain whose starting level already meets the target is struck through.
    // For example, fromLevel 4 against level 3 with spDelta 0.
    const bool alreadyTrained = row && row->spDelta == 0 && row->fromLevel >= entry.level;
    texts.struckThrough = alreadyTrained;
    if (row && row->spDelta > 0)
        texts.subtitle = common::formatNumber(row->spDelta) + QStringLiteral(" SP");
    else if (alreadyTrained)
        texts.subtitle = QStringLiteral("Already trained");
    // A NaN, infinite, zero or negative time leaves the text empty.
    if (row && std::isfinite(row->seconds) && row->seconds > 0)
        texts.time = planning::formatShortDuration(row->seconds);
    texts.removeToolTip = isDeletable ? QStringLiteral("Remove from plan")
                                      : QStringLiteral("Required by a later entry:  remove its dependents first");
    return texts;
}

} // namespace views::plans

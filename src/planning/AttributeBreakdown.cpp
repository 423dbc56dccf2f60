/*
 * Splits a reported attribute set into a base, an implant share and an accelerator share, and
 * estimates how long a running accelerator still lasts. implantAttributeBonus sums the implants'
 * bonuses from static tables. attributeBreakdown takes that sum off, reads the booster bonus from
 * whatever the remainder has over 99, and takes that off as well. detectActiveBooster compares
 * boosted and unboosted training rates against the queue's scheduled times. The overloads that
 * take SDETables only pass their tables on.
 */
#include "planning/AttributeBreakdown.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "planning/PlanEvaluation.h"
#include "planning/SafeArithmetic.h"

namespace planning {

namespace {

// Any attribute ID other than 175..179 is ignored, so callers can pass IDs without filtering them.
void addToAttribute(AttributeSet &set, qint64 attributeID, qint64 amount)
{
    switch (attributeID) {
    case 175:
        set.charisma += amount;
        break;
    case 176:
        set.intelligence += amount;
        break;
    case 177:
        set.memory += amount;
        break;
    case 178:
        set.perception += amount;
        break;
    case 179:
        set.willpower += amount;
        break;
    default:
        break;
    }
}

double secondsBetween(const QDateTime &from, const QDateTime &to)
{
    // Negative when `to` is before `from`; callers clamp or skip that case themselves.
    return static_cast<double>(from.msecsTo(to)) / 1000.0;
}

} // namespace

QString ActiveBoosterInfo::remainingText() const
{
    return formatRemainingDuration(remainingSeconds);
}

AttributeSet implantAttributeBonus(const std::vector<qint64> &implants, const ImplantBonusTable &bonuses,
                                   const ImplantAttributeTable &allAttributes)
{
    AttributeSet sum;
    for (const qint64 implant : implants) {
        // When an implant is in the one-bonus table, that entry alone counts and the
        // all-attributes table is never consulted for it.
        if (const auto one = bonuses.constFind(implant); one != bonuses.cend()) {
            addToAttribute(sum, one->attributeID, one->bonus);
            continue;
        }
        const auto all = allAttributes.constFind(implant);
        // An implant found in neither table adds nothing.
        if (all == allAttributes.cend())
            continue;
        for (const auto &attribute : *all) {
            if (attribute.attributeID >= 175 && attribute.attributeID <= 179 && attribute.value > 0)
                addToAttribute(sum, attribute.attributeID, truncatedToInt64(attribute.value));
        }
    }
    return sum;
}

AttributeSet implantAttributeBonus(const std::vector<qint64> &implants, const staticdata::SDETables &tables)
{
    return implantAttributeBonus(implants, tables.implantBonuses(), tables.implantAllAttrs());
}

AttributeBreakdown attributeBreakdown(const AttributeSet &attributes, const std::vector<qint64> &implants,
                                      const ImplantBonusTable &bonuses, const ImplantAttributeTable &allAttributes)
{
    AttributeBreakdown result;
    result.implantBonus = implantAttributeBonus(implants, bonuses, allAttributes);
    const AttributeSet withoutImplants = attributes - result.implantBonus;
    // An accelerator adds the same amount to all five attributes, so the surplus over 99 is five
    // times its bonus. For example, a sum of 114 gives 15 / 5 = 3. Integer division drops a
    // remainder: a surplus of 7 gives 1.
    const qint64 excess = withoutImplants.sum() - 99;
    result.boosterBonus = excess > 0 ? excess / 5 : 0;
    // The base is what is left once the implant and booster shares are both removed.
    result.base = withoutImplants - records::uniformAttributes(result.boosterBonus);
    result.baseWithImplants = result.base + result.implantBonus;
    result.effective = attributes;
    return result;
}

AttributeBreakdown attributeBreakdown(const AttributeSet &attributes, const std::vector<qint64> &implants,
                                      const staticdata::SDETables &tables)
{
    return attributeBreakdown(attributes, implants, tables.implantBonuses(), tables.implantAllAttrs());
}

std::optional<ActiveBoosterInfo> detectActiveBooster(const std::vector<records::EVESkillQueueItem> &queue,
                                                     const AttributeSet &boosted, const AttributeSet &unboosted,
                                                     qint64 bonus, const SkillAttributeTable &skillAttributes,
                                                     const QDateTime &now)
{
    if (bonus <= 0)
        return std::nullopt;

    // The queue is sorted as a copy, so the caller's vector keeps its order. The stable sort on id
    // gives the position order the walk relies on.
    std::vector<records::EVESkillQueueItem> items = queue;
    std::stable_sort(items.begin(), items.end(), [](const auto &a, const auto &b) { return a.id < b.id; });

    double total = 0;
    for (const auto &item : items) {
        if (!item.startDate || !item.finishDate)
            continue;
        const QDateTime &start = *item.startDate;
        const QDateTime &finish = *item.finishDate;
        // An item is in training when now is in [start, finish). An item that has already finished
        // is skipped, and a future item counts its whole span.
        const bool training = start <= now && finish > now;
        if (finish <= now && !training)
            continue;
        const double span = secondsBetween(start, finish);
        const double remaining = training ? std::max(0.0, secondsBetween(now, finish)) : span;
        if (span <= 0 || remaining <= 0)
            continue;

        qint64 primary = item.primaryAttr;
        qint64 secondary = item.secondaryAttr;
        // The static table overrides the attributes the queue reports, but only when it knows the
        // skill with a positive primary attribute.
        if (const auto known = skillAttributes.constFind(item.skillID);
            known != skillAttributes.cend() && known->primary > 0) {
            primary = known->primary;
            secondary = known->secondary;
        }
        if (primary <= 0 || secondary <= 0)
            continue;

        const auto rate = [&](const AttributeSet &set) {
            // Skill points per hour: primary × 60 + secondary × 30. For example, 27 and 21 give
            // 1620 + 630 = 2250.
            return static_cast<double>(set.byAttributeID(primary)) * 60.0
                + static_cast<double>(set.byAttributeID(secondary)) * 30.0;
        };
        const double unboostedRate = rate(unboosted);
        const double gain = rate(boosted) - unboostedRate;
        // If the boost does not speed up this skill, nothing more can be inferred, and the walk
        // ends with the total gathered so far.
        if (gain <= 0)
            break;

        const double endSP = static_cast<double>(item.levelEndSP);
        double left = 0;
        if (training) {
            // The fraction of elapsed time is clamped to [0, 1], and the current SP is
            // interpolated linearly between trainingStartSP and endSP.
            const double fraction = std::min(1.0, std::max(0.0, secondsBetween(start, now)) / span);
            const double startSP = static_cast<double>(item.trainingStartSP);
            left = endSP - (startSP + (endSP - startSP) * fraction);
        } else {
            // For an item not yet started, training begins at the higher of trainingStartSP and
            // levelStartSP.
            left = endSP - static_cast<double>(std::max(item.trainingStartSP, item.levelStartSP));
        }
        if (left <= 0)
            continue;

        // The SP that the unboosted rate cannot cover in the remaining time. For example, with
        // 10000 left, 3600 s remaining and a rate of 2250, the excess is 7750. A value of zero or
        // less means this item needs no boost.
        const double excess = left - remaining / 3600.0 * unboostedRate;
        if (excess <= 0)
            break;
        // Seconds of boosted training needed to cover the excess. For example, bonus 4 on the
        // attributes above gives a gain of 4 × 60 + 4 × 30 = 360, and 7750 / 360 × 3600 ≈ 77500 s.
        const double boostedTime = excess / gain * 3600.0;
        // The boost is judged to end within this item only when it falls at least a minute short
        // of the item's remaining time. Otherwise the whole remaining time counts and the walk
        // goes on to the next item. In the example above, 77500 s exceeds 3600 s, so 3600 s is
        // added.
        if (boostedTime + 60 < remaining) {
            total += boostedTime;
            break;
        }
        total += remaining;
    }

    // Zero means no item showed a boost, so nothing is reported.
    if (total > 0)
        return ActiveBoosterInfo{bonus, total};
    return std::nullopt;
}

} // namespace planning

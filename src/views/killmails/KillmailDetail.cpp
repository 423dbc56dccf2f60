/*
 * Derives the sheet's ordering and figures as pure functions over the killmail's items and
 * attackers. groupItems makes one pass over the items per slot, and the badge functions share the
 * stored-order top-damage result.
 */
#include "views/killmails/KillmailDetail.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace views::killmails {

std::vector<ItemGroup> groupItems(const std::vector<Item> &items)
{
    std::vector<ItemGroup> groups;
    for (const Slot slot : Item::allSlots) {
        std::vector<std::pair<QList<uint>, const Item *>> keyed;
        for (const Item &item : items)
            if (item.slot() == slot)
                keyed.emplace_back(item.typeName.normalized(QString::NormalizationForm_C).toUcs4(), &item);
        if (keyed.empty())
            continue;
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        ItemGroup group{slot, {}};
        group.items.reserve(keyed.size());
        for (const auto &entry : keyed)
            group.items.push_back(*entry.second);
        groups.push_back(std::move(group));
    }
    return groups;
}

std::vector<Attacker> sortAttackers(const std::vector<Attacker> &attackers)
{
    std::vector<Attacker> sorted = attackers;
    // Example: A 100, B 50 with the final blow, C 100 gives B, A, C. A and C are tied and keep
    // their stored order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Attacker &a, const Attacker &b) {
        if (a.isFinalBlow != b.isFinalBlow)
            return a.isFinalBlow;
        return a.damageDone > b.damageDone;
    });
    return sorted;
}

std::optional<std::size_t> topDamageAttacker(const std::vector<Attacker> &attackers)
{
    std::optional<std::size_t> top;
    for (std::size_t i = 0; i < attackers.size(); ++i)
        if (!top || attackers[i].damageDone > attackers[*top].damageDone)
            top = i;
    return top;
}

std::optional<qint64> topDamageID(const std::vector<Attacker> &attackers)
{
    const auto top = topDamageAttacker(attackers);
    return top ? attackers[*top].participant.characterID : std::nullopt;
}

AttackerBadge badgeKind(const Attacker &attacker, std::optional<qint64> topDamageID)
{
    if (attacker.isFinalBlow)
        return AttackerBadge::FinalBlow;
    // The final blow takes precedence, so an attacker who is both shows only Final Blow. Attackers
    // sharing the top character ID all get Top Damage.
    if (topDamageID && attacker.participant.characterID == topDamageID)
        return AttackerBadge::TopDamage;
    return AttackerBadge::None;
}

QString badgeText(AttackerBadge badge)
{
    switch (badge) {
    case AttackerBadge::FinalBlow:
        return QStringLiteral("Final Blow");
    case AttackerBadge::TopDamage:
        return QStringLiteral("Top Damage");
    case AttackerBadge::None:
        break;
    }
    return {};
}

qint64 damageSharePercent(qint64 damage, qint64 total)
{
    if (total <= 0)
        return 0;
    // Example: 1 of 3 gives 33.3, which rounds to 33, and 1 of 200 gives 0.5, which rounds to 1. A
    // negative damage gives a negative share.
    const double share = std::round(double(damage) / double(total) * 100.0);
    // Stored killmails are outside input: a share no whole number holds would make
    // the conversion undefined.
    constexpr double Limit = 9.2e18;
    if (!std::isfinite(share) || share > Limit || share < -Limit)
        return 0;
    return static_cast<qint64>(share);
}

} // namespace views::killmails

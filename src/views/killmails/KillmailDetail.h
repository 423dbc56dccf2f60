#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "records/KillmailRecords.h"

// What the killmail sheet derives from its killmail: the fitting sections, the
// attackers in display order, the top damage dealer, the badges and the damage
// shares. No widgets.
namespace views::killmails {

using Attacker = records::EVEKillmail::Attacker;
using Item = records::EVEKillmail::Item;
using Slot = records::EVEKillmail::Item::Slot;

struct ItemGroup
{
    Slot slot = Slot::Other;
    std::vector<Item> items;
};

// Sections in their fixed order, empty ones left out; inside one, a stable sort by
// type name compared code point by code point after canonical composition (no
// locale, capitals first).
[[nodiscard]] std::vector<ItemGroup> groupItems(const std::vector<Item> &items);

// Final blow first, then by damage, highest first; ties keep their stored order.
[[nodiscard]] std::vector<Attacker> sortAttackers(const std::vector<Attacker> &attackers);

// The stored-order index of the greatest damage, the first of equals; none without
// attackers.
[[nodiscard]] std::optional<std::size_t> topDamageAttacker(const std::vector<Attacker> &attackers);
// That attacker's character, which every attacker row compares itself with.
[[nodiscard]] std::optional<qint64> topDamageID(const std::vector<Attacker> &attackers);

enum class AttackerBadge { None, FinalBlow, TopDamage };
[[nodiscard]] AttackerBadge badgeKind(const Attacker &attacker, std::optional<qint64> topDamageID);
// "Final Blow", "Top Damage", or empty.
[[nodiscard]] QString badgeText(AttackerBadge badge);

// damage / total in percent, rounded half away from zero; 0 for a total of 0 or
// less and for a share beyond what a whole number holds.
[[nodiscard]] qint64 damageSharePercent(qint64 damage, qint64 total);

} // namespace views::killmails

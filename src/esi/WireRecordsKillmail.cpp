/*
 * Decodes killmail summaries and full killmails, one ObjectReader per JSON object, reading
 * required keys into plain members and optional keys into std::optional. Victim items recurse,
 * because a container holds further items. Victim starts the item list at depth 1, and each Item
 * reads its own items one level deeper. Item::fromJson throws JsonError once the depth passes
 * MaxNesting, so a killmail nested too deep fails as a whole. Attackers are decoded through
 * wire::recordList, and the victim is read from a required nested object.
 */
#include "esi/WireRecordsKillmail.h"

namespace esi {

using wire::Json;
using wire::ObjectReader;

namespace {

// Returns nullopt when the key is missing, so a missing item list stays distinct from an empty
// one. Each element is decoded at the depth captured here, under the path of "items".
std::optional<std::vector<ESIKillmailRaw::Victim::Item>> itemList(const ObjectReader &r, int depth)
{
    const Json *array = r.optionalArray("items");
    if (!array)
        return std::nullopt;
    return common::json::decodeArray<ESIKillmailRaw::Victim::Item>(
        *array,
        [depth](const Json &element, const std::string &at) { return ESIKillmailRaw::Victim::Item::fromJson(element, at, depth); },
        r.pathOf("items"));
}

} // namespace

ESIKillmailSummaryRaw ESIKillmailSummaryRaw::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    return {r.requiredInt("killmail_id"), r.requiredString("killmail_hash")};
}

ESIKillmailRaw::Victim::Item ESIKillmailRaw::Victim::Item::fromJson(const Json &json, const std::string &path, int depth)
{
    // The check runs before any key is read. Victim items have depth 1, so with MaxNesting 32 the
    // first item to throw is one at the 33rd level.
    if (depth > MaxNesting)
        throw common::json::JsonError(path + ": items nested deeper than " + std::to_string(MaxNesting) + " levels");
    const ObjectReader r(json, path);
    Item item;
    item.flag = r.requiredInt("flag");
    item.item_type_id = r.requiredInt("item_type_id");
    item.quantity_destroyed = r.optionalInt("quantity_destroyed");
    item.quantity_dropped = r.optionalInt("quantity_dropped");
    item.singleton = r.requiredInt("singleton");
    // Each nested list goes one level deeper, and this is what bounds the recursion.
    item.items = itemList(r, depth + 1);
    return item;
}

ESIKillmailRaw::Victim ESIKillmailRaw::Victim::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    // The values are assigned in the order the members are declared in the header. Several
    // neighbouring members are optional integers, so moving a member there would silently misplace
    // values instead of failing to compile.
    return {
        r.optionalInt("alliance_id"),
        r.optionalInt("character_id"),
        r.optionalInt("corporation_id"),
        r.optionalInt("faction_id"),
        r.requiredInt("damage_taken"),
        itemList(r, 1),
        r.requiredInt("ship_type_id"),
    };
}

ESIKillmailRaw::Attacker ESIKillmailRaw::Attacker::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    return {
        r.optionalInt("alliance_id"),
        r.optionalInt("character_id"),
        r.optionalInt("corporation_id"),
        r.optionalInt("faction_id"),
        r.requiredInt("damage_done"),
        r.requiredBool("final_blow"),
        r.requiredDouble("security_status"),
        r.optionalInt("ship_type_id"),
        r.optionalInt("weapon_type_id"),
    };
}

ESIKillmailRaw ESIKillmailRaw::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    return {
        r.requiredInt("killmail_id"),
        r.requiredString("killmail_time"),
        r.requiredInt("solar_system_id"),
        Victim::fromJson(r.requiredObject("victim"), r.pathOf("victim")),
        wire::recordList<Attacker>(r.requiredArray("attackers"), r.pathOf("attackers")),
    };
}

} // namespace esi

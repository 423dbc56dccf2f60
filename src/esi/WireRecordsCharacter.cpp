/*
 * Decodes a character's own bodies, each fromJson building its struct from an ObjectReader in
 * member order. Nested arrays such as skills, jump clones and implants go through the wire list
 * helpers with the child path from pathOf. An error inside an element then names its place under
 * the parent key. Optional dates go through optionalStandardDate, so a present but malformed date
 * fails the record instead of reading as absent.
 */
#include "esi/WireRecordsCharacter.h"

namespace esi {

using wire::Json;
using wire::ObjectReader;

// Only name is required. A birthday given with fractional seconds throws rather than coming back
// empty.
ESICharacterPublic ESICharacterPublic::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    return {
        r.requiredString("name"),
        wire::optionalStandardDate(r, "birthday"),
        r.optionalDouble("security_status"),
        r.optionalInt("corporation_id"),
        r.optionalInt("alliance_id"),
    };
}

ESISkill ESISkill::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    return {
        r.requiredInt("skill_id"),
        r.requiredInt("skillpoints_in_skill"),
        r.requiredInt("trained_skill_level"),
        r.requiredInt("active_skill_level"),
    };
}

// skills must be present: an empty array gives an empty vector, but a missing or null key throws.
// One bad skill fails the whole response.
ESISkillsResponse ESISkillsResponse::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    return {
        wire::recordList<ESISkill>(r.requiredArray("skills"), r.pathOf("skills")),
        r.requiredInt("total_sp"),
        r.optionalInt("unallocated_sp"),
    };
}

// Both dates are optional but strict in form. For example, "2024-05-01T12:00:00.5Z" throws rather
// than being dropped.
ESISkillQueueItem ESISkillQueueItem::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    return {
        r.requiredInt("queue_position"),
        r.requiredInt("skill_id"),
        r.requiredInt("finished_level"),
        wire::optionalStandardDate(r, "start_date"),
        wire::optionalStandardDate(r, "finish_date"),
        r.optionalInt("training_start_sp"),
        r.optionalInt("level_end_sp"),
        r.optionalInt("level_start_sp"),
    };
}

// station_id and structure_id are read independently, so either, both or neither may come back
// present.
ESILocationRaw ESILocationRaw::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    return {r.requiredInt("solar_system_id"), r.optionalInt("station_id"), r.optionalInt("structure_id")};
}

ESIShipRaw ESIShipRaw::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    return {r.requiredInt("ship_type_id"), r.requiredInt("ship_item_id"), r.requiredString("ship_name")};
}

// implants is required and may hold integers only. wire::intList throws on the first element of
// another kind, which fails this clone.
ESIJumpCloneRaw ESIJumpCloneRaw::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    return {
        r.requiredInt("jump_clone_id"),
        r.requiredInt("location_id"),
        r.requiredString("location_type"),
        wire::intList(r.requiredArray("implants"), r.pathOf("implants")),
    };
}

// A failure anywhere inside jump_clones, including an implant list, fails the whole clones body.
ESIClonesRaw ESIClonesRaw::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    return {
        wire::optionalStandardDate(r, "last_clone_jump_date"),
        wire::recordList<ESIJumpCloneRaw>(r.requiredArray("jump_clones"), r.pathOf("jump_clones")),
    };
}

// id, date, ref_type and description are required, and date uses the whole-seconds reading. Every
// other member may be absent.
ESIWalletJournalEntry ESIWalletJournalEntry::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    return {
        r.requiredInt("id"),
        wire::requiredStandardDate(r, "date"),
        r.requiredString("ref_type"),
        r.optionalDouble("amount"),
        r.optionalDouble("balance"),
        r.requiredString("description"),
        r.optionalInt("first_party_id"),
        r.optionalInt("second_party_id"),
        r.optionalString("reason"),
        r.optionalDouble("tax"),
        r.optionalInt("tax_receiver_id"),
        r.optionalInt("context_id"),
        r.optionalString("context_id_type"),
    };
}

// Eight keys are required here; only is_personal and journal_ref_id may be missing or null.
ESIWalletTransactionRaw ESIWalletTransactionRaw::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    return {
        r.requiredInt("transaction_id"),
        wire::requiredStandardDate(r, "date"),
        r.requiredInt("type_id"),
        r.requiredInt("quantity"),
        r.requiredDouble("unit_price"),
        r.requiredBool("is_buy"),
        r.requiredInt("client_id"),
        r.requiredInt("location_id"),
        r.optionalBool("is_personal"),
        r.optionalInt("journal_ref_id"),
    };
}

ESILoyaltyEntry ESILoyaltyEntry::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    return {r.requiredInt("corporation_id"), r.requiredInt("loyalty_points")};
}

} // namespace esi

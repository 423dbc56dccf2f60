/*
 * Decodes the asset, asset-name, contract, contract-item, contract-bid and market-order bodies
 * into their structs. Each fromJson wraps the element in an ObjectReader that carries its path,
 * then fills the struct by braced initialisation. Braced lists evaluate left to right, so the
 * first member in declared order that fails is the one reported. Each read's position in the list
 * must match its member in the header. Swapping two reads of the same kind would still compile but
 * would put values into the wrong fields.
 */
#include "esi/WireRecordsAssets.h"

namespace esi {

using wire::Json;
using wire::ObjectReader;

// Seven keys are required here and only is_blueprint_copy may be missing or null.
ESIAssetRaw ESIAssetRaw::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    return {
        r.requiredInt("item_id"),
        r.requiredInt("type_id"),
        r.requiredInt("location_id"),
        r.requiredString("location_type"),
        r.requiredString("location_flag"),
        r.requiredInt("quantity"),
        r.requiredBool("is_singleton"),
        r.optionalBool("is_blueprint_copy"),
    };
}

// Both keys are required, so a nameless item throws rather than getting an empty name.
ESIAssetName ESIAssetName::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    return {r.requiredInt("item_id"), r.requiredString("name")};
}

// All the contract dates are read as plain strings and left unparsed. date_issued and date_expired
// are required, while date_completed may be absent. The optional ints and doubles are adjacent and
// of the same kind, so a slip in their order would go unnoticed by the compiler.
ESIContractRaw ESIContractRaw::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    return {
        r.requiredInt("contract_id"),
        r.requiredString("type"),
        r.requiredString("status"),
        r.optionalString("title"),
        r.requiredInt("issuer_id"),
        r.optionalInt("issuer_corporation_id"),
        r.requiredInt("assignee_id"),
        r.requiredInt("acceptor_id"),
        r.optionalInt("start_location_id"),
        r.optionalInt("end_location_id"),
        r.optionalDouble("price"),
        r.optionalDouble("reward"),
        r.optionalDouble("volume"),
        r.requiredString("date_issued"),
        r.requiredString("date_expired"),
        r.optionalString("date_completed"),
        r.requiredString("availability"),
        r.requiredBool("for_corporation"),
    };
}

// quantity is always required; raw_quantity may be missing or null and then stays absent.
ESIContractItemRaw ESIContractItemRaw::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    return {
        r.requiredInt("record_id"),
        r.requiredInt("type_id"),
        r.requiredInt("quantity"),
        r.optionalInt("raw_quantity"),
        r.requiredBool("is_singleton"),
        r.requiredBool("is_included"),
    };
}

// date_bid stays text like the contract dates, and all four keys are required.
ESIContractBidRaw ESIContractBidRaw::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    return {r.requiredInt("bid_id"), r.requiredInt("bidder_id"), r.requiredDouble("amount"), r.requiredString("date_bid")};
}

// issued is the only member parsed into a date, and it uses the lenient reading. Its failure text
// is therefore "Cannot parse date: " followed by the value. is_buy_order, state, min_volume and
// escrow may be absent.
ESIMarketOrderRaw ESIMarketOrderRaw::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    return {
        r.requiredInt("order_id"),
        r.requiredInt("type_id"),
        r.requiredInt("location_id"),
        r.requiredInt("region_id"),
        r.requiredInt("volume_total"),
        r.requiredInt("volume_remain"),
        r.requiredDouble("price"),
        r.optionalBool("is_buy_order"),
        r.requiredBool("is_corporation"),
        r.optionalString("state"),
        wire::requiredLenientDate(r, "issued"),
        r.requiredInt("duration"),
        r.requiredString("range"),
        r.optionalInt("min_volume"),
        r.optionalDouble("escrow"),
    };
}

// Same keys in the same positions as the character order, except that wallet_division and
// issued_by take the places of is_corporation and state. Both replacements are optional.
ESICorpMarketOrderRaw ESICorpMarketOrderRaw::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    return {
        r.requiredInt("order_id"),
        r.requiredInt("type_id"),
        r.requiredInt("location_id"),
        r.requiredInt("region_id"),
        r.requiredInt("volume_total"),
        r.requiredInt("volume_remain"),
        r.requiredDouble("price"),
        r.optionalBool("is_buy_order"),
        r.optionalInt("wallet_division"),
        r.optionalInt("issued_by"),
        wire::requiredLenientDate(r, "issued"),
        r.requiredInt("duration"),
        r.requiredString("range"),
        r.optionalInt("min_volume"),
        r.optionalDouble("escrow"),
    };
}

} // namespace esi

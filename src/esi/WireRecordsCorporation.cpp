/*
 * Decodes the corporation bodies in the same way as the other record files: one ObjectReader per
 * element, reads in member order, and the wire list helpers for nested arrays. The roles and
 * division lists are optional arrays. A missing or null key leaves them empty, while a present
 * array must decode every element.
 */
#include "esi/WireRecordsCorporation.h"

namespace esi {

using wire::Json;
using wire::ObjectReader;

ESICorporationDetail ESICorporationDetail::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    return {
        r.requiredString("name"),
        r.requiredString("ticker"),
        r.optionalInt("alliance_id"),
        r.optionalInt("ceo_id"),
        r.optionalInt("member_count"),
        r.optionalDouble("tax_rate"),
        wire::optionalStandardDate(r, "date_founded"),
        r.optionalInt("home_station_id"),
        r.optionalString("description"),
    };
}

ESIAffiliation ESIAffiliation::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    return {r.requiredInt("character_id"), r.requiredInt("corporation_id"), r.optionalInt("alliance_id")};
}

// Filled step by step instead of in braces. roles stays nullopt when the key is missing or null
// and becomes an empty vector for an empty array. Any non-string entry throws through stringList.
ESICharacterRolesRaw ESICharacterRolesRaw::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    ESICharacterRolesRaw out;
    if (const Json *roles = r.optionalArray("roles"))
        out.roles = wire::stringList(*roles, r.pathOf("roles"));
    return out;
}

ESICorpWalletRaw ESICorpWalletRaw::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    return {r.requiredInt("division"), r.requiredDouble("balance")};
}

// division is required; a division without a name decodes with name absent.
ESICorpDivisionsRaw::Division ESICorpDivisionsRaw::Division::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    return {r.requiredInt("division"), r.optionalString("name")};
}

// wallet is read before hangar, each independently. A bad Division in either one fails the whole
// divisions body.
ESICorpDivisionsRaw ESICorpDivisionsRaw::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    return {wire::optionalRecordList<Division>(r, "wallet"), wire::optionalRecordList<Division>(r, "hangar")};
}

} // namespace esi

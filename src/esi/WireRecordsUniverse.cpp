/*
 * Decodes the public lookup records: a name result, a market order, a reference price, a station,
 * a structure, and the short corporation and alliance records. Each reader opens an ObjectReader
 * and assigns the keys it reads in the order the members are declared, so the order of the members
 * in the header and the order of keys here must stay in step.
 */
#include "esi/WireRecordsUniverse.h"

namespace esi {

using wire::Json;
using wire::ObjectReader;

ESINameResult ESINameResult::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    return {r.requiredInt("id"), r.requiredString("name"), r.requiredString("category")};
}

Order Order::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    // Only these two keys are read, so an order body that lacks any other key still decodes.
    return {r.requiredDouble("price"), r.requiredInt("location_id")};
}

ESIMarketPrice ESIMarketPrice::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    // Both prices are optional, so a type that has only one of the two reference prices still
    // yields a record.
    return {r.requiredInt("type_id"), r.optionalDouble("adjusted_price"), r.optionalDouble("average_price")};
}

ESIStationInfo ESIStationInfo::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    // A station reads "system_id" and a structure reads "solar_system_id"; giving either reader
    // the other's body fails on the missing key.
    return {r.requiredString("name"), r.requiredInt("system_id")};
}

ESIStructureInfo ESIStructureInfo::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    return {r.requiredString("name"), r.requiredInt("solar_system_id")};
}

ESICorporationInfo ESICorporationInfo::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    return {r.requiredString("name"), r.requiredString("ticker")};
}

ESIAllianceInfo ESIAllianceInfo::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    return {r.requiredString("name"), r.requiredString("ticker")};
}

} // namespace esi

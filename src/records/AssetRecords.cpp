#include "records/AssetRecords.h"

namespace records {

using common::json::Json;
using common::json::ObjectReader;

EVEAsset EVEAsset::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    EVEAsset a;
    a.id = r.requiredInt("id");
    a.typeID = r.requiredInt("typeID");
    a.typeName = r.requiredString("typeName");
    a.quantity = r.requiredInt("quantity");
    a.locationName = r.requiredString("locationName");
    a.regionName = r.requiredString("regionName");
    a.locationFlag = r.requiredString("locationFlag");
    a.locationType = r.requiredString("locationType");
    a.isSingleton = r.requiredBool("isSingleton");
    a.isBlueprintCopy = r.optionalBool("isBlueprintCopy");
    a.parentItemID = r.optionalInt("parentItemID");
    a.customName = r.optionalString("customName");
    return a;
}

Json toJson(const EVEAsset &a)
{
    Json j = Json::object();
    j["id"] = a.id;
    j["typeID"] = a.typeID;
    j["typeName"] = toJson(a.typeName);
    j["quantity"] = a.quantity;
    j["locationName"] = toJson(a.locationName);
    j["regionName"] = toJson(a.regionName);
    j["locationFlag"] = toJson(a.locationFlag);
    j["locationType"] = toJson(a.locationType);
    j["isSingleton"] = a.isSingleton;
    putOptional(j, "isBlueprintCopy", a.isBlueprintCopy);
    putOptional(j, "parentItemID", a.parentItemID);
    putOptional(j, "customName", a.customName);
    return j;
}

} // namespace records

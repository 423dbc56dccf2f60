/*
 * Turns an asset's location flag into a display name and a contents sort rank by scanning small
 * constant tables, and maps EVEAsset records to and from JSON objects with one shared set of keys.
 * The display name tries whole-flag matches before slot prefixes; the sort rank uses a single
 * table where prefix and whole-text rules mix and the first match wins. This lets numbered slot
 * flags and every "Specialized" hold land on a single entry.
 */
#include "records/AssetRecords.h"

#include <array>
#include <utility>

#include "common/NumberText.h"

namespace records {

using common::json::Json;
using common::json::ObjectReader;

namespace {

using Pair = std::pair<const char *, const char *>;

// Matched against the whole flag; "Unlocked" and "Locked" both name containers, so each needs its
// own row here.
constexpr std::array<Pair, 20> FlagNames{{
    {"Hangar", "Hangar"},
    {"Cargo", "Cargo"},
    {"DroneBay", "Drone Bay"},
    {"FighterBay", "Fighter Bay"},
    {"ShipHangar", "Ship Hangar"},
    {"FleetHangar", "Fleet Hangar"},
    {"Unlocked", "Container"},
    {"Locked", "Locked Container"},
    {"Deliveries", "Deliveries"},
    {"SpecializedFuelBay", "Fuel Bay"},
    {"SpecializedOreHold", "Ore Hold"},
    {"SpecializedGasHold", "Gas Hold"},
    {"SpecializedMineralHold", "Mineral Hold"},
    {"SpecializedSalvageHold", "Salvage Hold"},
    {"SpecializedShipHold", "Ship Hold"},
    {"SpecializedSmallShipHold", "Small Ship Hold"},
    {"SpecializedMediumShipHold", "Medium Ship Hold"},
    {"SpecializedLargeShipHold", "Large Ship Hold"},
    {"SpecializedIndustrialShipHold", "Industrial Ship Hold"},
    {"SpecializedAmmoHold", "Ammo Hold"},
}};

// Slot flags carry the slot number behind the prefix.
constexpr std::array<Pair, 7> FlagPrefixNames{{
    {"LoSlot", "Low Slot"},
    {"MedSlot", "Med Slot"},
    {"HiSlot", "High Slot"},
    {"RigSlot", "Rig"},
    {"SubSystemSlot", "Subsystem"},
    {"ServiceSlot", "Service Module"},
    {"FighterTube", "Fighter Tube"},
}};

// One row of the sort table. A match returns `order` as the rank.
struct OrderRule
{
    // Compared against the whole flag, or against its start when `prefix` is set.
    const char *text;
    bool prefix;
    int order;
};

// Scanned top to bottom, and the first match wins. All specialized holds share rank 15 through the
// "Specialized" prefix, and both container kinds share 16. Those items therefore interleave and
// fall back on type name in sortAssetsByFlagOrder.
constexpr std::array<OrderRule, 17> FlagOrder{{
    {"HiSlot", true, 0},
    {"MedSlot", true, 1},
    {"LoSlot", true, 2},
    {"RigSlot", true, 3},
    {"SubSystemSlot", true, 4},
    {"ServiceSlot", true, 5},
    {"FighterTube", true, 6},
    {"Cargo", false, 10},
    {"DroneBay", false, 11},
    {"FighterBay", false, 12},
    {"ShipHangar", false, 13},
    {"FleetHangar", false, 14},
    {"Specialized", true, 15},
    {"Unlocked", false, 16},
    {"Locked", false, 16},
    {"Hangar", false, 20},
    {"Deliveries", false, 21},
}};

} // namespace

// Whole-flag names first, then slot prefixes: "SpecializedOreHold" gives "Ore Hold", "HiSlot3"
// gives "High Slot" with the number dropped, and an unlisted flag such as "Wardrobe" comes back as
// it is.
QString EVEAsset::locationFlagDisplayName() const
{
    for (const auto &[flag, name] : FlagNames) {
        if (locationFlag == QLatin1String(flag))
            return QString::fromLatin1(name);
    }
    for (const auto &[prefix, name] : FlagPrefixNames) {
        if (locationFlag.startsWith(QLatin1String(prefix)))
            return QString::fromLatin1(name);
    }
    return locationFlag;
}

// Examples: "MedSlot4" gives 1, "SpecializedGasHold" 15, "Hangar" 20, and an unlisted flag 99, so
// it sorts after every bay and hangar.
int EVEAsset::locationFlagSortOrder() const
{
    for (const OrderRule &rule : FlagOrder) {
        const QLatin1String text(rule.text);
        if (rule.prefix ? locationFlag.startsWith(text) : locationFlag == text)
            return rule.order;
    }
    return 99;
}

QString EVEAsset::quantityText() const
{
    return isSingleton ? QStringLiteral("1") : common::formatNumber(quantity);
}

// Nine keys go through the required readers. Four go through the optional readers into the
// std::optional fields. `path` is handed to the reader along with the object.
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
    a.locationID = r.optionalInt("locationID");
    return a;
}

// Writes the same thirteen keys that fromJson reads, so a stored record loads back with the same
// fields; the four optional ones go through putOptional.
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
    putOptional(j, "locationID", a.locationID);
    return j;
}

} // namespace records

/*
 * Converts the planetary records to and from the JSON of the "planets" snapshot. Each writer
 * builds an object from the required fields and then adds each optional field only when it is set.
 * Each reader pulls every key through an ObjectReader bound to the element's path, so a failure
 * names where it happened. Nesting follows the data: the snapshot holds colonies and layouts, a
 * layout holds pins, routes and links, and a pin holds contents and schematic inputs. Lists go
 * through arrayOf and requiredList, which call the element type's own toJson and fromJson. One
 * name table serves both directions of the category text, and one date setting serves every date.
 */
#include "records/PlanetaryRecords.h"

#include <algorithm>
#include <iterator>

#include "records/RecordJson.h"
#include "common/StrictNumber.h"

namespace records {

using common::json::Json;
using common::json::JsonError;
using common::json::ObjectReader;

namespace {

// Every date written or read in this file uses this one setting, so a writer and its reader cannot
// disagree on any single field.
constexpr auto Dates = JsonDates::ReferenceSeconds;

// One row of the table that both categoryText and categoryFromText scan, which keeps the written
// and the read spelling of a category the same.
struct CategoryName
{
    EVEPlanetPin::Category category;
    const char *text;
};

// Each category and each text appears once, so a lookup in either direction finds at most one row.
// An enum case added without a row would be written as "other" and read back as Other.
constexpr CategoryName categoryNames[] = {
    {EVEPlanetPin::Category::CommandCenter, "commandCenter"},
    {EVEPlanetPin::Category::ExtractorControlUnit, "extractorControlUnit"},
    {EVEPlanetPin::Category::ExtractorHead, "extractorHead"},
    {EVEPlanetPin::Category::BasicIndustry, "basicIndustry"},
    {EVEPlanetPin::Category::AdvancedIndustry, "advancedIndustry"},
    {EVEPlanetPin::Category::HighTechIndustry, "highTechIndustry"},
    {EVEPlanetPin::Category::StorageFacility, "storageFacility"},
    {EVEPlanetPin::Category::Launchpad, "launchpad"},
    {EVEPlanetPin::Category::Other, "other"},
};

// The unqualified toJson(item) call resolves to the overload for T declared in this namespace;
// elements keep their vector order.
template<typename T>
Json arrayOf(const std::vector<T> &items)
{
    Json array = Json::array();
    for (const auto &item : items)
        array.push_back(toJson(item));
    return array;
}

// Throws JsonError when the key is missing or not an array; decodeArray is given the key's path,
// so errors raised inside an element can name where they occurred.
template<typename T>
std::vector<T> requiredList(const ObjectReader &reader, std::string_view key)
{
    return common::json::decodeArray<T>(reader.requiredArray(key), &T::fromJson, reader.pathOf(key));
}

} // namespace

// A linear scan over nine rows. A value with no row, for example an integer cast to Category,
// gives "other" instead of failing.
QString EVEPlanetPin::categoryText(Category category)
{
    for (const auto &name : categoryNames) {
        if (name.category == category)
            return QString::fromLatin1(name.text);
    }
    return QStringLiteral("other");
}

// The match is exact and case-sensitive: "StorageFacility" or "Launchpad" gives nothing, and
// fromJson turns nothing into an error.
std::optional<EVEPlanetPin::Category> EVEPlanetPin::categoryFromText(QStringView text)
{
    for (const auto &name : categoryNames) {
        if (text == QLatin1String(name.text))
            return name.category;
    }
    return std::nullopt;
}

// Amount is converted to double before the multiplication, so a large count cannot overflow
// integer arithmetic. Example: 100 units of 0.75 m³ plus 3 units of 0 m³ gives 75.0; an empty list
// gives 0.
double EVEPlanetPin::usedM3Of(const std::vector<Content> &contents)
{
    double total = 0;
    for (const auto &content : contents)
        total += double(content.amount) * content.unitVolume;
    return total;
}

// Only these three categories have a fixed capacity; the default branch gives none to the other
// six, Other included.
std::optional<double> EVEPlanetPin::capacityM3Of(Category category)
{
    switch (category) {
    case Category::CommandCenter:
        return 500.0;
    case Category::Launchpad:
        return 10000.0;
    case Category::StorageFacility:
        return 12000.0;
    default:
        return std::nullopt;
    }
}

// All four keys are always written; unitVolume is written even when it is 0.
Json toJson(const EVEPlanetPin::Content &content)
{
    return Json{
        {"typeID", content.typeID},
        {"typeName", toJson(content.typeName)},
        {"amount", content.amount},
        {"unitVolume", content.unitVolume},
    };
}

// Every key is required; an error message is prefixed with `path`, the element's place in the
// enclosing list.
EVEPlanetPin::Content EVEPlanetPin::Content::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    Content content;
    content.typeID = r.requiredInt("typeID");
    content.typeName = r.requiredString("typeName");
    content.amount = r.requiredInt("amount");
    content.unitVolume = r.requiredDouble("unitVolume");
    return content;
}

Json toJson(const EVEPlanetPin::SchematicInput &input)
{
    return Json{{"typeID", input.typeID}, {"name", toJson(input.name)}, {"qty", input.qty}};
}

// All three keys are required; the per-cycle quantity is read as an integer.
EVEPlanetPin::SchematicInput EVEPlanetPin::SchematicInput::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    SchematicInput input;
    input.typeID = r.requiredInt("typeID");
    input.name = r.requiredString("name");
    input.qty = r.requiredInt("qty");
    return input;
}

// Required fields go in first, and each optional field is added only when it is set, so an absent
// field leaves no key rather than a null. usedM3 and capacityM3 are written as stored; they are
// not recomputed from the contents or the category here.
Json toJson(const EVEPlanetPin &pin)
{
    Json json{
        {"id", pin.id},
        {"typeID", pin.typeID},
        {"typeName", toJson(pin.typeName)},
        {"category", toJson(EVEPlanetPin::categoryText(pin.category))},
        {"latitude", pin.latitude},
        {"longitude", pin.longitude},
        {"schematicInputs", arrayOf(pin.schematicInputs)},
        {"contents", arrayOf(pin.contents)},
        {"usedM3", pin.usedM3},
    };
    putOptionalDate(json, "installDate", pin.installDate, Dates);
    putOptionalDate(json, "expiryDate", pin.expiryDate, Dates);
    putOptionalDate(json, "lastCycleStart", pin.lastCycleStart, Dates);
    putOptional(json, "schematicID", pin.schematicID);
    putOptional(json, "extractorProductTypeID", pin.extractorProductTypeID);
    putOptional(json, "extractorProductName", pin.extractorProductName);
    putOptional(json, "extractorHeadCount", pin.extractorHeadCount);
    putOptional(json, "cycleTimeSeconds", pin.cycleTimeSeconds);
    putOptional(json, "qtyPerCycle", pin.qtyPerCycle);
    putOptional(json, "schematicOutputTypeID", pin.schematicOutputTypeID);
    putOptional(json, "schematicOutputName", pin.schematicOutputName);
    putOptional(json, "schematicOutputQty", pin.schematicOutputQty);
    putOptional(json, "capacityM3", pin.capacityM3);
    return json;
}

// Key order in the JSON does not matter, so the read order may differ from the write order. usedM3
// and capacityM3 are taken as they are, not recomputed through usedM3Of or capacityM3Of.
EVEPlanetPin EVEPlanetPin::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    EVEPlanetPin pin;
    pin.id = r.requiredInt("id");
    pin.typeID = r.requiredInt("typeID");
    pin.typeName = r.requiredString("typeName");
    const QString category = r.requiredString("category");
    const auto known = categoryFromText(category);
    // Unreadable category text is an error here, even though writing falls back to "other". The
    // message carries the key's path and the offending text.
    if (!known)
        throw JsonError(r.pathOf("category") + ": unknown category \"" + category.toStdString() + "\"");
    pin.category = *known;
    pin.latitude = r.requiredDouble("latitude");
    pin.longitude = r.requiredDouble("longitude");
    pin.installDate = optionalDate(r, "installDate", Dates);
    pin.expiryDate = optionalDate(r, "expiryDate", Dates);
    pin.lastCycleStart = optionalDate(r, "lastCycleStart", Dates);
    pin.schematicID = r.optionalInt("schematicID");
    pin.extractorProductTypeID = r.optionalInt("extractorProductTypeID");
    pin.extractorProductName = r.optionalString("extractorProductName");
    pin.extractorHeadCount = r.optionalInt("extractorHeadCount");
    pin.cycleTimeSeconds = r.optionalInt("cycleTimeSeconds");
    pin.qtyPerCycle = r.optionalInt("qtyPerCycle");
    pin.schematicOutputTypeID = r.optionalInt("schematicOutputTypeID");
    pin.schematicOutputName = r.optionalString("schematicOutputName");
    pin.schematicOutputQty = r.optionalInt("schematicOutputQty");
    // Both lists are required even when empty: a pin object without a "contents" key fails instead
    // of reading as empty.
    pin.schematicInputs = requiredList<SchematicInput>(r, "schematicInputs");
    pin.contents = requiredList<Content>(r, "contents");
    pin.usedM3 = r.requiredDouble("usedM3");
    pin.capacityM3 = r.optionalDouble("capacityM3");
    return pin;
}

// Waypoints are written as plain integers, in route order.
Json toJson(const EVEPlanetRoute &route)
{
    Json waypoints = Json::array();
    for (const qint64 pinID : route.waypoints)
        waypoints.push_back(pinID);
    return Json{
        {"id", route.id},
        {"sourcePinID", route.sourcePinID},
        {"destinationPinID", route.destinationPinID},
        {"contentTypeID", route.contentTypeID},
        {"contentTypeName", toJson(route.contentTypeName)},
        {"quantity", route.quantity},
        {"waypoints", std::move(waypoints)},
    };
}

EVEPlanetRoute EVEPlanetRoute::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    EVEPlanetRoute route;
    route.id = r.requiredInt("id");
    route.sourcePinID = r.requiredInt("sourcePinID");
    route.destinationPinID = r.requiredInt("destinationPinID");
    route.contentTypeID = r.requiredInt("contentTypeID");
    route.contentTypeName = r.requiredString("contentTypeName");
    // Quantity is read as a double, unlike every other number of the route.
    route.quantity = r.requiredDouble("quantity");
    // Waypoints have no record type with a fromJson, so a lambda converts each element to an
    // integer, passing along its element path for errors.
    route.waypoints = common::json::decodeArray<qint64>(
        r.requiredArray("waypoints"),
        [](const Json &value, const std::string &elementPath) { return common::json::toInt(value, elementPath); },
        r.pathOf("waypoints"));
    return route;
}

Json toJson(const EVEPlanetLink &link)
{
    return Json{
        {"sourcePinID", link.sourcePinID},
        {"destinationPinID", link.destinationPinID},
        {"level", link.level},
    };
}

EVEPlanetLink EVEPlanetLink::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    EVEPlanetLink link;
    link.sourcePinID = r.requiredInt("sourcePinID");
    link.destinationPinID = r.requiredInt("destinationPinID");
    link.level = r.requiredInt("level");
    return link;
}

Json toJson(const EVEPlanetLayout &layout)
{
    return Json{
        {"pins", arrayOf(layout.pins)},
        {"routes", arrayOf(layout.routes)},
        {"links", arrayOf(layout.links)},
    };
}

// All three lists are required; pins keep the order the JSON gives.
EVEPlanetLayout EVEPlanetLayout::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    EVEPlanetLayout layout;
    layout.pins = requiredList<EVEPlanetPin>(r, "pins");
    layout.routes = requiredList<EVEPlanetRoute>(r, "routes");
    layout.links = requiredList<EVEPlanetLink>(r, "links");
    return layout;
}

// lastUpdate is the colony's only required date; the two extractor dates are added only when set.
Json toJson(const EVEPlanetaryColony &colony)
{
    Json json{
        {"id", colony.id},
        {"solarSystemID", colony.solarSystemID},
        {"systemName", toJson(colony.systemName)},
        {"planetName", toJson(colony.planetName)},
        {"planetType", toJson(colony.planetType)},
        {"upgradeLevel", colony.upgradeLevel},
        {"pinCount", colony.pinCount},
        {"lastUpdate", dateToJson(colony.lastUpdate, Dates)},
        {"storedItemCount", colony.storedItemCount},
    };
    putOptionalDate(json, "nextExtractorExpiry", colony.nextExtractorExpiry, Dates);
    putOptionalDate(json, "extractorInstallDate", colony.extractorInstallDate, Dates);
    putOptional(json, "extractorProductTypeID", colony.extractorProductTypeID);
    putOptional(json, "extractorProductName", colony.extractorProductName);
    putOptional(json, "maxStorageFillFraction", colony.maxStorageFillFraction);
    putOptional(json, "cpuUsed", colony.cpuUsed);
    putOptional(json, "cpuTotal", colony.cpuTotal);
    putOptional(json, "powerUsed", colony.powerUsed);
    putOptional(json, "powerTotal", colony.powerTotal);
    return json;
}

// storedItemCount is required, while every storage and CPU or power figure next to it is optional.
EVEPlanetaryColony EVEPlanetaryColony::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    EVEPlanetaryColony colony;
    colony.id = r.requiredInt("id");
    colony.solarSystemID = r.requiredInt("solarSystemID");
    colony.systemName = r.requiredString("systemName");
    colony.planetName = r.requiredString("planetName");
    colony.planetType = r.requiredString("planetType");
    colony.upgradeLevel = r.requiredInt("upgradeLevel");
    colony.pinCount = r.requiredInt("pinCount");
    colony.lastUpdate = requiredDate(r, "lastUpdate", Dates);
    colony.nextExtractorExpiry = optionalDate(r, "nextExtractorExpiry", Dates);
    colony.extractorInstallDate = optionalDate(r, "extractorInstallDate", Dates);
    colony.extractorProductTypeID = r.optionalInt("extractorProductTypeID");
    colony.extractorProductName = r.optionalString("extractorProductName");
    colony.storedItemCount = r.requiredInt("storedItemCount");
    colony.maxStorageFillFraction = r.optionalDouble("maxStorageFillFraction");
    colony.cpuUsed = r.optionalInt("cpuUsed");
    colony.cpuTotal = r.optionalInt("cpuTotal");
    colony.powerUsed = r.optionalInt("powerUsed");
    colony.powerTotal = r.optionalInt("powerTotal");
    return colony;
}

// JSON object keys are strings, so each planet ID is written in decimal through std::to_string:
// 40012345 becomes "40012345". The std::map yields the layouts in ascending ID order.
Json toJson(const PlanetsSnapshot &snapshot)
{
    Json layouts = Json::object();
    for (const auto &[planetID, layout] : snapshot.layouts)
        layouts[std::to_string(planetID)] = toJson(layout);
    return Json{{"colonies", arrayOf(snapshot.colonies)}, {"layouts", std::move(layouts)}};
}

PlanetsSnapshot PlanetsSnapshot::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    PlanetsSnapshot snapshot;
    snapshot.colonies = requiredList<EVEPlanetaryColony>(r, "colonies");
    const std::string layoutsPath = r.pathOf("layouts");
    // Each key must parse back as a 64-bit integer, and a key such as "abc" throws with the key in
    // the message. If two keys parse to the same ID, the one read later replaces the earlier.
    for (const auto &[key, value] : r.requiredObject("layouts").items()) {
        const auto planetID = common::parseStrictInt64(QByteArrayView(key.data(), qsizetype(key.size())));
        if (!planetID)
            throw JsonError(layoutsPath + ": key \"" + key + "\" is not a planet ID");
        // The element path becomes "layouts.<key>", so an error inside a layout names its planet.
        snapshot.layouts[*planetID] = EVEPlanetLayout::fromJson(value, layoutsPath + "." + key);
    }
    return snapshot;
}

} // namespace records

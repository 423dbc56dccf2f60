/*
 * Turns one planet summary, plus its fetched layout when there is one, into a colony record,
 * taking every name and figure from the static tables in `ColonyTables`. makeColony walks the pins
 * once. It classifies each with classifyPin, fills in its contents, cycle and schematic fields,
 * and folds its values into colony-wide figures as it goes. Routes and links are then copied
 * across with their names. The layout goes into the caller's map as a side effect, while the
 * colony is the return value; its CPU and power totals come from colonyCapacity, and its sums go
 * through saturatingAdd so server amounts cannot wrap.
 */
#include "sync/ColonyLayout.h"

#include <algorithm>
#include <array>
#include <limits>

#include "common/Dates.h"

namespace syncing {

namespace {

using Category = records::EVEPlanetPin::Category;

// Command-center CPU and power by upgrade level 0..5.
constexpr std::array<ColonyCapacity, 6> CapacityByLevel{{
    {1675, 6000},
    {7057, 9000},
    {12136, 12000},
    {17215, 15000},
    {21315, 17000},
    {25415, 19000},
}};

// A type missing from the static data still gets a label, e.g. an unknown ID 34 gives "Type 34".
QString typeNameOrNumber(const QHash<qint64, staticdata::TypeInfo> &typeInfo, qint64 typeID)
{
    const auto found = typeInfo.constFind(typeID);
    return found != typeInfo.cend() ? found->name : QStringLiteral("Type ") + QString::number(typeID);
}

// Unlike typeNameOrNumber, this gives no fallback text: an absent or unknown ID leaves the
// optional field empty.
std::optional<QString> typeNameIfKnown(const QHash<qint64, staticdata::TypeInfo> &typeInfo,
                                       const std::optional<qint64> &typeID)
{
    if (!typeID)
        return std::nullopt;
    const auto found = typeInfo.constFind(*typeID);
    if (found == typeInfo.cend())
        return std::nullopt;
    return found->name;
}

// Amounts come from the server; a sum past the 64-bit range stops at its edge.
qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    // Overflow is only possible when both operands share a sign, so the sign of `b` tells which
    // edge was crossed, e.g. max + 1 gives max and min + (-1) gives min.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

} // namespace

// The order of the checks decides the result: "Extractor Control Unit" contains "Extractor", so it
// must be tested first, and group rules come before name rules so a type in a command-center group
// is classified that way whatever its own name says.
Category classifyPin(QStringView group, QStringView name)
{
    const auto has = [](QStringView text, const char *part) { return text.contains(QLatin1String(part)); };
    if (has(group, "Command Center"))
        return Category::CommandCenter;
    if (has(group, "Extractor Control Unit"))
        return Category::ExtractorControlUnit;
    if (has(group, "Spaceport") || has(group, "Launchpad"))
        return Category::Launchpad;
    if (has(name, "Command Center"))
        return Category::CommandCenter;
    if (has(name, "Extractor Control Unit"))
        return Category::ExtractorControlUnit;
    if (has(name, "Launchpad"))
        return Category::Launchpad;
    if (has(name, "Storage Facility"))
        return Category::StorageFacility;
    if (has(name, "High-Tech Production Plant") || has(name, "High-Tech Industry"))
        return Category::HighTechIndustry;
    if (has(name, "Advanced Industry") || has(name, "Advanced Production"))
        return Category::AdvancedIndustry;
    if (has(name, "Basic Industry") || has(name, "Basic Production"))
        return Category::BasicIndustry;
    if (has(name, "Extractor"))
        return Category::ExtractorHead;
    if (has(group, "Storage"))
        return Category::StorageFacility;
    if (has(group, "Processor"))
        return Category::BasicIndustry;
    if (has(group, "Extractor"))
        return Category::ExtractorHead;
    return Category::Other;
}

ColonyCapacity colonyCapacity(qint64 upgradeLevel)
{
    // The clamp keeps the index inside the six rows, e.g. level 7 reads row 5 (25415, 19000) and
    // level -1 reads row 0.
    return CapacityByLevel[static_cast<std::size_t>(std::clamp<qint64>(upgradeLevel, 0, 5))];
}

std::optional<records::EVEPlanetaryColony> makeColony(const esi::ESIPlanetSummaryRaw &summary,
                                                  const QHash<qint64, esi::ESIPlanetLayoutRaw> &fetchedLayouts,
                                                  const ColonyTables &tables,
                                                  QHash<qint64, records::EVEPlanetLayout> &layouts)
{
    // The early return comes before the layout is built, so a summary with an unreadable date
    // writes nothing into `layouts` either.
    const std::optional<QDateTime> lastUpdate = common::parseESIDate(summary.last_update);
    if (!lastUpdate)
        return std::nullopt;

    const qint64 planetID = summary.planet_id;
    records::EVEPlanetaryColony colony;
    colony.id = planetID;
    colony.solarSystemID = summary.solar_system_id;
    colony.planetType = summary.planet_type;
    colony.upgradeLevel = summary.upgrade_level;
    colony.pinCount = summary.num_pins;
    colony.lastUpdate = *lastUpdate;

    // This flag separates "no pin type has known attributes" from "usage is zero", so cpuUsed and
    // powerUsed stay unset instead of reading 0.
    bool pinAttributesSeen = false;
    qint64 cpuUsed = 0;
    qint64 powerUsed = 0;

    if (const auto fetched = fetchedLayouts.constFind(planetID); fetched != fetchedLayouts.cend()) {
        records::EVEPlanetLayout layout;
        layout.pins.reserve(fetched->pins.size());
        for (const auto &wire : fetched->pins) {
            records::EVEPlanetPin pin;
            pin.id = wire.pin_id;
            pin.typeID = wire.type_id;
            const auto type = tables.typeInfo.constFind(wire.type_id);
            // For an unknown type, classifyPin sees only "Unknown Pin" and an empty group, which
            // match no rule, so the pin becomes Other.
            pin.typeName = type != tables.typeInfo.cend() ? type->name : QStringLiteral("Unknown Pin");
            const QString group = type != tables.typeInfo.cend() ? type->group : QString();
            pin.category = classifyPin(group, pin.typeName);
            pin.latitude = wire.latitude;
            pin.longitude = wire.longitude;

            if (wire.contents) {
                pin.contents.reserve(wire.contents->size());
                for (const auto &content : *wire.contents) {
                    records::EVEPlanetPin::Content c;
                    c.typeID = content.type_id;
                    c.typeName = typeNameOrNumber(tables.typeInfo, content.type_id);
                    c.amount = content.amount;
                    // A type with no known volume counts as 0.0 m3 per unit, so it adds nothing to
                    // usedM3.
                    c.unitVolume = tables.typeVolumes.value(content.type_id, 0.0);
                    pin.contents.push_back(std::move(c));
                }
            }
            pin.usedM3 = records::EVEPlanetPin::usedM3Of(pin.contents);
            pin.capacityM3 = records::EVEPlanetPin::capacityM3Of(pin.category);
            pin.installDate = common::parseESIDate(wire.install_time);
            pin.expiryDate = common::parseESIDate(wire.expiry_time);

            // Only pins with a positive capacity count. The fill is capped at 1.0, so 150 m3 in a
            // 100 m3 pin reads 1.0, and the colony keeps the highest fill of any pin.
            if (pin.capacityM3 && *pin.capacityM3 > 0) {
                const double fill = std::min(1.0, pin.usedM3 / *pin.capacityM3);
                if (!colony.maxStorageFillFraction || fill > *colony.maxStorageFillFraction)
                    colony.maxStorageFillFraction = fill;
            }

            if (const auto attributes = tables.pinAttributes.constFind(wire.type_id);
                attributes != tables.pinAttributes.cend()) {
                cpuUsed = saturatingAdd(cpuUsed, attributes->cpu);
                powerUsed = saturatingAdd(powerUsed, attributes->power);
                pinAttributesSeen = true;
            }

            const auto &extractor = wire.extractor_details;
            // An extractor counts only when both of its dates parse. The strict `<` keeps the
            // first of two equal expiries, and the install date and product are taken from that
            // same pin, so all three describe one extractor.
            if (extractor && pin.expiryDate && pin.installDate
                && (!colony.nextExtractorExpiry || *pin.expiryDate < *colony.nextExtractorExpiry)) {
                colony.nextExtractorExpiry = pin.expiryDate;
                colony.extractorInstallDate = pin.installDate;
                colony.extractorProductTypeID = extractor->product_type_id;
            }

            // Every pin's contents add to the colony's item count, not only storage pins.
            for (const auto &content : pin.contents)
                colony.storedItemCount = saturatingAdd(colony.storedItemCount, content.amount);

            // The pointer refers into `tables.schematics`. If the schematic ID is not in the
            // table, the pointer stays null: schematicID is still recorded, but no cycle time or
            // inputs and outputs come from it.
            const staticdata::PlanetSchematic *schematic = nullptr;
            if (wire.schematic_id)
                if (const auto found = tables.schematics.constFind(*wire.schematic_id); found != tables.schematics.cend())
                    schematic = &*found;
            pin.lastCycleStart = common::parseESIDate(wire.last_cycle_start);
            pin.schematicID = wire.schematic_id;
            if (extractor) {
                pin.extractorProductTypeID = extractor->product_type_id;
                pin.extractorProductName = typeNameIfKnown(tables.typeInfo, extractor->product_type_id);
                if (extractor->heads)
                    pin.extractorHeadCount = static_cast<qint64>(extractor->heads->size());
                pin.qtyPerCycle = extractor->qty_per_cycle;
            }
            // An extractor's own cycle time takes priority over a schematic's; a pin with neither
            // keeps no cycle time.
            if (extractor && extractor->cycle_time)
                pin.cycleTimeSeconds = extractor->cycle_time;
            else if (schematic)
                pin.cycleTimeSeconds = schematic->cycleTimeSeconds;
            if (schematic) {
                pin.schematicOutputTypeID = schematic->output.typeID;
                pin.schematicOutputName = typeNameIfKnown(tables.typeInfo, schematic->output.typeID);
                pin.schematicOutputQty = schematic->output.qty;
                for (const auto &input : schematic->inputs)
                    pin.schematicInputs.push_back({input.typeID, typeNameOrNumber(tables.typeInfo, input.typeID), input.qty});
            }
            layout.pins.push_back(std::move(pin));
        }
        for (const auto &wire : fetched->routes) {
            records::EVEPlanetRoute route;
            route.id = wire.route_id;
            route.sourcePinID = wire.source_pin_id;
            route.destinationPinID = wire.destination_pin_id;
            route.contentTypeID = wire.content_type_id;
            route.contentTypeName = typeNameOrNumber(tables.typeInfo, wire.content_type_id);
            route.quantity = wire.quantity;
            // When the server omits the waypoints, the route gets an empty list.
            route.waypoints = wire.waypoints.value_or(std::vector<qint64>{});
            layout.routes.push_back(std::move(route));
        }
        for (const auto &wire : fetched->links)
            layout.links.push_back({wire.source_pin_id, wire.destination_pin_id, wire.link_level});
        // Inserting under the planet ID replaces any layout already stored for that planet.
        layouts.insert(planetID, std::move(layout));
    }

    // This name is looked up after the loop, from whichever extractor won; when none qualified,
    // the ID is unset and so is the name.
    colony.extractorProductName = typeNameIfKnown(tables.typeInfo, colony.extractorProductTypeID);
    const auto system = tables.systemMap.constFind(summary.solar_system_id);
    colony.systemName = system != tables.systemMap.cend() ? system->name : QStringLiteral("Unknown System");
    // A planet missing from the static names falls back to "Planet <id>".
    colony.planetName = tables.planetNames.value(planetID, QStringLiteral("Planet ") + QString::number(planetID));
    const ColonyCapacity capacity = colonyCapacity(summary.upgrade_level);
    colony.cpuTotal = capacity.cpu;
    colony.powerTotal = capacity.power;
    if (pinAttributesSeen) {
        colony.cpuUsed = cpuUsed;
        colony.powerUsed = powerUsed;
    }
    return colony;
}

} // namespace syncing

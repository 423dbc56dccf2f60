#pragma once

#include <optional>

#include <QHash>
#include <QString>
#include <QStringView>

#include "records/PlanetaryRecords.h"
#include "esi/WireRecordsIndustry.h"
#include "staticdata/SDETables.h"

// Building a planetary colony's summary and layout from the API's records: names
// from the static data, each facility classified, and the figures the colony views
// rely on (next extractor expiry, fullest storage, stored items, CPU and power).
namespace syncing {

// The static data a colony build reads; the loader passes references to tables it holds.
struct ColonyTables
{
    const QHash<qint64, staticdata::TypeInfo> &typeInfo;
    const QHash<qint64, double> &typeVolumes; // m3 per unit
    const QHash<qint64, staticdata::PinAttributes> &pinAttributes;
    const QHash<qint64, staticdata::PlanetSchematic> &schematics;
    const QHash<qint64, QString> &planetNames;
    const QHash<qint64, staticdata::SolarSystem> &systemMap;
};

// The facility kind of a pin from its type's group name and type name, by the first
// rule that matches (case-sensitive "contains"): the group's "Command Center",
// "Extractor Control Unit", "Spaceport"/"Launchpad"; then the type name's "Command
// Center", "Extractor Control Unit", "Launchpad", "Storage Facility", high-tech,
// advanced and basic industry, "Extractor"; then the group's "Storage", "Processor",
// "Extractor"; otherwise other.
[[nodiscard]] records::EVEPlanetPin::Category classifyPin(QStringView groupName, QStringView typeName);

// CPU (teraflops) and power (megawatts) a command center of this upgrade level
// provides; levels outside 0..5 use the nearest row.
struct ColonyCapacity
{
    qint64 cpu = 0;
    qint64 power = 0;
};
[[nodiscard]] ColonyCapacity colonyCapacity(qint64 upgradeLevel);

// The colony of one summary, or none when its `last_update` cannot be read. When
// `fetchedLayouts` holds the planet's layout, the built layout goes into `layouts`
// under the planet ID (replacing any there); otherwise the colony has only what the
// summary gives.
[[nodiscard]] std::optional<records::EVEPlanetaryColony> makeColony(const esi::ESIPlanetSummaryRaw &summary,
                                                                const QHash<qint64, esi::ESIPlanetLayoutRaw> &fetchedLayouts,
                                                                const ColonyTables &tables,
                                                                QHash<qint64, records::EVEPlanetLayout> &layouts);

} // namespace syncing

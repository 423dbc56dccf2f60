#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QDateTime>
#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include "common/StrictJson.h"

namespace records {

// A character's planetary colonies and their layouts, as the planets loader builds
// them and the "planets" snapshot keeps them. Plain values without equality; the
// colony, pin and route are identified by `id`, a pin's content by its `typeID`.
//
// JSON: every record X has `X::fromJson(json, path)`, which throws
// common::json::JsonError for a missing or mistyped required key, lists included
// (`path` prefixes the error text), and a free `toJson(const X &)`. Keys are the field
// names; absent optional fields are left out and read back absent from a missing key
// or null; dates are seconds since 2001-01-01 00:00:00 UTC; unknown keys are ignored.

struct EVEPlanetPin
{
    // Written as the case's own name ("storageFacility"); any other text is unreadable.
    enum class Category {
        CommandCenter,
        ExtractorControlUnit,
        ExtractorHead,
        BasicIndustry,
        AdvancedIndustry,
        HighTechIndustry,
        StorageFacility,
        Launchpad,
        Other,
    };
    [[nodiscard]] static QString categoryText(Category category);
    [[nodiscard]] static std::optional<Category> categoryFromText(QStringView text);

    // One stored commodity.
    struct Content
    {
        qint64 typeID = 0;
        QString typeName;
        qint64 amount = 0;     // units
        double unitVolume = 0; // m³ per unit; 0 when the static data has none

        [[nodiscard]] static Content fromJson(const common::json::Json &json, const std::string &path = {});
    };

    // One input of the schematic a factory runs, per cycle.
    struct SchematicInput
    {
        qint64 typeID = 0;
        QString name;
        qint64 qty = 0;

        [[nodiscard]] static SchematicInput fromJson(const common::json::Json &json, const std::string &path = {});
    };

    qint64 id = 0;
    qint64 typeID = 0;
    QString typeName;
    Category category = Category::Other;
    double latitude = 0;
    double longitude = 0;
    std::optional<QDateTime> installDate;
    std::optional<QDateTime> expiryDate; // an extractor's end of extraction
    std::optional<QDateTime> lastCycleStart;
    std::optional<qint64> schematicID;
    std::optional<qint64> extractorProductTypeID;
    std::optional<QString> extractorProductName;
    // Set exactly for the pins the API gives extractor details for: the colony's
    // extractor summary counts only these.
    std::optional<qint64> extractorHeadCount;
    std::optional<qint64> cycleTimeSeconds; // an extractor's, or the factory schematic's
    std::optional<qint64> qtyPerCycle;
    std::optional<qint64> schematicOutputTypeID;
    std::optional<QString> schematicOutputName;
    std::optional<qint64> schematicOutputQty;
    std::vector<SchematicInput> schematicInputs;
    std::vector<Content> contents;
    double usedM3 = 0;
    std::optional<double> capacityM3;

    // The sum of amount × unit volume: what `usedM3` holds.
    [[nodiscard]] static double usedM3Of(const std::vector<Content> &contents);
    // What `capacityM3` holds: 500 m³ for a command center, 10000 for a launchpad,
    // 12000 for a storage facility, none for the rest.
    [[nodiscard]] static std::optional<double> capacityM3Of(Category category);

    [[nodiscard]] static EVEPlanetPin fromJson(const common::json::Json &json, const std::string &path = {});
};
// Qt 6.4 hashes no enumeration by itself; this lets a category key a QHash or QSet.
[[nodiscard]] inline size_t qHash(EVEPlanetPin::Category category, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(category), seed);
}
[[nodiscard]] common::json::Json toJson(const EVEPlanetPin::Content &content);
[[nodiscard]] common::json::Json toJson(const EVEPlanetPin::SchematicInput &input);
[[nodiscard]] common::json::Json toJson(const EVEPlanetPin &pin);

struct EVEPlanetRoute
{
    qint64 id = 0;
    qint64 sourcePinID = 0;
    qint64 destinationPinID = 0;
    qint64 contentTypeID = 0;
    QString contentTypeName;
    double quantity = 0;
    std::vector<qint64> waypoints; // pin IDs in order

    [[nodiscard]] static EVEPlanetRoute fromJson(const common::json::Json &json, const std::string &path = {});
};
[[nodiscard]] common::json::Json toJson(const EVEPlanetRoute &route);

struct EVEPlanetLink
{
    qint64 sourcePinID = 0;
    qint64 destinationPinID = 0;
    qint64 level = 0;

    [[nodiscard]] static EVEPlanetLink fromJson(const common::json::Json &json, const std::string &path = {});
};
[[nodiscard]] common::json::Json toJson(const EVEPlanetLink &link);

struct EVEPlanetLayout
{
    std::vector<EVEPlanetPin> pins; // in the API's order
    std::vector<EVEPlanetRoute> routes;
    std::vector<EVEPlanetLink> links;

    [[nodiscard]] static EVEPlanetLayout fromJson(const common::json::Json &json, const std::string &path = {});
};
[[nodiscard]] common::json::Json toJson(const EVEPlanetLayout &layout);

// One colony (one planet) in summary; `id` is the planet's ID and its layout's key.
struct EVEPlanetaryColony
{
    qint64 id = 0;
    qint64 solarSystemID = 0;
    QString systemName;
    QString planetName;
    QString planetType; // the API's lower-case word, as it comes
    qint64 upgradeLevel = 0;
    qint64 pinCount = 0;
    QDateTime lastUpdate;
    // The extractor that expires first, and what it extracts.
    std::optional<QDateTime> nextExtractorExpiry;
    std::optional<QDateTime> extractorInstallDate;
    std::optional<qint64> extractorProductTypeID;
    std::optional<QString> extractorProductName;
    qint64 storedItemCount = 0;
    std::optional<double> maxStorageFillFraction; // 0 to 1
    std::optional<qint64> cpuUsed;
    std::optional<qint64> cpuTotal;
    std::optional<qint64> powerUsed;
    std::optional<qint64> powerTotal;

    [[nodiscard]] static EVEPlanetaryColony fromJson(const common::json::Json &json, const std::string &path = {});
};
[[nodiscard]] common::json::Json toJson(const EVEPlanetaryColony &colony);

// The payload of a character's "planets" snapshot: {"colonies": [...], "layouts":
// {"<planet ID>": layout, ...}}, the layouts keyed by the planet ID in decimal text.
struct PlanetsSnapshot
{
    std::vector<EVEPlanetaryColony> colonies;
    std::map<qint64, EVEPlanetLayout> layouts;

    [[nodiscard]] static PlanetsSnapshot fromJson(const common::json::Json &json, const std::string &path = {});
};
[[nodiscard]] common::json::Json toJson(const PlanetsSnapshot &snapshot);

} // namespace records

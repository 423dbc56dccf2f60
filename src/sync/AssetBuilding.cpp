#include "sync/AssetBuilding.h"

#include <optional>

#include "app/AppState.h"
#include "staticdata/SDEService.h"
#include "storage/NameResolver.h"
#include "sync/RecordBuilders.h"

// The static-data tables are read at the step that needs them, so an import that
// finishes while the requests run is already used.

namespace app {

namespace {

struct Place
{
    QString name;
    std::optional<qint64> systemID;
};

// Only singletons can carry a name of their own, and the API names only these kinds.
bool canHaveCustomName(const esi::ESIAssetRaw &asset, const staticdata::SDETables &tables)
{
    if (!asset.is_singleton)
        return false;
    if (tables.shipTypeIDs().contains(asset.type_id))
        return true;
    const auto type = tables.typeInfo().constFind(asset.type_id);
    return type != tables.typeInfo().cend()
        && (type->group.contains(QLatin1String("Container")) || type->group == QLatin1String("Corpse"));
}

QString regionOf(std::optional<qint64> systemID, const staticdata::SDETables &tables)
{
    const QString unknown = QStringLiteral("Unknown Region");
    if (!systemID)
        return unknown;
    const auto system = tables.systemMap().constFind(*systemID);
    if (system == tables.systemMap().cend())
        return unknown;
    return tables.regionNames().value(system->regionID, unknown);
}

} // namespace

QList<qint64> customNameCandidates(const std::vector<esi::ESIAssetRaw> &raw, const staticdata::SDETables &tables)
{
    QList<qint64> candidates;
    for (const esi::ESIAssetRaw &asset : raw)
        if (canHaveCustomName(asset, tables))
            candidates.append(asset.item_id);
    return candidates;
}

QCoro::Task<std::vector<records::EVEAsset>> buildAssetRecords(AppState *state, std::vector<esi::ESIAssetRaw> raw,
                                                             QHash<qint64, QString> customNames, QString token)
{
    const AssetsByID byID = assetsByItemID(raw);
    std::vector<RootLocation> roots;
    roots.reserve(raw.size());
    QSet<qint64> stationIDs;
    QSet<qint64> structureIDs;
    for (const esi::ESIAssetRaw &asset : raw) {
        RootLocation root = rootLocation(asset, byID);
        if (root.type == QLatin1String("station"))
            stationIDs.insert(root.id);
        else if (root.type == QLatin1String("other"))
            structureIDs.insert(root.id);
        roots.push_back(std::move(root));
    }

    QHash<qint64, Place> stations;
    QList<qint64> unknownStations;
    {
        const auto &stationMap = state->sde().tables().stationMap();
        for (const qint64 stationID : std::as_const(stationIDs)) {
            if (const auto known = stationMap.constFind(stationID); known != stationMap.cend())
                stations.insert(stationID, Place{known->name, known->systemID});
            else
                unknownStations.append(stationID);
        }
    }
    if (!unknownStations.isEmpty()) {
        auto resolving = state->nameResolver().resolveStations(unknownStations);
        const auto resolved = co_await std::move(resolving);
        for (auto it = resolved.cbegin(); it != resolved.cend(); ++it)
            stations.insert(it.key(), Place{it->name, it->systemID});
    }
    QHash<qint64, Place> structures;
    {
        const QList<qint64> structureList(structureIDs.cbegin(), structureIDs.cend());
        auto resolving = state->nameResolver().resolveStructures(structureList, token);
        const auto resolved = co_await std::move(resolving);
        for (auto it = resolved.cbegin(); it != resolved.cend(); ++it)
            structures.insert(it.key(), Place{it->name, it->systemID});
    }

    const staticdata::SDETables &tables = state->sde().tables();
    std::vector<records::EVEAsset> assets;
    assets.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const esi::ESIAssetRaw &item = raw[i];
        const RootLocation &root = roots[i];
        records::EVEAsset asset;
        asset.id = item.item_id;
        asset.typeID = item.type_id;
        const auto type = tables.typeInfo().constFind(item.type_id);
        asset.typeName = type != tables.typeInfo().cend() ? type->name : QStringLiteral("Unknown Item");
        asset.quantity = item.quantity;
        std::optional<qint64> systemID;
        if (root.type == QLatin1String("station") || root.type == QLatin1String("other")) {
            const bool isStation = root.type == QLatin1String("station");
            const QHash<qint64, Place> &places = isStation ? stations : structures;
            if (const auto place = places.constFind(root.id); place != places.cend()) {
                asset.locationName = place->name;
                systemID = place->systemID;
            } else {
                asset.locationName = isStation ? QStringLiteral("Unknown Station") : QStringLiteral("Unknown Structure");
            }
        } else if (root.type == QLatin1String("solar_system")) {
            const auto system = tables.systemMap().constFind(root.id);
            asset.locationName = system != tables.systemMap().cend() ? system->name + QStringLiteral(" (In Space)")
                                                                     : QStringLiteral("In Space");
            systemID = root.id;
        } else if (root.type == QLatin1String("asset_safety")) {
            asset.locationName = QStringLiteral("Asset Safety");
        } else {
            asset.locationName = QStringLiteral("Unknown Location");
        }
        asset.regionName = regionOf(systemID, tables);
        asset.locationFlag = item.location_flag;
        asset.locationType = item.location_type;
        asset.isSingleton = item.is_singleton;
        asset.isBlueprintCopy = item.is_blueprint_copy;
        if (item.location_type == QLatin1String("item") && byID.contains(item.location_id))
            asset.parentItemID = item.location_id;
        if (const auto name = customNames.constFind(item.item_id); name != customNames.cend())
            asset.customName = *name;
        assets.push_back(std::move(asset));
    }
    co_return assets;
}

} // namespace app

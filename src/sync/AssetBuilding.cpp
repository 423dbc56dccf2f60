#include "sync/AssetBuilding.h"

#include <algorithm>
#include <memory>
#include <optional>

#include <QPointer>
#include <QSet>

#include "app/AppState.h"
#include "common/CancelToken.h"
#include "common/OnWorker.h"
#include "staticdata/SDEService.h"
#include "sync/PlaceNaming.h"
#include "sync/RecordBuilders.h"

// The static-data tables are read at the step that needs them, so an import that
// finishes while the requests run is already used.

namespace app {

namespace {

// Only singletons can carry a name of their own, and the API names only these kinds.
bool canHaveCustomName(const esi::ESIAssetRaw &asset, const QSet<qint64> &shipTypeIDs,
                       const QHash<qint64, staticdata::TypeInfo> &typeInfo)
{
    if (!asset.is_singleton)
        return false;
    if (shipTypeIDs.contains(asset.type_id))
        return true;
    const auto type = typeInfo.constFind(asset.type_id);
    return type != typeInfo.cend()
        && (type->group.contains(QLatin1String("Container")) || type->group == QLatin1String("Corpse"));
}

// The API's list with each item ID once, its first record kept: pages that overlap
// while the list changes can deliver an item twice, and a repeat would count twice in
// every value and could copy a holder's contents into each place it stands.
std::vector<esi::ESIAssetRaw> withoutRepeats(std::vector<esi::ESIAssetRaw> raw)
{
    QSet<qint64> seen;
    seen.reserve(static_cast<qsizetype>(raw.size()));
    std::erase_if(raw, [&seen](const esi::ESIAssetRaw &asset) {
        if (seen.contains(asset.item_id))
            return true;
        seen.insert(asset.item_id);
        return false;
    });
    return raw;
}

// What an item is called where no station or structure is named for it.
const QString UnknownStation = QStringLiteral("Unknown Station");
const QString UnknownStructure = QStringLiteral("Unknown Structure");
const QString UnknownLocation = QStringLiteral("Unknown Location");
const QString AssetSafety = QStringLiteral("Asset Safety");
const QString InSpace = QStringLiteral("In Space");
const QString InSpaceAfterSystem = QStringLiteral(" (In Space)");

bool namesNoPlace(const QString &locationName)
{
    return locationName == UnknownStation || locationName == UnknownStructure || locationName == UnknownLocation
        || locationName == AssetSafety || locationName == InSpace || locationName.endsWith(InSpaceAfterSystem);
}

} // namespace

// The two halves of a build around the place lookup run on a worker: a corporation
// holds a hundred thousand items. They read only values handed to them.
namespace asset_building {

// The static data the records take their names from; copies share the tables' data.
struct AssetTables
{
    QHash<qint64, staticdata::TypeInfo> typeInfo;
    QHash<qint64, staticdata::SolarSystem> systemMap;
    QHash<qint64, QString> regionNames;
};

struct AssetPlan
{
    std::vector<esi::ESIAssetRaw> raw;
    std::vector<RootLocation> roots;
    // Whether an item lies inside another item of the list.
    std::vector<bool> insideItem;
    PlaceQuery query;
};

QString regionOf(std::optional<qint64> systemID, const AssetTables &tables)
{
    const QString unknown = QStringLiteral("Unknown Region");
    if (!systemID)
        return unknown;
    const auto system = tables.systemMap.constFind(*systemID);
    if (system == tables.systemMap.cend())
        return unknown;
    return tables.regionNames.value(system->regionID, unknown);
}

// The name each place is known by while its lookup fails for a passing reason: the one
// kept with its ID, else the one that records stored before places kept their ID gave
// the items standing there now, while those agree: an item hauled in from elsewhere
// would bring its old place's name. A record named for no place names none.
PlaceTable knownNames(const AssetPlan &plan, KnownAssetPlaces known)
{
    PlaceTable names = std::move(known.byPlace);
    PlaceTable byItem;
    QSet<qint64> disputed;
    for (std::size_t i = 0; i < plan.raw.size() && !known.byItem.isEmpty(); ++i) {
        const qint64 place = plan.roots[i].id;
        if (names.contains(place) || disputed.contains(place))
            continue;
        const auto before = known.byItem.constFind(plan.raw[i].item_id);
        if (before == known.byItem.cend() || namesNoPlace(before->name))
            continue;
        const auto held = byItem.constFind(place);
        if (held == byItem.cend()) {
            byItem.insert(place, *before);
        } else if (held->name != before->name || held->regionName != before->regionName) {
            byItem.remove(place);
            disputed.insert(place);
        }
    }
    names.insert(byItem);
    return names;
}

AssetPlan planAssets(std::vector<esi::ESIAssetRaw> raw, KnownAssetPlaces known)
{
    AssetPlan plan;
    plan.raw = withoutRepeats(std::move(raw));
    const AssetsByID byID = assetsByItemID(plan.raw);
    RootLocator locator(byID);
    plan.roots.reserve(plan.raw.size());
    plan.insideItem.reserve(plan.raw.size());
    for (const esi::ESIAssetRaw &asset : plan.raw) {
        RootLocation root = locator.rootOf(asset);
        if (root.type == QLatin1String("station"))
            plan.query.addStation(root.id);
        else if (root.type == QLatin1String("other"))
            plan.query.addStructure(root.id);
        plan.roots.push_back(std::move(root));
        plan.insideItem.push_back(asset.location_type == QLatin1String("item") && byID.contains(asset.location_id));
    }
    plan.query.known = knownNames(plan, std::move(known));
    return plan;
}

std::vector<records::EVEAsset> assembleAssets(const AssetPlan &plan, const PlaceNames &places,
                                              const QHash<qint64, QString> &customNames, const AssetTables &tables)
{
    std::vector<records::EVEAsset> assets;
    assets.reserve(plan.raw.size());
    for (std::size_t i = 0; i < plan.raw.size(); ++i) {
        const esi::ESIAssetRaw &item = plan.raw[i];
        const RootLocation &root = plan.roots[i];
        records::EVEAsset asset;
        asset.id = item.item_id;
        asset.typeID = item.type_id;
        const auto type = tables.typeInfo.constFind(item.type_id);
        asset.typeName = type != tables.typeInfo.cend() ? type->name : QStringLiteral("Unknown Item");
        asset.quantity = item.quantity;
        std::optional<qint64> systemID;
        std::optional<QString> knownRegion;
        if (root.type == QLatin1String("station") || root.type == QLatin1String("other")) {
            const bool isStation = root.type == QLatin1String("station");
            const PlaceTable &table = isStation ? places.stations : places.structures;
            if (const auto place = table.constFind(root.id); place != table.cend()) {
                asset.locationID = root.id;
                asset.locationName = place->name;
                systemID = place->systemID;
                knownRegion = place->regionName;
            } else {
                asset.locationName = isStation ? UnknownStation : UnknownStructure;
            }
        } else if (root.type == QLatin1String("solar_system")) {
            const auto system = tables.systemMap.constFind(root.id);
            asset.locationName = system != tables.systemMap.cend() ? system->name + InSpaceAfterSystem : InSpace;
            systemID = root.id;
        } else if (root.type == QLatin1String("asset_safety")) {
            asset.locationName = AssetSafety;
        } else {
            asset.locationName = UnknownLocation;
        }
        asset.regionName = knownRegion ? *knownRegion : regionOf(systemID, tables);
        asset.locationFlag = item.location_flag;
        asset.locationType = item.location_type;
        asset.isSingleton = item.is_singleton;
        asset.isBlueprintCopy = item.is_blueprint_copy;
        if (plan.insideItem[i])
            asset.parentItemID = item.location_id;
        if (const auto name = customNames.constFind(item.item_id); name != customNames.cend())
            asset.customName = *name;
        assets.push_back(std::move(asset));
    }
    return assets;
}

} // namespace asset_building

QCoro::Task<NameCandidates> customNameCandidates(AppState *state, std::vector<esi::ESIAssetRaw> raw)
{
    const QPointer<AppState> alive(state);
    const staticdata::SDETables &tables = state->sde().tables();
    // A corporation's hundred thousand items are gone through on a worker, which
    // hands the list back; the sets it reads are copies sharing the tables' data.
    auto picking = common::onWorker([raw = std::move(raw), ships = tables.shipTypeIDs(),
                                     types = tables.typeInfo()]() mutable {
        NameCandidates picked;
        QSet<qint64> seen;
        seen.reserve(static_cast<qsizetype>(raw.size()));
        for (const esi::ESIAssetRaw &asset : raw) {
            if (seen.contains(asset.item_id))
                continue;
            seen.insert(asset.item_id);
            if (canHaveCustomName(asset, ships, types))
                picked.candidates.append(asset.item_id);
        }
        picked.raw = std::move(raw);
        return picked;
    });
    NameCandidates picked = co_await std::move(picking);
    if (!alive)
        throw common::Cancelled();
    co_return picked;
}

QCoro::Task<std::vector<records::EVEAsset>> buildAssetRecords(AppState *state, std::vector<esi::ESIAssetRaw> raw,
                                                             QHash<qint64, QString> customNames, QString token,
                                                             KnownAssetPlaces known)
{
    // The workers can finish after the state is gone; the load then ends here.
    const QPointer<AppState> alive(state);
    auto planning = common::onWorker([raw = std::move(raw), known = std::move(known)]() mutable {
        return asset_building::planAssets(std::move(raw), std::move(known));
    });
    asset_building::AssetPlan plan = co_await std::move(planning);
    if (!alive)
        throw common::Cancelled();
    auto naming = namePlaces(state, plan.query, std::move(token));
    PlaceNames places = co_await std::move(naming);

    // Read after the lookup, so an import that finished meanwhile is used.
    const staticdata::SDETables &tables = state->sde().tables();
    asset_building::AssetTables names{tables.typeInfo(), tables.systemMap(), tables.regionNames()};
    auto assembling = common::onWorker([plan = std::make_shared<const asset_building::AssetPlan>(std::move(plan)),
                                        places = std::move(places), customNames = std::move(customNames),
                                        names = std::move(names)] {
        return asset_building::assembleAssets(*plan, places, customNames, names);
    });
    std::vector<records::EVEAsset> built = co_await std::move(assembling);
    if (!alive)
        throw common::Cancelled();
    co_return built;
}

} // namespace app

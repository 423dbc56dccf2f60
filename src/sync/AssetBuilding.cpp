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

// The name an item's record stored before places kept their ID gave the place the
// item stood at then, for the place it stands at now.
struct CarriedName
{
    qint64 placeID = 0;
    Place place;
};

struct AssetPlan
{
    std::vector<esi::ESIAssetRaw> raw;
    std::vector<RootLocation> roots;
    // Whether an item lies inside another item of the list.
    std::vector<bool> insideItem;
    PlaceQuery query;
    // By item ID (see carriedNames).
    QHash<qint64, CarriedName> carried;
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

// A record stored before places kept their ID names the place its item stood at then,
// and cannot tell whether the item stayed or was hauled in from elsewhere since. While
// the lookup of the place the item stands at now fails for a passing reason and no
// name is kept with that place's ID, the item keeps that name as its own; it never
// becomes the place's name, so it never names another item there, nor is it stored
// with the place's ID for the next load to take up. It is not carried where it shows
// the item moved: the name is kept with another place's ID, or items there remember
// different names. A record named for no place carries nothing.
QHash<qint64, CarriedName> carriedNames(const AssetPlan &plan, const KnownAssetPlaces &known)
{
    QHash<qint64, CarriedName> carried;
    if (known.byItem.isEmpty())
        return carried;
    QSet<QString> keptWithAnID;
    for (const Place &place : known.byPlace)
        keptWithAnID.insert(place.name);
    QHash<qint64, Place> remembered;
    QSet<qint64> disputed;
    for (std::size_t i = 0; i < plan.raw.size(); ++i) {
        const RootLocation &root = plan.roots[i];
        if (root.type != QLatin1String("station") && root.type != QLatin1String("other"))
            continue;
        if (known.byPlace.contains(root.id) || disputed.contains(root.id))
            continue;
        const auto before = known.byItem.constFind(plan.raw[i].item_id);
        if (before == known.byItem.cend() || namesNoPlace(before->name) || keptWithAnID.contains(before->name))
            continue;
        const auto held = remembered.constFind(root.id);
        if (held == remembered.cend())
            remembered.insert(root.id, *before);
        else if (held->name != before->name || held->regionName != before->regionName)
            disputed.insert(root.id);
        carried.insert(plan.raw[i].item_id, CarriedName{root.id, *before});
    }
    if (!disputed.isEmpty())
        carried.removeIf([&disputed](QHash<qint64, CarriedName>::iterator entry) { return disputed.contains(entry->placeID); });
    return carried;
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
    plan.carried = carriedNames(plan, known);
    plan.query.known = std::move(known.byPlace);
    return plan;
}

// `refused`: the places whose lookup the API refused, which are gone and name no item.
std::vector<records::EVEAsset> assembleAssets(const AssetPlan &plan, const PlaceNames &places, const QSet<qint64> &refused,
                                              const QHash<qint64, QString> &customNames, const AssetTables &tables)
{
    // A carried name that this load gives another place is that place's: its item left it.
    QSet<QString> namedNow;
    if (!plan.carried.isEmpty())
        for (const PlaceTable *table : {&places.stations, &places.structures})
            for (const Place &place : *table)
                namedNow.insert(place.name);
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
            } else if (const auto carried = plan.carried.constFind(item.item_id);
                       carried != plan.carried.cend() && !refused.contains(root.id) && !namedNow.contains(carried->place.name)) {
                // The item's own: no place ID, so it names no place.
                asset.locationName = carried->place.name;
                knownRegion = carried->place.regionName;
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
    if (!alive)
        throw common::Cancelled();
    QSet<qint64> refused;
    if (!plan.carried.isEmpty()) {
        const storage::NameResolver &resolver = state->nameResolver();
        for (const auto &[asked, named] : {std::pair{&plan.query.stations(), &places.stations},
                                           std::pair{&plan.query.structures(), &places.structures}})
            for (const qint64 id : *asked)
                if (!named->contains(id) && resolver.isRefused(id))
                    refused.insert(id);
    }

    // Read after the lookup, so an import that finished meanwhile is used.
    const staticdata::SDETables &tables = state->sde().tables();
    asset_building::AssetTables names{tables.typeInfo(), tables.systemMap(), tables.regionNames()};
    auto assembling = common::onWorker([plan = std::make_shared<const asset_building::AssetPlan>(std::move(plan)),
                                        places = std::move(places), refused = std::move(refused),
                                        customNames = std::move(customNames), names = std::move(names)] {
        return asset_building::assembleAssets(*plan, places, refused, customNames, names);
    });
    std::vector<records::EVEAsset> built = co_await std::move(assembling);
    if (!alive)
        throw common::Cancelled();
    co_return built;
}

} // namespace app

#include "app/AppState.h"

#include <algorithm>

#include "esi/ESIService.h"
#include "records/SnapshotRecords.h"
#include "staticdata/SDEService.h"
#include "storage/NameResolver.h"
#include "storage/SnapshotStore.h"
#include "sync/AssetBuilding.h"
#include "sync/ContractNaming.h"
#include "sync/CorporationLoaderFrame.h"
#include "sync/RecordBuilders.h"

// The corporation's assets, contracts, industry jobs and market orders: each read
// with the director's sign-in, kept in memory and in a snapshot of its own.

namespace app {

namespace {

struct PlaceNames
{
    NameTable stations;
    NameTable structures;
};

// Stations by the static data, the rest in one lookup (only when any is missing);
// structures in one lookup, asked even with none.
QCoro::Task<PlaceNames> namePlaces(AppState *state, QSet<qint64> stationIDs, QSet<qint64> structureIDs, QString token)
{
    PlaceNames names;
    QList<qint64> unknownStations;
    {
        const auto &stationMap = state->sde().tables().stationMap();
        for (const qint64 stationID : std::as_const(stationIDs)) {
            if (const auto known = stationMap.constFind(stationID); known != stationMap.cend())
                names.stations.insert(stationID, known->name);
            else
                unknownStations.append(stationID);
        }
    }
    if (!unknownStations.isEmpty()) {
        auto resolving = state->nameResolver().resolveStations(unknownStations);
        const auto resolved = co_await std::move(resolving);
        for (auto it = resolved.cbegin(); it != resolved.cend(); ++it)
            names.stations.insert(it.key(), it->name);
    }
    const QList<qint64> structureList(structureIDs.cbegin(), structureIDs.cend());
    auto resolving = state->nameResolver().resolveStructures(structureList, token);
    const auto resolved = co_await std::move(resolving);
    for (auto it = resolved.cbegin(); it != resolved.cend(); ++it)
        names.structures.insert(it.key(), it->name);
    co_return names;
}

bool isIndustryStation(qint64 locationID)
{
    return locationID >= locations::FirstStation && locationID <= locations::LastStation;
}

// Stores the list for the corporation and writes its snapshot.
template<typename Record, common::ChangeTest Test>
LoadResult storedList(AppState *state, common::Observed<PerID<std::vector<Record>>, Test> &property, ID id,
                      std::vector<Record> list, QString kind)
{
    auto shared = std::make_shared<const std::vector<Record>>(std::move(list));
    LoadResult result;
    result.store = [&property, id, shared] { property.mutate([&](PerID<std::vector<Record>> &all) { all.insert(id, *shared); }); };
    result.snapshot = [state, id, shared, kind = std::move(kind)] { state->snapshots().save(recordsToJson(*shared), kind, id); };
    return result;
}

QCoro::Task<LoadResult> fetchCorpAssets(AppState *state, CorpLoadContext context)
{
    const ID id = context.corporationID;
    auto fetching = state->esi().fetchCorporationAssets(id, context.accessToken);
    std::vector<esi::ESIAssetRaw> raw = co_await std::move(fetching);
    QHash<qint64, QString> hangar;
    try {
        auto naming = state->esi().fetchCorporationDivisions(id, context.accessToken);
        hangar = (co_await std::move(naming)).hangar;
    } catch (...) {
        // The hangars keep the names they had.
    }
    const QList<qint64> candidates = customNameCandidates(raw, state->sde().tables());
    QHash<qint64, QString> customNames;
    try {
        auto naming = state->esi().fetchCorporationAssetNames(id, candidates, context.accessToken);
        customNames = co_await std::move(naming);
    } catch (...) {
        // One failed batch leaves every item without its custom name for this load.
        customNames.clear();
    }
    auto building = buildAssetRecords(state, std::move(raw), std::move(customNames), context.accessToken);
    std::vector<records::EVEAsset> assets = co_await std::move(building);

    LoadResult result = storedList(state, state->corpAssets, id, std::move(assets), QStringLiteral("corpAssets"));
    result.store = [state, id, hangar = std::move(hangar), store = std::move(result.store)] {
        if (!hangar.isEmpty())
            state->corpHangarDivisionNames.mutate([&](auto &all) { all.insert(id, hangar); });
        store();
    };
    co_return result;
}

QCoro::Task<LoadResult> fetchCorpContracts(AppState *state, CorpLoadContext context)
{
    const ID id = context.corporationID;
    auto fetching = state->esi().fetchCorporationContracts(id, context.accessToken);
    const std::vector<esi::ESIContractRaw> raw = co_await std::move(fetching);

    auto naming = nameContracts(state, raw, context.accessToken);
    const ContractNames named = co_await std::move(naming);

    std::vector<records::EVEContract> contracts;
    contracts.reserve(raw.size());
    for (const esi::ESIContractRaw &line : raw)
        if (std::optional<records::EVEContract> contract = makeContract(line, named.names, named.names, named.structureNames))
            contracts.push_back(std::move(*contract));
    std::stable_sort(contracts.begin(), contracts.end(), [](const records::EVEContract &a, const records::EVEContract &b) {
        return a.dateIssued > b.dateIssued;
    });
    co_return storedList(state, state->corpContracts, id, std::move(contracts), QStringLiteral("corpContracts"));
}

esi::ESIIndustryJobRaw asCharacterJob(const esi::ESICorpIndustryJobRaw &raw)
{
    esi::ESIIndustryJobRaw job;
    job.job_id = raw.job_id;
    job.activity_id = raw.activity_id;
    job.blueprint_id = raw.blueprint_id;
    job.blueprint_location_id = raw.blueprint_location_id;
    job.blueprint_type_id = raw.blueprint_type_id;
    job.completed_character_id = raw.completed_character_id;
    job.completed_date = raw.completed_date;
    job.cost = raw.cost;
    job.duration = raw.duration;
    job.end_date = raw.end_date;
    job.facility_id = raw.facility_id;
    job.installer_id = raw.installer_id;
    job.licensed_runs = raw.licensed_runs;
    job.output_location_id = raw.output_location_id;
    job.pause_date = raw.pause_date;
    job.probability = raw.probability;
    job.product_type_id = raw.product_type_id;
    job.runs = raw.runs;
    job.start_date = raw.start_date;
    job.station_id = raw.location_id;
    job.status = raw.status;
    job.successful_runs = raw.successful_runs;
    return job;
}

QCoro::Task<LoadResult> fetchCorpIndustry(AppState *state, CorpLoadContext context)
{
    const ID id = context.corporationID;
    auto fetching = state->esi().fetchCorporationIndustryJobs(id, context.accessToken, false);
    const std::vector<esi::ESICorpIndustryJobRaw> raw = co_await std::move(fetching);
    QSet<qint64> stationIDs;
    QSet<qint64> structureIDs;
    for (const esi::ESICorpIndustryJobRaw &job : raw) {
        for (const qint64 location : {job.facility_id, job.location_id}) {
            if (isIndustryStation(location))
                stationIDs.insert(location);
            else if (location >= locations::FirstStructure)
                structureIDs.insert(location);
        }
    }
    auto naming = namePlaces(state, std::move(stationIDs), std::move(structureIDs), context.accessToken);
    const PlaceNames places = co_await std::move(naming);

    const auto &typeInfo = state->sde().tables().typeInfo();
    std::vector<records::EVEIndustryJob> jobs;
    jobs.reserve(raw.size());
    for (const esi::ESICorpIndustryJobRaw &line : raw)
        jobs.push_back(makeIndustryJob(asCharacterJob(line), typeInfo, places.stations, places.structures));
    std::stable_sort(jobs.begin(), jobs.end(),
                     [](const records::EVEIndustryJob &a, const records::EVEIndustryJob &b) { return a.endDate < b.endDate; });
    co_return storedList(state, state->corpIndustryJobs, id, std::move(jobs), QStringLiteral("corpIndustry"));
}

QCoro::Task<LoadResult> fetchCorpOrders(AppState *state, CorpLoadContext context)
{
    const ID id = context.corporationID;
    auto fetching = state->esi().fetchCorporationMarketOrders(id, context.accessToken);
    const std::vector<esi::ESICorpMarketOrderRaw> raw = co_await std::move(fetching);
    QSet<qint64> stationIDs;
    QSet<qint64> structureIDs;
    for (const esi::ESICorpMarketOrderRaw &order : raw) {
        if (isIndustryStation(order.location_id))
            stationIDs.insert(order.location_id);
        else if (order.location_id >= locations::FirstStructure)
            structureIDs.insert(order.location_id);
    }
    auto naming = namePlaces(state, std::move(stationIDs), std::move(structureIDs), context.accessToken);
    const PlaceNames places = co_await std::move(naming);

    const staticdata::SDETables &tables = state->sde().tables();
    std::vector<records::EVEMarketOrder> orders;
    orders.reserve(raw.size());
    for (const esi::ESICorpMarketOrderRaw &line : raw) {
        records::EVEMarketOrder order;
        order.id = line.order_id;
        order.typeID = line.type_id;
        const auto type = tables.typeInfo().constFind(line.type_id);
        order.typeName = type != tables.typeInfo().cend() ? type->name : QStringLiteral("Unknown Item");
        order.locationID = line.location_id;
        order.locationName = industryLocationName(line.location_id, places.stations, places.structures);
        order.regionName = tables.regionNames().value(line.region_id, QStringLiteral("Unknown Region"));
        order.volumeTotal = line.volume_total;
        order.volumeRemain = line.volume_remain;
        order.price = line.price;
        order.isBuyOrder = line.is_buy_order.value_or(false);
        // The corporation route lists open orders only.
        order.state = QStringLiteral("active");
        order.issued = line.issued;
        order.duration = line.duration;
        order.range = line.range;
        orders.push_back(std::move(order));
    }
    std::stable_sort(orders.begin(), orders.end(),
                     [](const records::EVEMarketOrder &a, const records::EVEMarketOrder &b) { return a.issued > b.issued; });
    co_return storedList(state, state->corpMarketOrders, id, std::move(orders), QStringLiteral("corpOrders"));
}

} // namespace

QCoro::Task<> AppState::loadCorpAssets(records::EVECorporation corporation)
{
    return runCorpLoader(*this, isLoadingCorpAssets, std::move(corporation), CorpData::Assets,
                         [this](CorpLoadContext context) { return fetchCorpAssets(this, std::move(context)); },
                         &AppState::finishLoadingCorpAssets);
}

QCoro::Task<> AppState::loadCorpContracts(records::EVECorporation corporation)
{
    return runCorpLoader(*this, isLoadingCorpContracts, std::move(corporation), CorpData::Contracts,
                         [this](CorpLoadContext context) { return fetchCorpContracts(this, std::move(context)); },
                         &AppState::finishLoadingCorpContracts);
}

QCoro::Task<> AppState::loadCorpIndustry(records::EVECorporation corporation)
{
    return runCorpLoader(*this, isLoadingCorpIndustry, std::move(corporation), CorpData::Industry,
                         [this](CorpLoadContext context) { return fetchCorpIndustry(this, std::move(context)); },
                         &AppState::finishLoadingCorpIndustry);
}

QCoro::Task<> AppState::loadCorpMarketOrders(records::EVECorporation corporation)
{
    return runCorpLoader(*this, isLoadingCorpOrders, std::move(corporation), CorpData::MarketOrders,
                         [this](CorpLoadContext context) { return fetchCorpOrders(this, std::move(context)); },
                         &AppState::finishLoadingCorpOrders);
}

} // namespace app

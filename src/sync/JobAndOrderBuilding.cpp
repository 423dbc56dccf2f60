/*
 * Turns raw industry jobs and market orders into records with readable names. Both builders
 * collect every place ID into a PlaceQuery and hand it, with the owner's earlier records, to
 * namePlaces. They split the answer into station and structure tables, map each raw line against
 * those tables and the static type data, then stable-sort the result. The two converters copy a
 * corporation's raw job or order field by field into the character layout, so corporation data can
 * go through the same builders.
 */
#include "sync/JobAndOrderBuilding.h"

#include <algorithm>

#include "app/AppState.h"
#include "staticdata/SDEService.h"
#include "sync/PlaceNaming.h"
#include "sync/RecordBuilders.h"

namespace app {

QCoro::Task<std::vector<records::EVEIndustryJob>> buildIndustryJobs(AppState *state, std::vector<esi::ESIIndustryJobRaw> raw,
                                                                   QString token, std::vector<records::EVEIndustryJob> earlier)
{
    PlaceQuery query;
    for (const esi::ESIIndustryJobRaw &job : raw) {
        // Both the facility and the station of every job are queued, so the whole list is named in
        // one pass.
        query.addByRange(job.facility_id);
        query.addByRange(job.station_id);
    }
    query.known = knownPlaces(earlier);
    auto naming = namePlaces(state, std::move(query), std::move(token));
    // The naming is awaited before any static data is read, so the type table used below is the
    // one loaded after the wait.
    const PlaceNames places = co_await std::move(naming);
    const NameTable stationNames = places.stationNames();
    const NameTable structureNames = places.structureNames();

    const auto &typeInfo = state->sde().tables().typeInfo();
    std::vector<records::EVEIndustryJob> jobs;
    jobs.reserve(raw.size());
    for (const esi::ESIIndustryJobRaw &line : raw)
        jobs.push_back(makeIndustryJob(line, typeInfo, stationNames, structureNames));
    std::stable_sort(jobs.begin(), jobs.end(),
                     [](const records::EVEIndustryJob &a, const records::EVEIndustryJob &b) { return a.endDate < b.endDate; });
    co_return jobs;
}

QCoro::Task<std::vector<records::EVEMarketOrder>> buildMarketOrders(AppState *state, std::vector<esi::ESIMarketOrderRaw> raw,
                                                                   QString token, std::vector<records::EVEMarketOrder> earlier)
{
    PlaceQuery query;
    // Same naming flow as the jobs, with one place ID per order.
    for (const esi::ESIMarketOrderRaw &order : raw)
        query.addByRange(order.location_id);
    query.known = knownPlaces(earlier);
    auto naming = namePlaces(state, std::move(query), std::move(token));
    const PlaceNames places = co_await std::move(naming);
    const NameTable stationNames = places.stationNames();
    const NameTable structureNames = places.structureNames();

    const staticdata::SDETables &tables = state->sde().tables();
    std::vector<records::EVEMarketOrder> orders;
    orders.reserve(raw.size());
    for (const esi::ESIMarketOrderRaw &line : raw) {
        records::EVEMarketOrder order;
        order.id = line.order_id;
        order.typeID = line.type_id;
        const auto type = tables.typeInfo().constFind(line.type_id);
        // A missing type still produces an order, named "Unknown Item".
        order.typeName = type != tables.typeInfo().cend() ? type->name : QStringLiteral("Unknown Item");
        order.locationID = line.location_id;
        // The same ranges and fallbacks as an industry job's location.
        order.locationName = industryLocationName(line.location_id, stationNames, structureNames);
        // The region comes from the order's own region ID, not from its location; an unknown
        // region reads "Unknown Region".
        order.regionName = tables.regionNames().value(line.region_id, QStringLiteral("Unknown Region"));
        order.volumeTotal = line.volume_total;
        order.volumeRemain = line.volume_remain;
        order.price = line.price;
        // A missing flag counts as a sell order.
        order.isBuyOrder = line.is_buy_order.value_or(false);
        order.state = line.state.value_or(QStringLiteral("active"));
        order.issued = line.issued;
        order.duration = line.duration;
        order.range = line.range;
        orders.push_back(std::move(order));
    }
    std::stable_sort(orders.begin(), orders.end(),
                     [](const records::EVEMarketOrder &a, const records::EVEMarketOrder &b) { return a.issued > b.issued; });
    co_return orders;
}

// Straight field copy; the corporation's location_id becomes station_id, which buildIndustryJobs
// then names like a character job's station.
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

esi::ESIMarketOrderRaw asCharacterOrder(const esi::ESICorpMarketOrderRaw &raw)
{
    // Fields not assigned keep their defaults; state stays unset, so buildMarketOrders reads these
    // orders as "active".
    esi::ESIMarketOrderRaw order;
    order.order_id = raw.order_id;
    order.type_id = raw.type_id;
    order.location_id = raw.location_id;
    order.region_id = raw.region_id;
    order.volume_total = raw.volume_total;
    order.volume_remain = raw.volume_remain;
    order.price = raw.price;
    order.is_buy_order = raw.is_buy_order;
    // Every converted order is flagged as a corporation one.
    order.is_corporation = true;
    // The corporation route lists open orders only.
    order.issued = raw.issued;
    order.duration = raw.duration;
    order.range = raw.range;
    order.min_volume = raw.min_volume;
    order.escrow = raw.escrow;
    return order;
}

} // namespace app

#include "app/AppState.h"

#include <algorithm>

#include "sync/RecordBuilders.h"
#include "records/SnapshotRecords.h"
#include "common/AwaitAll.h"
#include "esi/ESIService.h"
#include "staticdata/SDEService.h"
#include "storage/NameResolver.h"
#include "storage/SnapshotStore.h"
#include "sync/KnownPlaceNames.h"
#include "sync/LoaderFrame.h"

// The character's open orders and order history as one list, newest first. An order
// the API lists in both stays twice: the list shows what the API says.

namespace app {

namespace {

bool isStation(qint64 locationID)
{
    return locationID >= locations::FirstStation && locationID <= locations::LastStation;
}

QCoro::Task<LoadResult> fetchOrderList(AppState *state, LoadContext context)
{
    const ID id = context.characterID;
    auto open = state->esi().fetchMarketOrders(id, context.accessToken);
    auto history = state->esi().fetchMarketOrderHistory(id, context.accessToken);
    auto both = common::awaitEach(std::move(open), std::move(history));
    auto fetched = co_await std::move(both);
    std::vector<esi::ESIMarketOrderRaw> orders = std::move(std::get<0>(fetched));
    std::vector<esi::ESIMarketOrderRaw> past = std::move(std::get<1>(fetched));
    orders.insert(orders.end(), std::make_move_iterator(past.begin()), std::make_move_iterator(past.end()));
    // Orders placed for the corporation belong to the corporation's own list.
    std::erase_if(orders, [](const esi::ESIMarketOrderRaw &order) { return order.is_corporation; });

    QSet<qint64> stationIDs;
    QSet<qint64> structureIDs;
    for (const esi::ESIMarketOrderRaw &order : orders) {
        if (isStation(order.location_id))
            stationIDs.insert(order.location_id);
        else if (order.location_id >= locations::FirstStructure)
            structureIDs.insert(order.location_id);
    }
    NameTable stationNames;
    QList<qint64> unknownStations;
    {
        const auto &stationMap = state->sde().tables().stationMap();
        for (const qint64 stationID : std::as_const(stationIDs)) {
            if (const auto known = stationMap.constFind(stationID); known != stationMap.cend())
                stationNames.insert(stationID, known->name);
            else
                unknownStations.append(stationID);
        }
    }
    if (!unknownStations.isEmpty()) {
        auto resolving = state->nameResolver().resolveStations(unknownStations);
        const auto resolved = co_await std::move(resolving);
        for (auto it = resolved.cbegin(); it != resolved.cend(); ++it)
            stationNames.insert(it.key(), it->name);
    }
    NameTable knownNames;
    for (const records::EVEMarketOrder &earlier : state->marketOrders.get().value(context.characterID))
        knownNames.insert(earlier.locationID, earlier.locationName);
    syncing::keepKnownPlaceNames(stationNames, unknownStations, knownNames, state->nameResolver());
    NameTable structureNames;
    {
        const QList<qint64> structureList(structureIDs.cbegin(), structureIDs.cend());
        auto resolving = state->nameResolver().resolveStructures(structureList, context.accessToken);
        const auto resolved = co_await std::move(resolving);
        for (auto it = resolved.cbegin(); it != resolved.cend(); ++it)
            structureNames.insert(it.key(), it->name);
        syncing::keepKnownPlaceNames(structureNames, structureList, knownNames, state->nameResolver());
    }

    const staticdata::SDETables &tables = state->sde().tables();
    std::vector<records::EVEMarketOrder> list;
    list.reserve(orders.size());
    for (const esi::ESIMarketOrderRaw &raw : orders) {
        records::EVEMarketOrder order;
        order.id = raw.order_id;
        order.typeID = raw.type_id;
        const auto type = tables.typeInfo().constFind(raw.type_id);
        order.typeName = type != tables.typeInfo().cend() ? type->name : QStringLiteral("Unknown Item");
        order.locationID = raw.location_id;
        // The same ranges and fallbacks as an industry job's location.
        order.locationName = industryLocationName(raw.location_id, stationNames, structureNames);
        order.regionName = tables.regionNames().value(raw.region_id, QStringLiteral("Unknown Region"));
        order.volumeTotal = raw.volume_total;
        order.volumeRemain = raw.volume_remain;
        order.price = raw.price;
        order.isBuyOrder = raw.is_buy_order.value_or(false);
        order.state = raw.state.value_or(QStringLiteral("active"));
        order.issued = raw.issued;
        order.duration = raw.duration;
        order.range = raw.range;
        list.push_back(std::move(order));
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const records::EVEMarketOrder &a, const records::EVEMarketOrder &b) { return a.issued > b.issued; });

    auto shared = std::make_shared<const std::vector<records::EVEMarketOrder>>(std::move(list));
    LoadResult result;
    result.store = [state, id, shared] {
        state->marketOrders.mutate([&](PerID<std::vector<records::EVEMarketOrder>> &all) { all.insert(id, *shared); });
    };
    result.snapshot = [state, id, shared] {
        state->snapshots().save(recordsToJson(*shared), QStringLiteral("marketOrders"), id);
    };
    co_return result;
}

} // namespace

QCoro::Task<> AppState::loadMarketOrders(records::EVECharacter character)
{
    return runLoader(*this, isLoadingMarketOrders, character.id,
                     [this](LoadContext context) { return fetchOrderList(this, std::move(context)); });
}

} // namespace app

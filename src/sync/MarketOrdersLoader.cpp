#include "app/AppState.h"

#include "records/SnapshotRecords.h"
#include "common/AwaitAll.h"
#include "esi/ESIService.h"
#include "storage/SnapshotStore.h"
#include "sync/JobAndOrderBuilding.h"
#include "sync/LoaderFrame.h"

// The character's open orders and order history as one list, newest first. An order
// the API lists in both stays twice: the list shows what the API says.

namespace app {

namespace {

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

    auto building = buildMarketOrders(state, std::move(orders), context.accessToken, state->marketOrders.of(id));
    std::vector<records::EVEMarketOrder> list = co_await std::move(building);

    auto shared = std::make_shared<const std::vector<records::EVEMarketOrder>>(std::move(list));
    LoadResult result;
    result.store = [state, id, shared] {
        state->marketOrders.setAt(id, *shared);
    };
    result.snapshot = [state, id, shared] {
        state->snapshots().saveRecords(shared, QStringLiteral("marketOrders"), id);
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

/*
 * Fetches a corporation's assets, contracts, industry jobs and market orders, and gives each fetch
 * to the shared corporation loader frame. Each fetch awaits its API calls and then builds records
 * with the other sync builders, passing the corporation's current records where a builder accepts
 * them. It then wraps the list with storedList. Nothing reaches the state while requests run: each
 * fetch returns a LoadResult whose store step the frame calls later. The AppState load methods
 * only pair a loading flag and a data kind with the matching fetch.
 */
#include "app/AppState.h"

#include <algorithm>
#include <iterator>

#include "common/OnWorker.h"
#include "esi/ESIService.h"
#include "records/SnapshotRecords.h"
#include "staticdata/SDEService.h"
#include "storage/SnapshotStore.h"
#include "sync/AssetBuilding.h"
#include "sync/JobAndOrderBuilding.h"
#include "sync/LoaderFrame.h"
#include "sync/PlaceNaming.h"
#include "sync/RecordBuilders.h"

// The corporation's assets, contracts, industry jobs and market orders: each read
// with the director's sign-in, kept in memory and in a snapshot of its own.

namespace app {

namespace {

// Stores the list for the corporation and writes its snapshot, before the director's
// error state is cleared. The state keeps its own copy, made on a worker (a
// corporation holds a hundred thousand items); the snapshot worker reads the other.
template<typename Record, common::ChangeTest Test>
QCoro::Task<LoadResult> storedList(AppState *state, common::Observed<PerID<std::vector<Record>>, Test> &property, ID id,
                                   std::vector<Record> list, QString kind)
{
    // The finished list is held once, read-only, behind a shared pointer. The worker copy and the
    // snapshot save both read it without a further copy.
    auto shared = std::make_shared<const std::vector<Record>>(std::move(list));
    auto copying = common::onWorker([shared] { return *shared; });
    auto kept = std::make_shared<std::vector<Record>>(co_await std::move(copying));
    LoadResult result;
    // property is captured by reference, so the observed property must outlive this result. setAt
    // takes the worker's copy and saveRecords gets the shared original.
    result.store = [state, &property, id, shared, kept, kind = std::move(kind)] {
        // This moves out of kept, so a second call of store would pass an already moved-from list.
        // The step is meant to run once.
        property.setAt(id, std::move(*kept));
        state->snapshots().saveRecords(shared, kind, id);
    };
    co_return result;
}

QCoro::Task<LoadResult> fetchCorpAssets(AppState *state, LoadContext context)
{
    const ID id = context.ownerID;
    auto fetching = state->esi().fetchCorporationAssets(id, context.accessToken);
    // A failure of this main request is not caught here. It leaves the fetch and ends the whole
    // load.
    std::vector<esi::ESIAssetRaw> raw = co_await std::move(fetching);
    QHash<qint64, QString> hangar;
    try {
        auto naming = state->esi().fetchCorporationDivisions(id, context.accessToken);
        // Only the hangar part of the divisions answer is kept.
        hangar = (co_await std::move(naming)).hangar;
    } catch (...) {
        // The hangars keep the names they had.
    }
    // Returns the raw list together with the candidate IDs, so the names request asks only for
    // those.
    auto picking = customNameCandidates(state, std::move(raw));
    NameCandidates picked = co_await std::move(picking);
    QHash<qint64, QString> customNames;
    try {
        auto naming = state->esi().fetchCorporationAssetNames(id, picked.candidates, context.accessToken);
        customNames = co_await std::move(naming);
    } catch (...) {
        // One failed batch leaves every item without its custom name for this load.
        customNames.clear();
    }
    // The builder is given the places found in the corporation's current asset list.
    auto building = buildAssetRecords(state, std::move(picked.raw), std::move(customNames), context.accessToken,
                                      knownAssetPlaces(state->corpAssets.of(id)));
    std::vector<records::EVEAsset> assets = co_await std::move(building);

    auto storing = storedList(state, state->corpAssets, id, std::move(assets), QStringLiteral("corpAssets"));
    LoadResult result = co_await std::move(storing);
    // Wraps the store step so the hangar names are set together with the assets. An empty table,
    // from a failed or empty read, leaves the stored names as they were.
    result.store = [state, id, hangar = std::move(hangar), store = std::move(result.store)] {
        if (!hangar.isEmpty())
            state->corpHangarDivisionNames.setAt(id, hangar);
        store();
    };
    co_return result;
}

QCoro::Task<LoadResult> fetchCorpContracts(AppState *state, LoadContext context)
{
    const ID id = context.ownerID;
    auto fetching = state->esi().fetchCorporationContracts(id, context.accessToken);
    const std::vector<esi::ESIContractRaw> raw = co_await std::move(fetching);

    PlaceQuery query = contractPlaces(raw);
    // Places already named in the current contract list are passed as known.
    query.known = knownPlaces(state->corpContracts.of(id));
    auto naming = namePlaces(state, std::move(query), context.accessToken);
    const PlaceNames places = co_await std::move(naming);
    const NameTable names = places.partiesAndStations();
    const NameTable structureNames = places.structureNames();

    std::vector<records::EVEContract> contracts;
    contracts.reserve(raw.size());
    // Lines for which makeContract returns nothing are dropped.
    for (const esi::ESIContractRaw &line : raw)
        if (std::optional<records::EVEContract> contract = makeContract(line, names, names, structureNames))
            contracts.push_back(std::move(*contract));
    // Sorted newest issued first. The sort is stable, so contracts issued at the same moment keep
    // the API's order.
    std::stable_sort(contracts.begin(), contracts.end(), [](const records::EVEContract &a, const records::EVEContract &b) {
        return a.dateIssued > b.dateIssued;
    });
    auto storing = storedList(state, state->corpContracts, id, std::move(contracts), QStringLiteral("corpContracts"));
    co_return co_await std::move(storing);
}

QCoro::Task<LoadResult> fetchCorpIndustry(AppState *state, LoadContext context)
{
    const ID id = context.ownerID;
    auto fetching = state->esi().fetchCorporationIndustryJobs(id, context.accessToken, false);
    const std::vector<esi::ESICorpIndustryJobRaw> raw = co_await std::move(fetching);
    std::vector<esi::ESIIndustryJobRaw> jobs;
    jobs.reserve(raw.size());
    // Corporation jobs are turned into the character job shape so one builder serves both.
    std::transform(raw.cbegin(), raw.cend(), std::back_inserter(jobs), asCharacterJob);
    auto building = buildIndustryJobs(state, std::move(jobs), context.accessToken, state->corpIndustryJobs.of(id));
    std::vector<records::EVEIndustryJob> built = co_await std::move(building);
    auto storing = storedList(state, state->corpIndustryJobs, id, std::move(built), QStringLiteral("corpIndustry"));
    co_return co_await std::move(storing);
}

QCoro::Task<LoadResult> fetchCorpOrders(AppState *state, LoadContext context)
{
    const ID id = context.ownerID;
    auto fetching = state->esi().fetchCorporationMarketOrders(id, context.accessToken);
    const std::vector<esi::ESICorpMarketOrderRaw> raw = co_await std::move(fetching);
    std::vector<esi::ESIMarketOrderRaw> orders;
    orders.reserve(raw.size());
    // Corporation orders are turned into the character order shape so one builder serves both.
    std::transform(raw.cbegin(), raw.cend(), std::back_inserter(orders), asCharacterOrder);
    auto building = buildMarketOrders(state, std::move(orders), context.accessToken, state->corpMarketOrders.of(id));
    std::vector<records::EVEMarketOrder> built = co_await std::move(building);
    auto storing = storedList(state, state->corpMarketOrders, id, std::move(built), QStringLiteral("corpOrders"));
    co_return co_await std::move(storing);
}

} // namespace

// Each load method pairs its own flag with its data kind. The flag stops a second load of the same
// kind for the same corporation while one runs.
QCoro::Task<> AppState::loadCorpAssets(records::EVECorporation corporation)
{
    return runCorpLoader(*this, isLoadingCorpAssets, std::move(corporation), CorpData::Assets,
                         [this](LoadContext context) { return fetchCorpAssets(this, std::move(context)); });
}

QCoro::Task<> AppState::loadCorpContracts(records::EVECorporation corporation)
{
    return runCorpLoader(*this, isLoadingCorpContracts, std::move(corporation), CorpData::Contracts,
                         [this](LoadContext context) { return fetchCorpContracts(this, std::move(context)); });
}

QCoro::Task<> AppState::loadCorpIndustry(records::EVECorporation corporation)
{
    return runCorpLoader(*this, isLoadingCorpIndustry, std::move(corporation), CorpData::Industry,
                         [this](LoadContext context) { return fetchCorpIndustry(this, std::move(context)); });
}

QCoro::Task<> AppState::loadCorpMarketOrders(records::EVECorporation corporation)
{
    return runCorpLoader(*this, isLoadingCorpOrders, std::move(corporation), CorpData::MarketOrders,
                         [this](LoadContext context) { return fetchCorpOrders(this, std::move(context)); });
}

} // namespace app

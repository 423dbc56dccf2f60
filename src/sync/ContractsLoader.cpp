#include "app/AppState.h"

#include <algorithm>

#include "sync/RecordBuilders.h"
#include "esi/ESIService.h"
#include "esi/EVESSOService.h"
#include "esi/EVEToken.h"
#include "esi/TokenStore.h"
#include "staticdata/SDEService.h"
#include "storage/NameResolver.h"
#include "storage/PersistentStore.h"
#include "sync/ContractNaming.h"
#include "sync/KnownPlaceNames.h"
#include "sync/LoaderFrame.h"

// The character's contracts live in the application database, which keeps finished
// contracts after the API stops listing them. Each load merges what the API lists,
// drops stored open contracts it no longer lists, and shows the database's rows.
// Items and bids of one contract are fetched when its sheet opens, once per run.

namespace app {

namespace {

using ContractRecord = storage::PersistentStore::ContractRecord;

ContractRecord contractRecord(records::EVEContract contract)
{
    ContractRecord record;
    record.contractID = contract.id;
    record.type = std::move(contract.type);
    record.status = std::move(contract.status);
    record.title = std::move(contract.title);
    record.issuerID = contract.issuerID;
    record.issuerName = std::move(contract.issuerName);
    record.assigneeID = contract.assigneeID;
    record.assigneeName = std::move(contract.assigneeName);
    record.acceptorID = contract.acceptorID;
    record.acceptorName = std::move(contract.acceptorName);
    record.startLocationID = contract.startLocationID;
    record.endLocationID = contract.endLocationID;
    record.startLocationName = std::move(contract.startLocationName);
    record.endLocationName = std::move(contract.endLocationName);
    record.price = contract.price;
    record.reward = contract.reward;
    record.volume = contract.volume;
    record.dateIssued = std::move(contract.dateIssued);
    record.dateExpired = std::move(contract.dateExpired);
    record.dateCompleted = std::move(contract.dateCompleted);
    record.availability = std::move(contract.availability);
    record.forCorporation = contract.forCorporation;
    return record;
}

QCoro::Task<LoadResult> fetchContractList(AppState *state, LoadContext context)
{
    const ID id = context.characterID;
    auto fetching = state->esi().fetchContracts(id, context.accessToken);
    std::vector<esi::ESIContractRaw> kept = co_await std::move(fetching);
    // What the character issued for the corporation is the corporation's contract.
    std::erase_if(kept, [id](const esi::ESIContractRaw &c) { return c.for_corporation && c.issuer_id == id; });

    auto naming = nameContracts(state, kept, context.accessToken);
    ContractNames named = co_await std::move(naming);
    {
        QList<qint64> stationList;
        QList<qint64> structureList;
        for (const esi::ESIContractRaw &contract : kept)
            for (const std::optional<qint64> &location : {contract.start_location_id, contract.end_location_id})
                if (location && *location > 0)
                    (*location < locations::FirstStructure ? stationList : structureList).append(*location);
        NameTable knownNames;
        for (const records::EVEContract &stored : state->persistentStore().contracts(id)) {
            knownNames.insert(stored.startLocationID, stored.startLocationName);
            knownNames.insert(stored.endLocationID, stored.endLocationName);
        }
        syncing::keepKnownPlaceNames(named.names, stationList, knownNames, state->nameResolver());
        syncing::keepKnownPlaceNames(named.structureNames, structureList, knownNames, state->nameResolver());
    }

    std::vector<ContractRecord> records;
    records.reserve(kept.size());
    QSet<qint64> listed;
    for (const esi::ESIContractRaw &raw : kept) {
        // A contract whose dates cannot be read is not written, yet it is listed: a
        // stored copy of it is neither updated nor pruned.
        listed.insert(raw.contract_id);
        if (std::optional<records::EVEContract> contract = makeContract(raw, named.names, named.names, named.structureNames))
            records.push_back(contractRecord(std::move(*contract)));
    }

    LoadResult result;
    result.store = [state, id, records = std::move(records), listed = std::move(listed)] {
        storage::PersistentStore &store = state->persistentStore();
        store.upsertContracts(records, id);
        store.deleteContracts(id, store.openContractIDs(id) - listed);
        state->contracts.mutate([&](PerID<std::vector<records::EVEContract>> &all) { all.insert(id, store.contracts(id)); });
    };
    co_return result;
}

// Every way out of a contract item or bid load ends with its exit step.
class ContractMark final
{
public:
    using Finish = void (AppState::*)(ID);
    ContractMark(AppState &state, ID contractID, Finish finish)
        : m_state(state)
        , m_contractID(contractID)
        , m_finish(finish)
    {
    }
    ~ContractMark() { (m_state.*m_finish)(m_contractID); }
    ContractMark(const ContractMark &) = delete;
    ContractMark &operator=(const ContractMark &) = delete;

private:
    AppState &m_state;
    ID m_contractID;
    Finish m_finish;
};

// A valid access token, saved when the refresh rotated it; nothing for a revoked or
// signed-out character. Throws when the refresh fails.
QCoro::Task<std::optional<QString>> detailToken(AppState *state, ID characterID, quint64 generation)
{
    if (state->revokedCharacterIDs.get().contains(characterID))
        co_return std::nullopt;
    const std::optional<esi::EVEToken> stored = state->store().load(characterID);
    if (!stored)
        co_return std::nullopt;
    auto validating = state->ssoService().validToken(*stored);
    const esi::EVEToken token = co_await std::move(validating);
    if (state->isOwnerCurrent(characterID, generation))
        state->store().save(token);
    co_return token.accessToken;
}

} // namespace

QCoro::Task<> AppState::loadContracts(records::EVECharacter character)
{
    const ID id = character.id;
    LoaderOptions options;
    // The stored history shows at once and stays when the sign-in or the fetch fails.
    options.beforeToken = [this, id] {
        contracts.mutate([&](PerID<std::vector<records::EVEContract>> &all) { all.insert(id, m_persistentStore->contracts(id)); });
    };
    return runLoader(*this, isLoadingContracts, id,
                     [this](LoadContext context) { return fetchContractList(this, std::move(context)); },
                     std::move(options));
}

QCoro::Task<> AppState::loadContractItems(records::EVECharacter character, ID contractID)
{
    if (isDemoMode.get() || contractItems.get().contains(contractID) || loadingContractItems.get().contains(contractID))
        co_return;
    loadingContractItems.mutate([contractID](IDSet &ids) { ids.insert(contractID); });
    const ContractMark mark(*this, contractID, &AppState::finishLoadingContractItems);
    const ID id = character.id;
    const quint64 generation = ownerGeneration(id);

    std::vector<esi::ESIContractItemRaw> raw;
    try {
        auto signing = detailToken(this, id, generation);
        const std::optional<QString> token = co_await std::move(signing);
        if (!token)
            co_return;
        auto fetching = m_esi->fetchContractItems(id, contractID, *token);
        raw = co_await std::move(fetching);
    } catch (...) {
        // The sheet offers the details again the next time it opens.
        co_return;
    }
    if (!isOwnerCurrent(id, generation))
        co_return;

    std::vector<records::EVEContractItem> items = makeContractItems(raw, m_sde->tables().typeInfo());
    contractItems.mutate([&](PerID<std::vector<records::EVEContractItem>> &all) { all.insert(contractID, std::move(items)); });
}

QCoro::Task<> AppState::loadContractBids(records::EVECharacter character, ID contractID)
{
    if (isDemoMode.get() || contractBids.get().contains(contractID) || loadingContractBids.get().contains(contractID))
        co_return;
    loadingContractBids.mutate([contractID](IDSet &ids) { ids.insert(contractID); });
    const ContractMark mark(*this, contractID, &AppState::finishLoadingContractBids);
    const ID id = character.id;
    const quint64 generation = ownerGeneration(id);

    std::vector<esi::ESIContractBidRaw> raw;
    try {
        auto signing = detailToken(this, id, generation);
        const std::optional<QString> token = co_await std::move(signing);
        if (!token)
            co_return;
        auto fetching = m_esi->fetchContractBids(id, contractID, *token);
        raw = co_await std::move(fetching);
    } catch (...) {
        co_return;
    }

    QList<qint64> bidders;
    QSet<qint64> seen;
    for (const esi::ESIContractBidRaw &bid : raw) {
        if (bid.bidder_id > 0 && !seen.contains(bid.bidder_id)) {
            seen.insert(bid.bidder_id);
            bidders.append(bid.bidder_id);
        }
    }
    auto resolving = m_nameResolver->resolveNames(bidders);
    const NameTable names = co_await std::move(resolving);
    if (!isOwnerCurrent(id, generation))
        co_return;

    std::vector<records::EVEContractBid> bids = makeContractBids(std::move(raw), names);
    contractBids.mutate([&](PerID<std::vector<records::EVEContractBid>> &all) { all.insert(contractID, std::move(bids)); });
}

void AppState::finishLoadingContractItems(ID contractID)
{
    loadingContractItems.mutate([contractID](IDSet &ids) { ids.remove(contractID); });
}

void AppState::finishLoadingContractBids(ID contractID)
{
    loadingContractBids.mutate([contractID](IDSet &ids) { ids.remove(contractID); });
}

} // namespace app

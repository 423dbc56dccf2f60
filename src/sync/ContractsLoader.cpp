#include "app/AppState.h"

#include <algorithm>

#include "common/CancelToken.h"
#include "esi/ESIService.h"
#include "staticdata/SDEService.h"
#include "storage/ReadBehindWrites.h"
#include "sync/LoaderFrame.h"
#include "sync/PlaceNaming.h"
#include "sync/RecordBuilders.h"

// The character's contracts live in the application database, which keeps finished
// contracts after the API stops listing them. Each load merges what the API lists,
// drops stored open contracts it no longer lists, and shows the database's rows.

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

// Reads the stored contracts (on the database's writer) and returns the step that
// shows them; a failed read shows nothing new, so the list on screen stays.
LoadResult::ShowStep storedContracts(AppState *state, ID id, const storage::PersistentStore &store)
{
    auto stored = std::make_shared<std::optional<std::vector<records::EVEContract>>>(store.contracts(id));
    return [state, id, stored] {
        if (*stored)
            state->contracts.setAt(id, std::move(**stored));
    };
}

QCoro::Task<LoadResult> fetchContractList(AppState *state, LoadContext context)
{
    const ID id = context.characterID;
    auto fetching = state->esi().fetchContracts(id, context.accessToken);
    std::vector<esi::ESIContractRaw> kept = co_await std::move(fetching);
    // What the character issued for the corporation is the corporation's contract.
    std::erase_if(kept, [id](const esi::ESIContractRaw &c) { return c.for_corporation && c.issuer_id == id; });

    PlaceQuery query = contractPlaces(kept);
    auto readingKnown = storage::readBehindWrites(*state, state->persistentStore(),
                                                  [id](const storage::PersistentStore &store) {
                                                      // Unread, every place is looked up again.
                                                      return store.contracts(id).value_or(std::vector<records::EVEContract>());
                                                  });
    const auto known = co_await std::move(readingKnown);
    if (!known)
        throw common::Cancelled();
    query.known = knownPlaces(*known);
    auto naming = namePlaces(state, std::move(query), context.accessToken);
    const PlaceNames places = co_await std::move(naming);
    const NameTable names = places.partiesAndStations();
    const NameTable structureNames = places.structureNames();

    std::vector<ContractRecord> records;
    records.reserve(kept.size());
    QSet<qint64> listed;
    for (const esi::ESIContractRaw &raw : kept) {
        // A contract whose dates cannot be read is not written, yet it is listed: a
        // stored copy of it is neither updated nor pruned.
        listed.insert(raw.contract_id);
        if (std::optional<records::EVEContract> contract = makeContract(raw, names, names, structureNames))
            records.push_back(contractRecord(std::move(*contract)));
    }

    LoadResult result;
    result.store = [state, id, records = std::move(records), listed = std::move(listed)]() mutable {
        storage::PersistentStore &store = state->persistentStore();
        (void)store.upsertContracts(std::move(records), id);
        (void)store.pruneOpenContracts(id, std::move(listed));
    };
    result.readBack = [state, id](const storage::PersistentStore &store) { return storedContracts(state, id, store); };
    co_return result;
}

} // namespace

QCoro::Task<> AppState::loadContracts(records::EVECharacter character)
{
    const ID id = character.id;
    LoaderOptions options;
    // The stored history shows at once and stays when the sign-in or the fetch fails.
    options.showStored = [this, id](const storage::PersistentStore &store) { return storedContracts(this, id, store); };
    return runLoader(*this, isLoadingContracts, id,
                     [this](LoadContext context) { return fetchContractList(this, std::move(context)); },
                     std::move(options));
}

} // namespace app

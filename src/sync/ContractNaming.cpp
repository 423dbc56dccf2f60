/*
 * Gathers every party and location ID across the contracts into sets, so each ID is looked up only
 * once. Stations found in the static data are named directly, and any station it lacks joins the
 * parties in one general lookup. Locations at or above locations::FirstStructure go to a separate
 * structure lookup. The results land in two tables: `names` and `structureNames`.
 */
#include "sync/ContractNaming.h"

#include "app/AppState.h"
#include "staticdata/SDEService.h"
#include "storage/NameResolver.h"

namespace app {

QCoro::Task<ContractNames> nameContracts(AppState *state, std::vector<esi::ESIContractRaw> contracts, QString token)
{
    QSet<qint64> nameIDs;
    QSet<qint64> stationIDs;
    QSet<qint64> structureIDs;
    // IDs of zero or below are skipped, so an absent issuer corporation (turned into 0 on the next
    // lines) is never asked about.
    const auto addParty = [&nameIDs](qint64 party) {
        if (party > 0)
            nameIDs.insert(party);
    };
    // A location that is absent or not positive is ignored. Otherwise its ID decides the set:
    // below FirstStructure means a station, anything else a structure.
    const auto addLocation = [&](const std::optional<qint64> &location) {
        if (!location || *location <= 0)
            return;
        (*location < locations::FirstStructure ? stationIDs : structureIDs).insert(*location);
    };
    for (const esi::ESIContractRaw &contract : contracts) {
        addParty(contract.issuer_id);
        addParty(contract.issuer_corporation_id.value_or(0));
        addParty(contract.assignee_id);
        addParty(contract.acceptor_id);
        addLocation(contract.start_location_id);
        addLocation(contract.end_location_id);
    }

    ContractNames named;
    {
        const auto &stationMap = state->sde().tables().stationMap();
        for (const qint64 stationID : std::as_const(stationIDs)) {
            if (const auto known = stationMap.constFind(stationID); known != stationMap.cend())
                named.names.insert(stationID, known->name);
            else
                nameIDs.insert(stationID);
        }
    }
    {
        const QList<qint64> nameList(nameIDs.cbegin(), nameIDs.cend());
        auto resolving = state->nameResolver().resolveNames(nameList);
        const NameTable resolved = co_await std::move(resolving);
        named.names.insert(resolved);
    }
    const QList<qint64> structureList(structureIDs.cbegin(), structureIDs.cend());
    auto resolving = state->nameResolver().resolveStructures(structureList, token);
    const auto resolved = co_await std::move(resolving);
    for (auto it = resolved.cbegin(); it != resolved.cend(); ++it)
        named.structureNames.insert(it.key(), it->name);
    co_return named;
}

} // namespace app

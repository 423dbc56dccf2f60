#include "app/AppState.h"

#include "common/Dates.h"
#include "esi/ESIService.h"
#include "staticdata/SDEService.h"
#include "storage/PersistentStore.h"
#include "sync/LoaderFrame.h"

// The mining ledger: the API reports a recent window of days, the application
// database keeps every day it has seen. A load merges the window into the database
// (a day's quantity is replaced, never added to) and shows the database's rows.

namespace app {

namespace {

using MiningRecord = storage::PersistentStore::MiningRecord;

std::vector<records::EVEMiningEntry> miningEntries(const std::vector<MiningRecord> &records, const staticdata::SDETables &tables,
                                          const QDateTime &now)
{
    std::vector<records::EVEMiningEntry> entries;
    entries.reserve(records.size());
    for (const MiningRecord &record : records) {
        records::EVEMiningEntry entry;
        entry.date = common::iso8601FullDate(QStringView(record.date)).value_or(now);
        entry.solarSystemID = record.solarSystemID;
        const auto system = tables.systemMap().constFind(record.solarSystemID);
        entry.solarSystemName = system != tables.systemMap().cend() ? system->name : QStringLiteral("Unknown System");
        entry.typeID = record.typeID;
        const auto type = tables.typeInfo().constFind(record.typeID);
        entry.typeName = type != tables.typeInfo().cend() ? type->name : QStringLiteral("Unknown Type");
        entry.quantity = record.quantity;
        entry.volumePerUnit = tables.typeVolumes().value(record.typeID, 0);
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Reads the stored ledger (on the database's writer) and returns the step that shows
// it; a failed read shows nothing new, so the ledger on screen stays.
LoadResult::ShowStep storedLedger(AppState *state, ID id, const storage::PersistentStore &store,
                                  std::function<QDateTime()> now)
{
    auto rows = std::make_shared<std::optional<std::vector<MiningRecord>>>(store.miningLedger(id));
    return [state, id, now = std::move(now), rows] {
        if (*rows)
            state->miningLedger.setAt(id, miningEntries(**rows, state->sde().tables(), now()));
    };
}

QCoro::Task<LoadResult> fetchLedger(AppState *state, LoadContext context, std::function<QDateTime()> now)
{
    const ID id = context.characterID;
    auto fetching = state->esi().fetchMiningLedger(id, context.accessToken);
    const std::vector<esi::ESIMiningEntryRaw> raw = co_await std::move(fetching);
    std::vector<MiningRecord> records;
    records.reserve(raw.size());
    for (const esi::ESIMiningEntryRaw &line : raw)
        records.push_back(MiningRecord{line.date, line.solar_system_id, line.type_id, line.quantity});

    LoadResult result;
    result.store = [state, id, records = std::move(records)]() mutable {
        state->persistentStore().upsertMiningLedger(std::move(records), id);
    };
    result.readBack = [state, id, now = std::move(now)](const storage::PersistentStore &store) {
        return storedLedger(state, id, store, now);
    };
    co_return result;
}

} // namespace

QCoro::Task<> AppState::loadMiningLedger(records::EVECharacter character)
{
    const ID id = character.id;
    LoaderOptions options;
    // The stored ledger shows at once and stays when the sign-in or the fetch fails.
    options.showStored = [this, id](const storage::PersistentStore &store) {
        return storedLedger(this, id, store, [this] { return now(); });
    };
    return runLoader(
        *this, isLoadingMining, id,
        [this](LoadContext context) { return fetchLedger(this, std::move(context), [this] { return now(); }); },
        std::move(options));
}

} // namespace app

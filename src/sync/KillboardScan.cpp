#include "app/AppState.h"

#include <QPointer>

#include "common/Dates.h"
#include "storage/PersistentStore.h"
#include "sync/ZKillService.h"

namespace app {

namespace {

bool isScanned(storage::PersistentStore &store, ID characterID)
{
    storage::SqliteDatabase *db = store.database();
    if (!db)
        return false;
    auto statement = db->prepare("SELECT 1 FROM zkill_scan_state WHERE character_id = ?");
    if (!statement)
        return false;
    statement->bind(1, characterID);
    return statement->step() == storage::SqliteStatement::Step::Row;
}

void markScanned(storage::PersistentStore &store, ID characterID, const QDateTime &now)
{
    storage::SqliteDatabase *db = store.database();
    if (!db)
        return;
    auto statement = db->prepare("    INSERT OR REPLACE INTO zkill_scan_state (character_id, scanned_at) VALUES (?,?)");
    if (!statement)
        return;
    statement->bind(1, characterID);
    statement->bind(2, common::formatIso8601Utc(now));
    (void)statement->step();
}

std::vector<records::EVEKillmailStub> stubsOf(const std::vector<syncing::ZKillService::ZKillEntry> &entries, bool isLoss,
                                     const QSet<qint64> &excluded = {})
{
    std::vector<records::EVEKillmailStub> stubs;
    stubs.reserve(entries.size());
    for (const auto &entry : entries)
        if (!excluded.contains(entry.killmail_id))
            stubs.push_back(records::EVEKillmailStub{entry.killmail_id, entry.zkb.hash, isLoss, entry.zkb.totalValue});
    return stubs;
}

} // namespace

QCoro::Task<> AppState::scanZKillboardIfNeeded(records::EVECharacter character)
{
    if (isDemoMode.get() || isScanned(*m_persistentStore, character.id))
        co_return;
    auto scanning = runZKillboardScan(std::move(character));
    co_await std::move(scanning);
}

QCoro::Task<> AppState::runZKillboardScan(records::EVECharacter character)
{
    const ID id = character.id;
    const quint64 generation = ownerGeneration(id);
    // Removing the character cancels this: the page on its way is dropped and no later
    // one is asked for.
    const common::CancelToken cancel = m_zkillScans[id];
    const QPointer<AppState> self(this);
    const auto current = [&] { return self && isOwnerCurrent(id, generation) && !cancel.isCancelled(); };
    const auto lowerFlag = [this, id] { isZKillScanning.setAt(id, false); };
    const auto rereadStubs = [this, id] {
        killmailStubs.setAt(id, m_persistentStore->killmailStubs(id));
    };

    isZKillScanning.setAt(id, true);
    QSet<qint64> known;
    for (const records::EVEKillmail &k : killmails.of(id))
        known.insert(k.id);
    for (const records::EVEKillmailStub &stub : killmailStubs.of(id))
        known.insert(stub.killmailID);

    std::exception_ptr failure;
    std::vector<syncing::ZKillService::ZKillEntry> losses;
    try {
        auto fetching = m_zkill->fetchLosses(id, known, cancel);
        losses = co_await std::move(fetching);
    } catch (...) {
        failure = std::current_exception();
    }
    // A character removed meanwhile (or a state shutting down) keeps no stubs and no
    // scan mark.
    if (!current())
        co_return;
    // The killboard is not the game's API: its outages count nothing against the
    // character and show nowhere. Without the scan mark, the next start tries again.
    if (failure) {
        lowerFlag();
        co_return;
    }
    QSet<qint64> lossIDs;
    for (const auto &entry : losses)
        lossIDs.insert(entry.killmail_id);
    m_persistentStore->insertKillmailStubs(stubsOf(losses, true), id);
    known.unite(lossIDs);
    rereadStubs();

    std::vector<syncing::ZKillService::ZKillEntry> finalBlows;
    try {
        auto fetching = m_zkill->fetchFinalBlows(id, known, cancel);
        finalBlows = co_await std::move(fetching);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!current())
        co_return;
    if (failure) {
        lowerFlag();
        co_return;
    }
    m_persistentStore->insertKillmailStubs(stubsOf(finalBlows, false, lossIDs), id);
    rereadStubs();

    markScanned(*m_persistentStore, id, now());
    startStubPromotion(character);
    lowerFlag();
}

} // namespace app

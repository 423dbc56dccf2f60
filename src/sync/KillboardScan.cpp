#include "app/AppState.h"

#include <QFuture>

#include <QCoro/QCoroFuture>

#include "common/Dates.h"
#include "storage/ReadBehindWrites.h"
#include "sync/KillmailBuilding.h"
#include "sync/LoaderFrame.h"
#include "sync/ZKillService.h"

namespace app {

namespace {

bool isScanned(const storage::PersistentStore &store, ID characterID)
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

std::vector<records::EVEKillmailStub> stubsOf(const std::vector<syncing::ZKillService::ZKillEntry> &entries, bool isLoss)
{
    std::vector<records::EVEKillmailStub> stubs;
    stubs.reserve(entries.size());
    for (const auto &entry : entries)
        stubs.push_back(records::EVEKillmailStub{entry.killmail_id, entry.zkb.hash, isLoss, entry.zkb.totalValue});
    return stubs;
}

} // namespace

QCoro::Task<> AppState::scanZKillboardIfNeeded(records::EVECharacter character)
{
    // A scan of the character is running already (its screen shown again meanwhile):
    // a second one would ask every page again.
    if (isDemoMode.get() || isZKillScanning.flag(character.id))
        co_return;
    auto reading = storage::readBehindWrites(*this, *m_persistentStore, [id = character.id](const storage::PersistentStore &store) {
        return isScanned(store, id);
    });
    const std::optional<bool> scanned = co_await std::move(reading);
    if (!scanned || *scanned || isDemoMode.get())
        co_return;
    auto scanning = runZKillboardScan(std::move(character));
    co_await std::move(scanning);
}

QCoro::Task<> AppState::runZKillboardScan(records::EVECharacter character)
{
    const ID id = character.id;
    // One scan per character at a time; its mark stays up until it ends.
    if (isZKillScanning.flag(id))
        co_return;
    const MarkRaised scanning(flagMark(*this, isZKillScanning, id));
    const quint64 generation = ownerGeneration(id);
    // Removing the character, or switching the mode, cancels this: the page on its way
    // is dropped and no later one is asked for.
    const OwnerRun run(*this, id, generation, m_zkillScans[id]);

    QSet<qint64> known;
    for (const records::EVEKillmail &k : killmails.of(id))
        known.insert(k.id);
    for (const records::EVEKillmailStub &stub : killmailStubs.of(id))
        known.insert(stub.killmailID);

    // Losses first: a killmail that is both a loss and a final blow is stored once, as
    // a loss.
    for (const auto list : {syncing::ZKillService::List::Losses, syncing::ZKillService::List::FinalBlows}) {
        const bool losses = list == syncing::ZKillService::List::Losses;
        std::exception_ptr failure;
        std::vector<syncing::ZKillService::ZKillEntry> entries;
        try {
            auto fetching = m_zkill->fetchList(list, id, known, run.cancel);
            entries = co_await std::move(fetching);
        } catch (...) {
            failure = std::current_exception();
        }
        // A character removed meanwhile (or a state shutting down) keeps no stubs and no
        // scan mark. The killboard is not the game's API: its outages count nothing
        // against the character and show nowhere; without the scan mark, the next start
        // tries again.
        if (!run.isCurrent() || failure)
            co_return;
        for (const auto &entry : entries)
            known.insert(entry.killmail_id);
        QFuture<bool> storing = m_persistentStore->insertKillmailStubs(stubsOf(entries, losses), id);
        const bool stored = co_await storing;
        if (!run.isCurrent())
            co_return;
        auto showing = syncing::showStoredStubs(*this, run);
        // Marked as scanned, the character is never scanned again: stubs that were not
        // stored would be lost for good.
        if (!co_await std::move(showing) || !run.isCurrent() || !stored)
            co_return;
    }

    (void)m_persistentStore->queued<bool>([store = m_persistentStore.get(), id, at = now()] {
        markScanned(*store, id, at);
        return true;
    });
    startStubPromotion(character);
}

} // namespace app

#include "app/AppState.h"

#include <QPointer>

#include "common/CancelToken.h"
#include "common/OnWorker.h"
#include "esi/ESIService.h"
#include "esi/EVESSOService.h"
#include "esi/EVEToken.h"
#include "esi/TokenStore.h"
#include "staticdata/SDEService.h"
#include "storage/ReadBehindWrites.h"
#include "sync/KillmailBuilding.h"
#include "sync/LoaderFrame.h"
#include "sync/ZKillService.h"

namespace app {

namespace killmail_loading {

qint64 newestStoredKillmailID(const storage::PersistentStore &store, ID characterID)
{
    storage::SqliteDatabase *db = store.database();
    if (!db)
        return 0;
    auto statement = db->prepare("SELECT COALESCE(MAX(killmail_id), 0) FROM killmails WHERE character_id = ?");
    if (!statement)
        return 0;
    statement->bind(1, characterID);
    if (statement->step() != storage::SqliteStatement::Step::Row)
        return 0;
    return statement->int64(0);
}

// The token steps and the recent list, as one result: a failure comes back as a
// value so the loader can go on to its promotion.
struct RecentKillmails
{
    std::vector<esi::ESIKillmailSummaryRaw> summaries;
    std::exception_ptr failure;
};

QCoro::Task<std::vector<esi::ESIKillmailSummaryRaw>> fetchRecent(QPointer<AppState> state, esi::EVEToken stored, ID id,
                                                                 quint64 generation, quint64 epoch, bool fullRefetch)
{
    auto validating = state->ssoService().validToken(stored);
    const esi::EVEToken token = co_await std::move(validating);
    if (!state)
        throw common::Cancelled();
    if (state->isOwnerCurrent(id, generation))
        saveRenewal(*state, stored, token);
    qint64 since = 0;
    if (!fullRefetch) {
        auto readingNewest = storage::readBehindWrites(
            *state, state->persistentStore(),
            [id](const storage::PersistentStore &store) { return newestStoredKillmailID(store, id); });
        const std::optional<qint64> newest = co_await std::move(readingNewest);
        if (!newest)
            throw common::Cancelled();
        since = *newest;
    }
    const auto lent = state->esi().lendBearer(token.accessToken, bearerRenewal(*state, id, generation, epoch, true));
    auto listing = state->esi().fetchRecentKillmails(id, token.accessToken, since);
    co_return co_await std::move(listing);
}

QCoro::Task<RecentKillmails> listRecentKillmails(QPointer<AppState> state, esi::EVEToken stored, ID id,
                                                 quint64 generation, quint64 epoch, bool fullRefetch)
{
    RecentKillmails recent;
    try {
        auto fetching = fetchRecent(state, std::move(stored), id, generation, epoch, fullRefetch);
        recent.summaries = co_await std::move(fetching);
    } catch (...) {
        recent.failure = std::current_exception();
    }
    co_return recent;
}

} // namespace killmail_loading

QCoro::Task<std::optional<std::vector<records::EVEKillmail>>> AppState::loadStoredKillmails(ID characterID)
{
    syncing::TypeTable typeInfo = m_sde->tables().typeInfo();
    auto reading = storage::readBehindWrites(*this, *m_persistentStore, [characterID](const storage::PersistentStore &store) {
        return store.killmailPayloads(characterID);
    });
    std::optional<std::optional<std::vector<QByteArray>>> payloads = co_await std::move(reading);
    // The caller checks the state again, after the decode.
    if (!payloads || !*payloads)
        co_return std::nullopt;
    auto decoding = common::onWorker([payloads = std::move(**payloads), typeInfo = std::move(typeInfo)] {
        std::vector<records::EVEKillmail> list = storage::PersistentStore::decodeKillmails(payloads);
        syncing::refreshTypeNames(list, typeInfo);
        return list;
    });
    co_return co_await std::move(decoding);
}

void AppState::mergeKillmails(std::vector<records::EVEKillmail> fresh, ID characterID)
{
    if (fresh.empty())
        return;
    killmails.mutateAt(characterID, [&fresh](std::vector<records::EVEKillmail> &held) {
        held = syncing::mergeKillmailLists(std::move(held), std::move(fresh));
    });
}

QCoro::Task<> AppState::loadKillmails(records::EVECharacter character)
{
    const ID id = character.id;
    // No suspension from here to the raised flag: of two calls exactly one passes.
    if (isDemoMode.get() || isLoadingKillmails.flag(id))
        co_return;
    const MarkRaised raised(flagMark(*this, isLoadingKillmails, id));
    const quint64 generation = ownerGeneration(id);
    const QPointer<AppState> self(this);
    // A removal of the character, or a switch of the mode (which ends the requests in
    // flight), ends the load: it stores, reports and starts nothing more.
    const OwnerRun run(*this, id, generation);

    if (!killmails.contains(id)) {
        auto reading = loadStoredKillmails(id);
        std::optional<std::vector<records::EVEKillmail>> stored = co_await std::move(reading);
        if (!run.isCurrent())
            co_return;
        // A single promotion may have merged killmails in while the decode ran; they
        // are newer than their stored copies. A failed read puts no list in place of
        // the stored one, so the next load reads it again.
        if (stored)
            killmails.mutateAt(id, [&stored](std::vector<records::EVEKillmail> &held) {
                held = syncing::mergeKillmailLists(std::move(*stored), std::move(held));
            });
    }

    {
        auto showing = syncing::showStoredStubs(*this, run);
        if (!co_await std::move(showing) || !run.isCurrent())
            co_return;
    }
    bool fullRefetch = false;
    if (syncing::hasFallbackNames(killmails.of(id)) && !m_sde->tables().typeInfo().isEmpty()
        && !repairedKillmailChars.contains(id)) {
        repairedKillmailChars.insert(id);
        fullRefetch = true;
    }

    // A price load already running is joined: a killmail built before it ends would
    // be stored with no value, and nothing values it again.
    if (assetMarketPrices.get().isEmpty()) {
        auto pricing = ensureMarketPrices();
        co_await std::move(pricing);
        if (!run.isCurrent())
            co_return;
    }

    if (revokedCharacterIDs.contains(id))
        co_return;
    std::optional<esi::EVEToken> storedToken = m_store->load(id);
    if (!storedToken)
        co_return;

    std::exception_ptr failure;
    std::vector<esi::ESIKillmailSummaryRaw> summaries;
    {
        auto listing = killmail_loading::listRecentKillmails(self, std::move(*storedToken), id, generation, run.epoch, fullRefetch);
        killmail_loading::RecentKillmails recent = co_await std::move(listing);
        summaries = std::move(recent.summaries);
        failure = recent.failure;
    }
    if (!run.isCurrent())
        co_return;
    if (failure) {
        handleError(failure, id);
        startStubPromotion(character);
        co_return;
    }

    std::vector<syncing::KillmailRef> refs;
    refs.reserve(summaries.size());
    for (const auto &summary : summaries)
        refs.push_back({summary.killmail_id, summary.killmail_hash, std::nullopt, false});
    auto detailing = syncing::fetchKillmailDetails(run, refs);
    std::vector<std::optional<esi::ESIKillmailRaw>> details = co_await std::move(detailing);
    if (!run.isCurrent())
        co_return;

    std::vector<std::pair<syncing::KillmailRef, esi::ESIKillmailRaw>> fetched;
    std::vector<records::EVEKillmailStub> missed;
    for (std::size_t i = 0; i < refs.size(); ++i) {
        if (details[i])
            fetched.emplace_back(refs[i], std::move(*details[i]));
        else if (syncing::isKillmailHash(refs[i].hash))
            // The next load starts above the newest stored killmail and would never ask
            // again; as a stub the promotion retries it.
            missed.push_back(records::EVEKillmailStub{refs[i].id, refs[i].hash, false, std::nullopt});
    }
    if (!missed.empty()) {
        m_persistentStore->insertKillmailStubs(missed, id);
        auto showing = syncing::showStoredStubs(*this, run);
        if (!co_await std::move(showing) || !run.isCurrent())
            co_return;
    }

    if (!fetched.empty()) {
        auto building = syncing::nameAndBuild(*this, run, std::move(fetched));
        std::vector<records::EVEKillmail> built = co_await std::move(building);
        if (!run.isCurrent())
            co_return;
        auto storing = syncing::storeBuiltKillmails(*this, run, std::move(built));
        (void)co_await std::move(storing);
        if (!run.isCurrent())
            co_return;
    }
    clearError(id);
    startStubPromotion(character);
}

} // namespace app

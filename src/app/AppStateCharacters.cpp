#include "app/AppState.h"

#include <QPointer>

#include "app/ErrorText.h"
#include "common/AwaitAll.h"
#include "esi/ESIService.h"
#include "esi/EVESSOService.h"
#include "esi/TokenStore.h"
#include "storage/NameResolver.h"
#include "storage/PersistentStore.h"
#include "storage/SnapshotStore.h"

namespace app {

QCoro::Task<> AppState::addCharacter()
{
    // The sample characters' list takes no real character; sign in after leaving.
    if (isDemoMode.get())
        co_return;
    // Overlapping sign-ins are allowed (each waits for its own callback); the flag
    // stays up until the last of them ends.
    ++m_runningSignIns;
    isAddingCharacter.set(true);
    const QPointer<AppState> alive(this);
    auto signingIn = signInCharacter(false);
    (void)co_await std::move(signingIn);
    if (!alive)
        co_return;
    if (--m_runningSignIns == 0)
        isAddingCharacter.set(false);
}

QCoro::Task<std::optional<records::EVECharacter>> AppState::signInCharacter(bool includeCorpScopes)
{
    const QPointer<AppState> alive(this);
    std::exception_ptr failure;
    std::optional<QString> notStored;
    // The mode the sign-in was kept in. A switch while the browser was open changes
    // nothing: the sign-ins stored by then were listed when demo mode was left, and
    // this one is listed here.
    std::optional<quint64> keptIn;
    std::optional<records::EVECharacter> fetched;
    try {
        auto signingIn = m_ssoService->authenticate(includeCorpScopes);
        const esi::EVEToken token = co_await std::move(signingIn);
        if (!alive)
            co_return std::nullopt;
        // A sign-in the keyring refuses fails as a whole: listed and loaded now, the
        // character would vanish at the next start and leave its files behind.
        notStored = m_store->saveSignIn(token);
        if (!notStored) {
            keptIn = modeEpoch();
            // The sample set takes no real character, and nothing is asked meanwhile:
            // the stored token lists it when demo mode is left.
            if (isDemoMode.get())
                co_return std::nullopt;
            auto fetching = m_esi->fetchCharacter(token.characterID, token.accessToken, nameLookup());
            fetched = co_await std::move(fetching);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Gone with the state: nothing to show or list.
    if (!alive)
        co_return std::nullopt;
    // Demo mode entered once the sign-in was kept: the switch ended the request for the
    // character's record, which is no failure to show. The stored token stays, and the
    // character joins the list when demo mode is left (or already has, with its loads,
    // when it was left again meanwhile).
    if (keptIn && !isModeCurrent(*keptIn))
        co_return std::nullopt;

    if (failure) {
        const ErrorText text = describeError(failure);
        if (!text.userCancelled)
            showAlert(text.plain);
        co_return std::nullopt;
    }
    if (notStored) {
        showAlert(esi::TokenStore::storageErrorText(), *notStored);
        co_return std::nullopt;
    }
    const ID id = fetched->id;
    revokedCharacterIDs.eraseAt(id);
    characterErrors.eraseAt(id);
    characterFailureCounts.eraseAt(id);
    characters.mutate([&fetched, id](std::vector<records::EVECharacter> &list) {
        const auto listed = std::find_if(list.begin(), list.end(), [id](const records::EVECharacter &c) { return c.id == id; });
        if (listed != list.end())
            *listed = *fetched;
        else
            list.push_back(*fetched);
    });
    m_snapshots->save(toJson(*fetched), QStringLiteral("character"), id);

    std::vector<QCoro::Task<>> firstLoads;
    firstLoads.push_back(loadSkills(*fetched));
    firstLoads.push_back(loadInfo(*fetched));
    firstLoads.push_back(loadEvermarks(*fetched));
    auto loading = common::awaitAll(std::move(firstLoads));
    co_await std::move(loading);
    co_return fetched;
}

void AppState::removeCharacter(const records::EVECharacter &character)
{
    // The sample IDs may be real characters' IDs: a removal here would delete their
    // sign-in, snapshots and rows, and rewrite the registered corporations from the
    // sample list.
    if (isDemoMode.get())
        return;
    const ID id = character.id;
    // Loads still waiting on the network for this character now drop their results.
    ++m_generations[id];

    m_store->remove(id);
    characters.mutate([id](std::vector<records::EVECharacter> &list) {
        std::erase_if(list, [id](const records::EVECharacter &c) { return c.id == id; });
    });

    skillsData.eraseAt(id);
    skillQueue.eraseAt(id);
    charAttrs.eraseAt(id);
    charImplants.eraseAt(id);
    charInfo.eraseAt(id);
    charFatigue.eraseAt(id);
    walletJournal.eraseAt(id);
    walletJournalHasMore.eraseAt(id);
    isLoadingMoreWallet.eraseAt(id);
    walletTransactions.eraseAt(id);
    walletTransactionsHasMore.eraseAt(id);
    isLoadingTransactions.eraseAt(id);
    isLoadingMoreTransactions.eraseAt(id);
    assets.eraseAt(id);
    isLoadingAssets.eraseAt(id);
    contracts.eraseAt(id);
    isLoadingContracts.eraseAt(id);
    marketOrders.eraseAt(id);
    isLoadingMarketOrders.eraseAt(id);
    industryJobs.eraseAt(id);
    isLoadingIndustry.eraseAt(id);
    planets.eraseAt(id);
    isLoadingPlanets.eraseAt(id);
    planetLayouts.eraseAt(id);
    killmails.eraseAt(id);
    killmailStubs.eraseAt(id);
    isLoadingKillmails.eraseAt(id);
    isZKillScanning.eraseAt(id);
    m_zkillScans.take(id).cancel();
    if (const auto *promotion = pendingPromotions.find(id))
        promotion->cancel();
    pendingPromotions.eraseAt(id);
    historicalPromotionProgress.eraseAt(id);
    characterErrors.eraseAt(id);
    characterFailureCounts.eraseAt(id);
    revokedCharacterIDs.eraseAt(id);
    evermarks.eraseAt(id);
    dailyGoalProgress.eraseAt(id);
    isLoadingEvermarks.eraseAt(id);
    refreshingCharacterInfo.eraseAt(id);
    // Left behind by the original design; nothing reads them for a removed character.
    miningLedger.eraseAt(id);
    isLoadingSkills.eraseAt(id);
    isLoadingInfo.eraseAt(id);
    isLoadingWallet.eraseAt(id);
    isLoadingMining.eraseAt(id);
    lastManualRefresh.eraseAt(id);
    m_manualRefreshMarks.remove(id);
    repairedKillmailChars.eraseAt(id);

    m_snapshots->removeAllForCharacter(id);
    m_persistentStore->deleteAssets(id);

    std::vector<ID> dropped;
    for (const records::EVECorporation &corporation : corporations.get())
        if (corporation.directorCharacterID == id)
            dropped.push_back(corporation.id);
    if (dropped.empty())
        return;

    for (const ID cid : dropped) {
        // Its loads still running drop their results, also when the corporation is
        // registered again before they end.
        ++m_generations[cid];
        corpWalletDivisions.eraseAt(cid);
        corpWalletJournal.eraseAt(cid);
        corpAssets.eraseAt(cid);
        corpContracts.eraseAt(cid);
        corpMarketOrders.eraseAt(cid);
        corpIndustryJobs.eraseAt(cid);
        setCorporationIncluded(cid, false);
        m_snapshots->removeAllForCorporation(cid);
        corpWalletTransactions.eraseAt(cid);
        corpHangarDivisionNames.eraseAt(cid);
        isLoadingCorpWallet.eraseAt(cid);
        isLoadingCorpAssets.eraseAt(cid);
        isLoadingCorpContracts.eraseAt(cid);
        isLoadingCorpOrders.eraseAt(cid);
        isLoadingCorpIndustry.eraseAt(cid);
        refreshingCorpInfo.eraseAt(cid);
    }
    corporations.mutate([&dropped](std::vector<records::EVECorporation> &list) {
        std::erase_if(list, [&dropped](const records::EVECorporation &c) {
            return std::find(dropped.cbegin(), dropped.cend(), c.id) != dropped.cend();
        });
    });
    common::json::Json remaining = common::json::Json::array();
    for (const records::EVECorporation &corporation : corporations.get())
        remaining.push_back(toJson(corporation));
    m_snapshots->save(remaining, QStringLiteral("corporations"));
}

} // namespace app

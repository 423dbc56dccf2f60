#include "app/AppState.h"

#include "app/SnapshotRecords.h"
#include "storage/SnapshotStore.h"

// The per-character loaders keep their outward contract here (skip in demo mode,
// while the same kind is loading, or for a revoked character; the loading flag is
// raised and lowered as observed changes) while the data kinds' fetching is built.

namespace app {

namespace {

QCoro::Task<> standInLoad(AppState &state, common::Observed<Flags> &flag, ID id)
{
    if (state.isDemoMode.get() || flag.get().value(id, false) || state.revokedCharacterIDs.get().contains(id))
        co_return;
    flag.mutate([id](Flags &flags) { flags.insert(id, true); });
    flag.mutate([id](Flags &flags) { flags.insert(id, false); });
}

} // namespace

QCoro::Task<> AppState::loadAssets(EVECharacter c) { return standInLoad(*this, isLoadingAssets, c.id); }
QCoro::Task<> AppState::loadContracts(EVECharacter c) { return standInLoad(*this, isLoadingContracts, c.id); }
QCoro::Task<> AppState::loadMarketOrders(EVECharacter c) { return standInLoad(*this, isLoadingMarketOrders, c.id); }
QCoro::Task<> AppState::loadMiningLedger(EVECharacter c) { return standInLoad(*this, isLoadingMining, c.id); }
QCoro::Task<> AppState::loadIndustryJobs(EVECharacter c) { return standInLoad(*this, isLoadingIndustry, c.id); }
QCoro::Task<> AppState::loadPlanets(EVECharacter c) { return standInLoad(*this, isLoadingPlanets, c.id); }
QCoro::Task<> AppState::loadKillmails(EVECharacter c) { return standInLoad(*this, isLoadingKillmails, c.id); }

QCoro::Task<> AppState::loadMarketPrices()
{
    if (isDemoMode.get() || isLoadingAssetPrices.get())
        co_return;
    isLoadingAssetPrices.set(true);
    applyCustomCapitalPrices();
    isLoadingAssetPrices.set(false);
}

void AppState::applyCustomCapitalPrices()
{
    assetMarketPrices.set(rawMarketPrices.get());
    m_snapshots->save(toJson(PricesSnapshot{rawMarketPrices.get(), miningMarketPrices.get()}), QStringLiteral("prices"));
}

} // namespace app

#include "app/AppState.h"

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

QCoro::Task<> AppState::loadIndustryJobs(EVECharacter c) { return standInLoad(*this, isLoadingIndustry, c.id); }
QCoro::Task<> AppState::loadPlanets(EVECharacter c) { return standInLoad(*this, isLoadingPlanets, c.id); }
QCoro::Task<> AppState::loadKillmails(EVECharacter c) { return standInLoad(*this, isLoadingKillmails, c.id); }

} // namespace app

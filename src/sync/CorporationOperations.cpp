#include "app/AppState.h"

// Corporation discovery, registration and loading keep their outward contract here
// (demo mode and busy marks) while the corporation loaders are built.

namespace app {

QCoro::Task<> AppState::discoverCorporations()
{
    co_return;
}

QCoro::Task<> AppState::refreshCorporationData(records::EVECorporation corporation)
{
    if (isDemoMode.get())
        co_return;
    const ID id = corporation.id;
    refreshingCorpInfo.mutate([id](IDSet &ids) { ids.insert(id); });
    refreshingCorpInfo.mutate([id](IDSet &ids) { ids.remove(id); });
}

QCoro::Task<> AppState::addCorporation()
{
    co_return;
}

void AppState::recordWealthSnapshot()
{
}

} // namespace app

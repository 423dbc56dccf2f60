#include "app/AppState.h"

#include <algorithm>
#include <optional>

#include "sync/AssetBuilding.h"
#include "common/OnWorker.h"
#include "esi/ESIService.h"
#include "staticdata/SDEService.h"
#include "storage/NameResolver.h"
#include "storage/PersistentStore.h"
#include "sync/LoaderFrame.h"

// The character's assets: every page, the custom names of ships, containers and
// corpses, and for every item the place where it (or its outermost holder) lies.

namespace app {

namespace {

QCoro::Task<LoadResult> fetchAssetList(AppState *state, LoadContext context)
{
    const ID id = context.characterID;
    auto fetching = state->esi().fetchAssets(id, context.accessToken);
    std::vector<esi::ESIAssetRaw> raw = co_await std::move(fetching);

    const QList<qint64> candidates = customNameCandidates(raw, state->sde().tables());
    QHash<qint64, QString> customNames;
    try {
        auto naming = state->esi().fetchAssetNames(id, candidates, context.accessToken);
        customNames = co_await std::move(naming);
    } catch (...) {
        // Custom names are a nicety: the assets are stored without them. A sign-in
        // refused for good on the way is not dropped here: the frame fails the load
        // with it.
    }
    auto building = buildAssetRecords(state, std::move(raw), std::move(customNames), context.accessToken,
                                      state->assets.of(id));
    std::vector<records::EVEAsset> assets = co_await std::move(building);
    std::stable_sort(assets.begin(), assets.end(),
                     [](const records::EVEAsset &a, const records::EVEAsset &b) { return a.typeName < b.typeName; });

    // One list for the state, one for the database's writer: copied on a worker.
    auto shown = std::make_shared<std::vector<records::EVEAsset>>(std::move(assets));
    auto copying = common::onWorker([source = std::shared_ptr<const std::vector<records::EVEAsset>>(shown)] { return *source; });
    auto stored = std::make_shared<std::vector<records::EVEAsset>>(co_await std::move(copying));

    LoadResult result;
    result.store = [state, id, shown, stored] {
        state->assets.setAt(id, std::move(*shown));
        state->persistentStore().replaceAssets(std::move(*stored), id);
    };
    co_return result;
}

} // namespace

QCoro::Task<> AppState::loadAssets(records::EVECharacter character)
{
    return runLoader(*this, isLoadingAssets, character.id,
                     [this](LoadContext context) { return fetchAssetList(this, std::move(context)); });
}

} // namespace app

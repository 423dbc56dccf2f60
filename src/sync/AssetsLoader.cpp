#include "app/AppState.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <QPointer>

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

    auto picking = customNameCandidates(state, std::move(raw));
    NameCandidates picked = co_await std::move(picking);
    QHash<qint64, QString> customNames;
    try {
        auto naming = state->esi().fetchAssetNames(id, picked.candidates, context.accessToken);
        customNames = co_await std::move(naming);
    } catch (...) {
        // Custom names are a nicety: the assets are stored without them. A sign-in
        // refused for good on the way is not dropped here: the frame fails the load
        // with it.
    }
    auto building = buildAssetRecords(state, std::move(picked.raw), std::move(customNames), context.accessToken,
                                      knownAssetPlaces(state->assets.of(id)));
    std::vector<records::EVEAsset> assets = co_await std::move(building);

    // Sorted, and one list for the state and one for the database's writer, on a worker.
    const QPointer<AppState> alive(state);
    auto sorting = common::onWorker([assets = std::move(assets)]() mutable {
        std::stable_sort(assets.begin(), assets.end(),
                         [](const records::EVEAsset &a, const records::EVEAsset &b) { return a.typeName < b.typeName; });
        auto copy = std::make_shared<std::vector<records::EVEAsset>>(assets);
        return std::pair{std::make_shared<std::vector<records::EVEAsset>>(std::move(assets)), std::move(copy)};
    });
    const auto lists = co_await std::move(sorting);
    if (!alive)
        throw common::Cancelled();

    LoadResult result;
    result.store = [state, id, shown = lists.first, stored = lists.second] {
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

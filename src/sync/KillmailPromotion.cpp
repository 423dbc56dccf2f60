#include "app/AppState.h"

#include <algorithm>

#include <QPointer>

#include "sync/KillmailBuilding.h"
#include "sync/LoaderFrame.h"

namespace app {

namespace {

constexpr std::size_t FirstBatchSize = 30;
constexpr std::size_t LaterBatchSize = 3;

// The task behind pendingPromotions[C]: it owns nothing but the token, so removing
// the entry never destroys a running frame. At its end it removes the entries only
// while they are still its own: a newer run for the same character keeps them.
QCoro::Task<> runPromotionTask(QPointer<AppState> state, records::EVECharacter character, common::CancelToken cancel)
{
    const ID id = character.id;
    if (state) {
        try {
            auto promoting = state->promoteHistoricalStubs(character, cancel);
            co_await std::move(promoting);
        } catch (...) {
            // The promotion reports nothing; a stub left over is tried by the next run.
        }
    }
    if (!state)
        co_return;
    --state->promotionRuns;
    const auto *entry = state->pendingPromotions.find(id);
    if (!entry || !(*entry == cancel))
        co_return;
    state->pendingPromotions.eraseAt(id);
    state->historicalPromotionProgress.eraseAt(id);
}

void reportPromotion(const OwnerRun &run, qint64 done, qint64 total)
{
    if (run.isCurrent())
        run.state->historicalPromotionProgress.setAt(run.ownerID, PromotionProgress{done, total});
}

} // namespace

void AppState::startStubPromotion(const records::EVECharacter &character)
{
    const ID id = character.id;
    if (isDemoMode.get() || pendingPromotions.contains(id))
        return;
    const auto *stubs = killmailStubs.find(id);
    if (!stubs || stubs->empty())
        return;
    const common::CancelToken cancel;
    // The entry goes in first: a run with nothing to wait for ends, and removes it,
    // before the call that starts it returns.
    pendingPromotions.setAt(id, cancel);
    ++promotionRuns;
    auto detached = runPromotionTask(QPointer<AppState>(this), character, cancel);
    Q_UNUSED(detached);
}

QCoro::Task<> AppState::promoteHistoricalStubs(records::EVECharacter character, common::CancelToken cancel)
{
    const ID id = character.id;
    const quint64 generation = ownerGeneration(id);
    const OwnerRun run(*this, id, generation, cancel);

    // A price load already running is joined: a killmail built before it ends would
    // be stored with no value, and nothing values it again.
    if (assetMarketPrices.get().isEmpty()) {
        auto pricing = ensureMarketPrices();
        co_await std::move(pricing);
        if (!run.isCurrent())
            co_return;
    }

    std::vector<records::EVEKillmailStub> stubs = killmailStubs.of(id);
    if (stubs.empty())
        co_return;
    std::stable_sort(stubs.begin(), stubs.end(),
                     [](const records::EVEKillmailStub &a, const records::EVEKillmailStub &b) { return a.killmailID > b.killmailID; });
    const qint64 total = static_cast<qint64>(stubs.size());
    qint64 done = 0;
    reportPromotion(run, done, total);

    const std::size_t first = std::min(FirstBatchSize, stubs.size());
    {
        auto batch = promoteStubBatch({stubs.begin(), stubs.begin() + static_cast<std::ptrdiff_t>(first)}, character, cancel);
        done += co_await std::move(batch);
        if (!run.state)
            co_return;
        reportPromotion(run, done, total);
    }

    const std::vector<records::EVEKillmailStub> rest(stubs.begin() + static_cast<std::ptrdiff_t>(first), stubs.end());
    for (std::size_t start = 0; start < rest.size(); start += LaterBatchSize) {
        if (!run.isCurrent())
            co_return;
        const std::size_t end = std::min(start + LaterBatchSize, rest.size());
        auto batch = promoteStubBatch({rest.begin() + static_cast<std::ptrdiff_t>(start),
                                       rest.begin() + static_cast<std::ptrdiff_t>(end)},
                                      character, cancel);
        done += co_await std::move(batch);
        if (!run.state)
            co_return;
        reportPromotion(run, done, total);
        if (end >= rest.size())
            co_return;
        try {
            auto pausing = common::sleepFor(promotionPause, cancel);
            co_await std::move(pausing);
        } catch (const common::Cancelled &) {
            // Cut short by the removal of the character; the check above ends the run.
        }
        if (!run.state)
            co_return;
    }
}

QCoro::Task<qint64> AppState::promoteStubBatch(std::vector<records::EVEKillmailStub> stubs, records::EVECharacter character,
                                               common::CancelToken cancel)
{
    if (stubs.empty())
        co_return 0;
    // Started by its run right after the run's own check, so it notes the same owner
    // and mode; a removal of the character or a switch of the mode ends it.
    const OwnerRun run(*this, character.id, ownerGeneration(character.id), std::move(cancel));

    std::vector<syncing::KillmailRef> refs;
    refs.reserve(stubs.size());
    for (const records::EVEKillmailStub &stub : stubs)
        refs.push_back({stub.killmailID, stub.hash, stub.value, true});
    auto fetching = syncing::fetchKillmailDetails(run, refs);
    std::vector<std::optional<esi::ESIKillmailRaw>> details = co_await std::move(fetching);
    if (!run.isCurrent())
        co_return 0;
    std::vector<std::pair<syncing::KillmailRef, esi::ESIKillmailRaw>> fetched;
    for (std::size_t i = 0; i < refs.size(); ++i)
        if (details[i])
            fetched.emplace_back(refs[i], std::move(*details[i]));
    if (fetched.empty())
        co_return 0;

    auto building = syncing::nameAndBuild(*this, run, std::move(fetched));
    std::vector<records::EVEKillmail> built = co_await std::move(building);
    // A character removed while the batch fetched keeps nothing of it.
    if (!run.isCurrent())
        co_return 0;
    const auto count = static_cast<qint64>(built.size());
    auto storing = syncing::storeBuiltKillmails(*this, run, std::move(built));
    const bool saved = co_await std::move(storing);
    co_return saved ? count : 0;
}

QCoro::Task<std::optional<records::EVEKillmail>> AppState::promoteStub(records::EVEKillmailStub stub, records::EVECharacter character)
{
    const ID id = character.id;
    // Asked for on demand, yet it ends with its mode as the other loads do: nothing is
    // fetched, named or stored for the mode left.
    const OwnerRun run(*this, id, ownerGeneration(id));
    if (!run.isCurrent())
        co_return std::nullopt;
    for (const records::EVEKillmail &k : killmails.of(id))
        if (k.id == stub.killmailID)
            co_return k;

    // A price load already running is joined: a killmail built before it ends would
    // be stored with no value, and nothing values it again.
    if (assetMarketPrices.get().isEmpty()) {
        auto pricing = ensureMarketPrices();
        co_await std::move(pricing);
        if (!run.isCurrent())
            co_return std::nullopt;
    }
    const syncing::KillmailRef ref{stub.killmailID, stub.hash, stub.value, true};
    auto fetching = syncing::fetchKillmailDetails(run, {ref});
    std::vector<std::optional<esi::ESIKillmailRaw>> details = co_await std::move(fetching);
    if (!run.isCurrent() || !details.front())
        co_return std::nullopt;

    std::vector<std::pair<syncing::KillmailRef, esi::ESIKillmailRaw>> fetched;
    fetched.emplace_back(ref, std::move(*details.front()));
    auto building = syncing::nameAndBuild(*this, run, std::move(fetched));
    std::vector<records::EVEKillmail> built = co_await std::move(building);
    if (!run.isCurrent() || built.empty())
        co_return std::nullopt;
    records::EVEKillmail promoted = built.front();
    auto storing = syncing::storeBuiltKillmails(*this, run, std::move(built));
    (void)co_await std::move(storing);
    co_return promoted;
}

} // namespace app

/*
 * Fetches a character's industry jobs, names and orders them through buildIndustryJobs, and hands
 * back separate store and snapshot steps for runLoader to apply.
 */
#include "app/AppState.h"

#include "records/SnapshotRecords.h"
#include "esi/ESIService.h"
#include "storage/SnapshotStore.h"
#include "sync/JobAndOrderBuilding.h"
#include "sync/LoaderFrame.h"

namespace app {

namespace {

QCoro::Task<LoadResult> fetchIndustryJobs(AppState *state, LoadContext context)
{
    const ID id = context.ownerID;
    auto fetching = state->esi().fetchIndustryJobs(id, context.accessToken, false);
    std::vector<esi::ESIIndustryJobRaw> raw = co_await std::move(fetching);
    // The jobs already held are passed in so their place names can stand in when a lookup fails
    // for a passing reason.
    auto building = buildIndustryJobs(state, std::move(raw), context.accessToken, state->industryJobs.of(id));
    std::vector<records::EVEIndustryJob> built = co_await std::move(building);
    auto jobs = std::make_shared<const std::vector<records::EVEIndustryJob>>(std::move(built));

    LoadResult result;
    result.store = [state, id, jobs] { state->industryJobs.setAt(id, *jobs); };
    // The snapshot reads the same shared vector as the store step.
    result.snapshot = [state, id, jobs] { state->snapshots().saveRecords(jobs, QStringLiteral("industry"), id); };
    co_return result;
}

} // namespace

QCoro::Task<> AppState::loadIndustryJobs(records::EVECharacter character)
{
    return runLoader(*this, isLoadingIndustry, character.id,
                     [this](LoadContext context) { return fetchIndustryJobs(this, std::move(context)); });
}

} // namespace app

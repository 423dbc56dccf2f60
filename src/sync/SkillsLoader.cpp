#include "app/AppState.h"

#include "records/SnapshotRecords.h"
#include "common/AwaitAll.h"
#include "esi/ESIService.h"
#include "staticdata/SDEService.h"
#include "storage/SnapshotStore.h"
#include "sync/LoaderFrame.h"

// Trained skills, the training queue, attributes and active implants: four requests
// side by side, stored together or not at all, kept in the "skills" snapshot.

namespace app {

namespace {

QCoro::Task<LoadResult> fetchSkillsSnapshot(AppState &state, LoadContext context)
{
    const ID id = context.characterID;
    // Copies, so a static-data reload during the requests cannot change them underfoot.
    QHash<qint64, staticdata::TypeInfo> typeInfo = state.sde().tables().typeInfo();
    QHash<qint64, staticdata::SkillAttributes> skillAttrs = state.sde().tables().skillAttrs();

    esi::ESIService &esi = state.esi();
    auto skills = esi.fetchSkills(id, context.accessToken, typeInfo);
    auto queue = esi.fetchSkillQueue(id, context.accessToken, typeInfo, skillAttrs);
    auto attributes = esi.fetchAttributes(id, context.accessToken);
    auto implants = esi.fetchImplants(id, context.accessToken);
    auto all = common::awaitEach(std::move(skills), std::move(queue), std::move(attributes), std::move(implants));
    auto [skillsValue, queueValue, attrsValue, implantsValue] = co_await std::move(all);

    records::SkillsSnapshot snapshot{std::move(skillsValue), std::move(queueValue), std::move(attrsValue),
                            std::move(implantsValue)};
    LoadResult result;
    result.store = [&state, id, snapshot] {
        state.skillsData.setAt(id, snapshot.skills);
        state.skillQueue.setAt(id, snapshot.queue);
        state.charAttrs.setAt(id, *snapshot.attrs);
        state.charImplants.setAt(id, snapshot.implants);
    };
    result.snapshot = [&state, id, snapshot] { state.snapshots().save(toJson(snapshot), QStringLiteral("skills"), id); };
    co_return result;
}

} // namespace

QCoro::Task<> AppState::loadSkills(records::EVECharacter character)
{
    auto load = runLoader(*this, isLoadingSkills, character.id,
                          [this](LoadContext context) { return fetchSkillsSnapshot(*this, std::move(context)); });
    co_await std::move(load);
}

} // namespace app

#include "app/AppState.h"

#include <algorithm>

#include <QPointer>

#include "records/SnapshotRecords.h"
#include "sync/RecordBuilders.h"
#include "esi/ESIService.h"
#include "staticdata/SDEService.h"
#include "storage/NameResolver.h"
#include "storage/SnapshotStore.h"
#include "sync/KnownPlaceNames.h"
#include "sync/LoaderFrame.h"

namespace app {

namespace {

QCoro::Task<LoadResult> loadIndustryBody(QPointer<AppState> state, LoadContext context)
{
    const ID id = context.characterID;
    auto fetching = state->esi().fetchIndustryJobs(id, context.accessToken, false);
    const std::vector<esi::ESIIndustryJobRaw> raws = co_await std::move(fetching);
    if (!state)
        co_return LoadResult{};

    QSet<qint64> locationIDs;
    for (const auto &raw : raws) {
        locationIDs.insert(raw.facility_id);
        if (raw.station_id > 0)
            locationIDs.insert(raw.station_id);
    }
    QList<qint64> stationIDs;
    QList<qint64> structureIDs;
    for (const qint64 locationID : locationIDs) {
        if (locationID >= locations::FirstStation && locationID <= locations::LastStation)
            stationIDs.push_back(locationID);
        else if (locationID >= locations::FirstStructure)
            structureIDs.push_back(locationID);
    }

    // What the character's jobs were last named, by the place the name was read from.
    QHash<qint64, QString> knownNames;
    for (const records::EVEIndustryJob &earlier : state->industryJobs.get().value(id))
        knownNames.insert(earlier.facilityID != 0 ? earlier.facilityID : earlier.stationID, earlier.locationName);

    QHash<qint64, QString> stationNames;
    QList<qint64> unknownStations;
    const auto &stationMap = state->sde().tables().stationMap();
    for (const qint64 stationID : stationIDs) {
        if (const auto station = stationMap.constFind(stationID); station != stationMap.cend())
            stationNames.insert(stationID, station->name);
        else
            unknownStations.push_back(stationID);
    }
    if (!unknownStations.isEmpty()) {
        auto resolving = state->nameResolver().resolveStations(unknownStations);
        const auto resolved = co_await std::move(resolving);
        if (!state)
            co_return LoadResult{};
        for (auto it = resolved.cbegin(); it != resolved.cend(); ++it)
            stationNames.insert(it.key(), it->name);
        syncing::keepKnownPlaceNames(stationNames, unknownStations, knownNames, state->nameResolver());
    }
    QHash<qint64, QString> structureNames;
    {
        auto resolving = state->nameResolver().resolveStructures(structureIDs, context.accessToken);
        const auto resolved = co_await std::move(resolving);
        if (!state)
            co_return LoadResult{};
        for (auto it = resolved.cbegin(); it != resolved.cend(); ++it)
            structureNames.insert(it.key(), it->name);
        syncing::keepKnownPlaceNames(structureNames, structureIDs, knownNames, state->nameResolver());
    }

    const QHash<qint64, staticdata::TypeInfo> typeInfo = state->sde().tables().typeInfo();
    std::vector<records::EVEIndustryJob> jobs;
    jobs.reserve(raws.size());
    for (const auto &raw : raws)
        jobs.push_back(makeIndustryJob(raw, typeInfo, stationNames, structureNames));
    std::stable_sort(jobs.begin(), jobs.end(),
                     [](const records::EVEIndustryJob &a, const records::EVEIndustryJob &b) { return a.endDate < b.endDate; });

    AppState *target = state.data();
    LoadResult result;
    result.store = [target, id, jobs] { target->industryJobs.mutate([&](auto &all) { all.insert(id, jobs); }); };
    result.snapshot = [target, id, jobs] {
        target->snapshots().save(recordsToJson(jobs), QStringLiteral("industry"), id);
    };
    co_return result;
}

} // namespace

QCoro::Task<> AppState::loadIndustryJobs(records::EVECharacter character)
{
    const QPointer<AppState> self(this);
    auto loading = runLoader(*this, isLoadingIndustry, character.id,
                             [self](LoadContext context) { return loadIndustryBody(self, std::move(context)); });
    co_await std::move(loading);
}

} // namespace app

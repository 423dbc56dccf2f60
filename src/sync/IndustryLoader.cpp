#include "app/AppState.h"

#include <algorithm>

#include <QPointer>

#include "records/SnapshotRecords.h"
#include "common/Dates.h"
#include "common/StrictJson.h"
#include "esi/ESIService.h"
#include "staticdata/SDEService.h"
#include "storage/NameResolver.h"
#include "storage/SnapshotStore.h"
#include "sync/KnownPlaceNames.h"
#include "sync/LoaderFrame.h"

namespace app {

namespace {

constexpr qint64 FirstStation = 60'000'000;
constexpr qint64 LastStation = 64'000'000; // included: industry reads the range wider than assets do
constexpr qint64 FirstStructure = 1'000'000'000'000;

QString industryLocationName(qint64 locationID, const QHash<qint64, QString> &stationNames,
                             const QHash<qint64, QString> &structureNames)
{
    if (locationID >= FirstStation && locationID <= LastStation)
        return stationNames.value(locationID, QStringLiteral("Unknown Station"));
    if (locationID < FirstStructure)
        return QStringLiteral("Unknown Location");
    return structureNames.value(locationID, QStringLiteral("Unknown Structure"));
}

// An answer whose dates cannot be read fails the load, as every other kind's does:
// leaving such jobs out would store an empty list over good data when all are unreadable.
QDateTime requiredDate(const QString &text)
{
    const std::optional<QDateTime> date = common::parseESIDate(text);
    if (!date)
        throw common::json::JsonError("Cannot parse date: " + text.left(80).toStdString());
    return *date;
}

records::EVEIndustryJob makeJob(const esi::ESIIndustryJobRaw &raw, const QHash<qint64, staticdata::TypeInfo> &typeInfo,
                                const QHash<qint64, QString> &stationNames, const QHash<qint64, QString> &structureNames)
{
    const QDateTime start = requiredDate(raw.start_date);
    const QDateTime end = requiredDate(raw.end_date);

    records::EVEIndustryJob job;
    job.id = raw.job_id;
    job.activityID = raw.activity_id;
    job.blueprintTypeID = raw.blueprint_type_id;
    const auto blueprint = typeInfo.constFind(raw.blueprint_type_id);
    job.blueprintTypeName = blueprint != typeInfo.cend() ? blueprint->name : QStringLiteral("Unknown Blueprint");
    job.productTypeID = raw.product_type_id;
    if (raw.product_type_id)
        if (const auto product = typeInfo.constFind(*raw.product_type_id); product != typeInfo.cend())
            job.productTypeName = product->name;
    job.facilityID = raw.facility_id;
    job.stationID = raw.station_id;
    const qint64 locationID = raw.facility_id != 0 ? raw.facility_id : raw.station_id;
    job.locationName = industryLocationName(locationID, stationNames, structureNames);
    job.runs = raw.runs;
    job.licensedRuns = raw.licensed_runs;
    job.successfulRuns = raw.successful_runs;
    job.probability = raw.probability;
    job.cost = raw.cost;
    job.startDate = start;
    job.endDate = end;
    job.pauseDate = common::parseESIDate(raw.pause_date);
    job.duration = raw.duration;
    job.status = raw.status;
    return job;
}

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
        if (locationID >= FirstStation && locationID <= LastStation)
            stationIDs.push_back(locationID);
        else if (locationID >= FirstStructure)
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
        jobs.push_back(makeJob(raw, typeInfo, stationNames, structureNames));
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

#include "app/AppState.h"

#include <algorithm>

#include "records/SnapshotRecords.h"
#include "common/AwaitAll.h"
#include "esi/ESIService.h"
#include "staticdata/SDEService.h"
#include "storage/NameResolver.h"
#include "storage/SnapshotStore.h"
#include "storage/StringLiteral.h"
#include "sync/PlaceNaming.h"
#include "sync/LoaderFrame.h"

// The character's summary sheet: wallet, location, ship and jump clones, with the
// jump fatigue beside it. Places are named from the static data first; only what it
// lacks goes to the name resolver, and player structures go there with the
// character's own token.

namespace app {

namespace {

const QString StationType = QStringLiteral("station");
const QString StructureType = QStringLiteral("structure");

void appendOnce(QList<qint64> &list, qint64 id)
{
    if (!list.contains(id))
        list.append(id);
}

// Plain byte order of the UTF-8 text, as the clone list is sorted everywhere.
bool byteOrderLess(const QString &a, const QString &b)
{
    return a.toUtf8() < b.toUtf8();
}

QCoro::Task<LoadResult> fetchInfo(AppState &state, LoadContext context)
{
    const ID id = context.characterID;
    const QString token = context.accessToken;
    esi::ESIService &esi = state.esi();
    auto balance = esi.fetchWalletBalance(id, token);
    auto location = esi.fetchLocation(id, token);
    auto ship = esi.fetchShip(id, token);
    auto clones = esi.fetchClones(id, token);
    auto all = common::awaitEach(std::move(balance), std::move(location), std::move(ship), std::move(clones));
    const auto [wallet, where, flying, jumpClones] = co_await std::move(all);
    // Removed meanwhile: the frame stores nothing, so spare the lookups.
    if (!state.isOwnerCurrent(id, context.generation))
        co_return LoadResult{};

    // Fatigue is a side figure: without it the sheet is still worth showing.
    try {
        auto fetchingFatigue = esi.fetchFatigue(id, token);
        records::EVECharacterFatigue fatigue = co_await std::move(fetchingFatigue);
        if (state.isOwnerCurrent(id, context.generation))
            state.charFatigue.setAt(id, std::move(fatigue));
    } catch (...) {
    }

    QList<qint64> placeIDs{where.solar_system_id};
    if (where.station_id)
        appendOnce(placeIDs, *where.station_id);
    for (const esi::ESIJumpCloneRaw &clone : jumpClones.jump_clones)
        if (clone.location_type == StationType)
            appendOnce(placeIDs, clone.location_id);

    QHash<qint64, QString> placeNames;
    QList<qint64> missing;
    {
        const staticdata::SDETables &tables = state.sde().tables();
        for (const qint64 placeID : placeIDs) {
            if (const auto system = tables.systemMap().constFind(placeID); system != tables.systemMap().cend())
                placeNames.insert(placeID, system->name);
            else if (const auto station = tables.stationMap().constFind(placeID); station != tables.stationMap().cend())
                placeNames.insert(placeID, station->name);
            else
                missing.append(placeID);
        }
    }
    const QPointer<AppState> alive(&state);
    if (!missing.isEmpty()) {
        auto resolving = state.nameResolver().resolveNames(missing);
        const QHash<qint64, QString> resolved = co_await std::move(resolving);
        if (!alive)
            throw common::Cancelled();
        for (auto name = resolved.cbegin(); name != resolved.cend(); ++name)
            placeNames.insert(name.key(), name.value());
    }

    QList<qint64> structureIDs;
    if (where.structure_id)
        appendOnce(structureIDs, *where.structure_id);
    for (const esi::ESIJumpCloneRaw &clone : jumpClones.jump_clones)
        if (clone.location_type == StructureType)
            appendOnce(structureIDs, clone.location_id);
    // Asked even with nothing to look up: the resolver answers that at once.
    auto resolvingStructures = state.nameResolver().resolveStructures(structureIDs, token);
    const QHash<qint64, storage::NameResolver::StructureInfo> structures = co_await std::move(resolvingStructures);
    // What follows reads the state's earlier records and static data.
    if (!alive)
        throw common::Cancelled();

    QHash<qint64, QString> structureNames;
    for (auto structure = structures.cbegin(); structure != structures.cend(); ++structure)
        structureNames.insert(structure.key(), structure->name);
    // A clone never moves, so its earlier name stands for its place while a lookup fails.
    {
        QHash<qint64, QString> knownNames;
        const std::vector<records::EVEJumpCloneInfo> earlier = state.charInfo.of(id).jumpClones;
        for (const esi::ESIJumpCloneRaw &clone : jumpClones.jump_clones) {
            const auto before = std::find_if(earlier.cbegin(), earlier.cend(),
                                             [&clone](const records::EVEJumpCloneInfo &e) { return e.id == clone.jump_clone_id; });
            if (before != earlier.cend())
                knownNames.insert(clone.location_id, before->locationName);
        }
        keepKnownPlaceNames(structureNames, structureIDs, knownNames, state.nameResolver());
        keepKnownPlaceNames(placeNames, missing, knownNames, state.nameResolver());
    }
    // The record keeps no ID of the structure the character is in; while it stays in
    // the same system, the name it had stands in for a lookup that failed for a
    // passing reason (a refusal still gives the fallback).
    QString currentPlaceFallback = QStringLiteral("Unknown Structure");
    if (where.structure_id && !state.nameResolver().isRefused(*where.structure_id)) {
        const auto *before = state.charInfo.find(id);
        if (before && before->solarSystemID == where.solar_system_id && before->locationName)
            currentPlaceFallback = *before->locationName;
    }
    const auto structureName = [&structureNames](qint64 structureID) -> std::optional<QString> {
        const auto found = structureNames.constFind(structureID);
        return found == structureNames.cend() ? std::nullopt : std::optional<QString>(*found);
    };

    // Static data read after the last wait, so the names are the newest loaded.
    const staticdata::SDETables &tables = state.sde().tables();
    records::EVECharacterInfo info;
    info.walletBalance = wallet;
    info.shipTypeID = flying.ship_type_id;
    const auto type = tables.typeInfo().constFind(flying.ship_type_id);
    info.shipTypeName = type != tables.typeInfo().cend() ? type->name : QStringLiteral("Unknown Ship");
    info.shipPilotName = storage::unescapeStringLiteral(flying.ship_name);
    info.solarSystemID = where.solar_system_id;
    info.solarSystemName = placeNames.value(where.solar_system_id, QStringLiteral("Unknown System"));
    info.regionName = state.regionName(where.solar_system_id);
    // Docked in a station wins over a structure; neither means in space.
    if (where.station_id)
        info.locationName = placeNames.value(*where.station_id, QStringLiteral("Unknown Station"));
    else if (where.structure_id)
        info.locationName = structureName(*where.structure_id).value_or(currentPlaceFallback);
    info.lastCloneJumpDate = jumpClones.last_clone_jump_date;

    for (const esi::ESIJumpCloneRaw &clone : jumpClones.jump_clones) {
        records::EVEJumpCloneInfo entry;
        entry.id = clone.jump_clone_id;
        entry.locationType = clone.location_type;
        entry.implants = clone.implants;
        if (clone.location_type == StationType)
            entry.locationName = placeNames.value(clone.location_id, QStringLiteral("Unknown Station"));
        else if (clone.location_type == StructureType)
            entry.locationName = structureName(clone.location_id).value_or(QStringLiteral("Unknown Structure"));
        else
            entry.locationName = placeNames.value(clone.location_id, QStringLiteral("Unknown Location"));
        info.jumpClones.push_back(std::move(entry));
    }
    std::stable_sort(info.jumpClones.begin(), info.jumpClones.end(),
                     [](const records::EVEJumpCloneInfo &a, const records::EVEJumpCloneInfo &b) {
                         return byteOrderLess(a.locationName, b.locationName);
                     });

    LoadResult result;
    result.store = [&state, id, info] { state.charInfo.setAt(id, info); };
    // Whatever fatigue the character holds now: the fresh one, or the previous one
    // when its request failed.
    result.snapshot = [&state, id] {
        records::InfoSnapshot snapshot;
        snapshot.info = state.charInfo.of(id);
        if (const auto *fatigue = state.charFatigue.find(id))
            snapshot.fatigue = *fatigue;
        state.snapshots().save(toJson(snapshot), QStringLiteral("info"), id);
    };
    co_return result;
}

} // namespace

QString AppState::regionName(ID solarSystemID) const
{
    const staticdata::SDETables &tables = m_sde->tables();
    const auto system = tables.systemMap().constFind(solarSystemID);
    if (system == tables.systemMap().cend())
        return QStringLiteral("Unknown Region");
    return tables.regionNames().value(system->regionID, QStringLiteral("Unknown Region"));
}

QCoro::Task<> AppState::loadInfo(records::EVECharacter character)
{
    auto load = runLoader(*this, isLoadingInfo, character.id,
                          [this](LoadContext context) { return fetchInfo(*this, std::move(context)); });
    co_await std::move(load);
}

} // namespace app

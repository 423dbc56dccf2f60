#pragma once

#include <vector>

#include <QHash>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include "records/AssetRecords.h"
#include "esi/WireRecordsAssets.h"
#include "sync/PlaceNaming.h"

namespace app {

class AppState;

// The items the API may hold a name for: singleton ships, containers and corpses, in
// list order, each once; with the list they were picked from.
struct NameCandidates
{
    std::vector<esi::ESIAssetRaw> raw;
    QList<qint64> candidates;
};
QCoro::Task<NameCandidates> customNameCandidates(AppState *state, std::vector<esi::ESIAssetRaw> raw);

// The assets as the application keeps them, in list order with each item ID once (its
// first record): each named from the static data and placed where it (or its outermost
// holder) lies, with the station and structure names looked up once for all. A place
// whose lookup fails for a passing reason keeps the name `known` kept with its ID (the
// owner's earlier records' names, knownAssetPlaces); an item whose record was stored
// before places kept their ID keeps that record's name for itself alone while its
// place has no such name and the record does not show it moved. `token` reads the
// structures.
QCoro::Task<std::vector<records::EVEAsset>> buildAssetRecords(AppState *state, std::vector<esi::ESIAssetRaw> raw,
                                                             QHash<qint64, QString> customNames, QString token,
                                                             KnownAssetPlaces known);

} // namespace app

#pragma once

#include <vector>

#include <QHash>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include "records/AssetRecords.h"
#include "esi/WireRecordsAssets.h"
#include "sync/PlaceNaming.h"

namespace staticdata {
class SDETables;
}

namespace app {

class AppState;

// The items the API may hold a name for: singleton ships, containers and corpses, in
// list order, each once.
[[nodiscard]] QList<qint64> customNameCandidates(const std::vector<esi::ESIAssetRaw> &raw,
                                                 const staticdata::SDETables &tables);

// The assets as the application keeps them, in list order with each item ID once (its
// first record): each named from the static data and placed where it (or its outermost
// holder) lies, with the station and structure names looked up once for all. A place
// whose lookup fails for a passing reason keeps the name `earlier` gave it. `token`
// reads the structures.
QCoro::Task<std::vector<records::EVEAsset>> buildAssetRecords(AppState *state, std::vector<esi::ESIAssetRaw> raw,
                                                             QHash<qint64, QString> customNames, QString token,
                                                             std::vector<records::EVEAsset> earlier);

} // namespace app

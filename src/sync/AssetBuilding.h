#pragma once

#include <vector>

#include <QHash>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include "records/AssetRecords.h"
#include "esi/WireRecordsAssets.h"

namespace staticdata {
class SDETables;
}

namespace app {

class AppState;

// The items the API may hold a name for: singleton ships, containers and corpses, in
// list order.
[[nodiscard]] QList<qint64> customNameCandidates(const std::vector<esi::ESIAssetRaw> &raw,
                                                 const staticdata::SDETables &tables);

// The assets as the application keeps them, in list order: each named from the static
// data and placed where it (or its outermost holder) lies, with the station and
// structure names looked up once for all. `token` reads the structures.
QCoro::Task<std::vector<records::EVEAsset>> buildAssetRecords(AppState *state, std::vector<esi::ESIAssetRaw> raw,
                                                             QHash<qint64, QString> customNames, QString token);

} // namespace app

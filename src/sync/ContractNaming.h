#pragma once

#include <vector>

#include <QString>

#include <QCoro/QCoroTask>

#include "esi/WireRecordsAssets.h"
#include "sync/RecordBuilders.h"

namespace app {

class AppState;

struct ContractNames
{
    NameTable names; // parties, and the locations below the structure range
    NameTable structureNames;
};

// Names the parties and places of `contracts`: stations from the static data, the
// other locations with the parties in one lookup, structures in one lookup (asked
// even with none) read with `token`.
QCoro::Task<ContractNames> nameContracts(AppState *state, std::vector<esi::ESIContractRaw> contracts, QString token);

} // namespace app

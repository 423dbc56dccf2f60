#pragma once

#include <vector>

#include <QString>

#include <QCoro/QCoroTask>

#include "records/IndustryRecords.h"
#include "records/MarketOrderRecords.h"
#include "esi/WireRecordsAssets.h"
#include "esi/WireRecordsIndustry.h"

namespace app {

class AppState;

// Industry jobs and market orders of a character or a corporation, built alike: their
// places named once for all (read with `token`; `earlier`, the owner's records before
// this load, names the places whose lookup fails for a passing reason), then mapped
// and ordered.

// Ending soonest first; equal end dates keep the API's order. Throws when a job's
// dates cannot be read.
QCoro::Task<std::vector<records::EVEIndustryJob>> buildIndustryJobs(AppState *state, std::vector<esi::ESIIndustryJobRaw> raw,
                                                                   QString token, std::vector<records::EVEIndustryJob> earlier);

// Newest first; equal issue dates keep the API's order. An order without a state is
// an open one.
QCoro::Task<std::vector<records::EVEMarketOrder>> buildMarketOrders(AppState *state, std::vector<esi::ESIMarketOrderRaw> raw,
                                                                   QString token, std::vector<records::EVEMarketOrder> earlier);

// A corporation's job and order in the character's layout (its location as the
// station), so both are built alike.
[[nodiscard]] esi::ESIIndustryJobRaw asCharacterJob(const esi::ESICorpIndustryJobRaw &raw);
[[nodiscard]] esi::ESIMarketOrderRaw asCharacterOrder(const esi::ESICorpMarketOrderRaw &raw);

} // namespace app

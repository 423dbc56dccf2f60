#pragma once

#include <optional>
#include <vector>

#include <QDateTime>
#include <QHash>

#include "records/AssetRecords.h"
#include "records/CharacterRecords.h"
#include "records/WealthRecords.h"
#include "storage/PersistentStore.h"

namespace app {

class AppState;

// The sum of a corporation's division balances, in division order from 0.
[[nodiscard]] double corporationWalletTotal(const std::vector<records::EVECorpWalletDivision> &divisions);

// The day's rows of every character and then every included corporation, all dated
// with the UTC day of `now`; nothing at all while demo mode is on, before prices are
// loaded, or while any owner still lacks what its row is made of (an empty list is
// loaded). A partial day would chart as a sudden loss.
[[nodiscard]] std::optional<std::vector<storage::WealthRecord>> wealthSnapshot(const AppState &state,
                                                                               const QDateTime &now);

// Stored rows as points, in row order; a day text that does not read as a date is
// dated `now`, so the point is kept rather than lost.
[[nodiscard]] std::vector<records::WealthPoint> wealthPoints(const std::vector<storage::WealthRecord> &rows,
                                                             const QDateTime &now);

// The points at or after `start` (the exact instant), in list order; all without one.
[[nodiscard]] std::vector<records::WealthPoint> wealthPointsSince(const std::vector<records::WealthPoint> &points,
                                                                  const std::optional<QDateTime> &start);

} // namespace app

#pragma once

#include <optional>
#include <vector>

#include <QDateTime>
#include <QHash>

#include <QCoro/QCoroTask>

#include "records/AssetRecords.h"
#include "records/CharacterRecords.h"
#include "records/WealthRecords.h"
#include "storage/PersistentStore.h"

namespace app {

class AppState;

// The sum of a corporation's division balances, in division order from 0.
[[nodiscard]] double corporationWalletTotal(const std::vector<records::EVECorpWalletDivision> &divisions);

// What one day's rows are made of, taken on the main thread in one pass: every
// character and then every included corporation with its wallet, and shares of the
// prices and item lists, so the rows can be valued on another thread while the state
// moves on. A share costs nothing until the main thread changes the map it shares.
class WealthSnapshot final
{
public:
    // Nothing while demo mode is on, before prices are loaded, or while any owner
    // still lacks what its row is made of (an empty list is loaded): a partial day
    // would chart as a sudden loss. All rows are dated with the UTC day of `now`.
    [[nodiscard]] static std::optional<WealthSnapshot> take(const AppState &state, const QDateTime &now);

    [[nodiscard]] bool empty() const { return m_owners.empty(); }
    // The rows, in owner order; safe on any thread.
    [[nodiscard]] std::vector<storage::WealthRecord> rows() const;

private:
    struct Owner
    {
        qint64 id = 0;
        QString name;
        bool isCorp = false;
        double wallet = 0;
    };

    QString m_day;
    std::vector<Owner> m_owners;
    QHash<qint64, double> m_prices;
    QHash<qint64, std::vector<records::EVEAsset>> m_assets;
    QHash<qint64, std::vector<records::EVEAsset>> m_corpAssets;
};

// Stored rows as points, in row order; a day text that does not read as a date is
// dated `now`, so the point is kept rather than lost.
[[nodiscard]] std::vector<records::WealthPoint> wealthPoints(const std::vector<storage::WealthRecord> &rows,
                                                             const QDateTime &now);

// The history as AppState::wealthHistory reads it, without holding up the main thread
// behind the database's writes: at once when nothing is being written (and in demo
// mode), else read on the database's writer after them. Reading registers the history
// with the current observation scope before the task first waits.
[[nodiscard]] QCoro::Task<std::vector<records::WealthPoint>> readWealthHistory(const AppState &state,
                                                                              records::TrackerRange range);

// The points at or after `start` (the exact instant), in list order; all without one.
[[nodiscard]] std::vector<records::WealthPoint> wealthPointsSince(const std::vector<records::WealthPoint> &points,
                                                                  const std::optional<QDateTime> &start);

} // namespace app

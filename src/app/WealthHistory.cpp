/*
 * Builds, stores and reads back the daily wealth history of characters and corporations.
 * recordWealthSnapshot takes a WealthSnapshot on the main thread, values its rows on a background
 * worker and hands them to the database writer. It then bumps wealthHistoryVersion so observers
 * redraw. wealthHistory reads stored rows synchronously, while readWealthHistory reads them behind
 * pending writes; both turn rows into points with wealthPoints. In demo mode, both filter an
 * in-memory history with wealthPointsSince instead.
 */
#include "app/WealthHistory.h"

#include <QFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include "app/AppState.h"
#include "common/BackgroundWorkers.h"
#include "platform/Clock.h"
#include "records/AssetValuation.h"
#include "storage/ReadBehindWrites.h"

namespace app {

namespace {

// Stored rows are whole UTC days: every row of the start's day is in the range.
std::optional<QString> storedSince(const std::optional<QDateTime> &start)
{
    // Uses the day text rather than the instant, so a range that starts mid-day still matches that
    // day's rows.
    return start ? std::optional<QString>(records::wealthDayText(*start)) : std::nullopt;
}

} // namespace

double corporationWalletTotal(const std::vector<records::EVECorpWalletDivision> &divisions)
{
    // An empty list sums to 0; balances of 100 and 50 give 150.
    double total = 0;
    for (const records::EVECorpWalletDivision &division : divisions)
        total += division.balance;
    return total;
}

std::optional<WealthSnapshot> WealthSnapshot::take(const AppState &state, const QDateTime &now)
{
    if (state.isDemoMode.get())
        return std::nullopt;
    const QHash<ID, double> &prices = state.assetMarketPrices.get();
    if (prices.isEmpty())
        return std::nullopt;
    const std::vector<records::EVECharacter> &characters = state.characters.get();
    const PerID<records::EVECharacterInfo> &info = state.charInfo.get();
    const PerID<std::vector<records::EVEAsset>> &assets = state.assets.get();
    // A single owner missing its info or its asset list is enough to refuse the whole day.
    for (const records::EVECharacter &character : characters)
        if (!info.contains(character.id) || !assets.contains(character.id))
            return std::nullopt;
    const std::vector<records::EVECorporation> corporations = state.includedGlobalCorporations();
    const PerID<std::vector<records::EVECorpWalletDivision>> &divisions = state.corpWalletDivisions.get();
    const PerID<std::vector<records::EVEAsset>> &corpAssets = state.corpAssets.get();
    for (const records::EVECorporation &corporation : corporations)
        if (!divisions.contains(corporation.id) || !corpAssets.contains(corporation.id))
            return std::nullopt;

    WealthSnapshot snapshot;
    // Every row shares this one day text, so all owners in a snapshot land on the same day.
    snapshot.m_day = records::wealthDayText(now);
    snapshot.m_owners.reserve(characters.size() + corporations.size());
    for (const records::EVECharacter &character : characters)
        snapshot.m_owners.push_back({character.id, character.name, false, info.value(character.id).walletBalance});
    for (const records::EVECorporation &corporation : corporations)
        snapshot.m_owners.push_back(
            {corporation.id, corporation.name, true, corporationWalletTotal(divisions.value(corporation.id))});
    // The maps are held by value, so rows() can read them off the main thread after the state has
    // moved on.
    snapshot.m_prices = prices;
    snapshot.m_assets = assets;
    snapshot.m_corpAssets = corpAssets;
    return snapshot;
}

std::vector<storage::WealthRecord> WealthSnapshot::rows() const
{
    std::vector<storage::WealthRecord> rows;
    rows.reserve(m_owners.size());
    for (const Owner &owner : m_owners) {
        const auto &lists = owner.isCorp ? m_corpAssets : m_assets;
        // An owner with no list in its map is valued at 0 assets rather than dropped. Corporations
        // look in the corporation lists and characters in their own.
        const auto items = lists.constFind(owner.id);
        rows.push_back({owner.id, owner.name, owner.isCorp, m_day, owner.wallet,
                        items == lists.cend() ? 0.0 : records::assetValue(*items, m_prices)});
    }
    return rows;
}

std::vector<records::WealthPoint> wealthPoints(const std::vector<storage::WealthRecord> &rows, const QDateTime &now)
{
    std::vector<records::WealthPoint> points;
    points.reserve(rows.size());
    for (const storage::WealthRecord &row : rows)
        points.push_back({row.ownerID, row.ownerName, row.isCorp, records::parseWealthDay(row.date).value_or(now),
                          row.wallet, row.assets});
    return points;
}

std::vector<records::WealthPoint> wealthPointsSince(const std::vector<records::WealthPoint> &points,
                                                    const std::optional<QDateTime> &start)
{
    if (!start)
        return points;
    std::vector<records::WealthPoint> kept;
    for (const records::WealthPoint &point : points)
        if (point.date >= *start)
            kept.push_back(point);
    return kept;
}

QCoro::Task<> AppState::recordWealthSnapshot()
{
    // Checked and taken here, at the end of the refresh. Valued at once on a worker, so
    // the shares of the item lists are let go soon, and written on the database's
    // writer in the order the snapshots were taken: the writer waits for the rows if it
    // gets there first.
    auto snapshot = WealthSnapshot::take(*this, now());
    if (!snapshot || snapshot->empty())
        co_return;
    // The state may be destroyed while the store is awaited; this pointer lets the version bump be
    // skipped in that case.
    const QPointer<AppState> self(this);
    QFuture<std::vector<storage::WealthRecord>> valuing =
        QtConcurrent::run(&common::backgroundWorkers(),
                          [taken = std::make_shared<const WealthSnapshot>(std::move(*snapshot))] { return taken->rows(); });
    // The writer calls this lambda when it reaches the write, and result() blocks there until the
    // worker has valued the rows.
    QFuture<bool> storing = persistentStore().upsertWealthRecord([valuing] { return valuing.result(); });
    const bool stored = co_await storing;
    // The version moves only when rows were actually stored, so a failed write does not make views
    // redraw.
    if (self && stored)
        wealthHistoryVersion.set(wealthHistoryVersion.get() + 1);
}

std::vector<records::WealthPoint> AppState::wealthHistory(records::TrackerRange range) const
{
    const QDateTime current = now();
    const std::optional<QDateTime> start = records::trackerRangeStart(range, current);
    if (isDemoMode.get())
        return wealthPointsSince(demoWealthHistory.get(), start);
    (void)wealthHistoryVersion.get(); // observed, so a view redraws after the next snapshot
    return wealthPoints(persistentStore().wealthHistory(storedSince(start)), current);
}

QCoro::Task<std::vector<records::WealthPoint>> readWealthHistory(const AppState &state, records::TrackerRange range)
{
    storage::PersistentStore &store = state.persistentStore();
    // With nothing queued on the writer, the synchronous read cannot be held up, so it is used
    // directly.
    if (state.isDemoMode.get() || !store.writing())
        co_return state.wealthHistory(range);
    const QDateTime current = state.clock().now();
    const std::optional<QString> since = storedSince(records::trackerRangeStart(range, current));
    (void)state.wealthHistoryVersion.get(); // observed, so a view redraws after the next snapshot
    auto reading = storage::readBehindWrites(
        state, store, [since](const storage::PersistentStore &stored) { return stored.wealthHistory(since); });
    const std::optional<std::vector<storage::WealthRecord>> rows = co_await std::move(reading);
    // A read that the writer gave no result for becomes an empty history rather than an error.
    if (!rows)
        co_return std::vector<records::WealthPoint>();
    co_return wealthPoints(*rows, current);
}

} // namespace app

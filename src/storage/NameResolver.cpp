#include "storage/NameResolver.h"

#include <utility>
#include <vector>

#include <QSet>

#include "common/AsyncEvent.h"
#include "common/AwaitAll.h"
#include "common/CancelToken.h"
#include "common/SingleFlight.h"
#include "esi/ESIError.h"
#include "esi/ESIService.h"
#include "esi/WireRecordsUniverse.h"
#include "storage/PersistentStore.h"
#include "storage/SqliteDatabase.h"

namespace storage {

namespace {

using Names = QHash<qint64, QString>;
using StationInfo = NameResolver::StationInfo;
using StructureInfo = NameResolver::StructureInfo;

} // namespace

namespace detail {

// One names request shared by every ID it carries: whoever waits on one of them
// waits on the whole batch. `names` is final once `done` is set; a closed `done`
// ends every wait with common::Cancelled.
struct NameBatch
{
    common::AsyncEvent done;
    Names names;
};

// Resolved stations or structures of this run, the ones that failed, and the
// lookups under way (one per ID, however many callers wait on it).
template<typename Info>
struct LookupTable
{
    QHash<qint64, Info> cache;
    QSet<qint64> failed;
    common::SingleFlight<qint64, std::optional<Info>> inFlight;
};

struct NameResolverState
{
    NameResolverState(esi::ESIService &esi, PersistentStore *store) : esi(esi), store(store) {}

    esi::ESIService &esi;
    PersistentStore *store;
    Names entityCache;
    QHash<qint64, std::shared_ptr<NameBatch>> inFlightEntity;
    // Every batch someone may still await: a waiter holds its batch until it has
    // resumed, also after the batch has left inFlightEntity.
    std::vector<std::weak_ptr<NameBatch>> awaitedBatches;
    bool closed = false;
    Names tickerCache;
    LookupTable<StructureInfo> structures;
    LookupTable<StationInfo> stations;
};

} // namespace detail

namespace {

using State = detail::NameResolverState;
using WeakState = std::weak_ptr<State>;
using detail::LookupTable;
using detail::NameBatch;

template<typename T>
QList<T> withoutDuplicates(const QList<T> &values)
{
    QList<T> out;
    QSet<T> seen;
    for (const T &value : values) {
        if (!seen.contains(value)) {
            seen.insert(value);
            out.append(value);
        }
    }
    return out;
}

QList<qint64> positiveWithoutDuplicates(const QList<qint64> &ids)
{
    QList<qint64> positive;
    for (qint64 id : ids) {
        if (id > 0)
            positive.append(id);
    }
    return withoutDuplicates(positive);
}

// Runs on its own: the caller that started it may stop waiting, the batch still
// completes and fills the cache. `esi` is used only before the first suspension.
QCoro::Task<> fetchNameBatch(WeakState weak, esi::ESIService &esi, QList<qint64> ids, std::shared_ptr<NameBatch> batch)
{
    Names names;
    bool cancelled = false;
    try {
        auto pending = esi.fetchUniverseNames(ids);
        names = co_await std::move(pending);
    } catch (const common::Cancelled &) {
        // The API client is closing with its owner: the waiters stop too, rather than
        // going on as if the names were unknown.
        cancelled = true;
    } catch (...) {
        // Whatever went wrong, the whole batch yields nothing and nothing is
        // remembered: the next call asks for these IDs again.
    }
    if (const auto state = weak.lock()) {
        for (qint64 id : ids) {
            if (const auto it = names.constFind(id); it != names.cend())
                state->entityCache.insert(id, *it);
            if (state->inFlightEntity.value(id) == batch)
                state->inFlightEntity.remove(id);
        }
        if (state->store)
            state->store->upsertEntityNames(names);
    }
    batch->names = std::move(names);
    if (cancelled)
        batch->done.close();
    else
        batch->done.set();
}

// What every lookup of a closed resolver gives.
template<typename Result>
QCoro::Task<Result> closedLookup()
{
    throw common::Cancelled();
    co_return Result(); // never reached; makes this a coroutine, so the throw reaches the awaiter
}

QCoro::Task<Names> awaitNames(Names result, std::vector<std::pair<qint64, std::shared_ptr<NameBatch>>> waits)
{
    for (const auto &[id, batch] : waits) {
        auto pending = batch->done.wait();
        co_await std::move(pending);
        if (const auto it = batch->names.constFind(id); it != batch->names.cend())
            result.insert(id, *it);
    }
    co_return result;
}

StationInfo toInfo(const esi::ESIStationInfo &station)
{
    return StationInfo{station.name, station.system_id};
}

StructureInfo toInfo(const esi::ESIStructureInfo &structure)
{
    return StructureInfo{structure.name, structure.solar_system_id};
}

// Stores what the one request for a station or structure answered.
template<typename Info, typename Pending>
QCoro::Task<std::optional<Info>> storeLocation(WeakState weak, LookupTable<Info> State::*table, qint64 id, Pending pending)
{
    std::optional<Info> answer;
    bool remember = false;
    try {
        answer = toInfo(co_await std::move(pending));
    } catch (const common::Cancelled &) {
        throw; // the API client is closing: so is this lookup
    } catch (const esi::ESIError &error) {
        // Only a definite answer is remembered: the place is gone or the token may not
        // read it. A rate limit, a server error or a lost connection says nothing about
        // this ID, so the next call asks again instead of losing the name for the run.
        remember = error.kind() == esi::ESIError::Kind::Http && (error.status() == 403 || error.status() == 404);
    } catch (...) {
    }
    if (const auto state = weak.lock()) {
        LookupTable<Info> &lookups = (*state).*table;
        if (answer)
            lookups.cache.insert(id, *answer);
        else if (remember)
            lookups.failed.insert(id);
    }
    co_return answer;
}

// The one request for a station or structure. `fetch` is called here, while the
// resolver is known to exist, and is not kept while the request runs.
template<typename Info, typename Fetch>
QCoro::Task<std::optional<Info>> fetchLocation(WeakState weak, LookupTable<Info> State::*table, qint64 id, Fetch fetch)
{
    return storeLocation<Info>(std::move(weak), table, id, fetch(id));
}

template<typename Info>
QCoro::Task<QHash<qint64, Info>> awaitLocations(QHash<qint64, Info> result, QList<qint64> ids,
                                                std::vector<QCoro::Task<std::optional<Info>>> lookups)
{
    auto pending = common::awaitAll(std::move(lookups));
    const auto answers = co_await std::move(pending);
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (answers[i])
            result.insert(ids[i], *answers[i]);
    }
    co_return result;
}

// Answers from the cache at once; a known failure gives nothing; otherwise joins the
// lookup under way or starts one. Never suspends, so a lookup is registered before
// anyone else can look.
template<typename Info, typename Fetch>
void lookUpLocations(const std::shared_ptr<State> &state, LookupTable<Info> State::*table, const QList<qint64> &ids, Fetch fetch,
                     QHash<qint64, Info> &result, QList<qint64> &waitIDs, std::vector<QCoro::Task<std::optional<Info>>> &lookups)
{
    LookupTable<Info> &lookupTable = (*state).*table;
    for (qint64 id : ids) {
        if (const auto it = lookupTable.cache.constFind(id); it != lookupTable.cache.cend()) {
            result.insert(id, *it);
            continue;
        }
        if (lookupTable.failed.contains(id))
            continue;
        waitIDs.append(id);
        lookups.push_back(lookupTable.inFlight.run(id, [weak = WeakState(state), table, id, fetch] {
            return fetchLocation<Info>(weak, table, id, fetch);
        }));
    }
}

void storeTicker(const State &state, qint64 id, const QString &ticker)
{
    if (!state.store)
        return;
    const QString name = state.entityCache.value(id);
    if (name.isEmpty())
        return; // without a name the row cannot exist: the ticker lives in memory only
    // Queued behind the database's other writes: the main thread does not wait for them.
    // Unchecked: a failed write leaves the ticker in memory only.
    (void)state.store->queued<bool>([store = state.store, id, name, ticker] {
        SqliteDatabase *db = store->database();
        if (!db)
            return false;
        auto statement = db->prepare("INSERT OR REPLACE INTO entity_cache (entity_id, name, ticker) VALUES (?,?,?)");
        if (!statement)
            return false;
        statement->bind(1, id);
        statement->bind(2, name);
        statement->bind(3, ticker);
        return statement->step() == SqliteStatement::Step::Done;
    });
}

template<typename Pending>
QCoro::Task<std::optional<QString>> storeTickerAnswer(WeakState weak, qint64 id, Pending pending)
{
    QString ticker;
    try {
        const auto info = co_await std::move(pending);
        ticker = info.ticker;
    } catch (const common::Cancelled &) {
        throw; // the API client is closing: so is this lookup
    } catch (...) {
        co_return std::optional<QString>();
    }
    if (const auto state = weak.lock()) {
        state->tickerCache.insert(id, ticker);
        storeTicker(*state, id, ticker);
    }
    co_return std::optional<QString>(ticker);
}

// `fetch` is called at once and not kept while the request runs.
template<typename Fetch>
QCoro::Task<std::optional<QString>> fetchTicker(WeakState weak, qint64 id, Fetch fetch)
{
    return storeTickerAnswer(std::move(weak), id, fetch());
}

QCoro::Task<Names> awaitTickers(Names result, QList<qint64> ids, std::vector<QCoro::Task<std::optional<QString>>> lookups)
{
    auto pending = common::awaitAll(std::move(lookups));
    const auto tickers = co_await std::move(pending);
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (tickers[i])
            result.insert(ids[i], *tickers[i]);
    }
    co_return result;
}

} // namespace

NameResolver::NameResolver(esi::ESIService &esi, PersistentStore *store)
    : m_state(std::make_shared<State>(esi, store))
{
    if (!store)
        return;
    const auto rows = store->loadEntityCache();
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        m_state->entityCache.insert(it.key(), it->name);
        if (it->ticker)
            m_state->tickerCache.insert(it.key(), *it->ticker);
    }
}

NameResolver::~NameResolver() = default;

void NameResolver::close()
{
    State &state = *m_state;
    if (state.closed)
        return;
    state.closed = true;
    // Each close resumes waiters now, and they may start lookups: those see the
    // resolver closed and throw at once.
    for (const auto &known : std::exchange(state.awaitedBatches, {})) {
        if (const auto batch = known.lock())
            batch->done.close();
    }
    state.structures.inFlight.close();
    state.stations.inFlight.close();
}

QCoro::Task<QHash<qint64, QString>> NameResolver::resolveNames(const QList<qint64> &ids)
{
    State &state = *m_state;
    if (state.closed)
        return closedLookup<Names>();
    Names result;
    std::vector<std::pair<qint64, std::shared_ptr<NameBatch>>> waits;
    QList<qint64> toFetch;
    for (qint64 id : positiveWithoutDuplicates(ids)) {
        if (const auto it = state.entityCache.constFind(id); it != state.entityCache.cend())
            result.insert(id, *it);
        else if (auto batch = state.inFlightEntity.value(id))
            waits.emplace_back(id, std::move(batch));
        else
            toFetch.append(id);
    }
    // Every batch is registered and started before anything suspends.
    for (qsizetype from = 0; from < toFetch.size(); from += NamesBatchSize) {
        const QList<qint64> batchIDs = toFetch.mid(from, NamesBatchSize);
        auto batch = std::make_shared<NameBatch>();
        std::erase_if(state.awaitedBatches, [](const std::weak_ptr<NameBatch> &known) { return known.expired(); });
        state.awaitedBatches.push_back(batch);
        for (qint64 id : batchIDs) {
            state.inFlightEntity.insert(id, batch);
            waits.emplace_back(id, batch);
        }
        fetchNameBatch(m_state, state.esi, batchIDs, batch);
    }
    return awaitNames(std::move(result), std::move(waits));
}

QCoro::Task<QHash<qint64, NameResolver::StructureInfo>> NameResolver::resolveStructures(const QList<qint64> &ids, const QString &token)
{
    if (m_state->closed)
        return closedLookup<QHash<qint64, StructureInfo>>();
    QList<qint64> structureIDs;
    for (qint64 id : withoutDuplicates(ids)) {
        if (id >= FirstStructureID)
            structureIDs.append(id);
    }
    QHash<qint64, StructureInfo> result;
    QList<qint64> waitIDs;
    std::vector<QCoro::Task<std::optional<StructureInfo>>> lookups;
    esi::ESIService *esi = &m_state->esi;
    lookUpLocations(m_state, &State::structures, structureIDs, [esi, token](qint64 id) { return esi->fetchStructure(id, token); },
                    result, waitIDs, lookups);
    return awaitLocations(std::move(result), std::move(waitIDs), std::move(lookups));
}

QCoro::Task<QHash<qint64, NameResolver::StationInfo>> NameResolver::resolveStations(const QList<qint64> &ids)
{
    if (m_state->closed)
        return closedLookup<QHash<qint64, StationInfo>>();
    QHash<qint64, StationInfo> result;
    QList<qint64> waitIDs;
    std::vector<QCoro::Task<std::optional<StationInfo>>> lookups;
    esi::ESIService *esi = &m_state->esi;
    lookUpLocations(m_state, &State::stations, withoutDuplicates(ids), [esi](qint64 id) { return esi->fetchStation(id); }, result,
                    waitIDs, lookups);
    return awaitLocations(std::move(result), std::move(waitIDs), std::move(lookups));
}

QCoro::Task<QHash<qint64, QString>> NameResolver::resolveTickers(const QList<qint64> &corporationIDs, const QList<qint64> &allianceIDs)
{
    const State &state = *m_state;
    if (state.closed)
        return closedLookup<Names>();
    esi::ESIService *esi = &m_state->esi;
    Names result;
    QList<qint64> waitIDs;
    std::vector<QCoro::Task<std::optional<QString>>> lookups;
    // Not merged with lookups under way: overlapping calls each ask.
    for (qint64 id : positiveWithoutDuplicates(corporationIDs)) {
        if (const auto it = state.tickerCache.constFind(id); it != state.tickerCache.cend()) {
            result.insert(id, *it);
        } else {
            waitIDs.append(id);
            lookups.push_back(fetchTicker(m_state, id, [esi, id] { return esi->fetchCorporationInfo(id); }));
        }
    }
    for (qint64 id : positiveWithoutDuplicates(allianceIDs)) {
        if (const auto it = state.tickerCache.constFind(id); it != state.tickerCache.cend()) {
            result.insert(id, *it);
        } else {
            waitIDs.append(id);
            lookups.push_back(fetchTicker(m_state, id, [esi, id] { return esi->fetchAlliance(id); }));
        }
    }
    return awaitTickers(std::move(result), std::move(waitIDs), std::move(lookups));
}

bool NameResolver::isRefused(qint64 locationID) const
{
    return m_state->structures.failed.contains(locationID) || m_state->stations.failed.contains(locationID);
}

} // namespace storage

#pragma once

#include <memory>
#include <optional>

#include <QHash>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

namespace esi {
class ESIService;
} // namespace esi

namespace storage {

class PersistentStore;

namespace detail {
struct NameResolverState;
} // namespace detail

// Turns the API's bare IDs into entity names, corporation and alliance tickers, and
// station and structure names with their solar systems. Every answer is kept for the
// rest of the run; names and tickers also across runs in the store's entity cache.
// Concurrent lookups of one name, station or structure share one request, and
// stations and structures the API refused (403 or 404) are not asked for again this
// run; any other failure is asked again by the next lookup.
//
// Lookups throw nothing but common::Cancelled: an ID that cannot be answered is
// absent from the result. The requests run in tasks of their own that a caller who
// stops waiting does not cancel; they hold the resolver weakly, so destroying it
// while they are in flight is safe (they then touch no cache and no store), and the
// callers still get their answers.
//
// An owner that goes while lookups wait closes the resolver first (close()), and a
// lookup of a closed API client ends the same way: the waiters end with
// common::Cancelled before close() returns, while the owner still lives, instead of
// resuming into it on a later turn. Main thread only. The API client and the store
// must outlive the resolver.
class NameResolver final
{
public:
    struct StationInfo
    {
        QString name;
        qint64 systemID = 0;

        friend bool operator==(const StationInfo &, const StationInfo &) = default;
    };

    struct StructureInfo
    {
        QString name;
        std::optional<qint64> systemID;

        friend bool operator==(const StructureInfo &, const StructureInfo &) = default;
    };

    // Player-owned structures have IDs from here on; anything below is never one.
    static constexpr qint64 FirstStructureID = 1'000'000'000'000;
    // The most IDs the names route takes in one request.
    static constexpr qsizetype NamesBatchSize = 1000;

    // Without a store, nothing is loaded or written. With one, its entity cache is
    // read before the constructor returns; nothing is requested.
    explicit NameResolver(esi::ESIService &esi, PersistentStore *store = nullptr);
    ~NameResolver();
    NameResolver(const NameResolver &) = delete;
    NameResolver &operator=(const NameResolver &) = delete;

    // For the owner's teardown: every lookup waiting for an answer ends with
    // common::Cancelled before this returns, and every later lookup throws it at once.
    // Requests still out are left to the API client's own teardown.
    void close();

    // IDs of 0 and below are dropped. A failed request is not remembered: the next
    // call asks again.
    QCoro::Task<QHash<qint64, QString>> resolveNames(const QList<qint64> &ids);
    // Only IDs from FirstStructureID on. A refusal under one character's token
    // blocks the structure for every character until restart.
    QCoro::Task<QHash<qint64, StructureInfo>> resolveStructures(const QList<qint64> &ids, const QString &token);
    // Every ID is asked for, 0 and negative ones too.
    QCoro::Task<QHash<qint64, StationInfo>> resolveStations(const QList<qint64> &ids);
    // IDs of 0 and below are dropped. Not shared between overlapping calls and
    // failures are not remembered. A ticker is stored only beside a known name.
    // True when the API refused the station or structure (403 or 404) in this run:
    // only such a definite answer may turn a name known from earlier records into a
    // fallback. A lookup that failed for a passing reason leaves this false.
    [[nodiscard]] bool isRefused(qint64 locationID) const;
    QCoro::Task<QHash<qint64, QString>> resolveTickers(const QList<qint64> &corporationIDs, const QList<qint64> &allianceIDs);

private:
    // The only strong reference: every task holds a weak one.
    std::shared_ptr<detail::NameResolverState> m_state;
};

} // namespace storage

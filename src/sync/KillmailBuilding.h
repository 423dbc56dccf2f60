#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include "records/KillmailRecords.h"
#include "esi/WireRecordsKillmail.h"
#include "staticdata/SDETables.h"

namespace app {
class AppState;
struct OwnerRun;
}

// Turning the API's killmails into the application's records, and the steps the
// killmails loader and the stub promotion share around that: bounded detail
// fetches, name and ticker lookups, storing and merging.
namespace syncing {

using TypeTable = QHash<qint64, staticdata::TypeInfo>;
using PriceTable = QHash<qint64, double>;

// The static data and lookups one build reads.
struct KillmailContext
{
    QHash<qint64, staticdata::SolarSystem> systemMap;
    QHash<qint64, QString> regionNames;
    TypeTable typeInfo;
    QHash<qint64, QString> names;   // characters, corporations, alliances
    QHash<qint64, QString> tickers; // corporations and alliances
    PriceTable prices;
    qint64 characterID = 0;
};

// The killmail's record, or none when its time is not an internet date-time without
// a fraction. Valued at market prices: items (nested ones included) times dropped
// plus destroyed, plus the hull once; prices of 0 or less count nothing.
[[nodiscard]] std::optional<records::EVEKillmail> buildKillmail(const esi::ESIKillmailRaw &raw, const QString &hash,
                                                            const KillmailContext &context);

// Appends the items depth first, each container right before its contents.
void flattenKillmailItems(const std::optional<std::vector<esi::ESIKillmailRaw::Victim::Item>> &items,
                          std::vector<records::EVEKillmail::Item> &out, const TypeTable &typeInfo);

// The market value of flattened items and a hull. Quantities are summed as doubles:
// two 64-bit counts may not fit one.
[[nodiscard]] double marketValue(const std::vector<records::EVEKillmail::Item> &items, qint64 hullTypeID,
                                 const PriceTable &prices);

// A promoted stub's value: the killboard's when above 0, else that (or 0) plus the
// market valuation.
[[nodiscard]] double promotedValue(std::optional<double> killboardValue, double marketValuation);

// `current` without the IDs of `fresh`, then `fresh`, stably sorted newest kill first.
[[nodiscard]] std::vector<records::EVEKillmail> mergeKillmailLists(std::vector<records::EVEKillmail> current,
                                                               std::vector<records::EVEKillmail> fresh);

// Ship, weapon and item names take the current name of their type where `typeInfo`
// has one and keep the stored text otherwise. Safe off the main thread.
void refreshTypeNames(std::vector<records::EVEKillmail> &killmails, const TypeTable &typeInfo);

// A killmail built while the static data lacked a type: its victim's ship reads
// "Unknown Ship" or an item's name starts with "Type ".
[[nodiscard]] bool hasFallbackNames(const std::vector<records::EVEKillmail> &killmails);

// The IDs to name: characters, corporations and alliances of victims and attackers
// (factions not), and the corporations and alliances again for their tickers.
struct KillmailIDs
{
    QSet<qint64> names;
    QSet<qint64> corporations;
    QSet<qint64> alliances;

    void add(const esi::ESIKillmailRaw &raw);
};

// --- the steps around the build, on the main thread

// One killmail to fetch: its ID and hash, and the killboard's value when it was a stub.
struct KillmailRef
{
    qint64 id = 0;
    QString hash;
    std::optional<double> killboardValue;
    bool fromStub = false;
};

// The steps below belong to one run of the killmails loader or of a promotion, for
// the run's owner: once the run has ended (its character removed, the mode switched,
// the run cancelled) they ask, name and store nothing more, and what they hand back
// is empty.

// Fetches every reference's killmail, at most AppState::killmailFetchSlots at a
// time; the result follows the input, empty where the fetch failed or was not made.
QCoro::Task<std::vector<std::optional<esi::ESIKillmailRaw>>> fetchKillmailDetails(app::OwnerRun run, std::vector<KillmailRef> refs);

// Names and tickers for the fetched killmails, then their records. Stub references
// take their promoted value. Static data and prices are read after the lookups.
QCoro::Task<std::vector<records::EVEKillmail>> nameAndBuild(app::AppState &state, app::OwnerRun run,
                                                        std::vector<std::pair<KillmailRef, esi::ESIKillmailRaw>> fetched);

// Stores built killmails in one transaction with the removal of their stubs (a
// killmail that is not stored keeps its stub, the only trace of it), merges them into
// memory at once and, once the write is done, reads the stub list again. Returns
// whether every killmail was stored.
QCoro::Task<bool> storeBuiltKillmails(app::AppState &state, app::OwnerRun run, std::vector<records::EVEKillmail> built);

// Reads the owner's stubs on the database's writer, behind the writes before it, and
// shows them while the run is current. A failed read leaves the shown stubs as they
// are. False when the state is gone meanwhile.
QCoro::Task<bool> showStoredStubs(app::AppState &state, app::OwnerRun run);

} // namespace syncing

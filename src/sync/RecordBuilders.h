#pragma once

#include <optional>
#include <vector>

#include <QHash>
#include <QString>

#include "records/ContractDetailRecords.h"
#include "records/ContractRecords.h"
#include "records/IndustryRecords.h"
#include "esi/WireRecordsAssets.h"
#include "esi/WireRecordsIndustry.h"
#include "staticdata/SDETables.h"

namespace app {

// Location IDs of the game fall into fixed ranges, and the loaders name a place by
// its range alone when the API gives no type for it.
namespace locations {
inline constexpr qint64 AssetSafety = 2004;
inline constexpr qint64 FirstSolarSystem = 30'000'000;
inline constexpr qint64 LastSolarSystem = 32'999'999;
inline constexpr qint64 FirstStation = 60'000'000;
// Assets end the station range here; industry jobs and market orders count 64,000,000 too.
inline constexpr qint64 LastAssetStation = 63'999'999;
inline constexpr qint64 LastStation = 64'000'000;
inline constexpr qint64 FirstStructure = 1'000'000'000'000;
} // namespace locations

using NameTable = QHash<qint64, QString>;

// The contract as the application keeps it, or nothing when the issue or expiry date
// is not an internet date-time without fractional seconds. `names` names the parties,
// `stationNames` the locations below the structure range and `structureNames` the
// structures; the loaders pass one table holding parties and stations for the first
// two. A corporation contract names its issuer by the corporation when that name is
// known. Never throws.
[[nodiscard]] std::optional<records::EVEContract> makeContract(const esi::ESIContractRaw &raw, const NameTable &names,
                                                      const NameTable &stationNames, const NameTable &structureNames);

// A contract's start or end location: empty without an ID (or one below 1), else the
// station table's name ("Unknown Location") or, for a structure, the structure
// table's ("Unknown Structure").
[[nodiscard]] QString contractLocationName(std::optional<qint64> locationID, const NameTable &stationNames,
                                           const NameTable &structureNames);

// An industry job's location: a station from 60,000,000 to 64,000,000 (both included)
// by the station table ("Unknown Station"), a structure by the structure table
// ("Unknown Structure"), anything else "Unknown Location".
[[nodiscard]] QString industryLocationName(qint64 locationID, const NameTable &stationNames,
                                           const NameTable &structureNames);

// Where an asset ultimately lies: an ID and the API's location type ("station",
// "solar_system", "other", ...) or, where the chain of containers breaks off or
// loops, a type derived from the last ID ("asset_safety", "solar_system", "station",
// "other" or "unknown").
struct RootLocation
{
    qint64 id = 0;
    QString type;

    friend bool operator==(const RootLocation &, const RootLocation &) = default;
};

// Assets by item ID; where an ID occurs twice the first record is the one kept.
// Points into `assets`, which must outlive the table.
using AssetsByID = QHash<qint64, const esi::ESIAssetRaw *>;
[[nodiscard]] AssetsByID assetsByItemID(const std::vector<esi::ESIAssetRaw> &assets);

// The type the range of `locationID` gives, for a holder the chain cannot follow.
[[nodiscard]] QString classifyLocation(qint64 locationID);

// Where the items of one list ultimately lie, found by walking each container chain
// up. A holder's root is worked out once and kept, so a whole list costs time in
// proportion to its length however deep it nests. Every ID of a walk is followed at
// most once, so a chain that loops ends too: it ends at the first holder it meets
// again, classified by its range. Reads `assetsByID`, which must outlive it.
class RootLocator final
{
public:
    explicit RootLocator(const AssetsByID &assetsByID);

    [[nodiscard]] RootLocation rootOf(const esi::ESIAssetRaw &asset);

private:
    // The root of the chain that continues at the holder `id`.
    RootLocation holderRoot(qint64 id);

    const AssetsByID &m_assetsByID;
    // By holder ID; empty for a holder on the walk under way.
    QHash<qint64, std::optional<RootLocation>> m_holderRoots;
    // The holders of the walk under way, from the item outwards.
    std::vector<qint64> m_path;
};

// A contract's items as the sheet shows them: named from the static data ("Unknown
// Item"), a negative raw quantity marking a blueprint copy.
[[nodiscard]] std::vector<records::EVEContractItem> makeContractItems(const std::vector<esi::ESIContractItemRaw> &raw,
                                                                      const QHash<qint64, staticdata::TypeInfo> &typeInfo);

// A contract's bids, highest first (equal amounts in API order), bidders named from
// `names` ("Unknown"); a bid date that cannot be read becomes 0001-01-01.
[[nodiscard]] std::vector<records::EVEContractBid> makeContractBids(std::vector<esi::ESIContractBidRaw> raw,
                                                                    const NameTable &names);

// An industry job of a character or corporation, located by its facility, else by its
// station. Throws common::json::JsonError when its start or end date cannot be read, so
// the whole load fails and the stored jobs stay.
[[nodiscard]] records::EVEIndustryJob makeIndustryJob(const esi::ESIIndustryJobRaw &raw,
                                                      const QHash<qint64, staticdata::TypeInfo> &typeInfo,
                                                      const NameTable &stationNames, const NameTable &structureNames);

} // namespace app

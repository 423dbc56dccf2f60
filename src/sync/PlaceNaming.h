#pragma once

#include <optional>

#include <QHash>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include "records/AssetRecords.h"
#include "records/ContractRecords.h"
#include "records/IndustryRecords.h"
#include "records/MarketOrderRecords.h"
#include "esi/WireRecordsAssets.h"
#include "storage/NameResolver.h"
#include "sync/RecordBuilders.h"

namespace app {

class AppState;

// A station or structure as a load names it.
struct Place
{
    QString name;
    std::optional<qint64> systemID;
    // Set only for a place named from the owner's earlier records that held its region.
    std::optional<QString> regionName;
};
using PlaceTable = QHash<qint64, Place>;

// The stations and structures one load asks to have named.
class PlaceQuery final
{
public:
    void addStation(qint64 stationID);
    void addStructure(qint64 structureID);
    // By the ID's range alone, as industry jobs and market orders are named: a station
    // from 60,000,000 to 64,000,000, a structure from 1,000,000,000,000; other IDs
    // need no lookup.
    void addByRange(qint64 locationID);
    // Stations the static data lacks go to the names lookup together with `ids` (a
    // contract's parties, named in the same request) instead of the station lookup.
    void nameStationsWith(QList<qint64> ids);

    // What the owner's earlier records called a place: it stands for the place while
    // a lookup fails for a passing reason (a throttle, a server error, a lost
    // connection), so one failing lookup never turns a known name into a fallback for
    // good. A place the API refused (403 or 404) is gone and takes its fallback.
    PlaceTable known;

    [[nodiscard]] const QList<qint64> &stations() const { return m_stations; }
    [[nodiscard]] const QList<qint64> &structures() const { return m_structures; }
    [[nodiscard]] const std::optional<QList<qint64>> &namesWith() const { return m_namesWith; }

private:
    QList<qint64> m_stations;
    QList<qint64> m_structures;
    std::optional<QList<qint64>> m_namesWith;
};

// The places of contracts and their parties in one names lookup: locations below the
// structure range are named like stations, the rest as structures.
[[nodiscard]] PlaceQuery contractPlaces(const std::vector<esi::ESIContractRaw> &contracts);

// What an owner's earlier records called their places, by place ID: an industry job's
// by its facility (else its station), an order's by its location, a contract's by its
// start and end.
[[nodiscard]] PlaceTable knownPlaces(const std::vector<records::EVEIndustryJob> &jobs);
[[nodiscard]] PlaceTable knownPlaces(const std::vector<records::EVEMarketOrder> &orders);
[[nodiscard]] PlaceTable knownPlaces(const std::vector<records::EVEContract> &contracts);

// What an owner's earlier assets called their places, with their regions: by the ID of
// the station or structure a record kept, else by the record's item ID. Records
// stored before assets kept their place's ID still name their item's place that way;
// the asset build decides which items keep that name (buildAssetRecords), and none
// of them names a place.
struct KnownAssetPlaces
{
    PlaceTable byPlace;
    PlaceTable byItem;
};
[[nodiscard]] KnownAssetPlaces knownAssetPlaces(const std::vector<records::EVEAsset> &assets);

struct PlaceNames
{
    PlaceTable stations;
    PlaceTable structures;
    // The other IDs of the names lookup (nameStationsWith), by name.
    NameTable others;

    [[nodiscard]] NameTable stationNames() const;
    [[nodiscard]] NameTable structureNames() const;
    // The one table a contract names its parties and stations from.
    [[nodiscard]] NameTable partiesAndStations() const;
};

// The one naming of stations and structures for character and corporation loads:
// stations from the static data and the rest in one lookup (only when any is
// missing), structures in one lookup read with `token` (asked even with none), and
// known names kept where a lookup failed for a passing reason.
QCoro::Task<PlaceNames> namePlaces(AppState *state, PlaceQuery query, QString token);

// The known-name rule on a plain name table, for loaders that name their places
// their own way: `names` takes the known name of each of `ids` it lacks, unless the
// API refused that place.
template<typename Value>
void keepKnownPlaceNames(QHash<qint64, Value> &names, const QList<qint64> &ids, const QHash<qint64, Value> &known,
                         const storage::NameResolver &resolver)
{
    for (const qint64 id : ids) {
        if (names.contains(id) || resolver.isRefused(id))
            continue;
        if (const auto name = known.constFind(id); name != known.cend())
            names.insert(id, *name);
    }
}

} // namespace app

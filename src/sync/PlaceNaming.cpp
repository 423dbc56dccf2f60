/*
 * Gathers the station and structure IDs a load must name, reads what earlier records called those
 * places, and resolves names from the static data and the name resolver. A caller fills a
 * PlaceQuery, either by hand or through contractPlaces, and sets its known table from knownPlaces.
 * It then passes the query to namePlaces, which returns PlaceNames. Those tables are flattened
 * into plain name tables by the PlaceNames accessors. IDs stay in the order first added, and each
 * list holds an ID only once.
 */
#include "sync/PlaceNaming.h"

#include "app/AppState.h"
#include "staticdata/SDEService.h"

namespace app {

namespace {

// Keeps a list free of duplicates in first-seen order; the contains test is linear, so each append
// costs one scan of the list.
void appendOnce(QList<qint64> &ids, qint64 id)
{
    if (!ids.contains(id))
        ids.append(id);
}

// Keeps only the name: systemID and regionName are dropped.
NameTable namesOf(const PlaceTable &places)
{
    NameTable names;
    for (auto place = places.cbegin(); place != places.cend(); ++place)
        names.insert(place.key(), place->name);
    return names;
}

} // namespace

void PlaceQuery::addStation(qint64 stationID)
{
    appendOnce(m_stations, stationID);
}

void PlaceQuery::addStructure(qint64 structureID)
{
    appendOnce(m_structures, structureID);
}

void PlaceQuery::addByRange(qint64 locationID)
{
    // An ID below FirstStation, or above LastStation but below FirstStructure, goes into neither
    // list and so is never looked up.
    if (locationID >= locations::FirstStation && locationID <= locations::LastStation)
        addStation(locationID);
    else if (locationID >= locations::FirstStructure)
        addStructure(locationID);
}

void PlaceQuery::nameStationsWith(QList<qint64> ids)
{
    // Setting this, even to an empty list, switches namePlaces to the names lookup for unknown
    // stations; a second call replaces the first list.
    m_namesWith = std::move(ids);
}

PlaceQuery contractPlaces(const std::vector<esi::ESIContractRaw> &contracts)
{
    QList<qint64> parties;
    PlaceQuery query;
    for (const esi::ESIContractRaw &contract : contracts) {
        // A missing corporation becomes 0 and is dropped by the test below, as are absent parties;
        // each party is kept once across all contracts.
        for (const qint64 party : {contract.issuer_id, contract.issuer_corporation_id.value_or(0), contract.assignee_id,
                                   contract.acceptor_id})
            if (party > 0)
                appendOnce(parties, party);
        for (const std::optional<qint64> &location : {contract.start_location_id, contract.end_location_id}) {
            if (!location || *location <= 0)
                continue;
            // Unlike addByRange, every positive ID below FirstStructure is queried as a station,
            // including IDs outside the station range.
            if (*location < locations::FirstStructure)
                query.addStation(*location);
            else
                query.addStructure(*location);
        }
    }
    // Always set, so a contract load always takes the names-lookup path, even with no parties.
    query.nameStationsWith(std::move(parties));
    return query;
}

PlaceTable knownPlaces(const std::vector<records::EVEIndustryJob> &jobs)
{
    PlaceTable known;
    for (const records::EVEIndustryJob &job : jobs)
        known.insert(job.facilityID != 0 ? job.facilityID : job.stationID, Place{job.locationName, std::nullopt, std::nullopt});
    return known;
}

PlaceTable knownPlaces(const std::vector<records::EVEMarketOrder> &orders)
{
    PlaceTable known;
    for (const records::EVEMarketOrder &order : orders)
        known.insert(order.locationID, Place{order.locationName, std::nullopt, std::nullopt});
    return known;
}

PlaceTable knownPlaces(const std::vector<records::EVEContract> &contracts)
{
    PlaceTable known;
    for (const records::EVEContract &contract : contracts) {
        // A contract without a location stores an entry under 0, which no query asks for, since
        // contractPlaces skips IDs of 0 or below.
        known.insert(contract.startLocationID, Place{contract.startLocationName, std::nullopt, std::nullopt});
        known.insert(contract.endLocationID, Place{contract.endLocationName, std::nullopt, std::nullopt});
    }
    return known;
}

KnownAssetPlaces knownAssetPlaces(const std::vector<records::EVEAsset> &assets)
{
    KnownAssetPlaces known;
    for (const records::EVEAsset &asset : assets) {
        const Place place{asset.locationName, std::nullopt, asset.regionName};
        // A place ID keeps the last record's name, while an item ID keeps the first record's.
        if (asset.locationID)
            known.byPlace.insert(*asset.locationID, place);
        else if (!known.byItem.contains(asset.id))
            known.byItem.insert(asset.id, place);
    }
    return known;
}

NameTable PlaceNames::stationNames() const
{
    return namesOf(stations);
}

NameTable PlaceNames::structureNames() const
{
    return namesOf(structures);
}

NameTable PlaceNames::partiesAndStations() const
{
    // Where a party ID is also a station, the station's name wins.
    NameTable names = others;
    names.insert(stationNames());
    return names;
}

QCoro::Task<PlaceNames> namePlaces(AppState *state, PlaceQuery query, QString token)
{
    PlaceNames named;
    QList<qint64> unknownStations;
    {
        // Stations found in the static data get their system; the rest are gathered in query order
        // for a lookup.
        const auto &stationMap = state->sde().tables().stationMap();
        for (const qint64 stationID : query.stations()) {
            if (const auto known = stationMap.constFind(stationID); known != stationMap.cend())
                named.stations.insert(stationID, Place{known->name, known->systemID, std::nullopt});
            else
                unknownStations.append(stationID);
        }
    }
    storage::NameResolver &resolver = state->nameResolver();
    // An ID that is both a party and an unknown station is filed as a station; everything else the
    // lookup returns becomes a party name.
    if (query.namesWith()) {
        QList<qint64> asked = *query.namesWith();
        for (const qint64 stationID : std::as_const(unknownStations))
            appendOnce(asked, stationID);
        auto resolving = resolver.resolveNames(asked);
        const NameTable resolved = co_await std::move(resolving);
        for (auto name = resolved.cbegin(); name != resolved.cend(); ++name) {
            if (unknownStations.contains(name.key()))
                named.stations.insert(name.key(), Place{*name, std::nullopt, std::nullopt});
            else
                named.others.insert(name.key(), *name);
        }
    } else if (!unknownStations.isEmpty()) {
        auto resolving = resolver.resolveStations(unknownStations);
        const auto resolved = co_await std::move(resolving);
        for (auto station = resolved.cbegin(); station != resolved.cend(); ++station)
            named.stations.insert(station.key(), Place{station->name, station->systemID, std::nullopt});
    }
    // Only stations the static data lacked can fall back to a known name.
    keepKnownPlaceNames(named.stations, unknownStations, query.known, resolver);

    auto resolving = resolver.resolveStructures(query.structures(), token);
    const auto resolved = co_await std::move(resolving);
    for (auto structure = resolved.cbegin(); structure != resolved.cend(); ++structure)
        named.structures.insert(structure.key(), Place{structure->name, structure->systemID, std::nullopt});
    // A known name fills only structures the lookup left unnamed and the API did not refuse.
    keepKnownPlaceNames(named.structures, query.structures(), query.known, resolver);
    co_return named;
}

} // namespace app

/*
 * Turns raw ESI records into app records. It covers contracts with their items and bids, industry
 * jobs and assets, and names people and places from tables the caller passes in. Absent names fall
 * back to fixed texts such as "Unknown" or "Unknown Structure". Location IDs are sorted by range
 * against the locations constants. RootLocator follows each asset up through the items that hold
 * it to the location outside them all, and it remembers each holder's root across calls. The table
 * from assetsByItemID holds pointers into the caller's asset vector, so that vector must outlive
 * the table and must not change while the table is in use.
 */
#include "sync/RecordBuilders.h"

#include "common/StrictJson.h"

#include <algorithm>

#include "common/Dates.h"

namespace app {

namespace {

// The fallback for a party or issuer the name table lacks.
const QString Unknown = QStringLiteral("Unknown");

// A party named by the table; an ID of 0 or below names nobody.
QString partyName(qint64 id, const NameTable &names)
{
    // No party gives an empty name, while a party the table lacks reads "Unknown".
    if (id <= 0)
        return {};
    return names.value(id, Unknown);
}

std::optional<QDateTime> contractDate(const std::optional<QString> &text)
{
    // An absent date and an unreadable one both come back as no date.
    if (!text)
        return std::nullopt;
    return common::iso8601Standard(QStringView(*text));
}

} // namespace

std::optional<records::EVEContract> makeContract(const esi::ESIContractRaw &raw, const NameTable &names,
                                        const NameTable &stationNames, const NameTable &structureNames)
{
    // An unreadable issue or expiry date drops only this contract, unlike industry jobs, which
    // throw.
    const std::optional<QDateTime> issued = common::iso8601Standard(QStringView(raw.date_issued));
    if (!issued)
        return std::nullopt;
    const std::optional<QDateTime> expired = common::iso8601Standard(QStringView(raw.date_expired));
    if (!expired)
        return std::nullopt;

    records::EVEContract contract;
    contract.id = raw.contract_id;
    contract.type = raw.type;
    contract.status = raw.status;
    contract.title = raw.title.value_or(QString());
    contract.issuerID = raw.issuer_id;
    // The corporation's name is used only for a corporation contract whose corporation the table
    // names. Otherwise the issuer's own name is used, and an issuer ID of 0 reads "Unknown" rather
    // than empty.
    const auto corporationName = raw.for_corporation && raw.issuer_corporation_id
        ? names.constFind(*raw.issuer_corporation_id)
        : names.cend();
    contract.issuerName = corporationName != names.cend() ? *corporationName : names.value(raw.issuer_id, Unknown);
    contract.assigneeID = raw.assignee_id;
    contract.assigneeName = partyName(raw.assignee_id, names);
    contract.acceptorID = raw.acceptor_id;
    contract.acceptorName = partyName(raw.acceptor_id, names);
    // A missing location is stored as 0, and its name below comes back empty.
    contract.startLocationID = raw.start_location_id.value_or(0);
    contract.endLocationID = raw.end_location_id.value_or(0);
    contract.startLocationName = contractLocationName(raw.start_location_id, stationNames, structureNames);
    contract.endLocationName = contractLocationName(raw.end_location_id, stationNames, structureNames);
    contract.price = raw.price.value_or(0);
    contract.reward = raw.reward.value_or(0);
    contract.volume = raw.volume.value_or(0);
    contract.dateIssued = *issued;
    contract.dateExpired = *expired;
    contract.dateCompleted = contractDate(raw.date_completed);
    contract.availability = raw.availability;
    contract.forCorporation = raw.for_corporation;
    return contract;
}

QString contractLocationName(std::optional<qint64> locationID, const NameTable &stationNames,
                             const NameTable &structureNames)
{
    // Any positive ID below FirstStructure is read from the station table, so an ID outside the
    // station range reads "Unknown Location" when unnamed.
    if (!locationID || *locationID < 1)
        return {};
    if (*locationID < locations::FirstStructure)
        return stationNames.value(*locationID, QStringLiteral("Unknown Location"));
    return structureNames.value(*locationID, QStringLiteral("Unknown Structure"));
}

QString industryLocationName(qint64 locationID, const NameTable &stationNames, const NameTable &structureNames)
{
    // An ID between the two ranges, or below FirstStation, gets "Unknown Location" with no table
    // lookup.
    if (locationID >= locations::FirstStation && locationID <= locations::LastStation)
        return stationNames.value(locationID, QStringLiteral("Unknown Station"));
    if (locationID < locations::FirstStructure)
        return QStringLiteral("Unknown Location");
    return structureNames.value(locationID, QStringLiteral("Unknown Structure"));
}

AssetsByID assetsByItemID(const std::vector<esi::ESIAssetRaw> &assets)
{
    // Values point into `assets`, so they are valid only while that vector lives unchanged.
    AssetsByID table;
    table.reserve(static_cast<qsizetype>(assets.size()));
    for (const esi::ESIAssetRaw &asset : assets) {
        // With a duplicated item ID, the first record wins.
        if (!table.contains(asset.item_id))
            table.insert(asset.item_id, &asset);
    }
    return table;
}

QString classifyLocation(qint64 locationID)
{
    // Asset safety is tested first, so it wins over any range that might hold its ID. Stations
    // here reach LastAssetStation, not LastStation.
    if (locationID == locations::AssetSafety)
        return QStringLiteral("asset_safety");
    if (locationID >= locations::FirstSolarSystem && locationID <= locations::LastSolarSystem)
        return QStringLiteral("solar_system");
    if (locationID >= locations::FirstStation && locationID <= locations::LastAssetStation)
        return QStringLiteral("station");
    if (locationID >= locations::FirstStructure)
        return QStringLiteral("other");
    return QStringLiteral("unknown");
}

RootLocator::RootLocator(const AssetsByID &assetsByID)
    : m_assetsByID(assetsByID)
{
    // Reserves one entry per asset, the most that can become holders.
    m_holderRoots.reserve(assetsByID.size());
}

RootLocation RootLocator::rootOf(const esi::ESIAssetRaw &asset)
{
    // An asset not inside an item is its own root at once, and nothing is remembered for it.
    if (asset.location_type != QLatin1String("item"))
        return {asset.location_id, asset.location_type};
    return holderRoot(asset.location_id);
}

RootLocation RootLocator::holderRoot(qint64 id)
{
    // Walks up until a holder whose root is known, one that stands outside every item,
    // one the list lacks, or one met again on this walk; then every holder met takes
    // its root, so no holder is walked twice. The holders of a walk stand in the table
    // without a root until it ends.
    m_path.clear();
    // m_holderRoots maps each holder to its root. An empty value marks a holder seen on the
    // current walk, and m_path lists those holders in walk order.
    RootLocation root;
    // m_path[0, tailEnd) take `root`; the holders after them lie on a loop.
    std::size_t tailEnd = 0;
    while (true) {
        // A hit on the first step leaves m_path empty, and the known root is returned as it is.
        if (const auto seen = m_holderRoots.constFind(id); seen != m_holderRoots.cend()) {
            if (*seen) {
                root = **seen;
                tailEnd = m_path.size();
            } else {
                // Met again on this walk: one entering a loop ends where it entered it.
                root = {id, classifyLocation(id)};
                // With D in B, B in C and C in B, a walk from D stops on B with tailEnd 1. B and C
                // then become their own roots, and D takes B.
                tailEnd = static_cast<std::size_t>(std::find(m_path.cbegin(), m_path.cend(), id) - m_path.cbegin());
            }
            break;
        }
        // A holder the list lacks is the root itself, and it is not added to m_path, so it gets no
        // memo.
        const esi::ESIAssetRaw *holder = m_assetsByID.value(id, nullptr);
        if (!holder) {
            root = {id, classifyLocation(id)};
            tailEnd = m_path.size();
            break;
        }
        m_path.push_back(id);
        // With B in C and C in station S, a walk from B ends here with tailEnd 2, and both holders
        // take S.
        if (holder->location_type != QLatin1String("item")) {
            root = {holder->location_id, holder->location_type};
            tailEnd = m_path.size();
            break;
        }
        m_holderRoots.insert(id, std::nullopt);
        id = holder->location_id;
    }
    // A walk starting on a loop goes round once and ends where it started, so each
    // holder of the loop is its own root.
    for (std::size_t i = tailEnd; i < m_path.size(); ++i)
        m_holderRoots.insert(m_path[i], RootLocation{m_path[i], classifyLocation(m_path[i])});
    for (std::size_t i = 0; i < tailEnd; ++i)
        m_holderRoots.insert(m_path[i], root);
    // An empty path means the first lookup hit a memo. A tailEnd of 0 means the walk began on a
    // loop, so the first holder is its own root.
    return m_path.empty() || tailEnd > 0 ? root : RootLocation{m_path.front(), classifyLocation(m_path.front())};
}

std::vector<records::EVEContractItem> makeContractItems(const std::vector<esi::ESIContractItemRaw> &raw,
                                                        const QHash<qint64, staticdata::TypeInfo> &typeInfo)
{
    std::vector<records::EVEContractItem> items;
    items.reserve(raw.size());
    for (const esi::ESIContractItemRaw &line : raw) {
        records::EVEContractItem item;
        item.recordID = line.record_id;
        item.typeID = line.type_id;
        if (const auto type = typeInfo.constFind(line.type_id); type != typeInfo.cend()) {
            item.typeName = type->name;
            item.groupName = type->group;
        } else {
            // An unknown type gets this name and leaves its group empty.
            item.typeName = QStringLiteral("Unknown Item");
        }
        item.quantity = line.quantity;
        // A negative raw quantity marks a copy; an absent one marks none.
        item.isBlueprintCopy = line.raw_quantity && *line.raw_quantity < 0;
        item.isIncluded = line.is_included;
        items.push_back(std::move(item));
    }
    return items;
}

std::vector<records::EVEContractBid> makeContractBids(std::vector<esi::ESIContractBidRaw> raw, const NameTable &names)
{
    // Highest amount first, and the stable sort keeps the received order of equal bids. `raw` is
    // taken by value, so the sort leaves the caller's vector alone.
    std::stable_sort(raw.begin(), raw.end(),
                     [](const esi::ESIContractBidRaw &a, const esi::ESIContractBidRaw &b) { return a.amount > b.amount; });
    // An unreadable bid date becomes year 1 UTC, so it reads as the oldest bid instead of dropping
    // the bid.
    const QDateTime distantPast(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    std::vector<records::EVEContractBid> bids;
    bids.reserve(raw.size());
    for (const esi::ESIContractBidRaw &line : raw) {
        records::EVEContractBid bid;
        bid.bidID = line.bid_id;
        bid.bidderID = line.bidder_id;
        bid.bidderName = names.value(line.bidder_id, QStringLiteral("Unknown"));
        bid.amount = line.amount;
        bid.dateBid = common::iso8601Standard(QStringView(line.date_bid)).value_or(distantPast);
        bids.push_back(std::move(bid));
    }
    return bids;
}

records::EVEIndustryJob makeIndustryJob(const esi::ESIIndustryJobRaw &raw, const QHash<qint64, staticdata::TypeInfo> &typeInfo,
                                        const NameTable &stationNames, const NameTable &structureNames)
{
    // An answer whose dates cannot be read fails the load, as every other kind's does:
    // leaving such jobs out would store an empty list over good data when all are unreadable.
    const auto requiredDate = [](const QString &text) {
        const std::optional<QDateTime> date = common::parseESIDate(text);
        if (!date)
            throw common::json::JsonError("Cannot parse date: " + text.left(80).toStdString());
        return *date;
    };
    const QDateTime start = requiredDate(raw.start_date);
    const QDateTime end = requiredDate(raw.end_date);

    records::EVEIndustryJob job;
    job.id = raw.job_id;
    job.activityID = raw.activity_id;
    job.blueprintTypeID = raw.blueprint_type_id;
    const auto blueprint = typeInfo.constFind(raw.blueprint_type_id);
    job.blueprintTypeName = blueprint != typeInfo.cend() ? blueprint->name : QStringLiteral("Unknown Blueprint");
    job.productTypeID = raw.product_type_id;
    // An absent or unknown product leaves the product name unset.
    if (raw.product_type_id)
        if (const auto product = typeInfo.constFind(*raw.product_type_id); product != typeInfo.cend())
            job.productTypeName = product->name;
    job.facilityID = raw.facility_id;
    job.stationID = raw.station_id;
    // The facility is preferred over the station, matching the key knownPlaces uses for jobs.
    const qint64 locationID = raw.facility_id != 0 ? raw.facility_id : raw.station_id;
    job.locationName = industryLocationName(locationID, stationNames, structureNames);
    job.runs = raw.runs;
    job.licensedRuns = raw.licensed_runs;
    job.successfulRuns = raw.successful_runs;
    job.probability = raw.probability;
    job.cost = raw.cost;
    job.startDate = start;
    job.endDate = end;
    // The pause date is optional, so an unreadable one is stored as none instead of failing the
    // job.
    job.pauseDate = common::parseESIDate(raw.pause_date);
    job.duration = raw.duration;
    job.status = raw.status;
    return job;
}

} // namespace app

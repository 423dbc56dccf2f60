#include "sync/RecordBuilders.h"

#include <QSet>

#include "common/Dates.h"

namespace app {

namespace {

const QString Unknown = QStringLiteral("Unknown");

// A party named by the table; an ID of 0 or below names nobody.
QString partyName(qint64 id, const NameTable &names)
{
    if (id <= 0)
        return {};
    return names.value(id, Unknown);
}

std::optional<QDateTime> contractDate(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    return common::iso8601Standard(QStringView(*text));
}

} // namespace

std::optional<records::EVEContract> makeContract(const esi::ESIContractRaw &raw, const NameTable &names,
                                        const NameTable &stationNames, const NameTable &structureNames)
{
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
    const auto corporationName = raw.for_corporation && raw.issuer_corporation_id
        ? names.constFind(*raw.issuer_corporation_id)
        : names.cend();
    contract.issuerName = corporationName != names.cend() ? *corporationName : names.value(raw.issuer_id, Unknown);
    contract.assigneeID = raw.assignee_id;
    contract.assigneeName = partyName(raw.assignee_id, names);
    contract.acceptorID = raw.acceptor_id;
    contract.acceptorName = partyName(raw.acceptor_id, names);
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
    if (!locationID || *locationID < 1)
        return {};
    if (*locationID < locations::FirstStructure)
        return stationNames.value(*locationID, QStringLiteral("Unknown Location"));
    return structureNames.value(*locationID, QStringLiteral("Unknown Structure"));
}

QString industryLocationName(qint64 locationID, const NameTable &stationNames, const NameTable &structureNames)
{
    if (locationID >= locations::FirstStation && locationID <= locations::LastStation)
        return stationNames.value(locationID, QStringLiteral("Unknown Station"));
    if (locationID < locations::FirstStructure)
        return QStringLiteral("Unknown Location");
    return structureNames.value(locationID, QStringLiteral("Unknown Structure"));
}

AssetsByID assetsByItemID(const std::vector<esi::ESIAssetRaw> &assets)
{
    AssetsByID table;
    table.reserve(static_cast<qsizetype>(assets.size()));
    for (const esi::ESIAssetRaw &asset : assets) {
        if (!table.contains(asset.item_id))
            table.insert(asset.item_id, &asset);
    }
    return table;
}

QString classifyLocation(qint64 locationID)
{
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

RootLocation rootLocation(const esi::ESIAssetRaw &asset, const AssetsByID &assetsByID)
{
    const QString item = QStringLiteral("item");
    if (asset.location_type != item)
        return {asset.location_id, asset.location_type};
    qint64 id = asset.location_id;
    QSet<qint64> visited;
    while (true) {
        if (visited.contains(id))
            break;
        visited.insert(id);
        const esi::ESIAssetRaw *holder = assetsByID.value(id, nullptr);
        if (!holder)
            break;
        if (holder->location_type != item)
            return {holder->location_id, holder->location_type};
        id = holder->location_id;
    }
    return {id, classifyLocation(id)};
}

} // namespace app

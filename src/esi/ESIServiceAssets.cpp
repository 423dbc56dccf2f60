#include "esi/ESIService.h"

#include "esi/ESIServicePaths.h"

// Assets with names, contracts with items and bids, orders and reference prices.
namespace esi {

namespace {

// The API answers at most this many IDs per name request.
constexpr qsizetype AssetNameChunk = 1000;

std::function<ESIRequest(qint64)> pagedCharacterRoute(qint64 characterID, QString rest, QString token)
{
    return [characterID, rest = std::move(rest), token = std::move(token)](qint64 page) {
        return ESIRequest::get(paths::character(characterID, rest + QString::number(page))).bearer(token);
    };
}

} // namespace

QCoro::Task<QHash<qint64, QString>> ESIService::assetNames(QString path, QList<qint64> itemIDs, QString token)
{
    QHash<qint64, QString> names;
    for (qsizetype first = 0; first < itemIDs.size(); first += AssetNameChunk) {
        ESIRequest request = ESIRequest::post(path, itemIDs.mid(first, AssetNameChunk)).bearer(token);
        const ESIResponse response = co_await perform(std::move(request));
        for (ESIAssetName &record : wire::decodeList<ESIAssetName>(response.body)) {
            // The API's word for an item nobody named.
            if (record.name != QLatin1String("None"))
                names.insert(record.item_id, std::move(record.name));
        }
    }
    co_return names;
}

QCoro::Task<std::vector<ESIAssetRaw>> ESIService::fetchAssets(qint64 characterID, QString token)
{
    co_return co_await getPages<ESIAssetRaw>(pagedCharacterRoute(characterID, QStringLiteral("/assets/?page="), token));
}

QCoro::Task<QHash<qint64, QString>> ESIService::fetchAssetNames(qint64 characterID, QList<qint64> itemIDs, QString token)
{
    co_return co_await assetNames(paths::character(characterID, QStringLiteral("/assets/names/")), std::move(itemIDs), std::move(token));
}

QCoro::Task<QHash<qint64, double>> ESIService::fetchMarketPrices()
{
    const auto records = co_await getList<ESIMarketPrice>(ESIRequest::get(QStringLiteral("/latest/markets/prices/")));
    QHash<qint64, double> prices;
    prices.reserve(static_cast<qsizetype>(records.size()));
    for (const ESIMarketPrice &record : records) {
        const std::optional<double> price = record.adjusted_price ? record.adjusted_price : record.average_price;
        if (price && *price > 0) // NaN fails this too
            prices.insert(record.type_id, *price);
    }
    co_return prices;
}

QCoro::Task<std::vector<ESIContractRaw>> ESIService::fetchContracts(qint64 characterID, QString token)
{
    co_return co_await getPages<ESIContractRaw>(pagedCharacterRoute(characterID, QStringLiteral("/contracts/?page="), token));
}

QCoro::Task<std::vector<ESIContractItemRaw>> ESIService::fetchContractItems(qint64 characterID, qint64 contractID, QString token)
{
    co_return co_await getList<ESIContractItemRaw>(
        ESIRequest::get(paths::character(characterID, QStringLiteral("/contracts/%1/items/").arg(contractID))).bearer(token));
}

QCoro::Task<std::vector<ESIContractBidRaw>> ESIService::fetchContractBids(qint64 characterID, qint64 contractID, QString token)
{
    co_return co_await getList<ESIContractBidRaw>(
        ESIRequest::get(paths::character(characterID, QStringLiteral("/contracts/%1/bids/").arg(contractID))).bearer(token));
}

QCoro::Task<std::vector<ESIMarketOrderRaw>> ESIService::fetchMarketOrders(qint64 characterID, QString token)
{
    co_return co_await getPages<ESIMarketOrderRaw>(pagedCharacterRoute(characterID, QStringLiteral("/orders/?page="), token));
}

QCoro::Task<std::vector<ESIMarketOrderRaw>> ESIService::fetchMarketOrderHistory(qint64 characterID, QString token)
{
    co_return co_await getPages<ESIMarketOrderRaw>(pagedCharacterRoute(characterID, QStringLiteral("/orders/history/?page="), token));
}

QCoro::Task<QHash<qint64, QString>> ESIService::fetchCorporationAssetNames(qint64 corporationID, QList<qint64> itemIDs, QString token)
{
    co_return co_await assetNames(paths::corporation(corporationID, QStringLiteral("/assets/names/")), std::move(itemIDs), std::move(token));
}

} // namespace esi

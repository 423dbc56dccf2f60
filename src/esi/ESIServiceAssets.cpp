/*
 * Fetches a character's assets, contracts with their items and bids, market orders and order
 * history, corporation and character asset names, and reference market prices, each as an
 * ESIService coroutine. The paged character routes share pagedCharacterRoute, which builds the
 * signed GET of one page number for getPages to call. Character and corporation asset names share
 * assetNames, which posts the item IDs in chunks and merges the names into one hash. Each method
 * puts its pending task in a named local before awaiting it.
 */
#include "esi/ESIService.h"

#include "esi/ESIServicePaths.h"

// Assets with names, contracts with items and bids, orders and reference prices.
namespace esi {

namespace {

// The API answers at most this many IDs per name request.
constexpr qsizetype AssetNameChunk = 1000;

// Returns a builder that maps a page number to the bearer-signed GET of the character's route
// `rest` with that number appended, so `rest` must end in "page=": "/assets/?page=" and page 3
// give ".../assets/?page=3". The route text and token are moved into the lambda, so the builder
// does not depend on the caller's arguments living on.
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
    // Walks itemIDs in slices of AssetNameChunk. With 2500 IDs, first takes 0, 1000 and 2000 and
    // the slices hold 1000, 1000 and 500, since mid clamps the last one. An empty list sends no
    // request and yields an empty hash.
    for (qsizetype first = 0; first < itemIDs.size(); first += AssetNameChunk) {
        ESIRequest request = ESIRequest::post(path, itemIDs.mid(first, AssetNameChunk)).bearer(token);
        auto pending = perform(std::move(request));
        // The slices go out one at a time, and each is awaited before the next is posted.
        const ESIResponse response = co_await std::move(pending);
        // An ID named in two answers keeps the later name, because insert replaces.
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
    auto pending = getPages<ESIAssetRaw>(pagedCharacterRoute(characterID, QStringLiteral("/assets/?page="), token));
    co_return co_await std::move(pending);
}

QCoro::Task<QHash<qint64, QString>> ESIService::fetchAssetNames(qint64 characterID, QList<qint64> itemIDs, QString token)
{
    auto pending = assetNames(paths::character(characterID, QStringLiteral("/assets/names/")), std::move(itemIDs), std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<QHash<qint64, double>> ESIService::fetchMarketPrices()
{
    // A public route, sent without a bearer token.
    auto pending = getList<ESIMarketPrice>(ESIRequest::get(QStringLiteral("/latest/markets/prices/")));
    const auto records = co_await std::move(pending);
    QHash<qint64, double> prices;
    prices.reserve(static_cast<qsizetype>(records.size()));
    for (const ESIMarketPrice &record : records) {
        // Optional truthiness tests presence, not value. An adjusted_price of 0 is still chosen
        // over average_price and is then dropped by the check below; the average is used only when
        // the adjusted price is absent.
        const std::optional<double> price = record.adjusted_price ? record.adjusted_price : record.average_price;
        if (price && *price > 0) // NaN fails this too
            prices.insert(record.type_id, *price);
    }
    co_return prices;
}

QCoro::Task<std::vector<ESIContractRaw>> ESIService::fetchContracts(qint64 characterID, QString token)
{
    auto pending = getPages<ESIContractRaw>(pagedCharacterRoute(characterID, QStringLiteral("/contracts/?page="), token));
    co_return co_await std::move(pending);
}

QCoro::Task<std::vector<ESIContractItemRaw>> ESIService::fetchContractItems(qint64 characterID, qint64 contractID, QString token)
{
    auto pending = getList<ESIContractItemRaw>(
        ESIRequest::get(paths::character(characterID, QStringLiteral("/contracts/%1/items/").arg(contractID))).bearer(token));
    co_return co_await std::move(pending);
}

QCoro::Task<std::vector<ESIContractBidRaw>> ESIService::fetchContractBids(qint64 characterID, qint64 contractID, QString token)
{
    // Same shape as the items request, on the bids route.
    auto pending = getList<ESIContractBidRaw>(
        ESIRequest::get(paths::character(characterID, QStringLiteral("/contracts/%1/bids/").arg(contractID))).bearer(token));
    co_return co_await std::move(pending);
}

QCoro::Task<std::vector<ESIMarketOrderRaw>> ESIService::fetchMarketOrders(qint64 characterID, QString token)
{
    auto pending = getPages<ESIMarketOrderRaw>(pagedCharacterRoute(characterID, QStringLiteral("/orders/?page="), token));
    co_return co_await std::move(pending);
}

QCoro::Task<std::vector<ESIMarketOrderRaw>> ESIService::fetchMarketOrderHistory(qint64 characterID, QString token)
{
    // The history uses the same paged builder as open orders, only on another route.
    auto pending = getPages<ESIMarketOrderRaw>(pagedCharacterRoute(characterID, QStringLiteral("/orders/history/?page="), token));
    co_return co_await std::move(pending);
}

QCoro::Task<QHash<qint64, QString>> ESIService::fetchCorporationAssetNames(qint64 corporationID, QList<qint64> itemIDs, QString token)
{
    // The corporation variant shares the chunked POST and the "None" filtering with the character
    // one.
    auto pending = assetNames(paths::corporation(corporationID, QStringLiteral("/assets/names/")), std::move(itemIDs), std::move(token));
    co_return co_await std::move(pending);
}

} // namespace esi

/*
 * Looks up public market data, universe names, character affiliations, and public corporation,
 * alliance, station and structure records, plus a character's loyalty points and corporation
 * roles. Most methods issue one request through getObject or getList and return the decoded value,
 * sometimes reshaped into a hash, a list of pairs or a string list. fetchMidPrice is the one
 * composite. It runs two paged region-order fetches through fetchRegionOrders, filters both to a
 * single location, and averages the best bid and the best ask.
 */
#include "esi/ESIService.h"

#include <algorithm>
#include <exception>

#include "esi/ESIServicePaths.h"

// Public market and universe lookups, loyalty points, affiliations, roles and the
// public corporation and alliance records.
namespace esi {

namespace {

// The Forge, and Jita IV - Moon 4 - Caldari Navy Assembly Plant in it.
constexpr qint64 MidPriceRegion = 10000002;
constexpr qint64 MidPriceLocation = 60003760;

} // namespace

// Posts all the IDs in one request, even when the list is empty. If an ID comes back more than
// once, the first name is kept and later ones are ignored.
QCoro::Task<QHash<qint64, QString>> ESIService::fetchUniverseNames(QList<qint64> ids)
{
    const auto records = co_await getList<ESINameResult>(ESIRequest::post(QStringLiteral("/latest/universe/names/"), std::move(ids)));
    QHash<qint64, QString> names;
    for (const ESINameResult &record : records) {
        if (!names.contains(record.id))
            names.insert(record.id, record.name);
    }
    co_return names;
}

// orderType goes into the order_type query value as given. getPages supplies the page numbers to
// the closure.
QCoro::Task<std::vector<Order>> ESIService::fetchRegionOrders(QString orderType, qint64 regionID, qint64 typeID)
{
    // Named first: GCC 12 destroys a lambda temporary of a co_await expression twice,
    // releasing its captured order side one time too many.
    std::function<ESIRequest(qint64)> build = [orderType, regionID, typeID](qint64 page) {
        return ESIRequest::get(
            QStringLiteral("/latest/markets/%1/orders/?type_id=%2&order_type=%3&page=%4")
                .arg(QString::number(regionID), QString::number(typeID), orderType, QString::number(page)));
    };
    co_return co_await getPages<Order>(std::move(build));
}

QCoro::Task<std::optional<double>> ESIService::fetchMidPrice(qint64 typeID)
{
    // Both sides start at once; the buy side is awaited first, so its error wins, and
    // the sell side is always finished before anything is passed on.
    auto buyTask = fetchRegionOrders(QStringLiteral("buy"), MidPriceRegion, typeID);
    auto sellTask = fetchRegionOrders(QStringLiteral("sell"), MidPriceRegion, typeID);

    // Catching the buy error, instead of letting it leave at once, lets the sell task still be
    // awaited. That way it is finished before this coroutine ends.
    std::vector<Order> buys;
    std::exception_ptr buyError;
    try {
        buys = co_await std::move(buyTask);
    } catch (...) {
        buyError = std::current_exception();
    }
    if (buyError) {
        try {
            // Any sell-side error here is discarded; only the buy error is reported.
            co_await std::move(sellTask);
        } catch (...) {
        }
        std::rethrow_exception(buyError);
    }
    // A sell-side failure only propagates from this line, that is, when the buy side succeeded.
    const std::vector<Order> sells = co_await std::move(sellTask);

    std::optional<double> bestBuy;
    // Keeps the highest bid at the one location; orders elsewhere in the region are skipped.
    for (const Order &order : buys) {
        if (order.location_id == MidPriceLocation)
            bestBuy = bestBuy ? std::max(*bestBuy, order.price) : order.price;
    }
    std::optional<double> bestSell;
    // Keeps the lowest ask at the same location.
    for (const Order &order : sells) {
        if (order.location_id == MidPriceLocation)
            bestSell = bestSell ? std::min(*bestSell, order.price) : order.price;
    }
    // If either side has no order at the location, there is no mid price, rather than a one-sided
    // value.
    if (!bestBuy || !bestSell)
        co_return std::nullopt;
    // Example: a best bid of 4.00 and a best ask of 5.00 give (4.00 + 5.00) * 0.5 = 4.50.
    co_return (*bestBuy + *bestSell) * 0.5;
}

QCoro::Task<std::vector<std::pair<qint64, qint64>>> ESIService::fetchLoyaltyPoints(qint64 characterID, QString token)
{
    const auto records =
        co_await getList<ESILoyaltyEntry>(ESIRequest::get(paths::character(characterID, QStringLiteral("/loyalty/points/"))).bearer(token));
    std::vector<std::pair<qint64, qint64>> points;
    // One pair of (corporation ID, points) per record, in the order of the answer, with duplicates
    // kept.
    points.reserve(records.size());
    for (const ESILoyaltyEntry &record : records)
        points.emplace_back(record.corporation_id, record.loyalty_points);
    co_return points;
}

QCoro::Task<QHash<qint64, ESIAffiliation>> ESIService::fetchAffiliations(QList<qint64> characterIDs)
{
    QHash<qint64, ESIAffiliation> out;
    // An empty list returns an empty hash without sending a request.
    if (characterIDs.isEmpty())
        co_return out;
    const auto records = co_await getList<ESIAffiliation>(ESIRequest::post(QStringLiteral("/latest/characters/affiliation/"), std::move(characterIDs)));
    for (const ESIAffiliation &record : records) {
        // If a character appears more than once, the first record wins.
        if (!out.contains(record.character_id))
            out.insert(record.character_id, record);
    }
    co_return out;
}

QCoro::Task<QStringList> ESIService::fetchRoles(qint64 characterID, QString token)
{
    auto raw = co_await getObject<ESICharacterRolesRaw>(ESIRequest::get(paths::character(characterID, QStringLiteral("/roles/"))).bearer(token));
    QStringList roles;
    // Absent roles give an empty list. The strings are moved out of raw, which is local to this
    // coroutine.
    if (raw.roles) {
        for (QString &role : *raw.roles)
            roles.append(std::move(role));
    }
    co_return roles;
}

QCoro::Task<ESICorporationDetail> ESIService::fetchCorporationDetail(qint64 corporationID)
{
    // The same route as fetchCorporationInfo, decoded into a different record type.
    co_return co_await getObject<ESICorporationDetail>(ESIRequest::get(paths::corporation(corporationID, QStringLiteral("/"))));
}

QCoro::Task<ESIAllianceInfo> ESIService::fetchAlliance(qint64 allianceID)
{
    co_return co_await getObject<ESIAllianceInfo>(ESIRequest::get(QStringLiteral("/latest/alliances/%1/").arg(allianceID)));
}

QCoro::Task<ESIStationInfo> ESIService::fetchStation(qint64 stationID)
{
    co_return co_await getObject<ESIStationInfo>(ESIRequest::get(QStringLiteral("/latest/universe/stations/%1/").arg(stationID)));
}

QCoro::Task<ESIStructureInfo> ESIService::fetchStructure(qint64 structureID, QString token)
{
    // Unlike stations and alliances, structures are read with the caller's bearer token.
    co_return co_await getObject<ESIStructureInfo>(ESIRequest::get(QStringLiteral("/latest/universe/structures/%1/").arg(structureID)).bearer(token));
}

QCoro::Task<ESICorporationInfo> ESIService::fetchCorporationInfo(qint64 corporationID)
{
    co_return co_await getObject<ESICorporationInfo>(ESIRequest::get(paths::corporation(corporationID, QStringLiteral("/"))));
}

} // namespace esi

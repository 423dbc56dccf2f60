#include "views/global/GlobalOrdersData.h"

#include "views/global/GlobalOwners.h"

namespace global {

namespace {

void appendOrders(std::vector<TaggedOrder> &pairs, const OwnerRef &owner, const OrdersByOwner &stored)
{
    const auto found = stored.constFind(owner->id);
    if (found == stored.cend())
        return;
    for (const auto &order : *found)
        pairs.push_back({owner, &order});
}

} // namespace

std::vector<TaggedOrder> allOrders(const std::vector<records::EVECharacter> &owners, const OrdersByOwner &marketOrders,
                                   const std::vector<records::EVECorporation> &corporations,
                                   const OrdersByOwner &corpMarketOrders)
{
    std::size_t count = 0;
    for (const auto &list : marketOrders)
        count += list.size();
    for (const auto &list : corpMarketOrders)
        count += list.size();
    std::vector<TaggedOrder> pairs;
    pairs.reserve(count);
    for (const auto &owner : owners)
        appendOrders(pairs, ownerRef(owner), marketOrders);
    for (const auto &corporation : corporations)
        appendOrders(pairs, ownerRef(corporationOwnerEntry(corporation)), corpMarketOrders);
    sortLaterFirst(pairs, [](const TaggedOrder &pair) { return instantKey(pair.order->issued); });
    return pairs;
}

std::vector<TaggedOrder> ownerFilteredOrders(const std::vector<TaggedOrder> &orders, qint64 ownerFilter)
{
    if (ownerFilter == 0)
        return orders;
    std::vector<TaggedOrder> kept;
    for (const auto &pair : orders)
        if (pair.character->id == ownerFilter)
            kept.push_back(pair);
    return kept;
}

QStringList availableStates(const std::vector<TaggedOrder> &ownerFiltered)
{
    std::vector<QString> names;
    names.reserve(ownerFiltered.size());
    for (const auto &pair : ownerFiltered)
        names.push_back(pair.order->stateDisplayName());
    return optionList(names);
}

bool orderMatches(const TaggedOrder &pair, const OrderFilter &filter, const QString &lowerQuery)
{
    using views::orders::OrderSide;
    const auto &order = *pair.order;
    if ((filter.side == OrderSide::Sell && order.isBuyOrder) || (filter.side == OrderSide::Buy && !order.isBuyOrder))
        return false;
    if (filter.state != AllOption && order.stateDisplayName() != filter.state)
        return false;
    return lowerQuery.isEmpty() || lowerContains(order.typeName, lowerQuery)
           || lowerContains(order.locationName, lowerQuery) || lowerContains(order.regionName, lowerQuery)
           || lowerContains(pair.character->name, lowerQuery);
}

std::vector<TaggedOrder> filteredOrders(const std::vector<TaggedOrder> &ownerFiltered, const OrderFilter &filter)
{
    const QString query = filter.search.toLower();
    std::vector<TaggedOrder> kept;
    kept.reserve(ownerFiltered.size());
    for (const auto &pair : ownerFiltered)
        if (orderMatches(pair, filter, query))
            kept.push_back(pair);
    return kept;
}

OrdersContent ordersContent(bool anyShown, bool loading, bool anyOrder)
{
    if (anyShown || loading)
        return OrdersContent::List;
    return anyOrder ? OrdersContent::NoResults : OrdersContent::NoOrders;
}

} // namespace global

/*
 * Builds each owner's order list once, tagged with its owner and state name and sorted later issue
 * first, then merges many such lists by issue time and filters the result, all as pointers into
 * the owners' lists. ownerOrders fills `issued` so that it lines up index by index with `orders`,
 * and mergedOrders sorts by those keys alone. The pointers from mergedOrders and filteredOrders
 * stay valid only while the caller holds the OwnerOrdersRef lists, so allOrders copies the merged
 * orders out before its local lists go away.
 */
#include "views/global/GlobalOrdersData.h"

#include <algorithm>

#include "views/global/GlobalOwners.h"

namespace global {

OwnerOrdersRef ownerOrders(const records::EVECharacter &owner, const std::vector<records::EVEMarketOrder> &orders)
{
    auto built = std::make_shared<OwnerOrders>();
    // One owner reference is made here and shared by every row of this owner, so each order of the
    // list reads the same owner id.
    const OwnerRef shared = ownerRef(owner);
    built->orders.reserve(orders.size());
    // An owner has a handful of states over many orders: name each once.
    QHash<QString, QString> names;
    for (const auto &order : orders) {
        // The cache maps the raw state to its display name; the search in `states` still runs
        // because two raw states may give the same display name, which must appear only once.
        auto name = names.constFind(order.state);
        if (name == names.cend()) {
            name = names.insert(order.state, order.stateDisplayName());
            if (std::find(built->states.begin(), built->states.end(), *name) == built->states.end())
                built->states.push_back(*name);
        }
        auto row = std::make_shared<const views::orders::MarketOrderListRow>(views::orders::MarketOrderListRow{order, shared});
        // The pointer goes into the row's own copy of the order, which lives on the heap behind
        // the shared pointer and so does not move when `orders` grows.
        const records::EVEMarketOrder *held = &row->order;
        built->orders.push_back({shared, held, std::move(row), *name});
    }
    // The sort runs before `issued` is filled, so issued[i] is the key of orders[i]; mergedOrders
    // depends on that alignment.
    sortLaterFirst(built->orders, [](const TaggedOrder &pair) { return instantKey(pair.order->issued); });
    built->issued.reserve(built->orders.size());
    for (const auto &pair : built->orders)
        built->issued.push_back(instantKey(pair.order->issued));
    return built;
}

OrderRefs mergedOrders(const std::vector<OwnerOrdersRef> &owners)
{
    // Owner index and position within that owner's list make every place unique, even among orders
    // issued at the same instant.
    struct Place
    {
        qint64 issued;
        std::size_t owner;
        std::size_t index;
    };
    std::vector<Place> places;
    std::size_t count = 0;
    for (const auto &owner : owners)
        count += owner->orders.size();
    places.reserve(count);
    for (std::size_t owner = 0; owner < owners.size(); ++owner)
        for (std::size_t index = 0; index < owners[owner]->issued.size(); ++index)
            places.push_back({owners[owner]->issued[index], owner, index});
    // No two places are equal, so a plain sort gives the stable order.
    std::sort(places.begin(), places.end(), [](const Place &a, const Place &b) {
        if (a.issued != b.issued)
            return a.issued > b.issued;
        // Ties go to the earlier owner, then the earlier position: two orders issued at the same
        // instant by owners 0 and 1 come out owner 0 first.
        return a.owner != b.owner ? a.owner < b.owner : a.index < b.index;
    });
    OrderRefs merged;
    merged.reserve(places.size());
    for (const Place &place : places)
        merged.push_back(&owners[place.owner]->orders[place.index]);
    return merged;
}

std::vector<TaggedOrder> allOrders(const std::vector<records::EVECharacter> &owners, const OrdersByOwner &marketOrders,
                                   const std::vector<records::EVECorporation> &corporations,
                                   const OrdersByOwner &corpMarketOrders)
{
    std::vector<OwnerOrdersRef> lists;
    // An owner with no entry in the hash adds no list and so no orders.
    for (const auto &owner : owners)
        if (const auto found = marketOrders.constFind(owner.id); found != marketOrders.cend())
            lists.push_back(ownerOrders(owner, *found));
    for (const auto &corporation : corporations)
        if (const auto found = corpMarketOrders.constFind(corporation.id); found != corpMarketOrders.cend())
            lists.push_back(ownerOrders(corporationOwnerEntry(corporation), *found));
    std::vector<TaggedOrder> merged;
    // `lists` dies at return, so each order is copied out here before its pointer would dangle.
    for (const TaggedOrder *order : mergedOrders(lists))
        merged.push_back(*order);
    return merged;
}

QStringList availableStates(const std::vector<TaggedOrder> &ownerFiltered)
{
    std::vector<QString> names;
    names.reserve(ownerFiltered.size());
    for (const auto &pair : ownerFiltered)
        names.push_back(pair.state);
    return optionList(names);
}

QStringList availableStates(const std::vector<OwnerOrdersRef> &owners, qint64 ownerFilter)
{
    std::vector<QString> names;
    for (const auto &owner : owners)
        if (!owner->orders.empty() && (ownerFilter == 0 || owner->orders.front().character->id == ownerFilter))
            names.insert(names.end(), owner->states.begin(), owner->states.end());
    return optionList(names);
}

bool orderMatches(const TaggedOrder &pair, const OrderFilter &filter, const QString &lowerQuery)
{
    using views::orders::OrderSide;
    const auto &order = *pair.order;
    // OrderSide::All passes both buy and sell orders.
    if ((filter.side == OrderSide::Sell && order.isBuyOrder) || (filter.side == OrderSide::Buy && !order.isBuyOrder))
        return false;
    if (filter.state != AllOption && pair.state != filter.state)
        return false;
    // An empty query keeps every order; the query must already be lower-cased, which
    // filteredOrders does once.
    return lowerQuery.isEmpty() || lowerContains(order.typeName, lowerQuery)
           || lowerContains(order.locationName, lowerQuery) || lowerContains(order.regionName, lowerQuery)
           || lowerContains(pair.character->name, lowerQuery);
}

OrderRefs filteredOrders(const OrderRefs &merged, qint64 ownerFilter, const OrderFilter &filter)
{
    // Lower-cased once per pass rather than once per order.
    const QString query = filter.search.toLower();
    OrderRefs kept;
    kept.reserve(merged.size());
    for (const TaggedOrder *pair : merged)
        if ((ownerFilter == 0 || pair->character->id == ownerFilter) && orderMatches(*pair, filter, query))
            kept.push_back(pair);
    return kept;
}

OrdersContent ordersContent(bool anyShown, bool loading, bool anyOrder)
{
    // While loading, the list page stays even when empty, so an empty panel appears only after
    // loading ends; afterwards no order at all gives NoOrders, and orders that the filters all
    // hide give NoResults.
    if (anyShown || loading)
        return OrdersContent::List;
    return anyOrder ? OrdersContent::NoResults : OrdersContent::NoOrders;
}

} // namespace global

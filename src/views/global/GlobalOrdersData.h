#pragma once

#include <vector>

#include <QHash>
#include <QString>
#include <QStringList>

#include "records/CharacterRecords.h"
#include "records/MarketOrderRecords.h"
#include "views/global/GlobalListParts.h"
#include "views/orders/OrderFilters.h"

// The merged market orders of the global orders tab and their filters. No widgets.
namespace global {

// Points into the stored lists it was gathered from: whoever keeps the pairs keeps
// those lists (a shared copy of the hash) for as long.
struct TaggedOrder
{
    OwnerRef character;
    const records::EVEMarketOrder *order = nullptr;

    [[nodiscard]] QString id() const { return pairId(character->id, order->id); }
};

using OrdersByOwner = QHash<qint64, std::vector<records::EVEMarketOrder>>;

// The owners' orders (corporation entries find none there), then each included
// corporation's orders under its owner entry; later issue first, stable.
[[nodiscard]] std::vector<TaggedOrder> allOrders(const std::vector<records::EVECharacter> &owners,
                                                 const OrdersByOwner &marketOrders,
                                                 const std::vector<records::EVECorporation> &corporations,
                                                 const OrdersByOwner &corpMarketOrders);

// 0 keeps every pair; any other value keeps that owner's.
[[nodiscard]] std::vector<TaggedOrder> ownerFilteredOrders(const std::vector<TaggedOrder> &orders, qint64 ownerFilter);

// "All", then the state names of the owner-filtered orders.
[[nodiscard]] QStringList availableStates(const std::vector<TaggedOrder> &ownerFiltered);

struct OrderFilter
{
    views::orders::OrderSide side = views::orders::OrderSide::All;
    QString state = AllOption;
    QString search;
};

// Side, state, then the search (lower-cased, not trimmed) in the type, location,
// region and owner names.
[[nodiscard]] bool orderMatches(const TaggedOrder &pair, const OrderFilter &filter, const QString &lowerQuery);
[[nodiscard]] std::vector<TaggedOrder> filteredOrders(const std::vector<TaggedOrder> &ownerFiltered,
                                                      const OrderFilter &filter);

enum class OrdersContent { List, NoOrders, NoResults };
[[nodiscard]] OrdersContent ordersContent(bool anyShown, bool loading, bool anyOrder);

} // namespace global

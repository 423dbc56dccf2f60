#pragma once

#include <memory>
#include <vector>

#include <QHash>
#include <QString>
#include <QStringList>

#include "records/CharacterRecords.h"
#include "records/MarketOrderRecords.h"
#include "views/global/GlobalListParts.h"
#include "views/orders/MarketOrderListRow.h"
#include "views/orders/OrderFilters.h"

// The merged market orders of the global orders tab and their filters. No widgets.
namespace global {

// One order of the merged list with its owner. `order` points into `row`, the list's
// row of it, which every list built from the same owner's orders shares.
struct TaggedOrder
{
    OwnerRef character;
    const records::EVEMarketOrder *order = nullptr;
    std::shared_ptr<const views::orders::MarketOrderListRow> row;
    QString state; // order->stateDisplayName()

    [[nodiscard]] QString id() const { return pairId(character->id, order->id); }
};

// One owner's orders, later issue first (stable), with the state names they have:
// made once per change of that owner's orders, so the merged list and its state
// options cost no work per order on the next change of another owner.
struct OwnerOrders
{
    std::vector<TaggedOrder> orders;
    std::vector<qint64> issued; // instantKey of each order's issue date
    std::vector<QString> states; // distinct
};
using OwnerOrdersRef = std::shared_ptr<const OwnerOrders>;
[[nodiscard]] OwnerOrdersRef ownerOrders(const records::EVECharacter &owner,
                                         const std::vector<records::EVEMarketOrder> &orders);

// Orders of owners' lists, which whoever holds these keeps: a list of tens of thousands
// of orders is merged and filtered without copying one.
using OrderRefs = std::vector<const TaggedOrder *>;

// The owners' orders in one list, later issue first; ties keep the owners' order, then each owner's.
[[nodiscard]] OrderRefs mergedOrders(const std::vector<OwnerOrdersRef> &owners);

using OrdersByOwner = QHash<qint64, std::vector<records::EVEMarketOrder>>;

// The owners' orders (corporation entries find none there), then each included
// corporation's orders under its owner entry; later issue first, stable.
[[nodiscard]] std::vector<TaggedOrder> allOrders(const std::vector<records::EVECharacter> &owners,
                                                 const OrdersByOwner &marketOrders,
                                                 const std::vector<records::EVECorporation> &corporations,
                                                 const OrdersByOwner &corpMarketOrders);


// "All", then the state names of the owner-filtered orders.
[[nodiscard]] QStringList availableStates(const std::vector<TaggedOrder> &ownerFiltered);
// The same from the owners' own lists: 0 takes every owner's states, any other id that owner's.
[[nodiscard]] QStringList availableStates(const std::vector<OwnerOrdersRef> &owners, qint64 ownerFilter);

struct OrderFilter
{
    views::orders::OrderSide side = views::orders::OrderSide::All;
    QString state = AllOption;
    QString search;
};

// Side, state, then the search (lower-cased, not trimmed) in the type, location,
// region and owner names.
[[nodiscard]] bool orderMatches(const TaggedOrder &pair, const OrderFilter &filter, const QString &lowerQuery);
// The merged orders of `ownerFilter` (0: every owner's) that match `filter`.
[[nodiscard]] OrderRefs filteredOrders(const OrderRefs &merged, qint64 ownerFilter, const OrderFilter &filter);

enum class OrdersContent { List, NoOrders, NoResults };
[[nodiscard]] OrdersContent ordersContent(bool anyShown, bool loading, bool anyOrder);

} // namespace global

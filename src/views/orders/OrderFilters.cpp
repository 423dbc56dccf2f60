/*
 * Turns market orders and the three filter values into what the order screens show. It gives side
 * titles and their reverse lookup, the sorted state choices, the filtered list, the start-up state
 * filter and the count text. Each function reads only its arguments.
 */
#include "views/orders/OrderFilters.h"

#include <algorithm>

#include "common/NumberText.h"

namespace views::orders {

QString orderSideTitle(OrderSide side)
{
    switch (side) {
    case OrderSide::All:
        return QStringLiteral("All");
    case OrderSide::Sell:
        return QStringLiteral("Sell");
    case OrderSide::Buy:
        return QStringLiteral("Buy");
    }
    // Reached only for a value outside the three enumerators, and yields an empty title.
    return {};
}

std::optional<OrderSide> orderSideFromText(const QString &text)
{
    for (const OrderSide side : AllOrderSides)
        if (orderSideTitle(side) == text)
            return side;
    return std::nullopt;
}

QStringList stateOptions(const std::vector<records::EVEMarketOrder> &orders)
{
    QStringList names;
    for (const auto &order : orders)
        names << order.stateDisplayName();
    // std::unique drops only adjacent equals, so the sort must come first. Example: Expired,
    // Active, Expired becomes All, Active, Expired.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    names.prepend(AllStates);
    return names;
}

QString stateTitle(const QString &stateFilter)
{
    return stateFilter == AllStates ? QStringLiteral("All States") : stateFilter;
}

std::vector<records::EVEMarketOrder> filterOrders(const std::vector<records::EVEMarketOrder> &orders, OrderSide side,
                                                  const QString &stateFilter, const QString &search)
{
    // Lower-cased once for every order. An empty query matches all orders, leaving only the side
    // and state tests.
    const QString query = search.toLower();
    std::vector<records::EVEMarketOrder> kept;
    for (const auto &order : orders) {
        if ((side == OrderSide::Sell && order.isBuyOrder) || (side == OrderSide::Buy && !order.isBuyOrder))
            continue;
        if (stateFilter != AllStates && order.stateDisplayName() != stateFilter)
            continue;
        if (!query.isEmpty() && !order.typeName.toLower().contains(query)
            && !order.locationName.toLower().contains(query) && !order.regionName.toLower().contains(query))
            continue;
        kept.push_back(order);
    }
    return kept;
}

QString startupStateFilter(const std::vector<records::EVEMarketOrder> &orders, const QString &stateFilter)
{
    // Tests the raw state field against "active", while the filter it returns is later matched
    // against display names in filterOrders.
    const bool anyActive = std::any_of(orders.begin(), orders.end(),
                                       [](const auto &order) { return order.state == QLatin1String("active"); });
    return stateFilter == AllStates && anyActive ? QStringLiteral("Active") : stateFilter;
}

QString orderCountText(std::size_t count)
{
    return common::formatNumber(static_cast<qint64>(count)) + QStringLiteral(" orders");
}

} // namespace views::orders

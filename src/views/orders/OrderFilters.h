#pragma once

#include <array>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "records/MarketOrderRecords.h"

// The filters of the market order lists, shared by the character, corporation and
// global order screens: the side, the state by its display name and the search. No
// widgets.
namespace views::orders {

enum class OrderSide { All, Sell, Buy };
inline constexpr std::array<OrderSide, 3> AllOrderSides{OrderSide::All, OrderSide::Sell, OrderSide::Buy};
// "All", "Sell", "Buy": the segment and chip titles.
[[nodiscard]] QString orderSideTitle(OrderSide side);
// Exact and case-sensitive.
[[nodiscard]] std::optional<OrderSide> orderSideFromText(const QString &text);

// The state filter's value that filters nothing.
inline const QString AllStates = QStringLiteral("All");

// "All", then every distinct state display name of the given orders, sorted.
[[nodiscard]] QStringList stateOptions(const std::vector<records::EVEMarketOrder> &orders);
// "All States" for "All", else the state filter itself (kept even when no order has
// that state any more).
[[nodiscard]] QString stateTitle(const QString &stateFilter);

// The orders that pass the side, the state and the search (lower-cased, not trimmed:
// type, location or region), in their stored order.
[[nodiscard]] std::vector<records::EVEMarketOrder> filterOrders(const std::vector<records::EVEMarketOrder> &orders,
                                                                OrderSide side, const QString &stateFilter,
                                                                const QString &search);

// What the state filter becomes when the tab comes on screen: "Active" while it
// stands at "All" and some order is active, else unchanged.
[[nodiscard]] QString startupStateFilter(const std::vector<records::EVEMarketOrder> &orders,
                                         const QString &stateFilter);

// "<n> orders", n grouped.
[[nodiscard]] QString orderCountText(std::size_t count);

} // namespace views::orders

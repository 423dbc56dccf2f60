#pragma once

#include <memory>

#include "records/CharacterRecords.h"
#include "records/MarketOrderRecords.h"

namespace views::orders {

// One row of a market-order list: the order and, in a list of several owners, its owner.
struct MarketOrderListRow
{
    records::EVEMarketOrder order;
    // Shared by all the owner's rows; none in a list of one owner's orders.
    std::shared_ptr<const records::EVECharacter> owner;
};

} // namespace views::orders

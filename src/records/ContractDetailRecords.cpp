/*
 * Formats a bid's amount and hashes contract items and bids over the same fields that their
 * defaulted `==` compares.
 */
#include "records/ContractDetailRecords.h"

#include "common/NumberText.h"

namespace records {

QString EVEContractBid::formattedAmount() const
{
    return common::formatNumber(amount, 2) + QStringLiteral(" ISK");
}

size_t qHash(const EVEContractItem &item, size_t seed) noexcept
{
    return qHashMulti(seed, item.recordID, item.typeID, item.typeName, item.groupName, item.quantity,
                      item.isBlueprintCopy, item.isIncluded);
}

size_t qHash(const EVEContractBid &bid, size_t seed) noexcept
{
    // The bid date is hashed by its milliseconds since the epoch, so two dates that compare equal
    // hash alike.
    return qHashMulti(seed, bid.bidID, bid.bidderID, bid.bidderName, bid.amount, bid.dateBid.toMSecsSinceEpoch());
}

} // namespace records

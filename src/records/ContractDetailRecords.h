#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QString>

namespace records {

// One item line of a contract, loaded when its detail sheet opens; never stored.
struct EVEContractItem
{
    qint64 recordID = 0;
    qint64 typeID = 0;
    QString typeName;
    QString groupName;
    qint64 quantity = 0;
    bool isBlueprintCopy = false;
    bool isIncluded = false; // which side of the exchange the item is on

    friend bool operator==(const EVEContractItem &, const EVEContractItem &) = default;
};

// One bid on an auction, loaded when its detail sheet opens; never stored.
struct EVEContractBid
{
    qint64 bidID = 0;
    qint64 bidderID = 0;
    QString bidderName;
    double amount = 0;
    QDateTime dateBid;

    friend bool operator==(const EVEContractBid &, const EVEContractBid &) = default;

    // "1,234.50 ISK": grouped, two fraction digits, no special case for zero.
    [[nodiscard]] QString formattedAmount() const;
};

[[nodiscard]] size_t qHash(const EVEContractItem &item, size_t seed = 0) noexcept;
[[nodiscard]] size_t qHash(const EVEContractBid &bid, size_t seed = 0) noexcept;

} // namespace records

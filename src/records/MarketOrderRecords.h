#pragma once

#include <array>
#include <optional>
#include <string>

#include <QDateTime>
#include <QString>
#include <QStringView>

#include "common/StrictJson.h"

class QLocale;

namespace records {

// One order on the game's market, of a character or a corporation; identified by
// `id`. The texts follow the user's locale on every call; the overloads with a
// QLocale (and a time) serve tests.
//
// JSON ("marketOrders" and "corpOrders" snapshots, lists of orders):
// `EVEMarketOrder::fromJson(json, path)` throws common::json::JsonError when any of
// the 14 keys is missing or mistyped (`path` prefixes the error text); the free
// `toJson` writes all 14, `issued` as seconds since 2001-01-01 00:00:00 UTC. Unknown
// keys are ignored.
struct EVEMarketOrder
{
    enum class StateColor { Green, Orange, Secondary }; // Secondary: the dimmed text colour

    // The JSON keys, in field order; each case is spelled as its key.
    enum class CodingKey {
        id,
        typeID,
        typeName,
        locationID,
        locationName,
        regionName,
        volumeTotal,
        volumeRemain,
        price,
        isBuyOrder,
        state,
        issued,
        duration,
        range,
    };
    static constexpr std::array<CodingKey, 14> codingKeys{
        CodingKey::id,           CodingKey::typeID,      CodingKey::typeName,     CodingKey::locationID,
        CodingKey::locationName, CodingKey::regionName,  CodingKey::volumeTotal,  CodingKey::volumeRemain,
        CodingKey::price,        CodingKey::isBuyOrder,  CodingKey::state,        CodingKey::issued,
        CodingKey::duration,     CodingKey::range,
    };
    [[nodiscard]] static const char *codingKeyText(CodingKey key);
    // Exact and case-sensitive; any other text is no key.
    [[nodiscard]] static std::optional<CodingKey> codingKeyFromText(QStringView text);

    qint64 id = 0;
    qint64 typeID = 0;
    QString typeName;
    qint64 locationID = 0;
    QString locationName;
    QString regionName;
    qint64 volumeTotal = 0;
    qint64 volumeRemain = 0;
    double price = 0; // ISK per unit
    bool isBuyOrder = false;
    QString state; // "active" for an open order, else the API's word ("cancelled", "expired", ...)
    QDateTime issued;
    qint64 duration = 0; // whole days from `issued`
    QString range;       // the API's word, kept verbatim

    // `issued` plus `duration` days of 86,400 seconds each, no calendar arithmetic.
    [[nodiscard]] QDateTime expiry() const;

    // "Active", "Cancelled", "Expired", or any other state with each word capitalized.
    [[nodiscard]] QString stateDisplayName() const;
    [[nodiscard]] StateColor stateColor() const;

    // "2.50 ISK": the unit price with exactly two decimals.
    [[nodiscard]] QString formattedPrice() const;
    [[nodiscard]] QString formattedPrice(const QLocale &locale) const;
    // "0 / 10": open units first; one number while nothing has been traded.
    [[nodiscard]] QString formattedVolume() const;
    [[nodiscard]] QString formattedVolume(const QLocale &locale) const;
    // The value of the units still open, not of the whole order.
    [[nodiscard]] QString formattedTotal() const;
    [[nodiscard]] QString formattedTotal(const QLocale &locale) const;
    // The abbreviated expiry date while it lies strictly ahead of `now`, else "Expired".
    [[nodiscard]] QString expiryText() const;
    [[nodiscard]] QString expiryText(const QDateTime &now, const QLocale &locale) const;

    [[nodiscard]] static EVEMarketOrder fromJson(const common::json::Json &json, const std::string &path = {});
};
[[nodiscard]] common::json::Json toJson(const EVEMarketOrder &order);

} // namespace records

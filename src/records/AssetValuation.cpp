/*
 * Prices owned items against a type-to-price table and holds the capital hulls whose price the
 * user may set by hand. `itemValue` decides one item's worth and `assetValue` adds those worths
 * up, counting a refused item as zero. The hull list is built once and handed out by reference,
 * and `capitalPriceKey` names the setting that holds each hull's price.
 */
#include "records/AssetValuation.h"

#include <cmath>

namespace records {

std::optional<double> itemValue(const EVEAsset &asset, const QHash<qint64, double> &prices)
{
    if (asset.isBlueprintCopy.value_or(false))
        return std::nullopt;
    const auto price = prices.constFind(asset.typeID);
    // `!(x > 0)` also turns away a price that is not a number.
    if (price == prices.cend() || !(*price > 0) || !std::isfinite(*price))
        return std::nullopt;
    // The quantity is widened to double before multiplying: a price of 2.5 with quantity 4 gives
    // 10.
    return *price * static_cast<double>(asset.quantity);
}

double assetValue(const std::vector<EVEAsset> &assets, const QHash<qint64, double> &prices)
{
    double total = 0;
    for (const auto &asset : assets)
        total += itemValue(asset, prices).value_or(0);
    return total;
}

const std::vector<CapitalHullClass> &capitalHullClasses()
{
    // A function-local static is built on the first call and reused after that, so every caller
    // reads the same list in the same order.
    static const std::vector<CapitalHullClass> classes{
        {QStringLiteral("Titans"),
         {QStringLiteral("Avatar"), QStringLiteral("Erebus"), QStringLiteral("Ragnarok"), QStringLiteral("Leviathan"),
          QStringLiteral("Komodo"), QStringLiteral("Molok"), QStringLiteral("Azariel"), QStringLiteral("Vanquisher")}},
        {QStringLiteral("Supercarriers"),
         {QStringLiteral("Aeon"), QStringLiteral("Nyx"), QStringLiteral("Hel"), QStringLiteral("Wyvern"),
          QStringLiteral("Revenant"), QStringLiteral("Vendetta")}},
    };
    return classes;
}

QString capitalPriceKey(const QString &hullName)
{
    return QStringLiteral("customCapitalPrice_") + hullName;
}

} // namespace records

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
    return *price * static_cast<double>(asset.quantity);
}

double assetValue(const std::vector<EVEAsset> &assets, const QHash<qint64, double> &prices)
{
    double total = 0;
    for (const auto &asset : assets)
        total += itemValue(asset, prices).value_or(0);
    return total;
}

} // namespace records

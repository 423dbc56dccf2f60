#include "records/AssetValuation.h"

#include <cmath>

namespace records {

double assetValue(const std::vector<EVEAsset> &assets, const QHash<qint64, double> &prices)
{
    double total = 0;
    for (const auto &asset : assets) {
        if (asset.isBlueprintCopy.value_or(false))
            continue;
        const auto price = prices.constFind(asset.typeID);
        // `!(x > 0)` also turns away a price that is not a number.
        if (price == prices.cend() || !(*price > 0) || !std::isfinite(*price))
            continue;
        total += *price * static_cast<double>(asset.quantity);
    }
    return total;
}

} // namespace records

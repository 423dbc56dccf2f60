#pragma once

#include <optional>
#include <vector>

#include <QHash>

#include "records/AssetRecords.h"

namespace records {

// The market value of a list of owned items, the one rule every screen and the
// wealth history share: a blueprint copy is worth nothing on the market (its type's
// price is the original's), and a type without a positive price adds nothing, so
// a bad price can never subtract. Containers and their contents count alike.
[[nodiscard]] double assetValue(const std::vector<EVEAsset> &assets, const QHash<qint64, double> &prices);

// One item under the same rule: none for a copy or a type without a positive price.
[[nodiscard]] std::optional<double> itemValue(const EVEAsset &asset, const QHash<qint64, double> &prices);

} // namespace records

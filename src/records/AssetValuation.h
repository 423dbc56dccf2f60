#pragma once

#include <optional>
#include <vector>

#include <QHash>
#include <QString>
#include <QStringList>

#include "records/AssetRecords.h"

namespace records {

// The market value of a list of owned items, the one rule every screen and the
// wealth history share: a blueprint copy is worth nothing on the market (its type's
// price is the original's), and a type without a positive price adds nothing, so
// a bad price can never subtract. Containers and their contents count alike.
[[nodiscard]] double assetValue(const std::vector<EVEAsset> &assets, const QHash<qint64, double> &prices);

// One item under the same rule: none for a copy or a type without a positive price.
[[nodiscard]] std::optional<double> itemValue(const EVEAsset &asset, const QHash<qint64, double> &prices);

// The hulls whose market price the user can replace by hand (a handful change hands
// a year, so the market's price says little), by class: titans, then supercarriers.
// The settings list them and the valuation prices read them from this one list.
struct CapitalHullClass
{
    QString title;
    QStringList hulls;
};
[[nodiscard]] const std::vector<CapitalHullClass> &capitalHullClasses();
// The setting that holds the user's price of a hull, in ISK; none, or 0 and less, for none.
[[nodiscard]] QString capitalPriceKey(const QString &hullName);

} // namespace records

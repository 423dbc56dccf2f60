#pragma once

#include <functional>
#include <optional>

#include <QHash>
#include <QString>

#include "records/AssetTree.h"
#include "views/kit/PaintedRow.h"

class QToolButton;

namespace views {

// The rows of the asset screens, as painted rows. Amounts are compact numbers without
// a currency; counts are grouped.

// "building.2", the location in semibold, then "<value> ·" when known and the region.
[[nodiscard]] PaintedRow locationHeaderRow(const QString &locationName, const QString &regionName,
                                           std::optional<double> totalValue);
// A tree row: indented 18 px per level, a chevron when the node can open.
[[nodiscard]] PaintedRow assetTreeRow(const records::AssetNode &node, int depth, std::optional<bool> isExpanded,
                                      const QHash<qint64, double> &prices);
// The same row for an item whose contents are counted elsewhere (none: not a holder).
[[nodiscard]] PaintedRow assetTreeRow(const records::EVEAsset &asset, std::optional<std::size_t> childCount, int depth,
                                      std::optional<bool> isExpanded, const QHash<qint64, double> &prices);
// A search result: location, the holder (parent's name, or the flag when the parent
// is unknown), and "Copy".
[[nodiscard]] PaintedRow flatAssetRow(const records::EVEAsset &asset, const std::optional<records::EVEAsset> &parent,
                                      const QHash<qint64, double> &prices);
// One centred secondary message row.
[[nodiscard]] PaintedRow messageRow(const QString &text);

// The station order of the asset screens as a filter: "Sort: " and the mode, its
// symbol, one item per mode. A choice, not a narrowing: a chip is never highlighted.
void setStationSortChoices(QToolButton *control, records::AssetStationSortMode mode,
                           const std::function<void(records::AssetStationSortMode)> &choose);

// The detail line of a tree node, with "·" only between shown parts.
[[nodiscard]] std::vector<TextPart> assetNodeDetail(const records::AssetNode &node);
[[nodiscard]] std::vector<TextPart> assetNodeDetail(const records::EVEAsset &asset, std::optional<std::size_t> childCount);

} // namespace views

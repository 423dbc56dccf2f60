#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include <QHash>
#include <QSet>
#include <QString>

#include "records/AssetRecords.h"

namespace records {

// An owned item with what is inside it. `children` absent means nothing is known to
// be inside, and only a node with children present can be opened.
//
// A server answer can nest items tens of thousands deep, so copying and destroying a
// node walk its tree without recursion.
struct AssetNode
{
    AssetNode() = default;
    explicit AssetNode(EVEAsset item, std::optional<std::vector<AssetNode>> contents = std::nullopt);
    AssetNode(const AssetNode &other);
    AssetNode(AssetNode &&other) noexcept;
    AssetNode &operator=(const AssetNode &other);
    AssetNode &operator=(AssetNode &&other) noexcept;
    ~AssetNode();

    EVEAsset asset;
    std::optional<std::vector<AssetNode>> children;
};

// One visible row of a partly opened tree. Points into the node list it was
// flattened from, which must outlive it unchanged.
struct FlatAssetRowData
{
    const AssetNode *node = nullptr;
    int depth = 0;
};

// Contents of each item, by the holding item's id.
using AssetChildrenMap = QHash<qint64, std::vector<EVEAsset>>;

// One location with the trees of its top-level items.
struct AssetLocationGroup
{
    QString location;
    QString region;
    std::vector<AssetNode> nodes;
};

enum class AssetStationSortMode { Alphabetical, ByValue };

[[nodiscard]] QString rawValue(AssetStationSortMode mode);
[[nodiscard]] std::optional<AssetStationSortMode> assetStationSortMode(const QString &raw);
[[nodiscard]] QString label(AssetStationSortMode mode);
[[nodiscard]] QString symbol(AssetStationSortMode mode);
inline constexpr AssetStationSortMode AllAssetStationSortModes[] = {AssetStationSortMode::Alphabetical,
                                                                    AssetStationSortMode::ByValue};

// The contents of every holder, in list order. An item ID that the list repeats (the
// API can deliver an item on two pages) keeps its first record only.
[[nodiscard]] AssetChildrenMap assetChildrenMap(const std::vector<EVEAsset> &assets);

// One node per input asset, in input order; each node's contents come from the map,
// sorted into child order, recursively. Parent links normally form a forest, and a
// corrupt list must not make the tree endless or explode:
// - an item that is (directly or through others) inside itself is shown once on the
//   path and not opened again;
// - an item ID stands once in the input list and once in each holder's contents, the
//   first record kept, and only under the first holder that claims it: repeated IDs
//   would otherwise copy a subtree into every place, doubling it at each level.
// An input item may still appear inside a holder of the same tree too (a corporation
// hangar item that sits in a container is listed in both places).
[[nodiscard]] std::vector<AssetNode> buildAssetNodes(const std::vector<EVEAsset> &assets,
                                                     const AssetChildrenMap &childrenMap);

// Location-flag order, then type name. Stable.
void sortAssetsByFlagOrder(std::vector<EVEAsset> &assets);
// Type name only. Stable.
void sortAssetsByTypeName(std::vector<EVEAsset> &assets);

// The display order of location groups, as indexes into `locations`: by name, or by
// total (larger first) and then name. Stable: equal keys keep their order.
[[nodiscard]] std::vector<std::size_t> locationOrderByName(const std::vector<QString> &locations);
[[nodiscard]] std::vector<std::size_t> locationOrderByTotal(const std::vector<QString> &locations,
                                                            const std::vector<double> &totals);

// Puts `items` into the order `order` gives (a permutation of its indexes).
template<typename T>
void applyOrder(std::vector<T> &items, const std::vector<std::size_t> &order)
{
    std::vector<T> sorted;
    sorted.reserve(items.size());
    for (const std::size_t i : order)
        sorted.push_back(std::move(items[i]));
    items = std::move(sorted);
}

// Location name ascending. Stable.
void sortLocationGroupsByName(std::vector<AssetLocationGroup> &groups);
// Larger total first (a location without a total counts 0), then location name. Stable.
void sortLocationGroupsByValue(std::vector<AssetLocationGroup> &groups, const QHash<QString, double> &totals);

// The depth-first rows of the nodes, descending into a node only when its children
// are present and its id is in `expanded`.
[[nodiscard]] std::vector<FlatAssetRowData> flattenNodes(const std::vector<AssetNode> &nodes,
                                                         const QSet<qint64> &expanded, int depth = 0);

} // namespace records

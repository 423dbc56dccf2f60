#include "records/AssetTree.h"

#include <algorithm>
#include <numeric>

#include "common/TextOrder.h"

namespace records {

namespace {

// Sorts by precomputed comparison keys: composing names inside the comparator would
// compose each one log n times.
template<typename T, typename Less>
void stableSortByIndex(std::vector<T> &items, Less less)
{
    std::vector<std::size_t> order(items.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), less);
    std::vector<T> sorted;
    sorted.reserve(items.size());
    for (const std::size_t i : order)
        sorted.push_back(std::move(items[i]));
    items = std::move(sorted);
}

std::vector<QString> typeNameKeys(const std::vector<EVEAsset> &assets)
{
    std::vector<QString> keys;
    keys.reserve(assets.size());
    for (const EVEAsset &a : assets)
        keys.push_back(common::textOrderKey(a.typeName));
    return keys;
}

void buildInto(std::vector<AssetNode> &out, const std::vector<EVEAsset> &assets, const AssetChildrenMap &map,
               QSet<qint64> &path)
{
    out.reserve(assets.size());
    for (const EVEAsset &asset : assets) {
        AssetNode node{asset, std::nullopt};
        const auto entry = map.constFind(asset.id);
        if (entry != map.cend() && !path.contains(asset.id)) {
            std::vector<EVEAsset> contents = *entry;
            sortAssetsByFlagOrder(contents);
            path.insert(asset.id);
            std::vector<AssetNode> children;
            buildInto(children, contents, map, path);
            path.remove(asset.id);
            node.children = std::move(children);
        }
        out.push_back(std::move(node));
    }
}

void flattenInto(std::vector<FlatAssetRowData> &rows, const std::vector<AssetNode> &nodes,
                 const QSet<qint64> &expanded, int depth)
{
    for (const AssetNode &node : nodes) {
        rows.push_back({&node, depth});
        if (node.children && expanded.contains(node.asset.id))
            flattenInto(rows, *node.children, expanded, depth + 1);
    }
}

} // namespace

QString rawValue(AssetStationSortMode mode)
{
    return mode == AssetStationSortMode::ByValue ? QStringLiteral("byValue") : QStringLiteral("alphabetical");
}

std::optional<AssetStationSortMode> assetStationSortMode(const QString &raw)
{
    for (const AssetStationSortMode mode : AllAssetStationSortModes) {
        if (raw == rawValue(mode))
            return mode;
    }
    return std::nullopt;
}

QString label(AssetStationSortMode mode)
{
    return mode == AssetStationSortMode::ByValue ? QStringLiteral("Most Value") : QStringLiteral("Alphabetical");
}

QString symbol(AssetStationSortMode mode)
{
    return mode == AssetStationSortMode::ByValue ? QStringLiteral("dollarsign.circle")
                                                 : QStringLiteral("textformat.abc");
}

std::vector<AssetNode> buildAssetNodes(const std::vector<EVEAsset> &assets, const AssetChildrenMap &childrenMap)
{
    std::vector<AssetNode> nodes;
    QSet<qint64> path;
    buildInto(nodes, assets, childrenMap, path);
    return nodes;
}

void sortAssetsByFlagOrder(std::vector<EVEAsset> &assets)
{
    if (assets.size() < 2)
        return;
    const std::vector<QString> keys = typeNameKeys(assets);
    std::vector<int> orders;
    orders.reserve(assets.size());
    for (const EVEAsset &a : assets)
        orders.push_back(a.locationFlagSortOrder());
    stableSortByIndex(assets, [&](std::size_t a, std::size_t b) {
        if (orders[a] != orders[b])
            return orders[a] < orders[b];
        return common::compareTextOrderKeys(keys[a], keys[b]) < 0;
    });
}

void sortAssetsByTypeName(std::vector<EVEAsset> &assets)
{
    if (assets.size() < 2)
        return;
    const std::vector<QString> keys = typeNameKeys(assets);
    stableSortByIndex(assets,
                      [&](std::size_t a, std::size_t b) { return common::compareTextOrderKeys(keys[a], keys[b]) < 0; });
}

void sortLocationGroupsByName(std::vector<AssetLocationGroup> &groups)
{
    std::vector<QString> keys;
    keys.reserve(groups.size());
    for (const AssetLocationGroup &g : groups)
        keys.push_back(common::textOrderKey(g.location));
    stableSortByIndex(groups,
                      [&](std::size_t a, std::size_t b) { return common::compareTextOrderKeys(keys[a], keys[b]) < 0; });
}

void sortLocationGroupsByValue(std::vector<AssetLocationGroup> &groups, const QHash<QString, double> &totals)
{
    std::vector<QString> keys;
    std::vector<double> values;
    keys.reserve(groups.size());
    values.reserve(groups.size());
    for (const AssetLocationGroup &g : groups) {
        keys.push_back(common::textOrderKey(g.location));
        values.push_back(totals.value(g.location, 0.0));
    }
    stableSortByIndex(groups, [&](std::size_t a, std::size_t b) {
        if (values[a] != values[b])
            return values[a] > values[b];
        return common::compareTextOrderKeys(keys[a], keys[b]) < 0;
    });
}

std::vector<FlatAssetRowData> flattenNodes(const std::vector<AssetNode> &nodes, const QSet<qint64> &expanded, int depth)
{
    std::vector<FlatAssetRowData> rows;
    flattenInto(rows, nodes, expanded, depth);
    return rows;
}

} // namespace records

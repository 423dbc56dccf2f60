#include "records/AssetTree.h"

#include <algorithm>
#include <numeric>

#include "common/TextOrder.h"

namespace records {

namespace {

// Sorts by precomputed comparison keys: composing names inside the comparator would
// compose each one log n times.
template<typename Less>
std::vector<std::size_t> stableOrder(std::size_t count, Less less)
{
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), less);
    return order;
}

template<typename T, typename Less>
void stableSortByIndex(std::vector<T> &items, Less less)
{
    applyOrder(items, stableOrder(items.size(), less));
}

std::vector<QString> orderKeys(const std::vector<QString> &texts)
{
    std::vector<QString> keys;
    keys.reserve(texts.size());
    for (const QString &text : texts)
        keys.push_back(common::textOrderKey(text));
    return keys;
}

std::vector<QString> typeNameKeys(const std::vector<EVEAsset> &assets)
{
    std::vector<QString> keys;
    keys.reserve(assets.size());
    for (const EVEAsset &a : assets)
        keys.push_back(common::textOrderKey(a.typeName));
    return keys;
}

// What one build has placed so far: the holders on the current path, and for each
// item ID placed inside a holder, that holder and the contents list it joined last
// (numbered per build), so a repeat in the same list or under another holder is left
// out while the same holder shown twice still shows its contents twice.
struct Placement
{
    qint64 holder = 0;
    std::size_t list = 0;
};

struct BuildState
{
    QSet<qint64> path;
    QHash<qint64, Placement> placed;
    std::size_t lists = 0;
};

// Whether this record takes a place in list `list` of `holder` (0: the input list).
bool takesPlace(BuildState &state, QSet<qint64> &topLevel, qint64 id, qint64 holder, std::size_t list)
{
    if (holder == 0) {
        if (topLevel.contains(id))
            return false;
        topLevel.insert(id);
        return true;
    }
    const auto claimed = state.placed.find(id);
    if (claimed == state.placed.end()) {
        state.placed.insert(id, {holder, list});
        return true;
    }
    if (claimed->holder != holder || claimed->list == list)
        return false;
    claimed->list = list;
    return true;
}

void buildInto(std::vector<AssetNode> &out, const std::vector<EVEAsset> &assets, qint64 holder,
               const AssetChildrenMap &map, BuildState &state)
{
    const std::size_t list = ++state.lists;
    QSet<qint64> topLevel;
    out.reserve(assets.size());
    for (const EVEAsset &asset : assets) {
        if (!takesPlace(state, topLevel, asset.id, holder, list))
            continue;
        AssetNode node{asset, std::nullopt};
        const auto entry = map.constFind(asset.id);
        if (entry != map.cend() && !state.path.contains(asset.id)) {
            std::vector<EVEAsset> contents = *entry;
            sortAssetsByFlagOrder(contents);
            state.path.insert(asset.id);
            std::vector<AssetNode> children;
            buildInto(children, contents, asset.id, map, state);
            state.path.remove(asset.id);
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

AssetChildrenMap assetChildrenMap(const std::vector<EVEAsset> &assets)
{
    AssetChildrenMap map;
    QSet<qint64> seen;
    seen.reserve(static_cast<qsizetype>(assets.size()));
    for (const EVEAsset &asset : assets) {
        if (seen.contains(asset.id))
            continue;
        seen.insert(asset.id);
        if (asset.parentItemID)
            map[*asset.parentItemID].push_back(asset);
    }
    return map;
}

std::vector<AssetNode> buildAssetNodes(const std::vector<EVEAsset> &assets, const AssetChildrenMap &childrenMap)
{
    std::vector<AssetNode> nodes;
    BuildState state;
    buildInto(nodes, assets, 0, childrenMap, state);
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

std::vector<std::size_t> locationOrderByName(const std::vector<QString> &locations)
{
    const std::vector<QString> keys = orderKeys(locations);
    return stableOrder(keys.size(),
                       [&](std::size_t a, std::size_t b) { return common::compareTextOrderKeys(keys[a], keys[b]) < 0; });
}

std::vector<std::size_t> locationOrderByTotal(const std::vector<QString> &locations, const std::vector<double> &totals)
{
    const std::vector<QString> keys = orderKeys(locations);
    return stableOrder(keys.size(), [&](std::size_t a, std::size_t b) {
        if (totals[a] != totals[b])
            return totals[a] > totals[b];
        return common::compareTextOrderKeys(keys[a], keys[b]) < 0;
    });
}

namespace {

std::vector<QString> locationsOf(const std::vector<AssetLocationGroup> &groups)
{
    std::vector<QString> locations;
    locations.reserve(groups.size());
    for (const AssetLocationGroup &g : groups)
        locations.push_back(g.location);
    return locations;
}

} // namespace

void sortLocationGroupsByName(std::vector<AssetLocationGroup> &groups)
{
    applyOrder(groups, locationOrderByName(locationsOf(groups)));
}

void sortLocationGroupsByValue(std::vector<AssetLocationGroup> &groups, const QHash<QString, double> &totals)
{
    std::vector<double> values;
    values.reserve(groups.size());
    for (const AssetLocationGroup &g : groups)
        values.push_back(totals.value(g.location, 0.0));
    applyOrder(groups, locationOrderByTotal(locationsOf(groups), values));
}

std::vector<FlatAssetRowData> flattenNodes(const std::vector<AssetNode> &nodes, const QSet<qint64> &expanded, int depth)
{
    std::vector<FlatAssetRowData> rows;
    flattenInto(rows, nodes, expanded, depth);
    return rows;
}

} // namespace records

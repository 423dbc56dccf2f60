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

// One contents list being placed: the work of one level of the tree. The levels on
// the stack stand for the holders on the current path, so a chain of any depth is
// built without recursion (a server answer can nest items far deeper than the stack).
struct Level
{
    const std::vector<EVEAsset> *input = nullptr; // the caller's list, at the top level only
    std::vector<EVEAsset> contents;               // a holder's contents, in child order
    qint64 holder = 0;
    std::size_t list = 0;
    std::size_t next = 0;
    QSet<qint64> topLevel;
    std::vector<AssetNode> nodes;

    [[nodiscard]] const std::vector<EVEAsset> &assets() const { return input ? *input : contents; }
};

std::vector<AssetNode> buildTree(const std::vector<EVEAsset> &assets, const AssetChildrenMap &map)
{
    BuildState state;
    std::vector<Level> levels;
    levels.push_back({&assets, {}, 0, ++state.lists, 0, {}, {}});
    levels.back().nodes.reserve(assets.size());
    while (true) {
        Level &level = levels.back();
        if (level.next == level.assets().size()) {
            if (levels.size() == 1)
                return std::move(level.nodes);
            std::vector<AssetNode> done = std::move(level.nodes);
            state.path.remove(level.holder);
            levels.pop_back();
            levels.back().nodes.back().children = std::move(done);
            continue;
        }
        const EVEAsset &asset = level.assets()[level.next++];
        if (!takesPlace(state, level.topLevel, asset.id, level.holder, level.list))
            continue;
        level.nodes.emplace_back(asset);
        const auto entry = map.constFind(asset.id);
        if (entry == map.cend() || state.path.contains(asset.id))
            continue;
        // The node just placed is filled when its level ends; `level` is not used past here.
        Level inner{nullptr, *entry, asset.id, ++state.lists, 0, {}, {}};
        sortAssetsByFlagOrder(inner.contents);
        inner.nodes.reserve(inner.contents.size());
        state.path.insert(asset.id);
        levels.push_back(std::move(inner));
    }
}

void flattenInto(std::vector<FlatAssetRowData> &rows, const std::vector<AssetNode> &nodes,
                 const QSet<qint64> &expanded, int depth)
{
    // Depth first without recursion, as the tree may be as deep as the list is long.
    struct Pending
    {
        const std::vector<AssetNode> *nodes;
        std::size_t next;
        int depth;
    };
    std::vector<Pending> pending{{&nodes, 0, depth}};
    while (!pending.empty()) {
        Pending &top = pending.back();
        if (top.next == top.nodes->size()) {
            pending.pop_back();
            continue;
        }
        const AssetNode &node = (*top.nodes)[top.next++];
        const int at = top.depth;
        rows.push_back({&node, at});
        if (node.children && expanded.contains(node.asset.id))
            pending.push_back({&*node.children, 0, at + 1});
    }
}

} // namespace

AssetNode::AssetNode(EVEAsset item, std::optional<std::vector<AssetNode>> contents)
    : asset(std::move(item))
    , children(std::move(contents))
{
}

AssetNode::AssetNode(const AssetNode &other)
    : asset(other.asset)
{
    // Each level's copies are made without their contents first, then filled in turn.
    std::vector<std::pair<const AssetNode *, AssetNode *>> pending{{&other, this}};
    while (!pending.empty()) {
        const auto [from, to] = pending.back();
        pending.pop_back();
        if (!from->children)
            continue;
        to->children.emplace();
        to->children->reserve(from->children->size());
        for (const AssetNode &child : *from->children)
            to->children->emplace_back(child.asset);
        // The copies' list is complete, so pointers into it stay valid.
        for (std::size_t i = 0; i < from->children->size(); ++i)
            pending.emplace_back(&(*from->children)[i], &(*to->children)[i]);
    }
}

AssetNode::AssetNode(AssetNode &&other) noexcept = default;

AssetNode &AssetNode::operator=(const AssetNode &other)
{
    if (this != &other)
        *this = AssetNode(other);
    return *this;
}

AssetNode &AssetNode::operator=(AssetNode &&other) noexcept
{
    if (this == &other)
        return *this;
    // `other` may lie inside this node's tree: take it before the old contents go.
    AssetNode taken(std::move(other.asset), std::move(other.children));
    other.children.reset();
    std::swap(asset, taken.asset);
    std::swap(children, taken.children);
    return *this;
}

AssetNode::~AssetNode()
{
    // Contents are taken out level by level before they are destroyed, so no
    // destructor below this one has anything left to descend into.
    if (!children)
        return;
    std::vector<AssetNode> pending = std::move(*children);
    children.reset();
    while (!pending.empty()) {
        std::optional<std::vector<AssetNode>> contents = std::move(pending.back().children);
        pending.back().children.reset();
        pending.pop_back();
        if (!contents)
            continue;
        for (AssetNode &child : *contents)
            pending.push_back(std::move(child));
    }
}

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
    return buildTree(assets, childrenMap);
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

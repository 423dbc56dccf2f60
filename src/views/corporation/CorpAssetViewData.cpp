/*
 * Works out once, from one stored asset list, everything the corporation assets screen picks from:
 * an index by item ID that keeps each ID's first record, per-location division blocks of item
 * trees in type-name order, the region, division and container options, and the search order by
 * type name. The constructor builds all of it. locationGroups and searchResults then only filter
 * those structures. locationGroups also builds and caches a chosen container's tree in a mutable
 * map, so the groups it hands out point into this object. Free helpers normalize the raw list,
 * name hangar divisions and total the list's value at given prices.
 */
#include "views/corporation/CorpAssetViewData.h"

#include <algorithm>
#include <map>

#include <QSet>

#include "common/StrictNumber.h"
#include "common/TextOrder.h"

namespace views {

namespace {

// The "no filter" option: filters compare against it, and sortedDistinct puts it first in every
// option list.
const QString All = QStringLiteral("All");
// Flags that start with this prefix are corporation hangar divisions; the rest of the flag is read
// as the division number.
const QString HangarPrefix = QStringLiteral("CorpSAG");

// A holder is offered in the container filter only when its type's group name holds "Container"; a
// type with no known group gives empty text and fails.
bool isContainerGroup(const QString &group)
{
    return group.contains(QLatin1String("Container"));
}

// A hangar item heads a tree even if it still carries a parent ID, so unnormalized input still
// puts hangar items at the top; any other item heads only when it has no parent and is not an
// office.
bool headsTheTree(const records::EVEAsset &asset)
{
    return asset.locationFlag.startsWith(HangarPrefix)
           || (!asset.parentItemID && asset.locationFlag != QLatin1String("OfficeFolder"));
}

// Gives "All" followed by the distinct texts in sorted order; an empty input gives just {"All"}.
QStringList sortedDistinct(const std::vector<QString> &texts)
{
    QStringList out{All};
    for (QString &text : common::sortedDistinctTexts(texts))
        out.append(std::move(text));
    return out;
}

std::vector<QString> locationsOf(const std::vector<CorpLocationGroup> &groups)
{
    std::vector<QString> locations;
    locations.reserve(groups.size());
    for (const CorpLocationGroup &group : groups)
        locations.push_back(group.location);
    return locations;
}

} // namespace

// One division block of a location: the trees of all its items in type-name order,
// each with its place in the stored list (the group's region is its first item's).
struct CorpAssetViewData::Block
{
    QString label;
    std::vector<records::AssetNode> nodes;
    // Parallel to nodes: the index in the stored list of each node's head record, used by
    // locationGroups to pick a group's region.
    std::vector<std::size_t> positions;
};

struct CorpAssetViewData::Location
{
    QString name;
    std::vector<Block> blocks; // in label order
};

// The remaining records keep their order, and only hangar items lose their parent; other items
// keep theirs.
std::vector<records::EVEAsset> normalizeCorpAssets(const std::vector<records::EVEAsset> &assets)
{
    std::vector<records::EVEAsset> normalized;
    normalized.reserve(assets.size());
    for (const records::EVEAsset &asset : assets) {
        if (asset.locationFlag == QLatin1String("OfficeFolder"))
            continue;
        normalized.push_back(asset);
        if (asset.locationFlag.startsWith(HangarPrefix))
            normalized.back().parentItemID.reset();
    }
    return normalized;
}

void sortContainerOptionsByLabel(std::vector<CorpContainerOption> &options)
{
    // Labels are gathered into a parallel vector so that the location-name ordering can yield a
    // permutation, which is then applied to the options in place.
    std::vector<QString> labels;
    labels.reserve(options.size());
    for (const CorpContainerOption &option : options)
        labels.push_back(option.label);
    // Labels order like location names.
    records::applyOrder(options, records::locationOrderByName(labels));
}

void sortLocationGroupsByName(std::vector<CorpLocationGroup> &groups)
{
    records::applyOrder(groups, records::locationOrderByName(locationsOf(groups)));
}

void sortLocationGroupsByTotal(std::vector<CorpLocationGroup> &groups)
{
    // Totals are gathered in step with the names, so the permutation from locationOrderByTotal
    // lines up with the groups.
    std::vector<double> totals;
    totals.reserve(groups.size());
    for (const CorpLocationGroup &group : groups)
        totals.push_back(group.total);
    records::applyOrder(groups, records::locationOrderByTotal(locationsOf(groups), totals));
}

// For example "CorpSAG3" gives division 3, then the hangar's own name for 3 if one is known, else
// "Division 3"; "CorpSAG" or "CorpSAGx" comes back unchanged.
QString hangarDivisionName(const QString &flag, const QHash<qint64, QString> &hangarNames)
{
    if (!flag.startsWith(HangarPrefix))
        return flag;
    const QStringView suffix = QStringView(flag).mid(HangarPrefix.size());
    // Digits only: no sign, no blanks.
    const std::optional<qint64> division = suffix.isEmpty() || !suffix.front().isDigit() ? std::nullopt : common::parseStrictInt64(suffix);
    if (!division)
        return flag;
    return hangarNames.value(*division, QStringLiteral("Division %1").arg(*division));
}

QString divisionLabel(const records::EVEAsset &asset, const QHash<qint64, QString> &hangarNames)
{
    if (asset.locationFlag.startsWith(HangarPrefix))
        return hangarDivisionName(asset.locationFlag, hangarNames);
    return asset.locationFlagDisplayName();
}

// Only types with a positive price count; a missing price reads as 0 and adds nothing, and a
// record with no copy flag is counted.
double corpAssetsValue(const std::vector<records::EVEAsset> &assets, const QHash<qint64, double> &prices)
{
    double total = 0;
    for (const records::EVEAsset &asset : assets) {
        if (asset.isBlueprintCopy.value_or(false))
            continue;
        const double price = prices.value(asset.typeID, 0);
        if (price > 0)
            total += price * static_cast<double>(asset.quantity);
    }
    return total;
}

// Members initialize in declaration order, so m_children and m_totalValue read m_assets and
// m_prices after those have been moved in.
CorpAssetViewData::CorpAssetViewData(std::vector<records::EVEAsset> assets, QHash<qint64, QString> hangarNames,
                                     QHash<qint64, double> prices, TypeGroups typeGroups)
    : m_assets(std::move(assets))
    , m_hangarNames(std::move(hangarNames))
    , m_prices(std::move(prices))
    , m_children(records::assetChildrenMap(m_assets))
    , m_totalValue(corpAssetsValue(m_assets, m_prices))
{
    // The first record of each ID wins. Later repeats go into neither the index nor the search
    // list. The pointers stay valid because m_assets is never resized after this point.
    m_byID.reserve(static_cast<qsizetype>(m_assets.size()));
    std::vector<const records::EVEAsset *> distinct;
    distinct.reserve(m_assets.size());
    for (const records::EVEAsset &asset : m_assets) {
        if (m_byID.contains(asset.id))
            continue;
        m_byID.insert(asset.id, &asset);
        distinct.push_back(&asset);
    }

    // The items that head the tree, by location and division label, in list order.
    struct Heads
    {
        std::vector<QString> labels;
        QHash<QString, std::vector<std::size_t>> byLabel;
    };
    std::vector<QString> locationNames;
    QHash<QString, Heads> heads;
    std::vector<QString> regions;
    std::vector<QString> labels;
    // The pointer check skips repeated IDs, so each item heads at most one block. Locations and
    // labels are recorded in first-seen order; labels are sorted below, and locations are sorted
    // only when groups are handed out.
    for (std::size_t i = 0; i < m_assets.size(); ++i) {
        const records::EVEAsset &asset = m_assets[i];
        if (!headsTheTree(asset) || m_byID.value(asset.id) != &asset)
            continue;
        QString label = divisionLabel(asset);
        auto location = heads.find(asset.locationName);
        if (location == heads.end()) {
            locationNames.push_back(asset.locationName);
            location = heads.insert(asset.locationName, {});
        }
        auto block = location->byLabel.find(label);
        if (block == location->byLabel.end()) {
            location->labels.push_back(label);
            block = location->byLabel.insert(label, {});
        }
        block->push_back(i);
        // Gathered once per head, repeats included; sortedDistinct removes the duplicates.
        regions.push_back(asset.regionName);
        labels.push_back(std::move(label));
    }
    m_regionOptions = sortedDistinct(regions);
    m_divisionOptions = sortedDistinct(labels);

    m_locations.reserve(locationNames.size());
    for (const QString &name : locationNames) {
        const Heads &location = heads[name];
        Location built{name, {}};
        // Each block copies its heads, so clearing the parent leaves the stored records untouched.
        for (const std::size_t b : records::locationOrderByName(location.labels)) {
            const QString &label = location.labels[b];
            QHash<qint64, std::size_t> positions;
            std::vector<records::EVEAsset> items;
            for (const std::size_t i : location.byLabel[label]) {
                items.push_back(m_assets[i]);
                // Hangar contents lose their office: they head the tree themselves.
                items.back().parentItemID.reset();
                // Maps ID to stored index, so each node can still find its place in the stored
                // list once the copies are sorted by type name.
                positions.insert(m_assets[i].id, i);
            }
            records::sortAssetsByTypeName(items);
            Block block{label, records::buildAssetNodes(items, m_children), {}};
            block.positions.reserve(block.nodes.size());
            for (const records::AssetNode &node : block.nodes)
                block.positions.push_back(positions.value(node.asset.id));
            built.blocks.push_back(std::move(block));
        }
        m_locations.push_back(std::move(built));
    }

    // Holders in ID order first, so equal labels keep one order from load to load.
    std::map<qint64, CorpContainerOption> byHolder;
    // Only holders that have contents are keys here. A key with no indexed record is skipped. The
    // label is the custom name, else the type name, then " - " and the location.
    for (auto it = m_children.cbegin(); it != m_children.cend(); ++it) {
        const records::EVEAsset *holder = asset(it.key());
        if (!holder || !isContainerGroup(typeGroups.value(holder->typeID)))
            continue;
        byHolder[it.key()] = {it.key(), holder->customName.value_or(holder->typeName) + QStringLiteral(" - ") + holder->locationName};
    }
    for (auto &[id, option] : byHolder)
        m_containerOptions.push_back(std::move(option));
    // The label sort is stable, so holders with equal labels stay in ID order.
    sortContainerOptionsByLabel(m_containerOptions);

    // The search's order is worked out with the rest, on the worker that builds a
    // large list, so no keystroke sorts a hundred thousand names. Type names order
    // like location names.
    std::vector<QString> typeNames;
    typeNames.reserve(distinct.size());
    for (const records::EVEAsset *item : distinct)
        typeNames.push_back(item->typeName);
    m_byTypeName.reserve(distinct.size());
    // m_byTypeName holds one pointer per distinct ID.
    for (const std::size_t i : records::locationOrderByName(typeNames))
        m_byTypeName.push_back(distinct[i]);
}

CorpAssetViewData::~CorpAssetViewData() = default;

const records::EVEAsset *CorpAssetViewData::asset(qint64 id) const
{
    return m_byID.value(id, nullptr);
}

QString CorpAssetViewData::divisionLabel(const records::EVEAsset &asset) const
{
    return views::divisionLabel(asset, m_hangarNames);
}

// A location counts for a region when any head item in any of its blocks lies there; nested
// contents are not checked.
QStringList CorpAssetViewData::stationOptions(const QString &region) const
{
    std::vector<QString> stations;
    for (const Location &location : m_locations) {
        const bool inRegion = region == All || std::any_of(location.blocks.cbegin(), location.blocks.cend(), [&](const Block &block) {
                                  return std::any_of(block.nodes.cbegin(), block.nodes.cend(), [&](const records::AssetNode &node) {
                                      return node.asset.regionName == region;
                                  });
                              });
        if (inRegion)
            stations.push_back(location.name);
    }
    return sortedDistinct(stations);
}

// 0 means no container chosen; an ID that is not among the options also falls back to the "All
// Containers" label.
QString CorpAssetViewData::containerFilterLabel(qint64 container) const
{
    if (container != 0)
        for (const CorpContainerOption &option : m_containerOptions)
            if (option.id == container)
                return option.label;
    return QStringLiteral("All Containers");
}

std::vector<CorpLocationGroup> CorpAssetViewData::locationGroups(const CorpAssetFilters &filters) const
{
    // A chosen container that exists overrides the region, station, division and sort filters. An
    // unknown ID falls through to the normal grouping.
    if (filters.container != 0) {
        if (const records::EVEAsset *container = asset(filters.container)) {
            auto tree = m_containerTrees.find(container->id);
            // The contents are sorted by flag and built into a tree once, then reused, so later
            // calls point into the same nodes.
            if (tree == m_containerTrees.end()) {
                std::vector<records::EVEAsset> contents = m_children.value(container->id);
                records::sortAssetsByFlagOrder(contents);
                tree = m_containerTrees.insert(container->id, records::buildAssetNodes(contents, m_children));
            }
            CorpHangarGroup block{QString(), {}};
            for (const records::AssetNode &node : *tree)
                block.nodes.push_back(&node);
            // One group: the holder's name stands as the location, its location name in the region
            // field, a total of 0, and one block with no heading.
            return {CorpLocationGroup{container->customName.value_or(container->typeName), container->locationName, 0,
                                      {std::move(block)}}};
        }
    }

    // Recomputed on every call by the corpAssetsValue rule, over every stored record, whatever the
    // region and division filters.
    QHash<QString, double> totals;
    for (const records::EVEAsset &asset : m_assets)
        if (!asset.isBlueprintCopy.value_or(false))
            if (const double price = m_prices.value(asset.typeID, 0); price > 0)
                totals[asset.locationName] += price * static_cast<double>(asset.quantity);

    std::vector<CorpLocationGroup> groups;
    for (const Location &location : m_locations) {
        if (filters.station != All && location.name != filters.station)
            continue;
        CorpLocationGroup group{location.name, QString(), totals.value(location.name), {}};
        // Starts past every stored index. The shown head with the smallest stored position sets
        // the region: with heads at positions 7 and 2, the region is that of the item at 2.
        std::size_t first = m_assets.size();
        for (const Block &block : location.blocks) {
            if (filters.division != All && block.label != filters.division)
                continue;
            CorpHangarGroup shown{block.label, {}};
            for (std::size_t n = 0; n < block.nodes.size(); ++n) {
                const records::AssetNode &node = block.nodes[n];
                if (filters.region != All && node.asset.regionName != filters.region)
                    continue;
                shown.nodes.push_back(&node);
                if (block.positions[n] < first) {
                    first = block.positions[n];
                    group.region = node.asset.regionName;
                }
            }
            // Blocks with no shown node are dropped, and so are locations left with no block.
            if (!shown.nodes.empty())
                group.divisions.push_back(std::move(shown));
        }
        if (!group.divisions.empty())
            groups.push_back(std::move(group));
    }
    if (filters.sort == records::AssetStationSortMode::ByValue)
        sortLocationGroupsByTotal(groups);
    else
        sortLocationGroupsByName(groups);
    return groups;
}

std::vector<const records::EVEAsset *> CorpAssetViewData::searchResults(const QString &search,
                                                                       const std::vector<const records::EVEAsset *> *narrowing) const
{
    std::vector<const records::EVEAsset *> found;
    // An empty search finds nothing rather than everything.
    if (search.isEmpty())
        return found;
    // With a narrowing list, only those items are scanned, in their order. Matching is
    // case-insensitive on the type name or the custom name.
    for (const records::EVEAsset *asset : narrowing ? *narrowing : m_byTypeName)
        if (asset->typeName.contains(search, Qt::CaseInsensitive)
            || (asset->customName && asset->customName->contains(search, Qt::CaseInsensitive)))
            found.push_back(asset);
    return found;
}

} // namespace views

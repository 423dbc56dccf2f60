/*
 * Derives the asset browser's lists from AssetSources, treating any null pointer as empty.
 * rebuildAll fills the item index and contents map, the container and region choices, then calls
 * regroup; regroup filters top-level items by region and station or shows one container, builds
 * location groups with their trees, sums location values, orders groups, then rebuilds the visible
 * rows and the search. regroup and performSearch read the index and contents map of the last
 * rebuildAll, so rebuildAll must run first after the sources change. toggleExpanded only
 * reflattens rows.
 */
#include "views/assets/AssetBrowserModel.h"

#include <algorithm>

#include "common/TextOrder.h"

namespace views {

using records::AssetChildrenMap;
using records::AssetLocationGroup;
using records::EVEAsset;

namespace {

const std::vector<EVEAsset> &assetsOf(const AssetSources &sources)
{
    // A null asset pointer yields a shared empty list, so callers just iterate nothing.
    static const std::vector<EVEAsset> none;
    return sources.assets ? *sources.assets : none;
}

QString groupOf(const AssetSources &sources, qint64 typeID)
{
    // Without type info, or for an unknown type, the group is empty and so never counts as a
    // container.
    if (!sources.typeInfo)
        return {};
    const auto found = sources.typeInfo->constFind(typeID);
    return found == sources.typeInfo->cend() ? QString() : found->group;
}

} // namespace

bool AssetBrowserModel::isContainerGroup(const QString &group)
{
    // Any group whose name contains "Container" (case-sensitive) qualifies.
    return group.contains(QLatin1String("Container"));
}

bool AssetBrowserModel::isSearchContainerGroup(const QString &group)
{
    return isContainerGroup(group) || group == QLatin1String("Corpse");
}

std::optional<double> AssetBrowserModel::itemValue(const EVEAsset &asset, const QHash<qint64, double> &prices)
{
    // Blueprint copies are never valued; an unknown flag counts as not a copy.
    if (asset.isBlueprintCopy.value_or(false))
        return std::nullopt;
    const auto price = prices.constFind(asset.typeID);
    // Zero, negative and NaN prices give no value; price 12.5 with quantity 4 gives 50.
    if (price == prices.cend() || !(*price > 0))
        return std::nullopt;
    return *price * static_cast<double>(asset.quantity);
}

double AssetBrowserModel::summaryTotal(const AssetSources &sources)
{
    // Without prices the total is 0 and the list is not walked.
    if (!sources.prices || sources.prices->isEmpty())
        return 0;
    double total = 0;
    for (const EVEAsset &asset : assetsOf(sources)) {
        if (const auto value = itemValue(asset, *sources.prices))
            total += *value;
    }
    return total;
}

AssetChildrenMap AssetBrowserModel::buildChildrenMap(const std::vector<EVEAsset> &assets)
{
    AssetChildrenMap map;
    for (const EVEAsset &asset : assets) {
        // Top-level items have no entry; each child is listed under its parent's ID in list order.
        if (asset.parentItemID)
            map[*asset.parentItemID].push_back(asset);
    }
    return map;
}

void AssetBrowserModel::rebuildAll(const AssetSources &sources)
{
    const std::vector<EVEAsset> &assets = assetsOf(sources);
    m_assetByID.clear();
    m_assetByID.reserve(static_cast<qsizetype>(assets.size()));
    for (const EVEAsset &asset : assets)
        m_assetByID.insert(asset.id, asset);
    m_childrenMap = buildChildrenMap(assets);

    std::vector<std::pair<QString, AssetContainerChoice>> containers;
    for (auto it = m_childrenMap.cbegin(); it != m_childrenMap.cend(); ++it) {
        const auto holder = m_assetByID.constFind(it.key());
        // Offered are only holders that hold something, exist in the list and belong to a
        // container group; a ship holding cargo is not offered unless its group name contains
        // "Container".
        if (it->empty() || holder == m_assetByID.cend() || !isContainerGroup(groupOf(sources, holder->typeID)))
            continue;
        AssetContainerChoice choice{it.key(), holder->customName.value_or(holder->typeName) + QStringLiteral(" - ") +
                                                  holder->locationName};
        containers.emplace_back(common::textOrderKey(choice.label), std::move(choice));
    }
    // Stable, so labels with equal order keys keep the order they were collected in.
    std::stable_sort(containers.begin(), containers.end(),
                     [](const auto &a, const auto &b) { return common::compareTextOrderKeys(a.first, b.first) < 0; });
    m_containers.clear();
    for (auto &entry : containers)
        m_containers.push_back(std::move(entry.second));

    // A chosen container that is no longer offered resets the filter to 0, all containers.
    if (containerFilter != 0 &&
        std::none_of(m_containers.cbegin(), m_containers.cend(),
                     [this](const AssetContainerChoice &c) { return c.id == containerFilter; }))
        containerFilter = 0;

    std::vector<QString> regions;
    // Regions come from top-level items only, sorted without repeats.
    for (const EVEAsset &asset : assets) {
        if (!asset.parentItemID)
            regions.push_back(asset.regionName);
    }
    m_regions = common::sortedDistinctTexts(regions);
    // The freshly built map is passed so regroup does not build it again.
    regroup(sources, &m_childrenMap);
}

void AssetBrowserModel::regroup(const AssetSources &sources, const AssetChildrenMap *childrenMap)
{
    const std::vector<EVEAsset> &assets = assetsOf(sources);
    AssetChildrenMap ownMap;
    // A map built here lives only for this run; performSearch still uses m_childrenMap.
    if (!childrenMap) {
        ownMap = buildChildrenMap(assets);
        childrenMap = &ownMap;
    }

    std::vector<QString> stations;
    for (const EVEAsset &asset : assets) {
        // Station choices narrow by the region filter but not the station filter, so the menu
        // keeps every station of the region.
        if (!asset.parentItemID && (!regionFilter || asset.regionName == *regionFilter))
            stations.push_back(asset.locationName);
    }
    m_stations = common::sortedDistinctTexts(stations);

    m_groups.clear();
    // A container filter whose item is not in the index falls back to the location grouping.
    const auto container = containerFilter != 0 ? m_assetByID.constFind(containerFilter) : m_assetByID.cend();
    if (container != m_assetByID.cend()) {
        // The container view is one group of the container's direct contents in flag order; the
        // region and station filters do not apply to it.
        std::vector<EVEAsset> contents = childrenMap->value(container->id);
        records::sortAssetsByFlagOrder(contents);
        m_groups.push_back({container->customName.value_or(container->typeName), container->locationName,
                            records::buildAssetNodes(contents, *childrenMap)});
    } else {
        // Location name to position in building, so groups start in first-seen order: items at A,
        // B, A give A index 0 and B index 1.
        QHash<QString, std::size_t> index;
        std::vector<std::pair<AssetLocationGroup, std::vector<EVEAsset>>> building;
        for (const EVEAsset &asset : assets) {
            if (asset.parentItemID || (regionFilter && asset.regionName != *regionFilter) ||
                (stationFilter && asset.locationName != *stationFilter))
                continue;
            auto found = index.constFind(asset.locationName);
            if (found == index.cend()) {
                found = index.insert(asset.locationName, building.size());
                building.push_back({AssetLocationGroup{asset.locationName, asset.regionName, {}}, {}});
            }
            building[*found].second.push_back(asset);
        }
        m_groups.reserve(building.size());
        for (auto &[group, members] : building) {
            records::sortAssetsByTypeName(members);
            group.nodes = records::buildAssetNodes(members, *childrenMap);
            m_groups.push_back(std::move(group));
        }
    }

    m_locationTotals.clear();
    // Totals count every priced item at every level, keyed by its location name and regardless of
    // the filters.
    if (sources.prices && !sources.prices->isEmpty()) {
        for (const EVEAsset &asset : assets) {
            if (const auto value = itemValue(asset, *sources.prices))
                m_locationTotals[asset.locationName] += *value;
        }
    }

    if (sortMode == records::AssetStationSortMode::ByValue)
        records::sortLocationGroupsByValue(m_groups, m_locationTotals);
    else
        records::sortLocationGroupsByName(m_groups);

    // Rows and search are redone on every regroup so they match the new groups.
    rebuildFlattenedRows();
    performSearch(sources);
}

void AssetBrowserModel::rebuildFlattenedRows()
{
    m_flattened.clear();
    // Contents of items not in the opened set are left out of the flattened rows.
    for (const AssetLocationGroup &group : m_groups)
        m_flattened.insert(group.location, records::flattenNodes(group.nodes, m_expanded));
}

void AssetBrowserModel::toggleExpanded(qint64 itemID)
{
    // remove reports whether the ID was opened; if it was not, it is opened instead.
    if (!m_expanded.remove(itemID))
        m_expanded.insert(itemID);
    rebuildFlattenedRows();
}

AssetBrowserModel AssetBrowserModel::withSameChoices() const
{
    // Derived lists stay empty; the copied container filter is checked against the choices again
    // on the next rebuildAll.
    AssetBrowserModel model;
    model.regionFilter = regionFilter;
    model.stationFilter = stationFilter;
    model.sortMode = sortMode;
    model.containerFilter = containerFilter;
    model.search = search;
    model.m_expanded = m_expanded;
    return model;
}

void AssetBrowserModel::performSearch(const AssetSources &sources)
{
    m_searchResults.clear();
    // An empty search clears the results and does nothing else.
    if (search.isEmpty())
        return;
    const std::vector<EVEAsset> &assets = assetsOf(sources);
    QHash<qint64, EVEAsset> found;
    std::vector<qint64> foundOrder;
    std::vector<qint64> stack;
    const auto take = [&](const EVEAsset &asset) {
        if (found.contains(asset.id))
            return false;
        found.insert(asset.id, asset);
        foundOrder.push_back(asset.id);
        return true;
    };
    for (const EVEAsset &asset : assets) {
        // A custom-name match counts only for containers and corpses and brings in their whole
        // contents; a type-name match adds just the item. Searching "loot" finds a container named
        // "Loot" and everything nested in it.
        if (asset.customName && asset.customName->contains(search, Qt::CaseInsensitive) &&
            isSearchContainerGroup(groupOf(sources, asset.typeID))) {
            take(asset);
            stack.push_back(asset.id);
        } else if (asset.typeName.contains(search, Qt::CaseInsensitive)) {
            take(asset);
        }
    }
    while (!stack.empty()) {
        const qint64 id = stack.back();
        stack.pop_back();
        // Items holding nothing are skipped.
        const auto contents = m_childrenMap.constFind(id);
        if (contents == m_childrenMap.cend())
            continue;
        for (const EVEAsset &child : *contents) {
            // An item already found is not expanded through again, which also ends loops.
            if (take(child))
                stack.push_back(child.id);
        }
    }
    m_searchResults.reserve(foundOrder.size());
    for (const qint64 id : foundOrder)
        m_searchResults.push_back(found.value(id));
    // Results end sorted by type name, not in the order they were found.
    records::sortAssetsByTypeName(m_searchResults);
}

QString AssetBrowserModel::containerFilterLabel() const
{
    // The label shows only while the chosen container is still offered; otherwise "All Containers"
    // is returned even with a non-zero filter.
    if (containerFilter != 0) {
        for (const AssetContainerChoice &choice : m_containers) {
            if (choice.id == containerFilter)
                return choice.label;
        }
    }
    return QStringLiteral("All Containers");
}

} // namespace views

#include "views/corporation/CorpAssetViewData.h"

#include <algorithm>
#include <map>

#include "common/StrictNumber.h"

namespace views {

namespace {

const QString All = QStringLiteral("All");
const QString HangarPrefix = QStringLiteral("CorpSAG");

QStringList distinctSorted(QStringList values)
{
    values.removeDuplicates();
    std::stable_sort(values.begin(), values.end(), codePointLess);
    return values;
}

bool isContainerGroup(const QString &group)
{
    return group.contains(QLatin1String("Container"));
}

void appendNodes(const std::vector<records::EVEAsset> &assets,
                 const QHash<qint64, std::vector<records::EVEAsset>> &childrenMap, QSet<qint64> &path,
                 std::vector<CorpAssetNode> &into)
{
    for (const records::EVEAsset &asset : assets) {
        CorpAssetNode node{asset, {}};
        // A holder already on the path would make the tree endless: show it without contents.
        if (!path.contains(asset.id)) {
            if (const auto children = childrenMap.constFind(asset.id); children != childrenMap.cend()) {
                path.insert(asset.id);
                appendNodes(*children, childrenMap, path, node.children);
                path.remove(asset.id);
                sortAssetsByLocationFlag(node.children);
            }
        }
        into.push_back(std::move(node));
    }
}

void appendRows(const std::vector<CorpAssetNode> &nodes, int depth, const QSet<qint64> &expanded, QSet<qint64> &path,
                std::vector<CorpFlatRow> &rows)
{
    for (const CorpAssetNode &node : nodes) {
        rows.push_back({&node, depth});
        const qint64 id = node.asset.id;
        if (!node.children.empty() && expanded.contains(id) && !path.contains(id)) {
            path.insert(id);
            appendRows(node.children, depth + 1, expanded, path, rows);
            path.remove(id);
        }
    }
}

} // namespace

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

bool codePointLess(const QString &a, const QString &b)
{
    const QList<uint> left = a.toUcs4();
    const QList<uint> right = b.toUcs4();
    return std::lexicographical_compare(left.cbegin(), left.cend(), right.cbegin(), right.cend());
}

int locationFlagOrder(const QString &flag)
{
    for (const char *slot : {"HiSlot", "MedSlot", "LoSlot", "RigSlot", "SubSystemSlot"})
        if (flag.startsWith(QLatin1String(slot)))
            return 0;
    if (flag == QLatin1String("Cargo"))
        return 10;
    if (flag == QLatin1String("Hangar"))
        return 20;
    return 99;
}

void sortAssetsByLocationFlag(std::vector<CorpAssetNode> &nodes)
{
    std::stable_sort(nodes.begin(), nodes.end(), [](const CorpAssetNode &a, const CorpAssetNode &b) {
        const int left = locationFlagOrder(a.asset.locationFlag);
        const int right = locationFlagOrder(b.asset.locationFlag);
        return left != right ? left < right : codePointLess(a.asset.typeName, b.asset.typeName);
    });
}

void sortAssetsByTypeName(std::vector<records::EVEAsset> &assets)
{
    std::stable_sort(assets.begin(), assets.end(),
                     [](const records::EVEAsset &a, const records::EVEAsset &b) { return codePointLess(a.typeName, b.typeName); });
}

void sortContainerOptionsByLabel(std::vector<CorpContainerOption> &options)
{
    std::stable_sort(options.begin(), options.end(),
                     [](const CorpContainerOption &a, const CorpContainerOption &b) { return codePointLess(a.label, b.label); });
}

void sortLocationGroupsByName(std::vector<CorpLocationGroup> &groups)
{
    std::stable_sort(groups.begin(), groups.end(),
                     [](const CorpLocationGroup &a, const CorpLocationGroup &b) { return codePointLess(a.location, b.location); });
}

void sortLocationGroupsByTotal(std::vector<CorpLocationGroup> &groups)
{
    std::stable_sort(groups.begin(), groups.end(), [](const CorpLocationGroup &a, const CorpLocationGroup &b) {
        return a.total != b.total ? a.total > b.total : codePointLess(a.location, b.location);
    });
}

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
    return hangarDivisionName(asset.locationFlag, hangarNames);
}

std::vector<CorpAssetNode> buildCorpAssetNodes(const std::vector<records::EVEAsset> &assets,
                                               const QHash<qint64, std::vector<records::EVEAsset>> &childrenMap)
{
    std::vector<CorpAssetNode> nodes;
    QSet<qint64> path;
    appendNodes(assets, childrenMap, path, nodes);
    return nodes;
}

std::vector<CorpFlatRow> flattenCorpAssetTree(const std::vector<CorpAssetNode> &nodes, int depth, const QSet<qint64> &expanded)
{
    std::vector<CorpFlatRow> rows;
    QSet<qint64> path;
    appendRows(nodes, depth, expanded, path, rows);
    return rows;
}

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

CorpAssetViewData::CorpAssetViewData(std::vector<records::EVEAsset> assets, QHash<qint64, QString> hangarNames,
                                     QHash<qint64, double> prices, TypeGroups typeGroups)
    : m_assets(std::move(assets))
    , m_hangarNames(std::move(hangarNames))
    , m_prices(std::move(prices))
    , m_typeGroups(std::move(typeGroups))
{
    for (const records::EVEAsset &asset : m_assets) {
        if (!m_byID.contains(asset.id))
            m_byID.insert(asset.id, &asset);
        if (asset.parentItemID)
            m_children[*asset.parentItemID].push_back(asset);
        const bool hangar = asset.locationFlag.startsWith(HangarPrefix);
        if (hangar || (!asset.parentItemID && asset.locationFlag != QLatin1String("OfficeFolder")))
            m_topLevel.push_back(asset);
    }
}

QString CorpAssetViewData::divisionLabel(const records::EVEAsset &asset) const
{
    return views::divisionLabel(asset, m_hangarNames);
}

QStringList CorpAssetViewData::regionOptions() const
{
    QStringList regions;
    for (const records::EVEAsset &asset : m_topLevel)
        regions.append(asset.regionName);
    return QStringList{All} + distinctSorted(regions);
}

QStringList CorpAssetViewData::stationOptions(const QString &region) const
{
    QStringList stations;
    for (const records::EVEAsset &asset : m_topLevel)
        if (region == All || asset.regionName == region)
            stations.append(asset.locationName);
    return QStringList{All} + distinctSorted(stations);
}

QStringList CorpAssetViewData::divisionOptions() const
{
    QStringList divisions;
    for (const records::EVEAsset &asset : m_topLevel)
        divisions.append(divisionLabel(asset));
    return QStringList{All} + distinctSorted(divisions);
}

std::vector<CorpContainerOption> CorpAssetViewData::containerOptions() const
{
    // Holders in ID order first, so equal labels keep one order from load to load.
    std::map<qint64, CorpContainerOption> byHolder;
    for (auto it = m_children.cbegin(); it != m_children.cend(); ++it) {
        const auto holder = m_byID.constFind(it.key());
        if (holder == m_byID.cend() || !isContainerGroup(m_typeGroups.value((*holder)->typeID)))
            continue;
        const records::EVEAsset &container = **holder;
        byHolder[it.key()] = {it.key(), container.customName.value_or(container.typeName) + QStringLiteral(" - ") + container.locationName};
    }
    std::vector<CorpContainerOption> options;
    for (const auto &[id, option] : byHolder)
        options.push_back(option);
    sortContainerOptionsByLabel(options);
    return options;
}

QString CorpAssetViewData::containerFilterLabel(qint64 container) const
{
    if (container != 0)
        for (const CorpContainerOption &option : containerOptions())
            if (option.id == container)
                return option.label;
    return QStringLiteral("All Containers");
}

bool CorpAssetViewData::matchesFilters(const records::EVEAsset &asset, const CorpAssetFilters &filters) const
{
    if (filters.region != All && asset.regionName != filters.region)
        return false;
    if (filters.station != All && asset.locationName != filters.station)
        return false;
    return filters.division == All || divisionLabel(asset) == filters.division;
}

std::vector<CorpLocationGroup> CorpAssetViewData::locationGroups(const CorpAssetFilters &filters) const
{
    if (filters.container != 0) {
        if (const auto holder = m_byID.constFind(filters.container); holder != m_byID.cend()) {
            const records::EVEAsset &container = **holder;
            CorpLocationGroup group{container.customName.value_or(container.typeName), container.locationName, 0, {}};
            std::vector<CorpAssetNode> nodes = buildCorpAssetNodes(m_children.value(container.id), m_children);
            sortAssetsByLocationFlag(nodes);
            group.hangars.push_back({QString(), std::move(nodes)});
            return {std::move(group)};
        }
    }

    QHash<QString, double> totals;
    for (const records::EVEAsset &asset : m_assets)
        if (!asset.isBlueprintCopy.value_or(false))
            if (const double price = m_prices.value(asset.typeID, 0); price > 0)
                totals[asset.locationName] += price * static_cast<double>(asset.quantity);

    QStringList order;
    QHash<QString, std::vector<records::EVEAsset>> byLocation;
    for (const records::EVEAsset &asset : m_topLevel) {
        if (!matchesFilters(asset, filters))
            continue;
        if (!byLocation.contains(asset.locationName))
            order.append(asset.locationName);
        byLocation[asset.locationName].push_back(asset);
    }
    std::vector<CorpLocationGroup> groups;
    for (const QString &location : order) {
        const std::vector<records::EVEAsset> &members = byLocation[location];
        CorpLocationGroup group{location, members.empty() ? QString() : members.front().regionName, totals.value(location), {}};
        QStringList labels;
        QHash<QString, std::vector<records::EVEAsset>> byDivision;
        for (const records::EVEAsset &asset : members) {
            const QString label = divisionLabel(asset);
            if (!byDivision.contains(label))
                labels.append(label);
            records::EVEAsset copy = asset;
            copy.parentItemID.reset();
            byDivision[label].push_back(std::move(copy));
        }
        std::stable_sort(labels.begin(), labels.end(), codePointLess);
        for (const QString &label : labels) {
            std::vector<records::EVEAsset> block = byDivision[label];
            sortAssetsByTypeName(block);
            group.hangars.push_back({label, buildCorpAssetNodes(block, m_children)});
        }
        groups.push_back(std::move(group));
    }
    if (filters.sort == CorpAssetSort::ByValue)
        sortLocationGroupsByTotal(groups);
    else
        sortLocationGroupsByName(groups);
    return groups;
}

std::vector<records::EVEAsset> CorpAssetViewData::searchResults(const QString &search) const
{
    std::vector<records::EVEAsset> found;
    if (search.isEmpty())
        return found;
    for (const records::EVEAsset &asset : m_assets)
        if (asset.typeName.contains(search, Qt::CaseInsensitive)
            || (asset.customName && asset.customName->contains(search, Qt::CaseInsensitive)))
            found.push_back(asset);
    sortAssetsByTypeName(found);
    return found;
}

double CorpAssetViewData::totalValue() const
{
    return corpAssetsValue(m_assets, m_prices);
}

} // namespace views

#pragma once

#include <optional>
#include <vector>

#include <QHash>
#include <QSet>
#include <QString>

#include "records/AssetTree.h"
#include "staticdata/SDETables.h"

namespace views {

// What the asset browser derives its lists from, read afresh by each operation.
struct AssetSources
{
    const std::vector<records::EVEAsset> *assets = nullptr;
    const QHash<qint64, double> *prices = nullptr;
    const QHash<qint64, staticdata::TypeInfo> *typeInfo = nullptr;
};

// A container the list can be narrowed to.
struct AssetContainerChoice
{
    qint64 id = 0;
    QString label; // custom name (else type name), " - ", location
};

// The asset browser's state and everything derived from it: the index by item, the
// contents of each item, the location groups with their trees, the location values,
// the filter choices, the visible rows and the search results. Plain data and
// functions, so the screen only shows what this holds and a test drives it directly.
// A filter holds no value when it is off; "All" exists only in the menus' titles, so
// a region or station really named "All" still filters.
class AssetBrowserModel final
{
public:
    // --- choices the screen writes (then calls regroup or scheduleSearch)
    std::optional<QString> regionFilter;
    std::optional<QString> stationFilter;
    records::AssetStationSortMode sortMode = records::AssetStationSortMode::Alphabetical;
    qint64 containerFilter = 0; // 0: no container
    QString search;

    // Rebuilds the index, the contents map, the container and region choices, then
    // regroups.
    void rebuildAll(const AssetSources &sources);
    // Filters, groups, values and orders; then the visible rows and the search. Without
    // a map the contents are worked out afresh for this run only.
    void regroup(const AssetSources &sources, const records::AssetChildrenMap *childrenMap = nullptr);
    void rebuildFlattenedRows();
    void performSearch(const AssetSources &sources);
    // Opens or closes an item; the opened set survives every rebuild and filter change.
    void toggleExpanded(qint64 itemID);
    // A model with the same choices and opened items and nothing derived yet, for a
    // rebuild elsewhere (on a worker) that is put in this one's place.
    [[nodiscard]] AssetBrowserModel withSameChoices() const;

    [[nodiscard]] const std::vector<QString> &availableRegions() const { return m_regions; }
    [[nodiscard]] const std::vector<QString> &availableStations() const { return m_stations; }
    [[nodiscard]] const std::vector<AssetContainerChoice> &availableContainers() const { return m_containers; }
    [[nodiscard]] const std::vector<records::AssetLocationGroup> &groupedTopLevel() const { return m_groups; }
    [[nodiscard]] const std::vector<records::EVEAsset> &searchResults() const { return m_searchResults; }
    [[nodiscard]] const records::AssetChildrenMap &childrenMap() const { return m_childrenMap; }
    [[nodiscard]] const QHash<qint64, records::EVEAsset> &assetByID() const { return m_assetByID; }
    [[nodiscard]] const QHash<QString, std::vector<records::FlatAssetRowData>> &flattenedRows() const
    {
        return m_flattened;
    }
    [[nodiscard]] const QHash<QString, double> &locationTotals() const { return m_locationTotals; }
    [[nodiscard]] const QSet<qint64> &expanded() const { return m_expanded; }

    // "All Containers", or the chosen container's label while it is offered.
    [[nodiscard]] QString containerFilterLabel() const;

    // The market value of a stack: none for a copy or an unpriced type.
    [[nodiscard]] static std::optional<double> itemValue(const records::EVEAsset &asset,
                                                         const QHash<qint64, double> &prices);
    // The whole list's value, every level and whatever the filters.
    [[nodiscard]] static double summaryTotal(const AssetSources &sources);
    // Group names: a container for the container filter, or (with corpses) for the search.
    [[nodiscard]] static bool isContainerGroup(const QString &group);
    [[nodiscard]] static bool isSearchContainerGroup(const QString &group);

private:
    [[nodiscard]] static records::AssetChildrenMap buildChildrenMap(const std::vector<records::EVEAsset> &assets);

    QSet<qint64> m_expanded;
    std::vector<QString> m_regions;
    std::vector<QString> m_stations;
    std::vector<AssetContainerChoice> m_containers;
    std::vector<records::AssetLocationGroup> m_groups;
    std::vector<records::EVEAsset> m_searchResults;
    records::AssetChildrenMap m_childrenMap;
    QHash<qint64, records::EVEAsset> m_assetByID;
    QHash<QString, std::vector<records::FlatAssetRowData>> m_flattened;
    QHash<QString, double> m_locationTotals;
};

} // namespace views

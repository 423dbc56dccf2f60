#pragma once

#include <vector>

#include <QHash>
#include <QString>
#include <QStringList>

#include "records/AssetRecords.h"
#include "records/AssetTree.h"

// What the corporation assets screen derives from the stored list: the tree of
// holders and their contents, the filter options, the groups by location and hangar,
// the totals and the search. Plain values, so each can be checked without a screen.
namespace views {

// One division block of a location. Its nodes are trees of the data they came from,
// which must outlive the block.
struct CorpHangarGroup
{
    QString hangar; // empty: no heading
    std::vector<const records::AssetNode *> nodes;
};

struct CorpLocationGroup
{
    QString location;
    QString region;
    double total = 0;
    std::vector<CorpHangarGroup> divisions;
};

struct CorpContainerOption
{
    qint64 id = 0;
    QString label;
};

struct CorpAssetFilters
{
    QString region = QStringLiteral("All");
    QString station = QStringLiteral("All");
    QString division = QStringLiteral("All");
    qint64 container = 0;
    records::AssetStationSortMode sort = records::AssetStationSortMode::Alphabetical;

    friend bool operator==(const CorpAssetFilters &, const CorpAssetFilters &) = default;
};

// What the tree reads of the static data: the group name of each type.
using TypeGroups = QHash<qint64, QString>;

// Offices go (their hangars stand on their own); a hangar's item loses its holder.
[[nodiscard]] std::vector<records::EVEAsset> normalizeCorpAssets(const std::vector<records::EVEAsset> &assets);

// Label order, stable; text compares by Unicode code point ("Z" before "a").
void sortContainerOptionsByLabel(std::vector<CorpContainerOption> &options);
// Larger total first, then location name. Stable.
void sortLocationGroupsByTotal(std::vector<CorpLocationGroup> &groups);
void sortLocationGroupsByName(std::vector<CorpLocationGroup> &groups);

// "Division N" or the hangar's own name for a "CorpSAG<N>" flag, else the flag.
[[nodiscard]] QString hangarDivisionName(const QString &flag, const QHash<qint64, QString> &hangarNames);
// The hangar's name for a hangar item, else the display name of its flag.
[[nodiscard]] QString divisionLabel(const records::EVEAsset &asset, const QHash<qint64, QString> &hangarNames);

// The value of the list at the given prices, blueprint copies not counted.
[[nodiscard]] double corpAssetsValue(const std::vector<records::EVEAsset> &assets, const QHash<qint64, double> &prices);

// Everything that depends on the stored list alone is worked out once, when the data
// is built: the index, the contents of each holder, the items that head the tree with
// their division labels, the tree of every item, the options, the totals and the
// order of the search. A filter or a search then only picks from it, and a search
// reads nothing else, so it may run on another thread while the data is shared. An
// item ID that the list repeats keeps its first record. Not copyable: the groups it
// hands out point into it.
class CorpAssetViewData final
{
public:
    CorpAssetViewData(std::vector<records::EVEAsset> assets, QHash<qint64, QString> hangarNames,
                      QHash<qint64, double> prices, TypeGroups typeGroups);
    ~CorpAssetViewData();
    CorpAssetViewData(const CorpAssetViewData &) = delete;
    CorpAssetViewData &operator=(const CorpAssetViewData &) = delete;

    // The stored records, every one counted (offices and repeats too).
    [[nodiscard]] std::size_t recordCount() const { return m_assets.size(); }
    [[nodiscard]] const std::vector<records::EVEAsset> &assets() const { return m_assets; }
    [[nodiscard]] QString divisionLabel(const records::EVEAsset &asset) const;
    [[nodiscard]] const QStringList &regionOptions() const { return m_regionOptions; }
    [[nodiscard]] QStringList stationOptions(const QString &region) const;
    [[nodiscard]] const QStringList &divisionOptions() const { return m_divisionOptions; }
    [[nodiscard]] const std::vector<CorpContainerOption> &containerOptions() const { return m_containerOptions; }
    [[nodiscard]] QString containerFilterLabel(qint64 container) const;
    // Points into this data (and, for a chosen container, into the tree it keeps).
    [[nodiscard]] std::vector<CorpLocationGroup> locationGroups(const CorpAssetFilters &filters) const;
    // The items whose type or custom name holds `search`, in type-name order. Given
    // the results of a text that `search` contains, only those are looked at again.
    [[nodiscard]] std::vector<const records::EVEAsset *>
    searchResults(const QString &search, const std::vector<const records::EVEAsset *> *narrowing = nullptr) const;
    [[nodiscard]] double totalValue() const { return m_totalValue; }
    [[nodiscard]] const QHash<qint64, double> &prices() const { return m_prices; }
    // An item by its ID (its first record), when the list holds it.
    [[nodiscard]] const records::EVEAsset *asset(qint64 id) const;

private:
    struct Block;
    struct Location;

    std::vector<records::EVEAsset> m_assets;
    QHash<qint64, QString> m_hangarNames;
    QHash<qint64, double> m_prices;
    QHash<qint64, const records::EVEAsset *> m_byID;
    records::AssetChildrenMap m_children;
    std::vector<Location> m_locations;
    QStringList m_regionOptions;
    QStringList m_divisionOptions;
    std::vector<CorpContainerOption> m_containerOptions;
    // Every distinct item, in type-name order.
    std::vector<const records::EVEAsset *> m_byTypeName;
    double m_totalValue = 0;
    // The contents of each container chosen so far, built when first shown and kept
    // while the data lives, since the groups handed out point into them.
    mutable QHash<qint64, std::vector<records::AssetNode>> m_containerTrees;
};

} // namespace views

#pragma once

#include <optional>
#include <vector>

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include "records/AssetRecords.h"

// What the corporation assets screen derives from the stored list: the tree of
// holders and their contents, the filter options, the groups by location and hangar,
// the totals and the search. Plain values, so each can be checked without a screen.
namespace views {

// An asset with what it holds. The same item may be shown twice (a hangar item inside
// a container is listed in its hangar too), so a node's identity is its place in the
// tree, not its ID.
struct CorpAssetNode
{
    records::EVEAsset asset;
    std::vector<CorpAssetNode> children;
};

struct CorpFlatRow
{
    const CorpAssetNode *node = nullptr;
    int depth = 0;
};

struct CorpHangarGroup
{
    QString hangar; // empty: no heading
    std::vector<CorpAssetNode> nodes;
};

struct CorpLocationGroup
{
    QString location;
    QString region;
    double total = 0;
    std::vector<CorpHangarGroup> hangars;
};

struct CorpContainerOption
{
    qint64 id = 0;
    QString label;
};

enum class CorpAssetSort { Alphabetical, ByValue };

struct CorpAssetFilters
{
    QString search;
    QString region = QStringLiteral("All");
    QString station = QStringLiteral("All");
    QString division = QStringLiteral("All");
    qint64 container = 0;
    CorpAssetSort sort = CorpAssetSort::Alphabetical;
};

// What the tree reads of the static data: the group name of each type.
using TypeGroups = QHash<qint64, QString>;

// Offices go (their hangars stand on their own); a hangar's item loses its holder.
[[nodiscard]] std::vector<records::EVEAsset> normalizeCorpAssets(const std::vector<records::EVEAsset> &assets);

// Stable orders; text compares by Unicode code point ("Z" before "a").
[[nodiscard]] bool codePointLess(const QString &a, const QString &b);
[[nodiscard]] int locationFlagOrder(const QString &flag);
void sortAssetsByLocationFlag(std::vector<CorpAssetNode> &nodes);
void sortAssetsByTypeName(std::vector<records::EVEAsset> &assets);
void sortContainerOptionsByLabel(std::vector<CorpContainerOption> &options);
void sortLocationGroupsByName(std::vector<CorpLocationGroup> &groups);
void sortLocationGroupsByTotal(std::vector<CorpLocationGroup> &groups);

// "Division N" or the hangar's own name for a "CorpSAG<N>" flag, else the flag.
[[nodiscard]] QString hangarDivisionName(const QString &flag, const QHash<qint64, QString> &hangarNames);
[[nodiscard]] QString divisionLabel(const records::EVEAsset &asset, const QHash<qint64, QString> &hangarNames);

// The nodes of `assets` with their contents below them. An item that (through its
// holders) would contain itself is not descended into again.
[[nodiscard]] std::vector<CorpAssetNode> buildCorpAssetNodes(const std::vector<records::EVEAsset> &assets,
                                                            const QHash<qint64, std::vector<records::EVEAsset>> &childrenMap);

// Pre-order rows of the shown tree: a node's children follow it only while it is
// expanded.
[[nodiscard]] std::vector<CorpFlatRow> flattenCorpAssetTree(const std::vector<CorpAssetNode> &nodes, int depth,
                                                            const QSet<qint64> &expanded);

// The value of the list at the given prices, blueprint copies not counted.
[[nodiscard]] double corpAssetsValue(const std::vector<records::EVEAsset> &assets, const QHash<qint64, double> &prices);

class CorpAssetViewData final
{
public:
    CorpAssetViewData(std::vector<records::EVEAsset> assets, QHash<qint64, QString> hangarNames,
                      QHash<qint64, double> prices, TypeGroups typeGroups);

    [[nodiscard]] const std::vector<records::EVEAsset> &assets() const { return m_assets; }
    [[nodiscard]] const std::vector<records::EVEAsset> &topLevelAssets() const { return m_topLevel; }
    [[nodiscard]] QString divisionLabel(const records::EVEAsset &asset) const;
    [[nodiscard]] QStringList regionOptions() const;
    [[nodiscard]] QStringList stationOptions(const QString &region) const;
    [[nodiscard]] QStringList divisionOptions() const;
    [[nodiscard]] std::vector<CorpContainerOption> containerOptions() const;
    [[nodiscard]] QString containerFilterLabel(qint64 container) const;
    [[nodiscard]] bool matchesFilters(const records::EVEAsset &asset, const CorpAssetFilters &filters) const;
    [[nodiscard]] std::vector<CorpLocationGroup> locationGroups(const CorpAssetFilters &filters) const;
    [[nodiscard]] std::vector<records::EVEAsset> searchResults(const QString &search) const;
    [[nodiscard]] double totalValue() const;

private:
    std::vector<records::EVEAsset> m_assets;
    QHash<qint64, QString> m_hangarNames;
    QHash<qint64, double> m_prices;
    TypeGroups m_typeGroups;
    QHash<qint64, std::vector<records::EVEAsset>> m_children;
    QHash<qint64, const records::EVEAsset *> m_byID;
    std::vector<records::EVEAsset> m_topLevel;
};

} // namespace views

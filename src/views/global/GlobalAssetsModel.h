#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QHash>
#include <QString>

#include "app/AppState.h"
#include "records/AssetRecords.h"
#include "records/AssetTree.h"
#include "records/CharacterRecords.h"
#include "staticdata/SDETables.h"
#include "views/global/GlobalListParts.h"
#include "views/kit/TypeIconView.h"

// What the global assets tab computes: the gathered items of every owner, the lookups
// of the characters' items by ID and by holder, the option lists of its menus, the
// location sections with their values, and the search results. Widget-free, so tests
// drive it as tables and the benchmark times it.
namespace global {

struct TaggedAsset
{
    OwnerRef character; // shared by all of the owner's items
    records::EVEAsset asset;

    // "<owner id>-<asset id>".
    [[nodiscard]] QString id() const;
};

// The tab's items: each owner's assets in stored order (corporation entries have none
// there), then each included corporation's assets, without offices and with hangar
// contents standing at their station, under a fresh corporation entry. Only the
// characters' part is looked up by ID: corporation items never name a holder the tab
// shows, and their IDs could collide with none of it anyway.
struct GatheredAssets
{
    std::vector<TaggedAsset> items;
    std::size_t characterItems = 0;
};
[[nodiscard]] GatheredAssets gatherAssets(const std::vector<records::EVECharacter> &owners,
                                          const app::PerID<std::vector<records::EVEAsset>> &assets,
                                          const std::vector<records::EVECorporation> &corporations,
                                          const app::PerID<std::vector<records::EVEAsset>> &corporationAssets);

// One owner's items, gathered once per change of that owner's data and shared by the
// rebuilds until then, with the text-order keys of their type names, so a change to
// one owner neither copies nor re-keys the others' items.
struct OwnerItems
{
    std::vector<TaggedAsset> items;
    std::vector<QString> typeKeys;
    views::TypeIconSet iconTypes;
};
using OwnerShare = std::shared_ptr<const OwnerItems>;
[[nodiscard]] OwnerShare characterShare(const records::EVECharacter &owner, const std::vector<records::EVEAsset> &assets);
// Offices dropped, hangar contents standing at their station, under a fresh owner entry.
[[nodiscard]] OwnerShare corporationShare(const records::EVECorporation &corporation,
                                          const std::vector<records::EVEAsset> &assets);

// Whether anything would be gathered, without gathering it.
[[nodiscard]] bool hasGatheredAssets(const std::vector<records::EVECharacter> &owners,
                                     const app::PerID<std::vector<records::EVEAsset>> &assets,
                                     const std::vector<records::EVECorporation> &corporations,
                                     const app::PerID<std::vector<records::EVEAsset>> &corporationAssets);

using TypeInfos = QHash<qint64, staticdata::TypeInfo>;
using Prices = QHash<qint64, double>;

// By type name in text order; equal names keep their order.
void sortByTypeName(std::vector<TaggedAsset> &items);

// Items whose group name holds "Container" are offered in the container menu; those
// and corpses are found by the name the player gave them. No static data: neither.
[[nodiscard]] bool isContainerType(const TypeInfos &types, qint64 typeID);
[[nodiscard]] bool isCustomNameSearchable(const TypeInfos &types, qint64 typeID);

// What a row of the tab shows besides its icon and owner.
struct AssetRowText
{
    QString name;                    // custom name, else type name
    bool blueprintCopy = false;      // the "BPC" mark
    std::optional<QString> place;    // the holder's name, or the flag when the holder is unknown
    std::optional<QString> quantity; // "×<grouped>" for stacks of two or more
    std::optional<QString> value;    // compact value
    bool valueProminent = false;     // a single item's value stands in the quantity's place
};
[[nodiscard]] AssetRowText assetRowText(const records::EVEAsset &asset, const records::EVEAsset *parent,
                                        const Prices &prices);

// Which recomputation a change of the filter state calls for.
enum class Recompute { None, Regroup, Rebuild };

class GlobalAssetsModel final
{
public:
    static inline const QString All = QStringLiteral("All");

    struct ContainerChoice
    {
        qint64 id = 0;
        QString label;
        friend bool operator==(const ContainerChoice &, const ContainerChoice &) = default;
    };
    // A location and its rows: positions in items().
    struct Section
    {
        QString key;
        QString region;
        std::vector<int> items;
    };

    // --- filter state: the menus change it through the choices below
    qint64 characterFilter = 0;
    QString regionFilter = All;
    QString stationFilter = All;
    records::AssetStationSortMode sortMode = records::AssetStationSortMode::Alphabetical;
    qint64 containerFilter = 0;
    QString search;

    // A model with this one's filters, search and sort, holding nothing yet.
    [[nodiscard]] GlobalAssetsModel withSameChoices() const;

    // Takes the gathered items and re-derives everything from them: lookups, container
    // and region lists (a container no longer offered is dropped from the filter), then
    // the sections and the search. The first `characterShares` shares are the
    // characters', the rest the corporations'.
    void rebuild(std::vector<OwnerShare> shares, std::size_t characterShares, const Prices &prices,
                 const TypeInfos &types);
    void rebuild(GatheredAssets gathered, const Prices &prices, const TypeInfos &types);
    // Stations, the items shown, their sections and values, then the search.
    void regroup(const Prices &prices, const TypeInfos &types);
    // The owner's items whose type, location, owner or (for containers and corpses)
    // custom name holds the search, ignoring case; a container found by its custom
    // name brings in everything inside it. Empty search: nothing.
    void runSearch(const TypeInfos &types);

    // --- the menus' choices; each says what has to be recomputed
    [[nodiscard]] Recompute chooseOwner(qint64 ownerID);
    [[nodiscard]] Recompute chooseRegion(const QString &region);
    [[nodiscard]] Recompute chooseStation(const QString &station);
    [[nodiscard]] Recompute chooseSortMode(records::AssetStationSortMode mode);
    [[nodiscard]] Recompute chooseContainer(qint64 containerID);

    // --- titles of the filters
    [[nodiscard]] QString regionTitle() const;
    [[nodiscard]] QString stationTitle() const;
    [[nodiscard]] QString sortTitle() const;
    [[nodiscard]] QString containerTitle() const;

    // --- results
    [[nodiscard]] const std::vector<const TaggedAsset *> &items() const { return m_items; }
    [[nodiscard]] const TaggedAsset &item(int position) const { return *m_items[std::size_t(position)]; }
    [[nodiscard]] const std::vector<ContainerChoice> &availableContainers() const { return m_containers; }
    [[nodiscard]] const std::vector<QString> &availableRegions() const { return m_regions; }
    [[nodiscard]] const std::vector<QString> &availableStations() const { return m_stations; }
    [[nodiscard]] const std::vector<Section> &sections() const { return m_sections; }
    [[nodiscard]] const QHash<QString, double> &locationTotals() const { return m_totals; }
    [[nodiscard]] const std::vector<int> &searchResults() const { return m_searchResults; }
    // The indexed item holding the item at `position`; never for corporation items.
    [[nodiscard]] const records::EVEAsset *parentOf(int position) const;

private:
    [[nodiscard]] bool ownerPasses(const TaggedAsset &item) const;
    [[nodiscard]] bool isTopLevelOfOwner(const TaggedAsset &item) const;

    void sortByTypeKey(std::vector<int> &positions) const;

    std::vector<OwnerShare> m_shares;
    // Every item of the shares in gathering order, and its type name's order key.
    std::vector<const TaggedAsset *> m_items;
    std::vector<const QString *> m_typeKeys;
    std::size_t m_characterItems = 0;
    QHash<qint64, int> m_byID;
    QHash<qint64, std::vector<int>> m_children;
    std::vector<ContainerChoice> m_containers{};
    std::vector<QString> m_regions{All};
    std::vector<QString> m_stations{All};
    std::vector<Section> m_sections;
    QHash<QString, double> m_totals;
    std::vector<int> m_searchResults;
};

} // namespace global

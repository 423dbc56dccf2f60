/*
 * Builds the global assets tab's data from the owners' asset lists. Items are gathered into shared
 * per-owner OwnerItems with precomputed type-name order keys. rebuild flattens the shares into
 * pointer lists, indexes the characters' items by ID and by holder, and derives the container and
 * region menus. regroup then files the shown items into sorted location sections with value
 * totals, and runSearch collects the matches. The choose methods change filter state and report
 * whether rebuild, regroup or nothing must follow. m_shares keeps alive the items that m_items and
 * m_typeKeys point into.
 */
#include "views/global/GlobalAssetsModel.h"

#include <algorithm>
#include <utility>

#include <QSet>

#include "common/NumberText.h"
#include "common/TextOrder.h"
#include "records/AssetValuation.h"
#include "views/corporation/CorpAssetViewData.h"
#include "views/global/GlobalListParts.h"
#include "views/global/GlobalOwners.h"

namespace global {

namespace {

// The word is matched as a substring of the group name, so any group whose name contains it
// counts.
const QString ContainerWord = QStringLiteral("Container");

// Sorts positions by the order keys `keyOf` gives; equal keys keep their order.
template<typename KeyOf>
void sortPositionsByKey(std::vector<int> &positions, KeyOf keyOf)
{
    std::stable_sort(positions.begin(), positions.end(), [&keyOf](int a, int b) {
        return common::compareTextOrderKeys(keyOf(a), keyOf(b)) < 0;
    });
}

// A list holds each type name many times: its key is worked out once and shared.
std::vector<QString> typeKeysOf(const std::vector<TaggedAsset> &items)
{
    std::vector<QString> keys;
    keys.reserve(items.size());
    QHash<QString, QString> known;
    for (const TaggedAsset &item : items) {
        auto key = known.constFind(item.asset.typeName);
        // On a miss, the key is inserted and the iterator moves to the new entry, so both branches
        // push the cached key.
        if (key == known.cend())
            key = known.insert(item.asset.typeName, common::textOrderKey(item.asset.typeName));
        keys.push_back(*key);
    }
    return keys;
}

OwnerShare shareOf(std::vector<TaggedAsset> items)
{
    auto share = std::make_shared<OwnerItems>();
    // The keys are computed before items is moved away, and typeKeys[i] belongs to items[i].
    share->typeKeys = typeKeysOf(items);
    for (const TaggedAsset &item : items)
        share->iconTypes.add(item.asset.typeID, item.asset.isBlueprintCopy);
    share->items = std::move(items);
    return share;
}

std::vector<QString> withAll(const std::vector<QString> &names)
{
    // All always comes first, ahead of the sorted names.
    std::vector<QString> list{GlobalAssetsModel::All};
    list.insert(list.end(), names.begin(), names.end());
    return list;
}

const QString *groupName(const TypeInfos &types, qint64 typeID)
{
    const auto info = types.constFind(typeID);
    // Null when the static data lacks the type, which makes both type tests below false.
    return info == types.cend() ? nullptr : &info->group;
}

bool holds(const QString &text, const QString &search)
{
    return text.contains(search, Qt::CaseInsensitive);
}

} // namespace

QString TaggedAsset::id() const
{
    return pairId(character->id, asset.id);
}

GatheredAssets gatherAssets(const std::vector<records::EVECharacter> &owners,
                            const app::PerID<std::vector<records::EVEAsset>> &assets,
                            const std::vector<records::EVECorporation> &corporations,
                            const app::PerID<std::vector<records::EVEAsset>> &corporationAssets)
{
    GatheredAssets gathered;
    // The first pass only counts, so the vector is reserved once before any item is copied.
    const auto heldCount = [](const app::PerID<std::vector<records::EVEAsset>> &lists, qint64 id) {
        const auto held = lists.constFind(id);
        return held == lists.cend() ? std::size_t(0) : held->size();
    };
    std::size_t count = 0;
    for (const records::EVECharacter &owner : owners)
        count += heldCount(assets, owner.id);
    for (const records::EVECorporation &corporation : corporations)
        count += heldCount(corporationAssets, corporation.id);
    gathered.items.reserve(count);
    for (const records::EVECharacter &owner : owners) {
        const auto held = assets.constFind(owner.id);
        if (held == assets.cend())
            continue;
        // One OwnerRef is made per owner and shared by all of its items.
        const OwnerRef shared = ownerRef(owner);
        for (const records::EVEAsset &asset : *held)
            gathered.items.push_back({shared, asset});
    }
    // This is the split point. Items before this index are characters' items, which rebuild
    // indexes by ID, and corporation items follow.
    gathered.characterItems = gathered.items.size();
    for (const records::EVECorporation &corporation : corporations) {
        const auto held = corporationAssets.constFind(corporation.id);
        if (held == corporationAssets.cend())
            continue;
        // Corporation items carry an owner entry built from the corporation.
        const OwnerRef owner = ownerRef(corporationOwnerEntry(corporation));
        for (records::EVEAsset &asset : views::normalizeCorpAssets(*held))
            gathered.items.push_back({owner, std::move(asset)});
    }
    return gathered;
}

OwnerShare characterShare(const records::EVECharacter &owner, const std::vector<records::EVEAsset> &assets)
{
    std::vector<TaggedAsset> items;
    items.reserve(assets.size());
    const OwnerRef shared = ownerRef(owner);
    for (const records::EVEAsset &asset : assets)
        items.push_back({shared, asset});
    return shareOf(std::move(items));
}

OwnerShare corporationShare(const records::EVECorporation &corporation, const std::vector<records::EVEAsset> &assets)
{
    const OwnerRef owner = ownerRef(corporationOwnerEntry(corporation));
    std::vector<TaggedAsset> items;
    for (records::EVEAsset &asset : views::normalizeCorpAssets(assets))
        items.push_back({owner, std::move(asset)});
    return shareOf(std::move(items));
}

bool hasGatheredAssets(const std::vector<records::EVECharacter> &owners,
                       const app::PerID<std::vector<records::EVEAsset>> &assets,
                       const std::vector<records::EVECorporation> &corporations,
                       const app::PerID<std::vector<records::EVEAsset>> &corporationAssets)
{
    for (const records::EVECharacter &owner : owners) {
        const auto held = assets.constFind(owner.id);
        // A character counts only when its stored list holds at least one item.
        if (held != assets.cend() && !held->empty())
            return true;
    }
    for (const records::EVECorporation &corporation : corporations) {
        const auto held = corporationAssets.constFind(corporation.id);
        if (held == corporationAssets.cend())
            continue;
        // Offices are the only items gathering drops.
        if (std::any_of(held->begin(), held->end(),
                        [](const records::EVEAsset &asset) { return asset.locationFlag != QLatin1String("OfficeFolder"); }))
            return true;
    }
    return false;
}

void sortByTypeName(std::vector<TaggedAsset> &items)
{
    // Sorts a permutation of indices instead of the items. Each key is computed once, and each
    // asset moves only once, at the end.
    std::vector<int> positions(items.size());
    for (std::size_t i = 0; i < positions.size(); ++i)
        positions[i] = int(i);
    const std::vector<QString> keys = typeKeysOf(items);
    sortPositionsByKey(positions, [&keys](int position) -> const QString & { return keys[std::size_t(position)]; });
    std::vector<TaggedAsset> sorted;
    sorted.reserve(items.size());
    for (const int position : positions)
        sorted.push_back(std::move(items[std::size_t(position)]));
    items = std::move(sorted);
}

bool isContainerType(const TypeInfos &types, qint64 typeID)
{
    const QString *group = groupName(types, typeID);
    // Example: a group named "Cargo Container" passes, while a missing type or a group without the
    // word fails.
    return group && group->contains(ContainerWord);
}

bool isCustomNameSearchable(const TypeInfos &types, qint64 typeID)
{
    const QString *group = groupName(types, typeID);
    // Corpse must be the whole group name, unlike Container, which may appear anywhere in it.
    return group && (group->contains(ContainerWord) || *group == QStringLiteral("Corpse"));
}

AssetRowText assetRowText(const records::EVEAsset &asset, const records::EVEAsset *parent, const Prices &prices)
{
    AssetRowText text;
    text.name = asset.customName.value_or(asset.typeName);
    text.blueprintCopy = asset.isBlueprintCopy.value_or(false);
    // Under a known holder the row shows the holder's name. An item whose holder ID is not passed
    // in shows its location flag. A top-level item shows no place.
    if (parent)
        text.place = parent->customName.value_or(parent->typeName);
    else if (asset.parentItemID)
        text.place = asset.locationFlagDisplayName();
    // Example: quantity 1 gives no quantity text and a prominent value, while quantity 250 gives
    // "×250" and a subdued value.
    const bool stack = asset.quantity >= 2;
    if (stack)
        text.quantity = QStringLiteral("\u00D7") + common::formatNumber(asset.quantity);
    // The value stays empty when itemValue gives none for the item.
    if (const auto value = records::itemValue(asset, prices))
        text.value = common::compactNumber(*value);
    text.valueProminent = !stack;
    return text;
}

bool GlobalAssetsModel::ownerPasses(const TaggedAsset &item) const
{
    // Zero lets every owner pass.
    return characterFilter == 0 || item.character->id == characterFilter;
}

bool GlobalAssetsModel::isTopLevelOfOwner(const TaggedAsset &item) const
{
    // Top-level means the item has no holder, and the owner filter also applies.
    return !item.asset.parentItemID && ownerPasses(item);
}

void GlobalAssetsModel::sortByTypeKey(std::vector<int> &positions) const
{
    // Positions index m_items, so the key for position p is m_typeKeys[p].
    sortPositionsByKey(positions, [this](int position) -> const QString & { return *m_typeKeys[std::size_t(position)]; });
}

GlobalAssetsModel GlobalAssetsModel::withSameChoices() const
{
    // Only the choices carry over. The derived lists keep their defaults until rebuild runs.
    GlobalAssetsModel fresh;
    fresh.characterFilter = characterFilter;
    fresh.regionFilter = regionFilter;
    fresh.stationFilter = stationFilter;
    fresh.sortMode = sortMode;
    fresh.containerFilter = containerFilter;
    fresh.search = search;
    return fresh;
}

void GlobalAssetsModel::rebuild(GatheredAssets gathered, const Prices &prices, const TypeInfos &types)
{
    // Splits the flat gathering at characterItems into one share of all characters' items and one
    // of all corporations'. Passing characterShares = 1 then marks where the characters end.
    const auto split = gathered.items.begin() + std::ptrdiff_t(gathered.characterItems);
    std::vector<TaggedAsset> corporations(std::make_move_iterator(split), std::make_move_iterator(gathered.items.end()));
    gathered.items.erase(split, gathered.items.end());
    rebuild({shareOf(std::move(gathered.items)), shareOf(std::move(corporations))}, 1, prices, types);
}

void GlobalAssetsModel::rebuild(std::vector<OwnerShare> shares, std::size_t characterShares, const Prices &prices,
                                const TypeInfos &types)
{
    m_shares = std::move(shares);
    std::size_t count = 0;
    for (const OwnerShare &share : m_shares)
        count += share->items.size();
    m_items.clear();
    m_typeKeys.clear();
    m_items.reserve(count);
    m_typeKeys.reserve(count);
    m_characterItems = 0;
    for (std::size_t s = 0; s < m_shares.size(); ++s) {
        const OwnerItems &share = *m_shares[s];
        for (std::size_t i = 0; i < share.items.size(); ++i) {
            m_items.push_back(&share.items[i]);
            m_typeKeys.push_back(&share.typeKeys[i]);
        }
        // Example: shares of 3, 5 and 2 items with characterShares 2 put the boundary at 8. With
        // characterShares 0 this never holds, so m_characterItems stays 0 and nothing is indexed.
        if (s + 1 == characterShares)
            m_characterItems = m_items.size();
    }
    const auto &items = m_items;

    m_children.clear();
    m_byID.clear();
    // Only characters' items enter the ID and holder lookups, and their positions equal their
    // positions in m_items.
    for (std::size_t i = 0; i < m_characterItems; ++i) {
        const records::EVEAsset &asset = items[i]->asset;
        m_byID.insert(asset.id, int(i));
        if (asset.parentItemID)
            m_children[*asset.parentItemID].push_back(int(i));
    }

    std::vector<std::pair<QString, ContainerChoice>> offered;
    for (auto it = m_children.cbegin(); it != m_children.cend(); ++it) {
        const auto parent = m_byID.constFind(it.key());
        // A holder ID with no indexed item offers nothing.
        if (it->empty() || parent == m_byID.cend())
            continue;
        const records::EVEAsset &holder = items[std::size_t(*parent)]->asset;
        if (!isContainerType(types, holder.typeID))
            continue;
        // Example: custom name "Ore" in a container at "Station A" gives the label "Ore - Station
        // A", and without a custom name the type name is used.
        QString label = holder.customName.value_or(holder.typeName) + QStringLiteral(" - ") + holder.locationName;
        QString key = common::textOrderKey(label);
        offered.emplace_back(std::move(key), ContainerChoice{it.key(), std::move(label)});
    }
    // The lookup has no order of its own: equal labels go by item ID so the menu holds still.
    std::sort(offered.begin(), offered.end(), [](const auto &a, const auto &b) {
        const int order = common::compareTextOrderKeys(a.first, b.first);
        return order != 0 ? order < 0 : a.second.id < b.second.id;
    });
    m_containers.clear();
    for (auto &choice : offered)
        m_containers.push_back(std::move(choice.second));

    // A chosen container that is no longer offered would show nothing, so the filter resets to all
    // containers.
    if (containerFilter != 0
        && std::none_of(m_containers.begin(), m_containers.end(),
                        [this](const ContainerChoice &c) { return c.id == containerFilter; }))
        containerFilter = 0;

    std::vector<QString> regions;
    // Regions come only from the chosen owner's top-level items, so the menu lists just the
    // regions where that owner holds something.
    for (const TaggedAsset *item : items) {
        if (isTopLevelOfOwner(*item))
            regions.push_back(item->asset.regionName);
    }
    m_regions = withAll(common::sortedDistinctTexts(regions));

    regroup(prices, types);
}

void GlobalAssetsModel::regroup(const Prices &prices, const TypeInfos &types)
{
    const auto &items = m_items;
    const bool allRegions = regionFilter == All;
    const bool allStations = stationFilter == All;

    std::vector<QString> stations;
    std::vector<int> shown;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const TaggedAsset &item = *items[i];
        // Items in the chosen region feed the station list even when the station filter hides
        // them, so the station menu keeps every station of the region.
        if (!isTopLevelOfOwner(item) || (!allRegions && item.asset.regionName != regionFilter))
            continue;
        stations.push_back(item.asset.locationName);
        // While a container is chosen, no top-level item is shown.
        if (containerFilter == 0 && (allStations || item.asset.locationName == stationFilter))
            shown.push_back(int(i));
    }
    m_stations = withAll(common::sortedDistinctTexts(stations));
    // The chosen container's direct children replace them, with no region or station test. value()
    // gives an empty list for an ID with no children.
    if (containerFilter != 0)
        shown = m_children.value(containerFilter);

    // Sections in the order their locations first appear, then put in display order.
    m_sections.clear();
    m_totals.clear();
    QHash<QString, std::size_t> sectionOf;
    for (const int position : shown) {
        const records::EVEAsset &asset = items[std::size_t(position)]->asset;
        auto found = sectionOf.constFind(asset.locationName);
        if (found == sectionOf.cend()) {
            // The index is recorded before the push, so it equals the new section's position.
            found = sectionOf.insert(asset.locationName, m_sections.size());
            m_sections.push_back({asset.locationName, asset.regionName, {}});
        }
        m_sections[*found].items.push_back(position);
        // Only priced items add to a total. A location with none has no entry, which the sort
        // reads as 0.
        if (const auto value = records::itemValue(asset, prices))
            m_totals[asset.locationName] += *value;
    }
    // Rows inside each section go by type name.
    for (Section &section : m_sections)
        sortByTypeKey(section.items);

    std::vector<std::pair<QString, Section>> keyed;
    keyed.reserve(m_sections.size());
    // Each section's order key is computed once here, not once per comparison.
    for (Section &section : m_sections)
        keyed.emplace_back(common::textOrderKey(section.key), std::move(section));
    const bool byValue = sortMode == records::AssetStationSortMode::ByValue;
    // Example by value: totals of 5e9 and 2e9 put the 5e9 location first. Equal totals, or the
    // alphabetical mode, fall back to name order, and the stable sort keeps first-appearance order
    // for equal names.
    std::stable_sort(keyed.begin(), keyed.end(), [this, byValue](const auto &a, const auto &b) {
        if (byValue) {
            const double va = m_totals.value(a.second.key, 0);
            const double vb = m_totals.value(b.second.key, 0);
            if (va != vb)
                return va > vb;
        }
        return common::compareTextOrderKeys(a.first, b.first) < 0;
    });
    m_sections.clear();
    for (auto &entry : keyed)
        m_sections.push_back(std::move(entry.second));

    runSearch(types);
}

void GlobalAssetsModel::runSearch(const TypeInfos &types)
{
    m_searchResults.clear();
    if (search.isEmpty())
        return;
    const auto &items = m_items;
    QHash<qint64, int> matches;
    std::vector<qint64> toExpand;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const TaggedAsset &item = *items[i];
        // The owner filter applies here, but the region, station and container filters do not.
        if (!ownerPasses(item))
            continue;
        const records::EVEAsset &asset = item.asset;
        // Custom names are searched only for container and corpse types. Every item is also
        // matched on its type name, location and owner name.
        const bool byCustomName = asset.customName && isCustomNameSearchable(types, asset.typeID)
            && holds(*asset.customName, search);
        if (!byCustomName && !holds(asset.typeName, search) && !holds(asset.locationName, search)
            && !holds(item.character->name, search))
            continue;
        matches.insert(asset.id, int(i));
        // Only custom-name matches pull in their contents, and the walk takes nested contents too.
        if (byCustomName)
            toExpand.push_back(asset.id);
    }
    // The matches double as the set of items seen, so each item joins once and the walk ends.
    while (!toExpand.empty()) {
        const qint64 holder = toExpand.back();
        toExpand.pop_back();
        // Holders with no indexed children end their branch here.
        const auto children = m_children.constFind(holder);
        if (children == m_children.cend())
            continue;
        for (const int child : *children) {
            const qint64 childID = items[std::size_t(child)]->asset.id;
            if (matches.contains(childID))
                continue;
            matches.insert(childID, child);
            toExpand.push_back(childID);
        }
    }
    m_searchResults.reserve(std::size_t(matches.size()));
    // std::as_const keeps the range-for from detaching the hash.
    for (const int position : std::as_const(matches))
        m_searchResults.push_back(position);
    // The map has no order: start from list order so equal names come out the same every time.
    std::sort(m_searchResults.begin(), m_searchResults.end());
    // The stable type-name sort then leaves equal names in list order.
    sortByTypeKey(m_searchResults);
}

Recompute GlobalAssetsModel::chooseOwner(qint64 ownerID)
{
    // Example: with region "A" narrowed, choosing the same owner again resets it to All and
    // returns Regroup. A different owner returns Rebuild, since the region list depends on the
    // owner.
    const bool changed = characterFilter != ownerID;
    characterFilter = ownerID;
    const bool narrower = regionFilter != All || stationFilter != All;
    regionFilter = All;
    stationFilter = All;
    if (changed)
        return Recompute::Rebuild;
    return narrower ? Recompute::Regroup : Recompute::None;
}

Recompute GlobalAssetsModel::chooseRegion(const QString &region)
{
    // Any region choice resets the station, so a narrowed station alone also calls for a regroup.
    const bool changed = regionFilter != region || stationFilter != All;
    regionFilter = region;
    stationFilter = All;
    return changed ? Recompute::Regroup : Recompute::None;
}

Recompute GlobalAssetsModel::chooseStation(const QString &station)
{
    const bool changed = stationFilter != station;
    stationFilter = station;
    return changed ? Recompute::Regroup : Recompute::None;
}

Recompute GlobalAssetsModel::chooseSortMode(records::AssetStationSortMode mode)
{
    const bool changed = sortMode != mode;
    sortMode = mode;
    return changed ? Recompute::Regroup : Recompute::None;
}

Recompute GlobalAssetsModel::chooseContainer(qint64 containerID)
{
    const bool changed = containerFilter != containerID;
    containerFilter = containerID;
    return changed ? Recompute::Regroup : Recompute::None;
}

QString GlobalAssetsModel::regionTitle() const
{
    return regionFilter == All ? QStringLiteral("All Regions") : regionFilter;
}

QString GlobalAssetsModel::stationTitle() const
{
    return stationFilter == All ? QStringLiteral("All Stations") : stationFilter;
}

QString GlobalAssetsModel::sortTitle() const
{
    return QStringLiteral("Sort: ") + records::label(sortMode);
}

QString GlobalAssetsModel::containerTitle() const
{
    // A filter ID not among the offered containers falls back to the all-containers title.
    if (containerFilter != 0) {
        for (const ContainerChoice &choice : m_containers) {
            if (choice.id == containerFilter)
                return choice.label;
        }
    }
    return QStringLiteral("All Containers");
}

const records::EVEAsset *GlobalAssetsModel::parentOf(int position) const
{
    // Positions at or past the boundary are corporation items, which have no indexed holder. A
    // negative position becomes a huge size and also gives null.
    if (std::size_t(position) >= m_characterItems)
        return nullptr;
    const records::EVEAsset &asset = m_items[std::size_t(position)]->asset;
    if (!asset.parentItemID)
        return nullptr;
    const auto parent = m_byID.constFind(*asset.parentItemID);
    // A holder ID missing from the lookup gives null.
    return parent == m_byID.cend() ? nullptr : &m_items[std::size_t(*parent)]->asset;
}

} // namespace global

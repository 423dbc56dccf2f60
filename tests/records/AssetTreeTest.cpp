/*
 * Checks the asset records and the tree built from them. Each EVEAsset's location flag gives a
 * display name and a sort rank; buildAssetNodes nests items under their holders from a map of
 * contents; and flattenNodes turns the tree into rows with depths, opening only the holders whose
 * IDs are in the expanded set. The cases cover sort order, loops, repeated IDs, location group
 * sorting, and a chain deep enough that recursing once per level could not hold it. item() makes
 * each test record with quantity one, a Hangar flag and no holder unless one is given.
 */
#include "records/AssetTree.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace records;

namespace {

EVEAsset item(qint64 id, const char *type, const char *flag = "Hangar", std::optional<qint64> parent = std::nullopt)
{
    EVEAsset a;
    a.id = id;
    a.typeName = QString::fromUtf8(type);
    a.locationFlag = QString::fromLatin1(flag);
    a.parentItemID = parent;
    a.quantity = 1;
    return a;
}

// Collects the type names of one level only, in the order the nodes hold them.
std::vector<QString> typeNames(const std::vector<AssetNode> &nodes)
{
    std::vector<QString> names;
    for (const AssetNode &n : nodes)
        names.push_back(n.asset.typeName);
    return names;
}

} // namespace

TEST(AssetRecord, FlagDisplayNameAndOrder)
{
    // Flags match exactly as written: "hangar", an empty flag and unknown ones such as CorpSAG1
    // keep their own text and rank 99, last. Hangar ranks 20 and Deliveries 21, so a hangar sorts
    // before deliveries.
    const struct {
        const char *flag;
        const char *display;
        int order;
    } cases[] = {
        {"HiSlot3", "High Slot", 0},          {"LoSlot0", "Low Slot", 2},
        {"SubSystemSlot1", "Subsystem", 4},   {"SpecializedPlanetaryCommoditiesHold", "SpecializedPlanetaryCommoditiesHold", 15},
        {"SpecializedFuelBay", "Fuel Bay", 15}, {"Locked", "Locked Container", 16},
        {"Unlocked", "Container", 16},        {"Deliveries", "Deliveries", 21},
        {"Hangar", "Hangar", 20},             {"hangar", "hangar", 99},
        {"", "", 99},                         {"CorpSAG1", "CorpSAG1", 99},
        {"OfficeFolder", "OfficeFolder", 99}, {"DroneBay", "Drone Bay", 11},
        {"FighterTube2", "Fighter Tube", 6},  {"ServiceSlot0", "Service Module", 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.flag);
        const EVEAsset a = item(1, "x", c.flag);
        EXPECT_EQ(a.locationFlagDisplayName(), QString::fromLatin1(c.display));
        EXPECT_EQ(a.locationFlagSortOrder(), c.order);
    }
}

TEST(AssetRecord, QuantityTextAndJsonForm)
{
    // The grouping mark comes from the default locale, so the test sets it for each check and
    // restores the system locale afterwards. A singleton shows 1 whatever its quantity, here 5.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EVEAsset a = item(1, "Tritanium");
    a.quantity = 5;
    a.isSingleton = true;
    EXPECT_EQ(a.quantityText(), QStringLiteral("1"));
    a.isSingleton = false;
    a.quantity = 1234567;
    EXPECT_EQ(a.quantityText(), QStringLiteral("1,234,567"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(a.quantityText(), QStringLiteral("1.234.567"));
    QLocale::setDefault(QLocale::system());

    using common::json::Json;
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so getting the same id back after
    // reading and writing shows it kept as an integer all the way; "customName": null reads as
    // absent.
    Json full = Json::parse(R"({"id":9007199254740993,"typeID":34,"typeName":"Tritanium","quantity":5,
        "locationName":"Jita","regionName":"The Forge","locationFlag":"Hangar","locationType":"station",
        "isSingleton":false,"customName":null})");
    const EVEAsset decoded = EVEAsset::fromJson(full);
    EXPECT_EQ(decoded.id, 9007199254740993LL);
    EXPECT_FALSE(decoded.customName || decoded.parentItemID || decoded.isBlueprintCopy);
    const Json back = toJson(decoded);
    // Absent optionals are left out of the written JSON rather than written as null.
    EXPECT_FALSE(back.contains("customName") || back.contains("parentItemID") || back.contains("isBlueprintCopy"));
    EXPECT_EQ(back["id"].get<qint64>(), 9007199254740993LL);

    Json noRegion = full;
    noRegion.erase("regionName");
    // regionName is required, and isBlueprintCopy must be a boolean when present; either failure
    // throws.
    EXPECT_ANY_THROW((void)EVEAsset::fromJson(noRegion));
    Json badCopy = full;
    badCopy["isBlueprintCopy"] = "yes";
    EXPECT_ANY_THROW((void)EVEAsset::fromJson(badCopy));
}

TEST(AssetTree, ChildrenInFlagOrderThenTypeName)
{
    const EVEAsset ship = item(1, "Raven");
    const AssetChildrenMap map{{1,
                                {item(2, "Drone", "DroneBay", 1), item(3, "Tritanium", "Cargo", 1),
                                 item(4, "Launcher", "HiSlot0", 1), item(5, "Pyerite", "Cargo", 1),
                                 item(6, "Plate", "LoSlot1", 1)}}};
    // Expected order: Launcher in HiSlot0 (rank 0), Plate in LoSlot1 (rank 2), then the two Cargo
    // items by type name, Pyerite before Tritanium, and Drone in DroneBay (rank 11) last, which
    // puts Cargo's rank between 2 and 11.
    const std::vector<AssetNode> nodes = buildAssetNodes({ship}, map);
    ASSERT_EQ(nodes.size(), 1u);
    ASSERT_TRUE(nodes[0].children);
    EXPECT_EQ(typeNames(*nodes[0].children),
              (std::vector<QString>{QStringLiteral("Launcher"), QStringLiteral("Plate"), QStringLiteral("Pyerite"),
                                    QStringLiteral("Tritanium"), QStringLiteral("Drone")}));
    EXPECT_FALSE((*nodes[0].children)[0].children) << "nothing inside: children absent";

    // Locked and Unlocked share rank 16, so the type name decides: Alpha (9) comes first, and the
    // two Boxes keep 7 ahead of 8.
    std::vector<EVEAsset> containers{item(7, "Box", "Locked"), item(8, "Box", "Unlocked"), item(9, "Alpha", "Unlocked")};
    sortAssetsByFlagOrder(containers);
    EXPECT_EQ(containers[0].id, 9);
    EXPECT_EQ(containers[1].id, 7);
    EXPECT_EQ(containers[2].id, 8);
}

TEST(AssetTree, BuildsAnyDepthAndStopsAtLoops)
{
    // No top items give no nodes; an item with no entry in the map gets null children rather than
    // an empty list.
    EXPECT_TRUE(buildAssetNodes({}, {}).empty());
    EXPECT_FALSE(buildAssetNodes({item(1, "Raven")}, {})[0].children);

    // Item 1 holds 2, which holds 3: the tree nests as deep as the map goes.
    const AssetChildrenMap nested{{1, {item(2, "Box", "Cargo", 1)}}, {2, {item(3, "Ore", "Unlocked", 2)}}};
    const auto three = buildAssetNodes({item(1, "Ship")}, nested);
    ASSERT_TRUE(three[0].children && (*three[0].children)[0].children);
    EXPECT_EQ((*(*three[0].children)[0].children)[0].asset.id, 3);

    // A self-parent and a two-item loop, as a corrupt list could hold them.
    const AssetChildrenMap loops{{1, {item(1, "Self", "Cargo", 1)}},
                                 {5, {item(6, "B", "Cargo", 5)}},
                                 {6, {item(5, "A", "Cargo", 6)}}};
    // Item 1, listed inside itself, shows once as its own child, unopened. For the pair, 5 holds 6
    // holds 5, so the rows are A, B, A, with the second A unopened.
    const auto self = buildAssetNodes({item(1, "Self")}, loops);
    ASSERT_TRUE(self[0].children);
    EXPECT_FALSE((*self[0].children)[0].children) << "the item is not opened inside itself";
    const auto pair = buildAssetNodes({item(5, "A")}, loops);
    ASSERT_TRUE(pair[0].children && (*pair[0].children)[0].children);
    EXPECT_FALSE((*(*pair[0].children)[0].children)[0].children);

    // With 5 and 6 expanded, the rows are A, B, A at depths 0, 1, 2. With only 6 expanded, the
    // closed A shows alone because B is never reached.
    const auto rows = flattenNodes(pair, {5, 6});
    EXPECT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].depth, 2);
    EXPECT_EQ(flattenNodes(pair, {6}).size(), 1u) << "a closed parent hides an open child";
}

TEST(AssetTree, LocationGroupOrders)
{
    const auto group = [](const char *name) { return AssetLocationGroup{QString::fromLatin1(name), {}, {}}; };
    // Bravo must land between Alpha and alpha, so capitals sort ahead of every lower-case name
    // rather than next to their lower-case twins.
    std::vector<AssetLocationGroup> byName{group("Bravo"), group("alpha"), group("Alpha")};
    sortLocationGroupsByName(byName);
    EXPECT_EQ(byName[0].location, QStringLiteral("Alpha"));
    EXPECT_EQ(byName[2].location, QStringLiteral("alpha"));

    std::vector<AssetLocationGroup> byValue{group("Jita"), group("Hek"), group("Amarr"), group("Dodixie")};
    byValue[1].region = QStringLiteral("first Hek");
    byValue.push_back(group("Hek"));
    // Values: Jita 100, Amarr 100, Dodixie 50, Hek none. Highest comes first, Amarr before Jita at
    // equal value, and both Heks, which have no value, go last; the first Hek, marked by its
    // region, stays ahead of the later one.
    sortLocationGroupsByValue(byValue, {{QStringLiteral("Jita"), 100}, {QStringLiteral("Amarr"), 100},
                                        {QStringLiteral("Dodixie"), 50}});
    std::vector<QString> order;
    for (const auto &g : byValue)
        order.push_back(g.location);
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("Amarr"), QStringLiteral("Jita"), QStringLiteral("Dodixie"),
                                           QStringLiteral("Hek"), QStringLiteral("Hek")}));
    EXPECT_EQ(byValue[3].region, QStringLiteral("first Hek")) << "equal keys keep their order";

    // Parsing is exact: only "byValue" matches, and other letter case or an empty text gives no
    // mode.
    EXPECT_EQ(assetStationSortMode(QStringLiteral("byValue")), AssetStationSortMode::ByValue);
    EXPECT_FALSE(assetStationSortMode(QStringLiteral("ByValue")));
    EXPECT_FALSE(assetStationSortMode(QString()));
    EXPECT_EQ(label(AssetStationSortMode::ByValue), QStringLiteral("Most Value"));
}

namespace {

// Counts every node at every depth, so an item placed under several holders adds to the count once
// per place.
std::size_t nodeCount(const std::vector<AssetNode> &nodes)
{
    std::size_t count = nodes.size();
    for (const AssetNode &n : nodes)
        if (n.children)
            count += nodeCount(*n.children);
    return count;
}

// Contents grouped the plain way, every record kept, as a screen may hand them over.
AssetChildrenMap everyRecordByHolder(const std::vector<EVEAsset> &assets)
{
    // Unlike assetChildrenMap, keeps every record, repeats included, in list order under its
    // holder's ID.
    AssetChildrenMap map;
    for (const EVEAsset &a : assets)
        if (a.parentItemID)
            map[*a.parentItemID].push_back(a);
    return map;
}

} // namespace

TEST(AssetTree, RepeatedItemIDsKeepTheirFirstRecord)
{
    // A chain of 16 holders, each record delivered twice (as overlapping pages do), and
    // a second chain where every level's items sit in both items of the level above.
    std::vector<EVEAsset> twice{item(1, "Root")};
    // IDs 2 to 17 each appear twice under the one before, first as "first" and then as "repeat";
    // 16 distinct levels plus the root make the expected 17 nodes.
    for (qint64 level = 2; level <= 17; ++level) {
        twice.push_back(item(level, "first", "Cargo", level - 1));
        twice.push_back(item(level, "repeat", "Cargo", level - 1));
    }
    std::vector<EVEAsset> crossed{item(100, "Root")};
    crossed.push_back(item(101, "A", "Cargo", 100));
    crossed.push_back(item(102, "B", "Cargo", 100));
    // For levels 1 to 15, a = 101 + 2 × level gives the pairs 103/104 up to 131/132, each held by
    // both items of the level above, so IDs 100 to 132 make 33. Placing each item under both of
    // its holders would double the count at every level.
    for (qint64 level = 1; level < 16; ++level) {
        const qint64 a = 101 + 2 * level;
        for (const qint64 holder : {a - 2, a - 1}) {
            crossed.push_back(item(a, "A", "Cargo", holder));
            crossed.push_back(item(a + 1, "B", "Cargo", holder));
        }
    }
    const struct {
        const char *why;
        std::vector<EVEAsset> assets;
        std::size_t nodes;
    } cases[] = {
        {"a repeat in the same contents", twice, 17},
        {"the same items under two holders", crossed, 33},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const std::vector<EVEAsset> top{c.assets.front()};
        // A map that keeps every record and assetChildrenMap must give the same count, so the tree
        // building itself drops repeated IDs, not just the map.
        EXPECT_EQ(nodeCount(buildAssetNodes(top, everyRecordByHolder(c.assets))), c.nodes);
        EXPECT_EQ(nodeCount(buildAssetNodes(top, assetChildrenMap(c.assets))), c.nodes);
    }

    // Of a repeated record, the first one in list order is the one shown.
    const auto nodes = buildAssetNodes({twice.front()}, everyRecordByHolder(twice));
    ASSERT_TRUE(nodes[0].children);
    EXPECT_EQ((*nodes[0].children)[0].asset.typeName, QStringLiteral("first"));
    // assetChildrenMap keeps one record per ID: the first.
    const AssetChildrenMap map = assetChildrenMap(twice);
    EXPECT_EQ(map.value(1).size(), 1u);
    EXPECT_EQ(map.value(1).front().typeName, QStringLiteral("first"));
    // Listing the root twice still builds a single tree of 17 nodes.
    EXPECT_EQ(nodeCount(buildAssetNodes({twice.front(), twice.front()}, map)), 17u) << "the input list keeps one of each";

    // An item of the input list that sits in a holder of the same list stands in both
    // places, with what it holds.
    const std::vector<EVEAsset> hangar{item(1, "Box"), item(2, "Crate", "Unlocked", 1), item(3, "Ore", "Cargo", 2)};
    // Box (1) holds Crate (2), which holds Ore (3). With Box and Crate both on top, the tree is
    // Box, Crate, Ore plus Crate, Ore again: 5 nodes.
    EXPECT_EQ(nodeCount(buildAssetNodes({hangar[0], hangar[1]}, assetChildrenMap(hangar))), 5u);
}

// A chain of items each inside the one before, far deeper than any stack holds frames
// for: the tree builds, opens, copies and goes away without recursing per level.
TEST(AssetTree, DeepChainsBuildWithoutRecursion)
{
    // 100,000 levels: IDs run from 1 to depth, each inside the one whose ID is one lower, and all
    // are expanded so that flattening walks every level.
    constexpr qint64 depth = 100'000;
    std::vector<EVEAsset> chain{item(1, "Root")};
    chain.reserve(depth);
    for (qint64 id = 2; id <= depth; ++id)
        chain.push_back(item(id, "Box", "Unlocked", id - 1));
    const std::vector<EVEAsset> top{chain.front()};
    QSet<qint64> expanded;
    for (const EVEAsset &a : chain)
        expanded.insert(a.id);

    const std::vector<AssetNode> nodes = buildAssetNodes(top, assetChildrenMap(chain));
    const std::vector<AssetNode> copy = nodes;
    // The copy must flatten the same way, so copying keeps the whole chain too: row i is ID i + 1
    // at depth i.
    for (const auto *tree : {&nodes, &copy}) {
        const std::vector<FlatAssetRowData> rows = flattenNodes(*tree, expanded);
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(depth));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            ASSERT_EQ(rows[i].node->asset.id, static_cast<qint64>(i) + 1);
            ASSERT_EQ(rows[i].depth, static_cast<int>(i));
        }
        EXPECT_FALSE(rows.back().node->children) << "the innermost item holds nothing";
    }

    // Assigning over a deep tree, from a node inside it, leaves that subtree.
    std::vector<AssetNode> moved = nodes;
    // A child is moved into the very node that owns it; afterwards moved[0] is item 2, and its
    // subtree gives 99,999 rows.
    moved[0] = std::move((*moved[0].children)[0]);
    EXPECT_EQ(moved[0].asset.id, 2);
    EXPECT_EQ(flattenNodes(moved, expanded).size(), static_cast<std::size_t>(depth - 1));
    // Copying the full tree back in restores all 100,000 rows.
    moved[0] = copy[0];
    EXPECT_EQ(flattenNodes(moved, expanded).size(), static_cast<std::size_t>(depth));
}

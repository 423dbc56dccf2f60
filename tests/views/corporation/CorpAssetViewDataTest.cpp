/*
 * Checks CorpAssetViewData, which takes a flat list of corporation asset records together with
 * hangar division names, prices and a table the tests fill for their container records. From these
 * it answers location groups of hangar blocks holding node trees, filter option lists, totals,
 * container labels and searches. The free helpers for division names, record normalising and the
 * two sorts are checked as well. Each test builds its records with asset(), constructs the data
 * once, then reads it through locationGroups() under different CorpAssetFilters. Because asset()
 * gives a record one number as both item and type, the price and container tables can be keyed by
 * that single number.
 */
#include "views/corporation/CorpAssetViewData.h"

#include <gtest/gtest.h>

// Named, so that these names cannot meet another test file's in one unity batch.
namespace corp_asset_view_data_test {

namespace {

// Builds a one-unit record whose place defaults to the Hangar flag in Jita, The Forge; a parent id
// puts it inside another record, and the flag picks where it sits there.
records::EVEAsset asset(qint64 id, const char *type, std::optional<qint64> parent = std::nullopt, const char *flag = "Hangar",
                        const char *location = "Jita", const char *region = "The Forge")
{
    records::EVEAsset a;
    a.id = id;
    // The type id copies the item id, so one number keys both the item and its type in the tables
    // given to CorpAssetViewData.
    a.typeID = id;
    a.typeName = QString::fromLatin1(type);
    a.quantity = 1;
    a.parentItemID = parent;
    a.locationFlag = QString::fromLatin1(flag);
    a.locationName = QString::fromLatin1(location);
    a.regionName = QString::fromLatin1(region);
    return a;
}

// Type names in the order the nodes come, so that an order check reads as names.
std::vector<QString> typeNames(const std::vector<records::AssetNode> &nodes)
{
    std::vector<QString> names;
    for (const records::AssetNode &n : nodes)
        names.push_back(n.asset.typeName);
    return names;
}

// Expects exactly one location holding exactly one block and returns that block; the checks do not
// stop the test, so a mismatch is reported and the test goes on.
const views::CorpHangarGroup &onlyBlock(const std::vector<views::CorpLocationGroup> &groups)
{
    EXPECT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups.front().divisions.size(), 1u);
    return groups.front().divisions.front();
}

} // namespace

// Each record kind is placed out of order on purpose. The expected list reads fitted slots first
// (high, medium, low, rig), then cargo, drone bay, fuel bay, Unlocked, Hangar and Deliveries, with
// the unknown Wreck flag last. Within a flag, names are alphabetical: the two Cargo items give
// Pyerite before Tritanium.
TEST(CorpAssetViewData, ContentsComeInTheRecordsFlagOrder)
{
    // A ship in a hangar division, and the same contents in a chosen container.
    std::vector<records::EVEAsset> assets{asset(1, "Raven", std::nullopt, "CorpSAG1"), asset(2, "Crate", std::nullopt, "CorpSAG1")};
    const struct {
        qint64 id;
        const char *type;
        const char *flag;
    } contents[] = {
        {10, "Spare Parts", "Hangar"},    {11, "Hobgoblin", "DroneBay"},  {12, "Shield Booster", "MedSlot2"},
        {13, "Launcher", "HiSlot0"},      {14, "Tritanium", "Cargo"},     {15, "Pyerite", "Cargo"},
        {16, "Small Box", "Unlocked"},    {17, "Rig", "RigSlot1"},        {18, "Fuel", "SpecializedFuelBay"},
        {19, "Plate", "LoSlot0"},         {20, "Odd", "Wreck"},           {21, "Delivered", "Deliveries"},
    };
    // Holder 1 gets ids 110 to 121 and holder 2 gets 210 to 221, so the two copies of the contents
    // never share an id.
    for (const qint64 holder : {1, 2})
        for (const auto &c : contents)
            assets.push_back(asset(c.id + 100 * holder, c.type, holder, c.flag));
    const std::vector<QString> order{QStringLiteral("Launcher"),  QStringLiteral("Shield Booster"), QStringLiteral("Plate"),
                                     QStringLiteral("Rig"),       QStringLiteral("Pyerite"),        QStringLiteral("Tritanium"),
                                     QStringLiteral("Hobgoblin"), QStringLiteral("Fuel"),           QStringLiteral("Small Box"),
                                     QStringLiteral("Spare Parts"), QStringLiteral("Delivered"),    QStringLiteral("Odd")};
    // Only the crate (id 2) appears in the last table, which is the holder the second half of the
    // test picks as its container.
    const views::CorpAssetViewData data(assets, {}, {}, {{2, QStringLiteral("Cargo Container")}});

    const std::vector<views::CorpLocationGroup> groups = data.locationGroups({});
    const views::CorpHangarGroup &block = onlyBlock(groups);
    // The hangar block holds Crate and Raven in name order, so node 1 is the ship whose children
    // are read next.
    ASSERT_EQ(block.nodes.size(), 2u);
    ASSERT_TRUE(block.nodes[1]->children);
    EXPECT_EQ(typeNames(*block.nodes[1]->children), order) << "inside a ship in a hangar";

    views::CorpAssetFilters chosen;
    // With a container chosen, that container's contents become the block's top-level nodes
    // instead of a tree under the hangar.
    chosen.container = 2;
    const std::vector<views::CorpLocationGroup> inContainer = data.locationGroups(chosen);
    const views::CorpHangarGroup &contained = onlyBlock(inContainer);
    std::vector<QString> names;
    for (const records::AssetNode *node : contained.nodes)
        names.push_back(node->asset.typeName);
    EXPECT_EQ(names, order) << "a chosen container's contents";
}

// One record for each kind of place: a plain ship hangar, a fuel bay, an unnamed division, a
// malformed division flag and a loose container flag. The options come back sorted after "All":
// ShipHangar reads as "Ship Hangar", SpecializedFuelBay as "Fuel Bay", Unlocked as "Container",
// CorpSAG3 with no name as "Division 3", and CorpSAGx as itself.
TEST(CorpAssetViewData, ItemsOutsideHangarsGroupUnderTheirFlagsName)
{
    const std::vector<records::EVEAsset> assets{
        asset(1, "Rifter", std::nullopt, "ShipHangar"), asset(2, "Fuel", std::nullopt, "SpecializedFuelBay"),
        asset(3, "Ore", std::nullopt, "CorpSAG3"),      asset(4, "Box", std::nullopt, "CorpSAGx"),
        asset(5, "Crate", std::nullopt, "Unlocked"),
    };
    const views::CorpAssetViewData data(assets, {}, {}, {});
    EXPECT_EQ(data.divisionOptions(), (QStringList{QStringLiteral("All"), QStringLiteral("Container"), QStringLiteral("CorpSAGx"),
                                                   QStringLiteral("Division 3"), QStringLiteral("Fuel Bay"),
                                                   QStringLiteral("Ship Hangar")}));
    const std::vector<views::CorpLocationGroup> groups = data.locationGroups({});
    ASSERT_EQ(groups.size(), 1u);
    QStringList blocks;
    for (const views::CorpHangarGroup &block : groups[0].divisions)
        blocks.append(block.hangar);
    // The blocks of the one location come in the same order as the division options, less the
    // leading "All".
    EXPECT_EQ(blocks, data.divisionOptions().mid(1));

    views::CorpAssetFilters filters;
    // The division filter takes the shown name, not the raw flag.
    filters.division = QStringLiteral("Fuel Bay");
    EXPECT_EQ(onlyBlock(data.locationGroups(filters)).nodes.front()->asset.typeName, QStringLiteral("Fuel"));
}

TEST(CorpAssetViewData, RepeatedItemIDsShowOnce)
{
    // The same container and its contents delivered twice, as overlapping pages can.
    std::vector<records::EVEAsset> assets{asset(1, "Box", std::nullopt, "CorpSAG1"), asset(2, "Ore", 1, "Unlocked")};
    assets.push_back(assets[0]);
    assets.push_back(assets[1]);
    // The second copy of the ore is renamed, so the check below can tell which of the two records
    // is shown.
    assets.back().typeName = QStringLiteral("Later Ore");
    const views::CorpAssetViewData data(assets, {}, {}, {});
    const std::vector<views::CorpLocationGroup> groups = data.locationGroups({});
    const views::CorpHangarGroup &block = onlyBlock(groups);
    ASSERT_EQ(block.nodes.size(), 1u);
    ASSERT_TRUE(block.nodes[0]->children);
    ASSERT_EQ(block.nodes[0]->children->size(), 1u);
    EXPECT_EQ(block.nodes[0]->children->front().asset.typeName, QStringLiteral("Ore")) << "the first record is kept";
    // A search also finds the repeated ore only once.
    EXPECT_EQ(data.searchResults(QStringLiteral("ore")).size(), 1u);
    EXPECT_EQ(data.recordCount(), 4u) << "the count is of the stored records";
}

// Only "CorpSAG" followed by digits alone is read as a division. Division 2 takes its name from
// the table and division 1, absent there, becomes "Division 1". The bare prefix, a letter, a sign,
// a space, a plain Hangar flag and a twenty-digit number all come back as the flag itself.
TEST(CorpAssetViewData, HangarFlagsReadAsDivisionNames)
{
    const QHash<qint64, QString> names{{2, QStringLiteral("Ammo")}};
    const struct {
        const char *flag;
        const char *label;
    } cases[] = {
        {"CorpSAG1", "Division 1"}, {"CorpSAG2", "Ammo"}, {"CorpSAG", "CorpSAG"},   {"CorpSAGx", "CorpSAGx"},
        {"CorpSAG+1", "CorpSAG+1"}, {"CorpSAG 1", "CorpSAG 1"}, {"Hangar", "Hangar"},
        {"CorpSAG99999999999999999999", "CorpSAG99999999999999999999"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(views::hangarDivisionName(QString::fromLatin1(c.flag), names), QString::fromLatin1(c.label)) << c.flag;
}

// Jita holds an office with a box in division 2, ten rocks flagged CorpSAG5 inside that box, and a
// blueprint copy in division 1; a ship sits in Amarr in the Domain region.
TEST(CorpAssetViewData, GroupsFiltersTotalsAndSearch)
{
    // An office holds two hangars; an item of hangar 5 sits inside the container too.
    std::vector<records::EVEAsset> assets{
        asset(10, "Office", std::nullopt, "OfficeFolder"),
        asset(11, "Box", 10, "CorpSAG2"),
        asset(12, "abc rock", 11, "CorpSAG5"),
        asset(13, "Copy", std::nullopt, "CorpSAG1"),
        asset(14, "Ship", std::nullopt, "Hangar", "Amarr", "Domain"),
    };
    assets[1].customName = QStringLiteral("Loot");
    assets[2].quantity = 10;
    assets[3].isBlueprintCopy = true;
    // Prices are keyed by type, which asset() makes equal to the item id: the rocks at 2.5, the
    // copy at 1000, the ship at 1. The box (id 11) is the record entered in the container table.
    const views::CorpAssetViewData data(assets, {{2, QStringLiteral("Spare")}}, {{12, 2.5}, {13, 1000}, {14, 1}},
                                        {{11, QStringLiteral("Cargo Container")}});

    EXPECT_EQ(data.regionOptions(), (QStringList{QStringLiteral("All"), QStringLiteral("Domain"), QStringLiteral("The Forge")}));
    EXPECT_EQ(data.stationOptions(QStringLiteral("Domain")), (QStringList{QStringLiteral("All"), QStringLiteral("Amarr")}));
    // The office's OfficeFolder flag gives no option; "Spare" is division 2's name, and "Division
    // 5" comes from the rocks inside the box.
    EXPECT_EQ(data.divisionOptions(), (QStringList{QStringLiteral("All"), QStringLiteral("Division 1"), QStringLiteral("Division 5"),
                                                   QStringLiteral("Hangar"), QStringLiteral("Spare")}));
    EXPECT_DOUBLE_EQ(data.totalValue(), 26) << "10 × 2.5 and the ship; the copy is not counted";

    views::CorpAssetFilters filters;
    std::vector<views::CorpLocationGroup> groups = data.locationGroups(filters);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].location, QStringLiteral("Amarr"));
    EXPECT_EQ(groups[1].location, QStringLiteral("Jita"));
    // Jita's blocks in name order: Division 1, Division 5, Spare, so the box's block is the third.
    ASSERT_EQ(groups[1].divisions.size(), 3u) << "no office among them";
    EXPECT_EQ(groups[1].divisions[2].hangar, QStringLiteral("Spare"));
    ASSERT_TRUE(groups[1].divisions[2].nodes.front()->children);
    EXPECT_EQ(groups[1].divisions[2].nodes.front()->children->size(), 1u) << "the item shows inside its container too";
    // Jita's total is 10 × 2.5 = 25; the copy adds nothing.
    EXPECT_DOUBLE_EQ(groups[1].total, 25);

    filters.division = QStringLiteral("Division 5");
    groups = data.locationGroups(filters);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].divisions.size(), 1u);
    EXPECT_DOUBLE_EQ(groups[0].total, 25) << "totals count the whole list";

    filters = {};
    // The box chosen as container: the group is labelled by the box's custom name, totals 0, and
    // its one block has an empty hangar name.
    filters.container = 11;
    groups = data.locationGroups(filters);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].location, QStringLiteral("Loot"));
    EXPECT_EQ(groups[0].total, 0);
    EXPECT_EQ(groups[0].divisions.front().hangar, QString());
    EXPECT_EQ(data.containerFilterLabel(11), QStringLiteral("Loot - Jita"));
    // An id that is not a known container falls back to the label for all containers.
    EXPECT_EQ(data.containerFilterLabel(99), QStringLiteral("All Containers"));

    filters = {};
    filters.sort = records::AssetStationSortMode::ByValue;
    // By value, Jita (25) sorts before Amarr (1), though Amarr comes first by name.
    EXPECT_EQ(data.locationGroups(filters).front().location, QStringLiteral("Jita"));

    // Search ignores case, so "ABC" finds "abc rock"; an empty text finds nothing at all.
    EXPECT_EQ(data.searchResults(QStringLiteral("ABC")).size(), 1u);
    EXPECT_EQ(data.searchResults(QStringLiteral("loot")).size(), 1u) << "custom names count";
    EXPECT_TRUE(data.searchResults(QString()).empty());
}

// The office record is dropped and the box it held loses its parent, becoming a top-level item;
// the rock keeps the box (11) as its parent.
TEST(CorpAssetViewData, NormalisingDropsOfficesAndFreesHangarItems)
{
    const std::vector<records::EVEAsset> normalized = views::normalizeCorpAssets(
        {asset(10, "Office", std::nullopt, "OfficeFolder"), asset(11, "Box", 10, "CorpSAG2"), asset(12, "Rock", 11, "Cargo")});
    ASSERT_EQ(normalized.size(), 2u);
    EXPECT_FALSE(normalized[0].parentItemID);
    EXPECT_EQ(normalized[1].parentItemID, 11);
    // Each group is built from a location name, no blocks, a total and an empty last member.
    std::vector<views::CorpLocationGroup> groups{{QStringLiteral("B"), {}, 5, {}}, {QStringLiteral("C"), {}, 10, {}},
                                                 {QStringLiteral("A"), {}, 10, {}}};
    views::sortLocationGroupsByTotal(groups);
    // Higher totals first, with ties in name order: A and C at 10 in name order, then B at 5.
    EXPECT_EQ(groups[0].location + groups[1].location + groups[2].location, QStringLiteral("ACB"));
    std::vector<views::CorpContainerOption> options{{1, QStringLiteral("box")}, {2, QStringLiteral("Box")}, {3, QStringLiteral("Box")}};
    views::sortContainerOptionsByLabel(options);
    // Labels compare case-sensitively, so "Box" (ids 2 and 3) comes before "box" (id 1); ids 2, 3,
    // 1 give 231.
    EXPECT_EQ(options[0].id * 100 + options[1].id * 10 + options[2].id, 231) << "upper case first, equal labels kept in order";
}

} // namespace corp_asset_view_data_test

#include "views/corporation/CorpAssetViewData.h"

#include <gtest/gtest.h>

// Named, so that these names cannot meet another test file's in one unity batch.
namespace corp_asset_view_data_test {

using views::CorpAssetNode;

namespace {

records::EVEAsset asset(qint64 id, const char *type, std::optional<qint64> parent = std::nullopt, const char *flag = "Hangar",
                        const char *location = "Jita", const char *region = "The Forge")
{
    records::EVEAsset a;
    a.id = id;
    a.typeID = id;
    a.typeName = QString::fromLatin1(type);
    a.quantity = 1;
    a.parentItemID = parent;
    a.locationFlag = QString::fromLatin1(flag);
    a.locationName = QString::fromLatin1(location);
    a.regionName = QString::fromLatin1(region);
    return a;
}

CorpAssetNode node(qint64 id, std::vector<CorpAssetNode> children = {})
{
    return {asset(id, "x"), std::move(children)};
}

std::vector<std::pair<qint64, int>> rows(const std::vector<views::CorpFlatRow> &flat)
{
    std::vector<std::pair<qint64, int>> out;
    for (const auto &row : flat)
        out.emplace_back(row.node->asset.id, row.depth);
    return out;
}

} // namespace

TEST(CorpAssetViewData, FlatteningDescendsIntoExpandedHoldersOnly)
{
    const std::vector<CorpAssetNode> tree{node(1, {node(2, {node(3)})}), node(4)};
    const struct {
        QSet<qint64> expanded;
        std::vector<std::pair<qint64, int>> rows;
    } cases[] = {
        {{}, {{1, 0}, {4, 0}}},
        {{1}, {{1, 0}, {2, 1}, {4, 0}}},
        {{1, 2}, {{1, 0}, {2, 1}, {3, 2}, {4, 0}}},
        {{2}, {{1, 0}, {4, 0}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(rows(views::flattenCorpAssetTree(tree, 0, c.expanded)), c.rows);
}

TEST(CorpAssetViewData, HoldersThatContainThemselvesEndTheTree)
{
    // A holds B holds A, and C holds itself: data the API should never send.
    const std::vector<records::EVEAsset> assets{asset(1, "A", 2), asset(2, "B", 1), asset(3, "C", 3)};
    QHash<qint64, std::vector<records::EVEAsset>> children;
    for (const auto &a : assets)
        children[*a.parentItemID].push_back(a);
    const std::vector<CorpAssetNode> nodes = views::buildCorpAssetNodes(assets, children);
    ASSERT_EQ(nodes.size(), 3u);
    ASSERT_EQ(nodes[0].children.size(), 1u);
    ASSERT_EQ(nodes[0].children[0].children.size(), 1u);
    EXPECT_TRUE(nodes[0].children[0].children[0].children.empty()) << "A is not entered a second time";
    ASSERT_EQ(nodes[2].children.size(), 1u);
    EXPECT_TRUE(nodes[2].children[0].children.empty()) << "C is shown once inside itself, then no more";
    EXPECT_EQ(views::flattenCorpAssetTree(nodes, 0, {1, 2, 3}).size(), 8u);
}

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
    const views::CorpAssetViewData data(assets, {{2, QStringLiteral("Spare")}}, {{12, 2.5}, {13, 1000}, {14, 1}},
                                        {{11, QStringLiteral("Cargo Container")}});

    EXPECT_EQ(data.regionOptions(), (QStringList{QStringLiteral("All"), QStringLiteral("Domain"), QStringLiteral("The Forge")}));
    EXPECT_EQ(data.stationOptions(QStringLiteral("Domain")), (QStringList{QStringLiteral("All"), QStringLiteral("Amarr")}));
    EXPECT_EQ(data.divisionOptions(), (QStringList{QStringLiteral("All"), QStringLiteral("Division 1"), QStringLiteral("Division 5"),
                                                   QStringLiteral("Hangar"), QStringLiteral("Spare")}));
    EXPECT_DOUBLE_EQ(data.totalValue(), 26) << "10 × 2.5 and the ship; the copy is not counted";

    views::CorpAssetFilters filters;
    std::vector<views::CorpLocationGroup> groups = data.locationGroups(filters);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].location, QStringLiteral("Amarr"));
    EXPECT_EQ(groups[1].location, QStringLiteral("Jita"));
    ASSERT_EQ(groups[1].hangars.size(), 3u) << "no office among them";
    EXPECT_EQ(groups[1].hangars[2].hangar, QStringLiteral("Spare"));
    EXPECT_EQ(groups[1].hangars[2].nodes.front().children.size(), 1u) << "the item shows inside its container too";
    EXPECT_DOUBLE_EQ(groups[1].total, 25);

    filters.division = QStringLiteral("Division 5");
    groups = data.locationGroups(filters);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].hangars.size(), 1u);
    EXPECT_DOUBLE_EQ(groups[0].total, 25) << "totals count the whole list";

    filters = {};
    filters.container = 11;
    groups = data.locationGroups(filters);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].location, QStringLiteral("Loot"));
    EXPECT_EQ(groups[0].total, 0);
    EXPECT_EQ(groups[0].hangars.front().hangar, QString());
    EXPECT_EQ(data.containerFilterLabel(11), QStringLiteral("Loot - Jita"));
    EXPECT_EQ(data.containerFilterLabel(99), QStringLiteral("All Containers"));

    filters = {};
    filters.sort = views::CorpAssetSort::ByValue;
    EXPECT_EQ(data.locationGroups(filters).front().location, QStringLiteral("Jita"));

    EXPECT_EQ(data.searchResults(QStringLiteral("ABC")).size(), 1u);
    EXPECT_EQ(data.searchResults(QStringLiteral("loot")).size(), 1u) << "custom names count";
    EXPECT_TRUE(data.searchResults(QString()).empty());
}

TEST(CorpAssetViewData, NormalisingDropsOfficesAndFreesHangarItems)
{
    const std::vector<records::EVEAsset> normalized = views::normalizeCorpAssets(
        {asset(10, "Office", std::nullopt, "OfficeFolder"), asset(11, "Box", 10, "CorpSAG2"), asset(12, "Rock", 11, "Cargo")});
    ASSERT_EQ(normalized.size(), 2u);
    EXPECT_FALSE(normalized[0].parentItemID);
    EXPECT_EQ(normalized[1].parentItemID, 11);
    EXPECT_TRUE(views::codePointLess(QStringLiteral("Zeta"), QStringLiteral("alpha")));
    EXPECT_LT(views::locationFlagOrder(QStringLiteral("HiSlot0")), views::locationFlagOrder(QStringLiteral("Cargo")));
    EXPECT_LT(views::locationFlagOrder(QStringLiteral("Cargo")), views::locationFlagOrder(QStringLiteral("Hangar")));
    EXPECT_LT(views::locationFlagOrder(QStringLiteral("Hangar")), views::locationFlagOrder(QStringLiteral("DroneBay")));
    std::vector<views::CorpLocationGroup> groups{{QStringLiteral("B"), {}, 5, {}}, {QStringLiteral("C"), {}, 10, {}},
                                                 {QStringLiteral("A"), {}, 10, {}}};
    views::sortLocationGroupsByTotal(groups);
    EXPECT_EQ(groups[0].location + groups[1].location + groups[2].location, QStringLiteral("ACB"));
}

} // namespace corp_asset_view_data_test

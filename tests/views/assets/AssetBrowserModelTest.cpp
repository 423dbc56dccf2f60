/*
 * Tests AssetBrowserModel on a fixed tree of assets. The fixture hands its assets, prices and type
 * info to the model as AssetSources, which holds addresses of the fixture's members. rebuildAll
 * derives the location groups, totals and filter choices from those sources. performSearch fills
 * searchResults from the model's search text. regroup applies changed sort and filter fields
 * again. The fixture must stay alive during every call that is given its sources.
 */
#include "views/assets/AssetBrowserModel.h"

#include <gtest/gtest.h>

using records::EVEAsset;
using views::AssetBrowserModel;
using views::AssetSources;

namespace {

// The region follows from the location's first letter: names starting with 'J' give "The Forge",
// any other gives "Domain". With no parent the item sits at the top level, in the hangar, with a
// quantity of 1.
EVEAsset item(qint64 id, qint64 typeID, const char *type, const char *location, std::optional<qint64> parent = {},
              const char *flag = "Hangar", qint64 quantity = 1)
{
    EVEAsset a;
    a.id = id;
    a.typeID = typeID;
    a.typeName = QString::fromUtf8(type);
    a.locationName = QString::fromUtf8(location);
    a.regionName = QString::fromUtf8(location[0] == 'J' ? "The Forge" : "Domain");
    a.locationFlag = QString::fromLatin1(flag);
    a.parentItemID = parent;
    a.quantity = quantity;
    return a;
}

// A ship in Jita holding a named container "Loot" with two items, one of which is a
// type match for "Plate"; a corpse named "Bob" with an item; loose ore; a blueprint
// copy and original in Amarr; an orphan whose holder is unknown.
struct Fixture
{
    std::vector<EVEAsset> assets;
    // Prices are keyed by type ID: Tritanium 5, the Raven 1000, both blueprints 2e6 and type 500
    // zero. Types 200, 400, 401 and 402 have no price.
    QHash<qint64, double> prices{{34, 5.0}, {100, 1000.0}, {300, 2e6}, {301, 2e6}, {500, 0.0}};
    QHash<qint64, staticdata::TypeInfo> types;

    Fixture()
    {
        types.insert(200, {QStringLiteral("Cargo Container"), QStringLiteral("Cargo Container")});
        types.insert(210, {QStringLiteral("Corpse"), QStringLiteral("Corpse")});
        types.insert(100, {QStringLiteral("Raven"), QStringLiteral("Battleship")});
        EVEAsset loot = item(2, 200, "Cargo Container", "Jita", 1, "Cargo");
        loot.customName = QStringLiteral("Loot");
        EVEAsset bob = item(7, 210, "Corpse", "Jita");
        bob.customName = QStringLiteral("Bob");
        EVEAsset copy = item(10, 300, "Raven Blueprint", "Amarr");
        copy.isBlueprintCopy = true;
        EVEAsset original = item(11, 301, "Drake Blueprint", "Amarr");
        original.isBlueprintCopy = false;
        // Tree: Raven 1 holds Loot 2, and Loot holds Tritanium 3 and Armor Plate 4, which holds
        // the rig 5. Bob 7 holds 8. Item 12 names parent 999, which is not in the list.
        assets = {item(1, 100, "Raven", "Jita"),
                  loot,
                  item(3, 34, "Tritanium", "Jita", 2, "Unlocked", 100),
                  item(4, 400, "Armor Plate", "Jita", 2, "Unlocked"),
                  item(5, 401, "Plate Rig", "Jita", 4, "Unlocked"),
                  item(6, 34, "Tritanium", "Jita", std::nullopt, "Hangar", 10),
                  bob,
                  item(8, 402, "Bob's Tags", "Jita", 7, "Cargo"),
                  copy,
                  original,
                  item(12, 34, "Tritanium", "Jita", 999, "Cargo", 1000),
                  item(13, 500, "Zero Priced", "Amarr")};
    }
    [[nodiscard]] AssetSources sources() const { return {&assets, &prices, &types}; }
};

std::vector<qint64> ids(const std::vector<EVEAsset> &list)
{
    std::vector<qint64> out;
    for (const auto &a : list)
        out.push_back(a.id);
    return out;
}

std::vector<QString> locations(const AssetBrowserModel &model)
{
    std::vector<QString> out;
    for (const auto &g : model.groupedTopLevel())
        out.push_back(g.location);
    return out;
}

} // namespace

TEST(AssetBrowserModel, SearchSemantics)
{
    const Fixture f;
    AssetBrowserModel model;
    model.rebuildAll(f.sources());
    const struct {
        const char *why;
        QString text;
        std::vector<qint64> found; // in type-name order
    } cases[] = {
        {"a named container brings everything inside it, at any depth", QStringLiteral("loot"), {4, 2, 5, 3}},
        {"a corpse's name brings its contents", QStringLiteral("BOB"), {8, 7}},
        {"a type match comes alone", QStringLiteral("raven"), {1, 10}},
        {"case-insensitive substring", QStringLiteral("trit"), {3, 6, 12}},
        {"blanks are searched as typed", QStringLiteral("  "), {}},
        {"one blank is a real search", QStringLiteral(" "), {4, 8, 2, 11, 5, 10, 13}},
    };
    // Results come in type-name order. "loot" finds Loot and items 3, 4 and 5 at two depths.
    // "raven" finds the Raven and the blueprint but not Loot inside the Raven. One blank matches
    // every type name that contains a space, while two blanks match none, so the text is not
    // trimmed.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        model.search = c.text;
        model.performSearch(f.sources());
        EXPECT_EQ(ids(model.searchResults()), c.found);
    }
    // An empty search leaves no results rather than matching everything.
    model.search.clear();
    model.performSearch(f.sources());
    EXPECT_TRUE(model.searchResults().empty());
}

TEST(AssetBrowserModel, AlreadyFoundItemsAreNotExpandedThrough)
{
    Fixture f;
    // "Plate" matches the plate by type; searching "Lo" matches Loot by name. The plate
    // is reached from Loot and opened: its rig comes along. But when the plate was
    // already found by its own type name, the walk through Loot does not open it.
    f.assets[3].typeName = QStringLiteral("Loot Plate");
    AssetBrowserModel model;
    model.rebuildAll(f.sources());
    model.search = QStringLiteral("Loot");
    model.performSearch(f.sources());
    // Loot 2 is found by name, the plate 4 by its type "Loot Plate", and Tritanium 3 through Loot.
    // The rig 5 would only come in by opening the plate.
    EXPECT_EQ(ids(model.searchResults()), (std::vector<qint64>{2, 4, 3})) << "the rig inside the plate is not added";
}

TEST(AssetBrowserModel, LocationValuesAndGroups)
{
    const Fixture f;
    AssetBrowserModel model;
    model.rebuildAll(f.sources());
    // Jita: Raven 1000 + Tritanium (100 + 10) * 5 + orphan 1000 * 5; the copy and the
    // zero price count nothing; the original counts.
    EXPECT_DOUBLE_EQ(model.locationTotals().value(QStringLiteral("Jita")), 1000 + 110 * 5 + 5000);
    // Amarr counts only the original at 2e6: the copy adds nothing and type 500 is priced at zero.
    EXPECT_DOUBLE_EQ(model.locationTotals().value(QStringLiteral("Amarr")), 2e6);
    // Under the default order, groups are sorted by location name.
    EXPECT_EQ(locations(model), (std::vector<QString>{QStringLiteral("Amarr"), QStringLiteral("Jita")}));
    const auto &jita = model.groupedTopLevel()[1];
    std::vector<qint64> top;
    for (const auto &n : jita.nodes)
        top.push_back(n.asset.id);
    // Jita's top level is Corpse 7, Raven 1 and Tritanium 6 by type name. The orphan 12 adds 1000
    // * 5 to the Jita total above but shows in no group.
    EXPECT_EQ(top, (std::vector<qint64>{7, 1, 6})) << "top level by type name; the orphan is in no group";
    EXPECT_EQ(model.availableRegions(), (std::vector<QString>{QStringLiteral("Domain"), QStringLiteral("The Forge")}));
    ASSERT_EQ(model.availableContainers().size(), 1u) << "the corpse and empty containers are no choices";
    EXPECT_EQ(model.availableContainers()[0].label, QStringLiteral("Loot - Jita"));
    // summaryTotal is static and works on the sources alone, yet it matches the sum of the two
    // location totals.
    EXPECT_DOUBLE_EQ(AssetBrowserModel::summaryTotal(f.sources()), 1000 + 110 * 5 + 5000 + 2e6);

    model.sortMode = records::AssetStationSortMode::ByValue;
    // By value, Amarr at 2e6 still comes before Jita at 6550.
    model.regroup(f.sources());
    EXPECT_EQ(locations(model), (std::vector<QString>{QStringLiteral("Amarr"), QStringLiteral("Jita")}));
}

TEST(AssetBrowserModel, FiltersContainerModeAndOpenedNodes)
{
    Fixture f;
    AssetBrowserModel model;
    model.rebuildAll(f.sources());
    // Opening the Raven shows Loot as a row but not Loot's contents, giving four Jita rows.
    model.toggleExpanded(1);
    EXPECT_EQ(model.flattenedRows().value(QStringLiteral("Jita")).size(), 4u) << "Bob, Raven with Loot, Tritanium";

    model.regionFilter = QStringLiteral("Domain");
    model.regroup(f.sources());
    EXPECT_EQ(model.availableStations(), (std::vector<QString>{QStringLiteral("Amarr")}));
    EXPECT_EQ(locations(model), (std::vector<QString>{QStringLiteral("Amarr")}));
    // Clearing the region filter and regrouping keeps the Raven open.
    model.regionFilter.reset();
    model.regroup(f.sources());
    EXPECT_EQ(model.flattenedRows().value(QStringLiteral("Jita")).size(), 4u) << "still open after the round trip";

    // "All" is matched as a station name, not read as "no filter", so nothing matches.
    model.stationFilter = QStringLiteral("All");
    model.regroup(f.sources());
    EXPECT_TRUE(model.groupedTopLevel().empty()) << "a place named All is a real filter";
    model.stationFilter.reset();

    // The container filter is the holder's item ID: the group is named after the container, and
    // its region field holds the container's location.
    model.containerFilter = 2;
    model.regroup(f.sources());
    ASSERT_EQ(locations(model), (std::vector<QString>{QStringLiteral("Loot")}));
    EXPECT_EQ(model.groupedTopLevel()[0].region, QStringLiteral("Jita"));
    EXPECT_EQ(model.containerFilterLabel(), QStringLiteral("Loot - Jita"));

    // A reload without the container falls back to the normal groups.
    f.assets.erase(f.assets.begin() + 1);
    model.rebuildAll(f.sources());
    EXPECT_EQ(model.containerFilter, 0);
    EXPECT_EQ(model.containerFilterLabel(), QStringLiteral("All Containers"));
    EXPECT_EQ(locations(model), (std::vector<QString>{QStringLiteral("Amarr"), QStringLiteral("Jita")}));
}

TEST(AssetBrowserModel, NoAssetsLeavesEverythingEmpty)
{
    AssetBrowserModel model;
    model.rebuildAll({});
    EXPECT_TRUE(model.availableRegions().empty());
    EXPECT_TRUE(model.availableStations().empty());
    EXPECT_TRUE(model.groupedTopLevel().empty());
    EXPECT_TRUE(model.locationTotals().isEmpty());
    // With no price for its type, an item has no value at all rather than zero.
    EXPECT_EQ(AssetBrowserModel::itemValue(EVEAsset{}, {}), std::nullopt);
}

/*
 * Checks GlobalAssetsModel and the free functions beside it against one fixed set of owners and
 * assets. The tests cover how gatherAssets orders and trims the assets, which containers, regions
 * and stations are offered, and how the shown items fall into location sections and totals under
 * each sort mode. They also cover what search finds, the texts of a single row, and what each menu
 * choice asks to recompute. The tests set the public filter fields first and then call rebuild,
 * because the expectations read the results of that rebuild; a search also needs its text set and
 * runSearch called afterwards.
 */
#include "views/global/GlobalAssetsModel.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "common/NumberText.h"
#include "views/global/GlobalAssetsFixture.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace global_assets_model_test {

using namespace globaltest;
using global::GlobalAssetsModel;
using global::Recompute;
using Mode = records::AssetStationSortMode;


// Two characters and one corporation. Alice keeps a named container holding a stack
// and a nested box, a named ship with cargo, a named corpse and an empty container;
// Bob a stack and an unnamed container; the corporation an office whose hangar holds
// a container with a stack inside.
class GlobalAssetsModelTest : public ::testing::Test
{
protected:
    // The English locale is set first so that grouped numbers, such as the quantity 1,000 in
    // RowTexts, come out as the literals expect.
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        owners = {character(1, "Alice Alpha"), character(2, "Bob Bravo"), corporationOwner};
        held[1] = assets({
            {.id = 10, .typeID = CargoContainer, .typeName = "Cargo Container", .customName = "Cargo Loot"},
            {.id = 11, .typeID = Tritanium, .typeName = "Tritanium", .quantity = 1000, .parent = 10},
            {.id = 20, .typeID = CargoContainer, .typeName = "Cargo Container", .parent = 10, .customName = "Inner"},
            {.id = 21, .typeID = Pyerite, .typeName = "Pyerite", .parent = 20},
            {.id = 30, .typeID = Raven, .typeName = "Raven", .location = "Amarr", .region = "Domain",
             .customName = "Big Ship"},
            {.id = 31, .typeID = Tritanium, .typeName = "Tritanium", .location = "Amarr", .region = "Domain", .parent = 30},
            {.id = 40, .typeID = Corpse, .typeName = "Frozen Corpse", .customName = "Old Friend"},
            {.id = 50, .typeID = CargoContainer, .typeName = "Cargo Container", .location = "Amarr", .region = "Domain"},
        });
        held[2] = assets({
            {.id = 60, .typeID = Pyerite, .typeName = "Pyerite", .location = "Dodixie", .region = "Sinq Laison", .quantity = 5},
            {.id = 61, .typeID = CargoContainer, .typeName = "Cargo Container", .location = "Dodixie", .region = "Sinq Laison"},
            {.id = 62, .typeID = Tritanium, .typeName = "Tritanium", .location = "Dodixie", .region = "Sinq Laison", .parent = 61},
        });
        // Office 70 is expected to vanish during gathering, and its hangar container 71 to lose
        // its parent; 72's DroneBay flag is what RowTexts expects as its place.
        corporationHeld[98] = assets({
            {.id = 70, .typeID = 27, .typeName = "Office", .flag = "OfficeFolder"},
            {.id = 71, .typeID = CargoContainer, .typeName = "Cargo Container", .parent = 70, .flag = "CorpSAG1"},
            {.id = 72, .typeID = Tritanium, .typeName = "Tritanium", .parent = 71, .flag = "DroneBay"},
        });
        // CargoContainer is priced at 0 and Corpse has no price, so neither adds value to any
        // location.
        prices = {{Raven, 100.0}, {Pyerite, 2.0}, {Tritanium, 1.0}, {CargoContainer, 0.0}};
    }

    void rebuild()
    {
        // Corporation 98 appears both among the owners and as a corporation record here, and its
        // assets come from corporationHeld.
        model.rebuild(global::gatherAssets(owners, held, {corporation(98, "Demo Industries")}, corporationHeld), prices,
                      typeInfos());
    }

    // The IDs are sorted so that the cases compare sets; the order of the results is checked
    // separately in SearchResultsAreInTypeNameOrder.
    std::vector<qint64> searchFor(const char *text)
    {
        model.search = QString::fromUtf8(text);
        model.runSearch(typeInfos());
        auto ids = itemIDs(model, model.searchResults());
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // The corporation stands among the owners as a character record with isCorporation set, which
    // is how owner filter 98 and a search for its name reach items 71 and 72.
    records::EVECharacter corporationOwner = [] {
        auto owner = character(98, "Demo Industries");
        owner.isCorporation = true;
        return owner;
    }();
    std::vector<records::EVECharacter> owners;
    app::PerID<std::vector<records::EVEAsset>> held;
    app::PerID<std::vector<records::EVEAsset>> corporationHeld;
    global::Prices prices;
    GlobalAssetsModel model;
};


TEST_F(GlobalAssetsModelTest, GathersCharactersThenCorporationsWithOfficesDropped)
{
    const auto gathered = global::gatherAssets(owners, held, {corporation(98, "Demo Industries")}, corporationHeld);
    std::vector<QString> ids;
    // id() joins the owner ID and the asset ID, as in 1-10; the expected list runs through Alice,
    // then Bob, then the corporation, with office 70 gone.
    for (const auto &item : gathered.items)
        ids.push_back(item.id());
    const std::vector<QString> expected{"1-10", "1-11", "1-20", "1-21", "1-30", "1-31", "1-40", "1-50",
                                        "2-60", "2-61", "2-62", "98-71", "98-72"};
    EXPECT_EQ(ids, expected);
    // Eight of Alice's items and three of Bob's give 11; index 11 holds the first corporation
    // item, 71, whose parent was the dropped office.
    EXPECT_EQ(gathered.characterItems, 11u);
    EXPECT_FALSE(gathered.items[11].asset.parentItemID) << "a hangar's item stands at its station";
    EXPECT_TRUE(gathered.items[11].character->isCorporation.value_or(false));
}

TEST_F(GlobalAssetsModelTest, OffersOnlyCharacterContainersThatHoldSomething)
{
    rebuild();
    // Container 61 holds 62, and containers 10 and 20 hold items; ship 30, empty container 50 and
    // corporation container 71 are left out. Each label is the custom name (else the type name)
    // followed by the location, and the labels stand in alphabetical order.
    const std::vector<GlobalAssetsModel::ContainerChoice> expected{
        {61, "Cargo Container - Dodixie"}, {10, "Cargo Loot - Jita"}, {20, "Inner - Jita"}};
    EXPECT_EQ(model.availableContainers(), expected)
        << "no ship, no empty container, no corporation container; custom name else type name";

    model.characterFilter = 2;
    rebuild();
    EXPECT_EQ(model.availableContainers(), expected) << "the owner filter leaves the containers alone";

    GlobalAssetsModel withoutStaticData;
    // With no type infos, no container is recognised, so the list is empty even though the same
    // assets are gathered.
    withoutStaticData.rebuild(global::gatherAssets(owners, held, {}, {}), prices, {});
    EXPECT_TRUE(withoutStaticData.availableContainers().empty());
}

TEST_F(GlobalAssetsModelTest, OptionListsFollowTheOwnerAndRegion)
{
    // The region list follows only the owner filter, while the station list follows both owner and
    // region. A chosen region is kept even when the owner has no asset there, which leaves only
    // All among the stations.
    const struct {
        const char *why;
        qint64 owner;
        const char *region;
        std::vector<QString> regions;
        std::vector<QString> stations;
    } cases[] = {
        {"every owner", 0, "All", {"All", "Domain", "Sinq Laison", "The Forge"}, {"All", "Amarr", "Dodixie", "Jita"}},
        {"one character", 2, "All", {"All", "Sinq Laison"}, {"All", "Dodixie"}},
        {"the corporation", 98, "All", {"All", "The Forge"}, {"All", "Jita"}},
        {"a region narrows the stations", 0, "Domain", {"All", "Domain", "Sinq Laison", "The Forge"}, {"All", "Amarr"}},
        {"a region that no longer occurs stays", 2, "Domain", {"All", "Sinq Laison"}, {"All"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        model.characterFilter = c.owner;
        model.regionFilter = QString::fromUtf8(c.region);
        rebuild();
        EXPECT_EQ(model.availableRegions(), c.regions);
        EXPECT_EQ(model.availableStations(), c.stations);
        // The rebuild must leave regionFilter as chosen; the last case shows Domain kept for owner
        // 2.
        EXPECT_EQ(model.regionFilter, QString::fromUtf8(c.region));
    }
}

TEST_F(GlobalAssetsModelTest, SectionsTheirRowsAndValues)
{
    // Rows list type names rather than custom names, so container 10 shows as Cargo Container, and
    // ship cargo 31 and container contents stay out of the station rows. By value, Amarr (100)
    // comes before Dodixie (10) and Jita (no value). Container filter 10 overrides owner 2, Domain
    // and Amarr, and shows only 10's direct contents, 20 and 11, under Jita.
    const struct {
        const char *why;
        qint64 owner;
        const char *region;
        const char *station;
        qint64 container;
        Mode mode;
        std::vector<QString> keys;
        std::vector<std::vector<QString>> rows;
    } cases[] = {
        {"alphabetical, rows by type name", 0, "All", "All", 0, Mode::Alphabetical, {"Amarr", "Dodixie", "Jita"},
         {{"Cargo Container", "Raven"}, {"Cargo Container", "Pyerite"}, {"Cargo Container", "Cargo Container", "Frozen Corpse"}}},
        {"most value first, none counting 0", 0, "All", "All", 0, Mode::ByValue, {"Amarr", "Dodixie", "Jita"}, {}},
        {"a station", 0, "All", "Dodixie", 0, Mode::Alphabetical, {"Dodixie"}, {{"Cargo Container", "Pyerite"}}},
        {"a region", 0, "Domain", "All", 0, Mode::Alphabetical, {"Amarr"}, {{"Cargo Container", "Raven"}}},
        {"one owner", 98, "All", "All", 0, Mode::Alphabetical, {"Jita"}, {{"Cargo Container"}}},
        {"a container's direct contents, whatever the other filters", 2, "Domain", "Amarr", 10, Mode::Alphabetical,
         {"Jita"}, {{"Cargo Container", "Tritanium"}}},
        {"a station that no longer occurs", 0, "All", "Rens", 0, Mode::Alphabetical, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        model.characterFilter = c.owner;
        model.regionFilter = QString::fromUtf8(c.region);
        model.stationFilter = QString::fromUtf8(c.station);
        model.containerFilter = c.container;
        model.sortMode = c.mode;
        rebuild();
        EXPECT_EQ(sectionKeys(model), c.keys);
        // Only the cases that list rows are checked row by row; the by-value case lists none, so
        // only its keys are checked.
        for (std::size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(typeNames(model, model.sections()[i].items), c.rows[i]);
    }
}

TEST_F(GlobalAssetsModelTest, SectionValuesCountOnlyTheShownItems)
{
    rebuild();
    // Amarr counts only the Raven, not Tritanium 31 in its cargo, and Dodixie counts 5 Pyerite at
    // 2 each. Jita is absent because its shown items are zero-priced containers and an unpriced
    // corpse.
    const QHash<QString, double> expected{{"Amarr", 100.0}, {"Dodixie", 10.0}};
    EXPECT_EQ(model.locationTotals(), expected)
        << "a ship's cargo and a container's contents add nothing; unpriced locations have no value";
}

TEST_F(GlobalAssetsModelTest, LocationOrderByNameAndByValue)
{
    // Every asset here belongs to Alice, one per location; type 999 has no price and item 3 is a
    // blueprint copy, so Beta and Gamma have no value.
    held = {{1, assets({{.id = 1, .typeID = Tritanium, .typeName = "Tritanium", .location = "alpha", .quantity = 5},
                        {.id = 2, .typeID = Tritanium, .typeName = "Tritanium", .location = "Zeta", .quantity = 5},
                        {.id = 3, .typeID = Pyerite, .typeName = "Pyerite", .location = "Gamma", .copy = true},
                        {.id = 4, .typeID = 999, .typeName = "Unpriced", .location = "Beta"},
                        {.id = 5, .typeID = Raven, .typeName = "Raven", .location = "Mid"}})}};
    corporationHeld.clear();
    // Alphabetical order compares code points, so lowercase alpha sorts after Zeta. By value, Mid
    // (100) leads, then Zeta and alpha, which tie at 5 × 1 = 5 and keep name order; the valueless
    // Beta and Gamma follow, also in name order.
    const struct {
        Mode mode;
        std::vector<QString> keys;
    } cases[] = {
        {Mode::Alphabetical, {"Beta", "Gamma", "Mid", "Zeta", "alpha"}},
        {Mode::ByValue, {"Mid", "Zeta", "alpha", "Beta", "Gamma"}},
    };
    for (const auto &c : cases) {
        model.sortMode = c.mode;
        rebuild();
        EXPECT_EQ(sectionKeys(model), c.keys);
    }
    EXPECT_FALSE(model.locationTotals().contains("Gamma")) << "a blueprint copy has no value";
}

TEST_F(GlobalAssetsModelTest, AVanishedContainerIsDroppedByTheRebuild)
{
    // Container 61 is Bob's, at Dodixie; removing Bob's assets removes it, so the second rebuild
    // resets the filter to 0, and Dodixie's section goes with it.
    model.containerFilter = 61;
    rebuild();
    EXPECT_EQ(model.containerFilter, 61);
    EXPECT_EQ(model.containerTitle(), "Cargo Container - Dodixie");
    held.remove(2);
    rebuild();
    EXPECT_EQ(model.containerFilter, 0);
    EXPECT_EQ(model.containerTitle(), "All Containers");
    EXPECT_EQ(sectionKeys(model), (std::vector<QString>{"Amarr", "Jita"}));
}

TEST_F(GlobalAssetsModelTest, Search)
{
    rebuild();
    // A match on container 10's custom name brings in its whole tree: 11, 20 and 21. The search
    // for cargo reaches 20, 61 and 71 only by type name, so their contents 21, 62 and 72 stay out;
    // 11 comes in through 10's name, Cargo Loot. A single space finds every item because each
    // owner name holds one.
    const struct {
        const char *why;
        qint64 owner;
        const char *region;
        const char *text;
        std::vector<qint64> ids;
    } cases[] = {
        {"a container's custom name brings everything inside it", 0, "All", "loot", {10, 11, 20, 21}},
        {"any letter case", 0, "All", "LOOT", {10, 11, 20, 21}},
        {"an inner match by its type name is not expanded through", 0, "All", "cargo", {10, 11, 20, 50, 61, 71}},
        {"a ship's custom name is not searched", 0, "All", "big ship", {}},
        {"a corpse's custom name is", 0, "All", "old friend", {40}},
        {"an owner's name finds all its items", 0, "All", "bravo", {60, 61, 62}},
        {"a corporation's name finds its items", 0, "All", "demo", {71, 72}},
        {"a location's name", 0, "All", "dodix", {60, 61, 62}},
        {"the owner filter applies", 1, "All", "pyerite", {21}},
        {"the region filter does not", 0, "Domain", "pyerite", {21, 60}},
        {"a blank is searched as typed: every owner's name holds one", 0, "All", " ",
         {10, 11, 20, 21, 30, 31, 40, 50, 60, 61, 62, 71, 72}},
        {"blanks are not trimmed", 0, "All", " cargo", {}},
        {"empty: nothing", 0, "All", "", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        model.characterFilter = c.owner;
        model.regionFilter = QString::fromUtf8(c.region);
        rebuild();
        EXPECT_EQ(searchFor(c.text), c.ids);
    }
}

TEST_F(GlobalAssetsModelTest, SearchResultsAreInTypeNameOrder)
{
    rebuild();
    model.search = QStringLiteral("loot");
    model.runSearch(typeInfos());
    // Cargo Loot and Inner both sort as Cargo Container, ahead of Pyerite 21 and Tritanium 11, so
    // the order follows type names rather than custom names or IDs.
    EXPECT_EQ(typeNames(model, model.searchResults()),
              (std::vector<QString>{"Cargo Container", "Cargo Container", "Pyerite", "Tritanium"}));
}

TEST_F(GlobalAssetsModelTest, RowTexts)
{
    rebuild();
    // Turns an asset ID into its index in model.items(), which is the position that item and
    // parentOf take.
    const auto position = [this](qint64 id) {
        const auto &items = model.items();
        return int(std::find_if(items.begin(), items.end(), [id](const auto *i) { return i->asset.id == id; })
                   - items.begin());
    };
    // A contained item's place is its holder's custom name, else the holder's type name.
    // Corporation item 72 shows its DroneBay flag as Drone Bay even though its holder 71 is in the
    // data, and a top-level item has no place.
    const struct {
        const char *why;
        qint64 id;
        std::optional<QString> place;
    } places[] = {
        {"held by a named container", 11, QStringLiteral("Cargo Loot")},
        {"held by an unnamed one", 62, QStringLiteral("Cargo Container")},
        {"a corporation item's holder is never known: the flag", 72, QStringLiteral("Drone Bay")},
        {"lying at its station", 10, std::nullopt},
    };
    for (const auto &c : places) {
        SCOPED_TRACE(c.why);
        const int at = position(c.id);
        EXPECT_EQ(global::assetRowText(model.item(at).asset, model.parentOf(at), prices).place, c.place);
    }

    // Tritanium at 5.5 gives the stack of 1000 a value of 5,500; type 999 is absent, so Thing gets
    // no value.
    const global::Prices rowPrices{{Tritanium, 5.5}, {Raven, 100.0}};
    // In these cases the value is prominent only for a single item with no quantity text, whether
    // priced or not. A blueprint copy shows its quantity but no value, while a false copy flag is
    // valued like any other item.
    const struct {
        const char *why;
        Item item;
        QString name;
        bool copy;
        std::optional<QString> quantity;
        std::optional<QString> value;
        bool prominent;
    } texts[] = {
        {"a stack: grouped count, its value below", {.id = 1, .typeID = Tritanium, .typeName = "Tritanium", .quantity = 1000},
         "Tritanium", false, QStringLiteral("\u00D71,000"), common::compactNumber(5500.0), false},
        {"one item: its value alone", {.id = 2, .typeID = Raven, .typeName = "Raven", .customName = "Big Ship"},
         "Big Ship", false, std::nullopt, common::compactNumber(100.0), true},
        {"a copy: marked, no value", {.id = 3, .typeID = Raven, .typeName = "Raven Blueprint", .quantity = 2, .copy = true},
         "Raven Blueprint", true, QStringLiteral("\u00D72"), std::nullopt, false},
        {"an original blueprint is valued", {.id = 4, .typeID = Raven, .typeName = "Raven Blueprint", .copy = false},
         "Raven Blueprint", false, std::nullopt, common::compactNumber(100.0), true},
        {"unpriced", {.id = 5, .typeID = 999, .typeName = "Thing"}, "Thing", false, std::nullopt, std::nullopt, true},
    };
    for (const auto &c : texts) {
        SCOPED_TRACE(c.why);
        const auto text = global::assetRowText(asset(c.item), nullptr, rowPrices);
        EXPECT_EQ(text.name, c.name);
        EXPECT_EQ(text.blueprintCopy, c.copy);
        EXPECT_EQ(text.quantity, c.quantity);
        EXPECT_EQ(text.value, c.value);
        EXPECT_EQ(text.valueProminent, c.prominent);
    }
}

TEST_F(GlobalAssetsModelTest, MenuChoicesAndTitles)
{
    // Reads the four filters as one tuple so that each step can check them together.
    const auto chosen = [](const GlobalAssetsModel &m) {
        return std::make_tuple(m.characterFilter, m.regionFilter, m.stationFilter, m.containerFilter);
    };
    GlobalAssetsModel m;
    m.regionFilter = "Domain";
    m.stationFilter = "Amarr";
    m.containerFilter = 10;
    EXPECT_EQ(m.chooseOwner(2), Recompute::Rebuild);
    EXPECT_EQ(chosen(m), std::make_tuple(qint64(2), QString("All"), QString("All"), qint64(10)))
        << "an owner starts region and station afresh, not the container";

    // Choosing the current owner 2 again still resets the station from Amarr, which asks only for
    // a regroup; a third identical choice changes nothing and returns None.
    m.stationFilter = "Amarr";
    EXPECT_EQ(m.chooseOwner(2), Recompute::Regroup) << "the same owner again still resets the narrower filters";
    EXPECT_EQ(m.chooseOwner(2), Recompute::None);
    EXPECT_EQ(m.chooseOwner(0), Recompute::Rebuild);

    m.stationFilter = "Amarr";
    // A region choice resets the station and needs only a regroup; choosing All reads back as the
    // title All Regions.
    EXPECT_EQ(m.chooseRegion("Domain"), Recompute::Regroup);
    EXPECT_EQ(m.stationFilter, "All");
    EXPECT_EQ(m.regionTitle(), "Domain");
    EXPECT_EQ(m.chooseRegion("All"), Recompute::Regroup);
    EXPECT_EQ(m.regionTitle(), "All Regions");
    EXPECT_EQ(m.chooseStation("Jita"), Recompute::Regroup);
    EXPECT_EQ(m.stationTitle(), "Jita");
    EXPECT_EQ(m.chooseStation("Jita"), Recompute::None);
    EXPECT_EQ(m.sortTitle(), "Sort: Alphabetical");
    EXPECT_EQ(m.chooseSortMode(Mode::ByValue), Recompute::Regroup);
    EXPECT_EQ(m.sortTitle(), "Sort: Most Value");
    // Container 10, set earlier, becomes 0 here, so this choice regroups rather than returning
    // None.
    EXPECT_EQ(m.chooseContainer(0), Recompute::Regroup);
    EXPECT_EQ(m.containerTitle(), "All Containers");
}

TEST(GlobalAssetsSort, ByTypeNameInCodePointOrderKeepingTies)
{
    std::vector<global::TaggedAsset> items;
    int id = 0;
    // Item IDs run 1 Veldspar, 2 scordite, 3 Scordite, 4 Scordite Ore, 5 Scordite, 6 Arkonor. The
    // expected order 6, 3, 5, 4, 1, 2 puts uppercase before lowercase by code point and keeps the
    // tied items 3 and 5 in their first order. It also puts the shorter Scordite before Scordite
    // Ore.
    for (const char *name : {"Veldspar", "scordite", "Scordite", "Scordite Ore", "Scordite", "Arkonor"})
        items.push_back({global::ownerRef(character(1, "A")), asset({.id = ++id, .typeName = name})});
    global::sortByTypeName(items);
    std::vector<qint64> ids;
    for (const auto &item : items)
        ids.push_back(item.asset.id);
    EXPECT_EQ(ids, (std::vector<qint64>{6, 3, 5, 4, 1, 2}));

    // An empty list is accepted and stays empty.
    std::vector<global::TaggedAsset> none;
    global::sortByTypeName(none);
    EXPECT_TRUE(none.empty());
}

} // namespace global_assets_model_test

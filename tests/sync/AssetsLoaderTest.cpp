#include <algorithm>

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include "records/AssetTree.h"
#include "sync/RecordBuilders.h"
#include "storage/PersistentStore.h"
#include "sync/SyncFixture.h"

using synctest::characterPath;
using synctest::CharacterID;
using synctest::SyncTest;
using testsupport::FakeResponse;

namespace {

esi::ESIAssetRaw asset(qint64 itemID, qint64 locationID, const char *locationType)
{
    esi::ESIAssetRaw raw;
    raw.item_id = itemID;
    raw.type_id = 34;
    raw.location_id = locationID;
    raw.location_type = QString::fromLatin1(locationType);
    raw.location_flag = QStringLiteral("Hangar");
    raw.quantity = 1;
    return raw;
}

QByteArray assetJson(qint64 itemID, qint64 typeID, qint64 locationID, const char *locationType, bool singleton,
                     const char *flag = "Hangar")
{
    return QStringLiteral(R"({"item_id":%1,"type_id":%2,"location_id":%3,"location_type":"%4","location_flag":"%5",)"
                          R"("quantity":1,"is_singleton":%6})")
        .arg(itemID)
        .arg(typeID)
        .arg(locationID)
        .arg(QLatin1String(locationType), QLatin1String(flag), singleton ? QStringLiteral("true") : QStringLiteral("false"))
        .toUtf8();
}

// A stack of Tritanium as an earlier load stored it, with its place's ID or, as the
// older version stored it, without.
records::EVEAsset storedTritanium(qint64 itemID, const char *place, const char *region,
                                  std::optional<qint64> placeID = std::nullopt)
{
    records::EVEAsset a;
    a.id = itemID;
    a.typeID = 34;
    a.typeName = QStringLiteral("Tritanium");
    a.quantity = 1;
    a.locationName = QString::fromLatin1(place);
    a.regionName = QString::fromLatin1(region);
    a.locationFlag = QStringLiteral("Hangar");
    a.locationType = QStringLiteral("item");
    a.locationID = placeID;
    return a;
}

QByteArray jsonArray(const QList<QByteArray> &elements)
{
    return "[" + elements.join(',') + "]";
}

constexpr std::string_view AssetRows = R"(
INSERT INTO invGroups VALUES (25, 'Frigate', 6, 1), (340, 'Secure Cargo Container', 2, 1), (18, 'Mineral', 4, 1),
                             (14, 'Corpse', 14, 1);
INSERT INTO invTypes VALUES (587, 'Rifter', 25, 1, 27289, 1), (3465, 'Large Secure Container', 340, 1, 65, 1),
                            (34, 'Tritanium', 18, 1, 0.01, 1), (25, 'Frozen Corpse', 14, 1, 200, 1);
INSERT INTO mapRegions VALUES (10000002, 'The Forge');
INSERT INTO mapSolarSystems VALUES (30000142, 'Jita', 10000002, 0.9459);
INSERT INTO staStations VALUES (60003760, 'Jita IV - Moon 4 - Caldari Navy Assembly Plant', 30000142);
)";

const QString AssetsPath = characterPath(QStringLiteral("/assets/"));
const QString NamesPath = characterPath(QStringLiteral("/assets/names/"));

// Loads the character's assets, a list of `items`, while the lookup of each of
// `structures` fails for a passing reason; what the load stored, by item ID.
QHash<qint64, records::EVEAsset> loadWhileLookupsFail(testsupport::FakeServer &server, app::AppState &app,
                                                      const QList<QByteArray> &items, std::initializer_list<qint64> structures)
{
    server.pagedGet(AssetsPath, QList<QByteArray>{jsonArray(items)});
    server.post(NamesPath, FakeResponse::json("[]"));
    for (const qint64 place : structures)
        server.get(QStringLiteral("/latest/universe/structures/%1/").arg(place), FakeResponse::error(502));
    records::EVECharacter character;
    character.id = CharacterID;
    character.name = QStringLiteral("Pilot");
    QCoro::waitFor(app.loadAssets(character));
    QHash<qint64, records::EVEAsset> byID;
    for (const records::EVEAsset &a : app.assets.get().value(CharacterID))
        byID.insert(a.id, a);
    return byID;
}

} // namespace

TEST(RootLocation, FollowsContainersAndClassifiesWhereTheChainBreaks)
{
    const std::vector<esi::ESIAssetRaw> assets{
        asset(1, 60003760, "station"),   asset(2, 1, "item"),           asset(3, 2, "item"),
        asset(10, 11, "item"),           asset(11, 10, "item"),         asset(20, 2004, "other"),
        asset(21, 60003760, "solar_system"), asset(12, 10, "item"),   asset(13, 12, "item"),
    };
    const app::AssetsByID byID = app::assetsByItemID(assets);
    const struct {
        const char *why;
        esi::ESIAssetRaw asset;
        app::RootLocation root;
    } cases[] = {
        {"an item in a container in a ship takes the ship's station", assets[2], {60003760, "station"}},
        {"two items holding each other: the repeated ID is classified", assets[3], {11, "unknown"}},
        {"and the other one from its side", assets[4], {10, "unknown"}},
        {"an item in that loop: the loop's holder it enters by", assets[7], {10, "unknown"}},
        {"a chain leading into the loop", assets[8], {10, "unknown"}},
        {"a type the API gave is kept, even for asset safety's ID", assets[5], {2004, "other"}},
        {"and even when the range says otherwise", assets[6], {60003760, "solar_system"}},
        {"a missing holder at 2004 is asset safety", asset(30, 2004, "item"), {2004, "asset_safety"}},
        {"first solar system", asset(30, 30000000, "item"), {30000000, "solar_system"}},
        {"last solar system", asset(30, 32999999, "item"), {32999999, "solar_system"}},
        {"between systems and stations", asset(30, 33000000, "item"), {33000000, "unknown"}},
        {"first station", asset(30, 60000000, "item"), {60000000, "station"}},
        {"last station of the asset range", asset(30, 63999999, "item"), {63999999, "station"}},
        {"64,000,000 is no station here", asset(30, 64000000, "item"), {64000000, "unknown"}},
        {"just below the structures", asset(30, 999999999999, "item"), {999999999999, "unknown"}},
        {"a container we do not hold may be in a structure", asset(30, 1000000000000, "item"), {1000000000000, "other"}},
    };
    // Roots are kept per holder, so the answers stand whichever item is asked first.
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "asked last to first" : "asked first to last");
        app::RootLocator locator(byID);
        for (std::size_t n = 0; n < std::size(cases); ++n) {
            const auto &c = cases[reversed ? std::size(cases) - 1 - n : n];
            SCOPED_TRACE(c.why);
            EXPECT_EQ(locator.rootOf(c.asset), c.root);
        }
    }
}

TEST_F(SyncTest, AssetsAreNamedByWhereTheyUltimatelyLie)
{
    app::AppState &app = start();
    loadStaticData(AssetRows);
    constexpr qint64 Keepstar = 1035466617946;
    server.pagedGet(AssetsPath, QList<QByteArray>{
        jsonArray({assetJson(100, 587, 60003760, "station", true), assetJson(101, 3465, 100, "item", true, "Cargo"),
              assetJson(102, 34, 101, "item", false), assetJson(103, 587, 60003760, "station", false)}),
        jsonArray({assetJson(104, 34, Keepstar + 1, "item", false), assetJson(105, 34, 30000142, "solar_system", false),
              assetJson(106, 34, 30000999, "solar_system", false), assetJson(107, 25, 2004, "item", true),
              assetJson(108, 34, 60000001, "station", false), assetJson(102, 34, 60003760, "station", false)}),
    });
    server.post(NamesPath, FakeResponse::json(R"([{"item_id":100,"name":"Rusty"},{"item_id":101,"name":"None"}])"));
    server.get(QStringLiteral("/latest/universe/stations/60000001/"),
               FakeResponse::json(R"({"name":"Far Station","system_id":30000142})"));
    server.get(QStringLiteral("/latest/universe/structures/%1/").arg(Keepstar + 1),
               FakeResponse::json(R"({"name":"Home Keepstar","solar_system_id":30000142})"));

    run(app.loadAssets(character()));

    ASSERT_TRUE(app.assets.get().contains(CharacterID));
    const std::vector<records::EVEAsset> &list = app.assets.get().value(CharacterID);
    // Item 102 comes twice, first inside the container and then in a station: one
    // record, the first, is kept, so no value counts it twice.
    ASSERT_EQ(list.size(), 9u) << "a repeated item ID stands once";
    QStringList order;
    for (const records::EVEAsset &a : list)
        order.append(a.typeName + QLatin1Char(':') + QString::number(a.id));
    EXPECT_EQ(order.join(QLatin1Char(' ')).toStdString(),
              "Frozen Corpse:107 Large Secure Container:101 Rifter:100 Rifter:103 Tritanium:102 Tritanium:104 "
              "Tritanium:105 Tritanium:106 Tritanium:108")
        << "stable by type name";

    const QString jita4 = QStringLiteral("Jita IV - Moon 4 - Caldari Navy Assembly Plant");
    const struct {
        const char *why;
        std::size_t index;
        QString location;
        QString region;
        std::optional<qint64> parent;
        std::optional<QString> customName;
    } cases[] = {
        {"a named ship in a station", 2, jita4, "The Forge", std::nullopt, QStringLiteral("Rusty")},
        {"a container in the ship; the API's \"None\" is no name", 1, jita4, "The Forge", 100, std::nullopt},
        {"an item in the container", 4, jita4, "The Forge", 101, std::nullopt},
        {"a holder we lack in a structure", 5, QStringLiteral("Home Keepstar"), "The Forge", std::nullopt, std::nullopt},
        {"in space in a known system", 6, QStringLiteral("Jita (In Space)"), "The Forge", std::nullopt, std::nullopt},
        {"in space in an unknown system", 7, QStringLiteral("In Space"), "Unknown Region", std::nullopt, std::nullopt},
        {"asset safety", 0, QStringLiteral("Asset Safety"), "Unknown Region", std::nullopt, std::nullopt},
        {"a station the static data lacks", 8, QStringLiteral("Far Station"), "The Forge", std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const records::EVEAsset &a = list[c.index];
        EXPECT_EQ(a.locationName, c.location);
        EXPECT_EQ(a.regionName, c.region);
        EXPECT_EQ(a.parentItemID, c.parent);
        EXPECT_EQ(a.customName, c.customName);
    }
    EXPECT_EQ(list[1].locationType, QStringLiteral("item"));
    EXPECT_EQ(list[1].locationFlag, QStringLiteral("Cargo"));

    const auto posts = server.requestsTo(NamesPath);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(QJsonDocument::fromJson(posts[0].body).array(), (QJsonArray{100, 101, 107}))
        << "singleton ships, containers and corpses only";
    EXPECT_TRUE(server.requestsTo(QStringLiteral("/latest/universe/stations/60003760/")).empty())
        << "a station the static data knows is not looked up";
    EXPECT_EQ(app.persistentStore().assets(CharacterID).value().size(), 9u) << "the database keeps one row per item ID";
    EXPECT_FALSE(app.isLoadingAssets.get().value(CharacterID, true));
}

TEST_F(SyncTest, AssetsSurviveAFailedNameRequestAndAnEmptyListClearsThem)
{
    app::AppState &app = start();
    loadStaticData(AssetRows);
    app.characterFailureCounts.set({{CharacterID, 2}});
    server.pagedGet(AssetsPath, QList<QByteArray>{jsonArray({assetJson(100, 587, 60003760, "station", true)})});
    server.post(NamesPath, FakeResponse::error(500));

    run(app.loadAssets(character()));
    const auto stored = app.assets.get().value(CharacterID);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_FALSE(stored[0].customName);
    EXPECT_FALSE(app.characterFailureCounts.get().value(CharacterID)) << "a successful load clears the error state";
    EXPECT_EQ(app.persistentStore().assets(CharacterID).value().size(), 1u);

    // A failed fetch keeps the list and the rows and counts against the character.
    server.clearRoutes();
    server.clearLog();
    server.get(AssetsPath, FakeResponse::error(502));
    run(app.loadAssets(character()));
    EXPECT_EQ(app.assets.get().value(CharacterID).size(), 1u);
    EXPECT_EQ(app.persistentStore().assets(CharacterID).value().size(), 1u);
    EXPECT_EQ(app.characterFailureCounts.get().value(CharacterID), 1);

    server.clearRoutes();
    server.get(AssetsPath, FakeResponse::json("[]"));
    run(app.loadAssets(character()));
    ASSERT_TRUE(app.assets.get().contains(CharacterID));
    EXPECT_TRUE(app.assets.get().value(CharacterID).empty());
    EXPECT_TRUE(app.persistentStore().assets(CharacterID).value().empty());
    EXPECT_TRUE(server.requestsTo(NamesPath).empty()) << "no candidate, no name request";
}

// What the last load called a place stands for it while its lookup fails for a passing
// reason, keyed by the place and not by the item: an item hauled elsewhere does not
// take its old place's name along, and one newly arrived at a known place takes it.
TEST_F(SyncTest, KnownPlaceNamesFollowThePlaceNotTheItem)
{
    app::AppState &app = start();
    loadStaticData(AssetRows);
    constexpr qint64 FortKept = 1000000000301;
    constexpr qint64 Haul = 1000000000302;
    constexpr qint64 Castle = 1000000000303;
    app.assets.set({{CharacterID, {storedTritanium(100, "Fort Kept", "The Forge", FortKept),
                                   storedTritanium(101, "Castle", "Genesis", Castle)}}});
    QHash<qint64, records::EVEAsset> byID = loadWhileLookupsFail(
        server, app,
        {assetJson(100, 34, Haul, "item", false), assetJson(101, 34, Castle, "item", false),
         assetJson(102, 34, Castle, "item", false)},
        {Haul, Castle});
    ASSERT_EQ(byID.size(), 3);
    const struct {
        const char *why;
        qint64 id;
        QString location;
        QString region;
        std::optional<qint64> place;
    } cases[] = {
        {"hauled to a place whose lookup failed", 100, QStringLiteral("Unknown Structure"), QStringLiteral("Unknown Region"),
         std::nullopt},
        {"still at a known place", 101, QStringLiteral("Castle"), QStringLiteral("Genesis"), Castle},
        {"newly arrived at a known place", 102, QStringLiteral("Castle"), QStringLiteral("Genesis"), Castle},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(byID[c.id].locationName, c.location);
        EXPECT_EQ(byID[c.id].regionName, c.region);
        EXPECT_EQ(byID[c.id].locationID, c.place);
    }
    const std::vector<records::EVEAsset> rows = app.persistentStore().assets(CharacterID).value();
    ASSERT_EQ(rows.size(), 3u);
    for (const records::EVEAsset &row : rows)
        EXPECT_EQ(row.locationID, byID[row.id].locationID) << "the database keeps each place for the next load";
}

// Records stored before assets kept their place's ID still name their own items: an
// item at a place whose lookup fails for a passing reason keeps the name its record
// had, while the items there agree on it and it names a place at all. The name stays
// the item's: it names no other item there and is not kept as the place's.
TEST_F(SyncTest, RecordsStoredWithoutAPlaceIDKeepTheirPlacesNames)
{
    app::AppState &app = start();
    loadStaticData(AssetRows);
    constexpr qint64 Castle = 1000000000401;
    constexpr qint64 Disputed = 1000000000402;
    constexpr qint64 Arrival = 1000000000403;
    // The rows as the older version wrote them, without a place ID, read back at start.
    ASSERT_TRUE(app.persistentStore()
                    .replaceAssets({storedTritanium(100, "Castle", "Genesis"), storedTritanium(101, "Keep", "The Forge"),
                                    storedTritanium(102, "Hold", "Genesis"),
                                    storedTritanium(103, "Jita (In Space)", "The Forge")},
                                   CharacterID)
                    .result());
    ASSERT_TRUE(app.loadSnapshots());
    ASSERT_EQ(app.assets.get().value(CharacterID).size(), 4u);
    QHash<qint64, records::EVEAsset> byID = loadWhileLookupsFail(
        server, app,
        {assetJson(100, 34, Castle, "item", false), assetJson(104, 34, Castle, "item", false),
         assetJson(101, 34, Disputed, "item", false), assetJson(102, 34, Disputed, "item", false),
         assetJson(103, 34, Arrival, "item", false)},
        {Castle, Disputed, Arrival});
    ASSERT_EQ(byID.size(), 5);
    const std::string unknown = "Unknown Structure / Unknown Region";
    const struct {
        const char *why;
        qint64 id;
        std::string place;
        std::optional<qint64> placeID;
    } cases[] = {
        {"still where its stored name says", 100, "Castle / Genesis", std::nullopt},
        {"newly arrived there", 104, unknown, std::nullopt},
        {"stored names that disagree name nothing", 101, unknown, std::nullopt},
        {"nor for the other item there", 102, unknown, std::nullopt},
        {"a stored name of no place names none", 103, unknown, std::nullopt},
    };
    const auto placeOf = [](const records::EVEAsset &a) { return (a.locationName + " / " + a.regionName).toStdString(); };
    const std::vector<records::EVEAsset> rows = app.persistentStore().assets(CharacterID).value();
    ASSERT_EQ(rows.size(), 5u);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const records::EVEAsset &shown = byID[c.id];
        EXPECT_EQ(placeOf(shown), c.place);
        EXPECT_EQ(shown.locationID, c.placeID) << "no name of an older record is kept with a place";
        const auto row = std::find_if(rows.cbegin(), rows.cend(), [&c](const records::EVEAsset &r) { return r.id == c.id; });
        ASSERT_NE(row, rows.cend());
        EXPECT_EQ(placeOf(*row), c.place) << "the database keeps it too";
        EXPECT_EQ(row->locationID, c.placeID);
    }
}

// A name carried over from a record stored before places kept their ID cannot tell
// whether its item stayed or was hauled in from elsewhere: it names that item alone,
// never the place the item stands at now, so however often that place's lookup fails
// it never spreads to the other items there. Where the name is known as another
// place's, the item left that place, and the name is not carried at all.
TEST_F(SyncTest, ACarriedOverPlaceNameNamesOnlyItsItemAndNeverThePlace)
{
    constexpr qint64 Fort = 1000000000501;
    constexpr qint64 Haul = 1000000000502;
    const std::string unknown = "Unknown Structure / Unknown Region";
    const struct {
        const char *why;
        bool fortKnownByID;
        bool haulRefused;
        std::string hauled;
    } cases[] = {
        {"the place it left is known by its ID", true, false, unknown},
        {"nothing else knows the place it left", false, false, "Fort / The Forge"},
        {"the API refused the place it stands at", false, true, unknown},
    };
    const auto placeOf = [](const records::EVEAsset &a) { return (a.locationName + " / " + a.regionName).toStdString(); };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        SetUp();
        app::AppState &app = start();
        loadStaticData(AssetRows);
        // Item 100 was stored at the Fort by the older version and has been hauled alone
        // to a structure where item 101 stands, never at the Fort.
        std::vector<records::EVEAsset> stored{storedTritanium(100, "Fort", "The Forge")};
        QList<QByteArray> now{assetJson(100, 34, Haul, "item", false), assetJson(101, 34, Haul, "item", false)};
        if (c.fortKnownByID) {
            stored.push_back(storedTritanium(102, "Fort", "The Forge", Fort));
            now.append(assetJson(102, 34, Fort, "item", false));
        }
        app.assets.set({{CharacterID, stored}});
        for (const int refresh : {1, 2}) {
            SCOPED_TRACE(refresh);
            if (c.haulRefused)
                server.get(QStringLiteral("/latest/universe/structures/%1/").arg(Haul), FakeResponse::error(403));
            QHash<qint64, records::EVEAsset> byID =
                c.haulRefused ? loadWhileLookupsFail(server, app, now, {Fort}) : loadWhileLookupsFail(server, app, now, {Fort, Haul});
            ASSERT_EQ(byID.size(), now.size());
            EXPECT_EQ(placeOf(byID[100]), c.hauled);
            EXPECT_EQ(placeOf(byID[101]), unknown) << "a name an item carried never names another";
            for (const qint64 id : {100, 101})
                EXPECT_FALSE(byID[id].locationID) << id;
            const std::vector<records::EVEAsset> rows = app.persistentStore().assets(CharacterID).value();
            for (const records::EVEAsset &row : rows)
                EXPECT_NE(row.locationID, std::optional<qint64>(Haul)) << "no name is kept for the structure: " << row.id;
        }
        TearDown();
    }
}

// A chain of containers each inside the one before, as deep as the list is long: every
// item is placed at the outermost holder's station, and the tree of the stored list
// opens down to the innermost item.
TEST_F(SyncTest, ADeepChainOfContainersLoadsAndBuildsItsTree)
{
    app::AppState &app = start();
    loadStaticData(AssetRows);
    constexpr qint64 depth = 100'000;
    QList<QByteArray> chain{assetJson(1, 3465, 60003760, "station", false)};
    chain.reserve(depth);
    for (qint64 id = 2; id <= depth; ++id)
        chain.append(assetJson(id, 3465, id - 1, "item", false, "Unlocked"));
    server.pagedGet(AssetsPath, QList<QByteArray>{jsonArray(chain)});

    run(app.loadAssets(character()));

    const std::vector<records::EVEAsset> &list = app.assets.get().value(CharacterID);
    ASSERT_EQ(list.size(), static_cast<std::size_t>(depth));
    const QString jita4 = QStringLiteral("Jita IV - Moon 4 - Caldari Navy Assembly Plant");
    std::vector<records::EVEAsset> top;
    QSet<qint64> expanded;
    for (const records::EVEAsset &a : list) {
        ASSERT_EQ(a.locationName, jita4) << a.id;
        if (!a.parentItemID)
            top.push_back(a);
        expanded.insert(a.id);
    }
    ASSERT_EQ(top.size(), 1u);
    const std::vector<records::AssetNode> nodes = records::buildAssetNodes(top, records::assetChildrenMap(list));
    const std::vector<records::FlatAssetRowData> rows = records::flattenNodes(nodes, expanded);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(depth));
    EXPECT_EQ(rows.back().node->asset.id, depth);
    EXPECT_EQ(rows.back().depth, static_cast<int>(depth - 1));
}

// The names are dropped when they fail, but not a sign-in the login host refused on the
// way: the character shows it at once, and the load keeps what it had.
TEST_F(SyncTest, ARevocationMetByTheNameRequestShowsAtOnce)
{
    app::AppState &app = start();
    loadStaticData(AssetRows);
    records::EVEAsset kept;
    kept.id = 7;
    app.assets.setAt(CharacterID, std::vector<records::EVEAsset>{kept});
    server.pagedGet(AssetsPath, QList<QByteArray>{jsonArray({assetJson(100, 587, 60003760, "station", true)})});
    // Refused although valid by our clock; the renewal is refused for good.
    server.post(NamesPath, FakeResponse::json(R"({"error":"token is expired","sso_status":401})", 403));
    server.post(QStringLiteral("/v2/oauth/token"), FakeResponse::json(R"({"error":"invalid_grant"})", 400));

    run(app.loadAssets(character()));

    ASSERT_EQ(server.requestsTo(QStringLiteral("/v2/oauth/token")).size(), 1u);
    EXPECT_TRUE(app.revokedCharacterIDs.get().contains(CharacterID));
    EXPECT_EQ(app.characterErrors.get().value(CharacterID), QStringLiteral("Re-authentication required"));
    ASSERT_EQ(app.assets.get().value(CharacterID).size(), 1u);
    EXPECT_EQ(app.assets.get().value(CharacterID).front().id, 7);
    EXPECT_FALSE(app.isLoadingAssets.get().value(CharacterID, true));
}

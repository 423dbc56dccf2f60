/*
 * Exercises the JSON form of the planetary records: each record's toJson and fromJson must
 * round-trip, mostly through common::json::encode and parse so values pass through text. Helpers
 * build pins, colonies and a snapshot with and without their optional fields. The tests check
 * exact key sets and counts, that absent optionals leave no key while empty lists stay, and that
 * null values and unknown keys are tolerated. A missing required key, an unknown category or a
 * wrongly typed value must make fromJson throw JsonError, from a single pin up to the whole
 * snapshot. The capacity-by-category and used-volume helpers on EVEPlanetPin are checked as well.
 */
#include "records/PlanetaryRecords.h"

#include <algorithm>
#include <functional>

#include <QSet>

#include <gtest/gtest.h>

// Named, so that these names cannot meet another test file's in one unity batch.
namespace planetary_records_test {

using records::EVEPlanetaryColony;
using records::EVEPlanetLayout;
using records::EVEPlanetLink;
using records::EVEPlanetPin;
using records::EVEPlanetRoute;
using records::PlanetsSnapshot;
using common::json::Json;
using common::json::JsonError;
using Category = records::EVEPlanetPin::Category;

namespace {

const QDateTime t0 = QDateTime(QDate(2030, 1, 10), QTime(6, 30), Qt::UTC);

// Fills the required fields plus whatever capacityM3Of gives for the category; that is nullopt for
// industry and extractor categories, so such pins carry no optional value at all.
records::EVEPlanetPin barePin(qint64 id, Category category)
{
    records::EVEPlanetPin pin;
    pin.id = id;
    pin.typeID = 2524;
    pin.typeName = QStringLiteral("Barren Command Center");
    pin.category = category;
    pin.latitude = 1.25;
    pin.longitude = -0.5;
    pin.capacityM3 = records::EVEPlanetPin::capacityM3Of(category);
    return pin;
}

// Stores one content at 0.38 m3 per unit, with the amount rounded to the nearest unit, so 380 m3
// gives 1000 units. usedM3 is set to the given volume, not recomputed from the contents.
records::EVEPlanetPin storing(records::EVEPlanetPin pin, double cubicMetres)
{
    pin.contents = {{2393, QStringLiteral("Bacteria"), qint64(cubicMetres / 0.38 + 0.5), 0.38}};
    pin.usedM3 = cubicMetres;
    return pin;
}

records::EVEPlanetPin extractor(qint64 id, QDateTime install, QDateTime expiry, qint64 product)
{
    auto pin = barePin(id, Category::ExtractorControlUnit);
    pin.installDate = install;
    pin.expiryDate = expiry;
    pin.extractorHeadCount = 10;
    pin.extractorProductTypeID = product;
    pin.extractorProductName = QStringLiteral("Product %1").arg(product);
    pin.cycleTimeSeconds = 1800;
    pin.qtyPerCycle = 6000;
    return pin;
}

// Starts from an extractor so its extractor fields stay set, then adds the cycle and schematic
// fields and makes it a 12000 m3 storage facility holding 380 m3. The result is a pin with every
// optional field present.
records::EVEPlanetPin fullPin()
{
    auto pin = extractor(1017000000001, t0, t0.addDays(3), 2268);
    pin.lastCycleStart = t0.addSecs(3600);
    pin.schematicID = 121;
    pin.schematicOutputTypeID = 2393;
    pin.schematicOutputName = QStringLiteral("Bacteria");
    pin.schematicOutputQty = 20;
    pin.schematicInputs = {{2073, QStringLiteral("Microorganisms"), 3000}};
    pin.category = Category::StorageFacility;
    pin.capacityM3 = 12000;
    return storing(pin, 380);
}

// Sets only the colony's required fields, which toJson writes as nine keys.
records::EVEPlanetaryColony colony()
{
    records::EVEPlanetaryColony c;
    c.id = 40000001;
    c.solarSystemID = 30000001;
    c.systemName = QStringLiteral("Tanoo");
    c.planetName = QStringLiteral("Tanoo I");
    c.planetType = QStringLiteral("barren");
    c.upgradeLevel = 4;
    c.pinCount = 12;
    c.lastUpdate = t0;
    c.storedItemCount = 0;
    return c;
}

// Returns keys in the object's own iteration order; the tests compare this against alphabetical
// lists.
std::vector<std::string> keysOf(const Json &object)
{
    std::vector<std::string> keys;
    for (const auto &[key, value] : object.items())
        keys.push_back(key);
    return keys;
}

// Going through text makes fromJson read what a stored file would hold rather than the in-memory
// values toJson produced.
Json roundTrip(const Json &json)
{
    return common::json::parse(common::json::encode(json));
}

// Every required key of `json` is needed: taking any one away fails the read.
template<typename Record>
void expectEveryKeyRequired(const Json &json, std::initializer_list<const char *> optional = {})
{
    // Each required key is removed on its own from a fresh copy, so one failure cannot mask
    // another.
    for (const auto &key : keysOf(json)) {
        // Keys named as optional may be absent and are not tested.
        if (std::find_if(optional.begin(), optional.end(), [&](const char *o) { return key == o; }) != optional.end())
            continue;
        SCOPED_TRACE(key);
        Json broken = json;
        broken.erase(key);
        EXPECT_THROW((void)Record::fromJson(broken), JsonError);
    }
}

} // namespace

TEST(PlanetaryRecords, UsedVolumeAndCapacity)
{
    // usedM3Of sums amount times unit volume: 10 × 0.5 + 3 × 2.0 = 11.
    EXPECT_EQ(records::EVEPlanetPin::usedM3Of({}), 0.0);
    EXPECT_DOUBLE_EQ(records::EVEPlanetPin::usedM3Of({{1, QStringLiteral("A"), 10, 0.5}, {2, QStringLiteral("B"), 3, 2.0}}),
                     11.0);
    // Only the command centre, launchpad and storage facility have a fixed capacity; every other
    // category gives nullopt.
    const struct {
        Category category;
        std::optional<double> capacity;
    } cases[] = {
        {Category::CommandCenter, 500.0},
        {Category::Launchpad, 10000.0},
        {Category::StorageFacility, 12000.0},
        {Category::ExtractorControlUnit, std::nullopt},
        {Category::ExtractorHead, std::nullopt},
        {Category::BasicIndustry, std::nullopt},
        {Category::AdvancedIndustry, std::nullopt},
        {Category::HighTechIndustry, std::nullopt},
        {Category::Other, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(records::EVEPlanetPin::categoryText(c.category).toStdString());
        EXPECT_EQ(records::EVEPlanetPin::capacityM3Of(c.category), c.capacity);
    }
}

TEST(PlanetaryRecords, CategoriesConvertToTheirNamesAndBack)
{
    const char *names[] = {"commandCenter",   "extractorControlUnit", "extractorHead",
                           "basicIndustry",   "advancedIndustry",     "highTechIndustry",
                           "storageFacility", "launchpad",            "other"};
    for (const char *name : names) {
        SCOPED_TRACE(name);
        const auto category = records::EVEPlanetPin::categoryFromText(QString::fromLatin1(name));
        ASSERT_TRUE(category);
        EXPECT_EQ(records::EVEPlanetPin::categoryText(*category), QString::fromLatin1(name));
    }
    // Names must match exactly: no other capitalisation, no shortened form and no empty text.
    EXPECT_FALSE(records::EVEPlanetPin::categoryFromText(u"StorageFacility"));
    EXPECT_FALSE(records::EVEPlanetPin::categoryFromText(u"storage"));
    EXPECT_FALSE(records::EVEPlanetPin::categoryFromText(u""));

    // Category works as a QSet key, and a repeated value counts once.
    const QSet<Category> set{Category::Launchpad, Category::Launchpad, Category::Other};
    EXPECT_EQ(set.size(), 2);
}

TEST(PlanetaryRecordsJson, PinWithoutOptionalFieldsKeepsItsListsAndNothingElse)
{
    const auto pin = barePin(7, Category::BasicIndustry);
    const Json json = toJson(pin);
    // Both lists are written even when empty, no absent optional leaves a key, and keys come out
    // sorted.
    EXPECT_EQ(keysOf(json), (std::vector<std::string>{"category", "contents", "id", "latitude", "longitude",
                                                      "schematicInputs", "typeID", "typeName", "usedM3"}));
    EXPECT_EQ(json.at("contents"), Json::array());
    EXPECT_EQ(json.at("schematicInputs"), Json::array());
    EXPECT_EQ(json.at("category"), "basicIndustry");

    const auto back = records::EVEPlanetPin::fromJson(roundTrip(json));
    // Writing the read pin again must give identical JSON.
    EXPECT_EQ(toJson(back), json);
    EXPECT_EQ(back.category, Category::BasicIndustry);
    EXPECT_FALSE(back.installDate);
    EXPECT_FALSE(back.capacityM3);
    EXPECT_TRUE(back.contents.empty());
}

TEST(PlanetaryRecordsJson, PinWithEveryFieldRoundTrips)
{
    const auto pin = fullPin();
    const Json json = toJson(pin);
    // Every optional pin field is present, for 22 keys in all.
    EXPECT_EQ(json.size(), 22u);
    const auto back = records::EVEPlanetPin::fromJson(roundTrip(json));
    EXPECT_EQ(toJson(back), json);
    EXPECT_EQ(back.lastCycleStart, pin.lastCycleStart);
    EXPECT_EQ(back.schematicOutputName, pin.schematicOutputName);
    ASSERT_EQ(back.schematicInputs.size(), 1u);
    EXPECT_EQ(back.schematicInputs[0].name, QStringLiteral("Microorganisms"));
    ASSERT_EQ(back.contents.size(), 1u);
    EXPECT_EQ(back.contents[0].amount, pin.contents[0].amount);
}

TEST(PlanetaryRecordsJson, ColonyRoundTripWithAndWithoutOptionalFields)
{
    auto full = colony();
    full.nextExtractorExpiry = t0.addDays(2);
    full.extractorInstallDate = t0;
    full.extractorProductTypeID = 2268;
    full.extractorProductName = QStringLiteral("Aqueous Liquids");
    full.maxStorageFillFraction = 0.25;
    full.cpuUsed = 10000;
    full.cpuTotal = 21315;
    full.powerUsed = 9000;
    full.powerTotal = 17000;
    const Json fullJson = toJson(full);
    // Nine optional fields on top of the nine required keys give 18.
    EXPECT_EQ(fullJson.size(), 18u);
    EXPECT_EQ(toJson(records::EVEPlanetaryColony::fromJson(roundTrip(fullJson))), fullJson);

    const Json bareJson = toJson(colony());
    EXPECT_EQ(bareJson.size(), 9u);
    const auto bare = records::EVEPlanetaryColony::fromJson(roundTrip(bareJson));
    EXPECT_FALSE(bare.nextExtractorExpiry);
    EXPECT_FALSE(bare.cpuTotal);
    EXPECT_EQ(bare.lastUpdate, t0);
    EXPECT_EQ(toJson(bare), bareJson);

    // Null in an optional field reads as absent and the unknown key is ignored, while the other
    // set fields keep their values.
    Json nulls = fullJson;
    nulls["cpuUsed"] = nullptr;
    nulls["nextExtractorExpiry"] = nullptr;
    nulls["unknown"] = "ignored";
    const auto fromNulls = records::EVEPlanetaryColony::fromJson(nulls);
    EXPECT_FALSE(fromNulls.cpuUsed);
    EXPECT_FALSE(fromNulls.nextExtractorExpiry);
    EXPECT_EQ(fromNulls.powerUsed, 9000);
}

TEST(PlanetaryRecordsJson, SnapshotKeysLayoutsByPlanetIDText)
{
    records::EVEPlanetLayout layout;
    layout.pins = {fullPin(), barePin(2, Category::Launchpad)};
    layout.routes = {{9, 1017000000001, 2, 2393, QStringLiteral("Bacteria"), 20.0, {5, 6}},
                     {10, 2, 1017000000001, 2073, QStringLiteral("Microorganisms"), 3000.0, {}}};
    layout.links = {{1017000000001, 2, 0}};
    records::PlanetsSnapshot snapshot;
    snapshot.colonies = {colony()};
    // Layouts are keyed by planet ID, which becomes its decimal text in JSON. The empty second
    // layout must also round-trip.
    snapshot.layouts[40000001] = layout;
    snapshot.layouts[40000002] = records::EVEPlanetLayout{};

    const Json json = toJson(snapshot);
    EXPECT_EQ(keysOf(json.at("layouts")), (std::vector<std::string>{"40000001", "40000002"}));
    // The second route has no waypoints and is written as an empty array, not left out.
    EXPECT_EQ(json.at("layouts").at("40000001").at("routes").at(1).at("waypoints"), Json::array());

    const auto back = records::PlanetsSnapshot::fromJson(roundTrip(json));
    EXPECT_EQ(toJson(back), json);
    ASSERT_EQ(back.layouts.count(40000001), 1u);
    const auto &pins = back.layouts.at(40000001).pins;
    ASSERT_EQ(pins.size(), 2u);
    EXPECT_EQ(pins[1].category, Category::Launchpad);
    EXPECT_EQ(back.layouts.at(40000001).routes[0].waypoints, (std::vector<qint64>{5, 6}));
}

TEST(PlanetaryRecordsJson, AnUnknownCategoryFailsThePinTheLayoutAndTheSnapshot)
{
    // An unknown category text fails the pin on its own.
    Json pin = toJson(barePin(1, Category::StorageFacility));
    pin["category"] = "silo";
    EXPECT_THROW((void)records::EVEPlanetPin::fromJson(pin), JsonError);

    records::PlanetsSnapshot snapshot;
    snapshot.layouts[40000001].pins = {barePin(1, Category::StorageFacility)};
    Json json = toJson(snapshot);
    // The category is wrong here only by its capital letter, yet the error reaches the layout and
    // the snapshot that contain the pin.
    json["layouts"]["40000001"]["pins"][0]["category"] = "StorageFacility";
    EXPECT_THROW((void)records::EVEPlanetLayout::fromJson(json["layouts"]["40000001"]), JsonError);
    EXPECT_THROW((void)records::PlanetsSnapshot::fromJson(json), JsonError);
}

TEST(PlanetaryRecordsJson, MalformedValuesFail)
{
    const auto readColony = [](const Json &j) { (void)records::EVEPlanetaryColony::fromJson(j); };
    const auto readPin = [](const Json &j) { (void)records::EVEPlanetPin::fromJson(j); };
    const auto readRoute = [](const Json &j) { (void)records::EVEPlanetRoute::fromJson(j); };
    const auto readLayout = [](const Json &j) { (void)records::EVEPlanetLayout::fromJson(j); };
    const auto readSnapshot = [](const Json &j) { (void)records::PlanetsSnapshot::fromJson(j); };

    // Dates are read only in the form toJson writes, so ISO text throws for both required and
    // optional dates.
    Json isoDate = toJson(colony());
    isoDate["lastUpdate"] = "2030-01-10T06:30:00Z";
    Json isoOptionalDate = toJson(fullPin());
    isoOptionalDate["expiryDate"] = "2030-01-13T06:30:00Z";
    // Layout keys must parse as planet IDs; a planet name does not.
    const Json nameKey{{"colonies", Json::array()}, {"layouts", {{"Tanoo I", toJson(records::EVEPlanetLayout{})}}}};
    Json textWaypoint = toJson(records::EVEPlanetRoute{1, 2, 3, 4, QStringLiteral("X"), 1.0, {5}});
    textWaypoint["waypoints"][0] = "5";
    // links is required even in an empty layout.
    Json missingList = toJson(records::EVEPlanetLayout{});
    missingList.erase("links");
    Json textAmount = toJson(fullPin());
    textAmount["contents"][0]["amount"] = "10";

    // The cases hold references to the Json values above, which live until the loop ends.
    const struct {
        const char *why;
        const Json &json;
        std::function<void(const Json &)> read;
    } cases[] = {
        {"a date as ISO text", isoDate, readColony},
        {"an optional date as ISO text", isoOptionalDate, readPin},
        {"a layout key that is no ID", nameKey, readSnapshot},
        {"a waypoint that is no integer", textWaypoint, readRoute},
        {"a missing list", missingList, readLayout},
        {"a content with a text amount", textAmount, readPin},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_THROW(c.read(c.json), JsonError);
    }
}

TEST(PlanetaryRecordsJson, EveryRequiredKeyIsRequired)
{
    expectEveryKeyRequired<records::EVEPlanetaryColony>(toJson(colony()));
    // The pin keys named here are optional; each of the others must be present.
    expectEveryKeyRequired<records::EVEPlanetPin>(toJson(fullPin()),
                           {"installDate", "expiryDate", "lastCycleStart", "schematicID", "extractorProductTypeID",
                            "extractorProductName", "extractorHeadCount", "cycleTimeSeconds", "qtyPerCycle",
                            "schematicOutputTypeID", "schematicOutputName", "schematicOutputQty", "capacityM3"});
    expectEveryKeyRequired<records::EVEPlanetPin::Content>(toJson(fullPin().contents[0]));
    expectEveryKeyRequired<records::EVEPlanetPin::SchematicInput>(toJson(fullPin().schematicInputs[0]));
    expectEveryKeyRequired<records::EVEPlanetRoute>(toJson(records::EVEPlanetRoute{1, 2, 3, 4, QStringLiteral("X"), 1.0, {5}}));
    expectEveryKeyRequired<records::EVEPlanetLink>(toJson(records::EVEPlanetLink{1, 2, 3}));
    // An empty layout or snapshot still writes its list keys, and each of them is required.
    expectEveryKeyRequired<records::EVEPlanetLayout>(toJson(records::EVEPlanetLayout{}));
    expectEveryKeyRequired<records::PlanetsSnapshot>(toJson(records::PlanetsSnapshot{}));
}

} // namespace planetary_records_test

/*
 * Tests classifyPin and makeColony, which turn a colony summary, a hash of fetched layouts and six
 * static lookup tables into a colony record plus a per-planet layout written into an out-hash.
 * Tables holds a tiny static world, and view() bundles it into the ColonyTables that makeColony
 * reads. build() wraps one layout in a fetched hash keyed by PlanetID, so the summary and the
 * layout meet by that ID. Each test isolates one derived value: pin category, CPU and power
 * capacity, fullest storage, the extractor that expires first, stored item count, per-pin details,
 * and behaviour on empty or huge input.
 */
#include "sync/ColonyLayout.h"

#include <limits>

#include <gtest/gtest.h>

using namespace syncing;
using Category = records::EVEPlanetPin::Category;
using Pin = esi::ESIPlanetLayoutRaw::Pin;

namespace {

// Matches summary()'s planet_id and the planetNames key, so build() finds the layout and the name;
// with no name table the colony falls back to "Planet 40000001".
constexpr qint64 PlanetID = 40000001;
// Pin type IDs; they key typeInfo and, for some, pinAttributes, which is how a pin gets its name,
// category and usage.
constexpr qint64 CommandCenterType = 2254;
constexpr qint64 StorageType = 2257;
constexpr qint64 LaunchpadType = 2256;
constexpr qint64 ExtractorType = 2848;
constexpr qint64 FactoryType = 2469;
// Commodity types used as pin contents, extractor products and schematic items; their unit volumes
// sit in typeVolumes.
constexpr qint64 Water = 3645;
constexpr qint64 Bacteria = 2393;

// Static data of a small colony world: a command center, a storage facility, a
// launchpad, an extractor control unit and a basic factory running schematic 121.
struct Tables
{
    // Each entry pairs a type name with a group name; classifyPin reads both, so these strings
    // decide each pin's category.
    QHash<qint64, staticdata::TypeInfo> typeInfo{
        {CommandCenterType, {QStringLiteral("Barren Command Center"), QStringLiteral("Command Centers")}},
        {StorageType, {QStringLiteral("Barren Storage Facility"), QStringLiteral("Storage Facilities")}},
        {LaunchpadType, {QStringLiteral("Barren Launchpad"), QStringLiteral("Spaceports")}},
        {ExtractorType, {QStringLiteral("Barren Extractor Control Unit"), QStringLiteral("Extractor Control Units")}},
        {FactoryType, {QStringLiteral("Barren Basic Industry Facility"), QStringLiteral("Processors")}},
        {Water, {QStringLiteral("Water"), QStringLiteral("Basic Commodities")}},
        {Bacteria, {QStringLiteral("Bacteria"), QStringLiteral("Basic Commodities")}},
    };
    // Per-unit volume in m3; a pin's usedM3 is amount times volume, so 30 Bacteria give 30.0 and
    // 500 Water give 250.
    QHash<qint64, double> typeVolumes{{Water, 0.5}, {Bacteria, 1.0}};
    // The first value sums into cpuUsed and the second into powerUsed: extractor plus factory give
    // 400 + 200 = 600 and 2600 + 800 = 3400. Types missing here add nothing.
    QHash<qint64, staticdata::PinAttributes> pinAttributes{{CommandCenterType, {0, 0}}, {ExtractorType, {400, 2600}},
                                                           {FactoryType, {200, 800}}};
    // Schematic 121 takes 1800 seconds a cycle, makes 20 Water from 40 Bacteria; a factory pin's
    // cycle time and output come from here.
    QHash<qint64, staticdata::PlanetSchematic> schematics{
        {121, {1800, {Water, 20}, {{Bacteria, 40}}}},
    };
    QHash<qint64, QString> planetNames{{PlanetID, QStringLiteral("Amarr VII")}};
    // Keyed by the summary's solar_system_id; without an entry the colony's system is "Unknown
    // System".
    QHash<qint64, staticdata::SolarSystem> systemMap{{30002187, {QStringLiteral("Amarr"), 10000043, 1.0}}};

    // The six tables go in positionally, so their order must match ColonyTables' fields.
    [[nodiscard]] ColonyTables view() const
    {
        return ColonyTables{typeInfo, typeVolumes, pinAttributes, schematics, planetNames, systemMap};
    }
};

// num_pins is reported as pinCount even when the layout holds fewer pins. upgrade_level picks the
// CPU and power totals. last_update must be a full ISO date-time with a zone, or the colony is
// dropped.
esi::ESIPlanetSummaryRaw summary(qint64 upgradeLevel = 4, QString lastUpdate = QStringLiteral("2026-05-01T10:00:00Z"))
{
    esi::ESIPlanetSummaryRaw s;
    s.last_update = std::move(lastUpdate);
    s.num_pins = 9;
    s.planet_id = PlanetID;
    s.planet_type = QStringLiteral("barren");
    s.solar_system_id = 30002187;
    s.upgrade_level = upgradeLevel;
    return s;
}

// Contents are given as (type, amount) but pushed as {amount, type}, the raw entry's field order.
// An empty list leaves contents unset rather than set and empty.
Pin pin(qint64 id, qint64 type, std::vector<std::pair<qint64, qint64>> contents = {})
{
    Pin p;
    p.pin_id = id;
    p.type_id = type;
    if (!contents.empty()) {
        p.contents.emplace();
        for (const auto &[typeID, amount] : contents)
            p.contents->push_back({amount, typeID});
    }
    return p;
}

// A null install or expiry leaves that field unset. extractor_details is always set, which is what
// makes the pin a candidate for the next-expiry choice.
Pin extractor(qint64 id, const char *install, const char *expiry, std::optional<qint64> product = Water)
{
    Pin p = pin(id, ExtractorType);
    if (install)
        p.install_time = QString::fromLatin1(install);
    if (expiry)
        p.expiry_time = QString::fromLatin1(expiry);
    p.extractor_details.emplace();
    p.extractor_details->product_type_id = product;
    return p;
}

// A factory whose answer carries install and expiry times, as any pin's may.
Pin scheduledFactory()
{
    // Has both dates but no extractor_details, to show that dates alone do not make a pin an
    // extractor.
    Pin p = pin(1, FactoryType);
    p.install_time = QStringLiteral("2026-05-01T00:00:00Z");
    p.expiry_time = QStringLiteral("2026-05-02T00:00:00Z");
    return p;
}

// The summary is taken by value so a case can pass its own. A default Tables is a temporary, and
// its view is used only within this call. makeColony fills `out` under the planet ID and returns
// nullopt when it drops the colony.
std::optional<records::EVEPlanetaryColony> build(const esi::ESIPlanetLayoutRaw &layout, QHash<qint64, records::EVEPlanetLayout> &out,
                                             const Tables &tables = {}, esi::ESIPlanetSummaryRaw s = summary())
{
    const QHash<qint64, esi::ESIPlanetLayoutRaw> fetched{{PlanetID, layout}};
    return makeColony(s, fetched, tables.view(), out);
}

QDateTime utc(const char *text)
{
    // Converts to UTC so expected times compare equal whatever offset the text carries;
    // Qt::ISODate also reads the ".500" fraction.
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

} // namespace

// Name rules are checked before the last three group rules, so a "Processors" pin named "Storage
// Facility" is storage. Matching is case-sensitive, and a pin matching nothing is Other.
TEST(ColonyLayout, ClassifiesPinsByTheFirstMatchingRule)
{
    const struct {
        const char *group;
        const char *name;
        Category category;
    } cases[] = {
        {"Command Centers", "Barren Command Center", Category::CommandCenter},
        {"Extractor Control Units", "Gas Extractor Control Unit", Category::ExtractorControlUnit},
        {"Spaceports", "Lava Launchpad", Category::Launchpad},
        {"Planetary Launchpad", "", Category::Launchpad},
        {"", "Temperate Command Center", Category::CommandCenter},
        {"", "Ice Extractor Control Unit", Category::ExtractorControlUnit},
        {"", "Plasma Launchpad", Category::Launchpad},
        {"", "Oceanic Storage Facility", Category::StorageFacility},
        {"", "Barren High-Tech Production Plant", Category::HighTechIndustry},
        {"", "Gas Advanced Industry Facility", Category::AdvancedIndustry},
        {"", "Lava Basic Industry Facility", Category::BasicIndustry},
        {"", "Barren Extractor", Category::ExtractorHead},
        {"Storage Facilities", "Silo", Category::StorageFacility},
        {"Processors", "Refinery", Category::BasicIndustry},
        {"Extractors", "Drill", Category::ExtractorHead},
        {"Processors", "Storage Facility", Category::StorageFacility}, // the name rules come before the group's last three
        {"command center", "storage", Category::Other},                // case-sensitive
        {"", "Unknown Pin", Category::Other},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.group) + " / " + c.name);
        EXPECT_EQ(classifyPin(QString::fromLatin1(c.group), QString::fromLatin1(c.name)), c.category);
    }
}

// Levels are clamped to 0..5 only to look up capacity: -1 reads as 0 and 7 as 5, while
// upgradeLevel keeps the raw value.
TEST(ColonyLayout, CapacityByUpgradeLevelIsClampedForTheLookupOnly)
{
    const struct {
        qint64 level;
        qint64 cpu;
        qint64 power;
    } cases[] = {{-1, 1675, 6000}, {0, 1675, 6000}, {3, 17215, 15000}, {5, 25415, 19000}, {7, 25415, 19000}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.level);
        QHash<qint64, records::EVEPlanetLayout> layouts;
        // An empty fetched hash means this planet has no layout, so only the summary-based totals
        // are checked.
        const auto colony = makeColony(summary(c.level), {}, Tables{}.view(), layouts);
        ASSERT_TRUE(colony);
        EXPECT_EQ(colony->upgradeLevel, c.level);
        EXPECT_EQ(colony->cpuTotal, c.cpu);
        EXPECT_EQ(colony->powerTotal, c.power);
    }
}

TEST(ColonyLayout, AColonyWithoutLayoutHasOnlyItsSummary)
{
    QHash<qint64, records::EVEPlanetLayout> layouts;
    const auto colony = makeColony(summary(), {}, Tables{}.view(), layouts);
    ASSERT_TRUE(colony);
    EXPECT_TRUE(layouts.isEmpty());
    EXPECT_EQ(colony->planetName, QStringLiteral("Amarr VII"));
    EXPECT_EQ(colony->systemName, QStringLiteral("Amarr"));
    EXPECT_EQ(colony->pinCount, 9);
    EXPECT_EQ(colony->storedItemCount, 0);
    EXPECT_FALSE(colony->nextExtractorExpiry);
    EXPECT_FALSE(colony->maxStorageFillFraction);
    EXPECT_FALSE(colony->cpuUsed);
    // With no layout, every usage figure stays absent rather than zero.
    EXPECT_FALSE(colony->powerUsed);

    QHash<qint64, records::EVEPlanetLayout> none;
    // All-empty tables force both fallback names.
    const auto unknown = makeColony(summary(), {}, ColonyTables{{}, {}, {}, {}, {}, {}}, none);
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->planetName, QStringLiteral("Planet 40000001"));
    EXPECT_EQ(unknown->systemName, QStringLiteral("Unknown System"));
}

TEST(ColonyLayout, AnUnreadableLastUpdateDropsTheColonyAndItsLayout)
{
    // Each text lacks the T separator, the time, any content, or the zone; every one drops the
    // colony and writes no layout.
    for (const char *text : {"2026-05-01 10:00:00", "2026-05-01", "", "2026-05-01T10:00:00"}) {
        SCOPED_TRACE(text);
        QHash<qint64, records::EVEPlanetLayout> layouts;
        esi::ESIPlanetLayoutRaw layout;
        layout.pins.push_back(pin(1, CommandCenterType));
        EXPECT_FALSE(build(layout, layouts, {}, summary(4, QString::fromLatin1(text))));
        EXPECT_TRUE(layouts.isEmpty());
    }
}

// Fill is used over capacity, capped at 1.0, and the fullest pin wins. Pins without a capacity are
// skipped; with none left the value is absent, while an empty storage pin gives 0.
TEST(ColonyLayout, LargestStorageFillIsTheFullestStoragePin)
{
    // Water is 0.5 m3 a unit, bacteria 1 m3.
    const struct {
        const char *why;
        std::vector<Pin> pins;
        std::optional<double> fill;
    } cases[] = {
        {"storage at 6000 of 12000 m3", {pin(1, StorageType, {{Bacteria, 6000}})}, 0.5},
        {"launchpad over its 10000 m3 is capped", {pin(1, LaunchpadType, {{Bacteria, 12000}})}, 1.0},
        {"command center 250 of 500 beats storage 3000 of 12000",
         {pin(1, CommandCenterType, {{Water, 500}}), pin(2, StorageType, {{Bacteria, 3000}})}, 0.5},
        {"an empty storage pin counts 0", {pin(1, StorageType)}, 0.0},
        {"a factory has no capacity", {pin(1, FactoryType, {{Water, 10}})}, std::nullopt},
        {"no pins", {}, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        esi::ESIPlanetLayoutRaw layout;
        layout.pins = c.pins;
        QHash<qint64, records::EVEPlanetLayout> layouts;
        const auto colony = build(layout, layouts);
        ASSERT_TRUE(colony);
        EXPECT_EQ(colony->maxStorageFillFraction, c.fill);
    }
}

// A candidate needs extractor details plus a readable install and expiry time. The earliest expiry
// wins, a tie keeps the earlier pin, and install date and product both come from that same pin.
TEST(ColonyLayout, TheEarliestCompleteExtractorIsChosen)
{
    const struct {
        const char *why;
        std::vector<Pin> pins;
        std::optional<QDateTime> expiry;
        std::optional<qint64> product;
        std::optional<QDateTime> install;
    } cases[] = {
        {"the earlier expiry wins",
         {extractor(1, "2026-05-01T00:00:00Z", "2026-05-03T00:00:00Z", Water),
          extractor(2, "2026-05-01T06:00:00Z", "2026-05-02T00:00:00.500Z", Bacteria)},
         utc("2026-05-02T00:00:00.500Z"), Bacteria, utc("2026-05-01T06:00:00Z")},
        {"a tie keeps the first",
         {extractor(1, "2026-05-01T00:00:00Z", "2026-05-02T00:00:00Z", Water),
          extractor(2, "2026-04-30T00:00:00Z", "2026-05-02T00:00:00Z", Bacteria)},
         utc("2026-05-02T00:00:00Z"), Water, utc("2026-05-01T00:00:00Z")},
        {"an unreadable expiry takes no part, even alone",
         {extractor(1, "2026-05-01T00:00:00Z", "2026-05-02 00:00:00")}, std::nullopt, std::nullopt, std::nullopt},
        {"no install date takes no part", {extractor(1, nullptr, "2026-05-02T00:00:00Z")}, std::nullopt, std::nullopt,
         std::nullopt},
        {"a pin with dates but no extractor details takes no part", {scheduledFactory()}, std::nullopt, std::nullopt,
         std::nullopt},
        {"a chosen extractor without a product leaves the product absent",
         {extractor(1, "2026-05-01T00:00:00Z", "2026-05-02T00:00:00Z", std::nullopt)}, utc("2026-05-02T00:00:00Z"),
         std::nullopt, utc("2026-05-01T00:00:00Z")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        esi::ESIPlanetLayoutRaw layout;
        layout.pins = c.pins;
        QHash<qint64, records::EVEPlanetLayout> layouts;
        const auto colony = build(layout, layouts);
        ASSERT_TRUE(colony);
        EXPECT_EQ(colony->nextExtractorExpiry, c.expiry);
        EXPECT_EQ(colony->extractorInstallDate, c.install);
        EXPECT_EQ(colony->extractorProductTypeID, c.product);
        // The product name is looked up in typeInfo from the chosen product type.
        EXPECT_EQ(colony->extractorProductName,
                  c.product ? std::optional<QString>(c.product == Water ? QStringLiteral("Water") : QStringLiteral("Bacteria"))
                            : std::nullopt);
    }
}

TEST(ColonyLayout, StoredItemsAreSummedOverEveryPin)
{
    esi::ESIPlanetLayoutRaw layout;
    layout.pins = {pin(1, FactoryType, {{Water, 40}, {Bacteria, 2}}), pin(2, StorageType, {{Water, 100}}),
                   pin(3, CommandCenterType)};
    QHash<qint64, records::EVEPlanetLayout> layouts;
    const auto colony = build(layout, layouts);
    ASSERT_TRUE(colony);
    // 40 + 2 + 100 = 142; a pin with no contents adds 0.
    EXPECT_EQ(colony->storedItemCount, 142);
}

TEST(ColonyLayout, BuildsPinsRoutesAndLinksWithNamesAndUsage)
{
    esi::ESIPlanetLayoutRaw layout;
    Pin factory = pin(10, FactoryType, {{Bacteria, 30}});
    factory.schematic_id = 121;
    layout.pins.push_back(factory);
    Pin ecu = extractor(11, "2026-05-01T00:00:00Z", "2026-05-02T00:00:00Z");
    ecu.extractor_details->cycle_time = 900;
    ecu.extractor_details->heads = std::vector<Pin::ExtractorDetails::Head>(3);
    // The extractor's own cycle_time of 900 takes precedence over the schematic's 1800.
    ecu.schematic_id = 121; // its own cycle time wins
    layout.pins.push_back(ecu);
    // An unknown type and an unknown content type test the fallbacks: "Unknown Pin", category
    // Other, no capacity, content named "Type 77777" with unit volume 0.
    Pin stranger = pin(12, 99999, {{77777, 5}});
    layout.pins.push_back(stranger);
    // Absent waypoints become an empty list; an unknown route content type is named "Type 88888".
    layout.routes.push_back({Water, 10, 40.0, 500, 11, std::nullopt});
    layout.routes.push_back({88888, 12, 1.0, 501, 10, std::vector<qint64>{11}});
    layout.links.push_back({11, 2, 10});

    QHash<qint64, records::EVEPlanetLayout> layouts;
    const auto colony = build(layout, layouts);
    ASSERT_TRUE(colony);
    ASSERT_TRUE(layouts.contains(PlanetID));
    const records::EVEPlanetLayout &built = layouts[PlanetID];
    ASSERT_EQ(built.pins.size(), 3u);

    const records::EVEPlanetPin &f = built.pins[0];
    EXPECT_EQ(f.typeName, QStringLiteral("Barren Basic Industry Facility"));
    EXPECT_EQ(f.category, Category::BasicIndustry);
    EXPECT_EQ(f.cycleTimeSeconds, 1800);
    EXPECT_EQ(f.schematicOutputTypeID, Water);
    EXPECT_EQ(f.schematicOutputName, QStringLiteral("Water"));
    EXPECT_EQ(f.schematicOutputQty, 20);
    ASSERT_EQ(f.schematicInputs.size(), 1u);
    EXPECT_EQ(f.schematicInputs[0].name, QStringLiteral("Bacteria"));
    EXPECT_DOUBLE_EQ(f.usedM3, 30.0);
    EXPECT_FALSE(f.capacityM3);
    EXPECT_FALSE(f.extractorHeadCount);

    const records::EVEPlanetPin &e = built.pins[1];
    EXPECT_EQ(e.cycleTimeSeconds, 900);
    EXPECT_EQ(e.extractorHeadCount, 3);
    EXPECT_EQ(e.extractorProductName, QStringLiteral("Water"));

    const records::EVEPlanetPin &u = built.pins[2];
    EXPECT_EQ(u.typeName, QStringLiteral("Unknown Pin"));
    EXPECT_EQ(u.category, Category::Other);
    EXPECT_FALSE(u.capacityM3);
    EXPECT_EQ(u.contents.at(0).typeName, QStringLiteral("Type 77777"));
    EXPECT_EQ(u.contents.at(0).unitVolume, 0.0);
    EXPECT_FALSE(u.cycleTimeSeconds);

    ASSERT_EQ(built.routes.size(), 2u);
    EXPECT_EQ(built.routes[0].contentTypeName, QStringLiteral("Water"));
    EXPECT_TRUE(built.routes[0].waypoints.empty());
    EXPECT_EQ(built.routes[1].contentTypeName, QStringLiteral("Type 88888"));
    EXPECT_EQ(built.routes[1].waypoints, std::vector<qint64>{11});
    ASSERT_EQ(built.links.size(), 1u);
    EXPECT_EQ(built.links[0].level, 2);

    // Contents count whether or not their volume is known; CPU and power over the
    // pins the static data knows.
    EXPECT_EQ(colony->storedItemCount, 35);
    // 35 is 30 Bacteria plus 5 of the unknown type.
    EXPECT_EQ(colony->cpuUsed, 600);
    EXPECT_EQ(colony->powerUsed, 3400);
}

TEST(ColonyLayout, AnEmptyLayoutIsStoredAndHugeAmountsDoNotOverflow)
{
    // No pins but one link: the layout is still stored with its link, and cpuUsed stays absent
    // because there are no pins.
    esi::ESIPlanetLayoutRaw empty;
    empty.links.push_back({1, 1, 2});
    QHash<qint64, records::EVEPlanetLayout> layouts;
    const auto plain = build(empty, layouts);
    ASSERT_TRUE(plain);
    ASSERT_TRUE(layouts.contains(PlanetID));
    EXPECT_EQ(layouts[PlanetID].links.size(), 1u);
    EXPECT_FALSE(plain->cpuUsed);

    // Max + Max would overflow qint64; the stored count comes out at Max, so the sum stops at the
    // type's limit.
    constexpr qint64 Max = std::numeric_limits<qint64>::max();
    esi::ESIPlanetLayoutRaw hoard;
    hoard.pins.push_back(pin(1, FactoryType, {{Water, Max}, {Bacteria, Max}}));
    const auto colony = build(hoard, layouts);
    ASSERT_TRUE(colony);
    EXPECT_EQ(colony->storedItemCount, Max);
}

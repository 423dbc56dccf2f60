/*
 * Checks the pure display rules over planetary records, each evaluated against the fixed instant
 * Now. They cover colony extraction progress, status text and state, planet type icons and texts,
 * short pin IDs, the position within a production cycle, storage fill text and level, gauge and
 * storage fractions, number texts, grouping pins into sheet sections, and route labels. The
 * fixture sets the default locale to US English before every test, so digit grouping and case
 * mapping give the expected text.
 */
#include "records/PlanetaryRules.h"

#include <cmath>
#include <limits>

#include <QLocale>

#include <gtest/gtest.h>

// Named, so that these names cannot meet another test file's in one unity batch.
namespace planetary_rules_test {

using namespace records;
using Category = EVEPlanetPin::Category;


const QDateTime Now(QDate(2026, 5, 14), QTime(12, 0), Qt::UTC);

// Offsets are seconds from Now; a missing offset leaves that date unset.
EVEPlanetaryColony colony(std::optional<qint64> installOffset, std::optional<qint64> expiryOffset)
{
    EVEPlanetaryColony c;
    if (installOffset)
        c.extractorInstallDate = Now.addSecs(*installOffset);
    if (expiryOffset)
        c.nextExtractorExpiry = Now.addSecs(*expiryOffset);
    return c;
}

EVEPlanetPin pin(qint64 id, Category category)
{
    EVEPlanetPin p;
    p.id = id;
    p.category = category;
    return p;
}

class PlanetaryRulesTest : public ::testing::Test
{
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
};


TEST_F(PlanetaryRulesTest, ExtractionProgressAndStatus)
{
    // Progress is the elapsed part of the install-to-expiry window: install −3600 s and expiry
    // +3600 s give 3600/7200 = 0.5. Without an expiry a colony is Idle, and once now reaches the
    // expiry it requires attention. Before that, the text is the time left in whole hours and
    // minutes, so 1 s left shows "0m". An empty window counts as complete, and a time before the
    // install counts as no progress.
    const struct {
        const char *why;
        std::optional<qint64> install;
        std::optional<qint64> expiry;
        double progress;
        const char *text;
        ColonyState state;
    } cases[] = {
        {"install only: idle", -3600, std::nullopt, 0, "Idle", ColonyState::Idle},
        {"expiry only: no progress, the time left", std::nullopt, 7200, 0, "2h 0m", ColonyState::Extracting},
        {"an empty window is complete", 600, 600, 1, "10m", ColonyState::Extracting},
        {"half way", -3600, 3600, 0.5, "1h 0m", ColonyState::Extracting},
        {"at the expiry", -3600, 0, 1, "Requires Attention", ColonyState::RequiresAttention},
        {"one second before", -3599, 1, 3599.0 / 3600.0, "0m", ColonyState::Extracting},
        {"before the install", 60, 3600, 0, "1h 0m", ColonyState::Extracting},
        {"nothing at all", std::nullopt, std::nullopt, 0, "Idle", ColonyState::Idle},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const EVEPlanetaryColony subject = colony(c.install, c.expiry);
        EXPECT_DOUBLE_EQ(extractionProgress(subject, Now), c.progress);
        EXPECT_EQ(colonyStatusText(subject, Now), QString::fromUtf8(c.text));
        EXPECT_EQ(colonyState(subject, Now), c.state);
    }
}

// Icons match only the exact lower-case type, so "Temperate" falls back to "globe". The text
// upper-cases the first letter with full case mapping, which turns "ß" into "SS".
TEST_F(PlanetaryRulesTest, PlanetTypeSymbolsAndTexts)
{
    const struct {
        const char *type;
        const char *symbol;
        const char *text;
    } cases[] = {
        {"temperate", "globe.europe.africa.fill", "Temperate"}, {"barren", "globe", "Barren"},
        {"ice", "snowflake", "Ice"},       {"lava", "flame.fill", "Lava"},
        {"gas", "cloud.fill", "Gas"},      {"storm", "cloud.bolt.fill", "Storm"},
        {"oceanic", "drop.fill", "Oceanic"}, {"plasma", "bolt.fill", "Plasma"},
        {"Temperate", "globe", "Temperate"}, {"", "globe", ""},
        {"ßand", "globe", "SSand"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(planetTypeIcon(QString::fromUtf8(c.type)), QString::fromLatin1(c.symbol));
        EXPECT_EQ(planetTypeText(QString::fromUtf8(c.type)), QString::fromUtf8(c.text));
    }
}

TEST_F(PlanetaryRulesTest, ShortIDs)
{
    // IDs show as five hex digits split 2-3, and only the value modulo 0x100000 counts, so
    // 0x100000 prints like 0.
    const struct {
        qint64 id;
        const char *text;
    } cases[] = {{255, "00-0FF"}, {4095, "00-FFF"}, {0xFFFFF, "FF-FFF"}, {0x100000, "00-000"}, {0, "00-000"}};
    for (const auto &c : cases)
        EXPECT_EQ(pinShortID(c.id), QString::fromLatin1(c.text)) << c.id;
}

TEST_F(PlanetaryRulesTest, CyclePosition)
{
    using Position = std::optional<std::pair<qint64, qint64>>;
    // The result is seconds into the current cycle and the cycle length, anchored on the last
    // cycle start or else the install date. With −5,400,700 ms, 5400.7 s have passed; modulo 3600
    // that is 1800 once the fraction is dropped. An anchor half a second ahead still reads as 0,
    // but one and a half seconds ahead gives nothing, as do missing, zero or negative cycle times.
    const struct {
        const char *why;
        std::optional<qint64> cycle;
        std::optional<qint64> lastStartMs; // offset from now
        std::optional<qint64> installMs;
        Position position;
    } cases[] = {
        {"no cycle time", std::nullopt, -5000, std::nullopt, std::nullopt},
        {"a zero cycle", 0, -5000, std::nullopt, std::nullopt},
        {"a negative cycle", -60, -5000, std::nullopt, std::nullopt},
        {"one and a half cycles in", 3600, -5'400'700, std::nullopt, std::make_pair(1800, 3600)},
        {"half a second early still counts as the start", 3600, 500, std::nullopt, std::make_pair(0, 3600)},
        {"a second and a half early is nothing", 3600, 1500, std::nullopt, std::nullopt},
        {"the install date stands in", 60, std::nullopt, -90'000, std::make_pair(30, 60)},
        {"the last cycle start wins", 60, -10'000, -90'000, std::make_pair(10, 60)},
        {"no anchor", 60, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EVEPlanetPin subject = pin(1, Category::BasicIndustry);
        subject.cycleTimeSeconds = c.cycle;
        if (c.lastStartMs)
            subject.lastCycleStart = Now.addMSecs(*c.lastStartMs);
        if (c.installMs)
            subject.installDate = Now.addMSecs(*c.installMs);
        EXPECT_EQ(cyclePosition(subject, Now), c.position);
    }
}

TEST_F(PlanetaryRulesTest, FillTextsAndLevels)
{
    // Percentages are floored, not rounded: 0.29 × 100 in doubles is just under 29 and shows 28%.
    // Levels turn orange at 0.90 and red at 0.95; NaN stays neutral, while infinite or huge values
    // are red.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double fill;
        std::optional<QString> text;
        FillLevel level;
    } cases[] = {
        {0, QStringLiteral("Storage 0%"), FillLevel::Neutral},
        {0.29, QStringLiteral("Storage 28%"), FillLevel::Neutral},
        {0.87, QStringLiteral("Storage 87%"), FillLevel::Neutral},
        {0.8999, QStringLiteral("Storage 89%"), FillLevel::Neutral},
        {0.90, QStringLiteral("Storage 90%"), FillLevel::Orange},
        {0.9499, QStringLiteral("Storage 94%"), FillLevel::Orange},
        {0.95, QStringLiteral("Storage 95%"), FillLevel::Red},
        {1.0, QStringLiteral("Storage 100%"), FillLevel::Red},
        // A corrupt snapshot's figure has no percentage, and the cast must not run.
        {nan, std::nullopt, FillLevel::Neutral},
        {inf, std::nullopt, FillLevel::Red},
        {1e300, std::nullopt, FillLevel::Red},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fill);
        EXPECT_EQ(storageFillText(c.fill), c.text);
        EXPECT_EQ(fillLevel(c.fill), c.level);
    }
}

TEST_F(PlanetaryRulesTest, GaugeAndStorageFractions)
{
    // gaugeFraction clamps to 1 and gives 0 when either figure is missing or the total is zero.
    EXPECT_EQ(gaugeFraction(500, 1000), 0.5);
    EXPECT_EQ(gaugeFraction(1500, 1000), 1.0);
    EXPECT_EQ(gaugeFraction(std::nullopt, 1000), 0.0);
    EXPECT_EQ(gaugeFraction(500, 0), 0.0);
    EXPECT_EQ(gaugeFraction(500, std::nullopt), 0.0);
    EXPECT_EQ(storageFraction(6000, 12000), 0.5);
    EXPECT_EQ(storageFraction(15000, 12000), 1.0);
    // Empty without capacity is empty, not 0/0; content without capacity is full.
    EXPECT_EQ(storageFraction(0, 0), 0.0);
    EXPECT_EQ(storageFraction(5, 0), 1.0);
    EXPECT_EQ(fillLevel(storageFraction(5, 0)), FillLevel::Red);
    // NaN content reads as empty.
    EXPECT_EQ(storageFraction(std::numeric_limits<double>::quiet_NaN(), 100), 0.0);
}

TEST_F(PlanetaryRulesTest, NumberTexts)
{
    // Volumes get digit grouping and at most one decimal, and a zero decimal is dropped, so 12.04
    // gives "12"; 12.25 gives "12.2", not "12.3".
    EXPECT_EQ(formatStorageVolume(12.5), QStringLiteral("12.5"));
    EXPECT_EQ(formatStorageVolume(12.0), QStringLiteral("12"));
    EXPECT_EQ(formatStorageVolume(1234), QStringLiteral("1,234"));
    EXPECT_EQ(formatStorageVolume(12.04), QStringLiteral("12"));
    EXPECT_EQ(formatStorageVolume(12.25), QStringLiteral("12.2"));

    // Under an hour the clock is m:ss; from 3600 s on it is h:mm:ss.
    EXPECT_EQ(formatCycleClock(59), QStringLiteral("0:59"));
    EXPECT_EQ(formatCycleClock(3599), QStringLiteral("59:59"));
    EXPECT_EQ(formatCycleClock(3600), QStringLiteral("1:00:00"));
    EXPECT_EQ(formatCycleClock(7200), QStringLiteral("2:00:00"));

    // The quantity is truncated to a whole number, so 3.9 gives 3; NaN or a value too large shows
    // "?".
    EXPECT_EQ(routeQuantityText(3.9), QStringLiteral("3/cycle"));
    EXPECT_EQ(routeQuantityText(12000), QStringLiteral("12,000/cycle"));
    EXPECT_EQ(routeQuantityText(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("?/cycle"));
    EXPECT_EQ(routeQuantityText(1e30), QStringLiteral("?/cycle"));
}

TEST_F(PlanetaryRulesTest, PinGroupsFollowSectionOrderAndShortIDs)
{
    // Groups follow a fixed section order, not input order. Within a group, pins are ordered by
    // short ID, so 9 ("00-009") comes before 0xA ("00-00A"). Groups refer to the input pins
    // through pointers.
    const std::vector<EVEPlanetPin> pins{pin(0xFFFFF, Category::ExtractorHead), pin(0xA, Category::BasicIndustry),
                                         pin(9, Category::BasicIndustry), pin(1, Category::CommandCenter),
                                         pin(0x5, Category::Other)};
    const auto groups = groupPins(pins);
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups[0].section.category, Category::CommandCenter);
    EXPECT_EQ(groups[1].section.category, Category::BasicIndustry);
    EXPECT_EQ(QString::fromLatin1(groups[1].section.title), QStringLiteral("Basic Industry Facility"));
    ASSERT_EQ(groups[1].pins.size(), 2u);
    EXPECT_EQ(groups[1].pins[0]->id, 9);
    EXPECT_EQ(groups[1].pins[1]->id, 0xA);
    EXPECT_EQ(groups[2].section.category, Category::ExtractorHead);
    EXPECT_EQ(groups[3].section.category, Category::Other);
    EXPECT_STREQ(groups[3].section.symbol, "circle");
}

// Two pins share ID 255 and the labels resolve it to the first one; a route end with no matching
// pin shows "?".
TEST_F(PlanetaryRulesTest, RouteLabelsKeepTheFirstOfDuplicatePins)
{
    EVEPlanetLayout layout;
    EVEPlanetPin first = pin(255, Category::StorageFacility);
    first.typeName = QStringLiteral("first");
    EVEPlanetPin second = pin(255, Category::Launchpad);
    second.typeName = QStringLiteral("second");
    layout.pins = {first, second, pin(0x1A2, Category::Launchpad)};
    EVEPlanetRoute known;
    known.sourcePinID = 255;
    known.destinationPinID = 0x1A2;
    EVEPlanetRoute missing;
    missing.sourcePinID = 77;
    missing.destinationPinID = 255;
    layout.routes = {known, missing};

    const auto labels = routeLabels(layout);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].source, QStringLiteral("00-0FF"));
    EXPECT_EQ(labels[0].destination, QStringLiteral("00-1A2"));
    EXPECT_EQ(labels[1].source, QStringLiteral("?"));
    EXPECT_EQ(labels[1].destination, QStringLiteral("00-0FF"));
    // Both duplicates are still listed in the sheet's groups.
    std::size_t listed = 0;
    // groupPins keeps both duplicates, so all three pins are counted.
    for (const auto &group : groupPins(layout.pins))
        listed += group.pins.size();
    EXPECT_EQ(listed, 3u);
}

} // namespace planetary_rules_test

/*
 * Tests for SDETables, which loads an SQLite database made by the static data import into
 * in-memory lookup tables. Each fixture test first runs importSDE over empty source files to get
 * the schema, then inserts its own rows with SQL, so the tables hold exactly the rows shown. The
 * cases check the fallbacks for NULL or missing values, which rows a table drops or overwrites,
 * and what a second load into the same object keeps or replaces. They also cover the name-to-ID
 * lookup, and check that an archive from the test data generator loads with the counts the
 * generator reports.
 */
#include "staticdata/SDETables.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "staticdata/SDEImport.h"
#include "storage/SqliteDatabase.h"
#include "support/StaticDataGenerator.h"

using staticdata::SDETables;
using storage::SqliteDatabase;

namespace {

// Databases with the import's schema, filled row by row by each test.
class SDETablesFixture : public ::testing::Test
{
protected:
    // Builds a database named `name` inside the temporary folder and returns its path: the import
    // creates the tables, then `rows` is executed against the result. Failures are recorded with
    // EXPECT rather than ASSERT because gtest's ASSERT macros need a function that returns void,
    // and this helper returns the path.
    QString createDatabase(const QString &name, std::string_view rows)
    {
        // The source folder gets a "-src" suffix so it never clashes with the database file of the
        // same name, and several databases can be built in one test.
        const QString source = m_dir.filePath(name + QStringLiteral("-src"));
        QDir().mkpath(source);
        // Each of the three sources is created empty, so the import yields the schema with no rows
        // of its own and the test's INSERTs are the only data.
        for (const char *file : {"groups.jsonl", "types.jsonl", "typeDogma.jsonl"}) {
            QFile empty(QDir(source).filePath(QLatin1String(file)));
            EXPECT_TRUE(empty.open(QIODevice::WriteOnly));
        }
        const QString path = m_dir.filePath(name);
        staticdata::importSDE(source, path);
        const auto db = SqliteDatabase::open(path);
        // On failure the message carries the database's error text, or "no database" when open
        // gave nothing, so a bad statement in a test's SQL is reported with its cause.
        EXPECT_TRUE(db && db->exec(rows)) << (db ? db->errorMessage().toStdString() : "no database");
        return path;
    }

    // Removed with its contents when the fixture is destroyed, so each test starts in an empty
    // folder.
    QTemporaryDir m_dir;
};

// Groups and one skill row but no types. Alone it makes load fail for lack of types; tests that
// need a loadable database append invTypes rows to it.
constexpr std::string_view MinimalRows = R"(
INSERT INTO invGroups VALUES (1, 'Frigate', 6, 1), (2, 'Blueprints', 9, 1);
INSERT INTO invSkillAttrs VALUES (3300, 164, 165, 2);
)";


// Type 11 has NULL volume and portion size and reads back 0.0 and 1. Type 12 has a NULL name and
// group 99, which has no invGroups row, so its TypeInfo holds two empty strings.
TEST_F(SDETablesFixture, RowsBecomeTablesWithTheirDefaults)
{
    const QString path = createDatabase(QStringLiteral("sde.sqlite"), R"(
INSERT INTO invGroups VALUES (1, 'Frigate', 6, 1), (2, 'Blueprints', 9, 1);
INSERT INTO invTypes VALUES (10, 'Rifter', 1, 1, 27289.0, 1), (11, 'Rifter Blueprint', 2, 2, NULL, NULL),
                            (12, NULL, 99, 0, 1.5, 100);
INSERT INTO invSkillAttrs VALUES (3300, 164, 165, 5), (3301, 164, 166, 0), (3302, 165, 164, -2), (3303, 1, 2, NULL);
INSERT INTO invTypeReqSkills VALUES (10, 3300, 1), (10, 3301, 3);
INSERT INTO invImplantBonuses VALUES (20, 175, 3);
INSERT INTO invImplantAllAttrs VALUES (20, 175, 3.0), (20, 331, 1.5);
INSERT INTO invTypeMaterials VALUES (10, 34, 100), (10, 35, 20);
INSERT INTO mapSolarSystems VALUES (30000142, 'Jita', 10000002, 0.9459), (30000001, NULL, 10000001, -0.5);
INSERT INTO mapRegions VALUES (10000002, 'The Forge');
INSERT INTO staStations VALUES (60003760, 'Jita IV - Moon 4 - Caldari Navy Assembly Plant', 30000142);
INSERT INTO mapPlanets VALUES (40009077, 'Jita IV');
INSERT INTO planetSchematics VALUES (65, 1800, 3689, 5), (66, 3600, 0, 0);
INSERT INTO planetSchematicInputs VALUES (65, 2393, 40), (65, 2396, 20), (99, 1, 1);
INSERT INTO piPinAttrs VALUES (2254, 1415, 0);
)");
    SDETables tables;
    ASSERT_TRUE(tables.load(path));
    EXPECT_TRUE(tables.isOpen());

    using staticdata::TypeInfo;
    EXPECT_EQ(tables.typeInfo().value(10), (TypeInfo{QStringLiteral("Rifter"), QStringLiteral("Frigate")}));
    EXPECT_EQ(tables.typeInfo().value(12), (TypeInfo{QString(), QString()})) << "NULL name, missing group";
    EXPECT_EQ(tables.typeVolumes().value(11, -1), 0.0);
    EXPECT_EQ(tables.typePortions().value(11, -1), 1);
    EXPECT_EQ(tables.typePortions().value(12, -1), 100);
    // The fourth invTypes column holds 1, 2 and 0 for types 10, 11 and 12; only 1 counts as
    // published.
    EXPECT_EQ(tables.publishedTypeIDs(), QSet<qint64>{10}) << "published 2 is not published";
    // Types are sorted by their group's row: type 11 sits in group 2 and type 10 in group 1, and
    // type 12, whose group 99 does not exist, is in neither set.
    EXPECT_EQ(tables.blueprintTypeIDs(), QSet<qint64>{11});
    EXPECT_EQ(tables.shipTypeIDs(), QSet<qint64>{10});

    EXPECT_EQ(tables.skillAttrs().value(3300), (staticdata::SkillAttributes{164, 165}));
    const struct {
        qint64 skill;
        qint64 rank;
    } ranks[] = {{3300, 5}, {3301, 1}, {3302, 1}, {3303, 1}};
    for (const auto &c : ranks) {
        SCOPED_TRACE(c.skill);
        EXPECT_EQ(tables.skillRanks().value(c.skill), c.rank);
    }
    EXPECT_EQ(tables.skillPrereqs().value(10),
              (QList<staticdata::SkillRequirement>{{3300, 1}, {3301, 3}}));
    EXPECT_EQ(tables.implantBonuses().value(20), (staticdata::ImplantBonus{175, 3}));
    EXPECT_EQ(tables.implantAllAttrs().value(20), (QList<staticdata::ImplantAttribute>{{175, 3.0}, {331, 1.5}}));
    EXPECT_EQ(tables.typeMaterials().value(10), (QList<staticdata::TypeMaterial>{{34, 100}, {35, 20}}));
    EXPECT_EQ(tables.systemMap().value(30000142),
              (staticdata::SolarSystem{QStringLiteral("Jita"), 10000002, 0.9459}));
    EXPECT_EQ(tables.systemMap().value(30000001).name, QString());
    EXPECT_EQ(tables.regionNames().value(10000002), QStringLiteral("The Forge"));
    EXPECT_EQ(tables.stationMap().value(60003760).systemID, 30000142);
    EXPECT_EQ(tables.planetNames().value(40009077), QStringLiteral("Jita IV"));
    using Schematic = staticdata::PlanetSchematic;
    // Schematic 65 gets cycle time 1800, output {3689, 5} and its two inputs in insertion order;
    // schematic 66 has no input rows, so its list is empty.
    EXPECT_EQ(tables.planetSchematics().value(65), (Schematic{1800, {3689, 5}, {{2393, 40}, {2396, 20}}}));
    EXPECT_EQ(tables.planetSchematics().value(66), (Schematic{3600, {0, 0}, {}}));
    // The input row for schematic 99 has no planetSchematics row, so it creates no schematic of
    // its own.
    EXPECT_EQ(tables.planetSchematics().size(), 2) << "an input of an unknown schematic is dropped";
    EXPECT_EQ(tables.piPinAttributes().value(2254), (staticdata::PinAttributes{1415, 0}));
}

TEST_F(SDETablesFixture, LaterRowsOfOneKey)
{
    // Keyless tables can hold two bonus rows for one implant only in a database
    // written by hand; the later one wins.
    const QString path = createDatabase(QStringLiteral("sde.sqlite"), R"(
INSERT INTO invTypes VALUES (1, 'Type', 1, 1, 1.0, 1);
INSERT INTO invSkillAttrs VALUES (3300, 164, 165, 2);
DROP TABLE invImplantBonuses;
CREATE TABLE invImplantBonuses (typeID INTEGER, attributeID INTEGER, bonusValue INTEGER);
INSERT INTO invImplantBonuses VALUES (20, 175, 3), (20, 176, 4);
)");
    SDETables tables;
    ASSERT_TRUE(tables.load(path));
    // The map holds one ImplantBonus per type ID, so (175, 3) is overwritten rather than kept
    // beside (176, 4).
    EXPECT_EQ(tables.implantBonuses().value(20), (staticdata::ImplantBonus{176, 4}));
}

// The three cases are a database with no types, one with types but no skill rows, and a path where
// no file exists; load returns false for each.
TEST_F(SDETablesFixture, NotReadyWithoutTypesOrSkills)
{
    SDETables tables;
    EXPECT_FALSE(tables.load(createDatabase(QStringLiteral("noTypes.sqlite"), MinimalRows)));
    // A failed load leaves isOpen false.
    EXPECT_FALSE(tables.isOpen());
    EXPECT_FALSE(tables.load(createDatabase(QStringLiteral("noSkills.sqlite"),
                                            "INSERT INTO invTypes VALUES (1, 'Type', 1, 1, 1.0, 1);")));
    EXPECT_FALSE(tables.load(m_dir.filePath(QStringLiteral("missing.sqlite"))));
}

// Both databases are loadable, and the second lacks the pin attribute and schematic tables.
// typeInfo is replaced wholesale, so type 1 disappears; piPinAttributes keeps the first load's
// row; planetSchematics is emptied even though its tables are missing too.
TEST_F(SDETablesFixture, MissingTablesKeepTheirPreviousContentsExceptSchematics)
{
    const QString full = createDatabase(QStringLiteral("full.sqlite"), std::string(MinimalRows) + R"(
INSERT INTO invTypes VALUES (1, 'Type', 1, 1, 1.0, 1);
INSERT INTO piPinAttrs VALUES (2254, 1415, 0);
INSERT INTO planetSchematics VALUES (65, 1800, 3689, 5);
)");
    const QString partial = createDatabase(QStringLiteral("partial.sqlite"), std::string(MinimalRows) + R"(
INSERT INTO invTypes VALUES (2, 'Other', 1, 1, 1.0, 1);
DROP TABLE piPinAttrs;
DROP TABLE planetSchematics;
DROP TABLE planetSchematicInputs;
)");
    SDETables tables;
    ASSERT_TRUE(tables.load(full));
    ASSERT_TRUE(tables.load(partial));
    EXPECT_EQ(tables.typeInfo().keys(), QList<qint64>{2});
    EXPECT_EQ(tables.piPinAttributes().size(), 1);
    EXPECT_TRUE(tables.planetSchematics().isEmpty());
}

// typeID trims surrounding whitespace and ignores case. Of the three types named Tritanium it
// returns 12, the only published one; an unknown or empty name gives nullopt.
TEST_F(SDETablesFixture, TypeIDForName)
{
    const QString first = createDatabase(QStringLiteral("first.sqlite"), std::string(MinimalRows) + R"(
INSERT INTO invTypes VALUES (10, 'Rifter', 1, 1, 1.0, 1), (11, 'Tritanium', 1, 0, 1.0, 1),
                            (12, 'Tritanium', 1, 1, 1.0, 1), (13, 'Tritanium', 1, 0, 1.0, 1);
)");
    SDETables tables;
    ASSERT_TRUE(tables.load(first));
    const struct {
        const char *why;
        QString name;
        std::optional<qint64> id;
    } cases[] = {
        {"exact", QStringLiteral("Rifter"), 10},
        {"blanks and a line break", QStringLiteral("  Rifter\n"), 10},
        {"capitals", QStringLiteral("RIFTER"), 10},
        {"the published one of a shared name", QStringLiteral("tritanium"), 12},
        {"unknown", QStringLiteral("Drake"), std::nullopt},
        {"empty", QString(), std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(tables.typeID(c.name), c.id);
    }

    // A later load must not answer from the earlier tables.
    const QString second = createDatabase(QStringLiteral("second.sqlite"), std::string(MinimalRows) + R"(
INSERT INTO invTypes VALUES (20, 'Drake', 1, 1, 1.0, 1);
)");
    // After loading `second`, Drake is found, and Rifter, which exists only in `first`, is not.
    ASSERT_TRUE(tables.load(second));
    EXPECT_EQ(tables.typeID(QStringLiteral("Drake")), 20);
    EXPECT_EQ(tables.typeID(QStringLiteral("Rifter")), std::nullopt);
}

// Runs the full import over generated files of the tiny size and compares each table's size with
// the generator's own counts for that size. The type named "item 150" must map back to ID 150.
TEST_F(SDETablesFixture, GeneratedArchiveLoads)
{
    const QString source = m_dir.filePath(QStringLiteral("extract"));
    QDir().mkpath(source);
    ASSERT_TRUE(testsupport::writeSdeFiles(source, testsupport::GeneratedSize::Tiny));
    const QString path = m_dir.filePath(QStringLiteral("sde.sqlite"));
    staticdata::importSDEReplacing(source, path);
    SDETables tables;
    ASSERT_TRUE(tables.load(path));
    const auto counts = testsupport::generatedSdeCounts(testsupport::GeneratedSize::Tiny);
    EXPECT_EQ(tables.typeInfo().size(), counts.types);
    EXPECT_EQ(tables.skillAttrs().size(), counts.skills);
    EXPECT_EQ(tables.systemMap().size(), counts.systems);
    EXPECT_EQ(tables.regionNames().size(), counts.regions);
    EXPECT_EQ(tables.stationMap().size(), counts.stations);
    EXPECT_EQ(tables.planetNames().size(), counts.planets);
    EXPECT_EQ(tables.planetSchematics().size(), counts.schematics);
    EXPECT_EQ(tables.typeID(QStringLiteral("item 150")), 150);
}

} // namespace

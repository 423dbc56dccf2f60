/*
 * Tests the SDE import, which reads JSON Lines files from a source folder into a SQLite database.
 * The fixture writes files under a temporary extract folder, creates any missing required file as
 * empty, runs importSDE and opens the result read-only. rows then renders each result row as its
 * columns joined by a vertical bar. Further tests cover the line reader forEachJSONLine, the
 * sdejson value readers, Roman numerals in planet names, and importSDEReplacing, which must leave
 * the old database untouched when the import or its readiness check fails.
 */
#include "staticdata/SDEImport.h"

#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "staticdata/SDEDatabaseCheck.h"
#include "staticdata/SDEError.h"
#include "staticdata/SDEJson.h"
#include "storage/SqliteDatabase.h"
#include "support/StaticDataGenerator.h"

using storage::SqliteDatabase;
using storage::SqliteStatement;
namespace sdejson = staticdata::sdejson;

namespace {

// A folder of source files and the database built from it.
class SDEImportFixture : public ::testing::Test
{
protected:
    QString sourceDir() const { return m_dir.filePath(QStringLiteral("extract")); }
    QString databasePath() const { return m_dir.filePath(QStringLiteral("sde.sqlite")); }
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(sourceDir())); }

    // Creates any subfolder in the name first, such as fsd/ for schematics.
    void write(const QString &name, const std::string &content)
    {
        const QString path = QDir(sourceDir()).filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content.data(), static_cast<qint64>(content.size()));
    }
    // The minimum for importSDE to get past its required files.
    void writeRequired()
    {
        for (const char *name : {"groups.jsonl", "types.jsonl", "typeDogma.jsonl"}) {
            // Files a test has already written are kept; only absent ones are created empty.
            if (!QFile::exists(QDir(sourceDir()).filePath(QLatin1String(name))))
                write(QLatin1String(name), "");
        }
    }
    void import()
    {
        writeRequired();
        // The database is opened only after the import returns, so the checks read the finished
        // file.
        staticdata::importSDE(sourceDir(), databasePath());
        m_db = SqliteDatabase::open(databasePath(), SqliteDatabase::Mode::ReadOnly);
        ASSERT_TRUE(m_db);
    }
    // Every row of a query, each row's columns joined with "|", NULL as "NULL".
    std::vector<std::string> rows(const char *sql)
    {
        std::vector<std::string> out;
        auto statement = m_db->prepare(sql);
        EXPECT_TRUE(statement) << sql;
        if (!statement)
            return out;
        // The column count is read once from the raw statement handle and used for every row.
        const int columns = sqlite3_column_count(statement->ptr());
        while (statement->step() == SqliteStatement::Step::Row) {
            std::string row;
            for (int i = 0; i < columns; ++i) {
                if (i)
                    row += '|';
                row += statement->isNull(i) ? std::string("NULL") : statement->text(i).toStdString();
            }
            out.push_back(row);
        }
        return out;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<SqliteDatabase> m_db;
};

// Copies each line the reader hands out into a string, so the result does not depend on the views
// outliving the callback.
std::vector<std::string> linesOf(const QString &path)
{
    std::vector<std::string> lines;
    staticdata::forEachJSONLine(path, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

using Strings = std::vector<std::string>;


TEST_F(SDEImportFixture, JsonLinesAreCutAtLineFeeds)
{
    // A 200000-character line checks that a long line is returned whole, not split.
    const std::string longLine = "{\"_key\":1,\"x\":\"" + std::string(200000, 'a') + "\"}";
    write(QStringLiteral("a.jsonl"), "one\n\n\ntwo\r\n" + longLine + "\nlast");
    // Empty lines are skipped, a carriage return stays part of its line, and a last line without a
    // line feed is still returned.
    EXPECT_EQ(linesOf(QDir(sourceDir()).filePath(QStringLiteral("a.jsonl"))),
              (Strings{"one", "two\r", longLine, "last"}));
    write(QStringLiteral("b.jsonl"), "only\n\n\n");
    EXPECT_EQ(linesOf(QDir(sourceDir()).filePath(QStringLiteral("b.jsonl"))), Strings{"only"});
    write(QStringLiteral("c.jsonl"), "");
    EXPECT_EQ(linesOf(QDir(sourceDir()).filePath(QStringLiteral("c.jsonl"))), Strings{});

    try {
        linesOf(QDir(sourceDir()).filePath(QStringLiteral("missing.jsonl")));
        FAIL() << "a missing file must throw";
    } catch (const staticdata::SDEError &error) {
        // The message names only the file, not its folder.
        EXPECT_EQ(error.userText(), QStringLiteral("SDE import failed: Cannot open missing.jsonl"));
    }
}

TEST(SDEValueReaders, IntegersAndNames)
{
    sdejson::LineParser parser;
    const auto object = parser.parseObject(
        R"({"i":5,"w":5.0,"f":5.9,"n":-2.5,"t":"7","typeID":42,"big":1e300,"s":"Alpha",
            "o":{"de":"Alpha DE","en":"Alpha"},"noEn":{"de":"Beta"},"mixed":{"en":"x","n":1},"empty":{}})");
    ASSERT_TRUE(object);
    const auto &o = *object;
    using Opt = std::optional<qint64>;
    // integerValue returns the key's value only when it is a whole number, 5 or 5.0. For a
    // fraction, a text or a missing key it returns the object's typeID, 42 here.
    const struct {
        const char *why;
        qint64 actual;
        qint64 expected;
    } integers[] = {
        {"an integer", sdejson::integerValue(o, "i"), 5},
        {"a whole double is an integer", sdejson::integerValue(o, "w"), 5},
        {"a fraction falls back to typeID", sdejson::integerValue(o, "f"), 42},
        {"a text falls back to typeID", sdejson::integerValue(o, "t"), 42},
        {"a missing key falls back to typeID", sdejson::integerValue(o, "missing"), 42},
    };
    for (const auto &c : integers) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(c.actual, c.expected);
    }
    // optionalInteger accepts any number. It truncates toward zero (5.9 to 5, -2.5 to -2) and
    // clamps 1e300 to the qint64 maximum; texts and missing keys give none. firstInteger tries the
    // keys in order: missing and the text "7" give none, so f's 5 wins.
    const struct {
        const char *why;
        Opt actual;
        Opt expected;
    } optionals[] = {
        {"an integer", sdejson::optionalInteger(o, "i"), 5},
        {"a fraction is truncated", sdejson::optionalInteger(o, "f"), 5},
        {"toward zero", sdejson::optionalInteger(o, "n"), -2},
        {"out of range clamps", sdejson::optionalInteger(o, "big"), std::numeric_limits<qint64>::max()},
        {"a text is no number", sdejson::optionalInteger(o, "t"), std::nullopt},
        {"missing", sdejson::optionalInteger(o, "missing"), std::nullopt},
        {"the first key with a value wins", sdejson::firstInteger(o, {"missing", "t", "f", "i"}), 5},
        {"no key has one", sdejson::firstInteger(o, {"missing", "s"}), std::nullopt},
    };
    for (const auto &c : optionals) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(c.actual, c.expected);
    }
    using Name = std::optional<std::string_view>;
    // displayName takes a text, else an object's en entry, else a non-en entry, but only when
    // every entry is a text. englishName takes a text or the en entry, whatever the other entries
    // hold.
    const struct {
        const char *why;
        Name actual;
        Name expected;
    } names[] = {
        {"display: a text", sdejson::displayName(o, "s"), "Alpha"},
        {"display: the en entry", sdejson::displayName(o, "o"), "Alpha"},
        {"display: another entry without en", sdejson::displayName(o, "noEn"), "Beta"},
        {"display: not all texts", sdejson::displayName(o, "mixed"), std::nullopt},
        {"display: an empty object", sdejson::displayName(o, "empty"), std::nullopt},
        {"display: a number", sdejson::displayName(o, "i"), std::nullopt},
        {"english: the en entry", sdejson::englishName(o, "o"), "Alpha"},
        {"english: no en entry", sdejson::englishName(o, "noEn"), std::nullopt},
        {"english: en among other kinds", sdejson::englishName(o, "mixed"), "x"},
        {"english: a text", sdejson::englishName(o, "s"), "Alpha"},
    };
    for (const auto &c : names) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(c.actual, c.expected);
    }
}

TEST(SDENameRules, RomanNumerals)
{
    // Values from 1 to 3999 become Roman numerals, with subtractive pairs such as IV and CM; zero,
    // negative values and 4000 or more stay decimal.
    const struct {
        qint64 value;
        const char *text;
    } cases[] = {{1, "I"},    {4, "IV"},      {9, "IX"},     {14, "XIV"},        {40, "XL"}, {90, "XC"},
                 {400, "CD"}, {1994, "MCMXCIV"}, {3999, "MMMCMXCIX"}, {0, "0"}, {-3, "-3"}, {4000, "4000"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(staticdata::romanNumeral(c.value), c.text);
    }
}

TEST_F(SDEImportFixture, GroupsAndTypes)
{
    // A missing categoryID gives 0, and a name with only a de entry uses that entry. Groups
    // without published, or with a fractional key, are left out.
    write(QStringLiteral("groups.jsonl"),
          R"({"_key":1,"categoryID":20,"name":{"en":"Implants"},"published":true}
{"_key":2,"name":{"de":"Gruppe"},"published":false}
{"_key":3,"name":{"en":"No published"}}
{"_key":4.5,"name":{"en":"Fractional key"},"published":true}
)");
    write(QStringLiteral("types.jsonl"),
          R"({"_key":10,"groupID":1,"name":{"de":"Zehn","en":"Ten"},"published":true,"volume":2.5,"portionSize":100}
{"_key":10,"groupID":2,"name":{"en":"Duplicate"},"published":true}
{"_key":11,"name":{"fr":"Onze"},"published":false}
{"_key":12,"name":{},"published":true,"volume":null}
{"_key":13,"published":true}
{"_key":14,"name":{"en":"No flag"}}
{"_key":15,"name":{"en":"Bad volume"},"published":true,"volume":"big"}
not json at all
)");
    import();
    EXPECT_EQ(rows("SELECT * FROM invGroups ORDER BY groupID"), (Strings{"1|Implants|20|1", "2|Gruppe|0|0"}));
    // For the duplicate key 10 the first line wins. A name without en uses another entry, and an
    // empty name object gives an empty name. Lines with no name, no published flag, a text volume,
    // or no JSON at all are left out. A missing groupID is 0, and a missing or null volume or
    // portionSize is NULL.
    EXPECT_EQ(rows("SELECT * FROM invTypes ORDER BY typeID"),
              (Strings{"10|Ten|1|1|2.5|100", "11|Onze|0|0|NULL|NULL", "12||0|1|NULL|NULL"}));
}

TEST_F(SDEImportFixture, TypeDogma)
{
    write(QStringLiteral("groups.jsonl"), R"({"_key":1,"categoryID":20,"name":{"en":"Implants"},"published":true}
{"_key":2,"categoryID":41,"name":{"en":"Planetary"},"published":true}
)");
    write(QStringLiteral("types.jsonl"), R"({"_key":100,"groupID":1,"name":{"en":"Implant"},"published":true}
{"_key":101,"groupID":1,"name":{"en":"Weak implant"},"published":true}
{"_key":200,"groupID":2,"name":{"en":"Barren command center"},"published":true}
{"_key":201,"groupID":2,"name":{"en":"Gas Launchpad"},"published":true}
)");
    write(QStringLiteral("typeDogma.jsonl"),
          R"({"_key":1,"dogmaAttributes":[{"attributeID":180,"value":164},{"attributeID":181,"value":165},{"attributeID":275,"value":5.0},{"attributeID":182,"value":3300},{"attributeID":277,"value":3}]}
{"_key":2,"dogmaAttributes":[{"attributeID":180,"value":164},{"attributeID":181,"value":166},{"attributeID":275,"value":1}]}
{"_key":3,"dogmaAttributes":[{"attributeID":180,"value":164},{"attributeID":183,"value":3301}]}
{"_key":4,"dogmaAttributes":[{"attributeID":1289,"value":11},{"attributeID":1287,"value":4},{"attributeID":1290,"value":12},{"attributeID":1288,"value":5}]}
{"_key":5,"dogmaAttributes":[{"attributeID":180,"value":164},{"attributeID":181}]}
{"_key":100,"dogmaAttributes":[{"attributeID":176,"value":3},{"attributeID":178,"value":3},{"attributeID":331,"value":1.5}]}
{"_key":101,"dogmaAttributes":[{"attributeID":175,"value":0.5}]}
{"_key":200,"dogmaAttributes":[]}
{"_key":201}
)");
    import();
    // A skill row needs attribute 180 with a value; a missing 181 becomes 0 and a missing 275
    // becomes 1 (type 3). Type 4, without 180, gets no row, and neither does type 5, whose 181
    // entry has no value. The value 5.0 is stored as 5.
    EXPECT_EQ(rows("SELECT * FROM invSkillAttrs ORDER BY typeID"), (Strings{"1|164|165|5", "2|164|166|1", "3|164|0|1"}));
    // Rows come from attribute pairs: 182 with 277 gives 1|3300|3, 1289 with 1287 gives 4|11|4,
    // and 1290 with 1288 gives 4|12|5. Type 3's 183 stands alone and gives no row.
    EXPECT_EQ(rows("SELECT * FROM invTypeReqSkills"), (Strings{"1|3300|3", "4|11|4", "4|12|5"}));
    // Only types 100 and 101, in the category-20 group, appear in the implant tables. Of their
    // attributes only 178 reaches the bonus table, while the table of all attributes keeps every
    // value as a real, so 3 reads back as 3.0.
    EXPECT_EQ(rows("SELECT * FROM invImplantBonuses"), Strings{"100|178|3"});
    EXPECT_EQ(rows("SELECT * FROM invImplantAllAttrs"),
              (Strings{"100|176|3.0", "100|178|3.0", "100|331|1.5", "101|175|0.5"}));
    // Of the two category-41 types, 200 with an empty attribute list gets a row of zeros, and 201,
    // whose line has no list, gets none.
    EXPECT_EQ(rows("SELECT * FROM piPinAttrs"), Strings{"200|0|0"});
}

TEST_F(SDEImportFixture, TypeMaterials)
{
    write(QStringLiteral("typeMaterials.jsonl"),
          R"({"_key":1,"materials":[{"materialTypeID":34,"quantity":10},{"materialTypeID":35,"quantity":0},{"materialTypeID":36,"quantity":2.5},{"typeID":37,"quantity":3}]}
{"typeID":2,"materials":[{"materialTypeID":34,"quantity":7}]}
{"_key":3,"materials":[{"materialTypeID":34,"quantity":7},5]}
{"_key":0,"materials":[{"materialTypeID":34,"quantity":7}]}
)");
    import();
    // A zero or fractional quantity drops only that material, and typeID is accepted in place of
    // materialTypeID and of _key. A non-object entry drops type 3 entirely, and key 0 gives no
    // rows.
    EXPECT_EQ(rows("SELECT * FROM invTypeMaterials"), (Strings{"1|34|10", "1|37|3", "2|34|7"}));
}

TEST_F(SDEImportFixture, MissingRequiredFileFailsAndMissingMaterialsDoNot)
{
    // groups.jsonl is the only required file left out.
    write(QStringLiteral("types.jsonl"), "");
    write(QStringLiteral("typeDogma.jsonl"), "");
    try {
        staticdata::importSDE(sourceDir(), databasePath());
        FAIL() << "groups.jsonl is required";
    } catch (const staticdata::SDEError &error) {
        EXPECT_EQ(error.userText(), QStringLiteral("SDE import failed: Cannot open groups.jsonl"));
    }
    // The failed import leaves no database with a valid schema at the path.
    EXPECT_FALSE(staticdata::hasValidSDESchema(databasePath()));

    // Removed, so the second import starts without a database file.
    QFile::remove(databasePath());
    write(QStringLiteral("groups.jsonl"), "");
    import();
    // A successful import with only empty required files still sets user_version 11 and creates
    // these three indexes.
    EXPECT_EQ(rows("PRAGMA user_version"), Strings{"11"});
    EXPECT_EQ(rows("SELECT name FROM sqlite_master WHERE type='index' ORDER BY name"),
              (Strings{"idx_typeMaterials_type", "idx_typeReqSkills_type", "idx_types_group"}));
}

TEST_F(SDEImportFixture, MapNames)
{
    write(QStringLiteral("mapConstellations.jsonl"), R"({"_key":20000001,"regionID":10000001}
)");
    write(QStringLiteral("mapRegions.jsonl"), R"({"_key":10000001,"nameID":12345,"name":{"en":"The Forge"}}
{"_key":10000002,"nameID":"Domain"}
)");
    write(QStringLiteral("mapSolarSystems.jsonl"),
          R"({"_key":30000001,"constellationID":20000001,"name":{"de":"Alpha DE","en":"Alpha"},"securityStatus":-0.25}
{"_key":30000002,"constellationID":20000001,"solarSystemName":"Beta"}
{"_key":30000003,"constellationID":29999999,"solarSystemName":"Orphan"}
)");
    write(QStringLiteral("mapStars.jsonl"), R"({"_key":40000001,"solarSystemID":30000001}
)");
    write(QStringLiteral("mapPlanets.jsonl"), R"({"_key":50000001,"orbitID":40000001,"celestialIndex":4}
{"_key":50000002,"orbitID":40000001,"celestialIndex":14}
{"_key":50000003,"orbitID":40000001,"celestialIndex":0}
{"planetID":50000004,"orbitID":49999999,"celestialIndex":2}
)");
    write(QStringLiteral("mapMoons.jsonl"), R"({"_key":50000011,"orbitID":50000001,"orbitIndex":4}
)");
    write(QStringLiteral("npcCorporations.jsonl"), R"({"_key":1000001,"name":{"en":"North Fleet"}}
{"corporationID":1000002,"nameID":"Text Corp"}
)");
    write(QStringLiteral("stationOperations.jsonl"), R"({"_key":1,"operationName":{"en":"Depot"}}
)");
    write(QStringLiteral("npcStations.jsonl"),
          R"({"_key":60000001,"solarSystemID":30000001,"ownerID":1000001,"operationID":1,"orbitID":50000011}
{"_key":60000002,"solarSystemID":30000001,"ownerID":1000001,"operationID":1,"orbitID":50000011,"useOperationName":false}
{"_key":60000003,"solarSystemID":30000001,"ownerID":9,"operationID":9,"orbitID":50000011}
{"_key":60000004,"solarSystemID":30000002,"ownerID":9,"operationID":1,"orbitID":1,"useOperationName":"no"}
{"_key":60000005,"solarSystemID":39999999,"ownerID":1000002,"operationID":9,"orbitID":1}
{"_key":60000006,"solarSystemID":30000001,"ownerID":1000001,"operationID":1}
)");
    import();
    // 10000002 has no name object, and its name comes from its text nameID.
    EXPECT_EQ(rows("SELECT * FROM mapRegions ORDER BY regionID"), (Strings{"10000001|The Forge", "10000002|Domain"}));
    // A system's region is found through its constellation, so Orphan, whose constellation is
    // unknown, is left out. A missing securityStatus becomes 0.0, and solarSystemName serves as
    // the name.
    EXPECT_EQ(rows("SELECT * FROM mapSolarSystems ORDER BY systemID"),
              (Strings{"30000001|Alpha|10000001|-0.25", "30000002|Beta|10000001|0.0"}));
    // A planet is named after the system of the star its orbitID points to, followed by the Roman
    // numeral of celestialIndex. Index 0 stays 0, an unknown orbit gives ? in place of the system,
    // and planetID is accepted for _key.
    EXPECT_EQ(rows("SELECT * FROM mapPlanets ORDER BY planetID"),
              (Strings{"50000001|Alpha IV", "50000002|Alpha XIV", "50000003|Alpha 0", "50000004|? II"}));
    // A station name is the planet, then Moon and the orbitIndex, then the corporation and the
    // operation. useOperationName false drops the operation, and an unknown owner and operation
    // leave only the moon. An unknown orbit falls back to the system name, an unknown system to
    // Unknown, and a station without orbitID is left out. A text nameID names Text Corp, and
    // 60000004's non-boolean useOperationName keeps the operation.
    EXPECT_EQ(rows("SELECT * FROM staStations ORDER BY stationID"),
              (Strings{"60000001|Alpha IV - Moon 4 - North Fleet Depot|30000001",
                       "60000002|Alpha IV - Moon 4 - North Fleet|30000001", "60000003|Alpha IV - Moon 4|30000001",
                       "60000004|Beta - Depot|30000002", "60000005|Unknown - Text Corp|39999999"}));
}

TEST_F(SDEImportFixture, NoStationsFileMeansNoPlanets)
{
    write(QStringLiteral("mapPlanets.jsonl"), R"({"_key":50000001,"orbitID":40000001,"celestialIndex":4}
)");
    import();
    // No planet rows are stored without npcStations.jsonl, even though mapPlanets.jsonl exists.
    EXPECT_EQ(rows("SELECT count(*) FROM mapPlanets"), Strings{"0"});
}

TEST_F(SDEImportFixture, Schematics)
{
    write(QStringLiteral("fsd/planetSchematics.jsonl"),
          R"({"_key":65,"cycleTime":1800,"types":[{"_key":2393,"isInput":true,"quantity":40},{"typeID":2396,"isInput":true,"quantity":20},{"_key":3689,"isInput":false,"quantity":5}]}
{"id":66,"cycle_time":3600,"types":[{"_key":1,"isInput":true,"quantity":3},{"_key":2,"quantity":1},{"_key":3,"isInput":"yes","quantity":7}]}
{"schematicID":67,"types":[{"_key":1,"isInput":true,"quantity":3},{"_key":4,"quantity":2.5}]}
{"_key":68,"types":"none"}
)");
    import();
    // id, schematicID, typeID and cycle_time are read as well as the usual keys. Schematic 66's
    // output is entry 3, whose isInput is a text. Schematic 67 has no cycle time and no output and
    // gets 0 for each, and 68, whose types is a text, is left out.
    EXPECT_EQ(rows("SELECT * FROM planetSchematics ORDER BY schematicID"),
              (Strings{"65|1800|3689|5", "66|3600|3|7", "67|0|0|0"}));
    // Only entries whose isInput is true become inputs, and typeID is accepted in place of _key
    // here too.
    EXPECT_EQ(rows("SELECT * FROM planetSchematicInputs"), (Strings{"65|2393|40", "65|2396|20", "66|1|3", "67|1|3"}));

    // The first schematics file in the search order wins.
    write(QStringLiteral("schematics.jsonl"), R"({"_key":70,"types":[]}
)");
    write(QStringLiteral("planetSchematics.jsonl"), R"({"_key":71,"types":[]}
)");
    QFile::remove(databasePath());
    import();
    // The top-level planetSchematics.jsonl wins over both schematics.jsonl and
    // fsd/planetSchematics.jsonl.
    EXPECT_EQ(rows("SELECT schematicID FROM planetSchematics"), Strings{"71"});
}

TEST_F(SDEImportFixture, GeneratedArchiveImportsAndPassesTheReadinessCheck)
{
    ASSERT_TRUE(testsupport::writeSdeFiles(sourceDir(), testsupport::GeneratedSize::Tiny));
    // Builds the database through the replacing path; both the header check and the schema check
    // must pass on the result.
    staticdata::importSDEReplacing(sourceDir(), databasePath());
    EXPECT_TRUE(staticdata::hasValidSDEHeader(databasePath()));
    EXPECT_TRUE(staticdata::hasValidSDESchema(databasePath()));
    m_db = SqliteDatabase::open(databasePath(), SqliteDatabase::Mode::ReadOnly);
    const auto counts = testsupport::generatedSdeCounts(testsupport::GeneratedSize::Tiny);
    EXPECT_EQ(rows("SELECT count(*) FROM invTypes"), Strings{std::to_string(counts.types)});
    EXPECT_EQ(rows("SELECT count(*) FROM invSkillAttrs"), Strings{std::to_string(counts.skills)});
    EXPECT_EQ(rows("SELECT count(*) FROM mapSolarSystems"), Strings{std::to_string(counts.systems)});
    EXPECT_EQ(rows("SELECT count(*) FROM mapPlanets"), Strings{std::to_string(counts.planets)});
    EXPECT_EQ(rows("SELECT count(*) FROM staStations"), Strings{std::to_string(counts.stations)});
    EXPECT_EQ(rows("SELECT count(*) FROM planetSchematics"), Strings{std::to_string(counts.schematics)});
    EXPECT_EQ(rows("SELECT count(*) FROM piPinAttrs"), Strings{"35"});
}

TEST_F(SDEImportFixture, FailedReplacingImportKeepsTheOldDatabase)
{
    ASSERT_TRUE(testsupport::writeSdeFiles(sourceDir(), testsupport::GeneratedSize::Tiny));
    staticdata::importSDEReplacing(sourceDir(), databasePath());
    QFile old(databasePath());
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    // The old file's bytes, compared after each failed replacement.
    const QByteArray before = old.readAll();
    old.close();

    const auto expectKept = [&](const QString &why) {
        SCOPED_TRACE(why.toStdString());
        EXPECT_THROW(staticdata::importSDEReplacing(sourceDir(), databasePath()), staticdata::SDEError);
        QFile after(databasePath());
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), before);
        // Lists files, including hidden ones, directly in the temporary folder: only sde.sqlite
        // may be there, so no partial or temporary database is left behind.
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("sde.sqlite")});
    };
    // Too few stations: the import runs through but fails the check.
    write(QStringLiteral("npcStations.jsonl"), "");
    expectKept(QStringLiteral("incomplete import"));
    // Without this required file the import itself throws, and the old database must still be
    // kept.
    QFile::remove(QDir(sourceDir()).filePath(QStringLiteral("groups.jsonl")));
    expectKept(QStringLiteral("missing groups.jsonl"));
}

} // namespace

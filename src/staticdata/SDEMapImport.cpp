// The map, station, planet and schematic steps of the static-data import. Their
// source files are optional: a file that is missing or cannot be read leaves its
// part of the tables empty and the import goes on.
#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include <QDir>
#include <QFileInfo>

#include "common/CancelToken.h"
#include "staticdata/SDEImport.h"
#include "staticdata/SDEImportSupport.h"
#include "staticdata/SDEJson.h"

namespace staticdata {

using storage::SqliteDatabase;
using storage::SqliteStatement;
using namespace importsupport;
using sdejson::firstInteger;
using sdejson::LineParser;
using sdejson::Object;
using sdejson::optionalInteger;
using sdejson::Value;

namespace {

using NameMap = std::unordered_map<qint64, std::string>;

// Reads an optional file; a file that cannot be opened reads as no lines. A cancel
// is no reading error: it ends the import.
void readLines(const common::CancelToken *cancel, const QString &path, const std::function<void(const Object &)> &onObject)
{
    // One parser serves every line of the file, and the objects it hands out are valid only until
    // the next line is parsed, so each callback copies any text it keeps, as the name maps do with
    // std::string.
    LineParser parser;
    // Only SDEError is swallowed here, so a file that cannot be opened reads as no lines; rows
    // already inserted from earlier lines of the same file stay in the open transaction.
    try {
        forEachJSONLine(path, [&](std::string_view line) {
            // The lines come from forEachJSONLine, which guarantees sdejson::LinePadding readable
            // bytes after each one, so the parser can read in place. A line that is not valid
            // JSON, or is not an object, is skipped without notice.
            if (const auto object = parser.parseObject(line, true))
                onObject(*object);
        }, cancel);
    } catch (const SDEError &) {
    }
}

// Returns a pointer into the map, or nullptr when the id is absent. Inserting into a
// std::unordered_map does not invalidate pointers to its elements, so later insertions leave a
// held pointer usable.
const std::string *find(const NameMap &map, qint64 id)
{
    const auto it = map.find(id);
    return it == map.end() ? nullptr : &it->second;
}

} // namespace

// Numbers outside 1 to 3999 come back as decimal text, for example 0 as "0", -3 as "-3" and 4000
// as "4000".
std::string romanNumeral(qint64 value)
{
    if (value < 1 || value > 3999)
        return std::to_string(value);
    // The subtractive pairs sit between the plain symbols, so a greedy walk from the largest
    // amount yields the standard form. For 1994: M leaves 994, CM leaves 94, XC leaves 4, IV
    // leaves 0, giving "MCMXCIV".
    static constexpr std::array<std::pair<qint64, const char *>, 13> Symbols{{{1000, "M"},
                                                                               {900, "CM"},
                                                                               {500, "D"},
                                                                               {400, "CD"},
                                                                               {100, "C"},
                                                                               {90, "XC"},
                                                                               {50, "L"},
                                                                               {40, "XL"},
                                                                               {10, "X"},
                                                                               {9, "IX"},
                                                                               {5, "V"},
                                                                               {4, "IV"},
                                                                               {1, "I"}}};
    std::string text;
    for (const auto &[amount, symbol] : Symbols) {
        while (value >= amount) {
            text += symbol;
            value -= amount;
        }
    }
    return text;
}

// Constellations are read first because solar-system lines name a constellation rather than a
// region. Regions and systems are each written in their own transaction and commit.
void importMap(const QString &extractDir, SqliteDatabase &db, const common::CancelToken *cancel)
{
    const QDir dir(extractDir);
    std::unordered_map<qint64, qint64> regionByConstellation;
    // Only the constellation-to-region pairs are kept. optionalInteger truncates a non-whole
    // number toward zero, so 20000001.7 keys as 20000001.
    readLines(cancel, dir.filePath(QStringLiteral("mapConstellations.jsonl")), [&](const Object &line) {
        const auto constellation = optionalInteger(line, "_key");
        const auto region = optionalInteger(line, "regionID");
        if (constellation && region)
            regionByConstellation[*constellation] = *region;
    });

    // If prepare yields nothing, the transaction is still begun and committed empty, so the table
    // stays empty and no error is raised.
    auto regions = db.prepare("INSERT OR IGNORE INTO mapRegions VALUES (?,?)");
    db.begin();
    if (regions) {
        readLines(cancel, dir.filePath(QStringLiteral("mapRegions.jsonl")), [&](const Object &line) {
            const auto id = optionalInteger(line, "_key");
            // "nameID" is tried before "name". displayName accepts a plain text, or a language
            // object whose values are all texts, taking its "en" entry or else its first entry.
            auto name = sdejson::displayName(line, "nameID");
            if (!name)
                name = sdejson::displayName(line, "name");
            // A line missing either value is dropped. For a repeated _key, INSERT OR IGNORE keeps
            // the first row.
            if (!id || !name)
                return;
            bindInt(*regions, 1, *id);
            bindText(*regions, 2, *name);
            insertRow(*regions);
        });
    }
    commitOrThrow(db, QStringLiteral("mapRegions.jsonl"));

    auto systems = db.prepare("INSERT OR IGNORE INTO mapSolarSystems VALUES (?,?,?,?)");
    db.begin();
    if (systems) {
        readLines(cancel, dir.filePath(QStringLiteral("mapSolarSystems.jsonl")), [&](const Object &line) {
            const auto id = optionalInteger(line, "_key");
            const auto constellation = optionalInteger(line, "constellationID");
            if (!id || !constellation)
                return;
            // A system whose constellation has no known region is left out altogether, not stored
            // with an empty region.
            const auto region = regionByConstellation.find(*constellation);
            if (region == regionByConstellation.end())
                return;
            auto name = sdejson::displayName(line, "solarSystemName");
            if (!name)
                name = sdejson::displayName(line, "nameID");
            if (!name)
                name = sdejson::displayName(line, "name");
            if (!name)
                return;
            // An absent or non-numeric securityStatus, such as a string, is stored as 0.0.
            const auto security = line["securityStatus"];
            bindInt(*systems, 1, *id);
            bindText(*systems, 2, *name);
            bindInt(*systems, 3, region->second);
            bindReal(*systems, 4, security ? security->number().value_or(0.0) : 0.0);
            insertRow(*systems);
        });
    }
    commitOrThrow(db, QStringLiteral("mapSolarSystems.jsonl"));
}

// Station names are built from star, planet and moon names. Without npcStations.jsonl the step
// returns before anything is read, so mapPlanets also stays empty.
void importStationsAndPlanets(const QString &extractDir, SqliteDatabase &db, const common::CancelToken *cancel)
{
    const QDir dir(extractDir);
    const QString stationsFile = dir.filePath(QStringLiteral("npcStations.jsonl"));
    if (!QFileInfo::exists(stationsFile))
        return;

    // System names are read back from the mapSolarSystems table, so importMap must already have
    // run on this connection. If it has not, planets get "?" names and stations fall back to
    // "Unknown".
    NameMap systemNames;
    // These reserve counts are only capacity hints. Larger files still load in full.
    systemNames.reserve(8500);
    if (auto query = db.prepare("SELECT systemID, systemName FROM mapSolarSystems")) {
        while (query->step() == SqliteStatement::Step::Row)
            systemNames[query->int64(0)] = query->text(1).toStdString();
    }

    NameMap corporationNames;
    corporationNames.reserve(500);
    // englishName returns nothing for a "name" object without a text "en" entry, and then "nameID"
    // is tried instead.
    readLines(cancel, dir.filePath(QStringLiteral("npcCorporations.jsonl")), [&](const Object &line) {
        const auto id = firstInteger(line, {"_key", "corporationID"});
        auto name = sdejson::englishName(line, "name");
        if (!name)
            name = sdejson::englishName(line, "nameID");
        if (id && name)
            corporationNames[*id] = std::string(*name);
    });

    NameMap operationNames;
    operationNames.reserve(128);
    readLines(cancel, dir.filePath(QStringLiteral("stationOperations.jsonl")), [&](const Object &line) {
        const auto id = firstInteger(line, {"_key", "operationID"});
        const auto name = sdejson::englishName(line, "operationName");
        if (id && name)
            operationNames[*id] = std::string(*name);
    });

    // Maps star, planet and moon ids to display names. A star takes its system's name, so a planet
    // orbiting it is named like "Jita IV".
    NameMap celestialNames;
    celestialNames.reserve(200000);
    readLines(cancel, dir.filePath(QStringLiteral("mapStars.jsonl")), [&](const Object &line) {
        const auto star = firstInteger(line, {"_key", "starID"});
        const auto system = firstInteger(line, {"solarSystemID"});
        if (!star || !system)
            return;
        if (const std::string *name = find(systemNames, *system))
            celestialNames[*star] = *name;
    });

    // Falls back to "?" for an unknown orbit. The fallback is static, so the returned reference
    // stays valid after the call.
    const auto orbitName = [&](qint64 orbitID) -> const std::string & {
        static const std::string unknown("?");
        const std::string *name = find(celestialNames, orbitID);
        return name ? *name : unknown;
    };

    auto planets = db.prepare("INSERT OR IGNORE INTO mapPlanets VALUES (?,?)");
    db.begin();
    if (planets) {
        readLines(cancel, dir.filePath(QStringLiteral("mapPlanets.jsonl")), [&](const Object &line) {
            const auto planet = firstInteger(line, {"_key", "planetID"});
            const auto orbit = firstInteger(line, {"orbitID"});
            const auto index = firstInteger(line, {"celestialIndex"});
            if (!planet || !orbit || !index)
                return;
            // For an orbit whose star is in system "Jita" and celestialIndex 4, the name is "Jita
            // IV". An index of 0 gives "Jita 0".
            std::string name = orbitName(*orbit) + ' ' + romanNumeral(*index);
            bindInt(*planets, 1, *planet);
            bindText(*planets, 2, name);
            insertRow(*planets);
            // The name is recorded only after binding, because bindText copies the bytes
            // (SQLITE_TRANSIENT). Recording it lets moons orbiting this planet build on its name.
            celestialNames[*planet] = std::move(name);
        });
    }
    commitOrThrow(db, QStringLiteral("mapPlanets.jsonl"));

    // Moons fill only the name map, not any table. They are read after planets so that orbitName
    // finds planet names, as in "Jita IV - Moon 4"; a moon orbiting an unknown body becomes "? -
    // Moon 4".
    readLines(cancel, dir.filePath(QStringLiteral("mapMoons.jsonl")), [&](const Object &line) {
        const auto moon = firstInteger(line, {"_key", "moonID"});
        const auto orbit = firstInteger(line, {"orbitID"});
        const auto index = firstInteger(line, {"orbitIndex"});
        if (moon && orbit && index)
            celestialNames[*moon] = orbitName(*orbit) + " - Moon " + std::to_string(*index);
    });

    auto stations = db.prepare("INSERT OR IGNORE INTO staStations VALUES (?,?,?)");
    db.begin();
    if (stations) {
        // Declared outside the callback so its capacity carries over from one station to the next.
        std::string name;
        readLines(cancel, stationsFile, [&](const Object &line) {
            const auto station = firstInteger(line, {"_key", "stationID"});
            const auto system = firstInteger(line, {"solarSystemID"});
            const auto owner = firstInteger(line, {"ownerID"});
            const auto operation = firstInteger(line, {"operationID"});
            const auto orbit = firstInteger(line, {"orbitID"});
            if (!station || !system || !owner || !operation || !orbit)
                return;
            const auto useOperationValue = line["useOperationName"];
            const bool useOperation =
                !useOperationValue || useOperationValue->boolean().value_or(true); // only an explicit false drops it

            // The location is the orbited body's name if known, else the system's name, else
            // "Unknown".
            const std::string *location = find(celestialNames, *orbit);
            if (!location)
                location = find(systemNames, *system);
            static const std::string unknown("Unknown");
            name = location ? *location : unknown;

            // With location "Jita IV - Moon 4", owner "Caldari Navy" and operation "Assembly
            // Plant", the result is "Jita IV - Moon 4 - Caldari Navy Assembly Plant". If neither
            // the owner nor the operation is known, the location stands alone.
            std::string suffix;
            if (const std::string *corporation = find(corporationNames, *owner))
                suffix = *corporation;
            if (useOperation) {
                if (const std::string *operationName = find(operationNames, *operation)) {
                    if (!suffix.empty())
                        suffix += ' ';
                    suffix += *operationName;
                }
            }
            if (!suffix.empty())
                name += " - " + suffix;
            bindInt(*stations, 1, *station);
            bindText(*stations, 2, name);
            bindInt(*stations, 3, *system);
            insertRow(*stations);
        });
    }
    commitOrThrow(db, QStringLiteral("npcStations.jsonl"));
}

// The candidates are checked in list order and the first existing path wins. If none exists, no
// transaction is started.
void importPlanetSchematics(const QString &extractDir, SqliteDatabase &db, const common::CancelToken *cancel)
{
    const QDir dir(extractDir);
    QString file;
    for (const char *candidate :
         {"planetSchematics.jsonl", "planet/planetSchematics.jsonl", "schematics.jsonl", "fsd/planetSchematics.jsonl"}) {
        if (QFileInfo::exists(dir.filePath(QLatin1String(candidate)))) {
            file = dir.filePath(QLatin1String(candidate));
            break;
        }
    }
    if (file.isEmpty())
        return;

    auto schematics = db.prepare("INSERT OR IGNORE INTO planetSchematics VALUES (?,?,?,?)");
    auto inputs = db.prepare("INSERT OR IGNORE INTO planetSchematicInputs VALUES (?,?,?)");
    db.begin();
    if (schematics && inputs) {
        struct Quantity
        {
            qint64 typeID;
            qint64 quantity;
        };
        // Reused for every line and cleared per schematic, so the vector's capacity carries over.
        std::vector<Quantity> inputList;
        readLines(cancel, file, [&](const Object &line) {
            const auto id = firstInteger(line, {"_key", "schematicID", "id"});
            if (!id)
                return;
            const auto typesValue = line["types"];
            const auto types = typesValue ? typesValue->array() : std::nullopt;
            if (!types)
                return;
            // A line whose types array holds any non-object is skipped as a whole. This first pass
            // is what lets the second pass dereference entry.object() without a check.
            bool allObjects = true;
            types->forEach([&](const Value &entry) {
                allObjects = entry.object().has_value();
                return allObjects;
            });
            if (!allObjects)
                return;
            // A missing cycle time is stored as 0, and a non-whole one is truncated toward zero.
            const qint64 cycleTime = firstInteger(line, {"cycleTime", "cycle_time"}).value_or(0);

            inputList.clear();
            // The output stays {0, 0} when no entry counts as output. When several entries do, the
            // last one wins.
            Quantity output{0, 0};
            types->forEach([&](const Value &entry) {
                const Object type = *entry.object();
                const auto typeID = firstInteger(type, {"_key", "typeID"});
                const auto quantityValue = type["quantity"];
                // The quantity must be a whole number, so 2.5 or "2" drops the entry. typeID, read
                // through firstInteger, is truncated instead.
                const auto quantity = quantityValue ? quantityValue->integer() : std::nullopt;
                if (!typeID || !quantity)
                    return true;
                const auto isInput = type["isInput"];
                // Only a boolean true marks an input. An absent isInput, false, or a non-boolean
                // such as the string "true" makes the entry the output.
                if (isInput && isInput->boolean() == true)
                    inputList.push_back({*typeID, *quantity});
                else
                    output = {*typeID, *quantity};
                return true;
            });
            // The schematic row is written even when no output entry was found, which stores
            // typeID 0 and quantity 0.
            bindInt(*schematics, 1, *id);
            bindInt(*schematics, 2, cycleTime);
            bindInt(*schematics, 3, output.typeID);
            bindInt(*schematics, 4, output.quantity);
            insertRow(*schematics);
            for (const Quantity &input : inputList) {
                bindInt(*inputs, 1, *id);
                bindInt(*inputs, 2, input.typeID);
                bindInt(*inputs, 3, input.quantity);
                insertRow(*inputs);
            }
        });
    }
    // The error message names only the file's name, not the folder it was found in.
    commitOrThrow(db, QFileInfo(file).fileName());
}

} // namespace staticdata

/*
 * Builds a synthetic static-data export of JSON-lines files and a price-aggregate CSV from fixed
 * seeds and counted loops, at the Tiny or RealSize volumes that scaleOf picks. writeSdeFiles fills
 * one string per file, writes it and clears it. Every number comes from a single Random, so each
 * file's values depend on all the draws made before it, and reordering any call changes everything
 * written after it. Cross-references are derived by modulo arithmetic rather than stored, so a
 * system, moon or station always names an ID that an earlier file produced. writeSdeArchive and
 * sdeArchiveBytes wrap the same files in a ZIP, and priceAggregateGzip wraps the CSV in gzip.
 */
#include "support/StaticDataGenerator.h"

#include <cstdio>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <zip.h>

#include "support/StaticDataFiles.h"

namespace testsupport {

namespace {

// splitmix64: tiny, fast and the same on every machine.
class Random
{
public:
    explicit Random(quint64 seed) : m_state(seed) {}
    quint64 next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Maps a draw to 0..bound-1 by remainder, so bound must be positive.
    int below(int bound) { return static_cast<int>(next() % static_cast<quint64>(bound)); }
    // Keeps the top 53 bits and divides by 2 to the 53rd, giving a double in [0, 1) in which every
    // value is exactly representable.
    double unit() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }

private:
    quint64 m_state;
};

// counts holds the published GeneratedSdeCounts; the other fields size files whose counts
// generatedSdeCounts does not report.
struct Scale
{
    GeneratedSdeCounts counts;
    int constellations;
    int corporations;
    int operations;
    int materialTypes;
    int descriptionWords;
};

// Any size other than Tiny gets the RealSize volumes.
Scale scaleOf(GeneratedSize size)
{
    Scale scale{};
    // The braced counts follow the field order of GeneratedSdeCounts: groups, types, skills,
    // regions, systems, planets, moons, stations, schematics.
    if (size == GeneratedSize::Tiny) {
        // 1,000 stations: the readiness check asks for at least that many.
        scale.counts = {12, 200, 20, 3, 30, 90, 180, 1000, 6};
        scale.constellations = 6;
        scale.corporations = 10;
        scale.operations = 5;
        scale.materialTypes = 20;
        scale.descriptionWords = 6;
    } else {
        scale.counts = {1500, 50000, 500, 100, 8000, 70000, 350000, 5000, 70};
        scale.constellations = 1100;
        scale.corporations = 500;
        scale.operations = 40;
        scale.materialTypes = 6000;
        scale.descriptionWords = 40;
    }
    return scale;
}

// Names are written in these eight languages, in this order, and only "en" carries the bare
// English name.
const char *const Languages[] = {"de", "en", "es", "fr", "ja", "ko", "ru", "zh"};
const char *const Words[] = {"stellar", "drone", "cargo", "shield", "armor", "hull", "warp", "core",
                             "plasma", "ion", "void", "crystal", "nebula", "frigate", "cruiser", "ore"};
const char *const PinPhrases[] = {"Command Center", "Extractor Control Unit", "Storage Facility", "Launchpad",
                                  "Basic Industry Facility", "Advanced Production Plant", "Spaceport"};

// Category of the special groups; the rest are plain item groups.
constexpr int SkillGroup = 1;
constexpr int ImplantGroup = 2;
constexpr int ShipGroup = 3;
constexpr int BlueprintGroup = 4;
constexpr int PinGroup = 5;

// Category ID written for each group: groups 1 to 5 each get their own category, and every other
// group shares 4.
int categoryOfGroup(int group)
{
    switch (group) {
    case SkillGroup:
        return 16;
    case ImplantGroup:
        return 20;
    case ShipGroup:
        return 6;
    case BlueprintGroup:
        return 9;
    case PinGroup:
        return 41;
    default:
        return 4;
    }
}

// snprintf returns the length it would have written even when it cut the text, so the copy is
// clamped to the 511 characters the buffer holds; each call must format a piece shorter than that.
void appendf(std::string &out, const char *format, auto... values)
{
    char buffer[512];
    const int n = std::snprintf(buffer, sizeof buffer, format, values...);
    out.append(buffer, static_cast<std::size_t>(std::min<int>(n, sizeof buffer - 1)));
}

// Writes a JSON object that maps each language to a name; for "Group 3" it gives {"de":"de Group
// 3","en":"Group 3","es":"es Group 3",...}, so each translation is distinct yet traceable to the
// English one.
void appendNames(std::string &out, const std::string &english)
{
    out += "{";
    bool first = true;
    for (const char *language : Languages) {
        if (!first)
            out += ",";
        first = false;
        out += "\"";
        out += language;
        out += "\":\"";
        if (std::string_view(language) != "en")
            out += std::string(language) + " ";
        out += english;
        out += "\"";
    }
    out += "}";
}

// Writes only "en" and "de", each with `words` words drawn independently from the sixteen in
// Words, so the two texts differ; each call consumes 2 × words draws.
void appendDescription(std::string &out, Random &random, int words)
{
    out += "{\"en\":\"";
    for (int i = 0; i < words; ++i) {
        if (i)
            out += ' ';
        out += Words[random.below(16)];
    }
    out += "\",\"de\":\"";
    for (int i = 0; i < words; ++i) {
        if (i)
            out += ' ';
        out += Words[random.below(16)];
    }
    out += "\"}";
}

// True only when the file opened and every byte was written; an existing file is replaced.
bool writeFile(const QDir &dir, const char *name, const std::string &content)
{
    QFile file(dir.filePath(QLatin1String(name)));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(content.data(), static_cast<qint64>(content.size())) == static_cast<qint64>(content.size());
}

// Type IDs are handed out in consecutive blocks: skills, implants, ships, blueprints and 35 pin
// types, then plain types. With Tiny (200 types, 20 skills) the blocks are 1–20, 21–30, 31–40,
// 41–65 (types / 8 = 25) and 66–100. Types 101–200 fall into groups 6 + type % 7, that is 6 to 12,
// within the 12 groups. The minimum of 10 keeps each special block non-empty at small sizes.
int groupOfType(int type, const Scale &scale)
{
    const GeneratedSdeCounts &c = scale.counts;
    const int implants = std::max(10, c.types / 200);
    const int ships = std::max(10, c.types / 100);
    const int blueprints = std::max(10, c.types / 8);
    // Seven pin phrases times five, so in typeName each phrase is used by five pin types.
    const int pins = 7 * 5;
    int index = type - 1;
    if (index < c.skills)
        return SkillGroup;
    index -= c.skills;
    if (index < implants)
        return ImplantGroup;
    index -= implants;
    if (index < ships)
        return ShipGroup;
    index -= ships;
    if (index < blueprints)
        return BlueprintGroup;
    index -= blueprints;
    if (index < pins)
        return PinGroup;
    // The remainder over groups − 5 keeps plain types inside groups 6..groups, and max(1, …)
    // avoids a zero divisor when there are five groups or fewer.
    return 6 + (type % std::max(1, c.groups - 5));
}

// A pin type's name combines a word and a phrase chosen by its type ID, so pin names repeat across
// types; skills and every other type carry their ID in the name.
std::string typeName(int type, int group)
{
    if (group == PinGroup)
        return std::string(Words[type % 16]) + " " + PinPhrases[type % 7];
    if (group == SkillGroup)
        return "Skill " + std::to_string(type);
    return "Item " + std::to_string(type);
}

} // namespace

// Reports exactly the counts that writeSdeFiles uses for that size.
GeneratedSdeCounts generatedSdeCounts(GeneratedSize size)
{
    return scaleOf(size).counts;
}

bool writeSdeFiles(const QString &path, GeneratedSize size)
{
    const Scale scale = scaleOf(size);
    const GeneratedSdeCounts &c = scale.counts;
    const QDir dir(path);
    // A fixed seed, so repeated runs write the same files.
    Random random(20261212);
    std::string out;

    // Group IDs run 1..groups, and every 13th group is unpublished.
    for (int group = 1; group <= c.groups; ++group) {
        appendf(out, "{\"_key\":%d,\"anchorable\":false,\"categoryID\":%d,\"name\":", group, categoryOfGroup(group));
        appendNames(out, "Group " + std::to_string(group));
        appendf(out, ",\"published\":%s,\"useBasePrice\":true}\n", group % 13 ? "true" : "false");
    }
    if (!writeFile(dir, "groups.jsonl", out))
        return false;

    out.clear();
    // Every 50th type has a portion size of 100, and every 17th type is unpublished.
    for (int type = 1; type <= c.types; ++type) {
        const int group = groupOfType(type, scale);
        appendf(out, "{\"_key\":%d,\"basePrice\":%.2f,\"description\":", type, random.unit() * 1e6);
        appendDescription(out, random, scale.descriptionWords);
        appendf(out, ",\"groupID\":%d,\"iconID\":%d,\"marketGroupID\":%d,\"mass\":%.1f,\"name\":", group,
                random.below(20000), random.below(3000), random.unit() * 1e7);
        appendNames(out, typeName(type, group));
        appendf(out, ",\"portionSize\":%d,\"published\":%s,\"radius\":%.1f,\"volume\":%.2f}\n",
                type % 50 == 0 ? 100 : 1, type % 17 ? "true" : "false", random.unit() * 500, random.unit() * 1000);
    }
    if (!writeFile(dir, "types.jsonl", out))
        return false;

    out.clear();
    // A second pass over the same type IDs; groupOfType is recomputed because it depends only on
    // the ID.
    for (int type = 1; type <= c.types; ++type) {
        const int group = groupOfType(type, scale);
        appendf(out, "{\"_key\":%d,\"dogmaAttributes\":[", type);
        bool first = true;
        const auto attribute = [&](int id, double value) {
            appendf(out, "%s{\"attributeID\":%d,\"value\":%.1f}", first ? "" : ",", id, value);
            first = false;
        };
        // Each type gets 8 to 31 attributes with random IDs in 300..2299, followed by the fixed-ID
        // attributes of its group.
        const int plain = 8 + random.below(24);
        for (int i = 0; i < plain; ++i)
            attribute(300 + random.below(2000), random.unit() * 1000);
        if (group == SkillGroup) {
            attribute(180, 164 + type % 5);
            attribute(181, 164 + (type + 1) % 5);
            attribute(275, 1 + type % 8);
            // Type 1 has no earlier type, and the remainder by type − 1 would divide by zero, so
            // it gets neither attribute. The value 1 + (type * 7) % (type − 1) lies in 1..type−1,
            // so it is an earlier ID and therefore a skill; for type 5 it is 1 + 35 % 4 = 4.
            if (type > 1) {
                attribute(182, 1 + (type * 7) % (type - 1));
                attribute(277, 1 + type % 5);
            }
        } else if (group == ImplantGroup) {
            // Implants get one attribute whose ID lies in 175..179, chosen by type % 5.
            attribute(175 + type % 5, 1 + type % 4);
            attribute(331, type % 10);
        } else if (group == PinGroup) {
            attribute(49, 100 + type);
            attribute(15, 200 + type);
        } else if (type % 3 == 0) {
            // Every third plain type carries attribute 182 with a value in 1..skills, which is a
            // skill's type ID, and attribute 277 with a value in 1..5.
            attribute(182, 1 + type % std::max(1, c.skills));
            attribute(277, 1 + type % 5);
        }
        out += "],\"dogmaEffects\":[{\"effectID\":11,\"isDefault\":false},{\"effectID\":16,\"isDefault\":false}]}\n";
    }
    if (!writeFile(dir, "typeDogma.jsonl", out))
        return false;

    out.clear();
    // Only the first materialTypes type IDs get a materials entry; each entry lists 1 to 4
    // materials with IDs 34, 35, … in order.
    for (int type = 1; type <= scale.materialTypes; ++type) {
        appendf(out, "{\"_key\":%d,\"materials\":[", type);
        const int count = 1 + random.below(4);
        for (int i = 0; i < count; ++i)
            appendf(out, "%s{\"materialTypeID\":%d,\"quantity\":%d}", i ? "," : "", 34 + i, 1 + random.below(500));
        out += "]}\n";
    }
    if (!writeFile(dir, "typeMaterials.jsonl", out))
        return false;

    // The map: IDs follow the game's numbering ranges.
    out.clear();
    // Each ID is a base plus the zero-based index: regions start at 10000001, constellations at
    // 20000001, systems at 30000001 and stars at 40000001. The lists of child IDs are left empty.
    for (int region = 0; region < c.regions; ++region) {
        appendf(out, "{\"_key\":%d,\"constellationIDs\":[],\"name\":", 10000001 + region);
        appendNames(out, "Region " + std::to_string(region + 1));
        appendf(out, ",\"position\":{\"x\":%.1f,\"y\":%.1f,\"z\":%.1f}}\n", random.unit() * 1e17, random.unit() * 1e16,
                random.unit() * 1e17);
    }
    if (!writeFile(dir, "mapRegions.jsonl", out))
        return false;

    out.clear();
    for (int constellation = 0; constellation < scale.constellations; ++constellation) {
        appendf(out, "{\"_key\":%d,\"name\":", 20000001 + constellation);
        appendNames(out, "Constellation " + std::to_string(constellation + 1));
        // Constellations go round-robin over regions; with Tiny's 6 constellations and 3 regions,
        // index 3 lands in region 10000001.
        appendf(out, ",\"regionID\":%d,\"solarSystemIDs\":[]}\n", 10000001 + constellation % c.regions);
    }
    if (!writeFile(dir, "mapConstellations.jsonl", out))
        return false;

    out.clear();
    for (int system = 0; system < c.systems; ++system) {
        appendf(out, "{\"_key\":%d,\"border\":false,\"constellationID\":%d,\"name\":", 30000001 + system,
                20000001 + system % scale.constellations);
        appendNames(out, "System " + std::to_string(system + 1));
        appendf(out,
                ",\"position\":{\"x\":%.1f,\"y\":%.1f,\"z\":%.1f},\"securityClass\":\"B\",\"securityStatus\":%.4f,"
                "\"starID\":%d}\n",
                random.unit() * 1e17, random.unit() * 1e16, random.unit() * 1e17, random.unit() * 2 - 1,
                40000001 + system);
    }
    if (!writeFile(dir, "mapSolarSystems.jsonl", out))
        return false;

    out.clear();
    // Star s gets ID 40000001 + s and points back at system 30000001 + s, which matches that
    // system's starID.
    for (int system = 0; system < c.systems; ++system)
        appendf(out, "{\"_key\":%d,\"radius\":%.1f,\"solarSystemID\":%d,\"typeID\":%d}\n", 40000001 + system,
                random.unit() * 1e9, 30000001 + system, 3800 + system % 20);
    if (!writeFile(dir, "mapStars.jsonl", out))
        return false;

    // Planets and moons: planet p orbits the star of system p % systems; moons
    // orbit planets in turn. Their IDs share one range, as in the game.
    out.clear();
    std::vector<int> planetIDs;
    planetIDs.reserve(static_cast<std::size_t>(c.planets));
    // celestial keeps counting through the moon loop, so moon IDs follow straight on from the last
    // planet ID.
    int celestial = 50000001;
    for (int planet = 0; planet < c.planets; ++planet) {
        // Planets cycle through the systems, so celestialIndex counts the rounds; with Tiny's 30
        // systems, planet index 30 is the second planet of the first system.
        const int system = planet % c.systems;
        const int id = celestial++;
        planetIDs.push_back(id);
        appendf(out,
                "{\"_key\":%d,\"celestialIndex\":%d,\"orbitID\":%d,\"position\":{\"x\":%.1f,\"y\":%.1f,\"z\":%.1f},"
                "\"radius\":%.1f,\"solarSystemID\":%d,\"statistics\":{\"density\":%.3f,\"eccentricity\":%.5f,"
                "\"escapeVelocity\":%.1f,\"locked\":false,\"massDust\":%.1f,\"orbitPeriod\":%.1f,\"pressure\":%.2f,"
                "\"surfaceGravity\":%.2f,\"temperature\":%.1f},\"typeID\":%d}\n",
                id, 1 + planet / c.systems, 40000001 + system, random.unit() * 1e12, random.unit() * 1e10,
                random.unit() * 1e12, random.unit() * 1e7, 30000001 + system, random.unit() * 5000, random.unit(),
                random.unit() * 20000, random.unit() * 1e24, random.unit() * 1e8, random.unit() * 100,
                random.unit() * 20, random.unit() * 1000, 11 + planet % 8);
    }
    if (!writeFile(dir, "mapPlanets.jsonl", out))
        return false;

    out.clear();
    std::vector<int> moonIDs;
    moonIDs.reserve(static_cast<std::size_t>(c.moons));
    for (int moon = 0; moon < c.moons; ++moon) {
        // Moons cycle through the planets in the same way, and solarSystemID is recomputed from
        // the planet's index, so it matches the system of the planet the moon orbits.
        const int planet = moon % c.planets;
        const int id = celestial++;
        moonIDs.push_back(id);
        appendf(out,
                "{\"_key\":%d,\"orbitID\":%d,\"orbitIndex\":%d,\"position\":{\"x\":%.1f,\"y\":%.1f,\"z\":%.1f},"
                "\"radius\":%.1f,\"solarSystemID\":%d,\"statistics\":{\"density\":%.3f,\"eccentricity\":%.5f,"
                "\"escapeVelocity\":%.1f,\"locked\":true,\"massDust\":%.1f,\"orbitPeriod\":%.1f,\"orbitRadius\":%.1f,"
                "\"surfaceGravity\":%.2f,\"temperature\":%.1f},\"typeID\":14}\n",
                id, planetIDs[static_cast<std::size_t>(planet)], 1 + moon / c.planets, random.unit() * 1e12,
                random.unit() * 1e10, random.unit() * 1e12, random.unit() * 1e6, 30000001 + planet % c.systems,
                random.unit() * 5000, random.unit(), random.unit() * 2000, random.unit() * 1e22, random.unit() * 1e6,
                random.unit() * 1e9, random.unit() * 5, random.unit() * 500);
    }
    if (!writeFile(dir, "mapMoons.jsonl", out))
        return false;

    out.clear();
    for (int corporation = 0; corporation < scale.corporations; ++corporation) {
        appendf(out, "{\"_key\":%d,\"description\":", 1000001 + corporation);
        appendDescription(out, random, scale.descriptionWords);
        out += ",\"name\":";
        appendNames(out, "Corporation " + std::to_string(corporation + 1));
        // The ticker uses the zero-based index while the name counts from 1, so "Corporation 1"
        // has ticker "C0".
        appendf(out, ",\"tickerName\":\"C%d\"}\n", corporation);
    }
    if (!writeFile(dir, "npcCorporations.jsonl", out))
        return false;

    out.clear();
    for (int operation = 0; operation < scale.operations; ++operation) {
        appendf(out, "{\"_key\":%d,\"activityID\":1,\"operationName\":", 1 + operation);
        appendNames(out, "Operation " + std::to_string(operation + 1));
        out += ",\"services\":[5,16,32]}\n";
    }
    if (!writeFile(dir, "stationOperations.jsonl", out))
        return false;

    out.clear();
    for (int station = 0; station < c.stations; ++station) {
        // A station orbits moon station % moons and names that moon's system through the same
        // chain, planet % systems. Operation and owner cycle through the operations and
        // corporations. With Tiny's 1,000 stations and 180 moons, each moon carries five or six
        // stations. Every fourth station, starting with the first, has useOperationName false.
        const int moon = station % c.moons;
        appendf(out,
                "{\"_key\":%d,\"operationID\":%d,\"orbitID\":%d,\"ownerID\":%d,\"position\":{\"x\":%.1f,\"y\":%.1f,"
                "\"z\":%.1f},\"reprocessingEfficiency\":0.5,\"solarSystemID\":%d,\"typeID\":1529,"
                "\"useOperationName\":%s}\n",
                60000001 + station, 1 + station % scale.operations, moonIDs[static_cast<std::size_t>(moon)],
                1000001 + station % scale.corporations, random.unit() * 1e12, random.unit() * 1e10,
                random.unit() * 1e12, 30000001 + (moon % c.planets) % c.systems, station % 4 ? "true" : "false");
    }
    if (!writeFile(dir, "npcStations.jsonl", out))
        return false;

    out.clear();
    for (int schematic = 0; schematic < c.schematics; ++schematic) {
        // Schematic IDs start at 65, and every third one, starting with the first, cycles in 1800
        // instead of 3600. Each has two inputs and one output, whose type keys are 2000, 2100 and
        // 2200 plus its index.
        appendf(out, "{\"_key\":%d,\"cycleTime\":%d,\"name\":", 65 + schematic, schematic % 3 ? 3600 : 1800);
        appendNames(out, "Schematic " + std::to_string(schematic + 1));
        appendf(out, ",\"pins\":[2469,2470],\"types\":[{\"_key\":%d,\"isInput\":true,\"quantity\":40},"
                     "{\"_key\":%d,\"isInput\":true,\"quantity\":40},{\"_key\":%d,\"isInput\":false,\"quantity\":5}]}\n",
                2000 + schematic, 2100 + schematic, 2200 + schematic);
    }
    // The last write's result is returned here; any earlier failure has already returned false and
    // left the files written so far in place.
    return writeFile(dir, "planetSchematics.jsonl", out);
}

// Writes the files into a temporary folder, then adds each one to a new or truncated archive,
// sorted by name and stored under its bare file name in UTF-8.
bool writeSdeArchive(const QString &zipPath, GeneratedSize size)
{
    QTemporaryDir files;
    if (!files.isValid() || !writeSdeFiles(files.path(), size))
        return false;
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    const QStringList names = QDir(files.path()).entryList(QDir::Files, QDir::Name);
    for (const QString &name : names) {
        const QByteArray source = QFile::encodeName(QDir(files.path()).filePath(name));
        zip_source_t *data = zip_source_file(archive, source.constData(), 0, -1);
        if (!data || zip_file_add(archive, name.toUtf8().constData(), data, ZIP_FL_ENC_UTF_8) < 0) {
            // zip_file_add leaves a source it refused to the caller, so it is freed here;
            // zip_discard then closes the archive without writing it.
            if (data)
                zip_source_free(data);
            zip_discard(archive);
            return false;
        }
    }
    // zip_source_file reads the files at close time, so the folder must still exist.
    return zip_close(archive) == 0;
}

// The archive lives in its own temporary folder, which is deleted on return, so only the bytes
// remain. Any failure yields an empty array, which serveStaticData treats as an error.
QByteArray sdeArchiveBytes(GeneratedSize size)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sde.zip"));
    if (!dir.isValid() || !writeSdeArchive(path, size))
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A single JSON line with a fixed release date; only buildNumber varies.
QByteArray sdeManifest(int buildNumber)
{
    return QByteArray("{\"_key\":\"sde\",\"buildNumber\":") + QByteArray::number(buildNumber)
        + ",\"releaseDate\":\"2026-12-10T11:00:00Z\"}\n";
}

QByteArray priceAggregateCsv(GeneratedSize size)
{
    // The five imported regions first, then regions, systems and stations the
    // import skips. 40 keys x 12,500 types x 2 sides = 1,000,000 rows.
    std::vector<qint64> keys{10000002, 10000043, 10000032, 10000030, 10000042};
    // Adds the skipped region IDs 10000045 to 10000074.
    for (int i = 0; i < 30; ++i)
        keys.push_back(10000001 + 44 + i);
    for (qint64 extra : {30000142LL, 30002187LL, 60003760LL, 60008494LL, 60011866LL})
        keys.push_back(extra);
    const int types = size == GeneratedSize::Tiny ? 20 : 12500;
    // Tiny keeps the first eight keys, the five imported regions and three skipped ones, for 8 ×
    // 20 × 2 = 320 rows.
    if (size == GeneratedSize::Tiny)
        keys.resize(8);

    Random random(42);
    std::string out = "what,weightedaverage,maxval,minval,stddev,median,volume,numorders,fivepercent,orderSet\n";
    // Reserves about 110 bytes a row up front to avoid repeated growth of the million-row text.
    out.reserve(static_cast<std::size_t>(keys.size()) * static_cast<std::size_t>(types) * 2 * 110);
    for (const qint64 key : keys) {
        for (int type = 1; type <= types; ++type) {
            // Both sides of a type share one base price, and each price statistic is a fixed
            // multiple of it (max 1.2×, min 0.8×, median 1.01×), so the values stay consistent
            // with each other. Only volume, order count and orderSet are drawn per side.
            const double base = 1 + random.unit() * 100000;
            for (const char *side : {"true", "false"}) {
                // The `what` column packs location, type and side as "key|type|true" or
                // "key|type|false".
                appendf(out, "%lld|%d|%s,%.2f,%.2f,%.2f,%.2f,%.2f,%.1f,%d,%.2f,%d\n", static_cast<long long>(key), type,
                        side, base, base * 1.2, base * 0.8, base * 0.05, base * 1.01, random.unit() * 1e6,
                        1 + random.below(500), base * 1.02, 140000000 + random.below(1000000));
            }
        }
    }
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

QByteArray priceAggregateGzip(GeneratedSize size)
{
    // Flag 8 is gzip's file-name flag, so the file carries a name field that a reader must skip
    // before the DEFLATE data.
    return gzipBytes(priceAggregateCsv(size), 8);
}

} // namespace testsupport

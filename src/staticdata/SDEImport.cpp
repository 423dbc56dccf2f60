/*
 * Builds the static-data SQLite database from a directory of extracted JSON-lines files.
 * importSDEReplacing has importSDE build into a hidden temporary file beside the target, checks
 * it, and renames it over the target, so a complete database replaces the old one or nothing
 * changes. importSDE creates the tables, fills them one source file at a time, each in one
 * transaction fed line by line by forEachJSONLine, then adds indexes and writes the schema version
 * last. Lines that don't match a record's shape are skipped, and the dogma import depends on the
 * groups and types already stored.
 */
#include "staticdata/SDEImport.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <unordered_set>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include "common/CancelToken.h"
#include "staticdata/SDEDatabaseCheck.h"
#include "staticdata/SDEImportSupport.h"
#include "staticdata/SDEJson.h"

namespace staticdata {

using storage::SqliteDatabase;
using storage::SqliteStatement;
using namespace importsupport;
using sdejson::LineParser;
using sdejson::Object;
using sdejson::Value;

namespace {

// Plain CREATE TABLE with no IF NOT EXISTS, meant for a new file. The INSERT statements below bind
// by position, so each table's column order here is the order of its binds.
constexpr std::string_view Schema = R"(
CREATE TABLE invTypes (typeID INTEGER PRIMARY KEY, typeName TEXT, groupID INTEGER, published INTEGER, volume REAL, portionSize INTEGER);
CREATE TABLE invGroups (groupID INTEGER PRIMARY KEY, groupName TEXT, categoryID INTEGER, published INTEGER);
CREATE TABLE invSkillAttrs (typeID INTEGER PRIMARY KEY, primaryAttr INTEGER, secondaryAttr INTEGER, rank INTEGER);
CREATE TABLE invTypeReqSkills (typeID INTEGER, requiredTypeID INTEGER, requiredLevel INTEGER);
CREATE TABLE invImplantBonuses (typeID INTEGER PRIMARY KEY, attributeID INTEGER, bonusValue INTEGER);
CREATE TABLE invImplantAllAttrs (typeID INTEGER, attributeID INTEGER, value REAL);
CREATE TABLE invTypeMaterials (typeID INTEGER, materialTypeID INTEGER, quantity INTEGER);
CREATE TABLE mapSolarSystems (systemID INTEGER PRIMARY KEY, systemName TEXT, regionID INTEGER, security REAL);
CREATE TABLE mapRegions (regionID INTEGER PRIMARY KEY, regionName TEXT);
CREATE TABLE staStations (stationID INTEGER PRIMARY KEY, stationName TEXT, solarSystemID INTEGER);
CREATE TABLE mapPlanets (planetID INTEGER PRIMARY KEY, planetName TEXT);
CREATE TABLE planetSchematics (schematicID INTEGER PRIMARY KEY, cycleTime INTEGER, outputTypeID INTEGER, outputQty INTEGER);
CREATE TABLE planetSchematicInputs (schematicID INTEGER, typeID INTEGER, quantity INTEGER);
CREATE TABLE piPinAttrs (typeID INTEGER PRIMARY KEY, cpu INTEGER, power INTEGER);
)";

// Dogma attribute IDs.
constexpr qint64 PrimaryAttribute = 180;
constexpr qint64 SecondaryAttribute = 181;
constexpr qint64 RankAttribute = 275;
// An inclusive ID range: importTypeDogma keeps the last attribute of a line whose ID falls in it
// as the implant's single bonus.
constexpr qint64 FirstImplantBonus = 175;
constexpr qint64 LastImplantBonus = 179;
constexpr qint64 CpuLoad = 49;
constexpr qint64 PowerLoad = 15;
// Required skill slots 1 to 6 as (skill, level). The last two cross on purpose:
// that is how the game numbers them.
constexpr std::array<std::pair<qint64, qint64>, 6> RequirementPairs{
    {{182, 277}, {183, 278}, {184, 279}, {1285, 1286}, {1289, 1287}, {1290, 1288}}};
// Duplicated as the literal 20 in importTypeDogma's implant query; the static_assert there stops
// the build if the two drift apart.
constexpr qint64 ImplantCategory = 20;

// Only the base name, used in error texts and as the label of each file's transaction.
QString fileName(const QString &path)
{
    return QFileInfo(path).fileName();
}

// The typed-record rule of groups, types and dogma: an optional key may be absent
// or null; present with the wrong kind, the whole line is rejected.
template<typename T, typename Read>
bool readOptional(const Object &object, std::string_view key, std::optional<T> &out, Read read)
{
    // Absent or null leaves `out` empty and accepts the line; otherwise `read` decides, e.g.
    // "volume": "big" gives no number, so the whole line is rejected.
    const auto value = object[key];
    if (!value || value->isNull())
        return true;
    out = read(*value);
    return out.has_value();
}

// The English name of a "name" object whose values must all be texts: "en", else the
// first entry, else the empty text. Empty when the object has another shape.
std::optional<std::string_view> recordName(const Object &object)
{
    const auto value = object["name"];
    if (!value)
        return std::nullopt;
    const auto names = value->object();
    if (!names)
        return std::nullopt;
    // The first entry that is not text stops the walk and rejects the whole name.
    // {"de":"A","en":"B"} gives "B", {"de":"A"} gives "A", and {} gives the empty text, not an
    // empty result.
    bool valid = true;
    std::optional<std::string_view> english;
    std::optional<std::string_view> first;
    names->forEach([&](std::string_view language, const Value &entry) {
        const auto text = entry.text();
        if (!text) {
            valid = false;
            return false;
        }
        if (!first)
            first = text;
        if (language == "en")
            english = text;
        return true;
    });
    if (!valid)
        return std::nullopt;
    return english ? english : first ? first : std::string_view();
}

std::optional<qint64> requiredInteger(const Object &object, std::string_view key)
{
    const auto value = object[key];
    // Empty both when the key is absent and when its value is not an integer.
    return value ? value->integer() : std::nullopt;
}

std::optional<bool> requiredBool(const Object &object, std::string_view key)
{
    const auto value = object[key];
    return value ? value->boolean() : std::nullopt;
}

std::unordered_set<qint64> typeIDs(SqliteDatabase &db, std::string_view sql)
{
    // A statement that cannot be prepared yields an empty set, so the dogma import then writes no
    // implant or pin rows instead of failing.
    std::unordered_set<qint64> ids;
    auto statement = db.prepare(sql);
    if (!statement)
        return ids;
    while (statement->step() == SqliteStatement::Step::Row)
        ids.insert(statement->int64(0));
    return ids;
}

// Runs `readFile` inside one transaction and commits only when it did not throw.
template<typename ReadFile>
void inTransaction(SqliteDatabase &db, const QString &what, ReadFile readFile)
{
    // An exception from `readFile` rolls back and is rethrown, so a file adds all of its rows or
    // none; `what` goes to commitOrThrow.
    db.begin();
    try {
        readFile();
    } catch (...) {
        db.rollback();
        throw;
    }
    commitOrThrow(db, what);
}

} // namespace

void forEachJSONLine(const QString &path, const std::function<void(std::string_view)> &action, const common::CancelToken *cancel)
{
    // Reads with POSIX calls in chunks of JsonLineChunkBytes and hands each non-empty line to
    // `action` as a view into the buffer, valid only during that call. A line cut by a chunk
    // boundary is carried to the front and finished by the next read: reads "a", newline, "bc" and
    // then "d", newline give "a" and then "bcd".
    const QByteArray file = QFile::encodeName(path);
    // O_CLOEXEC keeps the descriptor out of any child process started while it is open.
    const int fd = ::open(file.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw SDEError::importFailed(QStringLiteral("Cannot open ") + fileName(path));
    // Closes the descriptor on every exit, including a throw from `action` or the cancel token.
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    std::vector<char> buffer(JsonLineChunkBytes + sdejson::LinePadding);
    std::size_t used = 0;
    for (;;) {
        if (cancel)
            cancel->throwIfCancelled();
        // A line longer than one chunk grows the buffer, so a full chunk plus LinePadding always
        // fits after the carried-over bytes.
        if (buffer.size() < used + JsonLineChunkBytes + sdejson::LinePadding)
            buffer.resize(used + JsonLineChunkBytes + sdejson::LinePadding);
        const ssize_t n = ::read(fd, buffer.data() + used, JsonLineChunkBytes);
        // An interrupted read is retried; the cancel check runs again first.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // a read error ends the file like its end does
        const std::size_t scanFrom = used;
        used += static_cast<std::size_t>(n);
        std::size_t lineStart = 0;
        const char *data = buffer.data();
        // Lines before `scanFrom` were already searched for newlines.
        const char *cursor = data + scanFrom;
        const char *end = data + used;
        while (const void *found = std::memchr(cursor, '\n', static_cast<std::size_t>(end - cursor))) {
            const auto newline = static_cast<std::size_t>(static_cast<const char *>(found) - data);
            // Consecutive newlines give no call: empty lines are dropped.
            if (newline > lineStart)
                action(std::string_view(data + lineStart, newline - lineStart));
            lineStart = newline + 1;
            cursor = data + lineStart;
        }
        // Moves the unfinished tail to the start; with no newline in the buffer at all it stays in
        // place and keeps growing.
        if (lineStart > 0) {
            std::memmove(buffer.data(), buffer.data() + lineStart, used - lineStart);
            used -= lineStart;
        }
    }
    // A last line without a trailing newline, or whatever was read before a read error, still
    // reaches `action`.
    if (used > 0)
        action(std::string_view(buffer.data(), used));
}

void importGroups(const QString &file, SqliteDatabase &db, const common::CancelToken *cancel)
{
    // A prepare failure returns without error and leaves the table empty; OR IGNORE keeps the
    // first row of a repeated _key.
    auto insert = db.prepare("INSERT OR IGNORE INTO invGroups VALUES (?,?,?,?)");
    if (!insert)
        return;
    LineParser parser;
    inTransaction(db, fileName(file), [&] {
        forEachJSONLine(file, [&](std::string_view line) {
            const auto object = parser.parseObject(line, true);
            if (!object)
                return;
            const auto key = requiredInteger(*object, "_key");
            const auto name = recordName(*object);
            const auto published = requiredBool(*object, "published");
            std::optional<qint64> category;
            // _key, name and published are required; categoryID may be absent or null and is then
            // stored as 0.
            if (!key || !name || !published
                || !readOptional(*object, "categoryID", category, [](const Value &v) { return v.integer(); }))
                return;
            bindInt(*insert, 1, *key);
            bindText(*insert, 2, *name);
            bindInt(*insert, 3, category.value_or(0));
            bindInt(*insert, 4, *published ? 1 : 0);
            insertRow(*insert);
        }, cancel);
    });
}

void importTypes(const QString &file, SqliteDatabase &db, const common::CancelToken *cancel)
{
    // Same rules as the groups import: a failed prepare adds nothing, and a repeated _key keeps
    // its first row.
    auto insert = db.prepare("INSERT OR IGNORE INTO invTypes VALUES (?,?,?,?,?,?)");
    if (!insert)
        return;
    LineParser parser;
    inTransaction(db, fileName(file), [&] {
        forEachJSONLine(file, [&](std::string_view line) {
            const auto object = parser.parseObject(line, true);
            if (!object)
                return;
            const auto key = requiredInteger(*object, "_key");
            const auto name = recordName(*object);
            const auto published = requiredBool(*object, "published");
            std::optional<qint64> group;
            std::optional<double> volume;
            std::optional<qint64> portion;
            if (!key || !name || !published
                || !readOptional(*object, "groupID", group, [](const Value &v) { return v.integer(); })
                || !readOptional(*object, "volume", volume, [](const Value &v) { return v.number(); })
                || !readOptional(*object, "portionSize", portion, [](const Value &v) { return v.integer(); }))
                return;
            bindInt(*insert, 1, *key);
            bindText(*insert, 2, *name);
            bindInt(*insert, 3, group.value_or(0));
            bindInt(*insert, 4, *published ? 1 : 0);
            // An absent volume or portionSize is stored as NULL, unlike an absent groupID, which
            // is stored as 0.
            volume ? bindReal(*insert, 5, *volume) : bindNull(*insert, 5);
            portion ? bindInt(*insert, 6, *portion) : bindNull(*insert, 6);
            insertRow(*insert);
        }, cancel);
    });
}

void importTypeDogma(const QString &file, SqliteDatabase &db, const common::CancelToken *cancel)
{
    // Both queries read tables filled by importGroups and importTypes, and run before this file's
    // transaction, so those imports must come first.
    const auto implants = typeIDs(db, "SELECT t.typeID FROM invTypes t JOIN invGroups g ON g.groupID = t.groupID "
                                      "WHERE g.categoryID = 20");
    static_assert(ImplantCategory == 20);
    // Pin types are picked by these name patterns alone; any type whose name contains one of them
    // gets a piPinAttrs row.
    const auto pinTypes = typeIDs(db, "SELECT typeID FROM invTypes WHERE typeName LIKE '%Command Center%' "
                                      "OR typeName LIKE '%Extractor Control Unit%' OR typeName LIKE '%Storage Facility%' "
                                      "OR typeName LIKE '%Launchpad%' OR typeName LIKE '%Industry Facility%' "
                                      "OR typeName LIKE '%Production Plant%' OR typeName LIKE '%Spaceport%'");
    auto skillAttrs = db.prepare("INSERT OR IGNORE INTO invSkillAttrs VALUES (?,?,?,?)");
    auto reqSkills = db.prepare("INSERT INTO invTypeReqSkills VALUES (?,?,?)");
    auto bonuses = db.prepare("INSERT OR IGNORE INTO invImplantBonuses VALUES (?,?,?)");
    auto allAttrs = db.prepare("INSERT INTO invImplantAllAttrs VALUES (?,?,?)");
    auto pinAttrs = db.prepare("INSERT OR IGNORE INTO piPinAttrs VALUES (?,?,?)");
    // One statement that cannot be prepared skips the whole file, leaving all five tables without
    // its rows.
    if (!skillAttrs || !reqSkills || !bonuses || !allAttrs || !pinAttrs)
        return;

    struct Attribute
    {
        qint64 id;
        double value;
    };
    // Reused for every line so its storage is kept between lines.
    std::vector<Attribute> attributes;
    LineParser parser;
    inTransaction(db, fileName(file), [&] {
        forEachJSONLine(file, [&](std::string_view line) {
            const auto object = parser.parseObject(line, true);
            if (!object)
                return;
            const auto typeID = requiredInteger(*object, "_key");
            if (!typeID)
                return;
            const auto list = (*object)["dogmaAttributes"];
            if (!list || list->isNull())
                return; // no list adds nothing at all
            // A dogmaAttributes value that is present but not an array skips the line, like a
            // missing list.
            const auto array = list->array();
            if (!array)
                return;
            attributes.clear();
            bool valid = true;
            // Every entry must be an object with an integer attributeID and a numeric value; the
            // first that isn't stops the walk and the line adds no row at all.
            array->forEach([&](const Value &entry) {
                const auto attribute = entry.object();
                const auto id = attribute ? requiredInteger(*attribute, "attributeID") : std::nullopt;
                const auto valueField = attribute ? (*attribute)["value"] : std::nullopt;
                const auto value = valueField ? valueField->number() : std::nullopt;
                if (!id || !value) {
                    valid = false;
                    return false;
                }
                attributes.push_back({*id, *value});
                return true;
            });
            if (!valid)
                return;

            // One pass keeps the last value of each attribute of interest.
            const auto last = [&](qint64 id) -> qint64 {
                // Scans from the end, so the later of repeated IDs wins; an absent attribute reads
                // as 0, which the checks below treat as missing.
                for (auto it = attributes.rbegin(); it != attributes.rend(); ++it) {
                    if (it->id == id)
                        return sdejson::truncateToInt64(it->value);
                }
                return 0;
            };
            qint64 bonusID = 0;
            qint64 bonusValue = 0;
            // In list order, so the last attribute in the bonus ID range supplies both the bonus
            // ID and its value.
            for (const Attribute &attribute : attributes) {
                if (attribute.id >= FirstImplantBonus && attribute.id <= LastImplantBonus) {
                    bonusID = attribute.id;
                    bonusValue = sdejson::truncateToInt64(attribute.value);
                }
            }

            const qint64 primary = last(PrimaryAttribute);
            // Only a type with a positive primary attribute is stored as a skill.
            if (primary > 0) {
                const qint64 rank = last(RankAttribute);
                bindInt(*skillAttrs, 1, *typeID);
                bindInt(*skillAttrs, 2, primary);
                bindInt(*skillAttrs, 3, last(SecondaryAttribute));
                // A rank below 2, including an absent one, is stored as 1: rank 0 gives 1, rank 5
                // gives 5.
                bindInt(*skillAttrs, 4, rank >= 2 ? rank : 1);
                insertRow(*skillAttrs);
            }
            // Each slot is stored only when both its skill and level are positive; plain INSERT,
            // so a repeated _key line adds its rows again.
            for (const auto &[skillAttribute, levelAttribute] : RequirementPairs) {
                const qint64 skill = last(skillAttribute);
                const qint64 level = last(levelAttribute);
                if (skill > 0 && level > 0) {
                    bindInt(*reqSkills, 1, *typeID);
                    bindInt(*reqSkills, 2, skill);
                    bindInt(*reqSkills, 3, level);
                    insertRow(*reqSkills);
                }
            }
            // Stored only when both are positive; OR IGNORE keeps the first bonus of a repeated
            // type.
            if (bonusID > 0 && bonusValue > 0) {
                bindInt(*bonuses, 1, *typeID);
                bindInt(*bonuses, 2, bonusID);
                bindInt(*bonuses, 3, bonusValue);
                insertRow(*bonuses);
            }
            // Implant types also get every attribute in list order, repeats included.
            if (!attributes.empty() && implants.contains(*typeID)) {
                for (const Attribute &attribute : attributes) {
                    bindInt(*allAttrs, 1, *typeID);
                    bindInt(*allAttrs, 2, attribute.id);
                    bindReal(*allAttrs, 3, attribute.value);
                    insertRow(*allAttrs);
                }
            }
            // A matching pin type gets a row even without the attributes; an absent CPU or power
            // load is stored as 0.
            if (pinTypes.contains(*typeID)) {
                bindInt(*pinAttrs, 1, *typeID);
                bindInt(*pinAttrs, 2, last(CpuLoad));
                bindInt(*pinAttrs, 3, last(PowerLoad));
                insertRow(*pinAttrs);
            }
        }, cancel);
    });
}

void importTypeMaterials(const QString &file, SqliteDatabase &db, const common::CancelToken *cancel)
{
    // This file alone may be missing: it then adds no rows, where the groups, types and dogma
    // imports throw on opening it.
    if (!QFileInfo::exists(file))
        return;
    auto insert = db.prepare("INSERT INTO invTypeMaterials VALUES (?,?,?)");
    if (!insert)
        return;
    LineParser parser;
    inTransaction(db, fileName(file), [&] {
        forEachJSONLine(file, [&](std::string_view line) {
            const auto object = parser.parseObject(line, true);
            if (!object)
                return;
            // A typeID of 0 or less skips the line.
            const qint64 typeID = sdejson::integerValue(*object, "_key");
            if (typeID <= 0)
                return;
            const auto materialsValue = (*object)["materials"];
            const auto materials = materialsValue ? materialsValue->array() : std::nullopt;
            if (!materials)
                return;
            // A first pass requires every entry to be an object, so the second pass can
            // dereference entry.object() unchecked; one non-object entry drops the whole line.
            bool allObjects = true;
            materials->forEach([&](const Value &entry) {
                allObjects = entry.object().has_value();
                return allObjects;
            });
            if (!allObjects)
                return;
            materials->forEach([&](const Value &entry) {
                const Object material = *entry.object();
                const qint64 materialID = sdejson::integerValue(material, "materialTypeID");
                const auto quantityValue = material["quantity"];
                const auto quantity = quantityValue ? quantityValue->integer() : std::nullopt;
                // Entries are filtered one by one: a missing or non-integer quantity, or a
                // non-positive ID or quantity, drops only that entry.
                if (quantity && materialID > 0 && *quantity > 0) {
                    bindInt(*insert, 1, typeID);
                    bindInt(*insert, 2, materialID);
                    bindInt(*insert, 3, *quantity);
                    insertRow(*insert);
                }
                return true;
            });
        }, cancel);
    });
}

void importSDE(const QString &extractDir, const QString &databasePath, const common::CancelToken *cancel)
{
    auto db = SqliteDatabase::open(databasePath);
    if (!db)
        throw SDEError::openFailed();
    // A bulk load into a file nobody else reads yet: no journal, no syncing.
    db->exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-32000;");
    db->exec(Schema);

    const QDir dir(extractDir);
    // Groups and types go first because importTypeDogma reads both tables to find implant and pin
    // types.
    importGroups(dir.filePath(QStringLiteral("groups.jsonl")), *db, cancel);
    importTypes(dir.filePath(QStringLiteral("types.jsonl")), *db, cancel);
    importTypeDogma(dir.filePath(QStringLiteral("typeDogma.jsonl")), *db, cancel);
    importTypeMaterials(dir.filePath(QStringLiteral("typeMaterials.jsonl")), *db, cancel);
    importMap(extractDir, *db, cancel);
    importStationsAndPlanets(extractDir, *db, cancel);
    importPlanetSchematics(extractDir, *db, cancel);
    // One more cancel check after the last importer, before the indexes are built.
    if (cancel)
        cancel->throwIfCancelled();

    // Indexes are built after the bulk load, so the inserts never update them.
    db->exec("CREATE INDEX idx_types_group ON invTypes(groupID);");
    db->exec("CREATE INDEX idx_typeMaterials_type ON invTypeMaterials(typeID);");
    db->exec("CREATE INDEX idx_typeReqSkills_type ON invTypeReqSkills(typeID);");
    // Written last: a file without it is unfinished and fails the readiness check.
    if (!db->exec("PRAGMA user_version = 11;"))
        throw SDEError::importFailed(QStringLiteral("Cannot save the schema version"));
    // Ties the version written above to SDESchemaVersion; hasValidSDESchema accepts only a version
    // above 10.
    static_assert(SDESchemaVersion == 11);
}

void importSDEReplacing(const QString &extractDir, const QString &databasePath, const common::CancelToken *cancel)
{
    const QFileInfo target(databasePath);
    // A hidden, uniquely named file in the target's directory, so the rename stays on one
    // filesystem and separate runs do not collide; target sde.sqlite gives .sde.sqlite.import-
    // followed by a UUID.
    const QString temporary = target.dir().filePath(
        QStringLiteral(".%1.import-%2").arg(target.fileName(), QUuid::createUuid().toString(QUuid::WithoutBraces)));
    try {
        importSDE(extractDir, temporary, cancel);
        // Validated before the rename, so an incomplete build never replaces a working database.
        if (!hasValidSDEHeader(temporary) || !hasValidSDESchema(temporary))
            throw SDEError::importFailed(QStringLiteral("The imported database is incomplete"));
        // rename(2) replaces the old file in one step: a reader sees the old
        // database or the new one, never neither.
        if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(databasePath).constData()) != 0)
            throw SDEError::importFailed(QStringLiteral("Cannot replace %1 (%2)")
                                             .arg(target.fileName(), QString::fromLocal8Bit(std::strerror(errno))));
    } catch (...) {
        // Any failure, cancellation included, removes the temporary file; the target is untouched
        // until the rename succeeds.
        QFile::remove(temporary);
        throw;
    }
}

} // namespace staticdata

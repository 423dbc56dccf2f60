/*
 * Decides whether a file is a usable static-data database, first by its first 16 bytes and then by
 * probes on a read-only connection. The schema check answers false at the first probe that fails,
 * and a statement that cannot be prepared or returns no row counts as a failure.
 */
#include "staticdata/SDEDatabaseCheck.h"

#include <QFile>

#include "storage/SqliteDatabase.h"

namespace staticdata {

using storage::SqliteDatabase;
using storage::SqliteStatement;

namespace {

// Column 1 of each table_info row is the column name; a missing table yields no rows, so it fails
// even when `wanted` is empty.
bool columnsInclude(SqliteDatabase &db, std::string_view pragma, std::initializer_list<QString> wanted)
{
    auto statement = db.prepare(pragma);
    if (!statement)
        return false;
    QStringList names;
    while (statement->step() == SqliteStatement::Step::Row)
        names.append(statement->text(1));
    if (names.isEmpty())
        return false;
    for (const QString &name : wanted) {
        if (!names.contains(name))
            return false;
    }
    return true;
}

std::optional<qint64> singleInteger(SqliteDatabase &db, std::string_view sql)
{
    auto statement = db.prepare(sql);
    if (!statement || statement->step() != SqliteStatement::Step::Row)
        return std::nullopt;
    return statement->int64(0);
}

} // namespace

bool hasValidSDEHeader(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The explicit length keeps the trailing zero byte; a file shorter than 16 bytes reads fewer
    // bytes and never matches.
    static const QByteArray header("SQLite format 3\0", 16);
    return file.read(16) == header;
}

bool hasValidSDESchema(const QString &path)
{
    if (!QFile(path).open(QIODevice::ReadOnly))
        return false;
    const auto db = SqliteDatabase::open(path, SqliteDatabase::Mode::ReadOnly);
    if (!db)
        return false;
    const auto tables = singleInteger(
        *db, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name IN ('invSkillAttrs','mapSolarSystems',"
             "'mapRegions','invTypeMaterials','invImplantBonuses','invImplantAllAttrs','invTypeReqSkills','staStations',"
             "'mapPlanets','planetSchematics','planetSchematicInputs','piPinAttrs')");
    // Table names in sqlite_master are unique, so a count of 12 means every listed table exists.
    if (!tables || *tables < 12)
        return false;
    if (!columnsInclude(*db, "PRAGMA table_info(invTypes)", {QStringLiteral("volume"), QStringLiteral("portionSize")}))
        return false;
    if (!columnsInclude(*db, "PRAGMA table_info(invSkillAttrs)", {QStringLiteral("rank")}))
        return false;
    const auto stations = singleInteger(*db, "SELECT count(*) FROM staStations");
    if (!stations || *stations < 1000)
        return false;
    const auto version = singleInteger(*db, "PRAGMA user_version");
    return version && *version > 10;
}

} // namespace staticdata

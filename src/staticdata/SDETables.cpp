/*
 * Loads the static data from a read-only SQLite database into in-memory hashes and sets. load()
 * opens the file, then runs each loader in turn. Each loader reads its query into local containers
 * through forEachRow and, in most cases, assigns them to the members only when the statement could
 * be prepared. A load counts as successful only when types and skill attributes came out
 * non-empty; otherwise the connection is dropped. typeID() builds a lowercase name index on first
 * use, and every load discards that index.
 */
#include "staticdata/SDETables.h"

#include "storage/SqliteDatabase.h"

namespace staticdata {

using storage::SqliteDatabase;
using storage::SqliteStatement;

namespace {

// Steps through every row; a step that yields no row (done or an error) ends the
// loop, and the rows read so far count.
template<typename OnRow>
bool forEachRow(SqliteDatabase *db, std::string_view sql, OnRow onRow)
{
    // A missing connection and a statement that fails to prepare both report false. Callers use
    // that to keep their previous tables.
    if (!db)
        return false;
    auto statement = db->prepare(sql);
    if (!statement)
        return false;
    // Ending on a step error still returns true, so a table read half-way replaces the old one
    // with the partial rows.
    while (statement->step() == SqliteStatement::Step::Row)
        onRow(*statement);
    return true;
}

// Text columns may be NULL in a database written by someone else; they read as "".
QString textOf(const SqliteStatement &row, int column)
{
    return row.text(column);
}

} // namespace

SDETables::SDETables() = default;
SDETables::~SDETables() = default;

void SDETables::close()
{
    // Only the connection goes; every hash and set keeps what the last loaders assigned.
    m_db.reset();
}

bool SDETables::load(const QString &databasePath)
{
    // When the open fails, the previous connection and tables stay untouched.
    auto db = SqliteDatabase::open(databasePath, SqliteDatabase::Mode::ReadOnly);
    if (!db)
        return false;
    // Assigning here frees any earlier connection before the new queries run.
    m_db = std::move(db);
    // In SQLite a negative cache_size is in KiB, so this caps the page cache at about 8000 KiB.
    m_db->exec("PRAGMA cache_size=-8000;");
    // Whatever the loaders assign below, the name index must come from it.
    m_typeIDByLowerName.reset();

    loadTypes();
    loadSkillAttributes();
    loadSkillPrerequisites();
    loadImplantBonuses();
    loadImplantAttributes();
    loadTypeMaterials();
    loadBlueprintTypeIDs();
    loadShipTypeIDs();
    loadMap();
    loadStations();
    loadPlanets();
    loadPlanetSchematics();
    loadPinAttributes();

    // Loaders that could not prepare keep the previous load's members. So these two maps may still
    // be non-empty from an earlier database even when this one lacks the tables.
    if (!m_typeInfo.isEmpty() && !m_skillAttrs.isEmpty())
        return true;
    close();
    return false;
}

void SDETables::loadTypes()
{
    QHash<qint64, TypeInfo> info;
    QHash<qint64, double> volumes;
    QHash<qint64, qint64> portions;
    QSet<qint64> published;
    // The reserve sizes only avoid rehashing; the real row count may be larger or smaller.
    info.reserve(40000);
    volumes.reserve(40000);
    portions.reserve(40000);
    published.reserve(40000);
    const bool prepared = forEachRow(m_db.get(),
                                     "    SELECT t.typeID, t.typeName, COALESCE(g.groupName, ''), t.volume, "
                                     "t.portionSize, t.published\n      FROM invTypes  t\n      LEFT JOIN invGroups g "
                                     "ON g.groupID = t.groupID",
                                     [&](const SqliteStatement &row) {
                                         const qint64 id = row.int64(0);
                                         info.insert(id, TypeInfo{textOf(row, 1), textOf(row, 2)});
                                         // A NULL volume reads as 0.0 and a NULL portion size as
                                         // 1, so each type always has both entries.
                                         volumes.insert(id, row.isNull(3) ? 0.0 : row.real(3));
                                         portions.insert(id, row.isNull(4) ? 1 : row.int64(4));
                                         // Only a value of exactly 1 marks a type as published;
                                         // NULL, 0 or 2 leave it out.
                                         if (!row.isNull(5) && row.int64(5) == 1)
                                             published.insert(id);
                                     });
    // On a failed prepare all four members keep their old contents together, so they never mix two
    // databases.
    if (!prepared)
        return;
    m_typeInfo = std::move(info);
    m_typeVolumes = std::move(volumes);
    m_typePortions = std::move(portions);
    m_publishedTypeIDs = std::move(published);
}

void SDETables::loadSkillAttributes()
{
    QHash<qint64, SkillAttributes> attributes;
    QHash<qint64, qint64> ranks;
    attributes.reserve(500);
    ranks.reserve(500);
    const bool prepared =
        forEachRow(m_db.get(), "SELECT typeID, primaryAttr, secondaryAttr, rank FROM invSkillAttrs",
                   [&](const SqliteStatement &row) {
                       const qint64 id = row.int64(0);
                       attributes.insert(id, SkillAttributes{row.int64(1), row.int64(2)});
                       // A NULL rank becomes 1, and a rank below 1 is raised to 1. For example, 0
                       // gives 1 and -3 gives 1, so a rank is never zero or negative.
                       const qint64 rank = row.isNull(3) ? 1 : row.int64(3);
                       ranks.insert(id, rank < 1 ? 1 : rank);
                   });
    if (!prepared)
        return;
    m_skillAttrs = std::move(attributes);
    m_skillRanks = std::move(ranks);
}

void SDETables::loadSkillPrerequisites()
{
    QHash<qint64, QList<SkillRequirement>> prereqs;
    prereqs.reserve(2000);
    if (forEachRow(m_db.get(), "SELECT typeID, requiredTypeID, requiredLevel FROM invTypeReqSkills",
                   [&](const SqliteStatement &row) {
                       // operator[] creates the list on a type's first requirement. Rows append in
                       // query order, and duplicates are kept.
                       prereqs[row.int64(0)].append(SkillRequirement{row.int64(1), row.int64(2)});
                   }))
        m_skillPrereqs = std::move(prereqs);
}

void SDETables::loadImplantBonuses()
{
    QHash<qint64, ImplantBonus> bonuses;
    bonuses.reserve(200);
    if (forEachRow(m_db.get(), "SELECT typeID, attributeID, bonusValue FROM invImplantBonuses",
                   [&](const SqliteStatement &row) {
                       // insert replaces the value for an existing key, so only the last row per
                       // typeID survives.
                       bonuses.insert(row.int64(0), ImplantBonus{row.int64(1), row.int64(2)});
                   }))
        m_implantBonuses = std::move(bonuses);
}

void SDETables::loadImplantAttributes()
{
    QHash<qint64, QList<ImplantAttribute>> attributes;
    attributes.reserve(500);
    if (forEachRow(m_db.get(), "SELECT typeID, attributeID, value FROM invImplantAllAttrs",
                   [&](const SqliteStatement &row) {
                       // Attribute values are read as reals, unlike the integer bonus values
                       // above.
                       attributes[row.int64(0)].append(ImplantAttribute{row.int64(1), row.real(2)});
                   }))
        m_implantAllAttrs = std::move(attributes);
}

void SDETables::loadTypeMaterials()
{
    QHash<qint64, QList<TypeMaterial>> materials;
    materials.reserve(2000);
    if (forEachRow(m_db.get(), "SELECT typeID, materialTypeID, quantity FROM invTypeMaterials",
                   [&](const SqliteStatement &row) {
                       materials[row.int64(0)].append(TypeMaterial{row.int64(1), row.int64(2)});
                   }))
        m_typeMaterials = std::move(materials);
}

void SDETables::loadBlueprintTypeIDs()
{
    QSet<qint64> ids;
    ids.reserve(8000);
    // The inner join leaves out types whose group has no row in invGroups.
    if (forEachRow(m_db.get(),
                   "    SELECT t.typeID\n      FROM invTypes  t\n      JOIN invGroups g ON g.groupID = t.groupID\n"
                   "     WHERE g.categoryID = 9",
                   [&](const SqliteStatement &row) { ids.insert(row.int64(0)); }))
        m_blueprintTypeIDs = std::move(ids);
}

void SDETables::loadShipTypeIDs()
{
    QSet<qint64> ids;
    ids.reserve(800);
    if (forEachRow(m_db.get(),
                   "    SELECT t.typeID\n      FROM invTypes  t\n      JOIN invGroups g ON g.groupID = t.groupID\n"
                   "     WHERE g.categoryID = 6",
                   [&](const SqliteStatement &row) { ids.insert(row.int64(0)); }))
        m_shipTypeIDs = std::move(ids);
}

void SDETables::loadMap()
{
    QHash<qint64, SolarSystem> systems;
    systems.reserve(8000);
    // A failed system query returns before the regions, so both members keep their previous
    // values.
    if (!forEachRow(m_db.get(), "SELECT systemID, systemName, regionID, security FROM mapSolarSystems",
                    [&](const SqliteStatement &row) {
                        systems.insert(row.int64(0), SolarSystem{textOf(row, 1), row.int64(2), row.real(3)});
                    }))
        return;
    m_systemMap = std::move(systems);

    QHash<qint64, QString> regions;
    regions.reserve(120);
    if (forEachRow(m_db.get(), "SELECT regionID, regionName FROM mapRegions",
                   [&](const SqliteStatement &row) { regions.insert(row.int64(0), textOf(row, 1)); }))
        m_regionNames = std::move(regions);
}

void SDETables::loadStations()
{
    QHash<qint64, Station> stations;
    stations.reserve(6000);
    if (forEachRow(m_db.get(), "SELECT stationID, stationName, solarSystemID FROM staStations",
                   [&](const SqliteStatement &row) {
                       stations.insert(row.int64(0), Station{textOf(row, 1), row.int64(2)});
                   }))
        m_stationMap = std::move(stations);
}

void SDETables::loadPlanets()
{
    QHash<qint64, QString> planets;
    planets.reserve(70000);
    if (forEachRow(m_db.get(), "SELECT planetID, planetName FROM mapPlanets",
                   [&](const SqliteStatement &row) { planets.insert(row.int64(0), textOf(row, 1)); }))
        m_planetNames = std::move(planets);
}

void SDETables::loadPlanetSchematics()
{
    QHash<qint64, PlanetSchematic> schematics;
    forEachRow(m_db.get(), "SELECT schematicID, cycleTime, outputTypeID, outputQty FROM planetSchematics",
               [&](const SqliteStatement &row) {
                   // Inputs start empty and are filled by the second query.
                   schematics.insert(row.int64(0), PlanetSchematic{row.int64(1), {row.int64(2), row.int64(3)}, {}});
               });
    forEachRow(m_db.get(), "SELECT schematicID, typeID, quantity FROM planetSchematicInputs",
               [&](const SqliteStatement &row) {
                   // Input rows for a schematic the first query did not return are dropped.
                   const auto it = schematics.find(row.int64(0));
                   if (it != schematics.end())
                       it->inputs.append(PlanetSchematic::Quantity{row.int64(1), row.int64(2)});
               });
    // Assigned even when neither statement could be prepared: no tables, no schematics.
    m_planetSchematics = std::move(schematics);
}

void SDETables::loadPinAttributes()
{
    QHash<qint64, PinAttributes> pins;
    if (forEachRow(m_db.get(), "SELECT typeID, cpu, power FROM piPinAttrs",
                   [&](const SqliteStatement &row) {
                       pins.insert(row.int64(0), PinAttributes{row.int64(1), row.int64(2)});
                   }))
        m_piPinAttributes = std::move(pins);
}

std::optional<qint64> SDETables::typeID(const QString &name) const
{
    // The index is built lazily from the current type table and cached until the next load()
    // resets it.
    if (!m_typeIDByLowerName) {
        QHash<QString, qint64> index;
        index.reserve(m_typeInfo.size());
        // This first pass indexes every type. Where several names match after lowercasing, the one
        // visited last in hash order wins.
        for (auto it = m_typeInfo.cbegin(); it != m_typeInfo.cend(); ++it)
            index.insert(it.value().name.toLower(), it.key());
        // The second pass overwrites those entries with published types, so a published type wins
        // a shared lowercase name over an unpublished one.
        if (!m_publishedTypeIDs.isEmpty()) {
            for (auto it = m_typeInfo.cbegin(); it != m_typeInfo.cend(); ++it) {
                if (m_publishedTypeIDs.contains(it.key()))
                    index.insert(it.value().name.toLower(), it.key());
            }
        }
        m_typeIDByLowerName = std::move(index);
    }
    // The lookup trims and lowercases its argument, so "  Foo " finds the type named "foo" or
    // "FOO".
    const auto it = m_typeIDByLowerName->constFind(name.trimmed().toLower());
    if (it == m_typeIDByLowerName->cend())
        return std::nullopt;
    return it.value();
}

} // namespace staticdata

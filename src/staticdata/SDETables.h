#pragma once

#include <memory>
#include <optional>

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace storage {
class SqliteDatabase;
}

namespace staticdata {

struct TypeInfo
{
    QString name;
    QString group;
    friend bool operator==(const TypeInfo &, const TypeInfo &) = default;
};

struct SkillAttributes
{
    qint64 primary = 0;
    qint64 secondary = 0;
    friend bool operator==(const SkillAttributes &, const SkillAttributes &) = default;
};

struct SkillRequirement
{
    qint64 typeID = 0;
    qint64 level = 0;
    friend bool operator==(const SkillRequirement &, const SkillRequirement &) = default;
};

struct ImplantBonus
{
    qint64 attributeID = 0;
    qint64 bonus = 0;
    friend bool operator==(const ImplantBonus &, const ImplantBonus &) = default;
};

struct ImplantAttribute
{
    qint64 attributeID = 0;
    double value = 0;
    friend bool operator==(const ImplantAttribute &, const ImplantAttribute &) = default;
};

struct TypeMaterial
{
    qint64 materialID = 0;
    qint64 quantity = 0;
    friend bool operator==(const TypeMaterial &, const TypeMaterial &) = default;
};

struct SolarSystem
{
    QString name;
    qint64 regionID = 0;
    double security = 0; // the game's security status, -1 to 1
    friend bool operator==(const SolarSystem &, const SolarSystem &) = default;
};

struct Station
{
    QString name;
    qint64 systemID = 0;
    friend bool operator==(const Station &, const Station &) = default;
};

struct PlanetSchematic
{
    struct Quantity
    {
        qint64 typeID = 0;
        qint64 qty = 0;
        friend bool operator==(const Quantity &, const Quantity &) = default;
    };
    qint64 cycleTimeSeconds = 0;
    Quantity output;
    QList<Quantity> inputs;
    friend bool operator==(const PlanetSchematic &, const PlanetSchematic &) = default;
};

struct PinAttributes
{
    qint64 cpu = 0;   // teraflops
    qint64 power = 0; // megawatts
    friend bool operator==(const PinAttributes &, const PinAttributes &) = default;
};

// The static data held in memory: every table the application reads, loaded from
// sde.sqlite through one read-only connection and then read directly. Each load
// replaces a table as a whole (a table whose statement cannot be prepared keeps
// its previous contents, except the schematics, which are emptied). Main thread
// only; the static-data service wraps it and publishes the tables.
class SDETables final
{
public:
    SDETables();
    ~SDETables();
    SDETables(const SDETables &) = delete;
    SDETables &operator=(const SDETables &) = delete;

    // Opens the file read-only and runs every loader. True when types and skill
    // attributes came out non-empty; the connection then stays open. Otherwise the
    // connection is closed and the tables keep whatever the loaders assigned.
    bool load(const QString &databasePath);
    void close();
    [[nodiscard]] bool isOpen() const { return m_db != nullptr; }

    // A type ID by name, ignoring case and surrounding white space; a published type
    // wins over an unpublished one of the same name. The name index is rebuilt after
    // every load, so a later load never answers from the previous tables.
    [[nodiscard]] std::optional<qint64> typeID(const QString &name) const;

    [[nodiscard]] const QHash<qint64, TypeInfo> &typeInfo() const { return m_typeInfo; }
    [[nodiscard]] const QHash<qint64, double> &typeVolumes() const { return m_typeVolumes; } // m3
    [[nodiscard]] const QHash<qint64, qint64> &typePortions() const { return m_typePortions; }
    [[nodiscard]] const QSet<qint64> &publishedTypeIDs() const { return m_publishedTypeIDs; }
    [[nodiscard]] const QHash<qint64, SkillAttributes> &skillAttrs() const { return m_skillAttrs; }
    [[nodiscard]] const QHash<qint64, qint64> &skillRanks() const { return m_skillRanks; }
    [[nodiscard]] const QHash<qint64, QList<SkillRequirement>> &skillPrereqs() const { return m_skillPrereqs; }
    [[nodiscard]] const QHash<qint64, ImplantBonus> &implantBonuses() const { return m_implantBonuses; }
    [[nodiscard]] const QHash<qint64, QList<ImplantAttribute>> &implantAllAttrs() const { return m_implantAllAttrs; }
    [[nodiscard]] const QHash<qint64, QList<TypeMaterial>> &typeMaterials() const { return m_typeMaterials; }
    [[nodiscard]] const QSet<qint64> &blueprintTypeIDs() const { return m_blueprintTypeIDs; }
    [[nodiscard]] const QSet<qint64> &shipTypeIDs() const { return m_shipTypeIDs; }
    [[nodiscard]] const QHash<qint64, SolarSystem> &systemMap() const { return m_systemMap; }
    [[nodiscard]] const QHash<qint64, QString> &regionNames() const { return m_regionNames; }
    [[nodiscard]] const QHash<qint64, Station> &stationMap() const { return m_stationMap; }
    [[nodiscard]] const QHash<qint64, QString> &planetNames() const { return m_planetNames; }
    [[nodiscard]] const QHash<qint64, PlanetSchematic> &planetSchematics() const { return m_planetSchematics; }
    [[nodiscard]] const QHash<qint64, PinAttributes> &piPinAttributes() const { return m_piPinAttributes; }

private:
    void loadTypes();
    void loadSkillAttributes();
    void loadSkillPrerequisites();
    void loadImplantBonuses();
    void loadImplantAttributes();
    void loadTypeMaterials();
    void loadBlueprintTypeIDs();
    void loadShipTypeIDs();
    void loadMap();
    void loadStations();
    void loadPlanets();
    void loadPlanetSchematics();
    void loadPinAttributes();

    std::unique_ptr<storage::SqliteDatabase> m_db;
    QHash<qint64, TypeInfo> m_typeInfo;
    QHash<qint64, double> m_typeVolumes;
    QHash<qint64, qint64> m_typePortions;
    QSet<qint64> m_publishedTypeIDs;
    QHash<qint64, SkillAttributes> m_skillAttrs;
    QHash<qint64, qint64> m_skillRanks;
    QHash<qint64, QList<SkillRequirement>> m_skillPrereqs;
    QHash<qint64, ImplantBonus> m_implantBonuses;
    QHash<qint64, QList<ImplantAttribute>> m_implantAllAttrs;
    QHash<qint64, QList<TypeMaterial>> m_typeMaterials;
    QSet<qint64> m_blueprintTypeIDs;
    QSet<qint64> m_shipTypeIDs;
    QHash<qint64, SolarSystem> m_systemMap;
    QHash<qint64, QString> m_regionNames;
    QHash<qint64, Station> m_stationMap;
    QHash<qint64, QString> m_planetNames;
    QHash<qint64, PlanetSchematic> m_planetSchematics;
    QHash<qint64, PinAttributes> m_piPinAttributes;
    mutable std::optional<QHash<QString, qint64>> m_typeIDByLowerName;
};

} // namespace staticdata

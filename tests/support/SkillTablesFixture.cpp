/*
 * Builds planning tables from one literal list of eleven skills, giving each its attribute pair,
 * rank, and name with group, publishing all but Electronics, and adding five requirement links;
 * the two helpers convert plan entries to and from (skill, level) pairs.
 */
#include "support/SkillTablesFixture.h"

namespace testsupport {

namespace {

// Attribute IDs, used only as the primary and secondary entries of the list below.
constexpr qint64 Charisma = 164, Intelligence = 165, Memory = 166, Perception = 167, Willpower = 168;

} // namespace

planning::SkillTables skillTablesFixture()
{
    using namespace skill;
    planning::SkillTables tables;
    const struct {
        qint64 id;
        const char *name;
        const char *group;
        qint64 rank;
        qint64 primary;
        qint64 secondary;
    } skills[] = {
        {Gunnery, "Gunnery", "Gunnery", 1, Perception, Willpower},
        {SmallHybridTurret, "Small Hybrid Turret", "Gunnery", 1, Perception, Willpower},
        {Science, "Science", "Science", 1, Intelligence, Memory},
        {PowerGridManagement, "Power Grid Management", "Engineering", 1, Intelligence, Memory},
        {CPUManagement, "CPU Management", "Electronic Systems", 1, Intelligence, Memory},
        {SpaceshipCommand, "Spaceship Command", "Spaceship Command", 1, Perception, Willpower},
        {CaldariFrigate, "Caldari Frigate", "Spaceship Command", 2, Charisma, Perception},
        {CaldariDestroyer, "Caldari Destroyer", "Spaceship Command", 2, Perception, Willpower},
        {Electronics, "Electronics Upgrades", "Electronic Systems", 2, Intelligence, Memory},
        {Navigation, "Navigation", "Navigation", 1, Intelligence, Perception},
        {AfterburnerX, "Afterburner X", "Navigation", 1, Intelligence, Perception},
    };
    for (const auto &s : skills) {
        tables.skillAttrs.insert(s.id, {s.primary, s.secondary});
        tables.skillRanks.insert(s.id, s.rank);
        tables.typeInfo.insert(s.id, {QString::fromUtf8(s.name), QString::fromUtf8(s.group)});
        // Electronics still gets attributes, rank and names, so lookups by its ID still find it.
        if (s.id != Electronics)
            tables.publishedTypeIDs.insert(s.id);
    }
    // CaldariDestroyer needs CaldariFrigate at 3, which needs SpaceshipCommand at 1: the only
    // two-link chain here.
    tables.prerequisites = {
        {SmallHybridTurret, {{Gunnery, 1}}},
        {CaldariFrigate, {{SpaceshipCommand, 1}}},
        {CaldariDestroyer, {{CaldariFrigate, 3}}},
        {CPUManagement, {{Science, 1}}},
        {AfterburnerX, {{Navigation, 1}}},
    };
    return tables;
}

Steps levels(const std::vector<records::SkillPlanEntry> &entries)
{
    Steps out;
    // Keeps entry order and drops the IDs.
    for (const auto &e : entries)
        out.emplace_back(e.typeID, e.level);
    return out;
}

std::vector<records::SkillPlanEntry> steps(const Steps &list)
{
    std::vector<records::SkillPlanEntry> out;
    for (const auto &[t, l] : list)
        out.push_back({QUuid::createUuid(), t, l});
    return out;
}

} // namespace testsupport

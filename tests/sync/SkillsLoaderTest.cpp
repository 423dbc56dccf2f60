/*
 * Tests of the skills load: each test serves the four character routes (skills, queue, attributes,
 * implants) from the fake server, runs `loadSkills` for the fixture's character and checks the
 * four maps it fills. Names, groups and primary attributes come from the static data when it is
 * loaded, and otherwise fall back to "Unknown Skill", "Other" and 0. A good load also writes the
 * "skills" snapshot. A failure on any one route leaves all four maps and the snapshot untouched
 * and counts one failure.
 */
#include "records/SnapshotRecords.h"

#include "sync/SyncFixture.h"

using namespace app;
using synctest::CharacterID;
using testsupport::FakeResponse;

namespace {

constexpr qint64 UnknownSkill = 987654321; // no type has this ID

class SkillsLoaderTest : public synctest::SyncTest
{
protected:
    // One skill the static data knows (when loaded) and one it never does.
    void serveSkills(qint64 knownSkill, const QByteArray &queue, const QByteArray &implants)
    {
        // The unknown skill has 250 SP and the known one 8000, so `total_sp` is 8250 = 250 + 8000,
        // the value the first test checks.
        server.get(route("skills/"),
                   FakeResponse::json(QStringLiteral(R"({"skills":[)"
                                                     R"({"skill_id":%1,"skillpoints_in_skill":250,"trained_skill_level":1,"active_skill_level":1},)"
                                                     R"({"skill_id":%2,"skillpoints_in_skill":8000,"trained_skill_level":3,"active_skill_level":2}],)"
                                                     R"("total_sp":8250})")
                                          .arg(UnknownSkill)
                                          .arg(knownSkill)
                                          .toUtf8()));
        server.get(route("skillqueue/"), FakeResponse::json(queue));
        // Fixed values: intelligence 27 and bonus_remaps 1 are checked later, in memory and in the
        // snapshot.
        server.get(route("attributes/"), FakeResponse::json(R"({"charisma":17,"intelligence":27,"memory":21,)"
                                                            R"("perception":17,"willpower":17,"bonus_remaps":1})"));
        server.get(route("implants/"), FakeResponse::json(implants));
    }
};


TEST_F(SkillsLoaderTest, StoresTheFourValuesNamedFromStaticDataAndSnapshotsThem)
{
    AppState &app = start();
    loadStaticData();
    const auto &tables = app.sde().tables();
    ASSERT_FALSE(tables.skillAttrs().isEmpty());
    // The first skill with attributes in the static data stands in as the known one, so it has
    // both a type name and a primary attribute.
    const qint64 known = tables.skillAttrs().cbegin().key();
    const staticdata::TypeInfo knownType = tables.typeInfo().value(known);
    const staticdata::SkillAttributes attrs = tables.skillAttrs().value(known);
    // The queue is listed out of order: the unknown skill at position 1 comes first, the known one
    // at position 0 second. The checks below expect `queue[0]` to be the known skill, so the
    // loader must order by `queue_position`.
    serveSkills(known,
                QStringLiteral(R"([{"queue_position":1,"skill_id":%1,"finished_level":3},)"
                               R"({"queue_position":0,"skill_id":%2,"finished_level":1,"level_end_sp":500}])")
                    .arg(UnknownSkill)
                    .arg(known)
                    .toUtf8(),
                "[10211,10212]");

    run(app.loadSkills(character()));

    const records::EVESkillsData skills = app.skillsData.get().value(CharacterID);
    ASSERT_EQ(skills.skills.size(), 2u);
    EXPECT_EQ(skills.totalSP, 8250);
    EXPECT_EQ(skills.unallocatedSP, 0);
    const auto byID = [&skills](qint64 id) {
        return *std::find_if(skills.skills.cbegin(), skills.skills.cend(), [id](const auto &s) { return s.id == id; });
    };
    EXPECT_EQ(byID(known).name, knownType.name);
    EXPECT_EQ(byID(known).groupName, knownType.group);
    EXPECT_EQ(byID(UnknownSkill).name, QStringLiteral("Unknown Skill"));
    EXPECT_EQ(byID(UnknownSkill).groupName, QStringLiteral("Other"));

    const auto queue = app.skillQueue.get().value(CharacterID);
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue[0].skillID, known);
    EXPECT_EQ(queue[0].primaryAttr, attrs.primary);
    EXPECT_EQ(queue[0].levelEndSP, 500);
    // The entry carries no training start, so 0 is expected.
    EXPECT_EQ(queue[0].trainingStartSP, 0);
    EXPECT_EQ(queue[1].skillName, QStringLiteral("Unknown Skill"));
    // A skill without static attributes gets primary attribute 0.
    EXPECT_EQ(queue[1].primaryAttr, 0);
    EXPECT_EQ(app.charAttrs.get().value(CharacterID).intelligence, 27);
    EXPECT_EQ(app.charImplants.get().value(CharacterID), (std::vector<qint64>{10211, 10212}));

    // Read back through `fromJson`, so this checks what a restart would get, not what is held in
    // memory.
    const auto snapshot = app.snapshots().loadAs(QStringLiteral("skills"), CharacterID, &records::SkillsSnapshot::fromJson);
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_EQ(snapshot->skills.skills, skills.skills);
    EXPECT_EQ(snapshot->queue.size(), 2u);
    ASSERT_TRUE(snapshot->attrs.has_value());
    EXPECT_EQ(snapshot->attrs->bonusRemaps, 1);
    EXPECT_EQ(snapshot->implants, (std::vector<qint64>{10211, 10212}));
}

TEST_F(SkillsLoaderTest, EmptyQueueAndImplantsAreStoredAsEmptyLists)
{
    // No static data is loaded here, so whatever ID 3300 stands for, it gets the fallbacks.
    serveSkills(3300, "[]", "[]");
    AppState &app = start();
    run(app.loadSkills(character()));
    ASSERT_TRUE(app.skillQueue.get().contains(CharacterID));
    EXPECT_TRUE(app.skillQueue.get().value(CharacterID).empty());
    ASSERT_TRUE(app.charImplants.get().contains(CharacterID));
    EXPECT_TRUE(app.charImplants.get().value(CharacterID).empty());
    // Without static data every skill takes the fallbacks.
    for (const auto &skill : app.skillsData.get().value(CharacterID).skills) {
        EXPECT_EQ(skill.name, QStringLiteral("Unknown Skill"));
        EXPECT_EQ(skill.groupName, QStringLiteral("Other"));
    }
}

TEST_F(SkillsLoaderTest, AnyOneFailingCallChangesNothing)
{
    for (const char *failing : {"skills/", "skillqueue/", "attributes/", "implants/"}) {
        SCOPED_TRACE(failing);
        // Each pass calls `SetUp` and `TearDown` itself, so every failing route meets a fresh
        // server, settings and data directory.
        SetUp();
        serveSkills(3300, "[]", "[7]");
        // Registered after `serveSkills`; the test relies on this answer taking the place of the
        // good one for that route.
        server.get(route(QString::fromLatin1(failing)), FakeResponse::error(500, "down"));
        AppState &app = start();
        run(app.loadSkills(character()));
        EXPECT_FALSE(app.skillsData.get().contains(CharacterID));
        EXPECT_FALSE(app.skillQueue.get().contains(CharacterID));
        EXPECT_FALSE(app.charAttrs.get().contains(CharacterID));
        EXPECT_FALSE(app.charImplants.get().contains(CharacterID));
        EXPECT_FALSE(snapshotExists(QStringLiteral("skills")));
        // One failed load counts once, whichever of the four calls failed.
        EXPECT_EQ(app.characterFailureCounts.get().value(CharacterID), 1);
        TearDown();
    }
}

} // namespace

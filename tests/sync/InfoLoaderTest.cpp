/*
 * Tests the character-info loader, which gathers wallet, location, ship, clones and fatigue for
 * one character and puts names to the places and types in them. Names come from the static data
 * when it is loaded, otherwise from the POST names route or the structures route, and fall back to
 * fixed texts. The fake names route answers only for the IDs that appear in the request body. Each
 * test serves the character routes through serveInfo, may load static data through loadPlaces,
 * runs loadInfo, then reads charInfo, charFatigue, the failure counts and the stored "info"
 * snapshot. Loops that need a fresh state for each case call SetUp and TearDown themselves around
 * every round.
 */
#include "records/SnapshotRecords.h"

#include <algorithm>

#include "sync/SyncFixture.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace info_loader_test {

using namespace app;
using synctest::CharacterID;
using testsupport::FakeResponse;


// Checked by request count to tell whether the loader asked the names route at all.
const QString NamesPath = QStringLiteral("/latest/universe/names/");
// Chosen so that no generated static data names it, which leaves only the names route.
constexpr qint64 FarStation = 60999999;     // named only by the names route
constexpr qint64 NamelessStation = 60999998; // named nowhere
// The names route gives this station a name starting in lower case, which the byte-order sort of
// clones must put after every name starting in upper case.
constexpr qint64 LowercaseStation = 60999997;
constexpr qint64 Fort = 1030000000001;       // a structure the token may read
constexpr qint64 LockedFort = 1030000000002; // answers 403

class InfoLoaderTest : public synctest::SyncTest
{
protected:
    // IDs and names read back from the generated static data, so the expectations follow whatever
    // tables are generated rather than fixed values.
    struct Places
    {
        qint64 system = 0;
        QString systemName;
        QString regionName;
        qint64 station = 0;
        QString stationName;
        qint64 shipType = 0;
        QString shipTypeName;
    };

    // A system with a named region, a station and a type from the generated static data.
    Places loadPlaces()
    {
        loadStaticData();
        const auto &tables = state->sde().tables();
        Places places;
        // Takes the first system in map order whose region has a name. If no system qualifies,
        // system stays 0 and both names stay empty.
        for (auto system = tables.systemMap().cbegin(); system != tables.systemMap().cend(); ++system)
            if (tables.regionNames().contains(system->regionID)) {
                places.system = system.key();
                places.systemName = system->name;
                places.regionName = tables.regionNames().value(system->regionID);
                break;
            }
        // The station and the ship type are simply the first entries of their maps, so both tables
        // must be non-empty.
        places.station = tables.stationMap().cbegin().key();
        places.stationName = tables.stationMap().cbegin()->name;
        places.shipType = tables.typeInfo().cbegin().key();
        places.shipTypeName = tables.typeInfo().cbegin()->name;
        return places;
    }

    // By default the clones route lists no jump clones, so only tests that pass clones see any.
    void serveInfo(const QString &location, qint64 shipType, const QString &clones = QStringLiteral(R"({"jump_clones":[]})"))
    {
        server.get(route("wallet/"), FakeResponse::json("1234.5"));
        server.get(route("location/"), FakeResponse::json(location.toUtf8()));
        server.get(route("ship/"), FakeResponse::json(QStringLiteral(R"({"ship_type_id":%1,"ship_item_id":9,"ship_name":"u'A\\x42'"})")
                                                          .arg(shipType)
                                                          .toUtf8()));
        server.get(route("clones/"), FakeResponse::json(clones.toUtf8()));
        server.get(route("fatigue/"), FakeResponse::json(R"({"jump_fatigue_expire_date":"2026-05-16T00:00:00Z"})"));
        // The reply is built from the IDs found in the posted body. The trailing comma is chopped,
        // and a body matching none of them gives "[]".
        server.route("POST", NamesPath, [](const testsupport::RecordedRequest &request) {
            QByteArray body = "[";
            if (request.body.contains(QByteArray::number(FarStation)))
                body += R"({"id":60999999,"name":"Far Station","category":"station"},)";
            if (request.body.contains(QByteArray::number(LowercaseStation)))
                body += R"({"id":60999997,"name":"alpha outpost","category":"station"},)";
            if (request.body.contains("30000001"))
                body += R"({"id":30000001,"name":"Looked Up","category":"solar_system"},)";
            if (body.endsWith(','))
                body.chop(1);
            return FakeResponse::json(body + "]");
        });
        // The readable structure reports solar system 30000001, the same system the names route
        // knows as "Looked Up".
        server.get(QStringLiteral("/latest/universe/structures/%1/").arg(Fort),
                   FakeResponse::json(QStringLiteral(R"({"name":"Fort Kappa","solar_system_id":30000001})").toUtf8()));
        server.get(QStringLiteral("/latest/universe/structures/%1/").arg(LockedFort), FakeResponse::error(403, "no access"));
    }

    // Returns a default-constructed record when the character has no entry, so tests that check
    // for absence use contains() instead.
    [[nodiscard]] records::EVECharacterInfo info() const { return state->charInfo.get().value(CharacterID); }
};


TEST_F(InfoLoaderTest, NamesWhereTheCharacterIs)
{
    const struct {
        const char *why;
        // Templates use %1 for the system and %2 for the static-data station; most have no %2.
        const char *location; // %1 system, %2 static-data station
        std::optional<QString> expected; // "@" stands for the static-data station's name
    } cases[] = {
        {"in space", R"({"solar_system_id":%1})", std::nullopt},
        {"a station the static data knows", R"({"solar_system_id":%1,"station_id":%2})", QStringLiteral("@")},
        {"a station only the names route knows", R"({"solar_system_id":%1,"station_id":60999999})", QStringLiteral("Far Station")},
        {"a station named nowhere", R"({"solar_system_id":%1,"station_id":60999998})", QStringLiteral("Unknown Station")},
        {"station and structure: the station wins", R"({"solar_system_id":%1,"station_id":%2,"structure_id":1030000000001})",
         QStringLiteral("@")},
        {"a readable structure", R"({"solar_system_id":%1,"structure_id":1030000000001})", QStringLiteral("Fort Kappa")},
        {"a structure the token may not read", R"({"solar_system_id":%1,"structure_id":1030000000002})",
         QStringLiteral("Unknown Structure")},
        {"a structure ID below the structure range", R"({"solar_system_id":%1,"structure_id":5000})",
         QStringLiteral("Unknown Structure")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // Each round calls SetUp and start before, and TearDown after, so no case sees the state
        // or routes of the one before.
        SetUp();
        start();
        const Places places = loadPlaces();
        // Fills the placeholders with replace() instead of arg(), because most templates lack %2.
        QString location = QString::fromLatin1(c.location);
        location.replace(QStringLiteral("%1"), QString::number(places.system));
        location.replace(QStringLiteral("%2"), QString::number(places.station));
        serveInfo(location, places.shipType);
        run(state->loadInfo(character()));

        const records::EVECharacterInfo got = info();
        // Swaps the "@" marker for the station name found in the static data, which is known only
        // at run time.
        std::optional<QString> expected = c.expected;
        if (expected == QStringLiteral("@"))
            expected = places.stationName;
        EXPECT_EQ(got.locationName, expected);
        EXPECT_EQ(got.solarSystemID, places.system);
        EXPECT_EQ(got.solarSystemName, places.systemName);
        EXPECT_EQ(got.regionName, places.regionName);
        EXPECT_EQ(got.shipTypeName, places.shipTypeName);
        EXPECT_EQ(got.shipPilotName, QStringLiteral("AB"));
        EXPECT_EQ(got.walletBalance, 1234.5);
        TearDown();
    }
}

TEST_F(InfoLoaderTest, ClonesAreNamedByTheirTypeAndSortedInByteOrder)
{
    start();
    const Places places = loadPlaces();
    // The arg() calls fill %1 with the system, %2 with the static-data station, %3 with Fort, %4
    // with FarStation, %5 with LockedFort and %6 with LowercaseStation.
    const QString clones = QStringLiteral(R"({"last_clone_jump_date":"2026-05-01T00:00:00Z","jump_clones":[)"
                                          R"({"jump_clone_id":1,"location_id":%3,"location_type":"structure","implants":[22118,22119]},)"
                                          R"({"jump_clone_id":2,"location_id":%2,"location_type":"station","implants":[]},)"
                                          R"({"jump_clone_id":3,"location_id":%4,"location_type":"station","implants":[]},)"
                                          R"({"jump_clone_id":4,"location_id":%1,"location_type":"other","implants":[]},)"
                                          R"({"jump_clone_id":5,"location_id":123,"location_type":"other","implants":[]},)"
                                          R"({"jump_clone_id":6,"location_id":%5,"location_type":"structure","implants":[]},)"
                                          R"({"jump_clone_id":7,"location_id":%3,"location_type":"structure","implants":[]},)"
                                          R"({"jump_clone_id":8,"location_id":%6,"location_type":"station","implants":[]},)"
                                          R"({"jump_clone_id":9,"location_id":%4,"location_type":"Station","implants":[]}]})")
                               .arg(places.system)
                               .arg(places.station)
                               .arg(Fort)
                               .arg(FarStation)
                               .arg(LockedFort)
                               .arg(LowercaseStation);
    serveInfo(QStringLiteral(R"({"solar_system_id":%1})").arg(places.system), places.shipType, clones);
    run(state->loadInfo(character()));

    const std::vector<records::EVEJumpCloneInfo> got = info().jumpClones;
    ASSERT_EQ(got.size(), 9u);
    QHash<qint64, QString> names;
    std::vector<qint64> order;
    for (const auto &clone : got) {
        names.insert(clone.id, clone.locationName);
        order.push_back(clone.id);
    }
    EXPECT_EQ(names.value(1), QStringLiteral("Fort Kappa"));
    EXPECT_EQ(names.value(2), places.stationName);
    EXPECT_EQ(names.value(3), QStringLiteral("Far Station"));
    // Clone 4 has type "other" at a system ID and takes the system's name; clone 5's location 123
    // is known nowhere and gets the generic fallback.
    EXPECT_EQ(names.value(4), places.systemName);
    EXPECT_EQ(names.value(5), QStringLiteral("Unknown Location"));
    // LockedFort answers 403, so clone 6 gets the structure fallback; clones 1 and 7 share Fort
    // and both read "Fort Kappa".
    EXPECT_EQ(names.value(6), QStringLiteral("Unknown Structure"));
    EXPECT_EQ(names.value(7), QStringLiteral("Fort Kappa"));
    EXPECT_EQ(names.value(8), QStringLiteral("alpha outpost"));
    // Matched exactly: "Station" is not "station", though its location was gathered for clone 3.
    EXPECT_EQ(names.value(9), QStringLiteral("Far Station"));
    // Compares the UTF-8 bytes, so a lower-case first letter such as the one in "alpha outpost"
    // sorts after every name starting with an upper-case ASCII letter.
    EXPECT_TRUE(std::is_sorted(got.cbegin(), got.cend(), [](const auto &a, const auto &b) {
        return a.locationName.toUtf8() < b.locationName.toUtf8();
    }));
    const auto position = [&order](qint64 id) { return std::find(order.cbegin(), order.cend(), id); };
    EXPECT_GT(position(8), position(6)); // lower case after every upper-case name
    // Equal names keep the API's order.
    EXPECT_LT(position(1), position(7));
    EXPECT_LT(position(3), position(9));
    // Clone 1's two implants survive the sort; its index is recovered from its place in the order
    // list.
    EXPECT_EQ(got[static_cast<size_t>(position(1) - order.cbegin())].implants, (std::vector<qint64>{22118, 22119}));
    EXPECT_TRUE(info().lastCloneJumpDate.has_value());

    // A successful load stores fatigue next to the summary, and the "info" snapshot carries both:
    // nine clones and the fatigue expiry date.
    ASSERT_TRUE(state->charFatigue.get().contains(CharacterID));
    const auto snapshot = state->snapshots().loadAs(QStringLiteral("info"), CharacterID, &records::InfoSnapshot::fromJson);
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_EQ(snapshot->info.jumpClones.size(), 9u);
    ASSERT_TRUE(snapshot->fatigue.has_value());
    EXPECT_TRUE(snapshot->fatigue->jumpFatigueExpireDate.has_value());
}

// No static data is loaded: system 30000001 is named only by the names route, while region and
// ship type 587 fall back to fixed texts. Exactly one names request is made for all the IDs
// together.
TEST_F(InfoLoaderTest, WithoutStaticDataTheNamesRouteNamesTheSystemAndFallbacksApply)
{
    serveInfo(QStringLiteral(R"({"solar_system_id":30000001})"), 587);
    start();
    run(state->loadInfo(character()));
    EXPECT_EQ(info().solarSystemName, QStringLiteral("Looked Up"));
    EXPECT_EQ(info().regionName, QStringLiteral("Unknown Region"));
    EXPECT_EQ(info().shipTypeName, QStringLiteral("Unknown Ship"));
    EXPECT_EQ(server.requestsTo(NamesPath).size(), 1u);
}

// With the station, system, region and ship all known to the static data, the loader never posts
// to the names route.
TEST_F(InfoLoaderTest, StaticDataNamingEverythingMakesNoNamesRequest)
{
    start();
    const Places places = loadPlaces();
    serveInfo(QStringLiteral(R"({"solar_system_id":%1,"station_id":%2})").arg(places.system).arg(places.station),
              places.shipType);
    run(state->loadInfo(character()));
    EXPECT_EQ(info().locationName, places.stationName);
    EXPECT_TRUE(server.requestsTo(NamesPath).empty());
}

// Only fatigue fails. The earlier fatigue record is kept, the failure count seeded at 2 drops to 0
// because the summary loaded, and the snapshot carries the old fatigue.
TEST_F(InfoLoaderTest, FailedFatigueKeepsThePreviousOneAndStillStoresTheSummary)
{
    serveInfo(QStringLiteral(R"({"solar_system_id":30000001})"), 587);
    server.get(route("fatigue/"), FakeResponse::error(500, "fatigue down"));
    start();
    records::EVECharacterFatigue previous;
    previous.lastJumpDate = QDateTime(QDate(2026, 4, 1), QTime(0, 0), Qt::UTC);
    state->charFatigue.mutate([&](auto &map) { map.insert(CharacterID, previous); });
    state->characterFailureCounts.mutate([](auto &counts) { counts.insert(CharacterID, 2); });

    run(state->loadInfo(character()));

    EXPECT_TRUE(state->charInfo.get().contains(CharacterID));
    EXPECT_EQ(state->charFatigue.get().value(CharacterID).lastJumpDate, previous.lastJumpDate);
    EXPECT_EQ(state->characterFailureCounts.get().value(CharacterID, -1), 0);
    const auto snapshot = state->snapshots().loadAs(QStringLiteral("info"), CharacterID, &records::InfoSnapshot::fromJson);
    ASSERT_TRUE(snapshot.has_value());
    ASSERT_TRUE(snapshot->fatigue.has_value());
    EXPECT_EQ(snapshot->fatigue->lastJumpDate, previous.lastJumpDate);
}

// Fails each summary route in turn. Fatigue is never requested in any round, nothing is stored,
// and the count starts fresh at 1 each time.
TEST_F(InfoLoaderTest, AnyFailingSummaryCallStoresNeitherFatigueNorSummary)
{
    for (const char *failing : {"wallet/", "location/", "ship/", "clones/"}) {
        SCOPED_TRACE(failing);
        SetUp();
        // Clears the request log so that the fatigue check sees only this round's requests.
        server.clearLog();
        serveInfo(QStringLiteral(R"({"solar_system_id":30000001})"), 587);
        server.get(route(QString::fromLatin1(failing)), FakeResponse::error(500, "down"));
        start();
        run(state->loadInfo(character()));
        EXPECT_FALSE(state->charInfo.get().contains(CharacterID));
        EXPECT_FALSE(state->charFatigue.get().contains(CharacterID));
        EXPECT_TRUE(server.requestsTo(route("fatigue/")).empty());
        EXPECT_FALSE(snapshotExists(QStringLiteral("info")));
        EXPECT_EQ(state->characterFailureCounts.get().value(CharacterID), 1);
        TearDown();
    }
}

TEST_F(InfoLoaderTest, RemovedCharacterGetsNeitherFatigueNorSummaryNorSnapshot)
{
    serveInfo(QStringLiteral(R"({"solar_system_id":30000001})"), 587);
    // Holds back the clones answer so the character can be removed while the load is still waiting
    // on it.
    const testsupport::AnswerHold clones;
    server.get(route("clones/"), FakeResponse::json(R"({"jump_clones":[]})").heldBy(clones));
    start();
    auto loading = state->loadInfo(character());
    state->removeCharacter(character());
    // Releases the answer only after the removal, so the load finishes for a character that is
    // already gone.
    clones.release();
    run(std::move(loading));
    EXPECT_FALSE(state->charInfo.get().contains(CharacterID));
    EXPECT_FALSE(state->charFatigue.get().contains(CharacterID));
    EXPECT_FALSE(snapshotExists(QStringLiteral("info")));
    // The loading flag is cleared even though nothing is stored.
    EXPECT_FALSE(state->isLoadingInfo.get().contains(CharacterID));
}

} // namespace info_loader_test

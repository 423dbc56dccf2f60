/*
 * Drives the industry-job and planetary-colony loaders of app::AppState against a fake HTTP server
 * and checks what they leave in state and in the stored snapshots. Each test gives `server` canned
 * answers for the character's routes and the universe lookups, runs a loader to its end with
 * esitest::run, then reads industryJobs, planets, planetLayouts and the failure counters back.
 * Later loads inside one test start from the state the earlier ones left, so the order of steps
 * within a test matters.
 */
#include "app/AppState.h"

#include <gtest/gtest.h>

#include "records/SnapshotRecords.h"
#include "storage/SnapshotStore.h"
#include "support/FakeServer.h"
#include "sync/SyncFixture.h"
#include "../esi/ESIServiceTestSupport.h"

using namespace app;
using synctest::CharacterID;
using testsupport::FakeResponse;

namespace {

class IndustryPlanetsLoaderTest : public synctest::SyncTest
{
protected:
    // Calls start() once the base fixture is set up, so every test body can register routes and
    // run loaders straight away.
    void SetUp() override
    {
        SyncTest::SetUp();
        start();
    }

    // Turns a path tail into the character's own route through synctest::characterPath, the same
    // path the loaders ask for.
    QString route(const char *rest) const { return synctest::characterPath(QLatin1String(rest)); }

    const records::EVECharacter me = character();
};

// Blueprint, runs, duration and status are fixed; only the ID, facility, station, the two dates
// and the product vary. The dates are pasted in as raw text, so unreadable forms can be served.
// When product is null the product_type_id key is left out entirely, rather than written as null.
QByteArray job(qint64 id, qint64 facility, qint64 station, const char *start, const char *end, const char *product = nullptr)
{
    QString text = QStringLiteral(R"({"job_id":%1,"activity_id":1,"blueprint_id":1,"blueprint_location_id":1,
        "blueprint_type_id":999,"duration":3600,"end_date":"%2","facility_id":%3,"installer_id":1,
        "output_location_id":1,"runs":2,"start_date":"%4","station_id":%5,"status":"active"%6})")
                       .arg(id)
                       .arg(QLatin1String(end))
                       .arg(facility)
                       .arg(QLatin1String(start))
                       .arg(station)
                       .arg(product ? QStringLiteral(",\"product_type_id\":%1").arg(QLatin1String(product)) : QString());
    return text.toUtf8();
}


TEST_F(IndustryPlanetsLoaderTest, IndustryJobsAreReadNamedAndSortedByEnd)
{
    // Job 5 ends at 12:00+01:00, which is 11:00 UTC on May 1, so it sorts first although the API
    // lists it last; 2 and 4 both end at midnight on May 2, and 1 ends on May 3.
    const QByteArray list = "[" + job(1, 0, 60003760, "2026-05-01T10:00:00Z", "2026-05-03T00:00:00Z", "34") + ","
        + job(2, 1035466617946, 60003760, "2026-05-01T10:00:00.789Z", "2026-05-02T00:00:00Z") + ","
        + job(4, 30000142, 0, "2026-05-01T10:00:00Z", "2026-05-02T00:00:00Z") + ","
        + job(5, 64000000, 0, "2026-05-01T10:00:00Z", "2026-05-01T12:00:00+01:00") + "]";
    server.get(route("/industry/jobs/"), FakeResponse::json(list));
    // Both station lookups answer 404, so every location name checked below is a fallback text.
    // The structure lookup for job 2 is still asked once, as checked further down.
    server.get(QStringLiteral("/latest/universe/stations/60003760/"), FakeResponse::error(404));
    server.get(QStringLiteral("/latest/universe/stations/64000000/"), FakeResponse::error(404));

    esitest::run(state->loadIndustryJobs(me));
    const auto jobs = state->industryJobs.get().value(CharacterID);
    std::vector<qint64> ids;
    for (const auto &j : jobs)
        ids.push_back(j.id);
    // 2 and 4 end together: API order.
    EXPECT_EQ(ids, (std::vector<qint64>{5, 2, 4, 1}));
    EXPECT_EQ(jobs[0].locationName, QStringLiteral("Unknown Station"));   // 64,000,000 is a station
    EXPECT_EQ(jobs[1].locationName, QStringLiteral("Unknown Structure")); // the facility wins
    EXPECT_EQ(jobs[2].locationName, QStringLiteral("Unknown Location"));  // a solar system
    EXPECT_EQ(jobs[3].locationName, QStringLiteral("Unknown Station"));   // facility 0: the station
    EXPECT_EQ(jobs[3].productTypeID, 34);
    // The product ID is read, but its name stays unset instead of taking a fallback text, unlike
    // the blueprint name checked two lines below.
    EXPECT_FALSE(jobs[3].productTypeName);
    EXPECT_FALSE(jobs[1].productTypeID);
    EXPECT_EQ(jobs[1].blueprintTypeName, QStringLiteral("Unknown Blueprint"));
    // The fractional seconds of job 2's start date are kept to the millisecond.
    EXPECT_EQ(jobs[1].startDate.time().msec(), 789);

    // The list is fetched exactly once, and without an include_completed query parameter.
    const auto requests = server.requestsTo(route("/industry/jobs/"));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0].queryValue(QStringLiteral("include_completed")));
    EXPECT_EQ(server.requestsTo(QStringLiteral("/latest/universe/structures/1035466617946/")).size(), 1u);
    // The "industry" snapshot is read back with the same record parser, so it must hold all four
    // jobs as they were stored.
    const auto snapshot = state->snapshots().loadAs(QStringLiteral("industry"), CharacterID, [](const nlohmann::json &payload) {
        return records::recordsFromJson<records::EVEIndustryJob>(payload);
    });
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->size(), 4u);
    EXPECT_FALSE(state->isLoadingIndustry.get().value(CharacterID));

    // A failed list keeps the jobs and counts the error; so does a list whose dates
    // cannot be read (a space for the T and no zone), rather than storing it without them.
    const QList<QByteArray> failing{FakeResponse::error(500).body,
                                    "[" + job(3, 64000001, 0, "2026-05-01 10:00:00", "2026-05-02T00:00:00Z") + "]"};
    // Round 0 answers with status 500, round 1 with status 200 but a start date that cannot be
    // read. The counter is not reset between rounds, so it reads 1 and then 2, and in both rounds
    // the four jobs from the first load stay in memory and in the snapshot.
    for (int n = 0; n < failing.size(); ++n) {
        server.get(route("/industry/jobs/"), FakeResponse::json(failing[n], n == 0 ? 500 : 200));
        esitest::run(state->loadIndustryJobs(me));
        EXPECT_EQ(state->industryJobs.get().value(CharacterID).size(), 4u) << n;
        EXPECT_EQ(state->characterFailureCounts.get().value(CharacterID), n + 1);
        const auto stored = state->snapshots().loadAs(QStringLiteral("industry"), CharacterID, [](const nlohmann::json &payload) {
            return records::recordsFromJson<records::EVEIndustryJob>(payload);
        });
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->size(), 4u) << n;
    }
}

TEST_F(IndustryPlanetsLoaderTest, ColoniesAreStoredWithTheLayoutsThatCouldBeFetched)
{
    // Every summary is the same barren colony with the same last_update; only the planet ID
    // changes.
    const auto summary = [](qint64 planet) {
        return QStringLiteral(R"({"last_update":"2026-05-01T10:00:00Z","num_pins":3,"owner_id":1,"planet_id":%1,
            "planet_type":"barren","solar_system_id":30000142,"upgrade_level":4})")
            .arg(planet);
    };
    // A non-null expiry gives one extractor pin expiring then; null gives an empty pin list, that
    // is, a colony without an extractor.
    const auto layout = [](const char *expiry) {
        QString pins = QStringLiteral("[]");
        if (expiry)
            pins = QStringLiteral(R"([{"pin_id":1,"type_id":2848,"latitude":0,"longitude":0,
                "install_time":"2026-05-01T00:00:00Z","expiry_time":"%1",
                "extractor_details":{"product_type_id":2268,"cycle_time":900}}])")
                       .arg(QLatin1String(expiry));
        return QStringLiteral(R"({"pins":%1,"routes":[],"links":[]})").arg(pins).toUtf8();
    };
    server.get(route("/planets/"), FakeResponse::json(("[" + summary(1) + "," + summary(2) + "," + summary(3) + ","
                                                        + summary(4) + "]")
                                                           .toUtf8()));
    server.get(route("/planets/1/"), FakeResponse::json(layout("2026-05-01T17:00:00Z")));
    // Colony 2's layout request fails, so its expiry and layout can come only from the state
    // seeded below.
    server.get(route("/planets/2/"), FakeResponse::error(500));
    server.get(route("/planets/3/"), FakeResponse::json(layout("2026-05-01T14:00:00Z")));
    server.get(route("/planets/4/"), FakeResponse::json(layout(nullptr)));
    // An earlier load built colony 2 with its layout; a failed request keeps both.
    records::EVEPlanetaryColony earlier;
    earlier.id = 2;
    earlier.planetType = QStringLiteral("barren");
    earlier.lastUpdate = QDateTime(QDate(2026, 4, 30), QTime(10, 0), Qt::UTC);
    earlier.nextExtractorExpiry = QDateTime(QDate(2026, 5, 1), QTime(15, 0), Qt::UTC);
    // Seeds colony 2 with an extractor expiring at 15:00 UTC and an empty layout, as an earlier
    // load would have left them.
    state->planets.set({{CharacterID, {earlier}}});
    state->planetLayouts.set({{CharacterID, {{2, records::EVEPlanetLayout{}}}}});

    esitest::run(state->loadPlanets(me));
    // Fresh layouts give colony 3 an expiry of 14:00 and colony 1 one of 17:00; colony 2 sorts
    // between them by the 15:00 expiry kept from the seed, and 4, with no pins, goes last.
    const auto colonies = state->planets.get().value(CharacterID);
    std::vector<qint64> order;
    for (const auto &c : colonies)
        order.push_back(c.id);
    EXPECT_EQ(order, (std::vector<qint64>{3, 2, 1, 4})); // 2 h, 3 h, 5 h, then those without an extractor in API order
    const auto layouts = state->planetLayouts.get().value(CharacterID);
    // Four layouts, the empty one kept for colony 2 among them.
    EXPECT_EQ(layouts.size(), 4);
    EXPECT_TRUE(layouts.contains(2));
    // A failed layout request alone sets no character error and leaves the failure count at 0.
    EXPECT_FALSE(state->characterErrors.get().contains(CharacterID));
    EXPECT_EQ(state->characterFailureCounts.get().value(CharacterID), 0);

    // The "planets" snapshot stores colonies and layouts together; both hold four entries.
    const auto snapshot = state->snapshots().loadAs(QStringLiteral("planets"), CharacterID,
                                                    [](const nlohmann::json &p) { return records::PlanetsSnapshot::fromJson(p); });
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->colonies.size(), 4u);
    EXPECT_EQ(snapshot->layouts.size(), 4u);

    // A list whose dates cannot be read fails and leaves the colonies as they were.
    server.get(route("/planets/"), FakeResponse::json(summary(1).replace(QStringLiteral("2026-05-01T10:00:00Z"), QStringLiteral("yesterday")).prepend(u'[').append(u']').toUtf8()));
    esitest::run(state->loadPlanets(me));
    EXPECT_EQ(state->planets.get().value(CharacterID).size(), 4u);
    EXPECT_EQ(state->planetLayouts.get().value(CharacterID).size(), 4);
    // This failure is the only one in the test, so the count goes from 0 to 1 while both maps keep
    // four entries.
    EXPECT_EQ(state->characterFailureCounts.get().value(CharacterID), 1);
}

// A place whose lookup fails for a passing reason keeps the name the jobs already had;
// only the API's definite refusal turns it into the fallback.
TEST_F(IndustryPlanetsLoaderTest, AJobKeepsItsKnownPlaceUnlessTheLookupIsRefused)
{
    const qint64 structure = 1035466617946;
    // The seeded job has the same ID and facility as the one served, so a kept name can only come
    // from this earlier record.
    records::EVEIndustryJob earlier;
    earlier.id = 1;
    earlier.facilityID = structure;
    earlier.locationName = QStringLiteral("Keepstar One");
    state->industryJobs.set({{CharacterID, {earlier}}});
    server.get(route("/industry/jobs/"),
               FakeResponse::json("[" + job(1, structure, 60003760, "2026-05-01T10:00:00Z", "2026-05-03T00:00:00Z") + "]"));
    const struct {
        const char *why;
        FakeResponse lookup;
        QString name;
    } cases[] = {
        {"a server error keeps the name", FakeResponse::error(503), QStringLiteral("Keepstar One")},
        {"a refusal is definite", FakeResponse::error(403), QStringLiteral("Unknown Structure")},
    };
    // The rows run in order against the same state: the 503 round runs while the name is still
    // "Keepstar One", and the 403 round then replaces it. Swapping the rows would make the 503
    // round keep "Unknown Structure" instead.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        server.get(QStringLiteral("/latest/universe/structures/%1/").arg(structure), c.lookup);
        esitest::run(state->loadIndustryJobs(me));
        ASSERT_EQ(state->industryJobs.get().value(CharacterID).size(), 1u);
        EXPECT_EQ(state->industryJobs.get().value(CharacterID).front().locationName, c.name);
    }
}

} // namespace

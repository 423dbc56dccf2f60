// Pictures of the overview's assets, industry and colony tabs for review, written only on request:
//   QUILLMERE_SHOTS_DIR=<folder> test_views --gtest_also_run_disabled_tests --gtest_filter='*GlobalTabShots*'
#include <QDir>
#include <QElapsedTimer>

#include "views/global/GlobalAssetsTab.h"
#include "views/global/GlobalIndustryTab.h"
#include "views/global/GlobalPlanetaryTab.h"
#include "views/global/GlobalTabFixture.h"
#include "views/ShotSupport.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace global_assets_shots_test {

using namespace globaltest;


using shots::pump;

// Builds colonies and industry jobs around the fixture's `Now`, so the pictures stay the same from
// run to run.
class GlobalTabShots : public GlobalTabFixture
{
protected:
    static void save(QWidget &widget, const char *name) { shots::save(widget, name); }

    static records::EVEIndustryJob job(qint64 id, qint64 activity, const char *blueprint, const char *product,
                                       const char *status, qint64 start, qint64 end)
    {
        // Passes the fixture's `Now` along with the offsets in seconds, so each job's times are
        // fixed relative to the same moment as the colonies' times.
        return shots::industryJob(Now, id, activity, blueprint, product, status, start, end);
    }

    // A colony in Jita at upgrade level 4 with 9 pins; only the extractor fields depend on
    // `expiresIn`.
    static records::EVEPlanetaryColony colony(qint64 id, const char *planet, const char *type,
                                              std::optional<qint64> expiresIn, const char *product)
    {
        records::EVEPlanetaryColony c;
        c.id = id;
        c.planetName = QString::fromLatin1(planet);
        c.planetType = QString::fromLatin1(type);
        c.systemName = QStringLiteral("Jita");
        c.upgradeLevel = 4;
        c.pinCount = 9;
        // With `std::nullopt` the extractor fields keep their defaults. Otherwise the extractor
        // expires `expiresIn` seconds after `Now` and was installed three days before that. For
        // example, 18 * 3600 gives an expiry 18 hours after `Now` and an install 64800 - 259200 =
        // -194400 seconds, 54 hours, before it. A negative offset such as -3600 puts the expiry an
        // hour in the past.
        if (expiresIn) {
            c.nextExtractorExpiry = Now.addSecs(*expiresIn);
            c.extractorInstallDate = Now.addSecs(*expiresIn - 3 * 86400);
            c.extractorProductName = QString::fromLatin1(product);
        }
        return c;
    }
};


TEST_F(GlobalTabShots, DISABLED_Screens)
{
    // Fails at once rather than writing the pictures nowhere; since the test is disabled, it only
    // runs when asked for by name.
    ASSERT_FALSE(qEnvironmentVariable("QUILLMERE_SHOTS_DIR").isEmpty());
    views::icons::installTheme(); // as the application does at start
    // Brings the corporation into the global figures, so its assets and jobs below appear beside
    // the two characters'.
    includeCorporation();
    const char *jita = "Jita IV - Moon 4 - Caldari Navy Assembly Plant";
    // The pilot holds a ship, a large stack, modules and a blueprint copy in another region; the
    // second character holds two stacks in Jita. The prices below are keyed by the same type IDs,
    // so each row has a value.
    state->assets.set({{pilot.id, assets({{.id = 1, .typeID = 638, .typeName = "Raven", .location = jita},
                                          {.id = 2, .typeID = 34, .typeName = "Tritanium", .location = jita,
                                           .quantity = 4200000},
                                          {.id = 3, .typeID = 2048, .typeName = "Damage Control II", .location = jita,
                                           .quantity = 4},
                                          {.id = 4, .typeID = 17476, .typeName = "Covetor Blueprint",
                                           .location = "Amarr VIII (Oris) - Emperor Family Academy",
                                           .region = "Domain", .copy = true}})},
                       {second.id, assets({{.id = 5, .typeID = 44992, .typeName = "PLEX", .location = jita,
                                            .quantity = 500},
                                           {.id = 6, .typeID = 35, .typeName = "Pyerite", .location = jita,
                                            .quantity = 1500000}})}});
    state->corpAssets.set({{corp.id, assets({{.id = 7, .typeID = 17478, .typeName = "Retriever",
                                              .location = "Dodixie IX - Moon 20 - Federation Navy Assembly Plant",
                                              .region = "Sinq Laison", .quantity = 3}})}});
    state->assetMarketPrices.set({{638, 250000000.0}, {34, 4.1}, {2048, 1200000.0}, {44992, 4100000.0},
                                  {35, 9.8}, {17478, 28000000.0}, {17476, 900000000.0}});
    global::GlobalAssetsTab assetsTab(*state);
    assetsTab.resize(1000, 620);
    assetsTab.show();
    save(assetsTab, "global-assets.png");
    // The search runs only after typing stops, so the picture waits 200 ms for its result.
    assetsTab.searchRow()->field()->setText(QStringLiteral("ri"));
    pump(200);
    save(assetsTab, "global-assets-search.png");
    assetsTab.searchRow()->field()->clear();
    // Compact filters at a narrower width give the picture with filter chips instead of buttons.
    assetsTab.setCompactFilters(true);
    assetsTab.resize(760, 620);
    save(assetsTab, "global-assets-chips.png");
    assetsTab.hide();

    // The Raven job ended a minute before `Now` and has no product name; the others are still
    // running at `Now`.
    state->industryJobs.set({{pilot.id, {job(1, 1, "Drake Blueprint", "Drake", "active", -86400, 190000),
                                         job(2, 5, "Raven Blueprint", nullptr, "active", -7200, -60)}},
                             {second.id, {job(3, 9, "Fulleride Reaction Formula", "Fulleride", "active", -3600, 5400),
                                          job(4, 8, "Hulk Blueprint", "Hulk Blueprint", "active", -600, 30000)}}});
    state->corpIndustryJobs.set({{corp.id, {job(5, 1, "Orca Blueprint", "Orca", "active", -90000, 86400)}}});
    global::GlobalIndustryTab industry(*state);
    industry.resize(1000, 620);
    industry.show();
    save(industry, "global-industry.png");
    industry.hide();

    // One colony without an extractor, one whose extractor expires in 18 hours, and one whose
    // extractor expired an hour ago.
    state->planets.set({{pilot.id, {colony(1, "Jita IV", "barren", std::nullopt, nullptr),
                                    colony(2, "Jita VI", "temperate", 18 * 3600, "Aqueous Liquids")}},
                        {second.id, {colony(3, "Jita V", "gas", -3600, "Noble Gas")}}});
    global::GlobalPlanetaryTab planets(*state);
    planets.resize(1000, 620);
    planets.show();
    save(planets, "global-planets.png");
}

} // namespace global_assets_shots_test

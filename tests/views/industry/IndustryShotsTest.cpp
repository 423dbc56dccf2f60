// Pictures of the industry, colony and mining screens for review, written only on request:
//   QUILLMERE_SHOTS_DIR=<folder> test_views --gtest_also_run_disabled_tests --gtest_filter='*IndustryShots*'
#include <QDir>
#include <QElapsedTimer>

#include "views/industry/IndustryView.h"
#include "views/industry/ListScreenFixture.h"
#include "views/mining/MiningLedgerView.h"
#include "views/planets/PlanetaryColonyDetailView.h"
#include "views/planets/PlanetaryIndustryView.h"
#include "views/ShotSupport.h"

using records::EVEPlanetPin;
using Category = EVEPlanetPin::Category;

namespace {

using shots::pump;

// Adds a screenshot saver and a job builder tied to the fixture's Now on top of the list screen
// fixture.
class IndustryShots : public testsupport::ListScreenFixture
{
protected:
    static void save(QWidget &widget, const char *name) { shots::save(widget, name); }

    static records::EVEIndustryJob job(qint64 id, qint64 activity, const char *blueprint, const char *product,
                                       const char *status, qint64 start, qint64 end)
    {
        // The start and end offsets go through with the fixture's Now, so each job's times are
        // placed around that moment.
        return shots::industryJob(Now, id, activity, blueprint, product, status, start, end);
    }
};


// Disabled, so it runs only when disabled tests are asked for.
TEST_F(IndustryShots, DISABLED_Screens)
{
    // Stops the run before any screen is built if no output folder is named.
    ASSERT_FALSE(qEnvironmentVariable("QUILLMERE_SHOTS_DIR").isEmpty());
    // Icons are themed before any view exists, so the shots show the themed icons.
    views::icons::installTheme(); // as the application does at start
    auto invention = job(2, 8, "Raven Blueprint", "Raven Navy Issue Blueprint", "active", -7200, 80000);
    invention.probability = 0.425;
    // The jobs cover active, paused, delivered and cancelled states, plus an active reaction whose
    // end is already 60 seconds past, so one shot holds each kind of row.
    state->industryJobs.set({{pilot.id,
                              {job(1, 1, "Drake Blueprint", "Drake", "active", -86400, 190000), invention,
                               job(3, 9, "Fulleride Reaction Formula", "Fulleride", "active", -3600, -60),
                               job(4, 5, "Rifter Blueprint", nullptr, "paused", -600, 3000),
                               job(5, 3, "Hulk Blueprint", nullptr, "delivered", -90000, -3000),
                               job(6, 4, "Orca Blueprint", nullptr, "cancelled", -90000, -3000)}}});
    views::IndustryView industry(*state);
    industry.setCharacter(pilot);
    industry.resize(980, 560);
    industry.show();
    save(industry, "industry.png");

    // The three colonies come back as gas, barren and lava but are stored in a different order,
    // barren first.
    const auto [gas, barren, lava] = shots::colonies(Now);
    state->planets.set({{pilot.id, {barren, gas, lava}}});

    // Only the gas colony gets a pin layout, keyed first by character and then by that planet's
    // id.
    records::EVEPlanetLayout layout;
    EVEPlanetPin center;
    center.id = 255;
    center.typeName = QStringLiteral("Gas Command Center");
    center.category = Category::CommandCenter;
    center.capacityM3 = 500;
    center.usedM3 = 120;
    center.contents = {{2393, QStringLiteral("Bacteria"), 1000, 0.12}};
    EVEPlanetPin ecu;
    // This id is the route's source below, so the route leaves this extractor.
    ecu.id = 0x1A2;
    ecu.typeName = QStringLiteral("Gas Extractor Control Unit");
    ecu.category = Category::ExtractorControlUnit;
    ecu.extractorHeadCount = 8;
    ecu.cycleTimeSeconds = 3600;
    // The extractor's cycle began 59 seconds before Now.
    ecu.lastCycleStart = Now.addSecs(-59);
    ecu.expiryDate = gas.nextExtractorExpiry;
    ecu.extractorProductName = QStringLiteral("Reactive Gas");
    ecu.qtyPerCycle = 6100;
    EVEPlanetPin factory;
    factory.id = 0x2B3;
    factory.typeName = QStringLiteral("Gas Basic Industry Facility");
    factory.category = Category::BasicIndustry;
    factory.schematicID = 121;
    factory.cycleTimeSeconds = 1800;
    // The factory is 900 of its 1800 seconds into a cycle, halfway through.
    factory.lastCycleStart = Now.addSecs(-900);
    factory.schematicOutputName = QStringLiteral("Oxidizing Compound");
    factory.schematicOutputQty = 20;
    factory.schematicInputs = {{2312, QStringLiteral("Reactive Gas"), 3000}};
    EVEPlanetPin storage;
    // This id is the route's destination, so the extracted gas flows into this storage.
    storage.id = 0x3C4;
    storage.typeName = QStringLiteral("Gas Storage Facility");
    storage.category = Category::StorageFacility;
    storage.capacityM3 = 12000;
    storage.usedM3 = 6000;
    storage.contents = {{2312, QStringLiteral("Reactive Gas"), 600000, 0.01}};
    layout.pins = {ecu, center, factory, storage};
    records::EVEPlanetRoute route;
    route.id = 1;
    route.sourcePinID = 0x1A2;
    route.destinationPinID = 0x3C4;
    route.contentTypeName = QStringLiteral("Reactive Gas");
    route.quantity = 6100;
    layout.routes = {route};
    state->planetLayouts.set({{pilot.id, {{gas.id, layout}}}});

    views::PlanetaryIndustryView colonies(*state);
    colonies.setCharacter(pilot);
    colonies.resize(980, 420);
    colonies.show();
    save(colonies, "colonies.png");
    // The detail sheet is built for the gas colony, which is the one that has a layout.
    views::PlanetaryColonyDetailView sheet(*state, gas, pilot.id, Now);
    sheet.resize(720, 820);
    sheet.show();
    save(sheet, "colony-sheet.png");

    std::vector<records::EVEMiningEntry> ledger;
    const struct {
        qint64 type;
        const char *name;
        double volume;
    } ores[] = {{1230, "Veldspar", 0.1}, {1228, "Scordite", 0.15}, {20, "Kernite", 1.2}, {22, "Arkonor", 16}};
    // Four days times four ores gives sixteen ledger entries.
    for (int d = 0; d < 4; ++d) {
        for (const auto &ore : ores) {
            records::EVEMiningEntry e;
            e.date = QDateTime(Now.date().addDays(-d), QTime(0, 0), Qt::UTC);
            e.solarSystemID = 30000142;
            // Odd days take one system name and even days the other, while the system id stays the
            // same.
            e.solarSystemName = d % 2 ? QStringLiteral("Jita") : QStringLiteral("Perimeter");
            e.typeID = ore.type;
            e.typeName = QString::fromLatin1(ore.name);
            // Integer arithmetic: on day 0 Veldspar (1230 % 7 = 5) gets 12345 / 6 = 2057, and
            // Arkonor (22 % 7 = 1) gets 12345 / 2 = 6172.
            e.quantity = 12345 * (d + 1) / (ore.type % 7 + 1);
            e.volumePerUnit = ore.volume;
            ledger.push_back(e);
        }
    }
    state->miningLedger.set({{pilot.id, ledger}});
    // Scordite (1228) is given no price here.
    state->miningMarketPrices.set({{1230, 15.2}, {20, 410.0}, {22, 2800.0}});
    views::MiningLedgerView mining(*state);
    mining.setCharacter(pilot);
    mining.resize(1000, 900);
    mining.show();
    save(mining, "mining-summary.png");
    // The same view is shot a second time with its summary hidden.
    mining.setShowSummary(false);
    save(mining, "mining-ledger.png");
}

} // namespace

// Pictures of the global training, orders, wallet, contracts, mining, industry and colony tabs for
// review, written only on request:
//   QUILLMERE_SHOTS_DIR=<folder> test_views --gtest_also_run_disabled_tests --gtest_filter='*GlobalTabsShots*'
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include "../wallet/DataScreenFixture.h"
#include "platform/Hosts.h"
#include "platform/Settings.h"
#include "support/FakeImages.h"
#include "support/FakeServer.h"
#include "views/global/GlobalContractsTab.h"
#include "views/global/GlobalIndustryTab.h"
#include "views/global/GlobalMiningTab.h"
#include "views/global/GlobalOrdersTab.h"
#include "views/global/GlobalPlanetaryTab.h"
#include "views/global/GlobalTrainingTab.h"
#include "views/global/GlobalWalletTab.h"
#include "views/ShotSupport.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace global_tabs_shots_test {


using screentest::Now;

using shots::pump;

// Fixture for the picture tests: three characters with fake portraits and one corporation that is
// stored and included in the global statistics, with every image and price served by the fake
// server.
class GlobalTabsShots : public screentest::DataScreenTest
{
protected:
    // Portraits and prices come from the fake services, never from the internet. The
    // state reads the API host when it is made, so they are set before.
    void configure() override
    {
        // All three hosts point at the same fake server, so the portrait, logo and price requests
        // all reach the routes that SetUp registers.
        for (const auto host : {platform::Host::Api, platform::Host::Images, platform::Host::Prices})
            platform::Settings().setValue(platform::hostSettingKey(host), server.baseUrl().toString());
    }

    // The base setup runs first, so `state` exists before the characters, routes and corporation
    // are stored in it.
    void SetUp() override
    {
        DataScreenTest::SetUp();
        // The colours and names are matched by index: character i gets a portrait filled with
        // colour i.
        const QColor colours[] = {QColor(200, 120, 90), QColor(90, 140, 200), QColor(120, 180, 110)};
        // The third name holds angle-bracket tags and an ampersand, so its picture shows how such
        // a name is drawn.
        const char *names[] = {"Aria Solenne", "Brin Okoro", "Cato <b>Vex</b> & Co"};
        std::vector<records::EVECharacter> characters;
        for (int i = 0; i < 3; ++i) {
            records::EVECharacter c;
            // The ids are 2112000001, 2112000002 and 2112000003, and each portrait route is built
            // from the same id.
            c.id = 2112000001 + i;
            c.name = QString::fromUtf8(names[i]);
            characters.push_back(c);
            // One portrait route is registered per character id, so each row gets its own colour.
            server.get(QStringLiteral("/characters/%1/portrait").arg(c.id), testsupport::pngResponse(colours[i]));
        }
        state->characters.set(characters);
        corporation.id = 98000001;
        corporation.name = QStringLiteral("Ore & Sons Logistics");
        // This logo route writes the id out literally, so it has to stay equal to `corporation.id`
        // set just above.
        server.get(QStringLiteral("/corporations/98000001/logo"), testsupport::pngResponse(QColor(200, 160, 40)));
        state->corporations.set({corporation});
        // Both the global switch and the per-corporation flag are set, so the corporation's
        // orders, contracts and jobs appear beside the characters' rows.
        state->setIncludeCorpsInGlobalStats(true);
        state->setCorporationIncluded(corporation.id, true);
    }

    // Every picture has the same 1100 by 720 frame. The widget is shown before it is saved, and
    // the 400 is passed on to `shots::save` unchanged.
    void save(QWidget &widget, const char *name)
    {
        widget.resize(1100, 720);
        widget.show();
        shots::save(widget, name, 400);
    }

    testsupport::FakeServer server;
    records::EVECorporation corporation;
};


// The DISABLED_ prefix makes googletest skip this test unless `--gtest_also_run_disabled_tests` is
// given.
TEST_F(GlobalTabsShots, DISABLED_Tabs)
{
    // Without the output folder set, the test stops here instead of rendering pictures it has
    // nowhere to write.
    ASSERT_FALSE(qEnvironmentVariable("QUILLMERE_SHOTS_DIR").isEmpty());
    views::icons::installTheme(); // as the application does at start
    // `ids(i)` reads the character stored at index i, so it depends on the order SetUp stored them
    // in: 0 is Aria, 1 is Brin and 2 is Cato.
    const auto ids = [this](int i) { return state->characters.get().at(static_cast<std::size_t>(i)).id; };

    // Training: one training, one paused, one never loaded.
    records::EVESkillQueueItem gunnery;
    gunnery.skillName = QStringLiteral("Large Hybrid Turret");
    gunnery.finishedLevel = 4;
    gunnery.startDate = Now.addSecs(-3600);
    // The skill finishes 2 days, 3 hours and 10 minutes after `Now`: 2*86400 + 3*3600 + 600 =
    // 184200 seconds.
    gunnery.finishDate = Now.addSecs(2 * 86400 + 3 * 3600 + 600);
    records::EVESkillQueueItem paused = gunnery;
    // With no finish date, this copy stands for the paused queue.
    paused.finishDate.reset();
    // The first character has three queue entries and the second has the paused one. `ids(2)` has
    // no key in the map, which makes it the never-loaded queue.
    state->skillQueue.set({{ids(0), {gunnery, gunnery, gunnery}}, {ids(1), {paused}}});
    records::EVESkillsData a, b;
    a.totalSP = 48123456;
    // Only the first character has unallocated points. The third has no skills data at all.
    a.unallocatedSP = 250000;
    b.totalSP = 12345678;
    state->skillsData.set({{ids(0), a}, {ids(1), b}});
    global::GlobalTrainingTab training(*state);
    save(training, "global-training.png");

    // Orders.
    const auto order = [](qint64 id, const char *type, const char *state, bool buy, qint64 ageHours) {
        records::EVEMarketOrder o;
        o.id = id;
        o.typeName = QString::fromUtf8(type);
        o.state = QString::fromUtf8(state);
        o.isBuyOrder = buy;
        // The price scales with the id, so each order shows a different figure: id 4 gives 5.25 *
        // 4 = 21.00.
        o.price = 5.25 * static_cast<double>(id);
        o.volumeTotal = 1000;
        o.volumeRemain = 400;
        o.duration = 90;
        o.issued = Now.addSecs(-ageHours * 3600);
        o.locationName = QStringLiteral("Jita IV - Moon 4 - Caldari Navy Assembly Plant");
        o.regionName = QStringLiteral("The Forge");
        return o;
    };
    // `ids(2)` is stored with an empty list, so that owner counts as loaded but has no orders.
    state->marketOrders.set({{ids(0), {order(1, "Tritanium", "active", false, 2), order(2, "Pyerite", "expired", true, 300)}},
                             {ids(1), {order(3, "Mexallon", "active", true, 5)}},
                             {ids(2), {}}});
    // The corporation's sell order goes in a separate map keyed by the corporation id, and it
    // appears only because SetUp included the corporation.
    state->corpMarketOrders.set({{corporation.id, {order(4, "Isogen", "active", false, 1)}}});
    global::GlobalOrdersTab orders(*state);
    save(orders, "global-orders.png");

    // Wallet.
    records::EVECharacterInfo rich, poor;
    rich.walletBalance = 1234567.89;
    // The second and third characters share the same negative balance.
    poor.walletBalance = -250000;
    state->charInfo.set({{ids(0), rich}, {ids(1), poor}, {ids(2), poor}});
    // The corporation holds one wallet division entry, so its balance contributes to the combined
    // figure.
    state->corpWalletDivisions.set({{corporation.id, {{1, {}, 5000000}}}});
    // `age` is in minutes (age*60 seconds), and the amount is optional, so a row can carry no
    // amount.
    const auto entry = [](qint64 id, const char *ref, std::optional<double> amount, const char *description, qint64 age) {
        records::EVEWalletJournalEntry e;
        e.id = id;
        e.refType = QString::fromUtf8(ref);
        e.amount = amount;
        e.description = QString::fromUtf8(description);
        e.date = Now.addSecs(-age * 60);
        return e;
    };
    // The reference types mix lower and upper case, and two descriptions are empty, so the picture
    // shows how each is rendered.
    state->walletJournal.set({{ids(0), {entry(1, "player_donation", 1230000, "Aria deposited cash", 5),
                                        entry(2, "market_escrow", -2.5e6, "", 50)}},
                              {ids(1), {entry(3, "BOUNTY_PRIZES", 845000, "", 20)}},
                              {ids(2), {}}});
    global::GlobalWalletTab wallet(*state);
    save(wallet, "global-wallet.png");

    // Contracts.
    const auto contract = [](qint64 id, const char *type, const char *status, qint64 issuerID, const char *issuer,
                             const char *assignee, const char *title, double price, double reward) {
        records::EVEContract c;
        c.id = id;
        c.type = QString::fromUtf8(type);
        c.status = QString::fromUtf8(status);
        c.issuerID = issuerID;
        c.issuerName = QString::fromUtf8(issuer);
        c.assigneeName = QString::fromUtf8(assignee);
        c.title = QString::fromUtf8(title);
        c.price = price;
        c.reward = reward;
        c.startLocationName = QStringLiteral("Jita IV - Moon 4");
        c.endLocationName = QStringLiteral("Amarr VIII (Oris)");
        c.dateIssued = Now.addSecs(-id * 7200);
        c.dateExpired = Now.addDays(5);
        return c;
    };
    // Contract 2 is issued by someone outside the account (id 7) and assigned to Aria, so it shows
    // from the assignee's side.
    state->contracts.set({{ids(0), {contract(1, "item_exchange", "outstanding", ids(0), "Aria Solenne", "", "Tengu hull", 350e6, 0),
                                    contract(2, "courier", "in_progress", 7, "Zed Hauler", "Aria Solenne", "", 0, 12e6)}},
                          {ids(1), {contract(3, "auction", "finished", ids(1), "Brin Okoro", "", "", 4.5e6, 0)}},
                          {ids(2), {}}});
    // The corporation's contract is deleted and issued by id 9, with the corporation as the
    // assignee.
    state->corpContracts.set({{corporation.id, {contract(4, "item_exchange", "deleted", 9, "Director", "Ore & Sons Logistics",
                                                         "Moon goo", 1.25e9, 0)}}});
    global::GlobalContractsTab contracts(*state);
    save(contracts, "global-contracts.png");

    // Mining, as summary and as ledger.
    const auto line = [](qint64 days, const char *type, qint64 typeID, qint64 quantity, double volume) {
        records::EVEMiningEntry e;
        // Each entry is dated at midnight UTC, `days` days before `Now`'s date, so entries with
        // the same `days` fall on one day.
        e.date = QDateTime(Now.date().addDays(-days), QTime(0, 0), Qt::UTC);
        e.typeName = QString::fromUtf8(type);
        e.typeID = typeID;
        e.quantity = quantity;
        e.volumePerUnit = volume;
        e.solarSystemID = 30000142;
        e.solarSystemName = QStringLiteral("Jita");
        return e;
    };
    // Both characters mined Veldspar under the same type id, so the summary has an ore shared by
    // two contributors.
    state->miningLedger.set({{ids(0), {line(0, "Veldspar", 1230, 12000, 0.1), line(1, "Scordite", 1228, 8000, 0.15)}},
                             {ids(1), {line(0, "Pyroxeres", 1224, 5000, 0.3), line(0, "Veldspar", 1230, 3000, 0.1)}},
                             {ids(2), {}}});
    // The prices are keyed by the same type ids as the ledger lines, which lets the summary put a
    // value on each ore.
    state->miningMarketPrices.set({{1230, 15.5}, {1228, 22.0}, {1224, 40.0}});
    global::GlobalMiningTab mining(*state);
    save(mining, "global-mining-summary.png");
    // The same widget is switched to the ledger and saved again, with no new tab built.
    mining.setShowSummary(false);
    save(mining, "global-mining-ledger.png");

    // Industry: every owner's jobs, the corporation's among them.
    auto invention = shots::industryJob(Now, 2, 8, "Raven Blueprint", "Raven Navy Issue Blueprint", "active", -7200, 80000);
    // Only this job carries a success probability.
    invention.probability = 0.425;
    // The character jobs cover the active, paused and delivered states, and the corporation's job
    // below is cancelled.
    state->industryJobs.set(
        {{ids(0), {shots::industryJob(Now, 1, 1, "Drake Blueprint", "Drake", "active", -86400, 190000), invention}},
         {ids(1), {shots::industryJob(Now, 3, 9, "Fulleride Reaction Formula", "Fulleride", "active", -3600, -60),
                   shots::industryJob(Now, 4, 5, "Rifter Blueprint", nullptr, "paused", -600, 3000)}},
         {ids(2), {shots::industryJob(Now, 5, 3, "Hulk Blueprint", nullptr, "delivered", -90000, -3000)}}});
    state->corpIndustryJobs.set(
        {{corporation.id, {shots::industryJob(Now, 6, 4, "Orca Blueprint", nullptr, "cancelled", -90000, -3000)}}});
    global::GlobalIndustryTab industry(*state);
    save(industry, "global-industry.png");

    // Colonies: extracting, expired and idle, with storage filling up.
    const auto [gas, barren, lava] = shots::colonies(Now);
    // The first character holds two colonies and the second holds one. The third is stored with
    // none.
    state->planets.set({{ids(0), {gas, lava}}, {ids(1), {barren}}, {ids(2), {}}});
    global::GlobalPlanetaryTab planets(*state);
    save(planets, "global-planets.png");
}

// The training table at the width the smallest window leaves it, in three desktop
// font sizes, with unallocated skill points in the last column.
TEST_F(GlobalTabsShots, DISABLED_TrainingAtTheNarrowestInThreeFontSizes)
{
    // Same guard as the other picture test: no output folder, no pictures.
    ASSERT_FALSE(qEnvironmentVariable("QUILLMERE_SHOTS_DIR").isEmpty());
    views::icons::installTheme();
    const auto ids = [this](int i) { return state->characters.get().at(static_cast<std::size_t>(i)).id; };
    records::EVESkillQueueItem gunnery;
    gunnery.skillName = QStringLiteral("Large Hybrid Turret Specialization");
    gunnery.finishedLevel = 4;
    gunnery.startDate = Now.addSecs(-3600);
    // The skill finishes 2 days, 13 hours and 10 minutes ahead: 172800 + 46800 + 600 = 220200
    // seconds.
    gunnery.finishDate = Now.addSecs(2 * 86400 + 13 * 3600 + 600);
    state->skillQueue.set({{ids(0), {gunnery, gunnery, gunnery}}, {ids(1), {gunnery}}, {ids(2), {}}});
    records::EVESkillsData a, b;
    a.totalSP = 148123456;
    // Both characters have unallocated points, of different digit counts, so the last column must
    // fit more than one width.
    a.unallocatedSP = 9109;
    b.totalSP = 12345678;
    b.unallocatedSP = 65950;
    state->skillsData.set({{ids(0), a}, {ids(1), b}});
    // The application font is saved, so it can be put back after the loop and later tests in the
    // process do not inherit the 12-point font.
    const QFont before = QApplication::font();
    for (const int points : {9, 11, 12}) {
        QFont font = before;
        font.setPointSize(points);
        QApplication::setFont(font);
        // A new tab is built inside each pass, so it is created and laid out under that pass's
        // font, and it is destroyed before the next size.
        global::GlobalTrainingTab training(*state);
        training.resize(460, 300);
        training.show();
        // The file name carries the size: 11 points gives "global-training-460-11pt.png". The
        // temporary byte array lives until the end of the statement, which covers the call.
        shots::save(training, QStringLiteral("global-training-460-%1pt.png").arg(points).toLatin1().constData(), 400);
    }
    QApplication::setFont(before);
}

} // namespace global_tabs_shots_test

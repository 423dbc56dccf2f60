/*
 * Builds the sample jobs, colonies, planet layout, mining ledger, killmails, corporation and
 * wealth history from fixed tables, setting every date as an offset before or after the `now`
 * passed in. Small helpers in the anonymous namespace fill the fields that repeat: the Raven
 * blueprint job, hostile participants, lost items and corporation journal rows. The public
 * builders then set their own values on top of those. Type names come from demoTypeNames and
 * character names from demoCharacters, so the corporation and killmail builders depend on those
 * once-per-run tables. The wealth history reads the other builders' wallet and asset totals and
 * overlays a seeded xorshift walk, so for the same owner IDs the walk repeats on every call.
 */
#include "app/DemoData.h"

#include <algorithm>

#include "app/WealthHistory.h"

// The sample industry jobs, colonies, mining ledger and killmails of the two sample
// characters, the sample corporation, and the generated wealth history.

namespace app::demo {

namespace {


// Fills the fields shared by every sample Raven blueprint job: the blueprint, the Jita station as
// both facility and location, and the status "active". Callers then set the activity, runs, cost
// and dates. `now` is accepted but not read.
records::EVEIndustryJob ravenJob(qint64 id, const QDateTime &now)
{
    records::EVEIndustryJob job;
    job.id = id;
    job.blueprintTypeID = 691;
    job.blueprintTypeName = QStringLiteral("Raven Blueprint");
    job.facilityID = JitaStationID;
    job.stationID = JitaStationID;
    job.locationName = jitaStation();
    job.status = QStringLiteral("active");
    Q_UNUSED(now);
    return job;
}

// Every participant built here gets character ID 90000999 and the same hostile corporation and
// alliance. A caller that needs a distinct pilot must overwrite characterID afterwards, as the
// kill victim does.
records::EVEKillmail::Participant hostile(const char *name, qint64 shipTypeID, const char *shipName)
{
    records::EVEKillmail::Participant participant;
    participant.characterID = 90000999;
    participant.characterName = QString::fromUtf8(name);
    participant.corporationID = 98000009;
    participant.corporationName = QStringLiteral("Hostile Corp");
    participant.corporationTicker = QStringLiteral("HOST");
    participant.allianceID = 99000009;
    participant.allianceName = QStringLiteral("Red Alliance");
    participant.allianceTicker = QStringLiteral("RED");
    participant.shipTypeID = shipTypeID;
    participant.shipTypeName = QString::fromUtf8(shipName);
    return participant;
}

records::EVEKillmail::Item lostItem(qint64 typeID, const char *name, qint64 flag, qint64 dropped, qint64 destroyed)
{
    records::EVEKillmail::Item item;
    item.typeID = typeID;
    item.typeName = QString::fromUtf8(name);
    item.flag = flag;
    item.quantityDropped = dropped;
    item.quantityDestroyed = destroyed;
    return item;
}

// The row is dated ageSeconds before now. `balance` is the division balance after this entry, so
// in a newest-first list each row's balance minus its amount gives the next row's balance.
records::EVEWalletJournalEntry corpEntry(qint64 id, qint64 ageSeconds, const char *refType, double amount, double balance,
                                         const char *description, qint64 first, qint64 second, const QDateTime &now)
{
    records::EVEWalletJournalEntry entry;
    entry.id = id;
    entry.date = now.addSecs(-ageSeconds);
    entry.refType = QString::fromLatin1(refType);
    entry.amount = amount;
    entry.balance = balance;
    entry.description = QString::fromUtf8(description);
    entry.firstPartyID = first;
    entry.secondPartyID = second;
    return entry;
}

// Builds the whole sample corporation in one pass; demoCorporation calls it once and keeps the
// result. The contracts read demoCharacters(now).at(1), which throws std::out_of_range unless
// there are at least two sample characters.
DemoCorporationData buildCorporation(const QDateTime &now)
{
    DemoCorporationData data;
    records::EVECorporation &corp = data.corporation;
    corp.id = CorporationID;
    corp.name = QStringLiteral("Demo Industries");
    corp.ticker = QStringLiteral("DEMO");
    corp.allianceID = 99000001;
    corp.allianceName = QStringLiteral("Sandbox Coalition");
    corp.ceoID = FirstCharacterID;
    corp.memberCount = 12;
    corp.taxRate = 0.1;
    corp.dateFounded = now.addSecs(-900 * Day);
    corp.homeStationID = JitaStationID;
    corp.directorCharacterID = FirstCharacterID;
    corp.roles.roles = {QStringLiteral("Director")};

    // Keys 1 to 4 match the digit in the CorpSAG location flags of the assets below.
    data.hangarDivisionNames = {{1, QStringLiteral("Trade Goods")}, {2, QStringLiteral("Ships")},
                                {3, QStringLiteral("Ammo")},        {4, QStringLiteral("Minerals")}};
    // Division IDs 1 to 3 key the journal and transaction hashes below, and each division's
    // balance equals the balance on its newest journal row.
    data.walletDivisions = {{1, QStringLiteral("Master Wallet"), 14'800'000'000.0},
                            {2, QStringLiteral("Buyback"), 2'100'000'000.0},
                            {3, QStringLiteral("Ratting"), 760'000'000.0}};

    // Traced oldest to newest: 14,709,396,805 − 118 = 14,709,396,687, then − 9,396,687 =
    // 14,700,000,000, then + 100,000,000 = 14,800,000,000, which is the Master Wallet balance.
    data.walletJournal[1] = {
        corpEntry(1, 2 * Hour, "player_donation", 100'000'000, 14'800'000'000, "Member donation", SecondCharacterID, CorporationID, now),
        corpEntry(2, 8 * Hour, "office_rental_fee", -9'396'687, 14'700'000'000, "Office rental fee", CorporationID, 1000035, now),
        corpEntry(3, Day, "industry_job_tax", -118, 14'709'396'687, "Industry facility tax", CorporationID, 1000125, now),
        corpEntry(4, 2 * Day, "bounty_prizes", 42'500'000, 14'709'396'805, "Bounty payout", 1000125, CorporationID, now),
    };
    // The same chain holds here: 2,193,400,000 − 75,000,000 = 2,118,400,000, then − 18,400,000 =
    // 2,100,000,000.
    data.walletJournal[2] = {
        corpEntry(201, 4 * Hour, "market_transaction", -18'400'000, 2'100'000'000, "Buyback purchase", CorporationID, 90000003, now),
        corpEntry(202, 11 * Hour, "corporation_account_withdrawal", -75'000'000, 2'118'400'000, "Buyback float top-up",
                  FirstCharacterID, CorporationID, now),
        corpEntry(203, 2 * Day, "market_transaction", -6'250'000, 2'193'400'000, "Buyback purchase", CorporationID,
                  SecondCharacterID, now),
    };
    // Likewise 738,350,000 + 8,900,000 = 747,250,000, then + 12,750,000 = 760,000,000, the Ratting
    // balance.
    data.walletJournal[3] = {
        corpEntry(301, 5 * Hour, "bounty_prizes", 12'750'000, 760'000'000, "Ratting bounties", 1000125, CorporationID, now),
        corpEntry(302, Day, "ess_escrow_transfer", 8'900'000, 747'250'000, "ESS payout", 1000125, CorporationID, now),
        corpEntry(303, 3 * Day, "corporation_account_withdrawal", -40'000'000, 738'350'000, "Transfer to Master Wallet",
                  CorporationID, CorporationID, now),
    };

    // The braced initialiser fills EVEWalletTransaction in declaration order. A type ID missing
    // from demoTypeNames gets QHash::value's default, an empty name.
    const auto transaction = [&now](qint64 id, qint64 age, qint64 typeID, qint64 quantity, double price, bool buy, qint64 client) {
        return records::EVEWalletTransaction{id, now.addSecs(-age), typeID, demoTypeNames().value(typeID), quantity, price, buy,
                                             client, JitaStationID};
    };
    data.walletTransactions[1] = {transaction(1, 3 * Hour, 34, 8'000'000, 5.1, true, 1000044),
                                  transaction(2, Day, 44992, 1'000, 4'680'000, false, 1000035)};
    data.walletTransactions[2] = {transaction(211, 4 * Hour, 638, 2, 235'000'000, true, 90000003),
                                  transaction(212, 2 * Day, 17478, 1, 31'500'000, true, SecondCharacterID)};
    data.walletTransactions[3] = {transaction(311, 7 * Hour, 40520, 3, 812'000'000, false, 1000044)};

    const struct {
        qint64 id;
        qint64 typeID;
        qint64 quantity;
        const char *flag;
        bool singleton;
    } assets[] = {
        // Ships by the several are packaged stacks: an assembled ship is one item.
        {2000001, 44992, 1'500, "CorpSAG1", false},  {2000002, 638, 3, "CorpSAG2", false},
        {2000003, 17478, 5, "CorpSAG2", false},      {2000004, 2048, 40, "CorpSAG3", false},
        {2000005, 34, 12'000'000, "CorpSAG4", false}, {2000006, 35, 3'400'000, "CorpSAG4", false},
    };
    // Each row becomes a non-singleton stack in the Jita station in The Forge, with its name
    // looked up by type ID.
    for (const auto &row : assets) {
        records::EVEAsset asset;
        asset.id = row.id;
        asset.typeID = row.typeID;
        asset.typeName = demoTypeNames().value(row.typeID);
        asset.quantity = row.quantity;
        asset.locationName = jitaStation();
        asset.regionName = QStringLiteral("The Forge");
        asset.locationFlag = QString::fromLatin1(row.flag);
        asset.locationType = QStringLiteral("other");
        asset.isSingleton = row.singleton;
        data.assets.push_back(std::move(asset));
    }

    const auto &characters = demoCharacters(now);
    records::EVEContract buyback;
    buyback.id = 9000001;
    buyback.type = QStringLiteral("item_exchange");
    buyback.status = QStringLiteral("outstanding");
    buyback.title = QStringLiteral("Corp Mineral Buyback");
    buyback.assigneeID = SecondCharacterID;
    buyback.assigneeName = characters.at(1).name;
    buyback.endLocationID = JitaStationID;
    buyback.endLocationName = jitaStation();
    buyback.reward = 320'000'000;
    buyback.volume = 14'000;
    buyback.dateIssued = now.addSecs(-Day);
    buyback.dateExpired = now.addSecs(6 * Day);
    records::EVEContract haul;
    haul.id = 9000002;
    haul.type = QStringLiteral("courier");
    haul.status = QStringLiteral("in_progress");
    haul.title = QStringLiteral("Jita → Amarr Corp Haul");
    haul.assigneeID = FirstCharacterID;
    haul.assigneeName = characters.at(0).name;
    haul.acceptorID = FirstCharacterID;
    haul.acceptorName = characters.at(0).name;
    haul.endLocationID = 60008494;
    haul.endLocationName = QStringLiteral("Amarr VIII (Oris) - Emperor Family Academy");
    haul.reward = 45'000'000;
    haul.volume = 280'000;
    haul.dateIssued = now.addSecs(-2 * Day);
    haul.dateExpired = now.addSecs(4 * Day);
    // Pointers let the loop write the shared issuer, start-location and availability fields into
    // both locals before a copy of each is pushed. The buyback therefore precedes the haul in
    // data.contracts.
    for (records::EVEContract *contract : {&buyback, &haul}) {
        contract->issuerID = CorporationID;
        contract->issuerName = corp.name;
        contract->startLocationID = JitaStationID;
        contract->startLocationName = jitaStation();
        contract->availability = QStringLiteral("corporation");
        contract->forCorporation = true;
        data.contracts.push_back(*contract);
    }

    const struct {
        qint64 id;
        qint64 typeID;
        qint64 total;
        qint64 remain;
        double price;
        bool buy;
        qint64 ageDays;
        qint64 duration;
    } orders[] = {
        {9100001, 34, 50'000'000, 31'200'000, 5.0, true, 1, 90},
        {9100002, 44992, 2'000, 1'450, 4'700'000, false, 3, 30},
    };
    // Each order is issued a whole number of days before now and takes every other field from its
    // row.
    for (const auto &row : orders) {
        records::EVEMarketOrder order;
        order.id = row.id;
        order.typeID = row.typeID;
        order.typeName = demoTypeNames().value(row.typeID);
        order.locationID = JitaStationID;
        order.locationName = jitaStation();
        order.regionName = QStringLiteral("The Forge");
        order.volumeTotal = row.total;
        order.volumeRemain = row.remain;
        order.price = row.price;
        order.isBuyOrder = row.buy;
        order.state = QStringLiteral("active");
        order.issued = now.addSecs(-row.ageDays * Day);
        order.duration = row.duration;
        order.range = QStringLiteral("region");
        data.marketOrders.push_back(std::move(order));
    }

    // The job runs from 5 hours before now to 8 hours after, 13 hours in all, which is the
    // 46,800-second duration.
    records::EVEIndustryJob job = ravenJob(9200001, now);
    job.activityID = 1;
    job.productTypeID = 638;
    job.productTypeName = QStringLiteral("Raven");
    job.runs = 4;
    job.cost = 16'800'000;
    job.startDate = now.addSecs(-5 * Hour);
    job.endDate = now.addSecs(8 * Hour);
    job.duration = 46'800;
    data.industryJobs.push_back(std::move(job));
    return data;
}

// Advances the 64-bit state with the 13, 7 and 17 shift triple. A zero state would stay zero
// forever, which is why the seed in makeDemoWealthHistory adds 1.
void xorshift(quint64 &x)
{
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
}

// Draws the next state and maps its last four decimal digits to a step in [−0.01, 0.01). For
// example, x % 10000 = 7500 gives (0.75 − 0.5) × 0.02 = 0.005.
double noise(quint64 &x)
{
    xorshift(x);
    return (static_cast<double>(x % 10000) / 10000.0 - 0.5) * 0.02;
}

// Holds the walk factor within [0.95, 1.05]. For example, 0.955 plus a step of −0.009 gives 0.946,
// which is raised to 0.95.
double clampFactor(double value)
{
    return value < 0.95 ? 0.95 : std::min(value, 1.05);
}

} // namespace

// Gives each character two jobs: a one-run Raven build and a ten-run copy. The build started 6
// hours ago and ends 4 hours from now, 36,000 s or 10 hours. The copy's end date is already in the
// past. Both IDs are offset by index, and the two ranges stay apart for indices 0 to 8.
std::vector<records::EVEIndustryJob> demoIndustryJobs(int index, const QDateTime &now)
{
    records::EVEIndustryJob manufacturing = ravenJob(7000001 + index, now);
    manufacturing.activityID = 1;
    manufacturing.productTypeID = 638;
    manufacturing.productTypeName = QStringLiteral("Raven");
    manufacturing.runs = 1;
    manufacturing.cost = 4'200'000;
    manufacturing.startDate = now.addSecs(-6 * Hour);
    manufacturing.endDate = now.addSecs(4 * Hour);
    manufacturing.duration = 36'000;

    records::EVEIndustryJob copying = ravenJob(7000010 + index, now);
    copying.activityID = 5;
    copying.runs = 10;
    copying.licensedRuns = 10;
    copying.cost = 1'100'000;
    copying.startDate = now.addSecs(-3 * Day);
    copying.endDate = now.addSecs(-6 * Hour);
    copying.duration = 230'400;
    return {manufacturing, copying};
}

// Index 0 gets two colonies; any other index gets a single barren Jita IV colony. Every colony
// shares the CPU total of 1675 and the power total of 6000.
std::vector<records::EVEPlanetaryColony> demoColonies(int index, const QDateTime &now)
{
    const auto colony = [&now](qint64 id, const char *name, const char *type, qint64 level, qint64 pins, qint64 updatedAgo,
                               qint64 stored, double fill, qint64 cpu, qint64 power) {
        records::EVEPlanetaryColony c;
        c.id = id;
        c.solarSystemID = JitaSystemID;
        c.systemName = QStringLiteral("Jita");
        c.planetName = QString::fromLatin1(name);
        c.planetType = QString::fromLatin1(type);
        c.upgradeLevel = level;
        c.pinCount = pins;
        c.lastUpdate = now.addSecs(-updatedAgo);
        c.storedItemCount = stored;
        c.maxStorageFillFraction = fill;
        c.cpuUsed = cpu;
        c.cpuTotal = 1675;
        c.powerUsed = power;
        c.powerTotal = 6000;
        return c;
    };
    if (index != 0)
        return {colony(40000010, "Jita IV", "barren", 3, 5, 2 * Day, 1'200, 0.35, 1400, 5400)};

    // Jita VI's extractor is still running and expires 18 hours from now. Its install time, 30
    // hours ago, and its product 2268 match the pins from demoPlanetLayout.
    records::EVEPlanetaryColony sixth = colony(40000001, "Jita VI", "temperate", 4, 6, Day, 8'400, 0.72, 1620, 5800);
    sixth.nextExtractorExpiry = now.addSecs(18 * Hour);
    sixth.extractorInstallDate = now.addSecs(-30 * Hour);
    sixth.extractorProductTypeID = 2268;
    sixth.extractorProductName = QStringLiteral("Aqueous Liquids");
    // Jita V's extractor expired 2 hours ago, so index 0 shows one expired extractor beside one
    // running one.
    records::EVEPlanetaryColony fifth = colony(40000002, "Jita V", "barren", 3, 4, 3 * Day, 11'900, 0.95, 1100, 4200);
    fifth.nextExtractorExpiry = now.addSecs(-2 * Hour);
    fifth.extractorInstallDate = now.addSecs(-50 * Hour);
    fifth.extractorProductTypeID = 2073;
    fifth.extractorProductName = QStringLiteral("Base Metals");
    return {sixth, fifth};
}

// A single colony layout with a command center, an extractor and a launchpad. All three pins share
// one install date, 30 hours before now.
records::EVEPlanetLayout demoPlanetLayout(const QDateTime &now)
{
    using Category = records::EVEPlanetPin::Category;
    const QDateTime installed = now.addSecs(-30 * Hour);
    const auto pin = [&installed](qint64 id, qint64 typeID, const char *name, Category category, double lat, double lon) {
        records::EVEPlanetPin p;
        p.id = id;
        p.typeID = typeID;
        p.typeName = QString::fromLatin1(name);
        p.category = category;
        p.latitude = lat;
        p.longitude = lon;
        p.installDate = installed;
        return p;
    };
    records::EVEPlanetPin command = pin(1, 2254, "Command Center", Category::CommandCenter, 0.4, 1.1);
    command.capacityM3 = 500;
    records::EVEPlanetPin extractor = pin(2, 3060, "Extractor Control Unit", Category::ExtractorControlUnit, 0.5, 1.2);
    extractor.expiryDate = now.addSecs(18 * Hour);
    extractor.lastCycleStart = now.addSecs(-Hour);
    extractor.extractorProductTypeID = 2268;
    extractor.extractorProductName = QStringLiteral("Aqueous Liquids");
    extractor.extractorHeadCount = 3;
    extractor.cycleTimeSeconds = 3600;
    extractor.qtyPerCycle = 4200;
    records::EVEPlanetPin launchpad = pin(3, 2256, "Launchpad", Category::Launchpad, 0.6, 1.0);
    records::EVEPlanetPin::Content content;
    content.typeID = 2268;
    content.typeName = QStringLiteral("Aqueous Liquids");
    content.amount = 7200;
    content.unitVolume = 0.05;
    launchpad.contents.push_back(content);
    launchpad.usedM3 = 7200;
    launchpad.capacityM3 = 10'000;

    records::EVEPlanetLayout layout;
    layout.pins = {command, extractor, launchpad};
    // The route carries the extractor's output (pin 2) to the launchpad (pin 3), in the same
    // quantity as the extractor's qtyPerCycle of 4200.
    records::EVEPlanetRoute route;
    route.id = 1;
    route.sourcePinID = 2;
    route.destinationPinID = 3;
    route.contentTypeID = 2268;
    route.contentTypeName = QStringLiteral("Aqueous Liquids");
    route.quantity = 4200;
    layout.routes.push_back(route);
    // The link joins the command center (pin 1) to the extractor (pin 2).
    records::EVEPlanetLink link;
    link.sourcePinID = 1;
    link.destinationPinID = 2;
    link.level = 5;
    layout.links.push_back(link);
    return layout;
}

// Takes no index, so every character gets the same four rows: 1, 2, 3 and 5 days back, alternating
// between two ore types.
std::vector<records::EVEMiningEntry> demoMiningLedger(const QDateTime &now)
{
    const struct {
        qint64 ageDays;
        qint64 typeID;
        qint64 quantity;
        double volume;
    } rows[] = {{1, 1230, 240'000, 0.1}, {2, 1228, 180'000, 0.15}, {3, 1230, 320'000, 0.1}, {5, 1228, 95'000, 0.15}};
    std::vector<records::EVEMiningEntry> ledger;
    for (const auto &row : rows) {
        records::EVEMiningEntry entry;
        entry.date = now.addSecs(-row.ageDays * Day);
        entry.solarSystemID = JitaSystemID;
        entry.solarSystemName = QStringLiteral("Jita");
        entry.typeID = row.typeID;
        entry.typeName = demoTypeNames().value(row.typeID);
        entry.quantity = row.quantity;
        entry.volumePerUnit = row.volume;
        ledger.push_back(std::move(entry));
    }
    return ledger;
}

// Each character gets one kill and one loss. The IDs and hashes both include index, so each
// character's killmails have distinct keys.
std::vector<records::EVEKillmail> demoKillmails(int index, const QDateTime &now)
{
    const auto base = [&now](qint64 id, const QString &hash, qint64 age, qint64 damage, bool loss, double value) {
        records::EVEKillmail killmail;
        killmail.id = id;
        killmail.hash = hash;
        killmail.killTime = now.addSecs(-age);
        killmail.solarSystemID = JitaSystemID;
        killmail.solarSystemName = QStringLiteral("Jita");
        killmail.regionName = QStringLiteral("The Forge");
        killmail.securityStatus = 0.9;
        killmail.totalDamage = damage;
        killmail.isLoss = loss;
        killmail.estimatedValueISK = value;
        return killmail;
    };

    records::EVEKillmail kill = base(8000001 + index, QStringLiteral("demohash-kill-%1").arg(index), 6 * Hour, 5300, false, 14'500'000);
    kill.victim = hostile("Hapless Pilot", 587, "Rifter");
    // Replaces the victim's ID so it differs from the attackers, who all keep 90000999 from
    // hostile.
    kill.victim.characterID = 90000500;
    kill.attackers.push_back({hostile("Sefa Orlund", 638, "Raven"), 4200, true, 2048, QStringLiteral("Cruise Missile"), 4.7});
    kill.attackers.push_back({hostile("Tavin Morrow", 626, "Vexor"), 1100, false, std::nullopt, std::nullopt, -1.2});
    kill.items.push_back(lostItem(2048, "Damage Control II", 11, 1, 0));
    kill.items.push_back(lostItem(34, "Tritanium", 5, 2400, 600));

    // Index 0 takes the first sample character and any other index takes the second. at() throws
    // if there are fewer than two characters.
    const records::EVECharacter &owner = demoCharacters(now).at(index == 0 ? 0 : 1);
    records::EVEKillmail loss = base(8000010 + index, QStringLiteral("demohash-loss-%1").arg(index), 3 * Day, 3100, true, 38'000'000);
    // The victim is filled field by field rather than through hostile, so the loss belongs to the
    // sample corporation and alliance.
    loss.victim.characterID = owner.id;
    loss.victim.characterName = owner.name;
    loss.victim.corporationID = CorporationID;
    loss.victim.corporationName = QStringLiteral("Demo Industries");
    loss.victim.corporationTicker = QStringLiteral("DEMO");
    loss.victim.allianceID = 99000001;
    loss.victim.allianceName = QStringLiteral("Sandbox Coalition");
    loss.victim.allianceTicker = QStringLiteral("SBOX");
    loss.victim.shipTypeID = 17478;
    loss.victim.shipTypeName = demoTypeNames().value(17478);
    loss.attackers.push_back({hostile("Gank Squad", 16240, "Catalyst"), 3100, true, std::nullopt, QStringLiteral("Blaster"), -8.4});
    loss.items.push_back(lostItem(1230, "Veldspar", 5, 8000, 4000));
    return {kill, loss};
}

// A function-local static: the first call builds the corporation with its own `now`, and C++ makes
// that initialisation thread-safe. Later calls return the same object whatever `now` they pass.
const DemoCorporationData &demoCorporation(const QDateTime &now)
{
    static const DemoCorporationData data = buildCorporation(now);
    return data;
}

std::vector<records::WealthPoint> makeDemoWealthHistory(const QDateTime &now)
{
    struct Owner
    {
        qint64 id;
        QString name;
        bool isCorp;
        double wallet;
        double assets;
    };
    // Owners are listed as the characters in their stored order, then the corporation last, which
    // fixes the order of owners in the returned points.
    std::vector<Owner> owners;
    const auto &characters = demoCharacters(now);
    // A character's wallet comes from a freshly built demoCharacterInfo, and its assets are
    // demoAssets priced by demoAssetValue. The corporation's wallet is the sum of its divisions.
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const int index = static_cast<int>(i);
        owners.push_back({characters[i].id, characters[i].name, false, demoCharacterInfo(index, now).walletBalance,
                          demoAssetValue(demoAssets(index))});
    }
    const DemoCorporationData &corp = demoCorporation(now);
    owners.push_back({corp.corporation.id, corp.corporation.name, true, app::corporationWalletTotal(corp.walletDivisions),
                      demoAssetValue(corp.assets)});

    std::vector<records::WealthPoint> points;
    for (const Owner &owner : owners) {
        // The seed is the low 16 bits of the owner ID plus 1, so it is never zero.
        // FirstCharacterID 90,000,001 gives 19,073 + 1 = 19,074.
        quint64 x = static_cast<quint64>(owner.id & 0xFFFF) + 1;
        // Wallet and assets each start at 55 % of today's value and grow linearly by the remaining
        // 45 %.
        const double walletStart = owner.wallet * 0.55;
        const double walletGrowth = owner.wallet - walletStart;
        const double assetStart = owner.assets * 0.55;
        const double assetGrowth = owner.assets - assetStart;
        double walletFactor = 1.0;
        double assetFactor = 1.0;
        // d counts days back from 90 down to 0, so each owner gets 91 points, pushed oldest first.
        for (int d = 90; d >= 0; --d) {
            // p rises linearly from 0 at d = 90 to 1 at d = 0. At d = 45, p = 0.5, and a wallet of
            // 1,000 gives 550 + 450 × 0.5 = 775 before the factor is applied.
            const double p = static_cast<double>(d) / -90.0 + 1.0;
            // Two draws per day, wallet then assets, in this fixed order. Reordering them or
            // adding a draw shifts every later value for this owner.
            const double walletNoise = noise(x);
            const double assetNoise = noise(x);
            // The factors accumulate from day to day, so each series wanders around its straight
            // trend line by no more than ±5 %.
            walletFactor = clampFactor(walletFactor + walletNoise);
            assetFactor = clampFactor(assetFactor + assetNoise);
            records::WealthPoint point;
            point.ownerID = owner.id;
            point.ownerName = owner.name;
            point.isCorp = owner.isCorp;
            point.date = now.addSecs(static_cast<qint64>(d) * -Day);
            point.wallet = (walletGrowth * p + walletStart) * walletFactor;
            point.assets = (assetGrowth * p + assetStart) * assetFactor;
            points.push_back(std::move(point));
        }
    }
    return points;
}

} // namespace app::demo

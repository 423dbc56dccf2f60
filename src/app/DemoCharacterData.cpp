/*
 * Builds fixed sample records for the two demo characters: characters, skills, queue, attributes,
 * wallet, assets, contracts and market orders. Most builders take the current moment and place
 * every date relative to it, so the samples look recent whenever they are shown. Per-character
 * builders take an index, 0 for the first character and any other value for the second, and offset
 * ids or amounts by it so the two characters' rows differ. Type names and prices come from the two
 * shared static tables, which demoAssetValue and typeName read.
 */
#include "app/DemoData.h"

namespace app::demo {

namespace {

constexpr qint64 AmarrStationID = 60008494;

QString amarrStation()
{
    return QStringLiteral("Amarr VIII (Oris) - Emperor Family Academy");
}

// Unknown type ids give an empty name, since QHash::value returns a default-constructed QString.
QString typeName(qint64 typeID)
{
    return demoTypeNames().value(typeID);
}

// Only positions 0 and 1 exist; any other position makes at() throw std::out_of_range.
const records::EVECharacter &sampleCharacter(int position)
{
    // The names do not depend on the moment, so any moment serves for the lookup.
    return demoCharacters(QDateTime::currentDateTimeUtc()).at(static_cast<std::size_t>(position));
}

} // namespace

// The list is a function-local static, so it is built once on the first call. Later calls return
// that same list and their now is not used.
const std::vector<records::EVECharacter> &demoCharacters(const QDateTime &now)
{
    // now is captured by reference, which works because the lambda runs at once inside this call.
    static const std::vector<records::EVECharacter> characters = [&now] {
        std::vector<records::EVECharacter> list;
        const struct {
            qint64 id;
            const char *name;
            double security;
            qint64 ageDays;
        } rows[] = {
            {FirstCharacterID, "Sefa Orlund", 4.7, 900},
            {SecondCharacterID, "Tavin Morrow", -1.2, 500},
        };
        for (const auto &row : rows) {
            records::EVECharacter character;
            character.id = row.id;
            character.name = QString::fromUtf8(row.name);
            character.corporationID = CorporationID;
            character.corporationName = QStringLiteral("Demo Industries");
            character.allianceID = 99000001;
            character.allianceName = QStringLiteral("Sandbox Coalition");
            character.securityStatus = row.security;
            // ageDays is turned into seconds with Day; for example, 900 days gives a birthday 900
            // * Day seconds before the moment of the first call.
            character.birthday = now.addSecs(-row.ageDays * Day);
            list.push_back(std::move(character));
        }
        return list;
    }();
    return characters;
}

// Also a static, so the bid date is fixed one day before the moment of the first call.
const std::vector<records::EVEContractBid> &demoContractBids(const QDateTime &now)
{
    static const std::vector<records::EVEContractBid> bids{
        records::EVEContractBid{1, SecondCharacterID, QStringLiteral("Tavin Morrow"), 1'400'000'000.0, now.addSecs(-Day)}};
    return bids;
}

// demoAssetValue reads these prices; a type missing here counts as worth nothing.
const QHash<qint64, double> &demoPrices()
{
    static const QHash<qint64, double> prices{
        {34, 5.2},           {35, 11.8},        {36, 78.0},           {38, 920.0},         {40, 2650.0},
        {638, 232'000'000},  {626, 22'000'000}, {17478, 38'000'000},  {587, 480'000},      {44992, 4'700'000},
        {2048, 980'000},     {1230, 12.4},      {1228, 18.9},         {2268, 540.0},       {2073, 410.0},
    };
    return prices;
}

// Some ids here have no price in demoPrices, so a name can show for an item that adds no value.
const QHash<qint64, QString> &demoTypeNames()
{
    static const QHash<qint64, QString> names{
        {34, QStringLiteral("Tritanium")},
        {35, QStringLiteral("Pyerite")},
        {587, QStringLiteral("Rifter")},
        {626, QStringLiteral("Vexor")},
        {638, QStringLiteral("Raven")},
        {691, QStringLiteral("Raven Blueprint")},
        {1228, QStringLiteral("Scordite")},
        {1230, QStringLiteral("Veldspar")},
        {2048, QStringLiteral("Damage Control II")},
        {2254, QStringLiteral("Command Center")},
        {2256, QStringLiteral("Launchpad")},
        {2268, QStringLiteral("Aqueous Liquids")},
        {3060, QStringLiteral("Extractor Control Unit")},
        {16240, QStringLiteral("Catalyst")},
        {17478, QStringLiteral("Retriever")},
        {40520, QStringLiteral("Large Skill Injector")},
        {44992, QStringLiteral("PLEX")},
        {2073, QStringLiteral("Base Metals")},
    };
    return names;
}

// Index 0 is the first character; every other index gets the second character's totals.
records::EVESkillsData demoSkills(int index)
{
    const struct {
        qint64 id;
        const char *name;
        const char *group;
        qint64 points;
        qint64 level;
    } rows[] = {
        {3300, "Gunnery", "Gunnery", 256'000, 5},
        {3380, "Shield Operation", "Shield", 181'000, 4},
        {3327, "Spaceship Command", "Spaceship Command", 768'000, 5},
        {3386, "Mining", "Resource Processing", 90'510, 4},
        {3402, "Science", "Science", 45'255, 3},
        {3413, "Power Grid Management", "Engineering", 135'765, 4},
        {21611, "Jump Drive Calibration", "Navigation", 2'560'000, 5},
        {17940, "Mining Barge", "Resource Processing", 1'280'000, 5},
        {22551, "Exhumers", "Resource Processing", 452'000, 4},
        {21603, "Cynosural Field Theory", "Navigation", 181'020, 4},
        {22761, "Recon Ships", "Spaceship Command", 768'000, 4},
        {3334, "Gallente Cruiser", "Spaceship Command", 1'280'000, 5},
    };
    records::EVESkillsData data;
    qint64 sum = 0;
    for (const auto &row : rows) {
        records::EVESkill skill;
        skill.id = row.id;
        skill.name = QString::fromUtf8(row.name);
        skill.groupName = QString::fromUtf8(row.group);
        skill.skillpoints = row.points;
        skill.trainedLevel = row.level;
        skill.activeLevel = row.level;
        sum += row.points;
        data.skills.push_back(std::move(skill));
    }
    // The listed skills sum to 7,997,550 points, so index 0 gets 7,997,550 + 18,400,000 =
    // 26,397,550 and index 1 gets 27,597,550.
    data.totalSP = sum + 18'400'000 + 1'200'000 * index;
    // Only the first character has unallocated points.
    data.unallocatedSP = index == 0 ? 25'000 : 0;
    return data;
}

// Each row's finish hour equals the next row's start hour, so the queue runs without gaps: the
// first skill started 2 hours ago and ends in 6, and the last ends 120 hours from now.
std::vector<records::EVESkillQueueItem> demoSkillQueue(const QDateTime &now)
{
    const struct {
        qint64 skillID;
        const char *name;
        qint64 startHours;
        qint64 finishHours;
        qint64 trainingStart;
        qint64 levelEnd;
        qint64 levelStart;
        qint64 primary;
        qint64 secondary;
    } rows[] = {
        {3300, "Gunnery", -2, 6, 226'000, 256'000, 45'255, 167, 168},
        {3380, "Shield Operation", 6, 48, 181'000, 1'024'000, 181'000, 167, 168},
        {3413, "Power Grid Management", 48, 120, 135'765, 768'000, 135'765, 165, 166},
    };
    std::vector<records::EVESkillQueueItem> queue;
    qint64 position = 0;
    for (const auto &row : rows) {
        records::EVESkillQueueItem item;
        // Positions count up from 0 in row order, so the queue order follows the table.
        item.id = position++;
        item.skillID = row.skillID;
        item.skillName = QString::fromUtf8(row.name);
        item.finishedLevel = 5;
        item.startDate = now.addSecs(row.startHours * Hour);
        item.finishDate = now.addSecs(row.finishHours * Hour);
        item.trainingStartSP = row.trainingStart;
        item.levelEndSP = row.levelEnd;
        item.levelStartSP = row.levelStart;
        item.primaryAttr = row.primary;
        item.secondaryAttr = row.secondary;
        queue.push_back(std::move(item));
    }
    return queue;
}

records::EVECharacterAttributes demoAttributes(const QDateTime &now)
{
    records::EVECharacterAttributes attributes;
    attributes.charisma = 20;
    attributes.intelligence = 23;
    attributes.memory = 21;
    attributes.perception = 26;
    attributes.willpower = 24;
    attributes.bonusRemaps = 1;
    // The remap cooldown date is 365 days after a remap 120 days ago, which puts it 245 days in
    // the future.
    const QDateTime lastRemap = now.addSecs(-120 * Day);
    attributes.lastRemapDate = lastRemap;
    attributes.accruedRemapCooldownDate = lastRemap.addSecs(365 * Day);
    return attributes;
}

std::vector<qint64> demoImplants()
{
    return {9899, 9941, 9942};
}

// Only index 0 gets the first character's balance and ship; every other index gets the second's.
records::EVECharacterInfo demoCharacterInfo(int index, const QDateTime &now)
{
    records::EVECharacterInfo info;
    const bool first = index == 0;
    // The first balance matches the newest balance in demoWalletJournal.
    info.walletBalance = first ? 4'812'500'000.0 : 1'204'300'000.0;
    info.shipTypeID = first ? 638 : 626;
    info.shipTypeName = first ? QStringLiteral("Raven") : QStringLiteral("Vexor");
    // The second character's ship has no pilot name, left as an empty QString.
    info.shipPilotName = first ? QStringLiteral("Demo Raven") : QString();
    info.solarSystemID = 30000142;
    info.solarSystemName = QStringLiteral("Jita");
    info.regionName = QStringLiteral("The Forge");
    info.locationName = jitaStation();
    info.lastCloneJumpDate = now.addSecs(-10 * Day);
    // The clone's implants are two of the three in demoImplants.
    info.jumpClones.push_back(records::EVEJumpCloneInfo{1, amarrStation(), QStringLiteral("station"), {9899, 9941}});
    return info;
}

// Rows run newest first. Each row's balance minus its amount equals the next older row's balance:
// 4,812,500,000 - 12,400,000 = 4,800,100,000.
std::vector<records::EVEWalletJournalEntry> demoWalletJournal(const QDateTime &now)
{
    const struct {
        qint64 id;
        qint64 ageSeconds;
        const char *refType;
        double amount;
        double balance;
        const char *description;
        qint64 firstParty;
        qint64 secondParty;
        const char *reason;
    } rows[] = {
        {1, Hour, "bounty_prizes", 12'400'000, 4'812'500'000, "Bounty payout", 1000125, FirstCharacterID, nullptr},
        {2, 5 * Hour, "market_transaction", -85'000'000, 4'800'100'000, "Market purchase", FirstCharacterID, 1000035, nullptr},
        {3, Day, "contract_price", 250'000'000, 4'885'100'000, "Contract reward", SecondCharacterID, FirstCharacterID,
         "Hauling job"},
        {4, 2 * Day, "insurance", 33'500'000, 4'635'100'000, "Insurance payout", 1000125, FirstCharacterID, nullptr},
        {5, 3 * Day, "agent_mission_reward", 5'750'000, 4'601'600'000, "Mission reward", 3019494, FirstCharacterID, nullptr},
    };
    std::vector<records::EVEWalletJournalEntry> journal;
    for (const auto &row : rows) {
        records::EVEWalletJournalEntry entry;
        entry.id = row.id;
        entry.date = now.addSecs(-row.ageSeconds);
        entry.refType = QString::fromLatin1(row.refType);
        entry.amount = row.amount;
        entry.balance = row.balance;
        entry.description = QString::fromUtf8(row.description);
        entry.firstPartyID = row.firstParty;
        entry.secondPartyID = row.secondParty;
        // A null reason leaves the entry's reason unset instead of storing an empty string.
        if (row.reason)
            entry.reason = QString::fromUtf8(row.reason);
        journal.push_back(std::move(entry));
    }
    return journal;
}

std::vector<records::EVEWalletTransaction> demoWalletTransactions(const QDateTime &now)
{
    const struct {
        qint64 id;
        qint64 ageSeconds;
        qint64 typeID;
        qint64 quantity;
        double unitPrice;
        bool isBuy;
        qint64 client;
    } rows[] = {
        {1, 5 * Hour, 44992, 500, 4'650'000, true, 1000035},
        {2, Day, 34, 2'000'000, 5.2, false, 1000044},
        {3, 2 * Day, 638, 1, 235'000'000, true, 1000125},
        {4, 4 * Day, 1230, 50'000, 12.4, false, 1000044},
    };
    std::vector<records::EVEWalletTransaction> transactions;
    // Every transaction takes its name from typeName and is placed at JitaStationID.
    for (const auto &row : rows)
        transactions.push_back(records::EVEWalletTransaction{row.id, now.addSecs(-row.ageSeconds), row.typeID,
                                                             typeName(row.typeID), row.quantity, row.unitPrice, row.isBuy,
                                                             row.client, JitaStationID});
    return transactions;
}

// The same rows are used for every index; only the asset ids differ.
std::vector<records::EVEAsset> demoAssets(int index)
{
    const struct {
        qint64 typeID;
        qint64 quantity;
        bool singleton;
    } rows[] = {
        // Two ships are a packaged stack: an assembled ship (a singleton) is one item.
        {638, 1, true}, {17478, 2, false}, {34, 4'200'000, false}, {35, 1'350'000, false}, {44992, 820, false}, {2048, 12, false},
    };
    std::vector<records::EVEAsset> assets;
    qint64 k = 0;
    for (const auto &row : rows) {
        records::EVEAsset asset;
        // Ids are 1000 + 100 * index + row position; for example, index 1's third row gets 1102.
        // The ranges for index 0 and 1 stay apart while there are fewer than 100 rows.
        asset.id = 1000 + 100 * index + k++;
        asset.typeID = row.typeID;
        asset.typeName = typeName(row.typeID);
        asset.quantity = row.quantity;
        asset.locationName = jitaStation();
        asset.regionName = QStringLiteral("The Forge");
        asset.locationFlag = QStringLiteral("Hangar");
        asset.locationType = QStringLiteral("station");
        asset.isSingleton = row.singleton;
        assets.push_back(std::move(asset));
    }
    return assets;
}

// Both characters come from the static list, so issuer, assignee and acceptor names match
// demoCharacters.
std::vector<records::EVEContract> demoContracts(int index, const QDateTime &now)
{
    const records::EVECharacter &first = sampleCharacter(0);
    const records::EVECharacter &second = sampleCharacter(1);

    records::EVEContract courier;
    // Each contract id is offset by index, so the two characters' contracts have different ids:
    // index 1 gets 5000002, 5000011 and 5000021.
    courier.id = 5000001 + index;
    courier.type = QStringLiteral("courier");
    courier.status = QStringLiteral("in_progress");
    courier.title = QStringLiteral("Jita → Amarr Freight");
    courier.issuerID = first.id;
    courier.issuerName = first.name;
    courier.assigneeID = second.id;
    courier.assigneeName = second.name;
    courier.acceptorID = second.id;
    courier.acceptorName = second.name;
    courier.startLocationID = JitaStationID;
    courier.startLocationName = jitaStation();
    courier.endLocationID = AmarrStationID;
    courier.endLocationName = amarrStation();
    courier.reward = 25'000'000;
    courier.volume = 320'000;
    courier.dateIssued = now.addSecs(-Day);
    courier.dateExpired = now.addSecs(6 * Day);
    courier.availability = QStringLiteral("personal");

    // The auction has no assignee or acceptor and gives a price instead of a reward.
    records::EVEContract auction;
    auction.id = 5000010 + index;
    auction.type = QStringLiteral("auction");
    auction.status = QStringLiteral("outstanding");
    auction.title = QStringLiteral("Faction BS Bundle");
    auction.issuerID = first.id;
    auction.issuerName = first.name;
    auction.startLocationID = JitaStationID;
    auction.startLocationName = jitaStation();
    auction.endLocationID = JitaStationID;
    auction.endLocationName = jitaStation();
    auction.price = 1'450'000'000;
    auction.volume = 486'000;
    auction.dateIssued = now.addSecs(-2 * Day);
    auction.dateExpired = now.addSecs(12 * Day);
    auction.availability = QStringLiteral("public");

    records::EVEContract exchange;
    exchange.id = 5000020 + index;
    exchange.type = QStringLiteral("item_exchange");
    exchange.status = QStringLiteral("finished");
    exchange.title = QStringLiteral("Mineral Batch");
    exchange.issuerID = second.id;
    exchange.issuerName = second.name;
    exchange.assigneeID = first.id;
    exchange.assigneeName = first.name;
    exchange.acceptorID = first.id;
    exchange.acceptorName = first.name;
    exchange.startLocationID = JitaStationID;
    exchange.startLocationName = jitaStation();
    exchange.endLocationID = JitaStationID;
    exchange.endLocationName = jitaStation();
    exchange.price = 88'000'000;
    exchange.volume = 12'000;
    exchange.dateIssued = now.addSecs(-8 * Day);
    // The exchange expired a day ago but was completed six days ago, which matches its finished
    // status.
    exchange.dateExpired = now.addSecs(-Day);
    exchange.dateCompleted = now.addSecs(-6 * Day);
    exchange.availability = QStringLiteral("personal");

    return {courier, auction, exchange};
}

std::vector<records::EVEContractItem> demoContractItems()
{
    return {
        records::EVEContractItem{1, 638, QStringLiteral("Raven"), QStringLiteral("Battleship"), 1, false, true},
        records::EVEContractItem{2, 2048, QStringLiteral("Damage Control II"), QStringLiteral("Module"), 5, false, true},
        records::EVEContractItem{3, 44992, QStringLiteral("PLEX"), QStringLiteral("Currency"), 100, false, false},
    };
}

std::vector<records::EVEMarketOrder> demoMarketOrders(int index, const QDateTime &now)
{
    const struct {
        qint64 id;
        qint64 typeID;
        qint64 total;
        qint64 remain;
        double price;
        bool buy;
        qint64 ageDays;
        qint64 duration;
        const char *range;
    } rows[] = {
        {6000001, 44992, 1000, 640, 4'720'000, false, 2, 30, "region"},
        {6000010, 34, 5'000'000, 5'000'000, 4.8, true, 1, 90, "station"},
        {6000020, 638, 3, 1, 232'500'000, false, 4, 30, "region"},
    };
    std::vector<records::EVEMarketOrder> orders;
    for (const auto &row : rows) {
        records::EVEMarketOrder order;
        // Adding index gives each character its own order ids; for example, 6000010 becomes
        // 6000011 for index 1.
        order.id = row.id + index;
        order.typeID = row.typeID;
        order.typeName = typeName(row.typeID);
        order.locationID = JitaStationID;
        order.locationName = jitaStation();
        order.regionName = QStringLiteral("The Forge");
        order.volumeTotal = row.total;
        // Remaining volume below the total shows a partly filled order: 640 of 1000 PLEX remain in
        // the first sell order.
        order.volumeRemain = row.remain;
        order.price = row.price;
        order.isBuyOrder = row.buy;
        order.state = QStringLiteral("active");
        order.issued = now.addSecs(-row.ageDays * Day);
        order.duration = row.duration;
        order.range = QString::fromLatin1(row.range);
        orders.push_back(std::move(order));
    }
    return orders;
}

// The sum is price times quantity for each priced asset. For demoAssets(0) this gives 232,000,000
// + 76,000,000 + 21,840,000 + 15,930,000 + 3,854,000,000 + 11,760,000 = 4,211,530,000.
double demoAssetValue(const std::vector<records::EVEAsset> &assets)
{
    double total = 0;
    for (const records::EVEAsset &asset : assets) {
        // An asset counts as a copy only when the flag is set and true; demoAssets never sets it,
        // so all its rows are counted.
        if (asset.isBlueprintCopy.value_or(false))
            continue;
        const double price = demoPrices().value(asset.typeID, 0);
        // Types without a price are skipped, not counted at zero or treated as an error.
        if (price > 0)
            total += price * static_cast<double>(asset.quantity);
    }
    return total;
}

} // namespace app::demo

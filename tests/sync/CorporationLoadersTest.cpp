/*
 * Drives AppState's corporation loaders against a fake HTTP server and checks what they request,
 * publish, snapshot and count as failures. The fixture starts the sync test base and registers one
 * character, CharacterID. Each test then adds corporations directed by that character and serves
 * canned API routes. AnswerHold keeps answers back so that state can change while a load is
 * suspended. Static rows give the types, region, system and station that loaders resolve names
 * from. Tests run the loader tasks with run(), then read the state maps keyed by corporation ID,
 * the server's request log, the failure counts and the snapshot files.
 */
#include <QFile>

#include "records/SnapshotRecords.h"
#include "storage/SnapshotStore.h"
#include "support/FakeSSO.h"
#include "sync/SyncFixture.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace corporation_loaders_test {

using synctest::CharacterID;
using testsupport::FakeResponse;


// The default corporation ID. The role-table test counts up from it so that each case has its own
// corporation.
constexpr qint64 CorpID = 98000001;

// Builds the role set a registered corporation holds, inserting each Latin-1 name in turn.
records::CorpRoles roles(std::initializer_list<const char *> names)
{
    records::CorpRoles set;
    for (const char *name : names)
        set.roles.insert(QString::fromLatin1(name));
    return set;
}

// Appends `rest` after the ID. For example, corpPath("/wallets/") gives
// "/latest/corporations/98000001/wallets/".
QString corpPath(const QString &rest, qint64 corporationID = CorpID)
{
    return QStringLiteral("/latest/corporations/%1%2").arg(corporationID).arg(rest);
}

// Static rows the loaders resolve names against. IDs in the JSON below that are absent here, such
// as type 999 or 99999 and region 1, exercise the fallback names.
constexpr std::string_view Rows = R"(
INSERT INTO invGroups VALUES (25, 'Frigate', 6, 1), (12, 'Cargo Container', 2, 1), (18, 'Mineral', 4, 1),
                             (14, 'Corpse', 14, 1);
INSERT INTO invTypes VALUES (587, 'Rifter', 25, 1, 27289, 1), (3465, 'Cargo Container', 12, 1, 65, 1),
                            (34, 'Tritanium', 18, 1, 0.01, 1), (25, 'Frozen Corpse', 14, 1, 200, 1);
INSERT INTO mapRegions VALUES (10000002, 'The Forge');
INSERT INTO mapSolarSystems VALUES (30000142, 'Jita', 10000002, 0.9459);
INSERT INTO staStations VALUES (60003760, 'Jita IV - Moon 4', 30000142);
)";

class CorporationLoadersTest : public synctest::SyncTest
{
protected:
    // Runs the base SetUp, then start(), then sets the single character that every registered
    // corporation names as its director.
    void SetUp() override
    {
        SyncTest::SetUp();
        start();
        state->characters.set({character()});
    }

    // Appends the record to state->corporations without checking for an existing ID and returns a
    // copy to pass to the loaders. This is why the looped cases each use a fresh ID.
    records::EVECorporation registerCorporation(records::CorpRoles held, qint64 id = CorpID)
    {
        records::EVECorporation corp;
        corp.id = id;
        corp.name = QStringLiteral("Corp %1").arg(id);
        corp.ticker = QStringLiteral("TICK");
        corp.directorCharacterID = CharacterID;
        corp.roles = std::move(held);
        state->corporations.mutate([&corp](auto &list) { list.push_back(corp); });
        return corp;
    }

    // Every corporation route, answered with little or nothing.
    void serveCorporation(qint64 id = CorpID)
    {
        // Divisions arrive out of order (3, 1, 2) and division 1's balance is negative, so both
        // sorting and sign survive into the checks.
        server.get(corpPath(QStringLiteral("/wallets/"), id),
                   FakeResponse::json(R"([{"division":3,"balance":3.5},{"division":1,"balance":-1.5},{"division":2,"balance":2}])"));
        // Wallet division 2 has an empty name and division 3 has no entry at all, so both reach
        // the loader's default naming. Hangar division 1 is named.
        server.get(corpPath(QStringLiteral("/divisions/"), id),
                   FakeResponse::json(R"({"wallet":[{"division":1,"name":"Ops"},{"division":2,"name":""}],)"
                                      R"("hangar":[{"division":1,"name":"Main Hangar"}]})"));
        server.pagedGet(corpPath(QStringLiteral("/wallets/1/journal/"), id), QList<QByteArray>{"[]"});
        server.get(corpPath(QStringLiteral("/wallets/1/transactions/"), id), FakeResponse::json("[]"));
        // Each paged list route is answered with a single empty page.
        for (const char *kind : {"/assets/", "/contracts/", "/orders/", "/industry/jobs/"})
            server.pagedGet(corpPath(QLatin1String(kind), id), QList<QByteArray>{"[]"});
        // Both name lookups answer with empty lists, so no custom or universe names are found
        // unless a test registers its own.
        server.post(corpPath(QStringLiteral("/assets/names/"), id), FakeResponse::json("[]"));
        server.post(QStringLiteral("/latest/universe/names/"), FakeResponse::json("[]"));
    }

    // True when the log holds any request to `path`.
    [[nodiscard]] bool asked(const QString &path) const { return !server.requestsTo(path).empty(); }

    // A wallet load of a corporation directed by CharacterID, returned once its request
    // has arrived; the answer, already chosen, waits for `walletAnswer`.
    QCoro::Task<> suspendedWalletLoad()
    {
        // Every other corporation route is served first; the held wallets answer below is the one
        // this load receives.
        serveCorporation();
        const QString wallets = corpPath(QStringLiteral("/wallets/"));
        server.get(wallets, FakeResponse::json(R"([{"division":1,"balance":1}])").heldBy(walletAnswer));
        auto loading = state->loadCorpWallet(registerCorporation(roles({"Director"})));
        // Waits for exactly one request to the wallets path. The load is then suspended in its
        // fetch when the caller changes state.
        EXPECT_TRUE(server.waitForRequests(1, wallets));
        return loading;
    }

    // Holds back the answer of suspendedWalletLoad until a test releases it.
    testsupport::AnswerHold walletAnswer;
};


TEST_F(CorporationLoadersTest, EachKindIsAskedForOnlyWithARoleThatOpensIt)
{
    const struct {
        records::CorpRoles held;
        // wallets, divisions, journal + transactions, orders, industry, assets, contracts
        std::array<bool, 7> asks;
    } cases[] = {
        {roles({"Director"}), {true, true, true, true, true, true, true}},
        {roles({"Accountant"}), {true, false, true, true, false, false, true}},
        {roles({"Junior_Accountant"}), {true, false, true, false, false, false, true}},
        {roles({"Trader"}), {false, false, false, true, false, false, true}},
        {roles({"Factory_Manager"}), {false, false, false, false, true, false, true}},
    };
    // Incremented before use, so every case, including the first, gets an ID that no earlier case
    // has touched.
    qint64 id = CorpID;
    for (const auto &c : cases) {
        ++id;
        const records::EVECorporation corp = registerCorporation(c.held, id);
        serveCorporation(id);
        // refreshCorporationData covers the top-level kinds. Division 1's journal and transactions
        // load through their own calls.
        run(state->refreshCorporationData(corp));
        run(state->loadCorpWalletJournal(corp, 1));
        run(state->loadCorpWalletTransactions(corp, 1));
        const QString held = QStringList(c.held.roles.cbegin(), c.held.roles.cend()).join(u',');
        SCOPED_TRACE(held.toStdString());
        EXPECT_EQ(asked(corpPath(QStringLiteral("/wallets/"), id)), c.asks[0]);
        // Division names need Director; Accountant and Junior_Accountant read balances without
        // asking for them.
        EXPECT_EQ(asked(corpPath(QStringLiteral("/divisions/"), id)), c.asks[1]);
        EXPECT_EQ(asked(corpPath(QStringLiteral("/wallets/1/journal/"), id)), c.asks[2]);
        EXPECT_EQ(asked(corpPath(QStringLiteral("/wallets/1/transactions/"), id)), c.asks[2]);
        EXPECT_EQ(asked(corpPath(QStringLiteral("/orders/"), id)), c.asks[3]);
        EXPECT_EQ(asked(corpPath(QStringLiteral("/industry/jobs/"), id)), c.asks[4]);
        EXPECT_EQ(asked(corpPath(QStringLiteral("/assets/"), id)), c.asks[5]);
        // Contracts are asked for under every role set in the table.
        EXPECT_TRUE(asked(corpPath(QStringLiteral("/contracts/"), id)));
        // A refused kind leaves no trace; a loaded one ends with its flag down.
        EXPECT_EQ(state->isLoadingCorpAssets.get().contains(id), c.asks[5]);
        EXPECT_EQ(state->corpIndustryJobs.get().contains(id), c.asks[4]);
        // Once every loader has returned, none leaves the corporation marked busy.
        EXPECT_FALSE(state->isCorporationBusy(id));
    }
    // Refusing a kind for lack of a role is not a failure, so the director's count stays zero
    // after all five cases.
    EXPECT_EQ(state->characterFailureCounts.get().value(CharacterID), 0);
}

TEST_F(CorporationLoadersTest, WalletDivisionsAreOrderedAndNamedWithTheirDefaults)
{
    serveCorporation();
    const records::EVECorporation director = registerCorporation(roles({"Director"}));
    run(state->loadCorpWallet(director));
    // Served as 3, 1, 2, the divisions must come back as 1, 2, 3.
    const auto divisions = state->corpWalletDivisions.get().value(CorpID);
    ASSERT_EQ(divisions.size(), 3u);
    // Division 1 keeps its served name "Ops" and its balance of -1.5.
    EXPECT_EQ(divisions[0], (records::EVECorpWalletDivision{1, QStringLiteral("Ops"), -1.5}));
    // The empty name of division 2 and the missing entry for division 3 both become "Division N".
    EXPECT_EQ(divisions[1].name, QStringLiteral("Division 2"));
    EXPECT_EQ(divisions[2].name, QStringLiteral("Division 3"));
    // Hangar names come from the same divisions answer as the wallet names.
    EXPECT_EQ(state->corpHangarDivisionNames.get().value(CorpID).value(1), QStringLiteral("Main Hangar"));
    EXPECT_TRUE(snapshotExists(QStringLiteral("corpWallet"), CorpID));
    // The default of true makes a missing entry fail the check, so the flag must exist and be
    // false.
    EXPECT_FALSE(state->isLoadingCorpWallet.get().value(CorpID, true));

    // Without the director's role the names are not asked for, and the divisions call
    // failing is no failure of the load either.
    state->corporations.mutate([](auto &list) { list.front().roles = roles({"Accountant"}); });
    state->corpHangarDivisionNames.set({});
    run(state->loadCorpWallet(state->corporations.get().front()));
    // Without fetched names, division 1 takes the default "Master Wallet".
    EXPECT_EQ(state->corpWalletDivisions.get().value(CorpID)[0].name, QStringLiteral("Master Wallet"));
    // Still one request in total: only the first load, made as Director, asked for divisions.
    EXPECT_EQ(server.requestsTo(corpPath(QStringLiteral("/divisions/"))).size(), 1u);
    // The director record is passed again, but divisions now fail with 500. Balances still load,
    // division 1 falls back to "Master Wallet", hangar names stay cleared and no failure is
    // counted.
    server.get(corpPath(QStringLiteral("/divisions/")), FakeResponse::error(500));
    run(state->loadCorpWallet(director));
    EXPECT_EQ(state->corpWalletDivisions.get().value(CorpID)[0].name, QStringLiteral("Master Wallet"));
    EXPECT_TRUE(state->corpHangarDivisionNames.get().isEmpty());
    EXPECT_EQ(state->characterFailureCounts.get().value(CharacterID), 0);
}

TEST_F(CorporationLoadersTest, AFailedLoadKeepsTheDataAndCountsAgainstTheDirector)
{
    const records::EVECorporation corp = registerCorporation(roles({"Director"}));
    // One order stored beforehand, which the failing load must leave in place.
    state->corpMarketOrders.set({{CorpID, {records::EVEMarketOrder{}}}});
    // The only page of orders answers 502.
    server.pagedGet(corpPath(QStringLiteral("/orders/")), QList<FakeResponse>{FakeResponse::error(502)});
    primeErrorText();
    run(state->loadCorpMarketOrders(corp));
    EXPECT_EQ(state->corpMarketOrders.get().value(CorpID).size(), 1u);
    EXPECT_TRUE(state->characterErrors.get().contains(CharacterID)) << "the fourth failure in a row shows";
    // The loading flag must exist and be down even though the load failed.
    EXPECT_FALSE(state->isLoadingCorpOrders.get().value(CorpID, true));
    // A failed load writes no snapshot.
    EXPECT_FALSE(snapshotExists(QStringLiteral("corpOrders"), CorpID));

    // A revoked director's corporation asks nothing at all.
    state->revokedCharacterIDs.set({CharacterID});
    // Clears the log so that the count below covers only the revoked director's loads.
    server.clearLog();
    run(state->loadCorpMarketOrders(corp));
    run(state->loadCorpWalletJournal(corp, 1));
    // With the director revoked, both loaders return before sending any request.
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_FALSE(state->isLoadingCorpOrders.get().value(CorpID, true));
}

TEST_F(CorporationLoadersTest, ALoadEndingAfterTheDirectorWasRemovedStoresNothing)
{
    serveCorporation();
    // A single hold gates both answers, so the two loads stay suspended together.
    const testsupport::AnswerHold answers;
    server.get(corpPath(QStringLiteral("/wallets/")), FakeResponse::json(R"([{"division":1,"balance":1}])").heldBy(answers));
    server.get(corpPath(QStringLiteral("/wallets/1/transactions/")), FakeResponse::json("[]").heldBy(answers));
    const records::EVECorporation corp = registerCorporation(roles({"Director"}));
    auto wallet = state->loadCorpWallet(corp);
    auto transactions = state->loadCorpWalletTransactions(corp, 1);
    // Both requests are in flight before the directing character is removed.
    ASSERT_TRUE(server.waitForRequests(2));
    state->removeCharacter(character());
    answers.release();
    run(std::move(wallet));
    run(std::move(transactions));
    // Neither held answer is published once its director is gone.
    EXPECT_FALSE(state->corpWalletDivisions.get().contains(CorpID));
    EXPECT_FALSE(state->corpWalletTransactions.get().contains(CorpID));
    EXPECT_FALSE(snapshotExists(QStringLiteral("corpWallet"), CorpID));
    // The per-division transaction loading set is emptied even though nothing was stored.
    EXPECT_TRUE(state->loadingCorpTransactions.get().isEmpty());
}

TEST_F(CorporationLoadersTest, DivisionListsLoadOncePerRunAndFailSilently)
{
    loadStaticData(Rows);
    const records::EVECorporation corp = registerCorporation(roles({"Junior_Accountant"}));
    const QString path = corpPath(QStringLiteral("/wallets/1/transactions/"));
    // Transactions for division 1 fail with 500 first.
    server.get(path, FakeResponse::error(500));
    run(state->loadCorpWalletTransactions(corp, 1));
    // Nothing is stored for the division, and the failure does not count against the director.
    EXPECT_FALSE(state->corpWalletTransactions.get().value(CorpID).contains(1));
    EXPECT_EQ(state->characterFailureCounts.get().value(CharacterID, 0), 0);

    // Transaction 2 has type 99999, which is absent from Rows. Transactions 1 and 3 share a date.
    server.get(path, FakeResponse::json(R"([
        {"transaction_id":1,"date":"2026-05-01T10:00:00Z","type_id":34,"quantity":2,"unit_price":5.5,"is_buy":true,"client_id":7,"location_id":60003760,"is_personal":false,"journal_ref_id":9},
        {"transaction_id":2,"date":"2026-05-02T10:00:00Z","type_id":99999,"quantity":1,"unit_price":1,"is_buy":false,"client_id":7,"location_id":60003760,"is_personal":false,"journal_ref_id":9},
        {"transaction_id":3,"date":"2026-05-01T10:00:00Z","type_id":34,"quantity":1,"unit_price":1,"is_buy":false,"client_id":7,"location_id":60003760,"is_personal":false,"journal_ref_id":9}])"));
    run(state->loadCorpWalletTransactions(corp, 1));
    run(state->loadCorpWalletTransactions(corp, 1));
    // Two requests in total: the failed one and the first success. The second success call sends
    // nothing because the list is now held.
    EXPECT_EQ(server.requestsTo(path).size(), 2u) << "a held list is not asked for again";
    // The request is sent without a from_id parameter.
    EXPECT_FALSE(server.requestsTo(path).back().queryValue(QStringLiteral("from_id")));
    const auto list = state->corpWalletTransactions.get().value(CorpID).value(1);
    // Newest first: transaction 2 has the later date. Transactions 1 and 3 share a date and keep
    // the API's order.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].id, 2);
    // A type missing from the static data is named "Unknown Item".
    EXPECT_EQ(list[0].typeName, QStringLiteral("Unknown Item"));
    EXPECT_EQ(list[1].id, 1) << "equal dates keep the API's order";
    EXPECT_EQ(list[1].typeName, QStringLiteral("Tritanium"));
    EXPECT_EQ(list[2].id, 3);

    // An empty journal is held too.
    server.pagedGet(corpPath(QStringLiteral("/wallets/1/journal/")), QList<QByteArray>{"[]"});
    run(state->loadCorpWalletJournal(corp, 1));
    run(state->loadCorpWalletJournal(corp, 1));
    // Even the empty journal counts as held after the first load, so the second call asks nothing.
    EXPECT_EQ(server.requestsTo(corpPath(QStringLiteral("/wallets/1/journal/"))).size(), 1u);
    EXPECT_TRUE(state->corpWalletJournal.get().value(CorpID).contains(1));
    // Joining the digits would make both keys "123". The keys must differ, so division keys for
    // (12, 3) and (1, 23) cannot collide.
    EXPECT_NE(app::AppState::corpDivisionKey(12, 3), app::AppState::corpDivisionKey(1, 23));
}

TEST_F(CorporationLoadersTest, AssetsArePlacedNamedAndKeepTheirHangars)
{
    loadStaticData(Rows);
    serveCorporation();
    // The office item: the container 1002 sits in the office's CorpSAG1 flag, and the tritanium
    // 1003 sits in the container.
    constexpr qint64 Office = 1001;
    // Builds one asset's JSON with quantity 1; `singleton` becomes a JSON boolean.
    const auto item = [](qint64 id, qint64 type, qint64 location, const char *locationType, const char *flag, bool singleton) {
        return QStringLiteral(R"({"item_id":%1,"type_id":%2,"location_id":%3,"location_type":"%4","location_flag":"%5","quantity":1,"is_singleton":%6})")
            .arg(id)
            .arg(type)
            .arg(location)
            .arg(QLatin1String(locationType), QLatin1String(flag), singleton ? QStringLiteral("true") : QStringLiteral("false"))
            .toUtf8();
    };
    // Two pages of assets. Page 1 holds the office at the station, the container and its contents,
    // and a Rifter in a solar system. Page 2 holds an item in a structure, two items (1006 and
    // 1007) whose locations point at each other, and an item at location 2004.
    server.pagedGet(corpPath(QStringLiteral("/assets/")),
                    QList<QByteArray>{"[" + item(Office, 27, 60003760, "station", "OfficeFolder", true) + ","
                                          + item(1002, 3465, Office, "item", "CorpSAG1", true) + ","
                                          + item(1003, 34, 1002, "item", "Locked", false) + ","
                                          + item(1004, 587, 30000142, "solar_system", "Hangar", true) + "]",
                                      "[" + item(1005, 34, 1000000000123, "item", "Hangar", false) + ","
                                          + item(1006, 34, 1007, "item", "Hangar", false) + ","
                                          + item(1007, 34, 1006, "item", "Hangar", false) + ","
                                          + item(1008, 34, 2004, "item", "Hangar", false) + "]"});
    // Custom names come from the assets-names POST. Item 1004's name is the literal "None".
    server.post(corpPath(QStringLiteral("/assets/names/")),
                FakeResponse::json(R"([{"item_id":1002,"name":"Loot"},{"item_id":1004,"name":"None"}])"));
    // The structure holding item 1005 is refused with 403.
    server.get(QStringLiteral("/latest/universe/structures/1000000000123/"), FakeResponse::error(403));
    const records::EVECorporation corp = registerCorporation(roles({"Director"}));
    run(state->loadCorpAssets(corp));

    const auto assets = state->corpAssets.get().value(CorpID);
    ASSERT_EQ(assets.size(), 8u);
    QHash<qint64, records::EVEAsset> byID;
    for (const auto &a : assets)
        byID.insert(a.id, a);
    // Item 1003 is two levels below the station, yet it takes the station's name and region, so
    // placement climbs the parent chain to the root location.
    EXPECT_EQ(byID[1003].locationName, QStringLiteral("Jita IV - Moon 4"));
    EXPECT_EQ(byID[1003].regionName, QStringLiteral("The Forge"));
    EXPECT_EQ(byID[1003].parentItemID, 1002);
    // The parent ID is the container's direct location: the office item.
    EXPECT_EQ(byID[1002].parentItemID, Office);
    EXPECT_EQ(byID[1002].customName, QStringLiteral("Loot"));
    EXPECT_FALSE(byID[1004].customName) << "the API's word for no name";
    // An item located directly in a solar system is named after the system with "(In Space)"
    // appended.
    EXPECT_EQ(byID[1004].locationName, QStringLiteral("Jita (In Space)"));
    EXPECT_EQ(byID[1005].locationName, QStringLiteral("Unknown Structure"));
    EXPECT_EQ(byID[1006].locationName, QStringLiteral("Unknown Location")) << "a loop ends";
    // Location 2004 is expected to read "Asset Safety".
    EXPECT_EQ(byID[1008].locationName, QStringLiteral("Asset Safety"));
    // Hangar names arrive with the assets load from the divisions route in serveCorporation.
    EXPECT_EQ(state->corpHangarDivisionNames.get().value(CorpID).value(1), QStringLiteral("Main Hangar"));
    EXPECT_TRUE(snapshotExists(QStringLiteral("corpAssets"), CorpID));

    // A failing page stores nothing.
    server.failPage(corpPath(QStringLiteral("/assets/")), 2);
    run(state->loadCorpAssets(corp));
    EXPECT_EQ(state->corpAssets.get().value(CorpID).size(), 8u);
    EXPECT_EQ(state->characterFailureCounts.get().value(CharacterID), 1);
}

TEST_F(CorporationLoadersTest, ContractsJobsAndOrdersAreMappedAndOrdered)
{
    loadStaticData(Rows);
    serveCorporation();
    // Contract 2's issue date has fractional seconds. Only contract 1 is issued for the
    // corporation and has a start location.
    server.pagedGet(corpPath(QStringLiteral("/contracts/")), QList<QByteArray>{R"([
        {"contract_id":1,"issuer_id":7,"issuer_corporation_id":98000001,"assignee_id":0,"acceptor_id":0,"type":"item_exchange","status":"outstanding","for_corporation":true,"availability":"public","date_issued":"2026-05-01T10:00:00Z","date_expired":"2026-05-20T10:00:00Z","start_location_id":60003760},
        {"contract_id":2,"issuer_id":7,"issuer_corporation_id":98000001,"assignee_id":0,"acceptor_id":0,"type":"courier","status":"outstanding","for_corporation":false,"availability":"public","date_issued":"2026-05-02T10:00:00.5Z","date_expired":"2026-05-20T10:00:00Z"},
        {"contract_id":3,"issuer_id":7,"issuer_corporation_id":98000001,"assignee_id":0,"acceptor_id":0,"type":"courier","status":"outstanding","for_corporation":false,"availability":"public","date_issued":"2026-05-03T10:00:00Z","date_expired":"2026-05-20T10:00:00Z"}])"});
    server.post(QStringLiteral("/latest/universe/names/"),
                FakeResponse::json(R"([{"id":7,"name":"Issuer","category":"character"},{"id":98000001,"name":"Corp","category":"corporation"}])"));
    server.pagedGet(corpPath(QStringLiteral("/industry/jobs/")), QList<QByteArray>{R"([
        {"job_id":1,"activity_id":1,"blueprint_id":1,"blueprint_location_id":1,"blueprint_type_id":999,"duration":60,"end_date":"2026-05-03T00:00:00Z","facility_id":0,"installer_id":1,"location_id":60003760,"output_location_id":1,"runs":1,"start_date":"2026-05-01T00:00:00Z","status":"active"},
        {"job_id":2,"activity_id":1,"blueprint_id":1,"blueprint_location_id":1,"blueprint_type_id":999,"duration":60,"end_date":"2026-05-04T00:00:00Z","facility_id":0,"installer_id":1,"location_id":60003760,"output_location_id":1,"runs":1,"start_date":"2026-05-01T00:00:00Z","status":"active"},
        {"job_id":3,"activity_id":8,"blueprint_id":1,"blueprint_location_id":1,"blueprint_type_id":587,"duration":60,"end_date":"2026-05-02T00:00:00Z","facility_id":64000001,"installer_id":1,"location_id":60003760,"output_location_id":1,"runs":1,"start_date":"2026-05-01T00:00:00Z","status":"active"}])"});
    server.pagedGet(corpPath(QStringLiteral("/orders/")), QList<QByteArray>{R"([
        {"order_id":1,"type_id":34,"location_id":60003760,"region_id":10000002,"volume_total":5,"volume_remain":5,"price":1,"issued":"2026-05-01T00:00:00Z","duration":90,"range":"station"},
        {"order_id":2,"type_id":34,"location_id":64000001,"region_id":1,"volume_total":5,"volume_remain":5,"price":1,"is_buy_order":true,"issued":"2026-05-02T00:00:00Z","duration":90,"range":"region"}])"});
    const records::EVECorporation corp = registerCorporation(roles({"Director"}));
    run(state->refreshCorporationData(corp));

    const auto contracts = state->corpContracts.get().value(CorpID);
    ASSERT_EQ(contracts.size(), 2u) << "a fractional issue date drops the contract";
    // Newest issue date first: contract 3 comes before contract 1.
    EXPECT_EQ(contracts[0].id, 3);
    // contracts[1] is contract 1, issued for the corporation, so it shows the corporation's name
    // from the universe names. Contract 3 shows the issuing character.
    EXPECT_EQ(contracts[1].issuerName, QStringLiteral("Corp"));
    // The start location ID matches the station row, so the station's name is used.
    EXPECT_EQ(contracts[1].startLocationName, QStringLiteral("Jita IV - Moon 4"));
    EXPECT_EQ(contracts[0].issuerName, QStringLiteral("Issuer"));

    const auto jobs = state->corpIndustryJobs.get().value(CorpID);
    ASSERT_EQ(jobs.size(), 3u);
    // Ordered by end date, earliest first. Job 3 ends first, then jobs 1 and 2.
    EXPECT_EQ(jobs[0].id, 3);
    // Job 3's facility is in none of the static rows, so its place reads "Unknown Location".
    EXPECT_EQ(jobs[0].locationName, QStringLiteral("Unknown Location"));
    EXPECT_EQ(jobs[1].locationName, QStringLiteral("Jita IV - Moon 4")) << "named by its location without a facility";
    // Blueprint type 999 is absent from the static rows.
    EXPECT_EQ(jobs[1].blueprintTypeName, QStringLiteral("Unknown Blueprint"));
    // The jobs route is asked without an include_completed parameter.
    EXPECT_FALSE(server.requestsTo(corpPath(QStringLiteral("/industry/jobs/"))).front().queryValue(QStringLiteral("include_completed")));

    // A list whose dates cannot be read fails the load and keeps what was stored.
    server.pagedGet(corpPath(QStringLiteral("/industry/jobs/")), QList<QByteArray>{R"([
        {"job_id":4,"activity_id":1,"blueprint_id":1,"blueprint_location_id":1,"blueprint_type_id":999,"duration":60,"end_date":"bad","facility_id":0,"installer_id":1,"location_id":60003760,"output_location_id":1,"runs":1,"start_date":"2026-05-01T00:00:00Z","status":"active"}])"});
    run(state->refreshCorporationData(corp));
    // The unreadable date fails the whole industry load, so the three jobs from before remain.
    EXPECT_EQ(state->corpIndustryJobs.get().value(CorpID).size(), 3u);

    const auto orders = state->corpMarketOrders.get().value(CorpID);
    ASSERT_EQ(orders.size(), 2u);
    // Order 2 has the later issue date and comes first.
    EXPECT_EQ(orders[0].id, 2);
    EXPECT_TRUE(orders[0].isBuyOrder);
    // Region 1 is not in the static rows.
    EXPECT_EQ(orders[0].regionName, QStringLiteral("Unknown Region"));
    EXPECT_FALSE(orders[1].isBuyOrder);
    // The served orders carry no state field; a loaded order reads "active".
    EXPECT_EQ(orders[1].state, QStringLiteral("active"));
    for (const char *kind : {"corpContracts", "corpIndustry", "corpOrders"})
        EXPECT_TRUE(snapshotExists(QLatin1String(kind), CorpID)) << kind;
    EXPECT_FALSE(state->isCorporationBusy(CorpID));
}

TEST_F(CorporationLoadersTest, ContractItemsAndBidsLoadOnceWithoutARole)
{
    loadStaticData(Rows);
    // A Trader alone can load contract items and bids.
    const records::EVECorporation corp = registerCorporation(roles({"Trader"}));
    server.get(corpPath(QStringLiteral("/contracts/5/items/")),
               FakeResponse::json(R"([{"record_id":1,"type_id":587,"quantity":1,"raw_quantity":-2,"is_included":true,"is_singleton":true},
                                      {"record_id":2,"type_id":1,"quantity":3,"is_included":false,"is_singleton":false}])"));
    server.get(corpPath(QStringLiteral("/contracts/5/bids/")),
               FakeResponse::json(R"([{"bid_id":1,"bidder_id":7,"amount":100,"date_bid":"2026-05-01T00:00:00Z"},
                                      {"bid_id":2,"bidder_id":7,"amount":300,"date_bid":"2026-05-01T00:00:00.5Z"}])"));
    server.post(QStringLiteral("/latest/universe/names/"), FakeResponse::json(R"([{"id":7,"name":"Bidder","category":"character"}])"));
    run(state->loadCorpContractItems(corp, 5));
    run(state->loadCorpContractItems(corp, 5));
    run(state->loadCorpContractBids(corp, 5));
    // Two item loads, but one request: items already held are not fetched again.
    EXPECT_EQ(server.requestsTo(corpPath(QStringLiteral("/contracts/5/items/"))).size(), 1u);
    const auto items = state->contractItems.get().value(5);
    ASSERT_EQ(items.size(), 2u);
    // The first item, served with a negative raw_quantity, must come back flagged as a blueprint
    // copy.
    EXPECT_TRUE(items[0].isBlueprintCopy);
    // Type 1 is absent from the static rows.
    EXPECT_EQ(items[1].typeName, QStringLiteral("Unknown Item"));
    const auto bids = state->contractBids.get().value(5);
    ASSERT_EQ(bids.size(), 2u);
    // Bid 2 (300) comes first. Unlike a contract, its fractional date does not drop it; its date
    // is left at year 1.
    EXPECT_EQ(bids[0].amount, 300);
    EXPECT_EQ(bids[0].bidderName, QStringLiteral("Bidder"));
    EXPECT_EQ(bids[0].dateBid.date(), QDate(1, 1, 1));
    // The loading set for contract items is emptied after the loads.
    EXPECT_TRUE(state->loadingContractItems.get().isEmpty());
}

TEST_F(CorporationLoadersTest, ATokenTheServerCallsExpiredIsRenewedAndTheRequestRepeated)
{
    loadStaticData(Rows);
    serveCorporation();
    server.get(corpPath(QStringLiteral("/contracts/5/items/")), FakeResponse::json("[]"));
    server.get(corpPath(QStringLiteral("/contracts/5/bids/")), FakeResponse::json("[]"));
    // The renewed access token carries the full character scope list, split on spaces.
    const QString renewed = fake::makeCharacterAccessToken(CharacterID, QStringLiteral("Pilot"),
                                                           esi::EVESSOService::characterScopes().split(QLatin1Char(' ')));
    // Renewal returns a rotated refresh token, which is checked to be stored after each case.
    server.post(QStringLiteral("/v2/oauth/token"),
                FakeResponse::json(QStringLiteral(R"({"access_token":"%1","expires_in":1199,"token_type":"Bearer",)"
                                                  R"("refresh_token":"rotated"})")
                                       .arg(renewed)
                                       .toUtf8()));
    // Valid by our clock, refused by the server's.
    const QByteArray stale = "Bearer " + tokenFor(CharacterID).accessToken.toUtf8();
    // Only requests bearing the stale token get the expired-token 403. Every other request passes
    // through to the normal routes.
    server.setGate([stale](const testsupport::RecordedRequest &request) -> std::optional<FakeResponse> {
        if (request.header("Authorization") == stale)
            return FakeResponse::json(R"({"error":"token is expired","sso_status":401})", 403);
        return std::nullopt;
    });
    const records::EVECorporation corp = registerCorporation(roles({"Director"}));
    app::AppState &app = *state;
    // Each case pairs a loader with a check that its result was published.
    const struct {
        const char *why;
        std::function<QCoro::Task<>()> load;
        std::function<bool()> stored;
    } cases[] = {
        {"wallet", [&] { return app.loadCorpWallet(corp); }, [&] { return app.corpWalletDivisions.get().contains(CorpID); }},
        {"assets", [&] { return app.loadCorpAssets(corp); }, [&] { return app.corpAssets.get().contains(CorpID); }},
        {"contracts", [&] { return app.loadCorpContracts(corp); }, [&] { return app.corpContracts.get().contains(CorpID); }},
        {"orders", [&] { return app.loadCorpMarketOrders(corp); }, [&] { return app.corpMarketOrders.get().contains(CorpID); }},
        {"industry", [&] { return app.loadCorpIndustry(corp); }, [&] { return app.corpIndustryJobs.get().contains(CorpID); }},
        {"a division's journal", [&] { return app.loadCorpWalletJournal(corp, 1); },
         [&] { return app.corpWalletJournal.get().value(CorpID).contains(1); }},
        {"a division's transactions", [&] { return app.loadCorpWalletTransactions(corp, 1); },
         [&] { return app.corpWalletTransactions.get().value(CorpID).contains(1); }},
        {"a contract's items", [&] { return app.loadCorpContractItems(corp, 5); }, [&] { return app.contractItems.get().contains(5); }},
        {"a contract's bids", [&] { return app.loadCorpContractBids(corp, 5); }, [&] { return app.contractBids.get().contains(5); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // The stale token is saved again before every case, so each loader starts stale and must
        // renew it by itself.
        app.store().save(tokenFor(CharacterID));
        // Clearing the log makes the token-request count below cover one case.
        server.clearLog();
        run(c.load());
        EXPECT_TRUE(c.stored());
        // Exactly one renewal per loader: the refused request is repeated with the new token
        // rather than renewed again.
        EXPECT_EQ(server.requestsTo(QStringLiteral("/v2/oauth/token")).size(), 1u);
        EXPECT_EQ(app.store().load(CharacterID)->refreshToken, QStringLiteral("rotated"));
        EXPECT_EQ(app.characterFailureCounts.get().value(CharacterID, 0), 0) << "a renewed token is no failure";
    }
}

TEST_F(CorporationLoadersTest, ACorporationRemovedAndRegisteredAgainRejectsItsOldLoad)
{
    // The old load is suspended in its wallets fetch for the original registration.
    auto stale = suspendedWalletLoad();

    // The character is removed, then its token is saved and the character set again, and the
    // corporation is registered anew under the same ID.
    state->removeCharacter(character());
    state->store().save(tokenFor(CharacterID));
    state->characters.set({character()});
    // The new registration's answer waits until the old load has ended.
    const testsupport::AnswerHold freshAnswer;
    // The new registration's wallets answer has a balance of 2, so its result can be told apart
    // from the old load's balance of 1.
    server.get(corpPath(QStringLiteral("/wallets/")), FakeResponse::json(R"([{"division":1,"balance":2}])").heldBy(freshAnswer));
    auto fresh = state->loadCorpWallet(registerCorporation(roles({"Director"})));

    // The old answer is released and its load finished while the new one is still held.
    walletAnswer.release();
    run(std::move(stale));
    EXPECT_FALSE(state->corpWalletDivisions.get().contains(CorpID)) << "the old load's result is not the new registration's";
    EXPECT_FALSE(snapshotExists(QStringLiteral("corpWallet"), CorpID));
    // With a default of false, a missing entry fails, so the new load's flag must still be present
    // and up.
    EXPECT_TRUE(state->isLoadingCorpWallet.get().value(CorpID, false)) << "the new load's flag stays up";

    freshAnswer.release();
    run(std::move(fresh));
    ASSERT_EQ(state->corpWalletDivisions.get().value(CorpID).size(), 1u);
    // A balance of 2 shows that the stored division came from the new load.
    EXPECT_EQ(state->corpWalletDivisions.get().value(CorpID).front().balance, 2);
    EXPECT_FALSE(state->isLoadingCorpWallet.get().value(CorpID, true));
}

TEST_F(CorporationLoadersTest, DemoModeEnteredDuringACorporationLoadKeepsItsResultOffScreenAndDisk)
{
    auto loading = suspendedWalletLoad();
    // Demo mode is switched on while the wallets answer is held.
    state->setDemoMode(true);
    // The sample corporation may share the ID: its divisions must stay the sample's.
    const auto sample = state->corpWalletDivisions.get().value(CorpID);
    walletAnswer.release();
    run(std::move(loading));
    EXPECT_EQ(state->corpWalletDivisions.get().value(CorpID), sample);
    EXPECT_FALSE(snapshotExists(QStringLiteral("corpWallet"), CorpID));
    // A load discarded because of demo mode is not counted as a failure.
    EXPECT_EQ(state->characterFailureCounts.get().value(CharacterID, 0), 0);
}

// A structure lookup failing for a passing reason keeps the name the corporation's
// earlier records gave the place; one the API refuses takes the fallback.
TEST_F(CorporationLoadersTest, APassingStructureLookupFailureKeepsAKnownName)
{
    loadStaticData(Rows);
    serveCorporation();
    // Kept's lookup fails with 502 and Refused's with 403. Each kind below has one record at each
    // place.
    constexpr qint64 Kept = 1000000000201;
    constexpr qint64 Refused = 1000000000202;
    const auto structure = [](qint64 id) { return QStringLiteral("/latest/universe/structures/%1/").arg(id); };
    server.get(structure(Kept), FakeResponse::error(502));
    server.get(structure(Refused), FakeResponse::error(403));
    // The name the stored records gave each place before this run.
    const auto known = [](qint64 id) { return QStringLiteral("Keepstar %1").arg(id); };
    const auto orderJson = [](qint64 id, qint64 location) {
        return QStringLiteral(R"({"order_id":%1,"type_id":34,"location_id":%2,"region_id":10000002,"volume_total":5,)"
                              R"("volume_remain":5,"price":1,"issued":"2026-05-01T00:00:00Z","duration":90,"range":"station"})")
            .arg(id)
            .arg(location);
    };
    const auto jobJson = [](qint64 id, qint64 facility) {
        return QStringLiteral(R"({"job_id":%1,"activity_id":1,"blueprint_id":1,"blueprint_location_id":1,"blueprint_type_id":999,)"
                              R"("duration":60,"end_date":"2026-05-03T00:00:00Z","facility_id":%2,"installer_id":1,)"
                              R"("location_id":%2,"output_location_id":1,"runs":1,"start_date":"2026-05-01T00:00:00Z","status":"active"})")
            .arg(id)
            .arg(facility);
    };
    const auto contractJson = [](qint64 id, qint64 start) {
        return QStringLiteral(R"({"contract_id":%1,"issuer_id":7,"issuer_corporation_id":98000001,"assignee_id":0,"acceptor_id":0,)"
                              R"("type":"courier","status":"outstanding","for_corporation":false,"availability":"public",)"
                              R"("date_issued":"2026-05-01T10:00:00Z","date_expired":"2026-05-20T10:00:00Z","start_location_id":%2})")
            .arg(id)
            .arg(start);
    };
    const auto assetJson = [](qint64 id, qint64 location) {
        return QStringLiteral(R"({"item_id":%1,"type_id":34,"location_id":%2,"location_type":"other","location_flag":"Hangar",)"
                              R"("quantity":1,"is_singleton":false})")
            .arg(id)
            .arg(location);
    };
    // Wraps two JSON objects in an array. The asset page passes a third object joined into `b`.
    const auto list = [](const QString &a, const QString &b) { return ("[" + a + "," + b + "]").toUtf8(); };
    server.pagedGet(corpPath(QStringLiteral("/orders/")), QList<QByteArray>{list(orderJson(1, Kept), orderJson(2, Refused))});
    server.pagedGet(corpPath(QStringLiteral("/industry/jobs/")), QList<QByteArray>{list(jobJson(1, Kept), jobJson(2, Refused))});
    server.pagedGet(corpPath(QStringLiteral("/contracts/")), QList<QByteArray>{list(contractJson(1, Kept), contractJson(2, Refused))});
    // The third item's earlier record was stored before assets kept their place's ID.
    constexpr qint64 StoredByItem = 1000000000203;
    server.get(structure(StoredByItem), FakeResponse::error(502));
    server.pagedGet(corpPath(QStringLiteral("/assets/")),
                    QList<QByteArray>{list(assetJson(1, Kept), assetJson(2, Refused) + "," + assetJson(3, StoredByItem))});

    // What the last run stored, restored from the snapshots.
    {
        records::EVEMarketOrder order;
        std::vector<records::EVEMarketOrder> orders;
        records::EVEIndustryJob job;
        std::vector<records::EVEIndustryJob> jobs;
        records::EVEContract contract;
        std::vector<records::EVEContract> contracts;
        records::EVEAsset asset;
        std::vector<records::EVEAsset> assets;
        // For each place, one stored record of every kind with its known name. Asset IDs 1 and 2
        // match the served assets.
        for (const qint64 place : {Kept, Refused}) {
            order.id = place;
            order.locationID = place;
            order.locationName = known(place);
            orders.push_back(order);
            job.id = place;
            job.facilityID = place;
            job.locationName = known(place);
            jobs.push_back(job);
            contract.id = place;
            contract.startLocationID = place;
            contract.startLocationName = known(place);
            contracts.push_back(contract);
            asset.id = place == Kept ? 1 : 2;
            asset.locationID = place;
            asset.locationName = known(place);
            asset.regionName = QStringLiteral("The Forge");
            assets.push_back(asset);
        }
        asset.id = 3;
        // The asset object is reused from the loop, so its location ID is cleared; otherwise it
        // would keep Refused's ID.
        asset.locationID.reset();
        asset.locationName = QStringLiteral("Castle");
        assets.push_back(asset);
        state->corpMarketOrders.set({{CorpID, orders}});
        state->corpIndustryJobs.set({{CorpID, jobs}});
        state->corpContracts.set({{CorpID, contracts}});
        state->corpAssets.set({{CorpID, assets}});
    }
    // Registered as Director, so the refresh runs all four kinds checked below.
    run(state->refreshCorporationData(registerCorporation(roles({"Director"}))));

    // Returns the named field of the record with `id`, or "(missing)" when no record has it.
    const auto nameAt = [](const auto &records, qint64 id, auto name) {
        for (const auto &record : records)
            if (record.id == id)
                return name(record);
        return QStringLiteral("(missing)");
    };
    const auto orders = state->corpMarketOrders.get().value(CorpID);
    const auto jobs = state->corpIndustryJobs.get().value(CorpID);
    const auto contracts = state->corpContracts.get().value(CorpID);
    const auto assets = state->corpAssets.get().value(CorpID);
    const auto orderPlace = [](const records::EVEMarketOrder &o) { return o.locationName; };
    const auto jobPlace = [](const records::EVEIndustryJob &j) { return j.locationName; };
    const auto contractPlace = [](const records::EVEContract &c) { return c.startLocationName; };
    const auto assetPlace = [](const records::EVEAsset &a) { return a.locationName + " / " + a.regionName; };
    // A 502 lookup keeps the known name for every kind; a 403 lookup falls back to "Unknown
    // Structure".
    EXPECT_EQ(nameAt(orders, 1, orderPlace), known(Kept));
    EXPECT_EQ(nameAt(orders, 2, orderPlace), QStringLiteral("Unknown Structure"));
    EXPECT_EQ(nameAt(jobs, 1, jobPlace), known(Kept));
    EXPECT_EQ(nameAt(jobs, 2, jobPlace), QStringLiteral("Unknown Structure"));
    EXPECT_EQ(nameAt(contracts, 1, contractPlace), known(Kept));
    EXPECT_EQ(nameAt(contracts, 2, contractPlace), QStringLiteral("Unknown Structure"));
    EXPECT_EQ(nameAt(assets, 1, assetPlace), known(Kept) + " / The Forge");
    // Asset 2's region falls back too, to "Unknown Region".
    EXPECT_EQ(nameAt(assets, 2, assetPlace), QStringLiteral("Unknown Structure / Unknown Region"));
    // Asset 3's stored record has no location ID, yet its name and region survive. The stored
    // asset with the same item ID supplies them.
    EXPECT_EQ(nameAt(assets, 3, assetPlace), QStringLiteral("Castle / The Forge"));
}

} // namespace corporation_loaders_test


/*
 * Tests for turning contract API data into contract records and for loading contracts, mining,
 * wallet rows, and contract items and bids into the app's observable state. The helpers build a
 * baseline raw contract, contract JSON text, stored contract rows, and a fake names route that
 * answers from a fixed table. The fixture tests seed the persistent store, script server routes,
 * run a loader to completion, and then compare the shown lists, the stored rows and the recorded
 * requests. Together they pin down merge, prune and keep rules, the fallback names, the handling
 * of unreadable dates, and what survives failed fetches or failed reads.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "sync/RecordBuilders.h"
#include "storage/PersistentStore.h"
#include "support/HeldWriter.h"
#include "sync/SyncFixture.h"

using synctest::characterPath;
using synctest::CharacterID;
using synctest::SyncTest;
using testsupport::FakeResponse;
using ContractRecord = storage::PersistentStore::ContractRecord;

namespace {

// Corporation that every contractJson contract names as issuer_corporation_id; it is also named in
// both name tables, so corporation contracts can resolve to a corporation name.
constexpr qint64 CorporationID = 98000001;
// A pilot distinct from CharacterID, so contracts issued by someone else can be told apart from
// the character's own.
constexpr qint64 OtherPilot = 2112000002;

// Baseline for each makeContract case: an outstanding personal item exchange issued by OtherPilot,
// with whole-second, zoned dates. Each case then changes one field of a fresh copy.
esi::ESIContractRaw rawContract()
{
    esi::ESIContractRaw raw;
    raw.contract_id = 1;
    raw.type = QStringLiteral("item_exchange");
    raw.status = QStringLiteral("outstanding");
    raw.issuer_id = OtherPilot;
    raw.date_issued = QStringLiteral("2026-04-01T10:00:00Z");
    raw.date_expired = QStringLiteral("2026-04-15T10:00:00Z");
    raw.availability = QStringLiteral("personal");
    return raw;
}

// Builds one contract object as JSON text. Assignee and acceptor are 0, and the expiry is fixed.
// extra is spliced in just before the closing brace, so it must begin with a comma, for example
// `,"start_location_id":60003760`.
QByteArray contractJson(qint64 id, const char *status, const char *title, qint64 issuer, bool forCorporation,
                        const char *issued = "2026-04-01T10:00:00Z", const char *extra = "")
{
    // Each arg call fills the lowest-numbered placeholders still left, so the calls must follow %1
    // to %8 in order. The two- and three-argument forms fill several of them at once.
    return QStringLiteral(R"({"contract_id":%1,"type":"item_exchange","status":"%2","title":"%3","issuer_id":%4,)"
                          R"("issuer_corporation_id":%5,"assignee_id":0,"acceptor_id":0,"date_issued":"%6",)"
                          R"("date_expired":"2026-05-15T10:00:00Z","availability":"personal","for_corporation":%7%8})")
        .arg(id)
        .arg(QLatin1String(status), QLatin1String(title))
        .arg(issuer)
        .arg(CorporationID)
        .arg(QLatin1String(issued), forCorporation ? QStringLiteral("true") : QStringLiteral("false"),
             QLatin1String(extra))
        .toUtf8();
}

// Builds a stored row whose issue date grows with the ID, so stored contracts sort by ID.
// issuerName is a fixed marker, which lets tests see whether a stored name survives a reload.
ContractRecord storedContract(qint64 id, const char *status, const char *title)
{
    ContractRecord record;
    record.contractID = id;
    record.type = QStringLiteral("item_exchange");
    record.status = QString::fromLatin1(status);
    record.title = QString::fromLatin1(title);
    record.issuerID = OtherPilot;
    record.issuerName = QStringLiteral("Stored Name");
    // For example, id 1 gives 2026-03-02 and id 4 gives 2026-03-05, with expiry 14 days later.
    // Every stored date is therefore older than the April dates in contractJson.
    record.dateIssued = QDateTime(QDate(2026, 3, 1), QTime(0, 0), Qt::UTC).addDays(id);
    record.dateExpired = record.dateIssued.addDays(14);
    record.availability = QStringLiteral("personal");
    return record;
}

// The names route answers from a fixed table for whatever IDs it is asked.
testsupport::FakeResponse answerNames(const testsupport::RecordedRequest &request)
{
    // IDs missing from this table are left out of the answer, which leaves them unresolved for the
    // caller.
    static const QHash<qint64, const char *> known{
        {OtherPilot, "Other Pilot"}, {CorporationID, "Pilot Corp"}, {CharacterID, "Pilot"}};
    QJsonArray answer;
    // The request body is read as a JSON array of IDs. A body that is not an array yields no
    // entries.
    for (const QJsonValue &id : QJsonDocument::fromJson(request.body).array()) {
        // The nullptr default turns a missing ID into a skip rather than an empty name.
        if (const char *name = known.value(id.toInteger(), nullptr))
            answer.append(QJsonObject{{"id", id.toInteger()}, {"name", name}, {"category", "character"}});
    }
    return FakeResponse::json(QJsonDocument(answer).toJson(QJsonDocument::Compact));
}

} // namespace

// Each case mutates a fresh baseline. A null check means makeContract must drop the contract,
// returning no value.
TEST(MakeContract, NamesPartiesAndPlacesAndDropsUnreadableDates)
{
    // The same table is passed as both of the first two name arguments, so the pilots, the
    // corporation and station 60003760 can all be found there.
    const app::NameTable names{{OtherPilot, "Other Pilot"}, {CorporationID, "Pilot Corp"}, {60003760, "Jita 4-4"}};
    const app::NameTable structures{{1000000000001, "Keepstar"}};
    using Change = std::function<void(esi::ESIContractRaw &)>;
    const struct {
        const char *why;
        Change change;
        std::function<void(const records::EVEContract &)> check;
    } cases[] = {
        {"the issuing pilot by name; no assignee or acceptor gives empty names", [](auto &) {},
         [](const records::EVEContract &c) {
             EXPECT_EQ(c.issuerName, QStringLiteral("Other Pilot"));
             EXPECT_EQ(c.assigneeName, QString());
             EXPECT_EQ(c.acceptorName, QString());
             EXPECT_EQ(c.startLocationID, 0);
             EXPECT_EQ(c.startLocationName, QString());
             // With no completion date in the raw data, the optional date stays empty.
             EXPECT_FALSE(c.dateCompleted);
         }},
        {"for the corporation, a named corporation issues",
         [](auto &r) {
             r.for_corporation = true;
             r.issuer_corporation_id = CorporationID;
         },
         [](const records::EVEContract &c) {
             EXPECT_EQ(c.issuerName, QStringLiteral("Pilot Corp"));
             // The issuer ID stays the pilot's even though the corporation's name is shown.
             EXPECT_EQ(c.issuerID, OtherPilot);
         }},
        {"an unnamed corporation falls back to the pilot",
         [](auto &r) {
             r.for_corporation = true;
             r.issuer_corporation_id = 98000999;
         },
         [](const records::EVEContract &c) { EXPECT_EQ(c.issuerName, QStringLiteral("Other Pilot")); }},
        {"unnamed parties are Unknown",
         [](auto &r) {
             r.issuer_id = 7;
             r.assignee_id = 8;
             // An acceptor of -1, like the baseline 0, gives an empty name rather than "Unknown",
             // while the positive IDs 7 and 8 give "Unknown".
             r.acceptor_id = -1;
         },
         [](const records::EVEContract &c) {
             EXPECT_EQ(c.issuerName, QStringLiteral("Unknown"));
             EXPECT_EQ(c.assigneeName, QStringLiteral("Unknown"));
             EXPECT_EQ(c.acceptorName, QString());
         }},
        {"stations and structures by their tables",
         [](auto &r) {
             r.start_location_id = 60003760;
             r.end_location_id = 1000000000001;
         },
         [](const records::EVEContract &c) {
             EXPECT_EQ(c.startLocationName, QStringLiteral("Jita 4-4"));
             EXPECT_EQ(c.endLocationName, QStringLiteral("Keepstar"));
         }},
        {"unnamed places",
         [](auto &r) {
             // 999999999999 sits just below 1000000000000 and falls back to "Unknown Location",
             // while 1000000000000 gets "Unknown Structure". So the structure fallback starts at
             // 10^12.
             r.start_location_id = 999999999999;
             r.end_location_id = 1000000000000;
         },
         [](const records::EVEContract &c) {
             EXPECT_EQ(c.startLocationName, QStringLiteral("Unknown Location"));
             EXPECT_EQ(c.endLocationName, QStringLiteral("Unknown Structure"));
         }},
        {"an unreadable completion date is no date, the contract stays",
         [](auto &r) { r.date_completed = QStringLiteral("2026-04-02T10:00:00.5Z"); },
         [](const records::EVEContract &c) { EXPECT_FALSE(c.dateCompleted); }},
        {"a readable completion date",
         [](auto &r) { r.date_completed = QStringLiteral("2026-04-02T10:00:00+02:00"); },
         [](const records::EVEContract &c) {
             // The +02:00 offset is converted, so 10:00 local becomes 08:00 UTC.
             EXPECT_EQ(c.dateCompleted, QDateTime(QDate(2026, 4, 2), QTime(8, 0), Qt::UTC));
         }},
        {"a fractional issue date drops the contract",
         [](auto &r) { r.date_issued = QStringLiteral("2026-04-01T10:00:00.000Z"); }, nullptr},
        {"so does an expiry without a zone", [](auto &r) { r.date_expired = QStringLiteral("2026-04-15T10:00:00"); },
         nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        esi::ESIContractRaw raw = rawContract();
        c.change(raw);
        const auto contract = app::makeContract(raw, names, names, structures);
        // Whether makeContract returned a value must match whether the case gave a check. The
        // fractional issue date and the zoneless expiry are the cases that must drop the contract.
        ASSERT_EQ(contract.has_value(), c.check != nullptr);
        if (contract)
            c.check(*contract);
    }
}

// 64000000 is still a station: it is named from the station table. 60500000 is inside the station
// range but unnamed, so it gets "Unknown Station". 35000000 and 64000001 fall outside it and get
// "Unknown Location". From 10^12 up, the structure table and its own fallback apply.
TEST(IndustryLocationName, CountsTheUpperStationBound)
{
    const app::NameTable stations{{64000000, "Edge Station"}};
    const app::NameTable structures{{1000000000000, "Fortizar"}};
    EXPECT_EQ(app::industryLocationName(64000000, stations, structures), QStringLiteral("Edge Station"));
    EXPECT_EQ(app::industryLocationName(60500000, stations, structures), QStringLiteral("Unknown Station"));
    EXPECT_EQ(app::industryLocationName(35000000, stations, structures), QStringLiteral("Unknown Location"));
    EXPECT_EQ(app::industryLocationName(64000001, stations, structures), QStringLiteral("Unknown Location"));
    EXPECT_EQ(app::industryLocationName(1000000000000, stations, structures), QStringLiteral("Fortizar"));
    EXPECT_EQ(app::industryLocationName(1000000000001, stations, structures), QStringLiteral("Unknown Structure"));
}

TEST_F(SyncTest, ContractsMergeIntoTheStoredHistory)
{
    app::AppState &app = start();
    // Static data names station 60003760, so contract 6's start location needs no names lookup;
    // the check at the end depends on this.
    loadStaticData(R"(
INSERT INTO invGroups VALUES (18, 'Mineral', 4, 1);
INSERT INTO invTypes VALUES (34, 'Tritanium', 18, 1, 0.01, 1);
INSERT INTO staStations VALUES (60003760, 'Jita IV - Moon 4 - Caldari Navy Assembly Plant', 30000142);
)");
    // Seeds four stored rows. 1 is outstanding and will be unlisted, 2 is finished and unlisted, 3
    // is listed again with changes, and 4 is listed again with a fractional issue date.
    app.persistentStore().upsertContracts({storedContract(1, "outstanding", "gone from the API"),
                                           storedContract(2, "finished", "history"),
                                           storedContract(3, "outstanding", "first title"),
                                           storedContract(4, "in_progress", "unreadable now")},
                                          CharacterID);
    // Two pages. Contract 5 is issued by this character for the corporation and is expected never
    // to be written. Contract 6 is a corporation deal issued by OtherPilot with both locations
    // set.
    server.pagedGet(characterPath(QStringLiteral("/contracts/")),
                    QList<QByteArray>{"[" + contractJson(3, "finished", "new title", OtherPilot, false) + ","
                                          + contractJson(4, "finished", "x", OtherPilot, false, "2026-04-01T10:00:00.1Z")
                                          + "]",
                                      "[" + contractJson(5, "outstanding", "mine for corp", CharacterID, true) + ","
                                          + contractJson(6, "outstanding", "corp deal", OtherPilot, true, "2026-04-02T10:00:00Z",
                                                         R"(,"start_location_id":60003760,"end_location_id":1000000000000)")
                                          + "]"});
    server.route("POST", QStringLiteral("/latest/universe/names/"), testsupport::RouteHandler(answerNames));

    run(app.loadContracts(character()));

    QHash<qint64, records::EVEContract> byID;
    QList<qint64> order;
    for (const records::EVEContract &c : app.contracts.get().value(CharacterID)) {
        byID.insert(c.id, c);
        order.append(c.id);
    }
    // The order is newest issue date first: 6 (2026-04-02), 4 (03-05), 3 (03-04), 2 (03-03).
    // Contract 3 sorting below 4 shows it kept its stored issue date rather than the listed April
    // one.
    EXPECT_EQ(order, (QList<qint64>{6, 4, 3, 2})) << "newest issue date first; 1 pruned, 5 never written";
    const struct {
        const char *why;
        qint64 id;
        QString status;
        QString title;
    } cases[] = {
        {"a finished contract the API no longer lists stays", 2, "finished", "history"},
        {"a listed contract takes the new status but keeps its first title", 3, "finished", "first title"},
        {"a listed contract with an unreadable date is neither updated nor pruned", 4, "in_progress", "unreadable now"},
        {"a new contract is stored whole", 6, "outstanding", "corp deal"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        ASSERT_TRUE(byID.contains(c.id));
        EXPECT_EQ(byID[c.id].status, c.status);
        EXPECT_EQ(byID[c.id].title, c.title);
    }
    // Contract 6 is for the corporation, so its issuer resolves to the corporation's name. Its end
    // location 10^12 is in no table, so it falls back.
    EXPECT_EQ(byID[6].issuerName, QStringLiteral("Pilot Corp"));
    EXPECT_EQ(byID[6].startLocationName, QStringLiteral("Jita IV - Moon 4 - Caldari Navy Assembly Plant"));
    EXPECT_EQ(byID[6].endLocationName, QStringLiteral("Unknown Structure"));
    // Contract 3 was reloaded, yet it still carries the stored marker name rather than a looked-up
    // one.
    EXPECT_EQ(byID[3].issuerName, QStringLiteral("Stored Name")) << "names keep their first-stored value";
    // The default of true makes this fail unless an entry for the character exists and is false.
    EXPECT_FALSE(app.isLoadingContracts.get().value(CharacterID, true));

    const auto names = server.requestsTo(QStringLiteral("/latest/universe/names/"));
    ASSERT_FALSE(names.empty());
    // No names request may carry the station ID that static data already resolved.
    for (const auto &request : names)
        EXPECT_FALSE(QJsonDocument::fromJson(request.body).array().contains(60003760))
            << "a station the static data knows is not looked up";
}

TEST_F(SyncTest, StoredContractsShowWithoutASignInAndAfterAFailure)
{
    // No request reaches the server, yet the stored row is shown and no character error is
    // recorded.
    app::AppState &app = start(false);
    app.persistentStore().upsertContracts({storedContract(1, "outstanding", "kept")}, CharacterID);
    run(app.loadContracts(character()));
    ASSERT_EQ(app.contracts.get().value(CharacterID).size(), 1u);
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_TRUE(app.characterErrors.get().isEmpty());

    // Starts over with a signed-in app on the same stored data, whose contracts fetch answers 500.
    state.reset();
    app::AppState &signedIn = start();
    server.get(characterPath(QStringLiteral("/contracts/")), FakeResponse::error(500));
    run(signedIn.loadContracts(character()));
    ASSERT_EQ(signedIn.contracts.get().value(CharacterID).size(), 1u) << "nothing is pruned when the fetch fails";
    // The failed fetch prunes nothing, either in the shown list or in the store.
    EXPECT_EQ(signedIn.persistentStore().contracts(CharacterID)->size(), 1u);
    // The failure is counted once for the character, and the loading flag is still cleared
    // afterwards.
    EXPECT_EQ(signedIn.characterFailureCounts.get().value(CharacterID), 1);
    EXPECT_FALSE(signedIn.isLoadingContracts.get().value(CharacterID, true));
}

// The stored list a loader shows first is read behind the database's pending writes
// (a corporation's 100,000 assets, say) without the main thread waiting for them.
TEST_F(SyncTest, StoredListsAreReadBehindPendingWritesWithoutHoldingTheMainThread)
{
    using Row = storage::PersistentStore::MiningRecord;
    // The same check runs for each loader that first shows a stored list.
    const struct {
        const char *kind;
        std::function<QCoro::Task<>(app::AppState &)> load;
        std::function<std::size_t(app::AppState &)> shown;
    } cases[] = {
        {"contracts", [this](app::AppState &app) { return app.loadContracts(character()); },
         [](app::AppState &app) { return app.contracts.of(CharacterID).size(); }},
        {"mining ledger", [this](app::AppState &app) { return app.loadMiningLedger(character()); },
         [](app::AppState &app) { return app.miningLedger.of(CharacterID).size(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        state.reset();
        app::AppState &app = start(false);
        // Both tables are seeded in every case, so each case has exactly one stored row to show.
        app.persistentStore().upsertContracts({storedContract(1, "outstanding", "kept")}, CharacterID);
        app.persistentStore().upsertMiningLedger({Row{"2024-04-20", 30000142, 1230, 500}}, CharacterID);

        // A main thread that waited for the writes would hang here.
        testsupport::HeldWriter writer(app.persistentStore());
        // Starting the load while writes are held must not block. The check on the next line only
        // runs if the call returned.
        QCoro::Task<> loading = c.load(app);
        // Nothing is shown yet because the stored list is read only after the held writes before
        // it.
        const std::size_t shownBeforeTheWrite = c.shown(app);
        writer.release();
        // A second held write is queued after the load has started. The load must not wait behind
        // it to finish, and the test expects it to have finished once the load completes.
        const QFuture<bool> pending = writer.hold();
        run(std::move(loading));
        EXPECT_EQ(shownBeforeTheWrite, 0u);
        EXPECT_EQ(c.shown(app), 1u) << "the stored list shows once the writes before it are done";
        EXPECT_TRUE(pending.isFinished());
    }
}

// A read of the stored rows that fails (here: the table is gone) is not an empty
// history: what is shown stays, both when the load shows what is stored and when it
// reads back what it wrote.
TEST_F(SyncTest, AFailedReadOfTheStoredRowsKeepsTheShownList)
{
    using Row = storage::PersistentStore::MiningRecord;
    // One journal row, keyed by ID 5.
    const auto journalEntry = [] {
        records::EVEWalletJournalEntry entry;
        entry.id = 5;
        entry.date = QDateTime(QDate(2026, 4, 1), QTime(10, 0), Qt::UTC);
        entry.refType = QStringLiteral("player_donation");
        return entry;
    };
    // One transaction row in the store's positional field order.
    const auto transaction = [] {
        return storage::PersistentStore::TransactionRecord{
            5, QDateTime(QDate(2026, 4, 1), QTime(10, 0), Qt::UTC), 34, 1, 1.0, false, 7, 60003760};
    };
    const struct {
        const char *kind;
        const char *table;
        std::function<void(storage::PersistentStore &)> storeOne;
        std::function<QCoro::Task<>(app::AppState &)> load;
        std::function<std::size_t(app::AppState &)> shown;
    } cases[] = {
        {"contracts", "contracts",
         [](storage::PersistentStore &store) { store.upsertContracts({storedContract(1, "finished", "kept")}, CharacterID); },
         [this](app::AppState &app) { return app.loadContracts(character()); },
         [](app::AppState &app) { return app.contracts.of(CharacterID).size(); }},
        {"mining ledger", "mining_ledger",
         [](storage::PersistentStore &store) { store.upsertMiningLedger({Row{"2024-04-20", 30000142, 1230, 500}}, CharacterID); },
         [this](app::AppState &app) { return app.loadMiningLedger(character()); },
         [](app::AppState &app) { return app.miningLedger.of(CharacterID).size(); }},
        {"journal", "wallet_journal",
         [&](storage::PersistentStore &store) { store.insertWalletJournal({journalEntry()}, CharacterID); },
         [this](app::AppState &app) { return app.loadWalletJournal(character()); },
         [](app::AppState &app) { return app.walletJournal.of(CharacterID).size(); }},
        {"transactions", "wallet_transactions",
         [&](storage::PersistentStore &store) { store.insertWalletTransactions({transaction()}, CharacterID); },
         [this](app::AppState &app) { return app.loadWalletTransactions(character()); },
         [](app::AppState &app) { return app.walletTransactions.of(CharacterID).size(); }},
    };
    // Every fetch succeeds with no rows, so what is shown depends only on the stored rows.
    server.pagedGet(characterPath(QStringLiteral("/contracts/")), QList<QByteArray>{"[]"});
    server.pagedGet(characterPath(QStringLiteral("/mining/")), QList<QByteArray>{"[]"});
    server.pagedGet(QStringLiteral("/characters/%1/wallet/journal").arg(CharacterID), QList<QByteArray>{"[]"});
    server.get(QStringLiteral("/characters/%1/wallet/transactions/").arg(CharacterID), FakeResponse::json("[]"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        state.reset();
        app::AppState &app = start();
        c.storeOne(app.persistentStore());
        run(c.load(app));
        // The first load shows the single stored row, which is the baseline for the failed read
        // below.
        ASSERT_EQ(c.shown(app), 1u);

        // Dropping the table makes the next read of the stored rows fail.
        ASSERT_TRUE(app.persistentStore().database()->exec(std::string("DROP TABLE ") + c.table));
        run(c.load(app));
        // The failed read leaves the one shown row in place, and no character error is reported.
        EXPECT_EQ(c.shown(app), 1u);
        EXPECT_FALSE(app.characterErrors.get().contains(CharacterID));
    }
}

TEST_F(SyncTest, ContractItemsAndBidsLoadOncePerContract)
{
    app::AppState &app = start();
    loadStaticData(R"(
INSERT INTO invGroups VALUES (105, 'Frigate Blueprint', 9, 1);
INSERT INTO invTypes VALUES (691, 'Rifter Blueprint', 105, 1, 0.01, 1);
)");
    // Three items. The two with raw_quantity -1 and -2 are both expected to be flagged as copies,
    // and the third has no raw_quantity and a type missing from static data.
    server.get(characterPath(QStringLiteral("/contracts/77/items/")),
               FakeResponse::json(R"([{"record_id":1,"type_id":691,"quantity":1,"raw_quantity":-1,"is_singleton":true,"is_included":true},
                                      {"record_id":2,"type_id":691,"quantity":1,"raw_quantity":-2,"is_singleton":true,"is_included":false},
                                      {"record_id":3,"type_id":999,"quantity":5,"is_singleton":false,"is_included":true}])"));
    // Three bids: 300 and 500 from OtherPilot, then 500 from bidder 0 with a fractional date.
    server.get(characterPath(QStringLiteral("/contracts/77/bids/")),
               FakeResponse::json(QStringLiteral(R"([{"bid_id":10,"bidder_id":%1,"amount":300,"date_bid":"2026-04-01T10:00:00Z"},
                                      {"bid_id":11,"bidder_id":%1,"amount":500,"date_bid":"2026-04-01T11:00:00Z"},
                                      {"bid_id":12,"bidder_id":0,"amount":500,"date_bid":"2026-04-01T12:00:00.5Z"}])")
                                      .arg(OtherPilot)
                                      .toUtf8()));
    server.route("POST", QStringLiteral("/latest/universe/names/"), testsupport::RouteHandler(answerNames));

    // Each loader is called twice for contract 77. The later request counts show that only the
    // first call fetches.
    run(app.loadContractItems(character(), 77));
    run(app.loadContractBids(character(), 77));
    run(app.loadContractItems(character(), 77));
    run(app.loadContractBids(character(), 77));

    const auto items = app.contractItems.get().value(77);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_TRUE(items[0].isBlueprintCopy);
    EXPECT_TRUE(items[1].isBlueprintCopy);
    EXPECT_FALSE(items[2].isBlueprintCopy);
    EXPECT_EQ(items[0].groupName, QStringLiteral("Frigate Blueprint"));
    EXPECT_EQ(items[2].typeName, QStringLiteral("Unknown Item"));
    // An unknown type gets the fallback type name and an empty group name.
    EXPECT_EQ(items[2].groupName, QString());

    const auto bids = app.contractBids.get().value(77);
    ASSERT_EQ(bids.size(), 3u);
    // Sorting by amount, descending, gives 11 and 12 (both 500) before 10 (300). 11 stays ahead of
    // 12 because it came first from the API.
    EXPECT_EQ((QList<qint64>{bids[0].bidID, bids[1].bidID, bids[2].bidID}), (QList<qint64>{11, 12, 10}))
        << "highest first, equal amounts in API order";
    EXPECT_EQ(bids[0].bidderName, QStringLiteral("Other Pilot"));
    EXPECT_EQ(bids[1].bidderName, QStringLiteral("Unknown"));
    // The unreadable date becomes a date in year 1 instead of dropping the bid.
    EXPECT_EQ(bids[1].dateBid.date().year(), 1) << "an unreadable bid date is the distant past";
    // Each names request carries only OtherPilot, so bidder 0 is never looked up.
    for (const auto &request : server.requestsTo(QStringLiteral("/latest/universe/names/")))
        EXPECT_EQ(QJsonDocument::fromJson(request.body).array(), (QJsonArray{OtherPilot}));

    EXPECT_EQ(server.requestsTo(characterPath(QStringLiteral("/contracts/77/items/"))).size(), 1u);
    EXPECT_EQ(server.requestsTo(characterPath(QStringLiteral("/contracts/77/bids/"))).size(), 1u);
    // Both per-contract loading sets are empty once the loads finish.
    EXPECT_TRUE(app.loadingContractItems.get().isEmpty());
    EXPECT_TRUE(app.loadingContractBids.get().isEmpty());

    // A failure leaves no entry and reports nothing, so the next opening tries again.
    server.get(characterPath(QStringLiteral("/contracts/78/items/")), FakeResponse::error(500));
    // After a 500, the second call fetches again because no entry was left. Nothing is counted as
    // a character failure, and the loading set is cleared.
    run(app.loadContractItems(character(), 78));
    run(app.loadContractItems(character(), 78));
    EXPECT_FALSE(app.contractItems.get().contains(78));
    EXPECT_EQ(server.requestsTo(characterPath(QStringLiteral("/contracts/78/items/"))).size(), 2u);
    EXPECT_TRUE(app.characterFailureCounts.get().isEmpty());
    EXPECT_TRUE(app.loadingContractItems.get().isEmpty());
}

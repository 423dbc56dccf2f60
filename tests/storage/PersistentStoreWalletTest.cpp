/*
 * Exercises the wallet tables of PersistentStore through the StoreFixture store: journal entries,
 * market transactions, assets and contracts. The helpers build records with every field filled, so
 * a test changes only what it checks, and anything that comes back empty was dropped by the store.
 * Each test writes through the store's batch calls for one character ID, reads back through its
 * readers, and sometimes counts raw rows to pin the stored form. The rules held are these: the
 * first stored version of an ID wins per character, assets are replaced whole per character, and a
 * contract upsert rewrites only status, acceptor and completion.
 */
#include "storage/PersistentStore.h"

#include <QStringList>

#include "StoreFixture.h"

using storage::PersistentStore;

namespace {

// Builds a UTC time on a fixed month, so a test orders rows by day number alone: at(1) is older
// than at(2), and the newest-first readers put the higher day first.
QDateTime at(int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(2025, 3, day), QTime(hour, minute), QTimeZone::utc());
}

// Fills every optional field, so a nullopt read back can only come from the store. The amount is a
// parameter so that a second insert of the same ID can show which version was kept.
records::EVEWalletJournalEntry entry(qint64 id, QDateTime date, std::optional<double> amount = 10.0)
{
    records::EVEWalletJournalEntry e;
    e.id = id;
    e.date = std::move(date);
    e.refType = QStringLiteral("bounty_prizes");
    e.amount = amount;
    e.balance = 1000.0;
    e.description = QStringLiteral("Bounty");
    e.firstPartyID = 1000125;
    e.secondPartyID = 90000001;
    e.reason = QStringLiteral("rats");
    return e;
}

// Every column is filled. The expiry is the issue time plus 14 days, so contract(…, at(1)) expires
// at at(15), which the upsert test relies on.
PersistentStore::ContractRecord contract(qint64 id, const char *status, QDateTime issued)
{
    PersistentStore::ContractRecord c;
    c.contractID = id;
    c.type = QStringLiteral("item_exchange");
    c.status = QString::fromLatin1(status);
    c.title = QStringLiteral("Ships");
    c.issuerID = 1;
    c.issuerName = QStringLiteral("Issuer");
    c.assigneeID = 2;
    c.assigneeName = QStringLiteral("Assignee");
    c.startLocationID = 60003760;
    c.endLocationID = 60003760;
    c.startLocationName = QStringLiteral("Jita");
    c.endLocationName = QStringLiteral("Jita");
    c.price = 1.5e9;
    c.reward = 0;
    c.volume = 2500;
    c.dateIssued = issued;
    c.dateExpired = issued.addDays(14);
    c.availability = QStringLiteral("personal");
    c.forCorporation = true;
    return c;
}

// Gathers the id of each record in the order the reader returned them, so a test can check both
// membership and order in one comparison.
std::vector<qint64> ids(const auto &records)
{
    std::vector<qint64> out;
    for (const auto &r : records)
        out.push_back(r.id);
    return out;
}

} // namespace

using PersistentStoreWallet = StoreFixture;

TEST_F(PersistentStoreWallet, JournalRoundTripsAndTheFirstStoredVersionWins)
{
    // Sets only id, date and refType. Every other optional stays empty, to check that absence
    // comes back as nullopt and is not stored as zero or as an empty string.
    records::EVEWalletJournalEntry bare;
    bare.id = 2;
    bare.date = at(2);
    bare.refType = QStringLiteral("player_donation");
    ASSERT_TRUE(store().insertWalletJournal({entry(1, at(1)), bare}, 7).result());

    // Same ID and character as a stored row but a different amount and description. The insert
    // still reports success, yet the reads below show the first version, 10.0 and "Bounty".
    auto changed = entry(1, at(1), -99.0);
    changed.description = QStringLiteral("changed");
    EXPECT_TRUE(store().insertWalletJournal({changed}, 7).result());
    // The same ID under character 8 adds a row instead of being ignored, so the "first version
    // wins" rule is keyed on ID and character together.
    EXPECT_TRUE(store().insertWalletJournal({entry(1, at(1))}, 8).result()) << "another character has its own row";

    // Arguments are character, limit and offset. Newest first puts the bare entry (day 2) before
    // entry 1 (day 1).
    const auto rows = store().walletJournal(7, 10, 0).value();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, 2);
    EXPECT_EQ(rows[0].date, at(2));
    EXPECT_EQ(rows[0].amount, std::nullopt);
    EXPECT_EQ(rows[0].balance, std::nullopt);
    EXPECT_EQ(rows[0].firstPartyID, std::nullopt);
    EXPECT_EQ(rows[0].secondPartyID, std::nullopt);
    EXPECT_EQ(rows[0].reason, std::nullopt);
    EXPECT_EQ(rows[0].description, QString());
    EXPECT_EQ(rows[1].amount, 10.0);
    EXPECT_EQ(rows[1].description, QStringLiteral("Bounty"));
    EXPECT_EQ(rows[1].firstPartyID, 1000125);
    EXPECT_EQ(rows[1].secondPartyID, 90000001);
    EXPECT_EQ(rows[1].reason, QStringLiteral("rats"));
    // Exactly one stored row, the bare one, has all five optional columns as SQL NULL, so absence
    // is kept in the table itself.
    EXPECT_EQ(count("SELECT COUNT(*) FROM wallet_journal WHERE amount IS NULL AND balance IS NULL AND "
                    "first_party_id IS NULL AND second_party_id IS NULL AND reason IS NULL"),
              1);
    // Matches the stored text exactly, which pins the format and not just a value that parses back
    // equal.
    EXPECT_EQ(count("SELECT COUNT(*) FROM wallet_journal WHERE date = '2025-03-02T00:00:00Z'"), 1)
        << "dates are stored as fixed-form UTC text";
    EXPECT_EQ(store().walletJournal(8, 10, 0)->size(), 1u);
}

TEST_F(PersistentStoreWallet, JournalPagesNewestFirst)
{
    std::vector<records::EVEWalletJournalEntry> entries;
    // Entry i lies i minutes after the start, so a higher ID is always newer and newest-first
    // order is 120 down to 1.
    for (int i = 1; i <= 120; ++i)
        entries.push_back(entry(i, at(1).addSecs(i * 60)));
    ASSERT_TRUE(store().insertWalletJournal(entries, 7).result());

    // Skipping the 50 newest (120 to 71) leaves 70 as the first entry of the page, and 50 rows
    // later the last is 21.
    const auto page = store().walletJournal(7, 50, 50).value();
    ASSERT_EQ(page.size(), 50u);
    EXPECT_EQ(page.front().id, 70);
    EXPECT_EQ(page.back().id, 21);
    // An offset equal to the row count gives an empty page, not a failure.
    EXPECT_TRUE(store().walletJournal(7, 50, 120)->empty());
}

TEST_F(PersistentStoreWallet, UnreadableStoredDatesReadAsTheTimeOfTheRead)
{
    // Raw inserts the store's own writes would never make: a word instead of a time, a time with
    // fractional seconds, and unparsable contract dates.
    exec("INSERT INTO wallet_journal (ref_id, character_id, date, ref_type) VALUES (1, 7, 'yesterday', 'x');"
         "INSERT INTO wallet_journal (ref_id, character_id, date, ref_type) VALUES (2, 7, '2025-03-01T00:00:00.5Z', "
         "'x');"
         "INSERT INTO wallet_transactions VALUES (1, 7, 'soon', 34, 1, 5.0, 0, 2, 3);"
         "INSERT INTO contracts (contract_id, character_id, type, status, issuer_id, date_issued, date_expired, "
         "date_completed) VALUES (1, 7, 'courier', 'outstanding', 1, 'a', 'b', 'c');");
    const auto journal = store().walletJournal(7, 10, 0).value();
    for (const auto &e : journal)
        EXPECT_EQ(e.date, m_clock->now());
    EXPECT_EQ(store().walletTransactions(7, 10, 0, {})->at(0).date, m_clock->now());
    const auto c = store().contracts(7)->at(0);
    EXPECT_EQ(c.dateIssued, m_clock->now());
    EXPECT_EQ(c.dateExpired, m_clock->now());
    // The completion date is optional, so an unreadable value becomes nullopt rather than the
    // current time, unlike the two required contract dates above.
    EXPECT_EQ(c.dateCompleted, std::nullopt) << "an unreadable completion date is no date";
}

TEST_F(PersistentStoreWallet, TransactionsRoundTripWithLookedUpTypeNames)
{
    // Fields run id, date, type ID, quantity, unit price, buy flag, client ID, location ID, as the
    // read-back checks confirm.
    PersistentStore::TransactionRecord sold{11, at(2), 34, 5000, 4.5, false, 90000001, 60003760};
    PersistentStore::TransactionRecord bought{12, at(3), 999999, 1, 1e6, true, 90000002, 60008494};
    ASSERT_TRUE(store().insertWalletTransactions({sold, bought}, 7).result());
    // A second insert of ID 11 with quantity 1. The read below still shows 5000.
    sold.quantity = 1;
    EXPECT_TRUE(store().insertWalletTransactions({sold}, 7).result());

    // Type-name lookup handed to the reader. A nullopt makes the store fall back to "Unknown
    // Item", which here is every type but 34.
    const auto names = [](qint64 typeID) -> std::optional<QString> {
        if (typeID == 34)
            return QStringLiteral("Tritanium");
        return std::nullopt;
    };
    // Newest first: ID 12 (day 3) comes before ID 11 (day 2).
    const auto rows = store().walletTransactions(7, 10, 0, names).value();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, 12);
    EXPECT_EQ(rows[0].typeName, QStringLiteral("Unknown Item"));
    EXPECT_TRUE(rows[0].isBuy);
    EXPECT_EQ(rows[0].unitPrice, 1e6);
    EXPECT_EQ(rows[0].clientID, 90000002);
    EXPECT_EQ(rows[0].locationID, 60008494);
    EXPECT_EQ(rows[1].typeName, QStringLiteral("Tritanium"));
    EXPECT_EQ(rows[1].quantity, 5000) << "the first stored version wins";
    EXPECT_FALSE(rows[1].isBuy);
    EXPECT_EQ(rows[1].date, at(2));
    // An empty function as the lookup also gives "Unknown Item", so the reader does not require a
    // lookup.
    EXPECT_EQ(store().walletTransactions(7, 10, 0, {})->at(1).typeName, QStringLiteral("Unknown Item"));
    // Limit 1 and offset 1 pick the second-newest transaction, ID 11.
    EXPECT_EQ(store().walletTransactions(7, 1, 1, names)->at(0).id, 11);
}

TEST_F(PersistentStoreWallet, AssetsAreReplacedWholeAndReadByTypeName)
{
    records::EVEAsset ship;
    ship.id = 1;
    ship.typeID = 587;
    ship.typeName = QStringLiteral("Rifter");
    ship.quantity = 1;
    ship.locationName = QStringLiteral("Amarr VIII");
    ship.regionName = QStringLiteral("Domain");
    ship.locationFlag = QStringLiteral("Hangar");
    ship.locationType = QStringLiteral("station");
    ship.isSingleton = true;
    ship.customName = QStringLiteral("Rusty");
    ship.locationID = 60008494;
    // A copy of the ship made into a non-singleton blueprint inside item 1. isBlueprintCopy is set
    // to false on purpose, to tell a stored false apart from absence.
    records::EVEAsset original = ship;
    original.id = 2;
    original.typeName = QStringLiteral("Rifter Blueprint");
    original.isSingleton = false;
    original.isBlueprintCopy = false;
    original.parentItemID = 1;
    original.customName.reset();
    // Leaves out the location ID and custom name, to check that both come back absent.
    records::EVEAsset ore = ship;
    ore.id = 3;
    ore.typeName = QStringLiteral("Plagioclase");
    ore.isSingleton = false;
    ore.customName.reset();
    ore.locationID.reset();

    ASSERT_TRUE(store().replaceAssets({ship, original, ore}, 7).result());
    // Character 8 gets an asset too, so the later empty replace for character 7 can be shown to
    // leave it alone.
    ASSERT_TRUE(store().replaceAssets({ore}, 8).result());
    const auto rows = store().assets(7).value();
    // Read order follows type name, Plagioclase, Rifter, Rifter Blueprint, which is not the insert
    // order.
    EXPECT_EQ(ids(rows), (std::vector<qint64>{3, 1, 2}));
    EXPECT_EQ(rows[0].isBlueprintCopy, std::nullopt);
    EXPECT_EQ(rows[0].parentItemID, std::nullopt);
    EXPECT_EQ(rows[0].customName, std::nullopt);
    EXPECT_TRUE(rows[1].isSingleton);
    EXPECT_EQ(rows[1].customName, QStringLiteral("Rusty"));
    EXPECT_EQ(rows[1].locationID, 60008494);
    EXPECT_EQ(rows[0].locationID, std::nullopt);
    EXPECT_EQ(rows[2].isBlueprintCopy, false) << "false is stored as 0, not as absent";
    EXPECT_EQ(rows[2].parentItemID, 1);
    EXPECT_EQ(rows[2].locationName, QStringLiteral("Amarr VIII"));
    EXPECT_EQ(rows[2].regionName, QStringLiteral("Domain"));

    // Replacing with an empty list clears character 7 completely instead of being skipped as a
    // no-op.
    EXPECT_TRUE(store().replaceAssets({}, 7).result());
    EXPECT_TRUE(store().assets(7).value().empty()) << "an empty list leaves no assets";
    EXPECT_EQ(store().assets(8).value().size(), 1u) << "other characters keep theirs";
}

TEST_F(PersistentStoreWallet, ContractUpsertTouchesOnlyStatusAcceptorAndCompletion)
{
    ASSERT_TRUE(store().upsertContracts({contract(1, "outstanding", at(1)), contract(2, "finished", at(3))}, 7).result());

    // Same contract ID with a new issue date, title, price and issuer name, plus an acceptor and a
    // completion. Only status, acceptor and completion may be stored.
    auto update = contract(1, "finished", at(20));
    update.title = QStringLiteral("New title");
    update.price = 1;
    update.issuerName = QStringLiteral("Other");
    update.acceptorID = 99;
    update.acceptorName = QStringLiteral("Buyer");
    update.dateCompleted = at(5);
    ASSERT_TRUE(store().upsertContracts({update}, 7).result());

    auto rows = store().contracts(7).value();
    ASSERT_EQ(ids(rows), (std::vector<qint64>{2, 1}));
    // The list comes back as contract 2 then contract 1, so this refers to contract 1.
    const auto &c = rows[1];
    EXPECT_EQ(c.status, QStringLiteral("finished"));
    EXPECT_EQ(c.acceptorID, 99);
    EXPECT_EQ(c.acceptorName, QStringLiteral("Buyer"));
    EXPECT_EQ(c.dateCompleted, at(5));
    EXPECT_EQ(c.title, QStringLiteral("Ships"));
    EXPECT_EQ(c.price, 1.5e9);
    EXPECT_EQ(c.issuerName, QStringLiteral("Issuer"));
    // Issue and expiry keep the first insert's values: at(1) and at(1) plus 14 days, not the
    // update's at(20) and at(34).
    EXPECT_EQ(c.dateIssued, at(1));
    EXPECT_EQ(c.dateExpired, at(15));
    EXPECT_EQ(c.type, QStringLiteral("item_exchange"));
    EXPECT_EQ(c.assigneeID, 2);
    EXPECT_EQ(c.startLocationID, 60003760);
    EXPECT_EQ(c.volume, 2500);
    EXPECT_EQ(c.availability, QStringLiteral("personal"));
    EXPECT_TRUE(c.forCorporation);

    // Upserting with no completion clears the stored one. Absence is written as NULL rather than
    // treated as "keep the old value".
    update.dateCompleted.reset();
    ASSERT_TRUE(store().upsertContracts({update}, 7).result());
    EXPECT_EQ(store().contracts(7)->at(1).dateCompleted, std::nullopt);
    EXPECT_EQ(count("SELECT COUNT(*) FROM contracts WHERE contract_id = 1 AND date_completed IS NULL"), 1);
}

TEST_F(PersistentStoreWallet, OpenContractsAreThoseOutsideTheClosedStatuses)
{
    const QStringList statuses = {"outstanding", "in_progress", "finished", "finished_issuer",
                                  "finished_contractor", "cancelled", "rejected", "failed",
                                  "deleted", "reversed", "something_new"};
    std::vector<PersistentStore::ContractRecord> records;
    // Contract IDs 1 to 11 follow the status list in order: 1 is outstanding, 2 in progress, 11
    // the unknown status.
    for (qsizetype i = 0; i < statuses.size(); ++i)
        records.push_back(contract(i + 1, statuses[i].toLatin1().constData(), at(1)));
    ASSERT_TRUE(store().upsertContracts(records, 7).result());
    ASSERT_TRUE(store().upsertContracts({contract(50, "outstanding", at(1))}, 8).result());

    // Only 1, 2 and 11 are open, so a status the store does not know counts as open and not as
    // closed.
    EXPECT_EQ(store().openContractIDs(7), (QSet<qint64>{1, 2, 11}));

    // ID 3 was already closed, and 50 belongs to character 8, so only contract 1 leaves character
    // 7's open set.
    EXPECT_TRUE(store().deleteContracts(7, {1, 3, 50}).result());
    EXPECT_EQ(store().openContractIDs(7), (QSet<qint64>{2, 11}));
    EXPECT_EQ(store().openContractIDs(8), (QSet<qint64>{50})) << "deletes stay within the character";
}

TEST_F(PersistentStoreWallet, EmptyBatchesRunNoStatementAtAll)
{
    QStringList statements;
    // Opens the store before tracing starts, so the statements run while opening are not recorded.
    store();
    // With SQLITE_TRACE_STMT, SQLite calls back with the statement in the third argument, and
    // sqlite3_sql gives its text. The context pointer is the local list.
    sqlite3_trace_v2(
        raw(), SQLITE_TRACE_STMT,
        [](unsigned, void *context, void *statement, void *) {
            static_cast<QStringList *>(context)->append(
                QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt *>(statement))));
            return 0;
        },
        &statements);
    EXPECT_TRUE(store().deleteContracts(7, {}).result());
    EXPECT_TRUE(store().insertWalletJournal({}, 7).result());
    EXPECT_TRUE(store().upsertEntityNames({}).result());
    // On failure, the message lists every statement that did run.
    EXPECT_TRUE(statements.isEmpty()) << statements.join(QStringLiteral("; ")).toStdString();
    // Removes the trace before the list goes out of scope, since the callback holds its address.
    sqlite3_trace_v2(raw(), 0, nullptr, nullptr);
}

/*
 * Tests how PersistentStore handles its database file and failed writes. It checks schema creation
 * on first start, taking over an older walletdata.sqlite, adding a column to an older assets
 * table, and a killmail data reset keyed on a settings version. It also covers a store whose
 * folder cannot be created, rollback when COMMIT or a row insert fails, and skipping rows that
 * break a constraint. The last group shows that writes return futures without blocking, that later
 * reads and queued<T> calls see every write issued before them in order, and that closing the
 * store finishes pending writes.
 */
#include "storage/PersistentStore.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "StoreFixture.h"

using storage::PersistentStore;

namespace {

// Lists names of one kind of schema object, sorted by name and without SQLite's internal sqlite_
// objects, so tests can compare them against a fixed list.
QStringList schemaObjects(sqlite3 *db, const char *type)
{
    QStringList names;
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE 'sqlite_%' ORDER BY name",
                       -1, &s, nullptr);
    sqlite3_bind_text(s, 1, type, -1, SQLITE_STATIC);
    while (sqlite3_step(s) == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    return names;
}

// A file as an older version left it, written before the store opens it.
bool writeOlderDatabase(const QString &path, const char *sql)
{
    // Returns true only when the file opens and all of the SQL runs. The handle is closed either
    // way, and sqlite3_close accepts a null handle.
    sqlite3 *db = nullptr;
    const bool opened = sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK;
    const bool written = opened && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return written;
}

// Only id and type name vary, so rows can be told apart by name in assertions.
records::EVEAsset asset(qint64 id, const char *typeName)
{
    records::EVEAsset a;
    a.id = id;
    a.typeID = 34;
    a.typeName = QString::fromLatin1(typeName);
    a.quantity = 100;
    a.locationName = QStringLiteral("Jita IV - Moon 4");
    a.regionName = QStringLiteral("The Forge");
    a.locationFlag = QStringLiteral("Hangar");
    a.locationType = QStringLiteral("station");
    return a;
}

// Only the id varies; every entry has the same UTC noon date and ref type.
records::EVEWalletJournalEntry journalEntry(qint64 id)
{
    records::EVEWalletJournalEntry e;
    e.id = id;
    e.date = QDateTime(QDate(2025, 1, 1), QTime(12, 0), QTimeZone::utc());
    e.refType = QStringLiteral("bounty_prizes");
    return e;
}

} // namespace

using PersistentStoreFile = StoreFixture;

TEST_F(PersistentStoreFile, FirstStartCreatesEveryTableAndIndexAndSetsTheDataVersion)
{
    // Removing the version key makes this run look like a first start.
    m_settings.remove(QString::fromLatin1(PersistentStore::DataVersionKey));
    store();
    EXPECT_TRUE(QFileInfo::exists(dbPath()));
    EXPECT_EQ(schemaObjects(raw(), "table"),
              QStringList({"assets", "contracts", "entity_cache", "killmail_stubs", "killmails", "mining_ledger",
                           "wallet_journal", "wallet_transactions", "wealth_history", "zkill_scan_state"}));
    EXPECT_EQ(schemaObjects(raw(), "index"),
              QStringList({"idx_assets_char_type", "idx_contracts_char_date", "idx_journal_char_date",
                           "idx_killmails_char_time", "idx_mining_char_date", "idx_tx_char_date",
                           "idx_wealth_history_date"}));
    // A first start records data version 3.
    EXPECT_EQ(m_settings.integer(QString::fromLatin1(PersistentStore::DataVersionKey)), 3);
}

TEST_F(PersistentStoreFile, OlderFileIsMovedOnceAndKeepsItsRows)
{
    // The older file name sits next to the store's database.
    const QString oldPath = QDir(m_dir.path()).filePath(QStringLiteral("walletdata.sqlite"));
    ASSERT_TRUE(writeOlderDatabase(oldPath,
        "CREATE TABLE wallet_journal (ref_id INTEGER NOT NULL, character_id INTEGER NOT NULL, date TEXT "
        "NOT NULL, ref_type TEXT NOT NULL, amount REAL, balance REAL, description TEXT NOT NULL DEFAULT "
        "'', first_party_id INTEGER, second_party_id INTEGER, reason TEXT, PRIMARY KEY (ref_id, "
        "character_id));"
        "INSERT INTO wallet_journal (ref_id, character_id, date, ref_type) "
        "VALUES (7, 1, '2025-01-01T00:00:00Z', 'bounty_prizes');"));
    // The old row is readable through the store, the old file is gone, and all ten tables exist,
    // so tables the old file lacked were created.
    EXPECT_EQ(store().walletJournal(1, 10, 0)->size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(oldPath));
    EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'"), 10);
}

TEST_F(PersistentStoreFile, AssetsOfAnOlderFileGainTheirPlaceColumn)
{
    // Assets stored before they kept their place's ID.
    ASSERT_TRUE(writeOlderDatabase(dbPath(),
        "CREATE TABLE assets (item_id INTEGER NOT NULL, character_id INTEGER NOT NULL, type_id INTEGER "
        "NOT NULL, type_name TEXT NOT NULL, quantity INTEGER NOT NULL, location_name TEXT NOT NULL, "
        "region_name TEXT NOT NULL, location_flag TEXT NOT NULL, location_type TEXT NOT NULL, "
        "is_singleton INTEGER NOT NULL, is_blueprint_copy INTEGER, parent_item_id INTEGER, "
        "custom_name TEXT, PRIMARY KEY (item_id, character_id));"
        "INSERT INTO assets VALUES (1, 7, 34, 'Tritanium', 5, 'L', 'R', 'Hangar', 'station', 0, NULL, "
        "NULL, NULL);"));
    // The old 13-column table is read with no location ID and its other columns intact.
    const auto kept = store().assets(7).value();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].locationName, QStringLiteral("L"));
    EXPECT_EQ(kept[0].locationID, std::nullopt);

    records::EVEAsset moved = kept[0];
    moved.locationID = 60003760;
    // After the upgrade a location ID can be written and survives a reopen, so the added column is
    // real.
    ASSERT_TRUE(store().replaceAssets({moved}, 7).result());
    reopen();
    EXPECT_EQ(store().assets(7).value().at(0).locationID, 60003760);
}

TEST_F(PersistentStoreFile, WithBothFilesTheOlderOneIsNeverTouched)
{
    store();
    close();
    // The new database already exists, so this junk file at the older path must not be opened,
    // moved or overwritten.
    const QString oldPath = QDir(m_dir.path()).filePath(QStringLiteral("walletdata.sqlite"));
    {
        QFile old(oldPath);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("not a database");
    }
    EXPECT_TRUE(store().insertWalletJournal({journalEntry(1)}, 7).result());
    close();
    QFile old(oldPath);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("not a database"));
}

TEST_F(PersistentStoreFile, DataVersionMigrationDropsKillmailDataOnce)
{
    // Each case seeds two killmails, two stubs and one scan-state row, so killmailsLeft / 2 gives
    // the expected scan-state count (1 or 0).
    const struct {
        const char *why;
        std::optional<int> version;
        qint64 killmailsLeft;
        qint64 versionAfter;
    } cases[] = {
        {"missing version", std::nullopt, 0, 3},
        {"version 1", 1, 0, 3},
        {"version 2 drops losses too", 2, 0, 3},
        {"version 3 touches nothing", 3, 2, 3},
        {"a later version touches nothing", 4, 2, 4},
    };
    const QString key = QString::fromLatin1(PersistentStore::DataVersionKey);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // Opening at version 3 first keeps the reset from clearing the seed rows as they are
        // written.
        m_settings.setValue(key, 3);
        reopen();
        exec("DELETE FROM killmails; DELETE FROM killmail_stubs; DELETE FROM zkill_scan_state;"
             "INSERT INTO killmails VALUES (1, 9, '2025-01-01T00:00:00Z', 1, x'7b7d');"
             "INSERT INTO killmails VALUES (2, 9, '2025-01-01T00:00:00Z', 0, x'7b7d');"
             "INSERT INTO killmail_stubs VALUES (3, 9, 'h', 1, NULL);"
             "INSERT INTO killmail_stubs VALUES (4, 9, 'h', 0, NULL);"
             "INSERT INTO zkill_scan_state VALUES (9, '2025-01-01T00:00:00Z');"
             "INSERT OR REPLACE INTO assets VALUES (5, 9, 34, 'Tritanium', 1, 'L', 'R', 'Hangar', 'station', 0, "
             "NULL, NULL, NULL, NULL);");
        // Missing, 1 and 2 clear all three killmail tables and store 3. Version 3 and above leave
        // them alone, and a later version such as 4 is kept, not lowered.
        if (c.version)
            m_settings.setValue(key, *c.version);
        else
            m_settings.remove(key);
        reopen();
        EXPECT_EQ(count("SELECT COUNT(*) FROM killmails"), c.killmailsLeft);
        EXPECT_EQ(count("SELECT COUNT(*) FROM killmail_stubs"), c.killmailsLeft);
        EXPECT_EQ(count("SELECT COUNT(*) FROM zkill_scan_state"), c.killmailsLeft / 2);
        EXPECT_EQ(count("SELECT COUNT(*) FROM assets"), 1) << "other tables stay";
        EXPECT_EQ(m_settings.integer(key), c.versionAfter);
    }
}

TEST(PersistentStoreWithoutFile, ReadsAreEmptyWritesFailAndTheVersionWaits)
{
    // The blocker is a file, so a folder inside it can never be created and the store has no
    // database.
    QTemporaryDir dir;
    const QString blocker = QDir(dir.path()).filePath(QStringLiteral("file"));
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    platform::Settings settings;
    const QString key = QString::fromLatin1(PersistentStore::DataVersionKey);
    settings.remove(key);
    // A folder that cannot exist: its parent is a file.
    PersistentStore store(QDir(blocker).filePath(QStringLiteral("sub")), settings);
    // Writes resolve to false and journal reads give nullopt, not an empty list, so callers can
    // tell a missing file from an empty table.
    EXPECT_EQ(store.database(), nullptr);
    EXPECT_FALSE(store.insertWalletJournal({journalEntry(1)}, 1).result());
    EXPECT_FALSE(store.walletJournal(1, 10, 0).has_value()) << "no rows to read is not an empty table";
    EXPECT_FALSE(store.replaceAssets({}, 1).result());
    EXPECT_TRUE(store.loadEntityCache().isEmpty());
    // The version is written only after a file opens, so the reset still runs then.
    EXPECT_FALSE(settings.contains(key)) << "the killmail migration still has to run once the file opens";
}

using PersistentStoreFaults = StoreFixture;

// A COMMIT that fails leaves SQLite inside the transaction; the store must roll it
// back, or the rows would vanish and every later write would be swallowed by the
// still-open transaction. A deferred foreign key fails exactly at COMMIT.
TEST_F(PersistentStoreFaults, FailedCommitRollsBackAndLaterWritesStillLand)
{
    // The trigger fires only for ref_id 1, so the two-row batch reaches COMMIT and fails there.
    exec("PRAGMA foreign_keys = ON;"
         "CREATE TABLE parent (id INTEGER PRIMARY KEY);"
         "CREATE TABLE child (parent_id INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED);"
         "CREATE TRIGGER orphan AFTER INSERT ON wallet_journal WHEN NEW.ref_id = 1 "
         "BEGIN INSERT INTO child VALUES (42); END;");

    EXPECT_FALSE(store().insertWalletJournal({journalEntry(1), journalEntry(2)}, 7).result());
    EXPECT_TRUE(sqlite3_get_autocommit(raw())) << "no transaction may stay open";
    EXPECT_EQ(count("SELECT COUNT(*) FROM wallet_journal"), 0) << "nothing half-written";

    // The store still accepts writes after the failed COMMIT, and a reopen proves the row reached
    // the file.
    EXPECT_TRUE(store().insertWalletJournal({journalEntry(3)}, 7).result());
    close();
    reopen();
    EXPECT_EQ(count("SELECT COUNT(*) FROM wallet_journal"), 1) << "the later write reached the file";
}

TEST_F(PersistentStoreFaults, ReplaceAssetsKeepsOldRowsWhenTheInsertCannotBePrepared)
{
    // An older table without `custom_name`: the insert does not compile.
    ASSERT_TRUE(writeOlderDatabase(dbPath(),
        "CREATE TABLE assets (item_id INTEGER NOT NULL, character_id INTEGER NOT NULL, type_id INTEGER, "
        "type_name TEXT, quantity INTEGER, location_name TEXT, region_name TEXT, location_flag TEXT, "
        "location_type TEXT, is_singleton INTEGER, is_blueprint_copy INTEGER, parent_item_id INTEGER, "
        "PRIMARY KEY (item_id, character_id));"
        "INSERT INTO assets VALUES (1, 7, 34, 'Tritanium', 5, 'L', 'R', 'Hangar', 'station', 0, NULL, "
        "NULL);"));
    // The replace fails and the old row is still there, so deleting the old rows is undone
    // together with the failed insert.
    EXPECT_FALSE(store().replaceAssets({asset(2, "Pyerite")}, 7).result());
    EXPECT_EQ(count("SELECT COUNT(*) FROM assets WHERE character_id = 7 AND item_id = 1"), 1);
    EXPECT_TRUE(sqlite3_get_autocommit(raw()));
}

// Unlike a constraint failure, this failure rolls back the whole replace, including the earlier
// delete.
TEST_F(PersistentStoreFaults, ReplaceAssetsKeepsOldRowsWhenARowFailsForAnyReasonButAConstraint)
{
    ASSERT_TRUE(store().replaceAssets({asset(1, "Tritanium"), asset(2, "Pyerite")}, 7).result());
    // json() of malformed text is a plain SQL error, not a constraint violation.
    exec("CREATE TRIGGER broken BEFORE INSERT ON assets WHEN NEW.item_id = 13 BEGIN SELECT json('{'); END;");

    // Row 12 precedes the failing row 13, yet neither 12 nor 14 stays; items 1 and 2 remain.
    EXPECT_FALSE(store().replaceAssets({asset(12, "Mexallon"), asset(13, "Isogen"), asset(14, "Nocxium")}, 7).result());
    const auto kept = store().assets(7).value();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].id, 2);
    EXPECT_EQ(kept[1].id, 1);
    EXPECT_TRUE(sqlite3_get_autocommit(raw()));
}

TEST_F(PersistentStoreFaults, AConstraintFailureSkipsOnlyThatRow)
{
    // RAISE(ABORT) is a constraint failure, so only ref_id 2 is skipped while 1 and 3 are written
    // and the call reports false.
    exec("CREATE TRIGGER refuse BEFORE INSERT ON wallet_journal WHEN NEW.ref_id = 2 "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    EXPECT_FALSE(store().insertWalletJournal({journalEntry(1), journalEntry(2), journalEntry(3)}, 7).result())
        << "a skipped row is reported";
    EXPECT_EQ(count("SELECT COUNT(*) FROM wallet_journal"), 2);

    // The duplicate item ID is a constraint failure too: the first Tritanium row stays, the
    // duplicate is skipped, and Pyerite is written.
    EXPECT_FALSE(store().replaceAssets({asset(1, "Tritanium"), asset(1, "Duplicate"), asset(2, "Pyerite")}, 7).result());
    const auto assets = store().assets(7).value();
    ASSERT_EQ(assets.size(), 2u);
    EXPECT_EQ(assets[1].typeName, QStringLiteral("Tritanium")) << "the first of two equal item IDs stays";
}

using PersistentStoreWriter = StoreFixture;

namespace {

// Builds assets with consecutive IDs starting at firstID.
std::vector<records::EVEAsset> manyAssets(qint64 firstID, int count, const char *typeName)
{
    std::vector<records::EVEAsset> list;
    list.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        list.push_back(asset(firstID + i, typeName));
    return list;
}

} // namespace

// Nobody waits on the futures here: the reads themselves must see what was handed over.
TEST_F(PersistentStoreWriter, ReadsSeeEveryWriteMadeBeforeThemInOrder)
{
    (void)store().replaceAssets(manyAssets(1, 20000, "Tritanium"), 7);
    (void)store().replaceAssets(manyAssets(100000, 3, "Pyerite"), 7);
    // The large first list leaves the writer with real work still pending when the second replace
    // and this read are issued.
    const auto assets = store().assets(7).value();
    ASSERT_EQ(assets.size(), 3u) << "the later replace of one list wins";
    EXPECT_EQ(assets.front().id, 100000);

    (void)store().insertWalletJournal({journalEntry(1)}, 7);
    EXPECT_EQ(store().walletJournal(7, 10, 0)->size(), 1u);
    (void)store().insertWalletJournal({journalEntry(2)}, 7);
    EXPECT_EQ(count("SELECT COUNT(*) FROM wallet_journal"), 2) << "the connection waits too";
}

TEST_F(PersistentStoreWriter, AFailedWriteIsReportedToWhoeverAwaitsIt)
{
    exec("CREATE TRIGGER broken BEFORE INSERT ON assets WHEN NEW.item_id = 5 BEGIN SELECT json('{'); END;");
    // The trigger fails character 7's replace at item 5; character 8's replace is queued right
    // behind it.
    QFuture<bool> failing = store().replaceAssets(manyAssets(1, 10, "Tritanium"), 7);
    QFuture<bool> fine = store().replaceAssets(manyAssets(20, 2, "Tritanium"), 8);
    EXPECT_FALSE(failing.result());
    EXPECT_TRUE(fine.result()) << "a failure stops nothing queued behind it";
    // Character 7 had no rows before, so an empty result means the failed replace left nothing
    // behind.
    EXPECT_TRUE(store().assets(7).value().empty());
    EXPECT_EQ(store().assets(8).value().size(), 2u);
}

TEST_F(PersistentStoreWriter, ADeleteAfterAPendingReplaceLeavesNothing)
{
    (void)store().replaceAssets(manyAssets(1, 20000, "Tritanium"), 7);
    (void)store().deleteAssets(7);
    // The delete is queued after the replace, so it runs last and removes the 20000 rows.
    EXPECT_TRUE(store().assets(7).value().empty());
}

TEST_F(PersistentStoreWriter, ClosingTheStoreFinishesItsPendingWrites)
{
    (void)store().replaceAssets(manyAssets(1, 20000, "Tritanium"), 7);
    (void)store().insertWalletJournal({journalEntry(1)}, 7);
    // close() waits for both queued writes; the reopened file has all 20000 assets and the journal
    // row.
    close();
    reopen();
    EXPECT_EQ(count("SELECT COUNT(*) FROM assets WHERE character_id = 7"), 20000);
    EXPECT_EQ(count("SELECT COUNT(*) FROM wallet_journal"), 1);
}

TEST_F(PersistentStoreWriter, AQueuedReadRunsAfterTheWritesBeforeItAndBeforeTheOnesAfter)
{
    PersistentStore &s = store();
    (void)s.replaceAssets(manyAssets(1, 20000, "Tritanium"), 7);
    // queued<T> runs the lambda in line with the writes: after the replace and before the delete,
    // so it sees all 20000 rows.
    QFuture<std::size_t> between = s.queued<std::size_t>([&s] { return s.assets(7).value().size(); });
    (void)s.deleteAssets(7);
    EXPECT_EQ(between.result(), 20000u);
    EXPECT_TRUE(s.assets(7).value().empty());
}

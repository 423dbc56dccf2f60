#include "storage/PersistentStore.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include "common/Dates.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/Settings.h"
#include "storage/WriteQueue.h"

namespace storage {

namespace {

// Every unmarked column is NOT NULL; each index follows its table.
constexpr std::string_view Schema = R"SQL(
CREATE TABLE IF NOT EXISTS wallet_journal (
    ref_id INTEGER NOT NULL,
    character_id INTEGER NOT NULL,
    date TEXT NOT NULL,
    ref_type TEXT NOT NULL,
    amount REAL,
    balance REAL,
    description TEXT NOT NULL DEFAULT '',
    first_party_id INTEGER,
    second_party_id INTEGER,
    reason TEXT,
    PRIMARY KEY (ref_id, character_id)
);
CREATE INDEX IF NOT EXISTS idx_journal_char_date ON wallet_journal (character_id, date DESC);
CREATE TABLE IF NOT EXISTS wallet_transactions (
    transaction_id INTEGER NOT NULL,
    character_id INTEGER NOT NULL,
    date TEXT NOT NULL,
    type_id INTEGER NOT NULL,
    quantity INTEGER NOT NULL,
    unit_price REAL NOT NULL,
    is_buy INTEGER NOT NULL,
    client_id INTEGER NOT NULL,
    location_id INTEGER NOT NULL,
    PRIMARY KEY (transaction_id, character_id)
);
CREATE INDEX IF NOT EXISTS idx_tx_char_date ON wallet_transactions (character_id, date DESC);
CREATE TABLE IF NOT EXISTS contracts (
    contract_id INTEGER NOT NULL,
    character_id INTEGER NOT NULL,
    type TEXT NOT NULL,
    status TEXT NOT NULL,
    title TEXT NOT NULL DEFAULT '',
    issuer_id INTEGER NOT NULL,
    issuer_name TEXT NOT NULL DEFAULT '',
    assignee_id INTEGER NOT NULL DEFAULT 0,
    assignee_name TEXT NOT NULL DEFAULT '',
    acceptor_id INTEGER NOT NULL DEFAULT 0,
    acceptor_name TEXT NOT NULL DEFAULT '',
    start_location_id INTEGER NOT NULL DEFAULT 0,
    end_location_id INTEGER NOT NULL DEFAULT 0,
    start_location_name TEXT NOT NULL DEFAULT '',
    end_location_name TEXT NOT NULL DEFAULT '',
    price REAL NOT NULL DEFAULT 0,
    reward REAL NOT NULL DEFAULT 0,
    volume REAL NOT NULL DEFAULT 0,
    date_issued TEXT NOT NULL,
    date_expired TEXT NOT NULL,
    date_completed TEXT,
    availability TEXT NOT NULL DEFAULT '',
    for_corporation INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (contract_id, character_id)
);
CREATE INDEX IF NOT EXISTS idx_contracts_char_date ON contracts (character_id, date_issued DESC);
CREATE TABLE IF NOT EXISTS mining_ledger (
    character_id INTEGER NOT NULL,
    date TEXT NOT NULL,
    solar_system_id INTEGER NOT NULL,
    type_id INTEGER NOT NULL,
    quantity INTEGER NOT NULL,
    PRIMARY KEY (character_id, date, solar_system_id, type_id)
);
CREATE INDEX IF NOT EXISTS idx_mining_char_date ON mining_ledger (character_id, date DESC);
CREATE TABLE IF NOT EXISTS killmails (
    killmail_id INTEGER NOT NULL,
    character_id INTEGER NOT NULL,
    kill_time TEXT NOT NULL,
    is_loss INTEGER NOT NULL,
    payload BLOB NOT NULL,
    PRIMARY KEY (killmail_id, character_id)
);
CREATE INDEX IF NOT EXISTS idx_killmails_char_time ON killmails (character_id, kill_time DESC);
CREATE TABLE IF NOT EXISTS entity_cache (
    entity_id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    ticker TEXT
);
CREATE TABLE IF NOT EXISTS killmail_stubs (
    killmail_id INTEGER NOT NULL,
    character_id INTEGER NOT NULL,
    hash TEXT NOT NULL,
    is_loss INTEGER NOT NULL,
    value REAL,
    PRIMARY KEY (killmail_id, character_id)
);
CREATE TABLE IF NOT EXISTS zkill_scan_state (
    character_id INTEGER PRIMARY KEY,
    scanned_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS assets (
    item_id INTEGER NOT NULL,
    character_id INTEGER NOT NULL,
    type_id INTEGER NOT NULL,
    type_name TEXT NOT NULL,
    quantity INTEGER NOT NULL,
    location_name TEXT NOT NULL,
    region_name TEXT NOT NULL,
    location_flag TEXT NOT NULL,
    location_type TEXT NOT NULL,
    is_singleton INTEGER NOT NULL,
    is_blueprint_copy INTEGER,
    parent_item_id INTEGER,
    custom_name TEXT,
    location_id INTEGER,
    PRIMARY KEY (item_id, character_id)
);
CREATE INDEX IF NOT EXISTS idx_assets_char_type ON assets (character_id, type_name ASC);
CREATE TABLE IF NOT EXISTS wealth_history (
    owner_id INTEGER NOT NULL,
    owner_name TEXT NOT NULL,
    is_corp INTEGER NOT NULL,
    date TEXT NOT NULL,
    wallet REAL NOT NULL,
    assets REAL NOT NULL,
    PRIMARY KEY (owner_id, date)
);
CREATE INDEX IF NOT EXISTS idx_wealth_history_date ON wealth_history (date);
)SQL";

// Long enough to outlast another process's short write (a second instance, a
// backup tool), short enough that the main thread never seems hung.
constexpr int BusyTimeoutMs = 2000;

const QString DatabaseFileName = QStringLiteral("persistentdata.sqlite");
const QString OldDatabaseFileName = QStringLiteral("walletdata.sqlite");

} // namespace

PersistentStore::PersistentStore(platform::Settings &settings, std::shared_ptr<const platform::Clock> clock)
    : PersistentStore(platform::appDataDir(), settings, std::move(clock))
{
}

PersistentStore::PersistentStore(const QString &folder, platform::Settings &settings,
                                 std::shared_ptr<const platform::Clock> clock)
    : m_clock(clock ? std::move(clock) : std::make_shared<platform::SystemClock>())
    , m_writer(std::make_unique<WriteQueue>())
{
    open(folder);
    migrateDataVersion(settings);
}

PersistentStore::~PersistentStore()
{
    waitForWrites();
}

SqliteDatabase *PersistentStore::database() const
{
    waitForWrites();
    return m_db.get();
}

void PersistentStore::flush() const
{
    waitForWrites();
}

bool PersistentStore::writing() const
{
    return m_writer->busy();
}

void PersistentStore::waitForWrites() const
{
    // The connection is opened without SQLite's own locking, which allows it to move
    // between threads as long as no two use it at the same time: the main thread
    // touches it only after the writer has run dry.
    m_writer->waitForDone();
}

void PersistentStore::queue(std::function<void()> task)
{
    (void)m_writer->push(std::move(task));
}

void PersistentStore::queueRead(std::function<void()> read, std::function<void()> skipped) const
{
    m_writer->pushRead(std::move(read), std::move(skipped));
}

void PersistentStore::finishWrites() const
{
    m_writer->finishWrites();
}

void PersistentStore::open(const QString &folder)
{
    // Without an application folder there is nowhere to keep the file: run without a
    // database (reads are empty, writes are lost) rather than write somewhere odd.
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    const QDir dir(folder);
    const QString path = dir.filePath(DatabaseFileName);
    const QString oldPath = dir.filePath(OldDatabaseFileName);
    if (QFile::exists(oldPath) && !QFile::exists(path))
        QFile::rename(oldPath, path);
    m_db = SqliteDatabase::open(path);
    if (!m_db)
        return;
    m_db->setBusyTimeout(BusyTimeoutMs);
    m_db->exec(Schema);
    // Files made before the assets kept their place's ID gain the column, empty for
    // their rows; in a newer file the column exists and the statement fails harmlessly.
    m_db->exec("ALTER TABLE assets ADD COLUMN location_id INTEGER");
}

void PersistentStore::migrateDataVersion(platform::Settings &settings)
{
    // Without a connection the deletes cannot run; keep the old version so that they
    // run on the next start that opens the file.
    if (!m_db)
        return;
    const QString key = QString::fromLatin1(DataVersionKey);
    const qint64 version = settings.integer(key, 0);
    if (version > 2)
        return;
    if (version < 2) {
        m_db->exec("DELETE FROM killmails       WHERE is_loss = 0;"
                   "DELETE FROM killmail_stubs  WHERE is_loss = 0;"
                   "DELETE FROM zkill_scan_state;");
    }
    m_db->exec("DELETE FROM killmails;"
               "DELETE FROM killmail_stubs;"
               "DELETE FROM zkill_scan_state;");
    settings.setValue(key, CurrentDataVersion);
    settings.sync();
}

QDateTime PersistentStore::readDate(const QString &text) const
{
    if (const auto when = common::iso8601Standard(text))
        return *when;
    return m_clock->now();
}

bool PersistentStore::writeBatch(std::string_view sql, qsizetype count,
                                 const std::function<bool(SqliteStatement &, qsizetype)> &bind,
                                 std::string_view followUpSql,
                                 const std::function<bool(SqliteStatement &, qsizetype)> &followUp)
{
    if (count == 0)
        return true;
    if (!m_db || !m_db->begin())
        return false;
    auto statement = m_db->prepare(sql);
    std::optional<SqliteStatement> next;
    if (followUp)
        next = m_db->prepare(followUpSql);
    if (!statement || (followUp && !next)) {
        statement.reset();
        next.reset();
        m_db->rollback();
        return false;
    }
    bool everyRowStored = true;
    for (qsizetype i = 0; i < count; ++i) {
        if (!bind(*statement, i)) {
            everyRowStored = false;
            statement->reset();
            continue;
        }
        bool stored = statement->step() != SqliteStatement::Step::Error;
        statement->reset();
        if (stored && next) {
            stored = followUp(*next, i) && next->step() != SqliteStatement::Step::Error;
            next->reset();
        }
        if (!stored) {
            // A failed row is skipped and the rest of the batch still goes in, unless
            // SQLite gave up the whole transaction (disk full, I/O error): the rows
            // after it would then be committed one by one, without the ones before.
            everyRowStored = false;
            if (sqlite3_get_autocommit(m_db->ptr()))
                return false;
        }
    }
    statement.reset();
    next.reset();
    return m_db->commit() && everyRowStored;
}

} // namespace storage

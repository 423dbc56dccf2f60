/*
 * Stores per-character killmails, killmail stubs, mining ledger rows, wealth snapshots and cached
 * entity names in SQLite tables, reads them back, and counts daily-goal payouts from the wallet
 * journal. Writers hand a closure to queued, which returns a QFuture<bool>; inside it, writeBatch
 * runs a prepared statement once per input index, with a binder that returns false to skip that
 * index. Readers call waitForWrites first and then query m_db directly. Readers returning
 * std::optional give nullopt when the database is absent or the statement fails to prepare or
 * read, so an empty vector only means no rows matched. The other readers return an empty container
 * in those cases.
 */
#include "storage/PersistentStore.h"

#include "records/RecordJson.h"
#include "common/Dates.h"

// Killmails and their stubs, the mining ledger, daily-goal payouts, the wealth
// history and the entity-name cache.

namespace storage {

// Stores each killmail as a JSON payload with ISO-8601 dates, keyed by killmail and character, and
// INSERT OR REPLACE overwrites an earlier copy. The batch's second statement deletes, for each
// index, the stub row with the same killmail id and character.
QFuture<bool> PersistentStore::saveKillmails(std::vector<records::EVEKillmail> killmails, qint64 characterID)
{
    return queued<bool>([this, killmails = std::move(killmails), characterID] {
        return writeBatch("INSERT OR REPLACE INTO killmails (killmail_id, character_id, kill_time, is_loss, payload) "
                          "VALUES (?,?,?,?,?)",
                          static_cast<qsizetype>(killmails.size()), [&](SqliteStatement &s, qsizetype i) {
                              const auto &k = killmails[static_cast<size_t>(i)];
                              QByteArray payload;
                              try {
                                  payload = common::json::encodeBytes(records::toJson(k, records::JsonDates::Iso8601));
                              } catch (const std::exception &) {
                                  return false; // not encodable (a non-finite number): left out
                              }
                              s.bind(1, k.id);
                              s.bind(2, characterID);
                              // kill_time is ISO-8601 UTC text, and killmailPayloads sorts on this
                              // text to put the newest kills first.
                              s.bind(3, common::formatIso8601Utc(k.killTime));
                              s.bind(4, k.isLoss);
                              s.bindBlob(5, payload);
                              return true;
                          },
                          "DELETE FROM killmail_stubs WHERE killmail_id = ? AND character_id = ?",
                          [&](SqliteStatement &s, qsizetype i) {
                              return s.bind(1, killmails[static_cast<size_t>(i)].id) && s.bind(2, characterID);
                          });
    });
}

// Returns the raw payload blobs for one character, newest kill_time first, and leaves decoding to
// decodeKillmails. Rows whose blob is empty are dropped rather than passed on.
std::optional<std::vector<QByteArray>> PersistentStore::killmailPayloads(qint64 characterID) const
{
    waitForWrites();
    if (!m_db)
        return std::nullopt;
    auto s = m_db->prepare("SELECT payload FROM killmails WHERE character_id = ? ORDER BY kill_time DESC");
    if (!s)
        return std::nullopt;
    s->bind(1, characterID);
    std::vector<QByteArray> out;
    const bool read = s->forEachRow([&](const SqliteStatement &row) {
        QByteArray payload = row.blob(0);
        if (!payload.isEmpty())
            out.push_back(std::move(payload));
    });
    if (!read)
        return std::nullopt;
    return out;
}

// Decodes the blobs in their given order, skipping any that fail to parse or convert, so the
// result can be shorter than the input. An empty input gives an empty vector.
std::vector<records::EVEKillmail> PersistentStore::decodeKillmails(const std::vector<QByteArray> &payloads)
{
    std::vector<records::EVEKillmail> out;
    out.reserve(payloads.size());
    for (const QByteArray &payload : payloads) {
        try {
            out.push_back(records::EVEKillmail::fromJson(common::json::parse(payload), records::JsonDates::Iso8601));
        } catch (const std::exception &) {
            // A payload of an older or damaged form: the others still show.
        }
    }
    return out;
}

// INSERT OR IGNORE keeps a stub that clashes with a stored row's key as first written, so a later
// stub with another hash or value does not change it.
QFuture<bool> PersistentStore::insertKillmailStubs(std::vector<records::EVEKillmailStub> stubs, qint64 characterID)
{
    return queued<bool>([this, stubs = std::move(stubs), characterID] {
        return writeBatch("INSERT OR IGNORE INTO killmail_stubs (killmail_id, character_id, hash, is_loss, value) "
                          "VALUES (?,?,?,?,?)",
                          static_cast<qsizetype>(stubs.size()), [&](SqliteStatement &s, qsizetype i) {
                              const auto &stub = stubs[static_cast<size_t>(i)];
                              s.bind(1, stub.killmailID);
                              s.bind(2, characterID);
                              s.bind(3, stub.hash);
                              s.bind(4, stub.isLoss);
                              s.bind(5, stub.value);
                              return true;
                          });
    });
}

std::optional<std::vector<records::EVEKillmailStub>> PersistentStore::killmailStubs(qint64 characterID) const
{
    waitForWrites();
    if (!m_db)
        return std::nullopt;
    auto s = m_db->prepare("SELECT killmail_id, hash, is_loss, value FROM killmail_stubs WHERE character_id = ? "
                           "ORDER BY killmail_id DESC");
    if (!s)
        return std::nullopt;
    s->bind(1, characterID);
    std::vector<records::EVEKillmailStub> out;
    const bool read = s->forEachRow([&](const SqliteStatement &row) {
        // Any nonzero is_loss reads back as true, and a NULL value column stays an empty optional.
        out.push_back({row.int64(0), row.text(1), row.int64(2) != 0, row.optionalReal(3)});
    });
    if (!read)
        return std::nullopt;
    return out;
}

// Upserts on (character, date, solar system, type), and the new quantity replaces the stored one
// rather than adding to it: sending 150 for a row holding 100 leaves 150.
QFuture<bool> PersistentStore::upsertMiningLedger(std::vector<MiningRecord> rows, qint64 characterID)
{
    return queued<bool>([this, rows = std::move(rows), characterID] {
        return writeBatch("INSERT INTO mining_ledger (character_id, date, solar_system_id, type_id, quantity) "
                          "VALUES (?,?,?,?,?) ON CONFLICT(character_id, date, solar_system_id, type_id) DO UPDATE SET "
                          "quantity = excluded.quantity",
                          static_cast<qsizetype>(rows.size()), [&](SqliteStatement &s, qsizetype i) {
                              const auto &row = rows[static_cast<size_t>(i)];
                              s.bind(1, characterID);
                              s.bind(2, row.date);
                              s.bind(3, row.solarSystemID);
                              s.bind(4, row.typeID);
                              s.bind(5, row.quantity);
                              return true;
                          });
    });
}

std::optional<std::vector<PersistentStore::MiningRecord>> PersistentStore::miningLedger(qint64 characterID) const
{
    waitForWrites();
    if (!m_db)
        return std::nullopt;
    auto s = m_db->prepare("SELECT date, solar_system_id, type_id, quantity FROM mining_ledger "
                           "WHERE character_id = ? ORDER BY date DESC, type_id ASC");
    if (!s)
        return std::nullopt;
    s->bind(1, characterID);
    std::vector<MiningRecord> out;
    if (!s->forEachRow([&out](const SqliteStatement &row) {
            out.push_back({row.text(0), row.int64(1), row.int64(2), row.int64(3)});
        }))
        return std::nullopt;
    return out;
}

// Counts daily_goal_payouts journal rows per day for one month, mapping day text to count. A
// missing database or failed prepare returns an empty hash, the same as a month with no payouts.
QHash<QString, qint64> PersistentStore::dailyGoalPayoutCounts(qint64 characterID, int year, int month) const
{
    QHash<QString, qint64> out;
    waitForWrites();
    if (!m_db)
        return out;
    // Each timestamp is moved back 11 hours before its day is taken, so a payout at 05:00 on day 3
    // counts for day 2, and one at 12:00 on day 3 counts for day 3. The LIKE filter uses the
    // unshifted date, so payouts in the first 11 hours of the month's first day are keyed to the
    // previous month's last day.
    auto s = m_db->prepare("SELECT DATE(datetime(date, '-11 hours')) as day, COUNT(*) as cnt "
                           "FROM wallet_journal "
                           "WHERE character_id = ? AND ref_type = 'daily_goal_payouts' "
                           "AND date LIKE ? "
                           "GROUP BY day");
    if (!s)
        return out;
    s->bind(1, characterID);
    // Builds a zero-padded four-digit year and two-digit month followed by a wildcard, so month 3
    // gives a pattern ending in -03-% that matches the leading text of ISO-8601 dates.
    s->bind(2, QString::asprintf("%04d-%02d-", year, month) + QLatin1Char('%'));
    // The loop stops at the first step that is not a row, so an error partway through returns the
    // counts gathered so far.
    while (s->step() == SqliteStatement::Step::Row) {
        // A stored date SQLite cannot read has no day; such rows are not counted.
        if (!s->isNull(0))
            out.insert(s->text(0), s->int64(1));
    }
    return out;
}

QFuture<bool> PersistentStore::upsertWealthRecord(std::vector<WealthRecord> records)
{
    // Wraps the vector in a factory that moves it out when called, so both overloads share one
    // queued write.
    return upsertWealthRecord([records = std::move(records)]() mutable { return std::move(records); });
}

// make is called inside the queued task, not at the call, so the records are built only when the
// write actually runs.
QFuture<bool> PersistentStore::upsertWealthRecord(std::function<std::vector<WealthRecord>()> make)
{
    return queued<bool>([this, make = std::move(make)] {
        const std::vector<WealthRecord> records = make();
        // Upserts on (owner_id, date): a second snapshot for the same owner and date replaces the
        // name, corp flag, wallet and assets.
        return writeBatch("INSERT INTO wealth_history (owner_id, owner_name, is_corp, date, wallet, assets) "
                          "VALUES (?,?,?,?,?,?) ON CONFLICT(owner_id, date) DO UPDATE SET "
                          "owner_name = excluded.owner_name, is_corp = excluded.is_corp, "
                          "wallet = excluded.wallet, assets = excluded.assets",
                          static_cast<qsizetype>(records.size()), [&](SqliteStatement &s, qsizetype i) {
                              const auto &r = records[static_cast<size_t>(i)];
                              s.bind(1, r.ownerID);
                              s.bind(2, r.ownerName);
                              s.bind(3, r.isCorp);
                              s.bind(4, r.date);
                              s.bind(5, r.wallet);
                              s.bind(6, r.assets);
                              return true;
                          });
    });
}

// Returns snapshots for every owner, oldest first, optionally only those whose date is at or after
// since. The comparison is on text, so since must be written in the same form as the stored dates.
std::vector<WealthRecord> PersistentStore::wealthHistory(const std::optional<QString> &since) const
{
    std::vector<WealthRecord> out;
    waitForWrites();
    if (!m_db)
        return out;
    auto s = since ? m_db->prepare("SELECT owner_id, owner_name, is_corp, date, wallet, assets "
                                   "FROM wealth_history WHERE date >= ? ORDER BY date ASC")
                   : m_db->prepare("SELECT owner_id, owner_name, is_corp, date, wallet, assets "
                                   "FROM wealth_history ORDER BY date ASC");
    if (!s)
        return out;
    if (since)
        s->bind(1, *since);
    while (s->step() == SqliteStatement::Step::Row)
        out.push_back({s->int64(0), s->text(1), s->int64(2) != 0, s->text(3), s->real(4), s->real(5)});
    return out;
}

QHash<qint64, PersistentStore::EntityName> PersistentStore::loadEntityCache() const
{
    QHash<qint64, EntityName> out;
    waitForWrites();
    if (!m_db)
        return out;
    // Loads the whole table with no filter, giving one hash entry per entity_id.
    auto s = m_db->prepare("SELECT entity_id, name, ticker FROM entity_cache");
    if (!s)
        return out;
    while (s->step() == SqliteStatement::Step::Row)
        out.insert(s->int64(0), {s->text(1), s->optionalText(2)});
    return out;
}

QFuture<bool> PersistentStore::upsertEntityNames(QHash<qint64, QString> names)
{
    return queued<bool>([this, names = std::move(names)] {
        // The keys are copied into a list so the batch index i can address them, and
        // names.value(id) then fetches each name.
        const QList<qint64> ids = names.keys();
        // New ids get a NULL ticker, while an existing id only has its name replaced, so a stored
        // ticker survives.
        return writeBatch("INSERT INTO entity_cache (entity_id, name, ticker) VALUES (?,?,NULL) "
                          "ON CONFLICT(entity_id) DO UPDATE SET name = excluded.name",
                          ids.size(), [&](SqliteStatement &s, qsizetype i) {
                              const qint64 id = ids.at(i);
                              s.bind(1, id);
                              s.bind(2, names.value(id));
                              return true;
                          });
    });
}

} // namespace storage

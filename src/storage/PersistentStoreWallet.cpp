/*
 * Persists one character's wallet journal entries, wallet transactions, assets and contracts in
 * SQLite and reads them back as record structs. Writers run inside queued tasks, most through
 * writeBatch with one bound statement per element. replaceAssets instead manages its own
 * transaction, so deleting the old assets and inserting the new ones are undone together on a
 * failure other than a duplicate row. Readers call waitForWrites, then query m_db, and give
 * nullopt or an empty set when the database is missing or a statement cannot be prepared or read.
 * pruneOpenContracts combines openContractIDs with deleteContractRows to drop open contracts that
 * are no longer listed.
 */
#include "storage/PersistentStore.h"

#include <sqlite3.h>

#include "records/RecordJson.h"
#include "common/Dates.h"

// Wallet journal and transactions, assets and contracts.

namespace storage {

namespace {

// SQLite extended result codes keep the primary code in the low byte, so masking with 0xff maps
// every constraint variant, such as a primary-key or unique violation, to SQLITE_CONSTRAINT.
bool isConstraintFailure(int result)
{
    return (result & 0xff) == SQLITE_CONSTRAINT;
}

} // namespace

QFuture<bool> PersistentStore::insertWalletJournal(std::vector<records::EVEWalletJournalEntry> entries, qint64 characterID)
{
    return queued<bool>([this, entries = std::move(entries), characterID] {
        // INSERT OR IGNORE leaves an entry that clashes with a stored row's key as first written,
        // so fetching overlapping pages again adds no duplicates and changes nothing.
        return writeBatch("INSERT OR IGNORE INTO wallet_journal (ref_id, character_id, date, ref_type, amount, balance, "
                          "description, first_party_id, second_party_id, reason) VALUES (?,?,?,?,?,?,?,?,?,?)",
                          static_cast<qsizetype>(entries.size()), [&](SqliteStatement &s, qsizetype i) {
                              const auto &e = entries[static_cast<size_t>(i)];
                              s.bind(1, e.id);
                              s.bind(2, characterID);
                              // Dates go in as ISO-8601 UTC text; walletJournal sorts on this
                              // text, and dailyGoalPayoutCounts filters and shifts it.
                              s.bind(3, common::formatIso8601Utc(e.date));
                              s.bind(4, e.refType);
                              s.bind(5, e.amount);
                              s.bind(6, e.balance);
                              s.bind(7, e.description);
                              s.bind(8, e.firstPartyID);
                              s.bind(9, e.secondPartyID);
                              s.bind(10, e.reason);
                              return true;
                          });
    });
}

// Pages one character's journal newest first: limit caps the rows and offset skips that many. For
// example, limit 50 with offset 100 gives entries 101 to 150 in date order.
std::optional<std::vector<records::EVEWalletJournalEntry>> PersistentStore::walletJournal(qint64 characterID, qint64 limit,
                                                                                      qint64 offset) const
{
    waitForWrites();
    if (!m_db)
        return std::nullopt;
    auto s = m_db->prepare("SELECT ref_id, date, ref_type, amount, balance, description, first_party_id, "
                           "second_party_id, reason FROM wallet_journal WHERE character_id = ? "
                           "ORDER BY date DESC LIMIT ? OFFSET ?");
    if (!s)
        return std::nullopt;
    s->bind(1, characterID);
    s->bind(2, limit);
    s->bind(3, offset);
    std::vector<records::EVEWalletJournalEntry> out;
    const bool read = s->forEachRow([&](const SqliteStatement &row) {
        records::EVEWalletJournalEntry e;
        e.id = row.int64(0);
        e.date = readDate(row.text(1));
        e.refType = row.text(2);
        // The amount, balance, party id and reason columns may be NULL, and they are read into
        // optionals rather than defaulting to zero or empty text.
        e.amount = row.optionalReal(3);
        e.balance = row.optionalReal(4);
        e.description = row.text(5);
        e.firstPartyID = row.optionalInt64(6);
        e.secondPartyID = row.optionalInt64(7);
        e.reason = row.optionalText(8);
        out.push_back(std::move(e));
    });
    if (!read)
        return std::nullopt;
    return out;
}

QFuture<bool> PersistentStore::insertWalletTransactions(std::vector<TransactionRecord> transactions, qint64 characterID)
{
    return queued<bool>([this, transactions = std::move(transactions), characterID] {
        // As with the journal, INSERT OR IGNORE keeps the first copy of a transaction whose key
        // clashes, so repeated fetches are harmless.
        return writeBatch("INSERT OR IGNORE INTO wallet_transactions (transaction_id, character_id, date, type_id, "
                          "quantity, unit_price, is_buy, client_id, location_id) VALUES (?,?,?,?,?,?,?,?,?)",
                          static_cast<qsizetype>(transactions.size()), [&](SqliteStatement &s, qsizetype i) {
                              const auto &t = transactions[static_cast<size_t>(i)];
                              s.bind(1, t.transactionID);
                              s.bind(2, characterID);
                              s.bind(3, common::formatIso8601Utc(t.date));
                              s.bind(4, t.typeID);
                              s.bind(5, t.quantity);
                              s.bind(6, t.unitPrice);
                              s.bind(7, t.isBuy);
                              s.bind(8, t.clientID);
                              s.bind(9, t.locationID);
                              return true;
                          });
    });
}

// Pages transactions newest first with limit and offset, and fills each type name through the
// caller's lookup rather than from the table.
std::optional<std::vector<records::EVEWalletTransaction>>
PersistentStore::walletTransactions(qint64 characterID, qint64 limit, qint64 offset, const TypeNameLookup &typeName) const
{
    waitForWrites();
    if (!m_db)
        return std::nullopt;
    auto s = m_db->prepare("SELECT transaction_id, date, type_id, quantity, unit_price, is_buy, client_id, "
                           "location_id FROM wallet_transactions WHERE character_id = ? "
                           "ORDER BY date DESC LIMIT ? OFFSET ?");
    if (!s)
        return std::nullopt;
    s->bind(1, characterID);
    s->bind(2, limit);
    s->bind(3, offset);
    std::vector<records::EVEWalletTransaction> out;
    const bool read = s->forEachRow([&](const SqliteStatement &row) {
        records::EVEWalletTransaction t;
        t.id = row.int64(0);
        t.date = readDate(row.text(1));
        t.typeID = row.int64(2);
        std::optional<QString> name;
        // typeName may be an empty callable; "Unknown Item" is used when it is empty or returns no
        // name.
        if (typeName)
            name = typeName(t.typeID);
        t.typeName = name.value_or(QStringLiteral("Unknown Item"));
        t.quantity = row.int64(3);
        t.unitPrice = row.real(4);
        t.isBuy = row.int64(5) != 0;
        t.clientID = row.int64(6);
        t.locationID = row.int64(7);
        out.push_back(std::move(t));
    });
    if (!read)
        return std::nullopt;
    return out;
}

// Removes all of a character's assets as a single statement, returning true only when the step
// reaches Done.
QFuture<bool> PersistentStore::deleteAssets(qint64 characterID)
{
    return queued<bool>([this, characterID] {
        if (!m_db)
            return false;
        auto remove = m_db->prepare("DELETE FROM assets WHERE character_id = ?");
        return remove && remove->bind(1, characterID) && remove->step() == SqliteStatement::Step::Done;
    });
}

QFuture<bool> PersistentStore::replaceAssets(std::vector<records::EVEAsset> assets, qint64 characterID)
{
    return queued<bool>([this, assets = std::move(assets), characterID] {
        // Unlike the other writers this one deletes first, so every failure but a
        // duplicate row must undo the delete: a character must never lose its stored
        // assets to a write that could not finish.
        if (!m_db || !m_db->begin())
            return false;
        {
            // The inner scope ends the delete statement before the insert is prepared.
            auto remove = m_db->prepare("DELETE FROM assets WHERE character_id = ?");
            if (!remove || !remove->bind(1, characterID) || remove->step() != SqliteStatement::Step::Done) {
                // Rolling back here keeps the previously stored assets intact.
                m_db->rollback();
                return false;
            }
        }
        auto insert = m_db->prepare("INSERT INTO assets (item_id, character_id, type_id, type_name, quantity, "
                                    "location_name, region_name, location_flag, location_type, is_singleton, "
                                    "is_blueprint_copy, parent_item_id, custom_name, location_id) "
                                    "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        if (!insert) {
            m_db->rollback();
            return false;
        }
        // Becomes false when an insert hits a constraint failure. That row is skipped, the rest
        // are still inserted and committed, but the call reports false: three assets with one
        // duplicate leave two stored and return false.
        bool everyRowStored = true;
        for (const auto &a : assets) {
            auto &s = *insert;
            s.bind(1, a.id);
            s.bind(2, characterID);
            s.bind(3, a.typeID);
            s.bind(4, a.typeName);
            s.bind(5, a.quantity);
            s.bind(6, a.locationName);
            s.bind(7, a.regionName);
            s.bind(8, a.locationFlag);
            s.bind(9, a.locationType);
            s.bind(10, a.isSingleton);
            s.bind(11, a.isBlueprintCopy);
            s.bind(12, a.parentItemID);
            s.bind(13, a.customName);
            s.bind(14, a.locationID);
            if (s.step() == SqliteStatement::Step::Error) {
                // Any error other than a constraint failure rolls back the whole replacement, so
                // the delete is undone as well.
                if (!isConstraintFailure(s.lastResult())) {
                    // The statement is reset before the rollback so it is no longer mid-step when
                    // the transaction ends.
                    s.reset();
                    m_db->rollback();
                    return false;
                }
                everyRowStored = false;
            }
            // Resetting readies the same prepared statement for the next asset's binds, whether
            // this row was stored or skipped.
            s.reset();
        }
        // Releases the insert statement before committing, so no statement from this task stays
        // open across the commit.
        insert.reset();
        return m_db->commit() && everyRowStored;
    });
}

// Returns one character's assets sorted by type name.
std::optional<std::vector<records::EVEAsset>> PersistentStore::assets(qint64 characterID) const
{
    waitForWrites();
    if (!m_db)
        return std::nullopt;
    auto s = m_db->prepare("SELECT item_id, type_id, type_name, quantity, location_name, region_name, "
                           "location_flag, location_type, is_singleton, is_blueprint_copy, parent_item_id, "
                           "custom_name, location_id FROM assets WHERE character_id = ? ORDER BY type_name ASC");
    if (!s)
        return std::nullopt;
    s->bind(1, characterID);
    std::vector<records::EVEAsset> out;
    const bool read = s->forEachRow([&](const SqliteStatement &row) {
        records::EVEAsset a;
        a.id = row.int64(0);
        a.typeID = row.int64(1);
        a.typeName = row.text(2);
        a.quantity = row.int64(3);
        a.locationName = row.text(4);
        a.regionName = row.text(5);
        a.locationFlag = row.text(6);
        a.locationType = row.text(7);
        a.isSingleton = row.int64(8) != 0;
        // A NULL is_blueprint_copy leaves the field at its default; otherwise any nonzero value
        // means a copy.
        if (const auto copy = row.optionalInt64(9))
            a.isBlueprintCopy = *copy != 0;
        a.parentItemID = row.optionalInt64(10);
        a.customName = row.optionalText(11);
        a.locationID = row.optionalInt64(12);
        out.push_back(std::move(a));
    });
    if (!read)
        return std::nullopt;
    return out;
}

// Upserts on (contract_id, character_id). A contract seen again updates only its status, acceptor
// id and name, and completion date, while every other column keeps its first stored value.
QFuture<bool> PersistentStore::upsertContracts(std::vector<ContractRecord> contracts, qint64 characterID)
{
    return queued<bool>([this, contracts = std::move(contracts), characterID] {
        return writeBatch(
            "INSERT INTO contracts (contract_id, character_id, type, status, title, issuer_id, issuer_name, "
            "assignee_id, assignee_name, acceptor_id, acceptor_name, start_location_id, end_location_id, "
            "start_location_name, end_location_name, price, reward, volume, date_issued, date_expired, "
            "date_completed, availability, for_corporation) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?) "
            "ON CONFLICT(contract_id, character_id) DO UPDATE SET status = excluded.status, "
            "acceptor_id = excluded.acceptor_id, acceptor_name = excluded.acceptor_name, "
            "date_completed = excluded.date_completed",
            static_cast<qsizetype>(contracts.size()), [&](SqliteStatement &s, qsizetype i) {
                const auto &c = contracts[static_cast<size_t>(i)];
                s.bind(1, c.contractID);
                s.bind(2, characterID);
                s.bind(3, c.type);
                s.bind(4, c.status);
                s.bind(5, c.title);
                s.bind(6, c.issuerID);
                s.bind(7, c.issuerName);
                s.bind(8, c.assigneeID);
                s.bind(9, c.assigneeName);
                s.bind(10, c.acceptorID);
                s.bind(11, c.acceptorName);
                s.bind(12, c.startLocationID);
                s.bind(13, c.endLocationID);
                s.bind(14, c.startLocationName);
                s.bind(15, c.endLocationName);
                s.bind(16, c.price);
                s.bind(17, c.reward);
                s.bind(18, c.volume);
                s.bind(19, common::formatIso8601Utc(c.dateIssued));
                s.bind(20, common::formatIso8601Utc(c.dateExpired));
                // A missing completion date is stored as NULL. Because the upsert copies
                // excluded.date_completed, a later write without one clears a stored date.
                if (c.dateCompleted)
                    s.bind(21, common::formatIso8601Utc(*c.dateCompleted));
                else
                    s.bindNull(21);
                s.bind(22, c.availability);
                s.bind(23, c.forCorporation);
                return true;
            });
    });
}

std::optional<std::vector<records::EVEContract>> PersistentStore::contracts(qint64 characterID) const
{
    waitForWrites();
    if (!m_db)
        return std::nullopt;
    // Contracts come back newest issue date first.
    auto s = m_db->prepare("SELECT contract_id, type, status, title, issuer_id, issuer_name, assignee_id, "
                           "assignee_name, acceptor_id, acceptor_name, start_location_id, end_location_id, "
                           "start_location_name, end_location_name, price, reward, volume, date_issued, "
                           "date_expired, date_completed, availability, for_corporation FROM contracts "
                           "WHERE character_id = ? ORDER BY date_issued DESC");
    if (!s)
        return std::nullopt;
    s->bind(1, characterID);
    std::vector<records::EVEContract> out;
    const bool read = s->forEachRow([&](const SqliteStatement &row) {
        records::EVEContract c;
        c.id = row.int64(0);
        c.type = row.text(1);
        c.status = row.text(2);
        c.title = row.text(3);
        c.issuerID = row.int64(4);
        c.issuerName = row.text(5);
        c.assigneeID = row.int64(6);
        c.assigneeName = row.text(7);
        c.acceptorID = row.int64(8);
        c.acceptorName = row.text(9);
        c.startLocationID = row.int64(10);
        c.endLocationID = row.int64(11);
        c.startLocationName = row.text(12);
        c.endLocationName = row.text(13);
        c.price = row.real(14);
        c.reward = row.real(15);
        c.volume = row.real(16);
        c.dateIssued = readDate(row.text(17));
        c.dateExpired = readDate(row.text(18));
        // Only the completion date is optional; it is parsed with iso8601Standard, while the two
        // required dates go through readDate.
        if (const auto completed = row.optionalText(19))
            c.dateCompleted = common::iso8601Standard(*completed);
        c.availability = row.text(20);
        c.forCorporation = row.int64(21) != 0;
        out.push_back(std::move(c));
    });
    if (!read)
        return std::nullopt;
    return out;
}

// Returns the ids whose status is outside the listed finished, cancelled, rejected, failed,
// deleted and reversed states. Any other status, including one not named here, counts as open, and
// any failure gives an empty set.
QSet<qint64> PersistentStore::openContractIDs(qint64 characterID) const
{
    QSet<qint64> out;
    waitForWrites();
    if (!m_db)
        return out;
    auto s = m_db->prepare("SELECT contract_id FROM contracts WHERE character_id = ? AND status NOT IN "
                           "('finished','finished_issuer','finished_contractor','cancelled','rejected',"
                           "'failed','deleted','reversed')");
    if (!s)
        return out;
    s->bind(1, characterID);
    while (s->step() == SqliteStatement::Step::Row)
        out.insert(s->int64(0));
    return out;
}

QFuture<bool> PersistentStore::deleteContracts(qint64 characterID, QSet<qint64> contractIDs)
{
    return queued<bool>([this, characterID, contractIDs = std::move(contractIDs)] {
        return deleteContractRows(characterID, contractIDs);
    });
}

// Deletes the character's stored open contracts that are absent from listed. With stored open ids
// {1, 2, 3} and listed {2, 3, 4}, only contract 1 is removed. Closed contracts are never touched,
// and listed ids that are not stored are ignored.
QFuture<bool> PersistentStore::pruneOpenContracts(qint64 characterID, QSet<qint64> listed)
{
    return queued<bool>([this, characterID, listed = std::move(listed)] {
        // The open set is read inside the queued task, when the write runs, rather than when
        // pruneOpenContracts is called.
        return deleteContractRows(characterID, openContractIDs(characterID) - listed);
    });
}

// Runs one delete per id, each limited to the given character, so an id belonging to another
// character is not removed. An empty set passes a count of zero to writeBatch.
bool PersistentStore::deleteContractRows(qint64 characterID, const QSet<qint64> &contractIDs)
{
    // values() copies the set into a list so that the batch index can address each id.
    const QList<qint64> ids = contractIDs.values();
    return writeBatch("DELETE FROM contracts WHERE character_id = ? AND contract_id = ?", ids.size(),
                      [&](SqliteStatement &s, qsizetype i) {
                          s.bind(1, characterID);
                          s.bind(2, ids.at(i));
                          return true;
                      });
}

} // namespace storage

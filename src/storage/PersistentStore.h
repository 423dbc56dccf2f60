#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QPromise>
#include <QSet>
#include <QString>

#include "records/AssetRecords.h"
#include "records/CharacterRecords.h"
#include "records/ContractRecords.h"
#include "records/KillmailRecords.h"
#include "storage/SqliteDatabase.h"
#include "storage/WriteQueue.h"

namespace platform {
class Clock;
class Settings;
} // namespace platform

namespace storage {


// One row of the daily wealth history: an owner's wallet and assets on one day.
struct WealthRecord
{
    qint64 ownerID = 0; // character or corporation
    QString ownerName;
    bool isCorp = false;
    QString date; // "yyyy-MM-dd", UTC, as the caller supplies it
    double wallet = 0; // ISK
    double assets = 0; // ISK

    friend bool operator==(const WealthRecord &, const WealthRecord &) = default;
};

// The application's own database, "persistentdata.sqlite": what accumulates over
// time (wallet history, contracts, mining, killmails) and what the API cannot give
// back (the entity-name cache, the wealth history). Called from the main thread only.
//
// Never throws and never reports a failure to the user: a failed read yields an
// empty result, except for the lists a load shows in place of what is on screen
// (journal, transactions, assets, contracts, killmails and their stubs, mining
// ledger), which yield nothing, so that a failure is not taken for an empty table.
// Writers run each batch in one transaction and report whether every row of it was
// stored; on any failure that leaves the batch incomplete the
// transaction is rolled back, so nothing is half-written.
//
// Writes run on one worker thread, in the order they were made, so a large list does
// not hold up the caller; each returns a future of its outcome, for a caller that
// needs it. The one connection is never used by two threads at once: every read, and
// every use of database(), first waits for the writes handed over before it, so it
// sees them, and the store finishes every write before it goes away.
class PersistentStore final
{
public:
    // A wallet transaction to insert; its type name is looked up when read.
    struct TransactionRecord
    {
        qint64 transactionID = 0;
        QDateTime date;
        qint64 typeID = 0;
        qint64 quantity = 0;
        double unitPrice = 0;
        bool isBuy = false;
        qint64 clientID = 0;
        qint64 locationID = 0;
    };

    // A contract to insert or update (`records::EVEContract` with `contractID` for `id`).
    struct ContractRecord
    {
        qint64 contractID = 0;
        QString type;
        QString status;
        QString title;
        qint64 issuerID = 0;
        QString issuerName;
        qint64 assigneeID = 0;
        QString assigneeName;
        qint64 acceptorID = 0;
        QString acceptorName;
        qint64 startLocationID = 0;
        qint64 endLocationID = 0;
        QString startLocationName;
        QString endLocationName;
        double price = 0;
        double reward = 0;
        double volume = 0;
        QDateTime dateIssued;
        QDateTime dateExpired;
        std::optional<QDateTime> dateCompleted;
        QString availability;
        bool forCorporation = false;
    };

    // One mining-ledger row of a character: units mined on one day, in one system, of one type.
    struct MiningRecord
    {
        QString date; // the ledger day as the mining loader supplies it
        qint64 solarSystemID = 0;
        qint64 typeID = 0;
        qint64 quantity = 0;

        friend bool operator==(const MiningRecord &, const MiningRecord &) = default;
    };

    struct EntityName
    {
        QString name;
        std::optional<QString> ticker; // corporations and alliances only

        friend bool operator==(const EntityName &, const EntityName &) = default;
    };

    // The static data's name of a type, or nothing when it is not known.
    using TypeNameLookup = std::function<std::optional<QString>(qint64 typeID)>;

    static constexpr const char *DataVersionKey = "quillmereDataVersion";
    static constexpr qint64 CurrentDataVersion = 3;

    // The database in the application folder. `clock` dates rows whose stored time
    // cannot be read; by default the system clock.
    explicit PersistentStore(platform::Settings &settings, std::shared_ptr<const platform::Clock> clock = {});
    // The database in `folder` (tests).
    PersistentStore(const QString &folder, platform::Settings &settings,
                    std::shared_ptr<const platform::Clock> clock = {});
    ~PersistentStore();
    PersistentStore(const PersistentStore &) = delete;
    PersistentStore &operator=(const PersistentStore &) = delete;

    // The open connection for the few statements other code runs itself, or null
    // when the file could not be opened; the writes handed over so far are finished
    // first. Nobody keeps a statement across calls, nor across a write of the store.
    [[nodiscard]] SqliteDatabase *database() const;

    // Waits until every write handed over so far has finished.
    void flush() const;
    // True while writes handed over are still running or waiting: a read now would
    // wait for them first.
    [[nodiscard]] bool writing() const;
    // Runs `task` on the writer's thread after everything handed over before it, for a
    // caller that awaits the outcome rather than hold up the main thread (a read of
    // what it just wrote). `task` may use the store's readers and database(), and
    // nothing the main thread changes. The future comes from a promise, not from the
    // task itself, so waiting on it only blocks and never runs the task out of turn.
    template<typename T>
    [[nodiscard]] QFuture<T> queued(std::function<T()> task)
    {
        auto promise = std::make_shared<QPromise<T>>();
        QFuture<T> outcome = promise->future();
        promise->start();
        queue([promise, task = std::move(task)] {
            promise->addResult(task());
            promise->finish();
        });
        return outcome;
    }
    // Like queued(), for a task that only reads: it is not waited for at the end of the
    // run. After finishWrites() `read` never runs and the future holds T{}.
    template<typename T>
    [[nodiscard]] QFuture<T> queuedRead(std::function<T()> read) const
    {
        return promisedRead<T>(std::move(read), [this](std::function<void()> run, std::function<void()> skipped) {
            queueRead(std::move(run), std::move(skipped));
        });
    }
    // The end of the run: waits until every write handed over so far has finished, and
    // never runs a read whose turn comes after.
    void finishWrites() const;

    // Wallet, assets and contracts. Journal and transactions: insert-or-ignore (the
    // first stored version wins); pages are newest first.
    QFuture<bool> insertWalletJournal(std::vector<records::EVEWalletJournalEntry> entries, qint64 characterID);
    [[nodiscard]] std::optional<std::vector<records::EVEWalletJournalEntry>> walletJournal(qint64 characterID,
                                                                                         qint64 limit,
                                                                                         qint64 offset) const;
    QFuture<bool> insertWalletTransactions(std::vector<TransactionRecord> transactions, qint64 characterID);
    // A type `typeName` does not know reads as "Unknown Item".
    [[nodiscard]] std::optional<std::vector<records::EVEWalletTransaction>>
    walletTransactions(qint64 characterID, qint64 limit, qint64 offset, const TypeNameLookup &typeName) const;
    // Deletes the character's assets and stores `assets` instead, also for an empty
    // list. A duplicate item ID is skipped (the first stays); any other failure keeps
    // the old rows.
    QFuture<bool> replaceAssets(std::vector<records::EVEAsset> assets, qint64 characterID);
    // Forgets a removed character's assets; its history tables are kept on purpose.
    QFuture<bool> deleteAssets(qint64 characterID);
    [[nodiscard]] std::optional<std::vector<records::EVEAsset>> assets(qint64 characterID) const;
    // A stored contract takes only the new status, acceptor and completion date.
    QFuture<bool> upsertContracts(std::vector<ContractRecord> contracts, qint64 characterID);
    [[nodiscard]] std::optional<std::vector<records::EVEContract>> contracts(qint64 characterID) const;
    // Contracts whose status is none of the eight closed ones.
    [[nodiscard]] QSet<qint64> openContractIDs(qint64 characterID) const;
    QFuture<bool> deleteContracts(qint64 characterID, QSet<qint64> contractIDs);
    // Deletes the character's open contracts (see openContractIDs) that are not in
    // `listed`; finished ones stay as history.
    QFuture<bool> pruneOpenContracts(qint64 characterID, QSet<qint64> listed);

    // Killmails: stored whole as JSON payloads (ISO 8601 dates); a killmail saved
    // again replaces its row, and its stub goes in the same transaction (a killmail
    // that is not stored keeps its stub, the only trace of it). True only when every
    // killmail of the list was stored.
    QFuture<bool> saveKillmails(std::vector<records::EVEKillmail> killmails, qint64 characterID);
    [[nodiscard]] std::optional<std::vector<QByteArray>> killmailPayloads(qint64 characterID) const;
    // Payloads that do not decode are left out; the rest keep their order.
    [[nodiscard]] static std::vector<records::EVEKillmail> decodeKillmails(const std::vector<QByteArray> &payloads);
    // Insert-or-ignore: a stored stub keeps its hash, loss flag and value.
    QFuture<bool> insertKillmailStubs(std::vector<records::EVEKillmailStub> stubs, qint64 characterID);
    [[nodiscard]] std::optional<std::vector<records::EVEKillmailStub>> killmailStubs(qint64 characterID) const;

    // A stored day, system and type takes the new quantity (replaced, not added).
    QFuture<bool> upsertMiningLedger(std::vector<MiningRecord> rows, qint64 characterID);
    [[nodiscard]] std::optional<std::vector<MiningRecord>> miningLedger(qint64 characterID) const;

    // Daily-goal payouts of one month, counted per game day: a day begins at 11:00
    // UTC. The month selects stored times before that shift.
    [[nodiscard]] QHash<QString, qint64> dailyGoalPayoutCounts(qint64 characterID, int year, int month) const;

    QFuture<bool> upsertWealthRecord(std::vector<WealthRecord> records);
    // The same for rows that `make` works out on the writer's thread, in turn with the
    // other writes, so a caller hands over the work of valuing them as well. `make`
    // must read only what it holds.
    QFuture<bool> upsertWealthRecord(std::function<std::vector<WealthRecord>()> make);
    // Oldest day first; from `since` ("yyyy-MM-dd") on when given.
    [[nodiscard]] std::vector<WealthRecord> wealthHistory(const std::optional<QString> &since = std::nullopt) const;

    [[nodiscard]] QHash<qint64, EntityName> loadEntityCache() const;
    // A stored entity takes the new name and keeps its ticker.
    QFuture<bool> upsertEntityNames(QHash<qint64, QString> names);

private:

    void open(const QString &folder);
    // Queues `task` behind the ones handed over before it.
    void queue(std::function<void()> task);
    void queueRead(std::function<void()> read, std::function<void()> skipped) const;
    void waitForWrites() const;
    bool deleteContractRows(qint64 characterID, const QSet<qint64> &contractIDs);
    void migrateDataVersion(platform::Settings &settings);
    [[nodiscard]] QDateTime readDate(const QString &text) const;
    // One transaction with one statement reused for `count` rows; see the class
    // comment. `bind` returns false to leave a row out (it then counts as not stored).
    // `followUpSql`, when given, runs after each stored row in the same transaction,
    // bound by `followUp`; a row whose follow-up fails counts as not stored.
    bool writeBatch(std::string_view sql, qsizetype count,
                    const std::function<bool(SqliteStatement &, qsizetype)> &bind,
                    std::string_view followUpSql = {},
                    const std::function<bool(SqliteStatement &, qsizetype)> &followUp = {});

    std::unique_ptr<SqliteDatabase> m_db;
    std::shared_ptr<const platform::Clock> m_clock;
    // Last, so it finishes its writes while the connection is still open.
    std::unique_ptr<WriteQueue> m_writer;
};

} // namespace storage

/*
 * Tests the wallet journal and transaction loaders against the fake server. Journal syncs fetch
 * page by page until they meet stored rows, store everything and show the newest 50, and load-more
 * adds 50 stored rows at a time. Transaction syncs walk back with from_id until a batch reaches
 * stored history. Further tests check that a failed page writes nothing, that pages read for a
 * replaced list are dropped, and that loads outliving the state or the character end without
 * writing.
 */
#include "storage/PersistentStore.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "support/HeldWriter.h"
#include "sync/SyncFixture.h"

using namespace app;
using namespace std::chrono_literals;
using synctest::CharacterID;
using testsupport::FakeResponse;

namespace {

// The journal path has no trailing slash and the transactions path has one; both must match the
// routes the loaders request exactly.
const QString JournalPath = QStringLiteral("/characters/%1/wallet/journal").arg(CharacterID);
const QString TransactionsPath = QStringLiteral("/characters/%1/wallet/transactions/").arg(CharacterID);

// Journal rows newest first: a higher ID is also a later date.
QByteArray journalPage(qint64 newestID, qint64 count)
{
    // Yields `count` rows from newestID down: journalPage(1120, 50) holds IDs 1120 to 1071. A
    // count of zero gives an empty array.
    nlohmann::json rows = nlohmann::json::array();
    for (qint64 id = newestID; id > newestID - count; --id) {
        // Each ID is that many minutes after the start of 2026, so sorting by ID and sorting by
        // date agree.
        const QDateTime when = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).addSecs(id * 60);
        rows.push_back({{"id", id},
                        {"date", when.toString(Qt::ISODate).toStdString()},
                        {"ref_type", "player_donation"},
                        {"amount", 100.0},
                        {"description", "gift"}});
    }
    return QByteArray::fromStdString(rows.dump());
}

nlohmann::json transaction(qint64 id)
{
    // Uses the same minute-per-ID date as the journal rows; every other field is fixed.
    const QDateTime when = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).addSecs(id * 60);
    return {{"transaction_id", id}, {"date", when.toString(Qt::ISODate).toStdString()},
            {"type_id", 34},        {"quantity", 10},
            {"unit_price", 5.5},    {"is_buy", true},
            {"client_id", 7},       {"location_id", 60003760},
            {"is_personal", true},  {"journal_ref_id", 1}};
}

// The transactions route as the API behaves: the newest batch without from_id, else
// the batch that starts at from_id itself (inclusive) and goes back in time.
testsupport::RouteHandler transactionBatches(std::vector<qint64> idsNewestFirst, size_t batchSize, bool ignoreFromID = false)
{
    // For example, with IDs 10 down to 4, a batch size of 3 and from_id=8, the IDs above 8 are
    // skipped and the batch is 8, 7, 6. With ignoreFromID every request gets the newest batch.
    return [ids = std::move(idsNewestFirst), batchSize, ignoreFromID](const testsupport::RecordedRequest &request) {
        const auto from = request.queryValue(QStringLiteral("from_id"));
        nlohmann::json batch = nlohmann::json::array();
        for (const qint64 id : ids) {
            if (from && !ignoreFromID && id > from->toLongLong())
                continue;
            // The check comes before the push, so a batch never holds more than batchSize rows; a
            // batch size of zero gives empty batches.
            if (batch.size() == batchSize)
                break;
            batch.push_back(transaction(id));
        }
        return FakeResponse::json(QByteArray::fromStdString(batch.dump()));
    };
}

std::vector<qint64> descending(qint64 newest, qint64 oldest)
{
    // Both ends are included: descending(10, 4) is 10, 9, 8, 7, 6, 5, 4. It is empty when newest
    // is below oldest.
    std::vector<qint64> ids;
    for (qint64 id = newest; id >= oldest; --id)
        ids.push_back(id);
    return ids;
}

class WalletLoadersTest : public synctest::SyncTest
{
protected:
    [[nodiscard]] qint64 storedJournalRows() const
    {
        // The 100000 limit is far above any count these tests store, so this reads every stored
        // row.
        return static_cast<qint64>(state->persistentStore().walletJournal(CharacterID, 100000, 0).value().size());
    }

    [[nodiscard]] std::vector<qint64> storedTransactionIDs() const
    {
        // Sorted ascending so comparisons do not depend on the order the store returns.
        std::vector<qint64> ids;
        const auto stored = state->persistentStore().walletTransactions(CharacterID, 100000, 0, {}).value();
        for (const records::EVEWalletTransaction &t : stored)
            ids.push_back(t.id);
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    [[nodiscard]] std::vector<QString> fromIDsRequested() const
    {
        std::vector<QString> from;
        for (const auto &request : server.requestsTo(TransactionsPath))
            from.push_back(request.queryValue(QStringLiteral("from_id")).value_or(QStringLiteral("-")));
        return from;
    }

    void storeTransactions(const std::vector<qint64> &ids)
    {
        // Rows written straight to the store stand for history from an earlier sync; they carry
        // the same minute-per-ID dates as the fake server's rows.
        std::vector<storage::PersistentStore::TransactionRecord> records;
        for (const qint64 id : ids)
            records.push_back({id, QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).addSecs(id * 60), 34, 1,
                               1.0, false, 7, 60003760});
        ASSERT_TRUE(state->persistentStore().insertWalletTransactions(records, CharacterID).result());
    }

    // A character with no entry counts as zero shown rows and no "more".
    [[nodiscard]] size_t shownJournal() const { return state->walletJournal.get().value(CharacterID).size(); }
    [[nodiscard]] bool journalHasMore() const { return state->walletJournalHasMore.get().value(CharacterID, false); }
};


TEST_F(WalletLoadersTest, JournalSyncStoresEverythingShowsFiftyAndPagesThroughTheRest)
{
    // 50 + 50 + 20 = 120 rows, from 1120 down to 1001.
    server.pagedGet(JournalPath, QList<QByteArray>{journalPage(1120, 50), journalPage(1070, 50), journalPage(1020, 20)});
    AppState &app = start();

    run(app.loadWalletJournal(character()));
    EXPECT_EQ(storedJournalRows(), 120);
    EXPECT_EQ(shownJournal(), 50u);
    // The newest row comes first.
    EXPECT_EQ(app.walletJournal.get().value(CharacterID).front().id, 1120);
    EXPECT_TRUE(journalHasMore());
    for (const auto &request : server.requestsTo(JournalPath))
        EXPECT_EQ(request.header("X-Compatibility-Date"), QByteArray("2025-12-16"));

    run(app.loadMoreWalletJournal(character()));
    EXPECT_EQ(shownJournal(), 100u);
    // The second page starts 50 rows below the newest: 1120 - 50 = 1070.
    EXPECT_EQ(app.walletJournal.get().value(CharacterID)[50].id, 1070);
    EXPECT_TRUE(journalHasMore());
    run(app.loadMoreWalletJournal(character()));
    EXPECT_EQ(shownJournal(), 120u);
    EXPECT_FALSE(journalHasMore());
    // With everything shown, another load-more changes nothing and leaves the loading flag cleared
    // rather than stuck.
    run(app.loadMoreWalletJournal(character()));
    EXPECT_EQ(shownJournal(), 120u);
    EXPECT_FALSE(app.isLoadingMoreWallet.get().value(CharacterID, true));
}

// The next page is read behind the writes queued before it, with the main thread
// free meanwhile: a load-more while the writer is busy neither waits for it nor shows
// a page the writes would change.
TEST_F(WalletLoadersTest, LoadMoreReadsBehindTheWritesWithoutHoldingTheMainThread)
{
    server.pagedGet(JournalPath, QList<QByteArray>{journalPage(1120, 120)});
    AppState &app = start();
    // 120 transactions, 200 down to 81, are stored directly so the transaction load-more has rows
    // to read without a sync.
    storeTransactions(descending(200, 81));
    run(app.loadWalletJournal(character()));
    // An empty list with "more" set makes the next load-more read from offset 0, so 50 rows appear
    // afterwards.
    app.walletTransactions.setAt(CharacterID, std::vector<records::EVEWalletTransaction>());
    app.walletTransactionsHasMore.setAt(CharacterID, true);
    const struct {
        const char *kind;
        std::function<QCoro::Task<>(AppState &)> loadMore;
        std::function<std::size_t(AppState &)> shown;
        std::function<bool(AppState &)> loading;
        std::size_t after;
    } cases[] = {
        {"journal", [this](AppState &a) { return a.loadMoreWalletJournal(character()); },
         [](AppState &a) { return a.walletJournal.of(CharacterID).size(); },
         [](AppState &a) { return a.isLoadingMoreWallet.flag(CharacterID); }, 100},
        {"transactions", [this](AppState &a) { return a.loadMoreWalletTransactions(character()); },
         [](AppState &a) { return a.walletTransactions.of(CharacterID).size(); },
         [](AppState &a) { return a.isLoadingMoreTransactions.flag(CharacterID); }, 50},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        const std::size_t before = c.shown(app);
        // Holds the store's writer, so a read queued behind it cannot finish until release().
        testsupport::HeldWriter writer(app.persistentStore());
        QCoro::Task<> loading = c.loadMore(app);
        // The loader has returned control with its flag set while its read is still queued.
        EXPECT_TRUE(c.loading(app)) << "the page is on its way";
        EXPECT_EQ(c.shown(app), before);
        writer.release();
        run(std::move(loading));
        EXPECT_EQ(c.shown(app), c.after);
        EXPECT_FALSE(c.loading(app));
    }
}

TEST_F(WalletLoadersTest, SecondJournalSyncFetchesOnlyNewRowsAndShowsTheFirstPageAgain)
{
    // One page holds all 120 rows.
    server.pagedGet(JournalPath, QList<QByteArray>{journalPage(1120, 120)});
    AppState &app = start();
    run(app.loadWalletJournal(character()));
    run(app.loadMoreWalletJournal(character()));
    ASSERT_EQ(shownJournal(), 100u);

    // Two new rows, then rows already stored; the page count says there is more.
    nlohmann::json page1 = nlohmann::json::parse(journalPage(1122, 5).toStdString());
    server.pagedGet(JournalPath, QList<FakeResponse>{FakeResponse::json(QByteArray::fromStdString(page1.dump())),
                                                     FakeResponse::json(journalPage(1117, 50)),
                                                     FakeResponse::json(journalPage(1067, 50))});
    server.clearLog();
    run(app.loadWalletJournal(character()));

    // Meeting a stored row on page 1 ends the sync, so pages 2 and 3 are never requested.
    ASSERT_EQ(server.requestsTo(JournalPath).size(), 1u);
    EXPECT_EQ(server.requestsTo(JournalPath).front().page(), 1);
    EXPECT_EQ(storedJournalRows(), 122);
    // After a sync the list goes back to its first 50 rows, even though 100 were shown before.
    EXPECT_EQ(shownJournal(), 50u);
    EXPECT_EQ(app.walletJournal.get().value(CharacterID).front().id, 1122);
}

TEST_F(WalletLoadersTest, HasMoreFollowsTheStoredCount)
{
    const struct {
        qint64 stored;
        bool hasMore;
        size_t afterMore;
    } cases[] = {{0, false, 0}, {50, false, 50}, {51, true, 51}, {100, true, 100}, {101, true, 100}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        // SetUp and TearDown are called by hand so each case gets a fresh folder, settings and
        // state.
        SetUp();
        // For zero rows the single page is an empty array.
        server.pagedGet(JournalPath, QList<QByteArray>{journalPage(5000, c.stored)});
        AppState &app = start();
        run(app.loadWalletJournal(character()));
        EXPECT_EQ(journalHasMore(), c.hasMore);
        EXPECT_EQ(shownJournal(), static_cast<size_t>(std::min<qint64>(c.stored, 50)));
        run(app.loadMoreWalletJournal(character()));
        EXPECT_EQ(shownJournal(), c.afterMore);
        EXPECT_EQ(journalHasMore(), c.stored > 100);
        TearDown();
    }
}

TEST_F(WalletLoadersTest, FailedJournalPageWritesNothingAndKeepsWhatWasShown)
{
    server.pagedGet(JournalPath, QList<QByteArray>{journalPage(300, 60)});
    AppState &app = start();
    run(app.loadWalletJournal(character()));
    ASSERT_EQ(shownJournal(), 50u);

    // Page 1 brings new rows 400 to 351, and page 2 fails.
    server.pagedGet(JournalPath, QList<QByteArray>{journalPage(400, 50), journalPage(350, 40)});
    server.failPage(JournalPath, 2);
    run(app.loadWalletJournal(character()));

    // None of page 1's rows were written: the store still holds only the first sync's 60 rows.
    EXPECT_EQ(storedJournalRows(), 60);
    EXPECT_EQ(shownJournal(), 50u);
    EXPECT_EQ(app.walletJournal.get().value(CharacterID).front().id, 300);
    EXPECT_TRUE(journalHasMore());
    // The failure is counted once, and the loading flag below is cleared, not left set.
    EXPECT_EQ(app.characterFailureCounts.get().value(CharacterID), 1);
    EXPECT_FALSE(app.isLoadingWallet.get().value(CharacterID, true));
}

TEST_F(WalletLoadersTest, LoadMoreDuringASyncIsReplacedByTheSyncsFirstPage)
{
    server.pagedGet(JournalPath, QList<QByteArray>{journalPage(1200, 200)});
    AppState &app = start();
    run(app.loadWalletJournal(character()));

    const testsupport::AnswerHold firstPage;
    // The sync's first page, 1201 and 1200, is held back so a load-more can run during the sync.
    server.pagedGet(JournalPath, QList<FakeResponse>{FakeResponse::json(journalPage(1201, 2)).heldBy(firstPage)});
    auto syncing = app.loadWalletJournal(character());
    run(app.loadMoreWalletJournal(character()));
    // The load-more finishes first and shows 100 rows.
    EXPECT_EQ(shownJournal(), 100u);
    firstPage.release();
    run(std::move(syncing));
    // When the held page arrives, the sync stores 1201, stops at the stored 1200 and replaces the
    // 100 rows with the new first 50.
    EXPECT_EQ(shownJournal(), 50u);
    EXPECT_EQ(app.walletJournal.get().value(CharacterID).front().id, 1201);
    EXPECT_TRUE(journalHasMore());
}

// The list shown changes while the next page is read (a sync shows its first page, or
// the list is emptied): the page, read for the old list's end, is dropped instead of
// being appended to a list it does not continue, and "more" stays offered.
TEST_F(WalletLoadersTest, LoadMoreDropsAPageReadForAListReplacedMeanwhile)
{
    server.pagedGet(JournalPath, QList<QByteArray>{journalPage(1200, 200)});
    AppState &app = start();
    run(app.loadWalletJournal(character()));
    const std::vector<records::EVEWalletJournalEntry> shown = app.walletJournal.of(CharacterID);
    ASSERT_EQ(shown.size(), 50u);
    // The same 50 rows shifted by one: a copy of the front row, renumbered 1201, goes on top and
    // the last row is dropped.
    std::vector<records::EVEWalletJournalEntry> newer = shown;
    newer.insert(newer.begin(), shown.front());
    newer.front().id = 1201;
    newer.pop_back();
    const struct {
        const char *why;
        std::vector<records::EVEWalletJournalEntry> replacement;
    } cases[] = {
        {"a sync showed a first page with a newer row", newer},
        {"the list was emptied", {}},
    };
    const auto ids = [](const std::vector<records::EVEWalletJournalEntry> &list) {
        std::vector<qint64> out;
        for (const records::EVEWalletJournalEntry &entry : list)
            out.push_back(entry.id);
        return out;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // Each case starts from the list the first sync showed.
        app.walletJournal.setAt(CharacterID, shown);
        ASSERT_TRUE(journalHasMore());
        testsupport::HeldWriter writer(app.persistentStore());
        QCoro::Task<> loading = app.loadMoreWalletJournal(character());
        // The list is replaced while the page read is still held behind the writer.
        app.walletJournal.setAt(CharacterID, c.replacement);
        writer.release();
        run(std::move(loading));
        EXPECT_EQ(ids(app.walletJournal.of(CharacterID)), ids(c.replacement));
        EXPECT_FALSE(app.isLoadingMoreWallet.flag(CharacterID));
        EXPECT_TRUE(journalHasMore());
    }
}

TEST_F(WalletLoadersTest, LoadMoreDoesNothingWithoutHasMoreOrInDemoMode)
{
    server.pagedGet(JournalPath, QList<QByteArray>{journalPage(1200, 120)});
    AppState &app = start();
    // Never synced: no entry to extend, no has-more.
    run(app.loadMoreWalletJournal(character()));
    EXPECT_FALSE(app.walletJournal.get().contains(CharacterID));
    EXPECT_FALSE(app.isLoadingMoreWallet.get().contains(CharacterID));

    run(app.loadWalletJournal(character()));
    // In demo mode load-more leaves the 50 shown rows as they are.
    app.isDemoMode.set(true);
    run(app.loadMoreWalletJournal(character()));
    EXPECT_EQ(shownJournal(), 50u);
}

TEST_F(WalletLoadersTest, TransactionWalkFollowsFromIDUntilStoredHistory)
{
    const struct {
        const char *why;
        std::vector<qint64> stored;
        std::vector<qint64> server;
        size_t batch;
        bool ignoreFromID;
        std::vector<QString> fromIDs;
        std::vector<qint64> storedAfter;
    } cases[] = {
        {"empty database: walked until a follow-up batch of one", {}, descending(10, 4), 3, false,
         {"-", "8", "6", "4"}, descending(10, 4)},
        {"an empty first batch ends the walk", {}, {}, 3, false, {"-"}, {}},
        {"one new transaction: asked again from it, then ends", {}, {10}, 3, false, {"-", "10"}, {10}},
        {"a partly new batch ends without another request", descending(8, 1), descending(10, 1), 3, false, {"-"},
         descending(10, 1)},
        {"nothing new: one request", descending(10, 1), descending(10, 1), 3, false, {"-"}, descending(10, 1)},
        {"a server ignoring from_id does not loop", {}, descending(10, 1), 3, true, {"-", "8"}, descending(10, 8)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        SetUp();
        server.clearLog();
        server.route("GET", TransactionsPath, transactionBatches(c.server, c.batch, c.ignoreFromID));
        AppState &app = start();
        storeTransactions(c.stored);

        run(app.loadWalletTransactions(character()));

        EXPECT_EQ(fromIDsRequested(), c.fromIDs);
        std::vector<qint64> expected = c.storedAfter;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(storedTransactionIDs(), expected);
        EXPECT_EQ(app.walletTransactions.get().value(CharacterID).size(), expected.size());
        // A successful sync leaves a failure count of zero rather than no entry.
        EXPECT_EQ(app.characterFailureCounts.get().value(CharacterID, -1), 0);
        TearDown();
    }
}

TEST_F(WalletLoadersTest, FailedLaterBatchWritesNothingSoTheNextSyncLeavesNoGap)
{
    server.route("GET", TransactionsPath, transactionBatches(descending(20, 1), 5));
    // Batches of five from 20 down: the third request fails after two batches have been read.
    server.failNthRequestTo(TransactionsPath, 3);
    AppState &app = start();

    run(app.loadWalletTransactions(character()));
    // Nothing from the two read batches was written, so no partial history is left to stop the
    // next walk early.
    EXPECT_TRUE(storedTransactionIDs().empty());
    EXPECT_FALSE(app.walletTransactions.get().contains(CharacterID));
    EXPECT_EQ(app.characterFailureCounts.get().value(CharacterID), 1);

    // The next sync walks the whole history again and stores all 20.
    run(app.loadWalletTransactions(character()));
    EXPECT_EQ(storedTransactionIDs(), [] {
        auto ids = descending(20, 1);
        std::sort(ids.begin(), ids.end());
        return ids;
    }());
    EXPECT_EQ(app.characterFailureCounts.get().value(CharacterID, -1), 0);
}

TEST_F(WalletLoadersTest, TransactionsReadBackWithTypeNamesAndPageLikeTheJournal)
{
    // 61 transactions, 160 down to 100, all fit in one batch of at most 100.
    server.route("GET", TransactionsPath, transactionBatches(descending(160, 100), 100));
    AppState &app = start();
    run(app.loadWalletTransactions(character()));

    const auto &shown = app.walletTransactions.get().value(CharacterID);
    ASSERT_EQ(shown.size(), 50u);
    EXPECT_EQ(shown.front().id, 160);
    // No static data is loaded, so the type ID has no name and the placeholder name is shown.
    EXPECT_EQ(shown.front().typeName, QStringLiteral("Unknown Item"));
    EXPECT_EQ(shown.front().quantity, 10);
    EXPECT_TRUE(shown.front().isBuy);
    EXPECT_TRUE(app.walletTransactionsHasMore.get().value(CharacterID));
    for (const auto &request : server.requestsTo(TransactionsPath))
        EXPECT_EQ(request.header("X-Compatibility-Date"), QByteArray("2025-12-16"));

    run(app.loadMoreWalletTransactions(character()));
    // Load-more adds the remaining 11 rows, 61 in all, and "more" ends.
    EXPECT_EQ(app.walletTransactions.get().value(CharacterID).size(), 61u);
    EXPECT_FALSE(app.walletTransactionsHasMore.get().value(CharacterID, true));
    EXPECT_FALSE(app.isLoadingMoreTransactions.get().value(CharacterID, true));
}

// The newest stored row is read on the database's writer, and the state's store
// drains its writer as it is destroyed: the read then finishes after the state is
// gone, and the load must end there without touching it.
TEST_F(WalletLoadersTest, ALoadWhoseStoredReadOutlivesTheStateEndsQuietly)
{
    const struct {
        const char *kind;
        QString path;
        std::function<QCoro::Task<>(AppState &)> load;
    } cases[] = {
        {"journal", JournalPath, [this](AppState &app) { return app.loadWalletJournal(character()); }},
        {"transactions", TransactionsPath, [this](AppState &app) { return app.loadWalletTransactions(character()); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        // Both routes are set each round and the log is cleared, so the request check below sees
        // this round only.
        server.pagedGet(JournalPath, QList<QByteArray>{journalPage(100, 10)});
        server.route("GET", TransactionsPath, transactionBatches(descending(10, 1), 20));
        server.clearLog();
        AppState &app = start();
        // A valid token: the load goes straight on to its read, which waits behind this hold.
        auto hold = std::make_unique<testsupport::HeldWriter>(app.persistentStore());
        QCoro::Task<> loading = c.load(app);
        hold->release();
        // Destroying the state drains its store's writer, and the held read finishes after the
        // state is gone.
        state.reset();
        hold.reset();
        // The task must still complete, with no crash and no hang.
        EXPECT_TRUE(synctest::waitUntil([&loading] { return loading.isReady(); }));
        EXPECT_TRUE(server.requestsTo(c.path).empty()) << "nothing is fetched for a state that is gone";
    }
}

TEST_F(WalletLoadersTest, RemovedCharacterWritesNoRows)
{
    // The journal answer is held so that the character is removed while both loads are running.
    const testsupport::AnswerHold journalAnswer;
    server.pagedGet(JournalPath, QList<FakeResponse>{FakeResponse::json(journalPage(100, 10)).heldBy(journalAnswer)});
    server.route("GET", TransactionsPath, transactionBatches(descending(10, 1), 20));
    AppState &app = start();
    auto journal = app.loadWalletJournal(character());
    auto transactions = app.loadWalletTransactions(character());
    // Removal comes after both loads have started but before the journal page arrives.
    app.removeCharacter(character());
    journalAnswer.release();
    run(std::move(journal));
    run(std::move(transactions));

    EXPECT_EQ(storedJournalRows(), 0);
    EXPECT_TRUE(storedTransactionIDs().empty());
    EXPECT_FALSE(app.walletJournal.get().contains(CharacterID));
    EXPECT_FALSE(app.walletTransactions.get().contains(CharacterID));
    // Removal leaves no loading-flag entry for the character, whether set or cleared.
    EXPECT_FALSE(app.isLoadingWallet.get().contains(CharacterID));
}

} // namespace

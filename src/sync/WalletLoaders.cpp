#include "app/AppState.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>

#include "common/CancelToken.h"
#include "esi/ESIService.h"
#include "staticdata/SDEService.h"
#include "storage/ReadBehindWrites.h"
#include "storage/SqliteDatabase.h"
#include "sync/DailyGoals.h"
#include "sync/LoaderFrame.h"

// The wallet journal and the market transactions grow in the application database:
// each sync asks the API only for what is newer than the newest stored row, and the
// view pages through the stored rows 50 at a time without touching the network.

namespace app {

namespace wallet_paging {

// A page of stored rows and the count of them all, read together on the writer.
// Named, not file-local: a coroutine's frame holds it.
template<typename Entry>
struct StoredPage
{
    std::optional<std::vector<Entry>> rows;
    qint64 total = 0;
};

} // namespace wallet_paging

namespace {

constexpr qint64 PageSize = 50;

constexpr std::string_view NewestJournalSql = "SELECT COALESCE(MAX(ref_id), 0) FROM wallet_journal WHERE character_id = ?";
constexpr std::string_view JournalCountSql = "SELECT COUNT(*) FROM wallet_journal WHERE character_id = ?";
constexpr std::string_view NewestTransactionSql =
    "SELECT COALESCE(MAX(transaction_id), 0) FROM wallet_transactions WHERE character_id = ?";
constexpr std::string_view TransactionCountSql = "SELECT COUNT(*) FROM wallet_transactions WHERE character_id = ?";

// One number about the character's rows; 0 when the statement yields nothing, which
// at worst fetches history again (re-inserts are ignored) or hides "more".
qint64 characterScalar(const storage::PersistentStore &store, std::string_view sql, ID characterID)
{
    storage::SqliteDatabase *db = store.database();
    if (!db)
        return 0;
    auto statement = db->prepare(sql);
    if (!statement || !statement->bind(1, characterID) || statement->step() != storage::SqliteStatement::Step::Row)
        return 0;
    return statement->int64(0);
}

// The newest stored ID, read on the writer behind the writes before it rather than
// holding up the main thread. A state gone meanwhile ends the load.
QCoro::Task<qint64> newestStored(AppState &state, std::string_view sql, ID characterID)
{
    auto reading = storage::readBehindWrites(state, state.persistentStore(), [sql, characterID](const storage::PersistentStore &store) {
        return characterScalar(store, sql, characterID);
    });
    const std::optional<qint64> newest = co_await std::move(reading);
    if (!newest)
        throw common::Cancelled();
    co_return *newest;
}

// Reads a copy of the type table, so it is safe off the main thread.
storage::PersistentStore::TypeNameLookup typeNames(QHash<qint64, staticdata::TypeInfo> types)
{
    return [types = std::move(types)](qint64 typeID) -> std::optional<QString> {
        const auto type = types.constFind(typeID);
        return type == types.cend() ? std::nullopt : std::optional<QString>(type->name);
    };
}

std::optional<std::vector<records::EVEWalletJournalEntry>> journalPage(const storage::PersistentStore &store, ID id,
                                                                       qint64 offset)
{
    return store.walletJournal(id, PageSize, offset);
}

// Reads on the writer's thread: the type names are a copy taken on the main thread.
auto transactionPage(const AppState &state)
{
    return [names = typeNames(state.sde().tables().typeInfo())](const storage::PersistentStore &store, ID id, qint64 offset) {
        return store.walletTransactions(id, PageSize, offset, names);
    };
}

// The first page replaces whatever was shown, pages appended by load-more included.
template<typename Entry, common::ChangeTest Test>
void showFirstPage(common::Observed<PerID<std::vector<Entry>>, Test> &shown, common::Observed<Flags> &hasMore, ID id,
                   std::vector<Entry> page, qint64 total)
{
    shown.setAt(id, std::move(page));
    hasMore.setAt(id, total > PageSize);
}


QCoro::Task<LoadResult> syncJournal(AppState &state, LoadContext context)
{
    const ID id = context.characterID;
    auto readingNewest = newestStored(state, NewestJournalSql, id);
    const qint64 newest = co_await std::move(readingNewest);
    auto fetching = state.esi().fetchWalletJournal(id, context.accessToken, newest);
    std::vector<records::EVEWalletJournalEntry> fresh = co_await std::move(fetching);

    const bool anyFresh = !fresh.empty();
    LoadResult result;
    result.store = [&state, id, fresh = std::move(fresh)]() mutable {
        if (!fresh.empty())
            state.persistentStore().insertWalletJournal(std::move(fresh), id);
    };
    result.readBack = [&state, id, anyFresh, today = localToday(state)](const storage::PersistentStore &store) -> LoadResult::ShowStep {
        std::optional<std::vector<records::EVEWalletJournalEntry>> read = store.walletJournal(id, PageSize, 0);
        if (!read)
            return [] {}; // unread: what is shown stays
        auto page = std::make_shared<std::vector<records::EVEWalletJournalEntry>>(std::move(*read));
        const qint64 total = characterScalar(store, JournalCountSql, id);
        // The daily goals count the payouts just stored.
        LoadResult::ShowStep recount = anyFresh ? recountDailyGoals(state, store, id, today) : LoadResult::ShowStep();
        return [&state, id, page, total, recount = std::move(recount)] {
            showFirstPage(state.walletJournal, state.walletJournalHasMore, id, std::move(*page), total);
            if (recount)
                recount();
        };
    };
    co_return result;
}

storage::PersistentStore::TransactionRecord transactionRecord(const esi::ESIWalletTransactionRaw &raw)
{
    return storage::PersistentStore::TransactionRecord{raw.transaction_id, raw.date,      raw.type_id,
                                                       raw.quantity,       raw.unit_price, raw.is_buy,
                                                       raw.client_id,      raw.location_id};
}

// Walks back from the newest batch until it meets stored history. The whole walk is
// written in one go at the end: writing batch by batch would leave a gap below the
// newest stored row whenever an older batch failed, and the next sync, starting above
// that row, would never fill it.
QCoro::Task<LoadResult> syncTransactions(AppState &state, LoadContext context)
{
    const ID id = context.characterID;
    auto readingNewest = newestStored(state, NewestTransactionSql, id);
    const qint64 newest = co_await std::move(readingNewest);

    std::vector<storage::PersistentStore::TransactionRecord> collected;
    QSet<qint64> collectedIDs;
    qint64 from = 0;
    for (;;) {
        auto fetching = state.esi().fetchWalletTransactions(id, context.accessToken, from);
        const std::vector<esi::ESIWalletTransactionRaw> batch = co_await std::move(fetching);
        // A batch asked from F starts with F itself, so one row there means nothing older.
        if (batch.empty() || (batch.size() == 1 && from != 0))
            break;
        qsizetype fresh = 0;
        qint64 oldest = std::numeric_limits<qint64>::max();
        for (const esi::ESIWalletTransactionRaw &raw : batch) {
            oldest = std::min(oldest, raw.transaction_id);
            if (raw.transaction_id <= newest)
                continue;
            ++fresh;
            if (!collectedIDs.contains(raw.transaction_id)) {
                collectedIDs.insert(raw.transaction_id);
                collected.push_back(transactionRecord(raw));
            }
        }
        if (fresh < static_cast<qsizetype>(batch.size()))
            break; // reached the stored history
        // A server that ignores from_id would hand out the same batch forever.
        if (from != 0 && oldest >= from)
            break;
        from = oldest;
        // Removed meanwhile: the frame stores nothing, so stop walking.
        if (!state.isOwnerCurrent(id, context.generation))
            co_return LoadResult{};
    }

    LoadResult result;
    result.store = [&state, id, collected = std::move(collected)]() mutable {
        if (!collected.empty())
            state.persistentStore().insertWalletTransactions(std::move(collected), id);
    };
    result.readBack = [&state, id, names = typeNames(state.sde().tables().typeInfo())](
                          const storage::PersistentStore &store) -> LoadResult::ShowStep {
        std::optional<std::vector<records::EVEWalletTransaction>> read = store.walletTransactions(id, PageSize, 0, names);
        if (!read)
            return [] {}; // unread: what is shown stays
        auto page = std::make_shared<std::vector<records::EVEWalletTransaction>>(std::move(*read));
        const qint64 total = characterScalar(store, TransactionCountSql, id);
        return [&state, id, page, total] {
            showFirstPage(state.walletTransactions, state.walletTransactionsHasMore, id, std::move(*page), total);
        };
    };
    co_return result;
}

} // namespace

namespace wallet_paging {

template<typename Entry>
using ReadPage = std::function<std::optional<std::vector<Entry>>(const storage::PersistentStore &, ID, qint64 offset)>;

// Continues exactly after the last shown row. The page is read on the database's
// writer, behind the writes before it, so the main thread never waits for them; the
// flag stays raised meanwhile, so two load-mores of one character never overlap. A
// page read for a list that was replaced meanwhile (a sync's first page) is dropped,
// and a character removed meanwhile gets no flag back.
template<typename Entry, common::ChangeTest Test>
QCoro::Task<> appendNextPage(AppState &state, ID id, common::Observed<Flags> &loadingMore, common::Observed<Flags> &hasMore,
                             common::Observed<PerID<std::vector<Entry>>, Test> &shown, std::string_view countSql,
                             std::type_identity_t<ReadPage<Entry>> readPage)
{
    if (state.isDemoMode.get() || loadingMore.flag(id) || !hasMore.flag(id))
        co_return;
    loadingMore.setAt(id, true);
    const auto *listed = shown.find(id);
    const bool wasListed = listed != nullptr;
    const qint64 offset = listed ? static_cast<qint64>(listed->size()) : 0;
    const qint64 lastShown = listed && !listed->empty() ? listed->back().id : 0;
    using Page = StoredPage<Entry>;
    auto reading = storage::readBehindWrites(state, state.persistentStore(),
                                             [readPage = std::move(readPage), id, offset, countSql](const storage::PersistentStore &store) {
                                                 Page page{readPage(store, id, offset), 0};
                                                 if (page.rows)
                                                     page.total = characterScalar(store, countSql, id);
                                                 return page;
                                             });
    std::optional<Page> page = co_await std::move(reading);
    if (!page)
        co_return; // the state is gone: touch nothing
    if (!loadingMore.flag(id))
        co_return;
    listed = shown.find(id);
    const bool replaced = (listed != nullptr) != wasListed
                          || (listed && (static_cast<qint64>(listed->size()) != offset
                                         || (listed->empty() ? 0 : listed->back().id) != lastShown));
    // An unread page adds nothing; "more" stays offered for another try.
    if (!page->rows || replaced) {
        loadingMore.setAt(id, false);
        co_return;
    }
    const qint64 reached = offset + static_cast<qint64>(page->rows->size());
    if (listed)
        shown.mutateAt(id, [&](std::vector<Entry> &list) {
            list.insert(list.end(), std::make_move_iterator(page->rows->begin()), std::make_move_iterator(page->rows->end()));
        });
    hasMore.setAt(id, reached < page->total);
    loadingMore.setAt(id, false);
}

} // namespace wallet_paging

QCoro::Task<> AppState::loadWalletJournal(records::EVECharacter character)
{
    auto load = runLoader(*this, isLoadingWallet, character.id,
                          [this](LoadContext context) { return syncJournal(*this, std::move(context)); });
    co_await std::move(load);
}

QCoro::Task<> AppState::loadWalletTransactions(records::EVECharacter character)
{
    auto load = runLoader(*this, isLoadingTransactions, character.id,
                          [this](LoadContext context) { return syncTransactions(*this, std::move(context)); });
    co_await std::move(load);
}

QCoro::Task<> AppState::loadMoreWalletJournal(records::EVECharacter character)
{
    auto appending = wallet_paging::appendNextPage(*this, character.id, isLoadingMoreWallet, walletJournalHasMore, walletJournal,
                                    JournalCountSql, journalPage);
    co_await std::move(appending);
}

QCoro::Task<> AppState::loadMoreWalletTransactions(records::EVECharacter character)
{
    auto appending = wallet_paging::appendNextPage(*this, character.id, isLoadingMoreTransactions, walletTransactionsHasMore,
                                    walletTransactions, TransactionCountSql, transactionPage(*this));
    co_await std::move(appending);
}

} // namespace app

/*
 * Loads a corporation's wallet divisions through runCorpLoader, and one division's journal or
 * transactions through loadDivision, which checks the Wallet role and what is already held. Each
 * fetch coroutine only gathers and shapes data, then returns a LoadResult whose store step writes
 * AppState later. For the per-division lists, storedDivision builds that step by inserting into a
 * per-corporation hash keyed by division. The wallet fetch also collects the hangar division names
 * that come back from the same request that names the wallets.
 */
#include "app/AppState.h"

#include <algorithm>

#include "esi/ESIService.h"
#include "records/SnapshotRecords.h"
#include "staticdata/SDEService.h"
#include "storage/SnapshotStore.h"
#include "sync/LoaderFrame.h"
#include "sync/RecordBuilders.h"

// The corporation's wallet divisions with their balances, and on demand a division's
// journal and transactions. The on-demand kinds are kept in memory only, fetched at
// most once per run, and never report a failure.

namespace app {

namespace {

// Configured names win; otherwise division 1 reads "Master Wallet" and any other number shows
// itself, e.g. division 3 missing from `names` gives "Division 3".
QString walletName(qint64 division, const QHash<qint64, QString> &names)
{
    if (const auto name = names.constFind(division); name != names.cend())
        return *name;
    return division == 1 ? QStringLiteral("Master Wallet") : QStringLiteral("Division %1").arg(division);
}

QCoro::Task<LoadResult> fetchWallets(AppState *state, records::CorpRoles roles, LoadContext context)
{
    const ID id = context.ownerID;
    // A failure here propagates out of the coroutine, unlike the optional names request below.
    auto fetching = state->esi().fetchCorporationWallets(id, context.accessToken);
    std::vector<esi::ESICorpWalletRaw> wallets = co_await std::move(fetching);
    esi::ESIService::DivisionNames names;
    // Names are asked for only when the roles allow division names; otherwise `names` stays empty
    // and each division gets its default from walletName.
    if (corpAccess(roles, CorpData::DivisionNames)) {
        try {
            auto naming = state->esi().fetchCorporationDivisions(id, context.accessToken);
            names = co_await std::move(naming);
        } catch (...) {
            // Without names the divisions keep their default ones.
        }
    }
    // Ascending by division number so the list does not depend on the API's order; equal numbers
    // keep their relative order.
    std::stable_sort(wallets.begin(), wallets.end(),
                     [](const esi::ESICorpWalletRaw &a, const esi::ESICorpWalletRaw &b) { return a.division < b.division; });
    std::vector<records::EVECorpWalletDivision> divisions;
    divisions.reserve(wallets.size());
    for (const esi::ESICorpWalletRaw &wallet : wallets)
        divisions.push_back({wallet.division, walletName(wallet.division, names.wallet), wallet.balance});

    // One immutable vector is captured by the store step and feeds both the in-memory property and
    // the snapshot.
    auto shared = std::make_shared<const std::vector<records::EVECorpWalletDivision>>(std::move(divisions));
    LoadResult result;
    // A corporation's snapshot is written before the director's error state is cleared.
    result.store = [state, id, shared, hangar = std::move(names.hangar)] {
        // An empty hangar table, as when names were skipped or their request failed, leaves any
        // earlier hangar names in place.
        if (!hangar.isEmpty())
            state->corpHangarDivisionNames.setAt(id, hangar);
        state->corpWalletDivisions.setAt(id, *shared);
        state->snapshots().saveRecords(shared, QStringLiteral("corpWallet"), id);
    };
    co_return result;
}

// Stores one division's list beside the corporation's other divisions.
template<typename Entry>
LoadResult storedDivision(common::Observed<PerID<QHash<qint64, std::vector<Entry>>>, common::ChangeTest::None> &property,
                          ID corporationID, qint64 division, std::vector<Entry> entries)
{
    // The store step captures `property` by reference, so the property must outlive the step;
    // insert replaces any list already held for the same division.
    auto shared = std::make_shared<const std::vector<Entry>>(std::move(entries));
    LoadResult result;
    result.store = [&property, corporationID, division, shared] {
        property.mutateAt(corporationID, [&](QHash<qint64, std::vector<Entry>> &divisions) { divisions.insert(division, *shared); });
    };
    return result;
}

QCoro::Task<LoadResult> fetchDivisionJournal(AppState *state, qint64 division, LoadContext context)
{
    auto fetching = state->esi().fetchCorporationWalletJournal(context.ownerID, division, context.accessToken, 0);
    std::vector<records::EVEWalletJournalEntry> entries = co_await std::move(fetching);
    co_return storedDivision(state->corpWalletJournal, context.ownerID, division, std::move(entries));
}

QCoro::Task<LoadResult> fetchDivisionTransactions(AppState *state, qint64 division, LoadContext context)
{
    auto fetching = state->esi().fetchCorporationWalletTransactions(context.ownerID, division, context.accessToken, 0);
    const std::vector<esi::ESIWalletTransactionRaw> raw = co_await std::move(fetching);
    const auto &typeInfo = state->sde().tables().typeInfo();
    std::vector<records::EVEWalletTransaction> list;
    list.reserve(raw.size());
    for (const esi::ESIWalletTransactionRaw &line : raw) {
        records::EVEWalletTransaction transaction;
        transaction.id = line.transaction_id;
        transaction.date = line.date;
        transaction.typeID = line.type_id;
        const auto type = typeInfo.constFind(line.type_id);
        // A type missing from the static data still yields a row, named "Unknown Item".
        transaction.typeName = type != typeInfo.cend() ? type->name : QStringLiteral("Unknown Item");
        transaction.quantity = line.quantity;
        transaction.unitPrice = line.unit_price;
        transaction.isBuy = line.is_buy;
        transaction.clientID = line.client_id;
        transaction.locationID = line.location_id;
        list.push_back(std::move(transaction));
    }
    // Newest first; transactions with equal dates keep the API's order.
    std::stable_sort(list.begin(), list.end(), [](const records::EVEWalletTransaction &a, const records::EVEWalletTransaction &b) {
        return a.date > b.date;
    });
    co_return storedDivision(state->corpWalletTransactions, context.ownerID, division, std::move(list));
}

// Held lists are not asked for again; a failure leaves the division absent, so the
// view's next call asks again.
template<typename Entry>
QCoro::Task<> loadDivision(AppState &state, records::EVECorporation corporation, qint64 division,
                           const common::Observed<PerID<QHash<qint64, std::vector<Entry>>>, common::ChangeTest::None> &held,
                           common::Observed<QSet<QString>> &loading, LoadBody body)
{
    // No load without the Wallet role, and none for a division already in `held`, so a division is
    // fetched at most once while it stays there.
    if (!corpAccess(corporation.roles, CorpData::Wallet) || held.of(corporation.id).contains(division))
        co_return;
    LoaderOptions options;
    options.reportsErrors = false;
    // The run is marked in `loading` under a key built from both the corporation and the division.
    auto running = runLoad(state, LoadTarget::corporation(corporation),
                           keyMark(state, loading, AppState::corpDivisionKey(corporation.id, division)), std::move(body),
                           std::move(options));
    (void)co_await std::move(running);
}

} // namespace

QCoro::Task<> AppState::loadCorpWallet(records::EVECorporation corporation)
{
    // Copied before `corporation` is moved into runCorpLoader, since the lambda needs the roles
    // after the move.
    records::CorpRoles roles = corporation.roles;
    return runCorpLoader(*this, isLoadingCorpWallet, std::move(corporation), CorpData::Wallet,
                         [this, roles](LoadContext context) { return fetchWallets(this, roles, std::move(context)); });
}

QCoro::Task<> AppState::loadCorpWalletJournal(records::EVECorporation corporation, qint64 division)
{
    // Journal and transactions share loadDivision and differ only in the held property, the
    // loading set and the fetcher passed in.
    return loadDivision(*this, std::move(corporation), division, corpWalletJournal, loadingCorpJournal,
                        [this, division](LoadContext context) { return fetchDivisionJournal(this, division, std::move(context)); });
}

QCoro::Task<> AppState::loadCorpWalletTransactions(records::EVECorporation corporation, qint64 division)
{
    return loadDivision(*this, std::move(corporation), division, corpWalletTransactions, loadingCorpTransactions,
                        [this, division](LoadContext context) {
                            return fetchDivisionTransactions(this, division, std::move(context));
                        });
}

} // namespace app

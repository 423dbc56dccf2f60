#include "app/AppState.h"

#include <algorithm>

#include "esi/ESIService.h"
#include "records/SnapshotRecords.h"
#include "staticdata/SDEService.h"
#include "storage/NameResolver.h"
#include "storage/SnapshotStore.h"
#include "sync/CorporationLoaderFrame.h"
#include "sync/RecordBuilders.h"

// The corporation's wallet divisions with their balances, and on demand a division's
// journal and transactions and a contract's items and bids. The on-demand kinds are
// kept in memory only, fetched at most once per run, and never report a failure.

namespace app {

namespace {

QString walletName(qint64 division, const QHash<qint64, QString> &names)
{
    if (const auto name = names.constFind(division); name != names.cend())
        return *name;
    return division == 1 ? QStringLiteral("Master Wallet") : QStringLiteral("Division %1").arg(division);
}

QCoro::Task<LoadResult> fetchWallets(AppState *state, records::CorpRoles roles, CorpLoadContext context)
{
    const ID id = context.corporationID;
    auto fetching = state->esi().fetchCorporationWallets(id, context.accessToken);
    std::vector<esi::ESICorpWalletRaw> wallets = co_await std::move(fetching);
    esi::ESIService::DivisionNames names;
    if (corpAccess(roles, CorpData::DivisionNames)) {
        try {
            auto naming = state->esi().fetchCorporationDivisions(id, context.accessToken);
            names = co_await std::move(naming);
        } catch (...) {
            // Without names the divisions keep their default ones.
        }
    }
    std::stable_sort(wallets.begin(), wallets.end(),
                     [](const esi::ESICorpWalletRaw &a, const esi::ESICorpWalletRaw &b) { return a.division < b.division; });
    std::vector<records::EVECorpWalletDivision> divisions;
    divisions.reserve(wallets.size());
    for (const esi::ESICorpWalletRaw &wallet : wallets)
        divisions.push_back({wallet.division, walletName(wallet.division, names.wallet), wallet.balance});

    auto shared = std::make_shared<const std::vector<records::EVECorpWalletDivision>>(std::move(divisions));
    LoadResult result;
    result.store = [state, id, shared, hangar = std::move(names.hangar)] {
        if (!hangar.isEmpty())
            state->corpHangarDivisionNames.mutate([&](auto &all) { all.insert(id, hangar); });
        state->corpWalletDivisions.mutate([&](auto &all) { all.insert(id, *shared); });
    };
    result.snapshot = [state, id, shared] { state->snapshots().save(recordsToJson(*shared), QStringLiteral("corpWallet"), id); };
    co_return result;
}

// Removes a key from its loading set on every way out.
class KeyMark final
{
public:
    KeyMark(common::Observed<QSet<QString>> &set, QString key)
        : m_set(set)
        , m_key(std::move(key))
    {
        const QString &added = m_key;
        m_set.mutate([&added](QSet<QString> &keys) { keys.insert(added); });
    }
    ~KeyMark()
    {
        const QString &removed = m_key;
        m_set.mutate([&removed](QSet<QString> &keys) { keys.remove(removed); });
    }
    KeyMark(const KeyMark &) = delete;
    KeyMark &operator=(const KeyMark &) = delete;

private:
    common::Observed<QSet<QString>> &m_set;
    QString m_key;
};

template<typename Entry>
bool holdsDivision(const PerID<QHash<qint64, std::vector<Entry>>> &all, ID corporationID, qint64 division)
{
    const auto corporation = all.constFind(corporationID);
    return corporation != all.cend() && corporation->contains(division);
}

template<typename Entry>
void storeDivision(common::Observed<PerID<QHash<qint64, std::vector<Entry>>>, common::ChangeTest::None> &property,
                   ID corporationID, qint64 division, std::vector<Entry> entries)
{
    property.mutate([&](PerID<QHash<qint64, std::vector<Entry>>> &all) { all[corporationID].insert(division, std::move(entries)); });
}

// Removes a contract from its loading set on every way out.
class ContractMark final
{
public:
    ContractMark(AppState &state, common::Observed<IDSet> &set, ID contractID, CorpFinish finish)
        : m_state(state)
        , m_contractID(contractID)
        , m_finish(finish)
    {
        set.mutate([contractID](IDSet &ids) { ids.insert(contractID); });
    }
    ~ContractMark() { (m_state.*m_finish)(m_contractID); }
    ContractMark(const ContractMark &) = delete;
    ContractMark &operator=(const ContractMark &) = delete;

private:
    AppState &m_state;
    ID m_contractID;
    CorpFinish m_finish;
};

} // namespace

QCoro::Task<> AppState::loadCorpWallet(records::EVECorporation corporation)
{
    records::CorpRoles roles = corporation.roles;
    return runCorpLoader(*this, isLoadingCorpWallet, std::move(corporation), CorpData::Wallet,
                         [this, roles](CorpLoadContext context) { return fetchWallets(this, roles, std::move(context)); },
                         &AppState::finishLoadingCorpWallet);
}

QCoro::Task<> AppState::loadCorpWalletJournal(records::EVECorporation corporation, qint64 division)
{
    const ID id = corporation.id;
    const QString key = corpDivisionKey(id, division);
    if (isDemoMode.get() || !corpAccess(corporation.roles, CorpData::Wallet)
        || holdsDivision(corpWalletJournal.get(), id, division) || loadingCorpJournal.get().contains(key))
        co_return;
    const KeyMark mark(loadingCorpJournal, key);
    std::vector<records::EVEWalletJournalEntry> entries;
    try {
        auto signing = directorAccessToken(*this, corporation.directorCharacterID);
        const std::optional<QString> token = co_await std::move(signing);
        if (!token)
            co_return;
        auto fetching = m_esi->fetchCorporationWalletJournal(id, division, *token, 0);
        entries = co_await std::move(fetching);
    } catch (...) {
        // The division offers its journal again the next time it is shown.
        co_return;
    }
    if (isCorporationRegistered(id))
        storeDivision(corpWalletJournal, id, division, std::move(entries));
}

QCoro::Task<> AppState::loadCorpWalletTransactions(records::EVECorporation corporation, qint64 division)
{
    const ID id = corporation.id;
    const QString key = corpDivisionKey(id, division);
    if (isDemoMode.get() || !corpAccess(corporation.roles, CorpData::Wallet)
        || holdsDivision(corpWalletTransactions.get(), id, division) || loadingCorpTransactions.get().contains(key))
        co_return;
    const KeyMark mark(loadingCorpTransactions, key);
    std::vector<esi::ESIWalletTransactionRaw> raw;
    try {
        auto signing = directorAccessToken(*this, corporation.directorCharacterID);
        const std::optional<QString> token = co_await std::move(signing);
        if (!token)
            co_return;
        auto fetching = m_esi->fetchCorporationWalletTransactions(id, division, *token, 0);
        raw = co_await std::move(fetching);
    } catch (...) {
        co_return;
    }
    if (!isCorporationRegistered(id))
        co_return;
    const auto &typeInfo = m_sde->tables().typeInfo();
    std::vector<records::EVEWalletTransaction> list;
    list.reserve(raw.size());
    for (const esi::ESIWalletTransactionRaw &line : raw) {
        records::EVEWalletTransaction transaction;
        transaction.id = line.transaction_id;
        transaction.date = line.date;
        transaction.typeID = line.type_id;
        const auto type = typeInfo.constFind(line.type_id);
        transaction.typeName = type != typeInfo.cend() ? type->name : QStringLiteral("Unknown Item");
        transaction.quantity = line.quantity;
        transaction.unitPrice = line.unit_price;
        transaction.isBuy = line.is_buy;
        transaction.clientID = line.client_id;
        transaction.locationID = line.location_id;
        list.push_back(std::move(transaction));
    }
    std::stable_sort(list.begin(), list.end(), [](const records::EVEWalletTransaction &a, const records::EVEWalletTransaction &b) {
        return a.date > b.date;
    });
    storeDivision(corpWalletTransactions, id, division, std::move(list));
}

QCoro::Task<> AppState::loadCorpContractItems(records::EVECorporation corporation, ID contractID)
{
    if (isDemoMode.get() || contractItems.get().contains(contractID) || loadingContractItems.get().contains(contractID))
        co_return;
    const ContractMark mark(*this, loadingContractItems, contractID, &AppState::finishLoadingContractItems);
    const ID id = corporation.id;
    std::vector<esi::ESIContractItemRaw> raw;
    try {
        auto signing = directorAccessToken(*this, corporation.directorCharacterID);
        const std::optional<QString> token = co_await std::move(signing);
        if (!token)
            co_return;
        auto fetching = m_esi->fetchCorporationContractItems(id, contractID, *token);
        raw = co_await std::move(fetching);
    } catch (...) {
        co_return;
    }
    if (!isCorporationRegistered(id))
        co_return;
    std::vector<records::EVEContractItem> items = makeContractItems(raw, m_sde->tables().typeInfo());
    contractItems.mutate([&](PerID<std::vector<records::EVEContractItem>> &all) { all.insert(contractID, std::move(items)); });
}

QCoro::Task<> AppState::loadCorpContractBids(records::EVECorporation corporation, ID contractID)
{
    if (isDemoMode.get() || contractBids.get().contains(contractID) || loadingContractBids.get().contains(contractID))
        co_return;
    const ContractMark mark(*this, loadingContractBids, contractID, &AppState::finishLoadingContractBids);
    const ID id = corporation.id;
    std::vector<esi::ESIContractBidRaw> raw;
    NameTable names;
    try {
        auto signing = directorAccessToken(*this, corporation.directorCharacterID);
        const std::optional<QString> token = co_await std::move(signing);
        if (!token)
            co_return;
        auto fetching = m_esi->fetchCorporationContractBids(id, contractID, *token);
        raw = co_await std::move(fetching);
        QList<qint64> bidders;
        for (const esi::ESIContractBidRaw &bid : raw)
            if (bid.bidder_id > 0 && !bidders.contains(bid.bidder_id))
                bidders.append(bid.bidder_id);
        auto resolving = m_nameResolver->resolveNames(bidders);
        names = co_await std::move(resolving);
    } catch (...) {
        co_return;
    }
    if (!isCorporationRegistered(id))
        co_return;
    std::vector<records::EVEContractBid> bids = makeContractBids(std::move(raw), names);
    contractBids.mutate([&](PerID<std::vector<records::EVEContractBid>> &all) { all.insert(contractID, std::move(bids)); });
}

} // namespace app

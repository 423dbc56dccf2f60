#include "app/AppState.h"

#include <QCoreApplication>

#include "app/DemoData.h"
#include "common/AwaitAll.h"
#include "common/CancelToken.h"
#include "esi/ESIService.h"
#include "esi/EVEToken.h"
#include "esi/TokenStore.h"
#include "platform/Settings.h"
#include "staticdata/SDEService.h"

// Switching between the signed-in characters and the sample set. Entering replaces
// what AppState holds in memory only; leaving clears it, brings back what the disk
// holds and reloads the rest from the API.

namespace app {

namespace {

// Assigning an empty value notifies even when the collection was already empty:
// views that read it must look again after a switch.
template<typename T, common::ChangeTest Test>
void empty(common::Observed<T, Test> &property)
{
    property.mutate([](T &value) { value = T{}; });
}

bool hasContractDetails(const records::EVEContract &contract)
{
    return contract.type == QStringLiteral("item_exchange") || contract.type == QStringLiteral("auction");
}

// Every mark that keeps a second load of a kind from starting while one runs. A load
// of the old mode goes on to its end but stores nothing; its mark must not turn away
// the loads of the new mode meanwhile (nor show them as loading), and it leaves the
// mark alone when it ends (LoaderFrame's whileAlive).
void lowerModeLoadMarks(AppState &state)
{
    for (common::Observed<Flags> *flags :
         {&state.isLoadingInfo, &state.isLoadingSkills, &state.isLoadingWallet, &state.isLoadingTransactions,
          &state.isLoadingAssets, &state.isLoadingContracts, &state.isLoadingMarketOrders, &state.isLoadingMining,
          &state.isLoadingEvermarks, &state.isLoadingIndustry, &state.isLoadingPlanets, &state.isLoadingKillmails,
          &state.isZKillScanning, &state.isLoadingCorpWallet, &state.isLoadingCorpAssets, &state.isLoadingCorpContracts,
          &state.isLoadingCorpOrders, &state.isLoadingCorpIndustry})
        empty(*flags);
    for (common::Observed<IDSet> *keys : {&state.loadingContractItems, &state.loadingContractBids, &state.refreshingCorpInfo,
                                          &state.refreshingCharacterInfo})
        empty(*keys);
    empty(state.loadingCorpJournal);
    empty(state.loadingCorpTransactions);
    for (common::Observed<bool> *flag : {&state.isLoadingAssetPrices, &state.isLoadingMiningPrices, &state.isAddingCorp})
        flag->set(false);
}

} // namespace

void AppState::setDemoMode(bool on)
{
    ++m_modeEpoch;
    // A reload still running from an earlier exit must not bring real data into the
    // sample set, nor run twice after a quick off-on-off.
    m_rejoinCancel.cancel();
    m_rejoinCancel = common::CancelToken();
    // A killboard scan writes what it finds as it goes, and a promotion of killmails
    // asks for one batch after another: those of the old mode stop here.
    for (const common::CancelToken &token : std::as_const(m_zkillScans))
        token.cancel();
    m_zkillScans.clear();
    for (const common::CancelToken &token : pendingPromotions.get())
        token.cancel();
    lowerModeLoadMarks(*this);
    unfinishedRefreshWait.set(std::nullopt);

    isDemoMode.set(on);
    m_settings->setValue(QStringLiteral("demoMode"), on);
    // Every request to the API in flight is the old mode's: it ends now, and what
    // awaited it resumes at once, finds the mode switched and asks nothing more, so
    // that no list is walked by an old load beside the new one. Only once the new mode
    // is set: nothing that resumes may start work under the mode left.
    common::abortReplies(m_esi->network());
    if (on) {
        enterDemoMode();
        return;
    }
    exitDemoMode();
    std::vector<records::EVECharacter> list = characters.get();
    m_rejoinLoads = 1 + 2 * static_cast<int>(list.size());
    QCoro::connect(rejoin(std::move(list), m_rejoinCancel), this, [] {});
}

QCoro::Task<> AppState::rejoin(std::vector<records::EVECharacter> list, common::CancelToken cancel)
{
    // What the disk holds comes back first, so leaving while offline keeps every value
    // and the registered corporations; it comes in steps, the asset rows behind the
    // database's writes, so the window never waits for the disk. The loads below then
    // refresh it.
    auto restoring = loadSnapshotsInSteps();
    co_await std::move(restoring);
    if (cancel.isCancelled())
        co_return;
    deriveAssetMarketPrices();
    auto preparing = m_sde->prepare();
    co_await std::move(preparing);
    if (cancel.isCancelled())
        co_return;
    std::vector<QCoro::Task<>> loads;
    loads.push_back(loadMarketPrices());
    for (const records::EVECharacter &character : list) {
        loads.push_back(refreshCharacterInfo(character));
        loads.push_back(refreshCharacter(character));
    }
    auto loading = common::awaitAll(std::move(loads));
    co_await std::move(loading);
}

void AppState::enterDemoMode()
{
    const QDateTime now = this->now();
    const std::vector<records::EVECharacter> &sample = demo::demoCharacters(now);
    characters.set(sample);
    resetAllData();

    for (std::size_t position = 0; position < sample.size(); ++position) {
        const int i = static_cast<int>(position);
        const ID id = sample[position].id;
        skillsData.setAt(id, demo::demoSkills(i));
        skillQueue.setAt(id, demo::demoSkillQueue(now));
        charAttrs.setAt(id, demo::demoAttributes(now));
        charImplants.setAt(id, demo::demoImplants());
        charInfo.setAt(id, demo::demoCharacterInfo(i, now));
        charFatigue.setAt(id, records::EVECharacterFatigue{});
        walletJournal.setAt(id, demo::demoWalletJournal(now));
        walletJournalHasMore.setAt(id, false);
        walletTransactions.setAt(id, demo::demoWalletTransactions(now));
        walletTransactionsHasMore.setAt(id, false);
        assets.setAt(id, demo::demoAssets(i));
        contracts.setAt(id, demo::demoContracts(i, now));
        marketOrders.setAt(id, demo::demoMarketOrders(i, now));
        industryJobs.setAt(id, demo::demoIndustryJobs(i, now));
        planets.setAt(id, demo::demoColonies(i, now));
        miningLedger.setAt(id, demo::demoMiningLedger(now));
        killmails.setAt(id, demo::demoKillmails(i, now));
        evermarks.setAt(id, qint64{40 + 7 * i});
        dailyGoalProgress.setAt(id, DailyGoalProgress{3, 5});
    }

    for (const records::EVECharacter &character : sample) {
        for (const records::EVEContract &contract : contracts.of(character.id)) {
            if (!hasContractDetails(contract))
                continue;
            contractItems.setAt(contract.id, demo::demoContractItems());
            if (contract.type == QStringLiteral("auction"))
                contractBids.setAt(contract.id, demo::demoContractBids(now));
        }
    }

    for (const records::EVECharacter &character : sample) {
        PerID<records::EVEPlanetLayout> layouts;
        for (const records::EVEPlanetaryColony &colony : planets.of(character.id))
            layouts.insert(colony.id, demo::demoPlanetLayout(now));
        if (!layouts.isEmpty())
            planetLayouts.setAt(character.id, std::move(layouts));
    }

    const QHash<ID, double> &prices = demo::demoPrices();
    for (auto it = prices.cbegin(); it != prices.cend(); ++it) {
        assetMarketPrices.setAt(it.key(), it.value());
        miningMarketPrices.setAt(it.key(), it.value());
    }

    const demo::DemoCorporationData &corp = demo::demoCorporation(now);
    const ID corpID = corp.corporation.id;
    corporations.set({corp.corporation});
    corpHangarDivisionNames.setAt(corpID, corp.hangarDivisionNames);
    corpWalletDivisions.setAt(corpID, corp.walletDivisions);
    corpWalletJournal.setAt(corpID, corp.walletJournal);
    corpWalletTransactions.setAt(corpID, corp.walletTransactions);
    corpAssets.setAt(corpID, corp.assets);
    corpContracts.setAt(corpID, corp.contracts);
    corpMarketOrders.setAt(corpID, corp.marketOrders);
    corpIndustryJobs.setAt(corpID, corp.industryJobs);
    for (const records::EVEContract &contract : corp.contracts)
        if (hasContractDetails(contract))
            contractItems.setAt(contract.id, demo::demoContractItems());

    demoWealthHistory.set(demo::makeDemoWealthHistory(now));
}

void AppState::exitDemoMode()
{
    resetAllData();
    std::vector<records::EVECharacter> list;
    for (const esi::EVEToken &token : m_store->loadAll()) {
        records::EVECharacter character;
        character.id = token.characterID;
        character.name = token.characterName;
        list.push_back(std::move(character));
    }
    characters.set(std::move(list));
}

void AppState::resetAllData()
{
    empty(skillsData);
    empty(skillQueue);
    empty(charAttrs);
    empty(charImplants);
    empty(charInfo);
    empty(charFatigue);
    empty(walletJournal);
    empty(walletJournalHasMore);
    empty(walletTransactions);
    empty(walletTransactionsHasMore);
    empty(assets);
    empty(contracts);
    empty(contractItems);
    empty(contractBids);
    empty(marketOrders);
    empty(industryJobs);
    empty(planets);
    empty(planetLayouts);
    empty(killmails);
    empty(killmailStubs);
    empty(miningLedger);
    // All three price lists, as one: the restore on leaving brings the stored ones back
    // only while none is left in memory, and a price write stores both lists at once.
    empty(rawMarketPrices);
    empty(miningMarketPrices);
    empty(assetMarketPrices);
    empty(evermarks);
    empty(dailyGoalProgress);
    empty(corporations);
    empty(corpWalletDivisions);
    empty(corpWalletJournal);
    empty(corpWalletTransactions);
    empty(corpHangarDivisionNames);
    empty(corpAssets);
    empty(corpContracts);
    empty(corpMarketOrders);
    empty(corpIndustryJobs);
    empty(demoWealthHistory);
}

} // namespace app

#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <QCoro/QCoroTask>

#include "records/AssetRecords.h"
#include "records/CharacterRecords.h"
#include "records/ContractDetailRecords.h"
#include "records/ContractRecords.h"
#include "records/IndustryRecords.h"
#include "records/KillmailRecords.h"
#include "records/MarketOrderRecords.h"
#include "records/MiningRecords.h"
#include "records/PlanetaryRecords.h"
#include "records/WealthRecords.h"
#include "common/AsyncSemaphore.h"
#include "common/CancelToken.h"
#include "common/Observed.h"
#include "common/SingleFlight.h"
#include "records/SkillRecords.h"
#include "platform/BrowserSignIn.h"

class QTimer;

namespace platform {
class Clock;
class KeychainBackend;
class Settings;
} // namespace platform

namespace esi {
struct EVEToken;
class ESIService;
class EVESSOService;
class TokenStore;
} // namespace esi

namespace storage {
class NameResolver;
class PersistentStore;
class SnapshotStore;
class TypeIconCache;
} // namespace storage

namespace staticdata {
class SDEService;
class FuzzworkService;
} // namespace staticdata

namespace planning {
class PlansStore;
} // namespace planning

namespace syncing {
class ZKillService;
} // namespace syncing

namespace app {

using ID = qint64;
template<typename T>
using PerID = QHash<ID, T>;
using Flags = QHash<ID, bool>;
using IDSet = QSet<ID>;

struct DailyGoalProgress
{
    qint64 completed = 0;
    qint64 elapsed = 0;
};

// How a corporation record refresh ended: the failure of a sign-in or request, or
// nothing for a refresh that stored a record or stopped because there was none to store,
// with why there was none.
struct CorporationRecordOutcome
{
    enum class NoRecord {
        None,             // a record was stored, or the refresh stopped for another reason
                          // (the member removed meanwhile, say)
        NoRolesScope,     // the sign-in does not let the roles be read
        NoCorporation,    // neither the game nor the stored record names the member's corporation
        NpcCorporation,   // a game-run corporation: nothing of it can be read
        NoRole,           // a member holding no corporation role who is not the chief executive
    };
    std::exception_ptr error;
    NoRecord noRecord = NoRecord::None;
    // The corporation's name, when it was read.
    QString corporationName;
};

struct PromotionProgress
{
    qint64 done = 0;
    qint64 total = 0;
};

// What the application needs from the machine it runs on, passed in so tests can
// use an in-memory keyring, a browser stand-in and a clock they control.
struct AppEnvironment
{
    std::shared_ptr<const platform::Clock> clock;
    std::unique_ptr<platform::KeychainBackend> keychain;
    platform::UrlOpener openUrl;
    // The keychain service under which sign-ins are stored.
    QString keychainService = QStringLiteral("app.quillmere.tokens");
};

// The one observable object of the application: it owns every service and all loaded
// data. Each data member is an observed property (common::Observed) with the change
// test its type calls for; views read them inside an observation scope and are
// redrawn when what they read changes. Operations are short orchestrations over the
// services and stores; the data kinds' own logic lives in sync/, storage/ and
// planning/. Main thread only.
class AppState final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppState)

    template<typename T, common::ChangeTest Test = common::ChangeTest::Skip>
    using Observed = common::Observed<T, Test>;
    static constexpr auto Ids = common::ChangeTest::Ids;
    static constexpr auto None = common::ChangeTest::None;

public:
    explicit AppState(AppEnvironment environment, QObject *parent = nullptr);
    ~AppState() override;

    // --- services and constants (plain members: reading them registers nothing)
    [[nodiscard]] staticdata::SDEService &sde() const { return *m_sde; }
    [[nodiscard]] storage::TypeIconCache &typeIconCache() const { return *m_typeIconCache; }
    [[nodiscard]] planning::PlansStore &plansStore() const { return *m_plansStore; }
    [[nodiscard]] esi::EVESSOService &ssoService() const { return *m_ssoService; }
    [[nodiscard]] esi::ESIService &esi() const { return *m_esi; }
    [[nodiscard]] syncing::ZKillService &zkill() const { return *m_zkill; }
    [[nodiscard]] staticdata::FuzzworkService &fuzzwork() const { return *m_fuzzwork; }
    [[nodiscard]] esi::TokenStore &store() const { return *m_store; }
    [[nodiscard]] storage::PersistentStore &persistentStore() const { return *m_persistentStore; }
    [[nodiscard]] storage::SnapshotStore &snapshots() const { return *m_snapshots; }
    [[nodiscard]] storage::NameResolver &nameResolver() const { return *m_nameResolver; }
    [[nodiscard]] platform::BrowserSignIn &browserSignIn() const { return *m_browser; }
    [[nodiscard]] const platform::Clock &clock() const { return *m_clock; }

    static constexpr double manualCooldown = 60; // seconds
    static constexpr qint64 esiFailureThreshold = 4;

    // --- observed state, in the order the rest of the application knows it
    Observed<std::vector<records::EVECharacter>, Ids> characters;
    Observed<bool> isAddingCharacter{false};
    Observed<IDSet> refreshingCharacterInfo;
    Observed<bool> isDemoMode{false};
    Observed<PerID<records::EVESkillsData>, None> skillsData;
    Observed<PerID<std::vector<records::EVESkillQueueItem>>, None> skillQueue;
    Observed<PerID<records::EVECharacterAttributes>, None> charAttrs;
    Observed<PerID<std::vector<ID>>> charImplants;
    Observed<Flags> isLoadingSkills;
    Observed<PerID<records::EVECharacterInfo>, None> charInfo;
    Observed<PerID<records::EVECharacterFatigue>, None> charFatigue;
    Observed<Flags> isLoadingInfo;
    Observed<PerID<std::vector<records::EVEWalletJournalEntry>>, None> walletJournal;
    Observed<Flags> isLoadingWallet;
    Observed<Flags> isLoadingMoreWallet;
    Observed<Flags> walletJournalHasMore;
    Observed<PerID<std::vector<records::EVEWalletTransaction>>, None> walletTransactions;
    Observed<Flags> isLoadingTransactions;
    Observed<Flags> isLoadingMoreTransactions;
    Observed<Flags> walletTransactionsHasMore;
    Observed<PerID<std::vector<records::EVEAsset>>, None> assets;
    Observed<std::vector<records::WealthPoint>, None> demoWealthHistory;
    Observed<Flags> isLoadingAssets;
    Observed<PerID<std::vector<records::EVEContract>>, None> contracts;
    Observed<Flags> isLoadingContracts;
    Observed<PerID<std::vector<records::EVEContractItem>>> contractItems;
    Observed<PerID<std::vector<records::EVEContractBid>>> contractBids;
    Observed<IDSet> loadingContractItems;
    Observed<IDSet> loadingContractBids;
    Observed<PerID<std::vector<records::EVEMarketOrder>>, None> marketOrders;
    Observed<Flags> isLoadingMarketOrders;
    Observed<PerID<std::vector<records::EVEIndustryJob>>, None> industryJobs;
    Observed<Flags> isLoadingIndustry;
    Observed<PerID<std::vector<records::EVEPlanetaryColony>>, None> planets;
    Observed<Flags> isLoadingPlanets;
    Observed<PerID<PerID<records::EVEPlanetLayout>>, None> planetLayouts;
    Observed<PerID<std::vector<records::EVEKillmail>>, None> killmails;
    Observed<PerID<std::vector<records::EVEKillmailStub>>, None> killmailStubs;
    Observed<Flags> isLoadingKillmails;
    Observed<Flags> isZKillScanning;
    Observed<PerID<PromotionProgress>, None> historicalPromotionProgress;
    // Handles compare by identity: a running promotion is cancelled through its token.
    Observed<PerID<common::CancelToken>> pendingPromotions;
    Observed<IDSet> repairedKillmailChars;
    Observed<PerID<std::vector<records::EVEMiningEntry>>, None> miningLedger;
    Observed<Flags> isLoadingMining;
    Observed<QHash<ID, double>> miningMarketPrices;
    Observed<bool> isLoadingMiningPrices{false};
    Observed<QHash<ID, qint64>> evermarks;
    Observed<PerID<DailyGoalProgress>, None> dailyGoalProgress;
    Observed<Flags> isLoadingEvermarks;
    Observed<QHash<ID, double>> rawMarketPrices;
    Observed<QHash<ID, double>> assetMarketPrices;
    Observed<bool> isLoadingAssetPrices{false};
    Observed<QHash<ID, QDateTime>> lastManualRefresh;
    // While the game's API asks to wait, the throttle refuses every request: a refresh
    // asked for meanwhile ("Refresh All", a tab's or a sidebar row's) waits with it
    // instead of sending nothing, and runs at this moment. Absent when no refresh waits.
    Observed<std::optional<QDateTime>> refreshHeldUntil;
    // What waits (isRefreshAllHeld, isRefreshHeld).
    Observed<QSet<QString>> heldRefreshes;
    // A "Refresh All" runs again once after the API's wait; when that run meets a wait
    // again it ends unfinished rather than refresh for ever: the end of that wait, until
    // the next "Refresh All" runs. Absent otherwise.
    Observed<std::optional<QDateTime>> unfinishedRefreshWait;
    Observed<std::vector<records::EVECorporation>, Ids> corporations;
    Observed<bool> isAddingCorp{false};
    Observed<IDSet> refreshingCorpInfo;
    Observed<PerID<std::vector<records::EVECorpWalletDivision>>> corpWalletDivisions;
    Observed<Flags> isLoadingCorpWallet;
    Observed<PerID<QHash<qint64, std::vector<records::EVEWalletJournalEntry>>>, None> corpWalletJournal;
    Observed<PerID<QHash<qint64, std::vector<records::EVEWalletTransaction>>>, None> corpWalletTransactions;
    Observed<QSet<QString>> loadingCorpJournal;
    Observed<QSet<QString>> loadingCorpTransactions;
    Observed<PerID<QHash<qint64, QString>>> corpHangarDivisionNames;
    Observed<PerID<std::vector<records::EVEAsset>>, None> corpAssets;
    Observed<Flags> isLoadingCorpAssets;
    Observed<PerID<std::vector<records::EVEContract>>, None> corpContracts;
    Observed<Flags> isLoadingCorpContracts;
    Observed<PerID<std::vector<records::EVEMarketOrder>>, None> corpMarketOrders;
    Observed<Flags> isLoadingCorpOrders;
    Observed<PerID<std::vector<records::EVEIndustryJob>>, None> corpIndustryJobs;
    Observed<Flags> isLoadingCorpIndustry;
    Observed<std::optional<QString>> errorMessage;
    // What a server or the system said, shown under the alert's details.
    Observed<std::optional<QString>> errorDetail;
    Observed<bool> showError{false};
    Observed<QHash<ID, QString>> characterErrors;
    Observed<QHash<ID, qint64>> characterFailureCounts;
    Observed<IDSet> revokedCharacterIDs;

    // --- corporations in the global views (stored in the settings on every write)
    [[nodiscard]] bool includeCorpsInGlobalStats() const { return m_includeCorpsInGlobalStats.get(); }
    void setIncludeCorpsInGlobalStats(bool include);
    [[nodiscard]] const IDSet &includedGlobalCorpIDs() const { return m_includedGlobalCorpIDs.get(); }
    void setIncludedGlobalCorpIDs(IDSet ids);
    void setCorporationIncluded(ID corporationID, bool included);
    [[nodiscard]] std::vector<records::EVECorporation> includedGlobalCorporations() const;

    // --- application-wide alert
    void showAlert(const QString &message, const QString &detail = QString());

    // --- refresh orchestration
    [[nodiscard]] bool canManualRefresh(const records::EVECharacter &character) const;
    [[nodiscard]] qint64 manualRefreshSecondsRemaining(const records::EVECharacter &character) const;
    void recordManualRefresh(const records::EVECharacter &character);
    [[nodiscard]] bool canRefreshAny() const;
    [[nodiscard]] bool isCharacterBusy(ID characterID) const;
    [[nodiscard]] bool shouldAutoRefresh(qint64 intervalMinutes) const;
    QCoro::Task<> refreshCharacter(records::EVECharacter character);
    QCoro::Task<> refreshEverything();
    QCoro::Task<> refreshAll();
    using CharacterLoad = std::function<QCoro::Task<>(AppState &, records::EVECharacter)>;
    // One part of one character's data, named by what, refreshed on request: while the
    // API's wait lasts it is held (once, however often asked) and runs when the wait
    // ends; else it runs now. A manual one starts the cooldown when it is sent.
    void requestRefresh(const records::EVECharacter &character, const QString &what, CharacterLoad load, bool manual);
    [[nodiscard]] bool isRefreshHeld(ID characterID, const QString &what) const;
    [[nodiscard]] bool isRefreshAllHeld() const;

    // --- error policy and public information
    void handleError(std::exception_ptr error, ID characterID);
    void clearError(ID characterID);
    QCoro::Task<> refreshCharacterInfo(records::EVECharacter character);
    QCoro::Task<> refreshAllCharacterInfo();

    // --- characters
    QCoro::Task<> addCharacter();
    void removeCharacter(const records::EVECharacter &character);

    // --- snapshot restore at start-up; true when anything at all was restored
    bool loadSnapshots();
    // The same restore in the same order, returning to the event loop before each
    // character and before the shared snapshots, so the window paints and answers
    // meanwhile. A character removed, or demo mode entered, while it waits is not
    // restored; an entry a load stored while it waited is newer and stays.
    QCoro::Task<bool> loadSnapshotsInSteps();

    // A removal bumps the owner's generation; a load that started before it compares
    // the generation after its last wait and drops its result, so a removed
    // character's data does not come back through a load that was already running.
    [[nodiscard]] quint64 ownerGeneration(ID ownerID) const { return m_generations.value(ownerID); }
    [[nodiscard]] bool isOwnerCurrent(ID ownerID, quint64 generation) const
    {
        return m_generations.value(ownerID) == generation;
    }

    // --- loaders of the character synchronisation (each never fails)
    QCoro::Task<> loadInfo(records::EVECharacter character);
    QCoro::Task<> loadSkills(records::EVECharacter character);
    QCoro::Task<> loadWalletJournal(records::EVECharacter character);
    QCoro::Task<> loadWalletTransactions(records::EVECharacter character);
    QCoro::Task<> loadAssets(records::EVECharacter character);
    QCoro::Task<> loadContracts(records::EVECharacter character);
    QCoro::Task<> loadMarketOrders(records::EVECharacter character);
    QCoro::Task<> loadMiningLedger(records::EVECharacter character);
    QCoro::Task<> loadEvermarks(records::EVECharacter character);
    QCoro::Task<> loadIndustryJobs(records::EVECharacter character);
    QCoro::Task<> loadPlanets(records::EVECharacter character);
    QCoro::Task<> loadKillmails(records::EVECharacter character);
    QCoro::Task<> loadMarketPrices();
    void applyCustomCapitalPrices();

    // --- wallet paging and naming for the character loaders (sync/)
    // The next 50 stored rows after those shown; no network, never reports an error.
    QCoro::Task<> loadMoreWalletJournal(records::EVECharacter character);
    QCoro::Task<> loadMoreWalletTransactions(records::EVECharacter character);
    // The system's region from the static data alone; "Unknown Region" when either
    // the system or its region is missing there.
    [[nodiscard]] QString regionName(ID solarSystemID) const;

    // --- prices and contract details
    // For callers that value with the market prices: starts the market-price load, or
    // joins the one running, and returns once it has ended. loadMarketPrices() itself
    // returns at once while a load runs, so a second start is never queued.
    QCoro::Task<> ensureMarketPrices();
    // Prices the given types that have no mining price yet; returns at once while a
    // mining-price load runs.
    QCoro::Task<> loadMiningPrices(QSet<ID> typeIDs);
    // On demand, at most once per contract and run; they report nothing.
    QCoro::Task<> loadContractItems(records::EVECharacter character, ID contractID);
    QCoro::Task<> loadContractBids(records::EVECharacter character, ID contractID);

    // --- killmails: build and merge, the killboard scan and the stub promotion
    // The character's stored killmails, decoded off the main thread with their type
    // names refreshed from the current static data; nothing when the read failed.
    QCoro::Task<std::optional<std::vector<records::EVEKillmail>>> loadStoredKillmails(ID characterID);
    // Replaces killmails of the same IDs, adds the rest, newest kill first; an empty
    // list changes nothing.
    void mergeKillmails(std::vector<records::EVEKillmail> fresh, ID characterID);
    // Starts the background promotion of the character's stubs unless one runs.
    void startStubPromotion(const records::EVECharacter &character);
    QCoro::Task<> scanZKillboardIfNeeded(records::EVECharacter character);
    QCoro::Task<> runZKillboardScan(records::EVECharacter character);
    // `cancel` ends the run between batches; the task that owns the run passes it.
    QCoro::Task<> promoteHistoricalStubs(records::EVECharacter character, common::CancelToken cancel = {});
    // The number of killmails stored; a cancelled batch stores nothing.
    QCoro::Task<qint64> promoteStubBatch(std::vector<records::EVEKillmailStub> stubs, records::EVECharacter character,
                                         common::CancelToken cancel = {});
    QCoro::Task<std::optional<records::EVEKillmail>> promoteStub(records::EVEKillmailStub stub, records::EVECharacter character);
    // Killmail detail requests in flight at once, across loads and promotions: the
    // API's throttle refuses bursts, and a refused detail is only retried later.
    common::AsyncSemaphore killmailFetchSlots{8};
    // The pause between two later promotion batches (tests shorten it).
    std::chrono::milliseconds promotionPause{1000};
    // Promotion runs not yet ended, cancelled ones included: a run cut short ends
    // without a trace, and tests wait for that end before looking at what it left.
    int promotionRuns = 0;

    // --- corporations
    // Looks at every signed-in character that may read its roles, one after another.
    QCoro::Task<> discoverCorporations();
    // Reads the character's corporation, roles and public record and stores the record.
    // A game-run corporation, a member without roles or a sign-in without the roles
    // scope store nothing and return no error; a failed sign-in or request comes back
    // as its error (never thrown) and stores nothing either.
    QCoro::Task<CorporationRecordOutcome> refreshCorporationRecord(records::EVECharacter character, esi::EVEToken token);
    // Keeps the better-informed record of a corporation, orders the list by name and
    // writes the corporations snapshot.
    void upsertCorporation(records::EVECorporation record);
    // The five data kinds at once; the sidebar marks the corporation busy meanwhile.
    QCoro::Task<> refreshCorporationData(records::EVECorporation corporation);
    // The record first (when its director can still sign in), then the data.
    QCoro::Task<> refreshCorporation(records::EVECorporation corporation);
    [[nodiscard]] bool isCorporationBusy(ID corporationID) const;
    [[nodiscard]] bool isCorporationRegistered(ID corporationID) const;
    QCoro::Task<> addCorporation();

    // --- corporation loaders, read with the director's sign-in; errors are the director's
    QCoro::Task<> loadCorpWallet(records::EVECorporation corporation);
    // A division's journal and transactions: once per run, and silent on failure.
    QCoro::Task<> loadCorpWalletJournal(records::EVECorporation corporation, qint64 division);
    QCoro::Task<> loadCorpWalletTransactions(records::EVECorporation corporation, qint64 division);
    QCoro::Task<> loadCorpAssets(records::EVECorporation corporation);
    QCoro::Task<> loadCorpContracts(records::EVECorporation corporation);
    QCoro::Task<> loadCorpContractItems(records::EVECorporation corporation, ID contractID);
    QCoro::Task<> loadCorpContractBids(records::EVECorporation corporation, ID contractID);
    QCoro::Task<> loadCorpIndustry(records::EVECorporation corporation);
    QCoro::Task<> loadCorpMarketOrders(records::EVECorporation corporation);
    // The key of a division's journal or transaction load: "<corporation>-<division>".
    [[nodiscard]] static QString corpDivisionKey(ID corporationID, qint64 division);

    // --- wealth history and demo mode
    // Ends once the day's row is stored (the database writes on its own thread).
    QCoro::Task<> recordWealthSnapshot();
    // Oldest day first; in demo mode the generated history, from the range's exact start.
    [[nodiscard]] std::vector<records::WealthPoint> wealthHistory(records::TrackerRange range) const;
    // Counts stored snapshots, so a view of the stored history redraws after one.
    Observed<quint64> wealthHistoryVersion{0};
    // Switches the mode and stores it; leaving starts the reload of the real data.
    void setDemoMode(bool on);
    void enterDemoMode();
    void exitDemoMode();
    // Empties every per-character and per-corporation collection, each as a change.
    void resetAllData();
    // Bumped by every switch of the mode. A load notes it when it starts and, after
    // each wait, stores nothing unless the mode is still the one it started in and is
    // not demo mode: sample data must not mix with real results, nor reach the disk.
    [[nodiscard]] quint64 modeEpoch() const { return m_modeEpoch; }
    [[nodiscard]] bool isModeCurrent(quint64 epoch) const { return epoch == m_modeEpoch && !isDemoMode.get(); }
    // The number of loads the last reload after leaving runs together: the prices,
    // then two per character.
    [[nodiscard]] int rejoinLoadCount() const { return m_rejoinLoads; }

    // Asks for the editor window of a plan; the window manager opens it or brings the
    // open one forward.
    void openPlanEditor(const QUuid &planID) { emit planEditorRequested(planID); }

signals:
    void planEditorRequested(const QUuid &planID);

private:
    // One character's snapshot files; its asset rows; the prices and the
    // corporations. `keepPresent` leaves entries that are there already.
    bool restoreCharacterSnapshots(ID id, bool keepPresent);
    bool restoreStoredAssets(ID id, bool keepPresent);
    bool restoreSharedSnapshots(bool keepPresent);
    void pruneTokens();
    void rebuildCharacterList();
    void storeIncludedGlobalCorpIDs(const IDSet &ids);
    QCoro::Task<> refreshInBatches(std::vector<records::EVECharacter> list);
    // "Refresh All" of the characters chosen: held while the API's wait lasts, else
    // stamped and run; characters whose loads the wait refused meanwhile are held for
    // one rerun (none after a rerun).
    QCoro::Task<> refreshChosen(std::vector<records::EVECharacter> selected, bool rerun);
    void holdRefresh(const std::vector<records::EVECharacter> &chosen, const QDateTime &until, bool rerun);
    void runHeldRefresh();
    // Looks again when the API's wait ends, and says until when refreshes wait.
    void waitForApi(const QDateTime &until);
    // Forgets the wait once nothing is held any more.
    void settleHeldRefreshes();
    // A single refresh (requestRefresh) that waits for the API; a rerun is one whose
    // loads the wait refused while it ran.
    struct HeldLoad
    {
        ID characterID = 0;
        QString what;
        bool manual = false;
        CharacterLoad load;
        bool rerun = false;
    };
    void holdLoad(HeldLoad held, const QDateTime &until);
    // Sends a single refresh; when the API's wait refused a load of the character
    // meanwhile, it is held for one rerun (none after a rerun).
    QCoro::Task<> sendRefresh(records::EVECharacter character, QString what, bool manual, CharacterLoad load, bool rerun);
    QCoro::Task<> refreshOneOfBatch(records::EVECharacter character);
    [[nodiscard]] QDateTime now() const;
    // The sign-in of a character to add (with the corporation scopes for a
    // registration): keeps the token, lists the character and loads its skills, info
    // and loyalty points. Nothing when it failed (shown in the alert unless the user
    // cancelled) or demo mode was entered meanwhile.
    QCoro::Task<std::optional<records::EVECharacter>> signInCharacter(bool includeCorpScopes);
    // Seconds since the character's last manual refresh, on the monotonic clock, so a
    // wall clock set back cannot stretch the cooldown.
    [[nodiscard]] double manualRefreshSecondsElapsed(ID characterID) const;
    // The name resolver as the API client's name lookup.
    [[nodiscard]] std::function<QCoro::Task<QHash<qint64, QString>>(QList<qint64>)> nameLookup() const;

    std::shared_ptr<const platform::Clock> m_clock;
    std::unique_ptr<platform::Settings> m_settings;
    std::unique_ptr<platform::KeychainBackend> m_keychain;
    std::unique_ptr<staticdata::SDEService> m_sde;
    std::unique_ptr<storage::TypeIconCache> m_typeIconCache;
    std::unique_ptr<planning::PlansStore> m_plansStore;
    std::unique_ptr<platform::BrowserSignIn> m_browser;
    std::unique_ptr<esi::EVESSOService> m_ssoService;
    std::unique_ptr<esi::ESIService> m_esi;
    std::unique_ptr<syncing::ZKillService> m_zkill;
    std::unique_ptr<staticdata::FuzzworkService> m_fuzzwork;
    std::unique_ptr<esi::TokenStore> m_store;
    std::unique_ptr<storage::PersistentStore> m_persistentStore;
    std::unique_ptr<storage::SnapshotStore> m_snapshots;
    std::unique_ptr<storage::NameResolver> m_nameResolver;

    Observed<bool> m_includeCorpsInGlobalStats{false};
    Observed<IDSet> m_includedGlobalCorpIDs;

    QHash<ID, quint64> m_generations;
    // Cancels a character's killboard scan when it is removed (KillboardScan.cpp).
    QHash<ID, common::CancelToken> m_zkillScans;
    // Monotonic time of each character's last manual refresh.
    QHash<ID, qint64> m_manualRefreshMarks;
    // The characters of the "Refresh All" that waits for the API (refreshHeldUntil),
    // and the timer that runs it when the wait ends.
    IDSet m_heldRefresh;
    bool m_heldIsRerun = false;
    QTimer *m_heldRefreshTimer = nullptr;
    // The single refreshes that wait for the API, in the order asked.
    std::vector<HeldLoad> m_heldLoads;
    // Characters with a load refused by the API's wait since their last "Refresh All".
    IDSet m_refusedByWait;
    // How many loads of each character the API's wait refused, ever.
    QHash<ID, quint64> m_waitRefusals;

    // Demo mode switching (AppStateDemo.cpp).
    QCoro::Task<> rejoin(std::vector<records::EVECharacter> list, common::CancelToken cancel);
    // The valuation prices from the raw ones with the user's capital-hull prices; no
    // snapshot is written.
    void deriveAssetMarketPrices();
    // Writes the "prices" snapshot, except in demo mode and while a restore has the
    // stored prices still to bring back (m_restoringPricesIn).
    void storePrices();
    quint64 m_modeEpoch = 0;
    // The mode in which a restore in steps has yet to put the stored prices back.
    std::optional<quint64> m_restoringPricesIn;
    common::CancelToken m_rejoinCancel;
    int m_rejoinLoads = 0;

    // The market-price load in flight, which ensureMarketPrices() joins; keyed by the
    // mode, as one of an earlier mode stores nothing.
    QCoro::Task<> runMarketPriceLoad();
    common::SingleFlight<quint64, void> m_marketPriceLoad;
    int m_runningSignIns = 0;
};

} // namespace app

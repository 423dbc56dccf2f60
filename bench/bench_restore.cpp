// Start-up restore of a heavy user: 20 characters, each with 20,000 assets and 5,000
// journal lines in the database and every snapshot kind on disk. Times constructing a
// fresh AppState and restoring it (loadSnapshots), and the same followed by the
// database reads the loaders put in place before their first request (journal and
// transaction first pages, contracts, mining ledger, killmails and stubs).
// Target: a full restore under 1.5 s.
//
// Also the launch as the user sees it (BM_StartupPaint): the entry's own sequence
// (AppState, the window manager, the main window) over the same installation, timed
// from launch to the first paint of the sidebar's list, and the longest stretch the
// GUI thread then goes without returning to the event loop until every character's
// assets are back. Target: the first paint within 1 s.
//
// And leaving demo mode with a 100,000-item corporation registered (BM_LeaveDemoMode):
// the longest stretch the GUI thread goes without returning to the event loop while
// the stored data comes back. Target: under 50 ms. Run from a Release build:
//
//   bash scripts/build Release build/release bench_restore && QT_QPA_PLATFORM=offscreen build/release/bench/bench_restore
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QListView>
#include <QMainWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTimer>

#include <benchmark/benchmark.h>

#include "BenchHome.h"
#include "StallWatch.h"
#include "app/AppState.h"
#include "records/SnapshotRecords.h"
#include "esi/EVESSOService.h"
#include "esi/EVEToken.h"
#include "platform/Clock.h"
#include "platform/MemoryKeychain.h"
#include "platform/Settings.h"
#include "storage/PersistentStore.h"
#include "storage/SnapshotStore.h"
#include "views/shell/SidebarListView.h"
#include "views/shell/WindowManager.h"

namespace {

constexpr int Characters = 20;
constexpr int AssetsEach = 20000;
constexpr int JournalEach = 5000;
constexpr int TransactionsEach = 500;
constexpr int OrdersEach = 200;
constexpr int ContractsEach = 100;
constexpr int JobsEach = 50;
constexpr int ColoniesEach = 6;
constexpr int MiningEach = 300;
constexpr int KillmailsEach = 300;
constexpr int StubsEach = 60;
constexpr qint64 FirstCharacter = 2112000001;
const QString KeychainService = QStringLiteral("bench.quillmere.tokens");

const QDateTime Now(QDate(2026, 5, 1), QTime(12, 0), QTimeZone::utc());

// On Linux getrusage reports ru_maxrss in kibibytes, and it is a high-water mark for this process
// alone, so it never falls between iterations and leaves out the forked writer in main.
long peakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The same typeID always yields the same display string, so records built separately agree on
// names.
QString typeName(qint64 typeID)
{
    return QStringLiteral("Type %1").arg(typeID);
}

// `count` items numbered from `base`: every 50th a ship in a station hangar, the rest
// in its cargo.
std::vector<records::EVEAsset> assetsFrom(qint64 base, int count)
{
    std::vector<records::EVEAsset> out;
    out.reserve(count);
    // Items come in groups of 50: n % 50 == 0 is a singleton ship in a hangar, and the next 49
    // point at it through parentItemID = base + n - n % 50. For example, n = 123 gets the parent
    // base + 100.
    for (int n = 0; n < count; ++n) {
        records::EVEAsset asset;
        asset.id = base + n;
        // Type IDs cycle through 900 values, 34..933, which is the exact range writeInstallation
        // prices, so every generated asset has a price.
        asset.typeID = 34 + n % 900;
        asset.typeName = typeName(asset.typeID);
        asset.quantity = 1 + n % 5000;
        asset.locationName = QStringLiteral("Jita IV - Moon 4 - Caldari Navy Assembly Plant");
        asset.regionName = QStringLiteral("The Forge");
        asset.locationFlag = n % 50 == 0 ? QStringLiteral("Hangar") : QStringLiteral("Cargo");
        asset.locationType = n % 50 == 0 ? QStringLiteral("station") : QStringLiteral("item");
        asset.isSingleton = n % 50 == 0;
        if (n % 50 != 0)
            asset.parentItemID = base + n - n % 50;
        if (n % 50 == 0)
            asset.customName = QStringLiteral("Ship %1").arg(n / 50);
        // Every 97th item is flagged, independently of the groups of 50, so both ships (n = 0) and
        // cargo (n = 97) carry the flag.
        if (n % 97 == 0)
            asset.isBlueprintCopy = true;
        out.push_back(std::move(asset));
    }
    return out;
}

std::vector<records::EVEAsset> assetsOf(qint64 id)
{
    // Each character gets a block of 100,000 IDs above 10^12 and uses 20,000 of them. The second
    // character starts at 1,000,000,100,000. All 20 blocks end below the corporation's base of
    // 3×10^12.
    return assetsFrom(1000000000000 + (id - FirstCharacter) * 100000, AssetsEach);
}

std::vector<records::EVEWalletJournalEntry> journalOf(qint64 id)
{
    std::vector<records::EVEWalletJournalEntry> out;
    out.reserve(JournalEach);
    for (int n = 0; n < JournalEach; ++n) {
        records::EVEWalletJournalEntry entry;
        // IDs step by 1,000,000 per character, and each line is 10 minutes older than the one
        // before. 5,000 lines therefore span 3,000,000 s, about 34.7 days back from Now.
        entry.id = 20000000000 + (id - FirstCharacter) * 1000000 + n;
        entry.date = Now.addSecs(-qint64(n) * 600);
        entry.refType = n % 7 == 0 ? QStringLiteral("daily_goal_payouts") : QStringLiteral("bounty_prizes");
        entry.amount = 1000.0 + n;
        entry.balance = 1e9 + n;
        entry.description = QStringLiteral("Line %1").arg(n);
        entry.firstPartyID = 1000125;
        entry.secondPartyID = id;
        out.push_back(std::move(entry));
    }
    return out;
}

// Depends only on n, so every character's snapshot holds identical orders with the same IDs.
records::EVEMarketOrder orderOf(int n)
{
    records::EVEMarketOrder order;
    order.id = 6500000000 + n;
    order.typeID = 34 + n;
    order.typeName = typeName(order.typeID);
    order.locationID = 60003760;
    order.locationName = QStringLiteral("Jita IV - Moon 4 - Caldari Navy Assembly Plant");
    order.regionName = QStringLiteral("The Forge");
    order.volumeTotal = 1000;
    order.volumeRemain = 500;
    order.price = 5.5 + n;
    order.isBuyOrder = n % 3 == 0;
    order.state = QStringLiteral("active");
    // Unary minus binds tighter than %, so this is (-n) % 30, which is 0..-29 in C++. Issue dates
    // therefore fall within the 30 days before Now.
    order.issued = Now.addDays(-n % 30);
    order.duration = 90;
    order.range = QStringLiteral("station");
    return order;
}

// Depends only on n, like orderOf. Each job starts a day before Now and ends a day after, matching
// its 172,800 s duration.
records::EVEIndustryJob jobOf(int n)
{
    records::EVEIndustryJob job;
    job.id = 500000000 + n;
    job.activityID = 1;
    job.blueprintTypeID = 688;
    job.blueprintTypeName = typeName(688);
    job.productTypeID = 587;
    job.productTypeName = typeName(587);
    job.facilityID = 60003760;
    job.stationID = 60003760;
    job.locationName = QStringLiteral("Jita IV - Moon 4 - Caldari Navy Assembly Plant");
    job.runs = 10;
    job.cost = 12345.0;
    job.startDate = Now.addDays(-1);
    job.endDate = Now.addDays(1);
    job.duration = 172800;
    job.status = QStringLiteral("active");
    return job;
}

// Six colonies with eight pins each. Each pin holds 3,000 units, so storedItemCount ends at 24,000
// per colony.
records::PlanetsSnapshot planetsOf()
{
    records::PlanetsSnapshot snapshot;
    for (int n = 0; n < ColoniesEach; ++n) {
        records::EVEPlanetaryColony colony;
        colony.id = 40009077 + n;
        colony.solarSystemID = 30000142;
        colony.systemName = QStringLiteral("Jita");
        colony.planetName = QStringLiteral("Jita %1").arg(n + 1);
        colony.planetType = QStringLiteral("barren");
        colony.upgradeLevel = 4;
        colony.pinCount = 8;
        colony.lastUpdate = Now.addSecs(-3600);
        records::EVEPlanetLayout layout;
        for (int p = 0; p < 8; ++p) {
            records::EVEPlanetPin pin;
            pin.id = 1020000000000 + n * 100 + p;
            pin.typeID = 2254 + p;
            pin.typeName = typeName(pin.typeID);
            pin.latitude = 1.0 + p;
            pin.longitude = 2.0 + p;
            pin.contents.push_back({2268, typeName(2268), 3000, 0.38});
            colony.storedItemCount += 3000;
            layout.pins.push_back(std::move(pin));
            // Every link starts at the colony's pin 0 (ID base + n*100), so the layout is a star;
            // p = 0 links pin 0 to itself.
            layout.links.push_back({1020000000000 + n * 100, 1020000000000 + n * 100 + p, 1});
        }
        for (int r = 0; r < 5; ++r)
            layout.routes.push_back({r + 1, 1020000000000 + n * 100 + r, 1020000000000 + n * 100 + 7, 2268, typeName(2268), 3000, {}});
        snapshot.layouts.emplace(colony.id, std::move(layout));
        snapshot.colonies.push_back(std::move(colony));
    }
    return snapshot;
}

records::EVEKillmail killmailOf(qint64 id, int n)
{
    records::EVEKillmail killmail;
    // IDs step by 100,000 per character, and each killmail is an hour older than the last, so 300
    // cover 12.5 days.
    killmail.id = 100000000 + (id - FirstCharacter) * 100000 + n;
    killmail.hash = QStringLiteral("8eef5e8fb6b88fe3407c489df33822b2e3b57a5e");
    killmail.killTime = Now.addSecs(-qint64(n) * 3600);
    killmail.solarSystemID = 30002187;
    killmail.solarSystemName = QStringLiteral("Amarr");
    killmail.regionName = QStringLiteral("Domain");
    killmail.securityStatus = 1.0;
    killmail.victim.characterID = id;
    killmail.victim.characterName = QStringLiteral("Pilot");
    killmail.victim.shipTypeID = 587;
    killmail.victim.shipTypeName = typeName(587);
    for (int a = 0; a < 4; ++a) {
        records::EVEKillmail::Attacker attacker;
        attacker.participant.characterID = 95000000 + a;
        attacker.participant.characterName = QStringLiteral("Capsuleer %1").arg(a);
        attacker.participant.corporationID = 98100000 + a;
        attacker.participant.corporationName = QStringLiteral("Holding %1").arg(a);
        attacker.participant.shipTypeID = 24698;
        attacker.participant.shipTypeName = typeName(24698);
        attacker.damageDone = 1000;
        attacker.isFinalBlow = a == 0;
        killmail.attackers.push_back(std::move(attacker));
    }
    for (int i = 0; i < 8; ++i)
        killmail.items.push_back({2048 + i, typeName(2048 + i), 11 + i, i % 2, 1 - i % 2, false});
    killmail.totalDamage = 4000;
    // n = 0, 3, 6… are losses: 100 of the 300 per character.
    killmail.isLoss = n % 3 == 0;
    killmail.estimatedValueISK = 1.5e7;
    return killmail;
}

// Stores one token per character, keyed by its decimal ID. Each token expires 20 minutes after Now
// and carries every scope from characterScopes, split on spaces. Since the ManualClock stays at
// Now, no token has expired when AppState starts.
std::unique_ptr<platform::MemoryKeychain> keychainWithCharacters()
{
    auto keychain = std::make_unique<platform::MemoryKeychain>();
    const QStringList scopes = esi::EVESSOService::characterScopes().split(QLatin1Char(' '));
    for (int n = 0; n < Characters; ++n) {
        const esi::EVEToken token{FirstCharacter + n, QStringLiteral("Pilot %1").arg(n), QStringLiteral("access"),
                                  QStringLiteral("refresh"), Now.addSecs(1200), scopes};
        keychain->put(KeychainService, QString::number(token.characterID), *esi::encodeToken(token));
    }
    return keychain;
}

// Everything a long-running installation has stored, written through the stores.
void writeInstallation()
{
    platform::Settings settings;
    storage::PersistentStore store(settings);
    const storage::SnapshotStore snapshots;
    QHash<qint64, double> prices;
    // Prices for the 900 type IDs the assets use, 34..933, each 1.5 × its ID. The same table fills
    // both fields of PricesSnapshot.
    for (qint64 type = 34; type < 934; ++type)
        prices.insert(type, double(type) * 1.5);
    snapshots.save(records::toJson(records::PricesSnapshot{prices, prices}), QStringLiteral("prices"));

    // Per character, the JSON snapshots are saved first, then the database tables that
    // readStoredRows later reads.
    for (int n = 0; n < Characters; ++n) {
        const qint64 id = FirstCharacter + n;
        records::EVECharacter character;
        character.id = id;
        character.name = QStringLiteral("Pilot %1").arg(n);
        character.corporationID = 98000001;
        character.corporationName = QStringLiteral("Quiet Ledger Inc.");
        snapshots.save(records::toJson(character), QStringLiteral("character"), id);

        records::SkillsSnapshot skills;
        // 150 skills at level 5 with 256,000 SP each, so totalSP is 38,400,000.
        for (int s = 0; s < 150; ++s)
            skills.skills.skills.push_back({3300 + s, QStringLiteral("Skill %1").arg(s), QStringLiteral("Gunnery"), 256000, 5, 5});
        skills.skills.totalSP = 150 * 256000;
        // Twelve queue entries on consecutive days from Now, each finishing a day after it starts.
        for (int q = 0; q < 12; ++q) {
            records::EVESkillQueueItem item;
            item.id = q;
            item.skillID = 3300 + q;
            item.skillName = QStringLiteral("Skill %1").arg(q);
            item.finishedLevel = 5;
            item.startDate = Now.addDays(q);
            item.finishDate = Now.addDays(q + 1);
            skills.queue.push_back(std::move(item));
        }
        skills.attrs = records::EVECharacterAttributes{20, 24, 21, 23, 22, 1, Now.addDays(-400), Now.addDays(-30)};
        skills.implants = {9899, 9941};
        snapshots.save(records::toJson(skills), QStringLiteral("skills"), id);

        records::InfoSnapshot info;
        info.info.walletBalance = 1e9;
        info.info.shipTypeID = 587;
        info.info.shipTypeName = typeName(587);
        info.info.solarSystemID = 30000142;
        info.info.solarSystemName = QStringLiteral("Jita");
        info.info.regionName = QStringLiteral("The Forge");
        for (int c = 0; c < 3; ++c)
            info.info.jumpClones.push_back({10000 + c, QStringLiteral("Jita"), QStringLiteral("station"), {9899}});
        info.fatigue = records::EVECharacterFatigue{Now.addDays(1), Now, Now};
        snapshots.save(records::toJson(info), QStringLiteral("info"), id);

        std::vector<records::EVEMarketOrder> orders;
        for (int o = 0; o < OrdersEach; ++o)
            orders.push_back(orderOf(o));
        snapshots.save(records::recordsToJson(orders), QStringLiteral("marketOrders"), id);
        std::vector<records::EVEIndustryJob> jobs;
        for (int j = 0; j < JobsEach; ++j)
            jobs.push_back(jobOf(j));
        snapshots.save(records::recordsToJson(jobs), QStringLiteral("industry"), id);
        snapshots.save(records::toJson(planetsOf()), QStringLiteral("planets"), id);
        snapshots.save(records::toJson(records::EvermarksSnapshot{125000, 9, 12}), QStringLiteral("evermarks"), id);

        store.replaceAssets(assetsOf(id), id);
        store.insertWalletJournal(journalOf(id), id);
        std::vector<storage::PersistentStore::TransactionRecord> transactions;
        // Transaction IDs step by 1,000,000 per character. Each transaction is 15 minutes older
        // than the last, and the boolean alternates starting with true.
        for (int t = 0; t < TransactionsEach; ++t)
            transactions.push_back({6000000000 + n * 1000000 + t, Now.addSecs(-qint64(t) * 900), 34 + t % 50, 1000, 5.5, t % 2 == 0, 95000000, 60003760});
        store.insertWalletTransactions(transactions, id);
        std::vector<storage::PersistentStore::ContractRecord> contracts;
        for (int c = 0; c < ContractsEach; ++c) {
            storage::PersistentStore::ContractRecord contract;
            contract.contractID = 200000000 + n * 10000 + c;
            contract.type = QStringLiteral("item_exchange");
            // c % 2 is nonzero for odd c, so the 50 odd contracts are finished and the 50 even
            // ones outstanding.
            contract.status = c % 2 ? QStringLiteral("finished") : QStringLiteral("outstanding");
            contract.title = QStringLiteral("Lot %1").arg(c);
            contract.issuerID = id;
            contract.issuerName = character.name;
            contract.startLocationID = contract.endLocationID = 60003760;
            contract.startLocationName = contract.endLocationName = QStringLiteral("Jita IV - Moon 4 - Caldari Navy Assembly Plant");
            contract.price = 1e6;
            contract.dateIssued = Now.addDays(-c);
            // Expiry is Now + (14 - c) days, so contracts with c ≥ 15 already lie past their
            // expiry at Now.
            contract.dateExpired = Now.addDays(14 - c);
            contract.availability = QStringLiteral("public");
            contracts.push_back(std::move(contract));
        }
        store.upsertContracts(contracts, id);
        std::vector<storage::PersistentStore::MiningRecord> mining;
        for (int m = 0; m < MiningEach; ++m)
            mining.push_back({Now.date().addDays(-m / 6).toString(Qt::ISODate), 30000142, 1230 + m % 6, 1000});
        store.upsertMiningLedger(mining, id);
        std::vector<records::EVEKillmail> killmails;
        for (int k = 0; k < KillmailsEach; ++k)
            killmails.push_back(killmailOf(id, k));
        store.saveKillmails(killmails, id);
        std::vector<records::EVEKillmailStub> stubs;
        for (int s = 0; s < StubsEach; ++s)
            stubs.push_back({90000000 + n * 1000 + s, QStringLiteral("abc%1").arg(s), s % 2 == 0, 1e6});
        store.insertKillmailStubs(stubs, id);
    }
}

// Each call builds a new AppState with a clock fixed at Now and a fresh 20-token keychain. openUrl
// refuses every URL by returning false.
std::unique_ptr<app::AppState> startApplication()
{
    app::AppEnvironment environment;
    environment.clock = std::make_shared<platform::ManualClock>(Now);
    environment.keychain = keychainWithCharacters();
    environment.openUrl = [](const QUrl &) { return false; };
    environment.keychainService = KeychainService;
    return std::make_unique<app::AppState>(std::move(environment));
}

// What the per-character loaders read from the database before their first request.
std::size_t readStoredRows(app::AppState &state)
{
    // Walks the characters AppState restored, not the Characters constant, so it reads rows only
    // for characters loadSnapshots brought back.
    std::size_t rows = 0;
    const storage::PersistentStore &store = state.persistentStore();
    for (const records::EVECharacter &character : state.characters.get()) {
        rows += store.walletJournal(character.id, 50, 0).value().size();
        rows += store.walletTransactions(character.id, 50, 0, {}).value().size();
        rows += store.contracts(character.id).value().size();
        rows += store.miningLedger(character.id).value().size();
        // Killmails come back as stored payloads and are decoded here, so the decoding falls
        // inside the timed iteration.
        rows += storage::PersistentStore::decodeKillmails(store.killmailPayloads(character.id).value()).size();
        rows += store.killmailStubs(character.id).value().size();
    }
    return rows;
}

// The counters describe the AppState passed in. peak_MiB is the process's high-water mark over
// warm-up and every iteration, converted from KiB by dividing by 1,024.
void countRestored(benchmark::State &state, const app::AppState &app)
{
    std::size_t assets = 0;
    for (const auto &list : app.assets.get())
        assets += list.size();
    state.counters["characters"] = double(app.characters.get().size());
    state.counters["assets"] = double(assets);
    state.counters["peak_MiB"] = double(peakResidentKiB()) / 1024.0;
}

// The first start in a process pays once for what later ones reuse (the files' pages
// in the system's cache, one-time set-up in Qt and SQLite). Each figure runs one start
// untimed first, so that it measures a restore, whichever benchmark runs first.
void warmUp()
{
    // The warm-up AppState is destroyed when this function returns, before any timing starts.
    auto app = startApplication();
    benchmark::DoNotOptimize(app->loadSnapshots());
}

// Times AppState construction plus loadSnapshots. Each instance is kept alive until the next
// iteration's paused section, so its destruction is never timed; the last one survives for
// countRestored.
void BM_RestoreSnapshots(benchmark::State &state)
{
    warmUp();
    std::unique_ptr<app::AppState> last;
    for (auto _ : state) {
        // Closing the previous start is not part of a restore.
        state.PauseTiming();
        last.reset();
        state.ResumeTiming();
        auto app = startApplication();
        benchmark::DoNotOptimize(app->loadSnapshots());
        last = std::move(app);
    }
    // last is set, because Iterations(3) enters the loop at least once.
    countRestored(state, *last);
}

void BM_RestoreSnapshotsAndStoredRows(benchmark::State &state)
{
    warmUp();
    std::unique_ptr<app::AppState> last;
    std::size_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        last.reset();
        state.ResumeTiming();
        auto app = startApplication();
        benchmark::DoNotOptimize(app->loadSnapshots());
        // rows keeps only the last iteration's count; with identical data every iteration returns
        // the same figure.
        rows = readStoredRows(*app);
        last = std::move(app);
    }
    countRestored(state, *last);
    state.counters["stored_rows"] = double(rows);
}

// The first paint of one widget, seen by an application-wide event filter.
class FirstPaint final : public QObject
{
public:
    // A filter on the application object sees events for every object, so the watched widget needs
    // no filter of its own. The destructor removes it before the object goes away.
    explicit FirstPaint(QObject *target) : m_target(target) { QCoreApplication::instance()->installEventFilter(this); }
    ~FirstPaint() override { QCoreApplication::instance()->removeEventFilter(this); }
    [[nodiscard]] bool painted() const { return m_painted; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only records the paint. Returning false lets the event reach the widget as usual.
        if (watched == m_target && event->type() == QEvent::Paint)
            m_painted = true;
        return false;
    }

private:
    // Compared by address only and never dereferenced.
    QObject *m_target;
    bool m_painted = false;
};

// True once assets has an entry for every restored character. With an empty character list, all_of
// returns true.
bool everyCharacterRestored(const app::AppState &app)
{
    const auto &assets = app.assets.get();
    const auto &list = app.characters.get();
    return std::all_of(list.cbegin(), list.cend(), [&assets](const records::EVECharacter &c) { return assets.contains(c.id); });
}

// Runs the event loop until `done` holds (checked every few milliseconds) or the
// deadline passes; false on the deadline.
template<typename Condition>
bool runUntil(Condition done, int deadlineMs)
{
    // The deadline is checked before each pass. Each pass processes events for up to 5 ms (waiting
    // if none are queued), so a pass running past its slice can overrun the deadline by that
    // pass's length.
    const auto start = benchsupport::SteadyClock::now();
    while (!done()) {
        if (benchsupport::msSince(start) > deadlineMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

void BM_StartupPaint(benchmark::State &state)
{
    using namespace benchsupport;
    // Declared outside the loop so the printf and counters after it report the last iteration.
    double stateMs = 0, windowMs = 0, paintMs = 0, restoredMs = 0;
    int restoredAtPaint = 0;
    Stalls afterPaint;
    bool painted = false, restored = false;
    for (auto _ : state) {
        afterPaint = {};
        const auto launch = SteadyClock::now();
        auto app = startApplication();
        stateMs = msSince(launch);
        // Declared after app, so it is destroyed first at the end of each iteration, while the
        // AppState it was given still exists.
        views::WindowManager windows(*app);
        windows.openMainWindow();
        windowMs = msSince(launch);
        // The sidebar list's viewport is the widget whose first paint ends the timed span.
        auto *sidebar = windows.mainWindow()->findChild<views::SidebarListView *>();
        FirstPaint watch(sidebar->list()->viewport());
        painted = runUntil([&watch] { return watch.painted(); }, 20000);
        paintMs = msSince(launch);
        // The size of the assets map, i.e. how many characters' assets had arrived when the
        // sidebar first painted.
        restoredAtPaint = int(app->assets.get().size());
        // Stall recording starts only after the paint, so the wait for the first paint is not
        // counted as a stall. setSinks(nullptr) after the dwell stops recording.
        StallApplication::instance()->setSinks(&afterPaint);
        restored = runUntil([&app] { return everyCharacterRestored(*app); }, 20000);
        restoredMs = msSince(launch);
        // Stretches during a further 200 ms after every character is back are recorded as well.
        dwell(200);
        StallApplication::instance()->setSinks(nullptr);
        // Only launch-to-paint is reported as the iteration time. The restore and stall figures go
        // out through printf and the counters.
        state.SetIterationTime(paintMs / 1000.0);
    }
    std::printf("bench_restore: AppState built %.0f ms after launch, the main window %.0f ms; first paint of the sidebar %s %.0f ms "
                "(with %d characters' assets restored); every character restored %s %.0f ms after launch; after the paint the event "
                "loop was away at most %.0f ms (%zu stretches over 100 ms)\n",
                stateMs, windowMs, painted ? "at" : "NOT SEEN within", paintMs, restoredAtPaint, restored ? "at" : "NOT within", restoredMs,
                afterPaint.longest, afterPaint.countAbove(100));
    std::fflush(stdout);
    state.counters["paint_ms"] = paintMs;
    state.counters["restored_ms"] = restoredMs;
    state.counters["after_paint_max_stall_ms"] = afterPaint.longest;
    state.counters["after_paint_p99_stall_ms"] = afterPaint.p99();
}

// A registered corporation with 100,000 assets, directed by the first character, beside
// the installation: its files are written for the demo-mode figure alone, so the
// restore figures above keep measuring the characters.
constexpr qint64 CorporationID = 98000001;
// The ID matches the corporationID written into every character, and 100,000 assets is five times
// one character's 20,000.
constexpr int CorporationAssets = 100000;

void writeCorporation(const storage::SnapshotStore &snapshots)
{
    records::EVECorporation corporation;
    corporation.id = CorporationID;
    corporation.name = QStringLiteral("Quiet Ledger Inc.");
    corporation.ticker = QStringLiteral("QLI");
    corporation.directorCharacterID = FirstCharacter;
    snapshots.save(records::recordsToJson(std::vector<records::EVECorporation>{corporation}), QStringLiteral("corporations"));
    // Asset IDs start at 3×10^12, clear of every character's block.
    snapshots.save(records::recordsToJson(assetsFrom(3000000000000, CorporationAssets)), QStringLiteral("corpAssets"), CorporationID);
    // Writes the saves out before the caller's store goes out of scope and before warmUp starts an
    // AppState that reads them.
    snapshots.flush();
}

void removeCorporation(const storage::SnapshotStore &snapshots)
{
    // QFile::remove returns false on a missing file, and the result is ignored, so running this
    // twice is harmless.
    QFile::remove(snapshots.fileName(QStringLiteral("corporations")));
    QFile::remove(snapshots.fileName(QStringLiteral("corpAssets"), CorporationID));
}

// Leaving demo mode as the user does, a while after entering it (the snapshot writer
// idle): the switch and the restore behind it, with the corporation above. Counts the
// longest stretch the GUI thread goes without returning to the event loop from the
// switch until every character's assets and the corporation's are back, and over the
// 200 ms after. Target: the longest stretch under 50 ms.
void BM_LeaveDemoMode(benchmark::State &state)
{
    using namespace benchsupport;
    {
        // Written in its own scope, so this SnapshotStore is gone before warmUp builds an
        // AppState.
        const storage::SnapshotStore snapshots;
        writeCorporation(snapshots);
    }
    // Runs after the corporation files exist, so the untimed start also reads them.
    warmUp();
    Stalls untilRestored, after;
    double restoredMs = 0, longest = 0;
    bool restored = false;
    std::unique_ptr<app::AppState> last;
    for (auto _ : state) {
        // Destroys the previous iteration's AppState outside the span measured from start.
        last.reset();
        untilRestored = {};
        after = {};
        auto app = startApplication();
        app->setDemoMode(true);
        // Waits up to 500 ms for the application to go idle after entering demo mode. The two
        // flushes then leave no write pending when the switch back happens.
        untilIdle(SteadyClock::now(), 500);
        app->snapshots().flush();
        app->persistentStore().flush();
        // Recording starts before the switch is queued, so the switch's own handling is included.
        StallApplication::instance()->setSinks(&untilRestored);
        const auto start = SteadyClock::now();
        // Delivered as an event, so the switch itself counts as a stretch.
        QTimer::singleShot(0, app.get(), [&app] { app->setDemoMode(false); });
        // value() yields an empty list while the corporation is missing, so this holds only once
        // all 100,000 assets are back.
        restored = runUntil(
            [&app] { return everyCharacterRestored(*app) && app->corpAssets.get().value(CorporationID).size() == CorporationAssets; },
            20000);
        restoredMs = msSince(start);
        StallApplication::instance()->setSinks(&after);
        dwell(200);
        StallApplication::instance()->setSinks(nullptr);
        // longest is the maximum over every iteration; restoredMs and after come from the last
        // iteration only.
        longest = std::max(longest, untilRestored.longest);
        std::printf("bench_restore: leaving demo mode, everything %s %.0f ms after the switch; the event loop was away at most "
                    "%.1f ms until then (%zu stretches over 50 ms), %.1f ms in the 200 ms after\n",
                    restored ? "back" : "NOT back within", restoredMs, untilRestored.longest, untilRestored.countAbove(50),
                    after.longest);
        std::fflush(stdout);
        // The reported time runs from queuing the switch to everything being back.
        state.SetIterationTime(restoredMs / 1000.0);
        last = std::move(app);
    }
    // Releases the last AppState before its corporation files are deleted.
    last.reset();
    {
        const storage::SnapshotStore snapshots;
        removeCorporation(snapshots);
    }
    state.counters["restored_ms"] = restoredMs;
    state.counters["longest_stall_ms"] = longest;
    state.counters["after_longest_stall_ms"] = after.longest;
}

// Benchmarks run in registration order, so the demo-mode figure, which writes and then removes the
// corporation files, comes last. UseRealTime reports wall-clock time rather than this thread's CPU
// time.
BENCHMARK(BM_RestoreSnapshots)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_RestoreSnapshotsAndStoredRows)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
// UseManualTime reports the values passed to SetIterationTime.
BENCHMARK(BM_StartupPaint)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_LeaveDemoMode)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    // The installation is written by a child process, so the peak memory reported
    // below is the restore's own.
    const auto writeInChild = [&argc, argv]() -> int {
        // Runs before the parent creates its application, so the child builds its own
        // QCoreApplication.
        const pid_t writer = fork();
        if (writer < 0)
            return 2;
        if (writer == 0) {
            QCoreApplication application(argc, argv);
            benchsupport::nameApplication();
            QElapsedTimer timer;
            timer.start();
            // The child's allocations stay out of the parent's RUSAGE_SELF peak.
            writeInstallation();
            std::printf("bench_restore: wrote %d characters (%d assets, %d journal lines each) in %.1f s\n", Characters,
                        AssetsEach, JournalEach, double(timer.elapsed()) / 1000.0);
            std::fflush(stdout);
            // _exit skips the child's atexit handlers and static destructors, which belong to the
            // parent's copy of the program.
            _exit(0);
        }
        int status = 0;
        // 2 means fork failed. 3 means waitpid failed, the child ended on a signal, or it exited
        // with a nonzero status.
        if (waitpid(writer, &status, 0) != writer || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return 3;
        return 0;
    };
    // Nothing here may reach the network: every host is a closed loopback port.
    const auto closeTheNetwork = [] { benchsupport::pointEveryHostAt(QStringLiteral("http://127.0.0.1:9")); };
    // StallApplication is the application type the stall sinks above are attached to; the writer
    // runs first, then the network is closed.
    return benchsupport::runProgram<benchsupport::StallApplication>(
        argc, argv, {.beforeApplication = writeInChild, .prepare = closeTheNetwork});
}

/*
 * Tests AppState: each test gets cleared settings, an empty data folder, a manual clock and an
 * in-memory keychain, then stores tokens and snapshot files and builds the state through start(),
 * startSigningIn() or startWithBrowser(). Each of these moves the keychain into the state and
 * keeps a raw view for inspection. Fake HTTP servers with answer holds freeze requests mid-flight,
 * so a test can remove a character or switch demo mode while a load or sign-in waits. The tests
 * cover change notification, start-up token pruning, settings parsing, the error policy,
 * cooldowns, snapshot restore, batched refreshes and sign-in.
 */
#include "app/AppState.h"

#include <QDir>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QTimer>
#include <QUrlQuery>
#include <QTimeZone>

#include <gtest/gtest.h>

#include "records/SnapshotRecords.h"
#include "esi/ESIServiceTestSupport.h"
#include "support/FakeSSO.h"
#include "support/FakeServer.h"
#include "support/HeldWriter.h"
#include "support/WaitUntil.h"
#include "common/Observation.h"
#include "esi/ESIError.h"
#include "esi/ESIService.h"
#include "esi/EVESSOService.h"
#include "esi/EVEToken.h"
#include "esi/TokenStore.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/Hosts.h"
#include "platform/Settings.h"
#include "platform/MemoryKeychain.h"
#include "storage/PersistentStore.h"
#include "storage/SnapshotStore.h"

using namespace app;

namespace {

// Keychain service name used both by storeToken() and as environment.keychainService, so the
// tokens the fixture writes are the ones the state reads, and peek() checks look in the same
// place.
const QString Service = QStringLiteral("test.quillmere.tokens");

// Builds a character with only the id and name set; every other field keeps its default.
records::EVECharacter named(qint64 id, const char *name)
{
    records::EVECharacter character;
    character.id = id;
    character.name = QString::fromUtf8(name);
    return character;
}

// Builds a corporation with only the id and name set; director and other fields keep their
// defaults.
records::EVECorporation corporation(qint64 id, const char *name)
{
    records::EVECorporation corp;
    corp.id = id;
    corp.name = QString::fromUtf8(name);
    return corp;
}

// An empty scope list means the full character scope set, split on spaces; a test that checks
// scope pruning passes its own non-empty list. The expiry is 1200 seconds after the real UTC time,
// not the fixture's manual clock.
esi::EVEToken tokenFor(qint64 id, const QString &name, QStringList scopes = {})
{
    if (scopes.isEmpty())
        scopes = esi::EVESSOService::characterScopes().split(QLatin1Char(' '));
    return esi::EVEToken{id, name, QStringLiteral("access"), QStringLiteral("refresh"),
                         QDateTime::currentDateTimeUtc().addSecs(1200), scopes};
}

// A fresh application folder, settings and keyring for every test.
class AppStateTest : public ::testing::Test
{
protected:
    // The settings are cleared under the same organisation and application names the tests read
    // back. Removing the data folder drops snapshot files and database rows an earlier test left
    // behind. The clock stays at noon UTC until a test calls advance().
    void SetUp() override
    {
        QSettings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere")).clear();
        QDir(platform::appDataDir()).removeRecursively();
        clock = std::make_shared<platform::ManualClock>(QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC));
        keychain = std::make_unique<platform::MemoryKeychain>();
    }

    void storeToken(const esi::EVEToken &token)
    {
        // The account name is the character ID as decimal text, which is the key the later peek()
        // checks use, such as "10" or "30".
        keychain->put(Service, QString::number(token.characterID), *esi::encodeToken(token));
    }

    std::unique_ptr<AppState> start()
    {
        // The raw view is taken before the move, because the member is null afterwards. A second
        // start() in the same test therefore needs a fresh keychain assigned first, as the looping
        // tests do.
        keychainView = keychain.get();
        AppEnvironment environment;
        environment.clock = clock;
        environment.keychain = std::move(keychain);
        // Answering false means no browser opens; the sign-in tests use their own openUrl instead.
        environment.openUrl = [](const QUrl &) { return false; };
        environment.keychainService = Service;
        return std::make_unique<AppState>(std::move(environment));
    }

    // Counts how often an observer that runs read() is run again after write(). renders starts at
    // -1, so the first run, which records which properties read() touches, is not counted.
    // processEvents() delivers the notifications that write() queued before the count is returned.
    static int notificationsOf(const std::function<void()> &read, const std::function<void()> &write)
    {
        int renders = -1;
        common::Observer observer([&] {
            read();
            ++renders;
        });
        write();
        QCoreApplication::processEvents();
        return renders;
    }

    std::shared_ptr<platform::ManualClock> clock;
    // Owned here only until start() moves it into the environment.
    std::unique_ptr<platform::MemoryKeychain> keychain;
    // Non-owning; valid while the AppState that received the keychain is alive.
    platform::MemoryKeychain *keychainView = nullptr;
};


// Besides the defaults, pins the cooldown at 60 seconds and the failure threshold at 4, the values
// the later tests count against.
TEST_F(AppStateTest, StartsWithDefaultsAndTheChangeTestsOfEachProperty)
{
    auto state = start();
    EXPECT_FALSE(state->isDemoMode.get());
    EXPECT_FALSE(state->includeCorpsInGlobalStats());
    EXPECT_TRUE(state->includedGlobalCorpIDs().isEmpty());
    EXPECT_EQ(AppState::manualCooldown, 60);
    EXPECT_EQ(AppState::esiFailureThreshold, 4);

    // The rows below run in order on this shared list. The rename leaves A2 and B, the reorder
    // then puts B first, and the in-place self-assignment keeps that order.
    state->characters.set({named(1, "A"), named(2, "B")});
    // Each row gives what the observer reads, the write, and how many reruns follow. The character
    // list compares by ids and order, so a rename is stored silently and a reorder notifies. A
    // mutate() notifies even when nothing changed. Prices compare by value. Skills notify on any
    // set. Equal optional and bool values are silent. A write to a property the observer never
    // read reruns nothing.
    const struct {
        const char *why;
        std::function<void()> read;
        std::function<void()> write;
        int renders;
    } cases[] = {
        {"same ids, renamed: stored silently", [&] { (void)state->characters.get(); },
         [&] { state->characters.set({named(1, "A2"), named(2, "B")}); }, 0},
        {"reordered list notifies", [&] { (void)state->characters.get(); },
         [&] { state->characters.set({named(2, "B"), named(1, "A")}); }, 1},
        {"in-place replacement notifies", [&] { (void)state->characters.get(); },
         [&] { state->characters.mutate([](auto &list) { list[0] = list[0]; }); }, 1},
        {"equal prices: silent", [&] { (void)state->rawMarketPrices.get(); },
         [&] { state->rawMarketPrices.set({}); }, 0},
        {"one price differs", [&] { (void)state->rawMarketPrices.get(); },
         [&] { state->rawMarketPrices.set({{34, 5.0}}); }, 1},
        {"skills always notify", [&] { (void)state->skillsData.get(); },
         [&] { state->skillsData.set(state->skillsData.get()); }, 1},
        {"raising a raised flag in place notifies", [&] { (void)state->isLoadingAssets.get(); },
         [&] { state->isLoadingAssets.mutate([](Flags &f) { f.insert(1, true); }); }, 1},
        {"no message over no message: silent", [&] { (void)state->errorMessage.get(); },
         [&] { state->errorMessage.set(std::nullopt); }, 0},
        {"showError false over false: silent", [&] { (void)state->showError.get(); },
         [&] { state->showError.set(false); }, 0},
        {"an unread property redraws nothing", [&] { (void)state->showError.get(); },
         [&] { state->assets.set({}); }, 0},
    };
    for (const auto &c : cases) {
        // Labels any failing expectation with the row's reason.
        SCOPED_TRACE(c.why);
        EXPECT_EQ(notificationsOf(c.read, c.write), c.renders);
    }
    // Shows the reorder row took effect and the self-assignment in the mutate() row left B first.
    EXPECT_EQ(state->characters.get().front().name, QStringLiteral("B"));
}

TEST_F(AppStateTest, StartUpPrunesTokensAndRebuildsCharactersInKeyringOrder)
{
    QStringList missingOne = esi::EVESSOService::characterScopes().split(QLatin1Char(' '));
    missingOne.removeLast();
    // A token with more than the character scopes is kept.
    QStringList withCorp = esi::EVESSOService::characterScopes().split(QLatin1Char(' '));
    withCorp += esi::EVESSOService::corporationScopes();
    // Stored in the order 30, 10, 20, 40; the expected list keeps that order without 10.
    storeToken(tokenFor(30, QStringLiteral("Zed"), withCorp));
    storeToken(tokenFor(10, QStringLiteral("Old"), missingOne));
    storeToken(tokenFor(20, QStringLiteral("Amy")));
    storeToken(tokenFor(40, QStringLiteral("Damaged")));

    // A separate store over the same data folder writes the files the state reads at start-up.
    const storage::SnapshotStore files;
    records::EVECharacter snapshot = named(30, "Stored Name");
    snapshot.corporationID = 98000001;
    snapshot.corporationName = QStringLiteral("Corp");
    files.save(toJson(snapshot), QStringLiteral("character"), 30);
    files.flush(); // the state's own store does not wait for this one's writes
    // A file for character 40 whose payload is empty. The character is still listed from its
    // token, with no corporation.
    QFile damaged(files.fileName(QStringLiteral("character"), 40));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("{\"version\":2,\"payload\":{}}");
    damaged.close();

    auto state = start();
    const auto &list = state->characters.get();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].id, 30);
    EXPECT_EQ(list[0].name, QStringLiteral("Zed")); // the token's name wins
    EXPECT_EQ(list[0].corporationName, QStringLiteral("Corp"));
    EXPECT_EQ(list[1].id, 20);
    EXPECT_FALSE(list[1].corporationID);
    EXPECT_EQ(list[2].id, 40);
    EXPECT_FALSE(list[2].corporationID);
    EXPECT_FALSE(keychainView->peek(Service, QStringLiteral("10")));
    EXPECT_TRUE(keychainView->peek(Service, QStringLiteral("30")));
}

TEST_F(AppStateTest, IncludedCorporationsFollowTheStoredSettings)
{
    const struct {
        const char *why;
        QVariant stored;
        QSet<qint64> expected;
    } cases[] = {
        {"duplicates collapse", QVariantList{7, 7, 9}, {7, 9}},
        {"one text element discards the list", QVariantList{7, QStringLiteral("x"), 9}, {}},
        {"not a list", QStringLiteral("7"), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        QSettings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere")).setValue(QStringLiteral("includedGlobalCorpIDs"), c.stored);
        // A fresh keychain each pass, because start() moved the previous one into the state that
        // the same statement destroys.
        keychain = std::make_unique<platform::MemoryKeychain>();
        EXPECT_EQ(start()->includedGlobalCorpIDs(), c.expected);
    }

    keychain = std::make_unique<platform::MemoryKeychain>();
    auto state = start();
    records::EVECorporation a = corporation(1, "A"), b = corporation(2, "B"), c = corporation(3, "C");
    state->corporations.set({a, b, c});
    // Passing the IDs as 3 then 1 has no effect on order; the result follows the corporation list.
    state->setIncludedGlobalCorpIDs({3, 1});
    // Nothing is included while corporations are left out of the global stats, whatever IDs are
    // set.
    EXPECT_TRUE(state->includedGlobalCorporations().empty());
    state->setIncludeCorpsInGlobalStats(true);
    const auto included = state->includedGlobalCorporations();
    ASSERT_EQ(included.size(), 2u);
    EXPECT_EQ(included[0].id, 1);
    EXPECT_EQ(included[1].id, 3);

    // Removing the last IDs stores an empty list rather than deleting the key, as isValid() then
    // isEmpty() shows.
    state->setCorporationIncluded(1, false);
    state->setCorporationIncluded(3, false);
    const QVariant stored = QSettings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere")).value(QStringLiteral("includedGlobalCorpIDs"));
    EXPECT_TRUE(stored.isValid());
    EXPECT_TRUE(stored.toList().isEmpty());
}

TEST_F(AppStateTest, ErrorPolicyCountsShowsAndRevokes)
{
    auto state = start();
    const auto http = [](int status, const char *body) {
        return std::make_exception_ptr(esi::ESIError::http(status, QString::fromLatin1(body)));
    };
    // Three server failures stay below the threshold of 4, so no message is shown yet.
    for (int i = 1; i <= 3; ++i)
        state->handleError(http(500, "boom"), 7);
    EXPECT_FALSE(state->characterErrors.get().contains(7));
    // The fourth failure reaches the threshold and shows its body text; the fifth replaces that
    // text.
    state->handleError(http(502, "fourth"), 7);
    EXPECT_TRUE(state->characterErrors.get().value(7).contains(QStringLiteral("fourth")));
    state->handleError(http(503, "fifth"), 7);
    EXPECT_TRUE(state->characterErrors.get().value(7).contains(QStringLiteral("fifth")));

    // Rate limiting is not counted as a failure: five of them leave the count at 0.
    for (int i = 0; i < 5; ++i)
        state->handleError(std::make_exception_ptr(esi::ESIError::rateLimited(30)), 8);
    EXPECT_EQ(state->characterFailureCounts.get().value(8, 0), 0);

    state->clearError(7);
    // The -1 default shows the count is kept at 0 rather than removed.
    EXPECT_EQ(state->characterFailureCounts.get().value(7, -1), 0);
    EXPECT_FALSE(state->characterErrors.get().contains(7));

    // An invalid_grant body revokes the character at once, without waiting for the threshold, and
    // shows a fixed re-authentication message.
    state->handleError(http(400, "{\"error\":\"invalid_grant\"}"), 9);
    EXPECT_TRUE(state->revokedCharacterIDs.get().contains(9));
    EXPECT_EQ(state->characterErrors.get().value(9), QStringLiteral("Re-authentication required"));
    state->clearError(9);
    EXPECT_TRUE(state->revokedCharacterIDs.get().contains(9)); // a success does not lift a revocation
}

TEST_F(AppStateTest, CooldownAndAutomaticRefreshDueTest)
{
    storeToken(tokenFor(1, QStringLiteral("A")));
    auto state = start();
    const records::EVECharacter character = state->characters.get().front();
    EXPECT_TRUE(state->canManualRefresh(character));
    EXPECT_EQ(state->manualRefreshSecondsRemaining(character), 0);

    // Advancing 59,200 ms leaves 0.8 s of the 60 s cooldown, which is reported as 1 second, so
    // remaining time is rounded up.
    state->recordManualRefresh(character);
    clock->advance(59200);
    EXPECT_FALSE(state->canManualRefresh(character));
    EXPECT_EQ(state->manualRefreshSecondsRemaining(character), 1);
    // The only character is cooling down, so no refresh of any character is allowed.
    EXPECT_FALSE(state->canRefreshAny());
    // 59,200 + 800 ms is exactly 60 s, which ends the cooldown.
    clock->advance(800);
    EXPECT_TRUE(state->canManualRefresh(character));
    EXPECT_EQ(state->manualRefreshSecondsRemaining(character), 0);

    // The clock set back: a stamp in the future ends the cooldown instead of
    // stretching it until the clock comes round again.
    state->recordManualRefresh(character);
    // One hour back puts the stamp in the future, which ends the cooldown at once.
    clock->advance(-3600 * 1000);
    EXPECT_TRUE(state->canManualRefresh(character));
    EXPECT_EQ(state->manualRefreshSecondsRemaining(character), 0);
    // One hour forward returns to the stamp, and 10 s more leaves 60 − 10 = 50 seconds.
    clock->advance(3600 * 1000 + 10'000);
    EXPECT_EQ(state->manualRefreshSecondsRemaining(character), 50);

    QSettings settings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere"));
    // The stored time is a double in seconds since the epoch, as the rows below write it.
    const double nowSeconds = clock->now().toMSecsSinceEpoch() / 1000.0;
    // The interval is in minutes: 60 means 3600 s, so a stamp exactly 3600 s old is due and one
    // 3599 s old is not. An interval of 0 turns automatic refresh off, a missing stamp is due, and
    // a stamp in the future is due.
    const struct {
        const char *why;
        std::optional<double> last;
        qint64 interval;
        bool due;
    } cases[] = {
        {"off", std::nullopt, 0, false},
        {"never refreshed", std::nullopt, 60, true},
        {"exactly one interval ago", nowSeconds - 3600, 60, true},
        {"a second short", nowSeconds - 3599, 60, false},
        {"stored time in the future", nowSeconds + 7200, 60, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        if (c.last)
            settings.setValue(QStringLiteral("lastAutoRefreshTime"), *c.last);
        else
            settings.remove(QStringLiteral("lastAutoRefreshTime"));
        // Written through to storage before the state reads the key.
        settings.sync();
        EXPECT_EQ(state->shouldAutoRefresh(c.interval), c.due);
    }
}

TEST_F(AppStateTest, RefreshAllWithEveryCharacterCoolingDownChangesNothing)
{
    storeToken(tokenFor(1, QStringLiteral("A")));
    auto state = start();
    // With the single character cooling down, refreshAll() finds nothing to do and must not stamp
    // an automatic refresh time.
    state->recordManualRefresh(state->characters.get().front());
    QCoro::waitFor(state->refreshAll());
    EXPECT_FALSE(QSettings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere")).contains(QStringLiteral("lastAutoRefreshTime")));
}

// The throttle would refuse every request: the automatic refresh sends nothing and does
// not count as done, so the main window's next due check after the wait runs it.
TEST_F(AppStateTest, AnAutomaticRefreshDuringTheApiWaitIsStillDueAfterIt)
{
    testsupport::FakeServer server;
    // Points the API host at the fake server so any request would show in its count.
    platform::Settings().setValue(platform::hostSettingKey(platform::Host::Api), server.baseUrl().toString());
    storeToken(tokenFor(1, QStringLiteral("A")));
    auto state = start();
    // The block of 900 matches the later 900,000 ms advance, which is 900 seconds on the manual
    // clock.
    state->esi().throttle().block(900);
    QCoro::waitFor(state->refreshEverything());
    EXPECT_FALSE(QSettings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere")).contains(QStringLiteral("lastAutoRefreshTime")));
    EXPECT_EQ(server.requestCount(), 0);
    clock->advance(900'000);
    // No stamp was written, so after the wait the 30-minute check is due.
    EXPECT_TRUE(state->shouldAutoRefresh(30));
}

TEST_F(AppStateTest, BusyTestReadsTheTwelveLoadFlagsOnly)
{
    auto state = start();
    // A killmail load marks the character busy.
    state->isLoadingKillmails.mutate([](Flags &f) { f.insert(5, true); });
    EXPECT_TRUE(state->isCharacterBusy(5));
    // The flag is set to false in place, not removed, so the check reads the value rather than the
    // key. The "load more" wallet flag and the zKill scan flag do not count.
    state->isLoadingKillmails.mutate([](Flags &f) { f.insert(5, false); });
    state->isLoadingMoreWallet.mutate([](Flags &f) { f.insert(5, true); });
    state->isZKillScanning.mutate([](Flags &f) { f.insert(5, true); });
    EXPECT_FALSE(state->isCharacterBusy(5));
}

TEST_F(AppStateTest, RemovingACharacterDropsItsDataAndTheCorporationsItDirects)
{
    storeToken(tokenFor(1, QStringLiteral("Director")));
    storeToken(tokenFor(2, QStringLiteral("Other")));
    auto state = start();
    const records::EVECharacter director = state->characters.get().front();
    // The state's own store is used, so these writes are ordered with the deletions that removal
    // queues.
    const storage::SnapshotStore &files = state->snapshots();
    files.save(toJson(director), QStringLiteral("character"), 1);
    // A corporation wallet file for corporation 500, which character 1 directs and which removal
    // must delete.
    files.save(common::json::Json::object(), QStringLiteral("corpWallet"), 500);

    records::EVEAsset asset;
    asset.id = 11;
    asset.typeID = 34;
    asset.typeName = QStringLiteral("Tritanium");
    // Left pending on purpose: the removal must leave no row whenever the write lands.
    (void)state->persistentStore().replaceAssets({asset}, 1);
    // Seeds every per-character map the removal has to clear.
    state->assets.mutate([&](auto &map) { map.insert(1, std::vector<records::EVEAsset>{asset}); });
    state->characterErrors.mutate([](auto &map) { map.insert(1, QStringLiteral("x")); });
    state->revokedCharacterIDs.mutate([](IDSet &ids) { ids.insert(1); });
    state->lastManualRefresh.mutate([&](auto &map) { map.insert(1, clock->now()); });
    records::EVECorporation directed = corporation(500, "Directed");
    directed.directorCharacterID = 1;
    records::EVECorporation kept = corporation(600, "Kept");
    kept.directorCharacterID = 2;
    // Corporation 500 is directed by the removed character and goes with it; 600 is directed by
    // the other character and stays.
    state->corporations.set({directed, kept});
    state->setIncludedGlobalCorpIDs({500, 600});

    state->removeCharacter(director);

    EXPECT_EQ(state->characters.get().size(), 1u);
    EXPECT_FALSE(keychainView->peek(Service, QStringLiteral("1")));
    EXPECT_FALSE(state->assets.get().contains(1));
    EXPECT_FALSE(state->characterErrors.get().contains(1));
    EXPECT_FALSE(state->revokedCharacterIDs.get().contains(1));
    EXPECT_FALSE(state->lastManualRefresh.get().contains(1));
    EXPECT_TRUE(state->persistentStore().assets(1).value().empty());
    state->snapshots().flush(); // the files go behind the writes in flight
    EXPECT_FALSE(QFile::exists(files.fileName(QStringLiteral("character"), 1)));
    EXPECT_FALSE(QFile::exists(files.fileName(QStringLiteral("corpWallet"), 500)));
    ASSERT_EQ(state->corporations.get().size(), 1u);
    EXPECT_EQ(state->corporations.get().front().id, 600);
    // The included IDs lose the dropped corporation, and the corporations snapshot is rewritten
    // with one entry.
    EXPECT_EQ(state->includedGlobalCorpIDs(), (IDSet{600}));
    const auto stored = files.load(QStringLiteral("corporations"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), 1u);
}

TEST_F(AppStateTest, SnapshotRestoreReportsWhetherAnythingCameBack)
{
    storeToken(tokenFor(1, QStringLiteral("A")));
    storeToken(tokenFor(2, QStringLiteral("B")));
    {
        auto state = start();
        EXPECT_FALSE(state->loadSnapshots()) << "first run: nothing stored";
    }
    const storage::SnapshotStore files;
    files.save(toJson(records::EvermarksSnapshot{12, 3, 9}), QStringLiteral("evermarks"), 1);
    // A file of the wrong shape is skipped alone; the other files still restore.
    files.save(common::json::Json{{"info", 5}}, QStringLiteral("info"), 1); // wrong shape: skipped alone
    records::EVECorporation orphan = corporation(700, "Orphan");
    orphan.directorCharacterID = 99; // no token any more
    records::EVECorporation live = corporation(800, "Live");
    live.directorCharacterID = 2;
    // The orphan's director has no token, so only the live corporation comes back.
    files.save(recordsToJson(std::vector<records::EVECorporation>{orphan, live}), QStringLiteral("corporations"));
    // The first map restores the asset prices and the second the mining prices.
    files.save(toJson(records::PricesSnapshot{{{34, 5.5}}, {{1230, 20.0}}}), QStringLiteral("prices"));
    files.flush();

    // The earlier keychain left with the destroyed state, so the tokens are stored again in a
    // fresh one.
    keychain = std::make_unique<platform::MemoryKeychain>();
    storeToken(tokenFor(1, QStringLiteral("A")));
    storeToken(tokenFor(2, QStringLiteral("B")));
    auto state = start();
    EXPECT_TRUE(state->loadSnapshots());
    EXPECT_EQ(state->evermarks.get().value(1), 12);
    EXPECT_EQ(state->dailyGoalProgress.get().value(1).elapsed, 9);
    EXPECT_FALSE(state->charInfo.get().contains(1));
    EXPECT_EQ(state->assetMarketPrices.get().value(34), 5.5);
    EXPECT_EQ(state->miningMarketPrices.get().value(1230), 20.0);
    ASSERT_EQ(state->corporations.get().size(), 1u);
    EXPECT_EQ(state->corporations.get().front().id, 800);

    state->isDemoMode.set(true);
    // In demo mode the restore reads nothing and reports false.
    EXPECT_FALSE(state->loadSnapshots());
}

// The start-up restore that returns to the event loop: it reads nothing before its
// first return, reads one character per turn in the list's order, and what changed
// while it waited wins over the files: a newer entry stays, a removed character and
// demo mode entered meanwhile get nothing back.
TEST_F(AppStateTest, SnapshotRestoreInStepsLeavesWhatChangedWhileItWaited)
{
    // Each row runs meanwhile() after the restore starts but before it is awaited, then checks the
    // answer, the evermarks left and the restored price of type 34. In the demo-mode row nothing
    // is restored, so the price lookup falls back to 0.0.
    const struct {
        const char *why;
        std::function<void(AppState &)> meanwhile;
        bool answer;
        QHash<qint64, qint64> marks;
        double tritanium;
    } cases[] = {
        {"nothing happens meanwhile: all of it comes back", [](AppState &) {}, true, {{1, 10}, {2, 20}, {3, 30}}, 5.5},
        {"a load stored newer data: it stays",
         [](AppState &s) {
             // A newer value for character 2 that the restore must not overwrite with the stored
             // 20.
             s.evermarks.setAt(2, qint64(999));
             s.rawMarketPrices.set({{34, 7.0}});
         },
         true, {{1, 10}, {2, 999}, {3, 30}}, 7.0},
        {"a character removed meanwhile gets nothing back",
         [](AppState &s) { s.removeCharacter(named(3, "Pilot 3")); }, true, {{1, 10}, {2, 20}}, 5.5},
        {"demo mode entered meanwhile: nothing comes back", [](AppState &s) { s.isDemoMode.set(true); }, false, {}, 0.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // New files and a new keychain each pass: start() consumed the last keychain, and the
        // removal row may have deleted files.
        const storage::SnapshotStore files;
        keychain = std::make_unique<platform::MemoryKeychain>();
        for (qint64 id = 1; id <= 3; ++id) {
            storeToken(tokenFor(id, QStringLiteral("Pilot %1").arg(id)));
            files.save(toJson(records::EvermarksSnapshot{id * 10, 1, 2}), QStringLiteral("evermarks"), id);
        }
        files.save(toJson(records::PricesSnapshot{{{34, 5.5}}, {{1230, 20.0}}}), QStringLiteral("prices"));
        files.flush(); // the state's own store does not wait for this one's writes
        auto state = start();
        std::vector<qsizetype> seenBetween;
        // A zero-interval timer fires on each pass of the event loop and records how many
        // characters' evermarks are restored at that moment.
        QTimer between;
        QObject::connect(&between, &QTimer::timeout, [&] { seenBetween.push_back(state->evermarks.get().size()); });
        auto restoring = state->loadSnapshotsInSteps();
        between.start(0);
        EXPECT_TRUE(state->evermarks.get().isEmpty()) << "nothing is read before the first return to the event loop";
        c.meanwhile(*state);
        // The count after meanwhile() ran, for example 1 in the newer-data row, is the baseline
        // for the samples.
        const qsizetype before = state->evermarks.get().size();
        const bool answer = QCoro::waitFor(std::move(restoring));
        between.stop();
        EXPECT_EQ(answer, c.answer);
        QHash<qint64, qint64> marks = state->evermarks.get();
        EXPECT_EQ(marks, c.marks);
        EXPECT_EQ(state->rawMarketPrices.get().value(34), c.tritanium);
        if (c.answer) {
            // Some sample must lie strictly between the baseline and the final count; with
            // baseline 0 and three characters a sample of 1 or 2 is needed.
            EXPECT_TRUE(std::any_of(seenBetween.cbegin(), seenBetween.cend(), [&](qsizetype seen) { return seen > before && seen < marks.size(); }))
                << "the event loop ran after the first character and before the last";
        }
    }
}

// The stored asset rows come back from the database's own thread: while they are
// read the event loop goes on, and a list a load stored meanwhile is not replaced by
// the older rows.
TEST_F(AppStateTest, SnapshotRestoreReadsAssetRowsWhileTheEventLoopRuns)
{
    // Builds an asset row with the given id and type name in a fixed location and quantity.
    const auto asset = [](qint64 id, const char *type) {
        records::EVEAsset a;
        a.id = id;
        a.typeID = 34;
        a.typeName = QString::fromLatin1(type);
        a.locationName = QStringLiteral("Jita");
        a.locationFlag = QStringLiteral("Hangar");
        a.quantity = 1;
        return a;
    };
    const storage::SnapshotStore files;
    for (qint64 id = 1; id <= 2; ++id) {
        storeToken(tokenFor(id, QStringLiteral("Pilot %1").arg(id)));
        files.save(toJson(records::EvermarksSnapshot{id * 10, 1, 2}), QStringLiteral("evermarks"), id);
    }
    files.flush(); // the state's own store does not wait for this one's writes
    auto state = start();
    // Rows stored before the restore, so it has something to read for both characters.
    state->persistentStore().replaceAssets({asset(101, "Stored Raven")}, 1);
    state->persistentStore().replaceAssets({asset(201, "Stored Drake")}, 2);

    // Should the main thread wait for the held writer, the test hangs below.
    testsupport::HeldWriter writer(state->persistentStore());

    // Counts passes of the event loop from here on.
    const testsupport::LoopTurns turns;
    auto restoring = state->loadSnapshotsInSteps();
    // Character 1's evermarks show the restore has started and reached the asset step for it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return state->evermarks.get().contains(1); }));
    const int seen = turns.count();
    // Five more passes of the event loop while the database thread is held show the main thread
    // keeps running.
    ASSERT_TRUE(testsupport::waitUntil([&] { return turns.count() >= seen + 5; }));
    EXPECT_FALSE(state->assets.get().contains(1)) << "rows while the database's thread was held";
    // A list stored by a load while the rows are still held; the restore must keep it over the
    // older row 101.
    state->assets.setAt(1, std::vector<records::EVEAsset>{asset(102, "Loaded Raven")});
    writer.release();
    EXPECT_TRUE(QCoro::waitFor(std::move(restoring)));

    ASSERT_EQ(state->assets.get().value(1).size(), 1u);
    EXPECT_EQ(state->assets.get().value(1).front().id, 102) << "the list a load stored meanwhile stays";
    ASSERT_EQ(state->assets.get().value(2).size(), 1u);
    // Character 2 had no newer list, so its stored row comes back.
    EXPECT_EQ(state->assets.get().value(2).front().id, 201);
}

TEST_F(AppStateTest, RefreshEverythingRunsTheCharactersInBatchesOfFive)
{
    testsupport::FakeServer server;
    platform::Settings().setValue(platform::hostSettingKey(platform::Host::Api), server.baseUrl().toString());
    // The route handlers run off the main thread, hence the atomic counter and the mutex around
    // the shared vector.
    std::atomic<int> inFlight = 0;
    std::mutex mutex;
    std::vector<int> concurrency; // in-flight count seen by each request, in arrival order
    // Each batch's answers wait until the whole batch has arrived, so its requests are
    // in flight together however slowly they come.
    const testsupport::AnswerHold batches[3];
    // On an early return from a failed ASSERT, every hold is released so no server thread stays
    // blocked.
    const auto releaseAll = qScopeGuard([&batches] {
        for (const auto &batch : batches)
            batch.release();
    });
    for (qint64 id = 1; id <= 12; ++id) {
        storeToken(tokenFor(id, QStringLiteral("Pilot %1").arg(id)));
        // Registers one public-info route per character; ids 1–5 map to batch 0, 6–10 to batch 1
        // and 11–12 to batch 2.
        server.route("GET", QStringLiteral("/latest/characters/%1/").arg(id), [&, id](const testsupport::RecordedRequest &) {
            {
                const std::lock_guard lock(mutex);
                concurrency.push_back(++inFlight);
            }
            // Blocks until this character's batch is released, so the in-flight count reaches the
            // batch size.
            batches[(id - 1) / 5].wait();
            --inFlight;
            return testsupport::FakeResponse::json(QStringLiteral("{\"name\":\"Pilot %1\"}").arg(id).toUtf8());
        });
    }
    const auto arrived = [&] {
        const std::lock_guard lock(mutex);
        return concurrency.size();
    };
    auto state = start();
    auto refreshing = state->refreshEverything();
    // Releases each batch only once all its requests have arrived: 5, then 10, then all 12.
    for (const std::size_t batchEnd : {5u, 10u, 12u}) {
        ASSERT_TRUE(testsupport::waitUntil([&] { return arrived() >= batchEnd; }));
        batches[(batchEnd - 1) / 5].release();
    }
    esitest::run(std::move(refreshing));

    ASSERT_EQ(concurrency.size(), 12u);
    // If a batch started before the previous one finished, more than five requests would be in
    // flight at once.
    EXPECT_EQ(*std::max_element(concurrency.begin(), concurrency.end()), 5);
    const auto paths = server.requests();
    std::vector<int> batchOfRequest;
    // Only the public-info requests are mapped to a batch; other requests the refresh sends are
    // ignored.
    const QRegularExpression publicInfo(QStringLiteral("^/latest/characters/(\\d+)/$"));
    for (const auto &request : paths)
        if (const auto match = publicInfo.match(request.path); match.hasMatch())
            batchOfRequest.push_back(int((match.captured(1).toLongLong() - 1) / 5));
    EXPECT_TRUE(std::is_sorted(batchOfRequest.begin(), batchOfRequest.end())) << "a batch started before the one before it ended";
    // The last batch holds characters 11 and 12.
    EXPECT_EQ(std::count(batchOfRequest.begin(), batchOfRequest.end(), 2), 2);
    // A completed refresh of everything stamps the automatic refresh time.
    EXPECT_TRUE(QSettings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere")).contains(QStringLiteral("lastAutoRefreshTime")));
}

TEST_F(AppStateTest, AnInformationLoadThatEndsAfterTheRemovalStoresNothing)
{
    testsupport::FakeServer server;
    platform::Settings().setValue(platform::hostSettingKey(platform::Host::Api), server.baseUrl().toString());
    storeToken(tokenFor(1, QStringLiteral("Leaving")));
    const testsupport::AnswerHold info;
    // The answer is held until info.release(), so the removal lands while the request is in
    // flight.
    server.get(QStringLiteral("/latest/characters/1/"), testsupport::FakeResponse::json(R"({"name":"Renamed"})").heldBy(info));
    auto state = start();
    const records::EVECharacter leaving = state->characters.get().front();
    auto loading = state->refreshCharacterInfo(leaving);
    ASSERT_TRUE(server.waitForRequests(1));
    state->removeCharacter(leaving);
    info.release();
    esitest::run(std::move(loading));

    EXPECT_TRUE(state->characters.get().empty());
    state->snapshots().flush(); // the files go behind the writes in flight
    EXPECT_FALSE(QFile::exists(state->snapshots().fileName(QStringLiteral("character"), 1)));
    EXPECT_FALSE(keychainView->peek(Service, QStringLiteral("1")));
    // The refreshing flag for the removed character does not stay behind.
    EXPECT_FALSE(state->refreshingCharacterInfo.get().contains(1));
}

// The removal lands while the expiring token is being refreshed, inside a refresh of
// everything: the refreshed token must not return to the keyring, and neither the
// failure count nor the loads that follow may bring anything of the character back.
TEST_F(AppStateTest, ACharacterRemovedWhileItsTokenRefreshesStaysRemoved)
{
    // Each row answers the token refresh differently; the removal must hold in both.
    const QStringList scopes = esi::EVESSOService::characterScopes().split(QLatin1Char(' '));
    const struct {
        const char *why;
        testsupport::FakeResponse answer;
    } cases[] = {
        {"the refresh succeeds",
         testsupport::FakeResponse::json(QStringLiteral(R"({"access_token":"%1","expires_in":1199,"token_type":"Bearer","refresh_token":"next"})")
                                             .arg(fake::makeCharacterAccessToken(1, QStringLiteral("Leaving"), scopes))
                                             .toUtf8())},
        {"the refresh fails", testsupport::FakeResponse::json(R"({"error":"server_error"})", 500)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // Resets settings, data folder, clock and keychain by hand, because one test body runs
        // several rows.
        SetUp();
        testsupport::FakeServer server;
        platform::Settings settings;
        settings.setValue(platform::hostSettingKey(platform::Host::Api), server.baseUrl().toString());
        settings.setValue(platform::hostSettingKey(platform::Host::Login), server.baseUrl().toString());
        settings.setValue(QStringLiteral("ssoClientID"), QStringLiteral("0123456789abcdef0123456789abcdef"));
        esi::EVEToken expiring = tokenFor(1, QStringLiteral("Leaving"));
        // Expiring now makes the refresh of everything renew the token first, which is the request
        // the test holds.
        expiring.expiresAt = clock->now();
        storeToken(expiring);
        const testsupport::AnswerHold renewal;
        server.post(QStringLiteral("/v2/oauth/token"), testsupport::FakeResponse(c.answer).heldBy(renewal));
        server.get(QStringLiteral("/latest/characters/1/"), testsupport::FakeResponse::json(R"({"name":"Leaving"})"));
        server.get(QStringLiteral("/latest/characters/1/skills/"), testsupport::FakeResponse::json(R"({"skills":[],"total_sp":5})"));

        auto state = start();
        auto refreshing = state->refreshEverything();
        ASSERT_TRUE(server.waitForRequests(1, QStringLiteral("/v2/oauth/token")));
        state->removeCharacter(state->characters.get().front());
        renewal.release();
        esitest::run(std::move(refreshing));

        EXPECT_FALSE(keychainView->peek(Service, QStringLiteral("1"))) << "the keyring holds the removed character again";
        EXPECT_FALSE(state->store().load(1).has_value());
        EXPECT_TRUE(state->characters.get().empty());
        EXPECT_FALSE(state->characterFailureCounts.get().contains(1));
        EXPECT_FALSE(state->characterErrors.get().contains(1));
        EXPECT_FALSE(state->refreshingCharacterInfo.get().contains(1));
        EXPECT_FALSE(state->skillsData.get().contains(1));
        EXPECT_FALSE(state->isLoadingSkills.get().contains(1));
        // The skills load that would follow the renewal is never sent.
        EXPECT_TRUE(server.requestsTo(QStringLiteral("/latest/characters/1/skills/")).empty());
        state->snapshots().flush(); // the files go behind the writes in flight
        EXPECT_FALSE(QFile::exists(state->snapshots().fileName(QStringLiteral("character"), 1)));
    }
}

// Sign-in against the fake services: the browser is a stand-in that hands each
// authorisation address to `opened`, and the token endpoint answers `tokenAnswer`.
class SignInTest : public AppStateTest
{
protected:
    void SetUp() override
    {
        AppStateTest::SetUp();
        platform::Settings settings;
        // Both the API and login hosts point at this fixture's server, so token exchange and loads
        // reach it.
        settings.setValue(platform::hostSettingKey(platform::Host::Api), server.baseUrl().toString());
        settings.setValue(platform::hostSettingKey(platform::Host::Login), server.baseUrl().toString());
        settings.setValue(QStringLiteral("ssoClientID"), QStringLiteral("0123456789abcdef0123456789abcdef"));
        // The record for character 77 and the names lookup are answered, which gives the
        // corporation name that later tests check.
        server.get(QStringLiteral("/latest/characters/77/"),
                   testsupport::FakeResponse::json(R"({"name":"New Pilot","corporation_id":98000001,"security_status":1.5})"));
        server.post(QStringLiteral("/latest/universe/names/"),
                    testsupport::FakeResponse::json(R"([{"id":98000001,"name":"Pilots Inc","category":"corporation"}])"));
    }

    static QByteArray tokenAnswer(const QString &accessToken)
    {
        // The body the token endpoint returns: the given access token, a fixed lifetime and the
        // refresh token "fresh".
        return QStringLiteral(R"({"access_token":"%1","expires_in":1199,"token_type":"Bearer","refresh_token":"fresh"})")
            .arg(accessToken)
            .toUtf8();
    }

    void answerSignInsWith(const QString &accessToken)
    {
        // Every sign-in in the test gets this same token answer.
        server.post(QStringLiteral("/v2/oauth/token"), testsupport::FakeResponse::json(tokenAnswer(accessToken)));
    }

    [[nodiscard]] static QString characterToken()
    {
        // An access token for character 77, "New Pilot", with the full character scope set.
        return fake::makeCharacterAccessToken(77, QStringLiteral("New Pilot"), esi::EVESSOService::characterScopes().split(QLatin1Char(' ')));
    }

    // The browser's way back with a code for the sign-in that opened `authorize`.
    void comeBack(const QUrl &authorize)
    {
        // Reads the state value from the authorisation URL so the callback matches the sign-in
        // that opened it; the code is fixed.
        const QString signInState = QUrlQuery(authorize).queryItemValue(QStringLiteral("state"));
        ASSERT_TRUE(running->browserSignIn().deliver(QUrl(QStringLiteral("eveauth-quillmere://quillmere?code=abc&state=") + signInState)));
    }

    // With `immediate` the browser comes straight back; otherwise the test calls comeBack().
    std::unique_ptr<AppState> startSigningIn(bool immediate = true)
    {
        // As start(), except that openUrl records each authorisation URL and reports the browser
        // as opened.
        keychainView = keychain.get();
        AppEnvironment environment;
        environment.clock = clock;
        environment.keychain = std::move(keychain);
        environment.keychainService = Service;
        environment.openUrl = [this, immediate](const QUrl &authorize) {
            opened.append(authorize);
            if (immediate)
                QTimer::singleShot(0, [this, authorize] { comeBack(authorize); });
            return true;
        };
        auto state = std::make_unique<AppState>(std::move(environment));
        // comeBack() uses this pointer; it is set before any queued or manual delivery can run.
        running = state.get();
        return state;
    }

    testsupport::FakeServer server;
    AppState *running = nullptr;
    QList<QUrl> opened;
};

TEST_F(SignInTest, AddingACharacterSignsInNamesItStoresItAndStartsItsFirstLoads)
{
    answerSignInsWith(characterToken());
    auto state = startSigningIn();
    esitest::run(state->addCharacter());

    ASSERT_EQ(state->characters.get().size(), 1u);
    const records::EVECharacter added = state->characters.get().front();
    // The corporation name came from the names lookup answered in SetUp().
    EXPECT_EQ(added.id, 77);
    EXPECT_EQ(added.corporationName, QStringLiteral("Pilots Inc"));
    EXPECT_FALSE(state->isAddingCharacter.get());
    EXPECT_FALSE(state->showError.get());
    EXPECT_TRUE(keychainView->peek(Service, QStringLiteral("77")));
    state->snapshots().flush();
    EXPECT_TRUE(QFile::exists(state->snapshots().fileName(QStringLiteral("character"), 77)));
    // Its skills, information and loyalty points load at once; the rest waits for a refresh.
    EXPECT_TRUE(state->isLoadingSkills.get().contains(77));
    EXPECT_TRUE(state->isLoadingInfo.get().contains(77));
    EXPECT_TRUE(state->isLoadingEvermarks.get().contains(77));
    EXPECT_FALSE(state->isLoadingAssets.get().contains(77));
}

// Stored as character 0 (or as whoever a foreign subject names), such a sign-in would
// list a pilot that does not exist.
TEST_F(SignInTest, ASignInWhoseAccessTokenNamesNoCharacterIsRefused)
{
    const struct {
        const char *why;
        QString accessToken;
    } cases[] = {
        {"not a web token at all", QStringLiteral("opaque-access-token")},
        {"a corporation's subject", fake::makeAccessToken({{"sub", "CORPORATION:EVE:98000001"}, {"name", "Pilots Inc"}})},
        {"character 0", fake::makeAccessToken({{"sub", "CHARACTER:EVE:0"}, {"name", "Nobody"}})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // Each row counts only its own token requests.
        server.clearLog();
        answerSignInsWith(c.accessToken);
        auto state = startSigningIn();
        esitest::run(state->addCharacter());

        EXPECT_TRUE(state->characters.get().empty());
        EXPECT_TRUE(state->showError.get());
        EXPECT_TRUE(state->errorMessage.get().value_or(QString()).startsWith(QLatin1String("tokenExchangeFailed(")))
            << qPrintable(state->errorMessage.get().value_or(QString()));
        EXPECT_FALSE(state->isAddingCharacter.get());
        EXPECT_FALSE(keychainView->peek(Service, QStringLiteral("0")));
        // Nothing is written to the keyring, not even a rejected entry.
        EXPECT_EQ(keychainView->writes(), 0);
        EXPECT_EQ(server.requestsTo(QStringLiteral("/v2/oauth/token")).size(), 1u);
        // startSigningIn() moved the keychain into this row's state, so the next row needs a new
        // one.
        keychain = std::make_unique<platform::MemoryKeychain>();
    }
}

TEST_F(SignInTest, ASignInTheKeyringRefusesAddsNoCharacter)
{
    answerSignInsWith(characterToken());
    // Every keyring write fails with this text, which comes back as the error detail.
    keychain->refuseWrites(QStringLiteral("the collection is locked"));
    auto state = startSigningIn();
    esitest::run(state->addCharacter());

    EXPECT_TRUE(state->characters.get().empty()) << "listed now, gone at the next start";
    EXPECT_TRUE(state->showError.get());
    EXPECT_EQ(state->errorMessage.get(), QStringLiteral("The system keyring refused to store your sign-in."));
    EXPECT_EQ(state->errorDetail.get(), QStringLiteral("the collection is locked"));
    EXPECT_FALSE(state->store().load(77).has_value()) << "the loads would use it for this run";
    state->snapshots().flush(); // the files go behind the writes in flight
    EXPECT_FALSE(QFile::exists(state->snapshots().fileName(QStringLiteral("character"), 77)));
    // No record request is sent for a sign-in that could not be stored.
    EXPECT_TRUE(server.requestsTo(QStringLiteral("/latest/characters/77/")).empty());
    EXPECT_FALSE(state->isLoadingSkills.get().contains(77));
    EXPECT_FALSE(state->isAddingCharacter.get());
}

// Two sign-ins wait at once; the progress shows until the last one has ended.
TEST_F(SignInTest, OverlappingSignInsKeepTheProgressUntilTheLastEnds)
{
    answerSignInsWith(characterToken());
    auto state = startSigningIn(false);
    auto first = state->addCharacter();
    auto second = state->addCharacter();
    // Both sign-ins opened the browser before either came back.
    ASSERT_EQ(opened.size(), 2);
    EXPECT_TRUE(state->isAddingCharacter.get());

    comeBack(opened[0]);
    esitest::run(std::move(first));
    EXPECT_TRUE(state->isAddingCharacter.get()) << "the second sign-in still waits for its browser";
    EXPECT_EQ(state->characters.get().size(), 1u);

    comeBack(opened[1]);
    esitest::run(std::move(second));
    EXPECT_FALSE(state->isAddingCharacter.get());
    // Character 77 signed in twice is listed once.
    EXPECT_EQ(state->characters.get().size(), 1u) << "the same pilot twice stays one entry";
}


// Demo mode entered while the new character's record is asked for: the switch ends that
// request, which is no failure to show. The sign-in is kept for when demo mode is left.
TEST_F(SignInTest, DemoModeEnteredDuringASignInShowsNoAlertAndKeepsTheSignIn)
{
    answerSignInsWith(characterToken());
    const testsupport::AnswerHold record;
    // The record request for 77 is answered only once `record` is released, so demo mode can be
    // entered while it waits.
    server.get(QStringLiteral("/latest/characters/77/"),
               testsupport::FakeResponse::json(R"({"name":"New Pilot","corporation_id":98000001})").heldBy(record));
    auto state = startSigningIn();
    auto adding = state->addCharacter();
    ASSERT_TRUE(server.waitForRequests(1, QStringLiteral("/latest/characters/77/")));

    state->setDemoMode(true);
    record.release();
    esitest::run(std::move(adding));

    EXPECT_FALSE(state->showError.get()) << state->errorMessage.get().value_or(QString()).toStdString();
    EXPECT_FALSE(state->isAddingCharacter.get());
    // The token stays in the keyring for when demo mode is left.
    EXPECT_TRUE(keychainView->peek(Service, QStringLiteral("77")));
    const auto &listed = state->characters.get();
    EXPECT_TRUE(std::none_of(listed.cbegin(), listed.cend(), [](const records::EVECharacter &c) { return c.id == 77; }))
        << "the sample set takes no real character";
}

// The browser comes back once demo mode was entered and left again: leaving it listed
// the stored sign-ins before this one was stored, so the sign-in lists and loads the
// character itself, as any sign-in ending outside demo mode does.
TEST_F(SignInTest, ASignInPendingWhileDemoModeIsEnteredAndLeftIsListedAndLoaded)
{
    answerSignInsWith(characterToken());
    auto state = startSigningIn(false);
    auto adding = state->addCharacter();
    ASSERT_EQ(opened.size(), 1);

    // Demo mode is entered and left before the browser comes back.
    state->setDemoMode(true);
    state->setDemoMode(false);
    comeBack(opened[0]);
    esitest::run(std::move(adding));

    EXPECT_FALSE(state->showError.get()) << state->errorMessage.get().value_or(QString()).toStdString();
    EXPECT_FALSE(state->isAddingCharacter.get());
    const auto &listed = state->characters.get();
    const auto added = std::find_if(listed.cbegin(), listed.cend(), [](const records::EVECharacter &c) { return c.id == 77; });
    ASSERT_NE(added, listed.cend()) << "listed now, not at the next start";
    EXPECT_EQ(added->corporationName, QStringLiteral("Pilots Inc"));
    // The skills, wallet and loyalty-point loads each run once for the new character.
    for (const char *first : {"skills/", "wallet/", "loyalty/points/"})
        EXPECT_EQ(server.requestsTo(QStringLiteral("/latest/characters/77/") + QLatin1String(first)).size(), 1u)
            << first << " is among its first loads";
}

// An application whose browser comes straight back with a code for the state it was given.
std::unique_ptr<AppState> startWithBrowser(std::shared_ptr<platform::ManualClock> clock,
                                           std::unique_ptr<platform::MemoryKeychain> keychain)
{
    // The state is built after the environment, so the callback reaches it through a shared
    // pointer that is filled in once construction returns. The queued delivery runs only after
    // that.
    auto running = std::make_shared<AppState *>(nullptr);
    AppEnvironment environment;
    environment.clock = std::move(clock);
    environment.keychain = std::move(keychain);
    environment.keychainService = Service;
    environment.openUrl = [running](const QUrl &authorize) {
        const QString state = QUrlQuery(authorize).queryItemValue(QStringLiteral("state"));
        QTimer::singleShot(0, [running, state] {
            (*running)->browserSignIn().deliver(QUrl(QStringLiteral("eveauth-quillmere://quillmere?code=abc&state=") + state));
        });
        return true;
    };
    auto state = std::make_unique<AppState>(std::move(environment));
    *running = state.get();
    return state;
}


TEST_F(AppStateTest, AddingACharacterWithoutAClientIDSaysWhatIsMissingAndWhere)
{
    testsupport::FakeServer server;
    platform::Settings settings;
    // Only the login host is set; the client ID is left out.
    settings.setValue(platform::hostSettingKey(platform::Host::Login), server.baseUrl().toString());
    auto state = startWithBrowser(clock, std::move(keychain));
    esitest::run(state->addCharacter());

    ASSERT_TRUE(state->showError.get());
    const QString message = state->errorMessage.get().value_or(QString());
    EXPECT_TRUE(message.contains(QStringLiteral("ssoClientID"))) << message.toStdString();
    EXPECT_TRUE(message.contains(settings.fileName())) << message.toStdString();
    // The message names the key and the settings file rather than a bare invalid-URL code.
    EXPECT_NE(message, QStringLiteral("invalidURL"));
    EXPECT_TRUE(server.requests().empty()) << "nothing is asked of the sign-in service";
    EXPECT_TRUE(state->characters.get().empty());
}

TEST_F(AppStateTest, ServerBodiesAreShortenedInWhatIsShownButKeptForMatching)
{
    // A proxy's error page: kilobytes of markup over many lines.
    QString page = QStringLiteral("<html>\n<head><title>502 Bad Gateway</title></head>\n<body>\n");
    // Builds a body over 6000 characters spread across many lines.
    while (page.size() < 6000)
        page += QStringLiteral("<p>The upstream server did not answer in time.</p>\n");
    page += QStringLiteral("</body></html>\n");
    // Shortened text is at most 400 characters, has no line breaks and ends its cut with an
    // ellipsis.
    const auto isShort = [](const QString &text) {
        return text.size() <= 400 && !text.contains(QLatin1Char('\n')) && text.contains(QChar(0x2026));
    };

    testsupport::FakeServer server;
    platform::Settings settings;
    settings.setValue(platform::hostSettingKey(platform::Host::Login), server.baseUrl().toString());
    settings.setValue(QStringLiteral("ssoClientID"), QStringLiteral("0123456789abcdef0123456789abcdef"));
    server.post(QStringLiteral("/v2/oauth/token"), testsupport::FakeResponse::error(502, page.toUtf8()));
    auto state = startWithBrowser(clock, std::move(keychain));
    esitest::run(state->addCharacter());
    const QString alert = state->errorMessage.get().value_or(QString());
    EXPECT_TRUE(isShort(alert)) << alert.size();
    // The line breaks are replaced by spaces, as "<html> <head>" shows.
    EXPECT_TRUE(alert.startsWith(QStringLiteral("tokenExchangeFailed(\"<html> <head><title>502 Bad Gateway")))
        << alert.toStdString();

    // The error policy's row text is shortened too; its matching still sees the whole body.
    const auto http = [&](const QString &tail) {
        return std::make_exception_ptr(esi::ESIError::http(502, page + tail));
    };
    // Four failures reach the threshold, so the row shows the shortened body.
    for (int i = 0; i < 4; ++i)
        state->handleError(http(QString()), 7);
    const QString row = state->characterErrors.get().value(7);
    EXPECT_TRUE(isShort(row)) << row.size();
    EXPECT_TRUE(row.startsWith(QStringLiteral("ESIError.http(status: 502, body: \"<html> <head>"))) << row.toStdString();
    // The invalid_grant text comes after more than 6000 characters of markup, yet it still
    // revokes, so matching reads the whole body and not the shortened text.
    state->handleError(http(QStringLiteral("{\"error\":\"invalid_grant\"}")), 8);
    EXPECT_TRUE(state->revokedCharacterIDs.get().contains(8));
}

} // namespace

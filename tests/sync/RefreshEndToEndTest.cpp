#include <algorithm>
#include <functional>
#include <future>
#include <set>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QSettings>
#include <QTimer>

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

#include "app/AppState.h"
#include "esi/EVEToken.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/MemoryKeychain.h"
#include "records/PlanetaryRecords.h"
#include "records/SnapshotRecords.h"
#include "storage/PersistentStore.h"
#include "storage/SnapshotStore.h"
#include "support/FakeServer.h"
#include "support/FakeUniverse.h"
#include "support/WaitUntil.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace refresh_end_to_end_test {

using nlohmann::json;
using testsupport::FakeServer;
using testsupport::FakeUniverse;
using testsupport::UniverseSize;


const QString Service = QStringLiteral("test.quillmere.tokens");
using IDs = std::set<qint64>;

IDs idsOf(const json &list, const char *key, const std::function<bool(const json &)> &keep = {})
{
    IDs ids;
    for (const json &record : list) {
        if (!keep || keep(record))
            ids.insert(record[key].get<qint64>());
    }
    return ids;
}

template<typename Records, typename Key>
IDs idsOf(const Records &records, Key key)
{
    IDs ids;
    for (const auto &record : records)
        ids.insert(key(record));
    return ids;
}

using testsupport::waitUntil;

// Two characters of a small generated universe, refreshed through the application
// against the fake services, then restored by a second application instance.
class RefreshEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QSettings settings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere"));
        settings.clear();
        for (const char *key : {"apiHost", "killboardHost", "loginHost", "imageHost", "priceHost", "staticDataHost"})
            settings.setValue(QLatin1String(key), server.baseUrl().toString());
        settings.setValue(QStringLiteral("ssoClientID"), QStringLiteral("end-to-end"));
        settings.sync();
        QDir(platform::appDataDir()).removeRecursively();
        universe.install(server);
    }

    void TearDown() override
    {
        QSettings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere")).clear();
        QDir(platform::appDataDir()).removeRecursively();
    }

    std::unique_ptr<app::AppState> start()
    {
        auto keychain = std::make_unique<platform::MemoryKeychain>();
        for (int index = 0; index < universe.characterCount(); ++index) {
            const esi::EVEToken token = universe.token(index, universe.reference().addDays(1));
            keychain->put(Service, QString::number(token.characterID), *esi::encodeToken(token));
        }
        app::AppEnvironment environment;
        clock = std::make_shared<platform::ManualClock>(universe.reference());
        environment.clock = clock;
        environment.keychain = std::move(keychain);
        environment.openUrl = [](const QUrl &) { return false; };
        environment.keychainService = Service;
        auto state = std::make_unique<app::AppState>(std::move(environment));
        state->promotionPause = std::chrono::milliseconds(1);
        return state;
    }

    // Refreshes every character at once, then opens each one's combat record, which
    // starts the killboard scan, and waits for the promotions the scans start.
    void refreshAll(app::AppState &state)
    {
        std::vector<QCoro::Task<>> running;
        for (const records::EVECharacter &character : state.characters.get())
            running.push_back(state.refreshCharacter(character));
        for (auto &task : running)
            QCoro::waitFor(std::move(task));
        for (const records::EVECharacter &character : state.characters.get())
            QCoro::waitFor(state.scanZKillboardIfNeeded(character));
        ASSERT_TRUE(waitUntil([&] {
            for (const records::EVECharacter &character : state.characters.get()) {
                if (state.isCharacterBusy(character.id) || state.isZKillScanning.get().value(character.id, false)
                    || state.pendingPromotions.get().contains(character.id))
                    return false;
            }
            return true;
        })) << "background work did not finish";
    }

    [[nodiscard]] qsizetype requestsTo(const QString &path) const { return qsizetype(server.requestsTo(path).size()); }
    [[nodiscard]] qsizetype requestsUnder(const QString &prefix) const
    {
        const auto all = server.requests();
        return std::count_if(all.begin(), all.end(), [&](const auto &r) { return r.path.startsWith(prefix); });
    }

    FakeUniverse universe{2, UniverseSize::tiny()};
    FakeServer server;
    // The clock of the application start() made last.
    std::shared_ptr<platform::ManualClock> clock;
};

// What one character's refresh must leave behind, in memory, on disk and in the
// database; `restored` checks the part a restart brings back.
void expectCharacterLoaded(const app::AppState &state, const FakeUniverse &universe, int index)
{
    const qint64 id = universe.characterID(index);
    SCOPED_TRACE(universe.characterName(index).toStdString());
    const UniverseSize size = universe.size();

    // Skills, attributes, implants.
    ASSERT_TRUE(state.skillsData.get().contains(id));
    EXPECT_EQ(qsizetype(state.skillsData.get().value(id).skills.size()), size.skills);
    EXPECT_EQ(state.skillsData.get().value(id).totalSP, universe.skills(index)["total_sp"].get<qint64>());
    EXPECT_EQ(qsizetype(state.skillQueue.get().value(id).size()), size.skillQueue);
    ASSERT_TRUE(state.charAttrs.get().contains(id));
    EXPECT_EQ(state.charAttrs.get().value(id).intelligence, universe.attributes(index)["intelligence"].get<qint64>());
    EXPECT_EQ(state.charImplants.get().value(id), universe.implants(index).get<std::vector<qint64>>());

    // Character information and fatigue.
    ASSERT_TRUE(state.charInfo.get().contains(id));
    const records::EVECharacterInfo info = state.charInfo.get().value(id);
    EXPECT_EQ(info.walletBalance, universe.walletBalance(index));
    EXPECT_EQ(info.shipTypeID, universe.ship(index)["ship_type_id"].get<qint64>());
    EXPECT_EQ(info.solarSystemID, universe.location(index)["solar_system_id"].get<qint64>());
    EXPECT_EQ(info.jumpClones.size(), universe.clones(index)["jump_clones"].size());
    EXPECT_TRUE(state.charFatigue.get().contains(id));

    // Loyalty points of the first corporation whose name holds "paragon".
    qint64 paragon = 0;
    for (const json &entry : universe.loyaltyPoints(index)) {
        if (universe.entityName(entry["corporation_id"].get<qint64>()).first.contains(QLatin1String("paragon"), Qt::CaseInsensitive)) {
            paragon = entry["loyalty_points"].get<qint64>();
            break;
        }
    }
    EXPECT_EQ(state.evermarks.get().value(id, -1), paragon);
    EXPECT_TRUE(state.dailyGoalProgress.get().contains(id));

    // Market orders: open and history, without those placed for the corporation.
    const auto personal = [](const json &order) { return !order["is_corporation"].get<bool>(); };
    IDs orders = idsOf(universe.orders(index), "order_id", personal);
    orders.merge(idsOf(universe.orderHistory(index), "order_id", personal));
    EXPECT_EQ(idsOf(state.marketOrders.get().value(id), [](const auto &o) { return o.id; }), orders);

    EXPECT_EQ(idsOf(state.industryJobs.get().value(id), [](const auto &j) { return j.id; }), idsOf(universe.industryJobs(index), "job_id"));
    EXPECT_EQ(idsOf(state.planets.get().value(id), [](const auto &c) { return c.id; }), idsOf(universe.planets(index), "planet_id"));
    IDs layouts;
    for (auto it = state.planetLayouts.get().value(id).cbegin(); it != state.planetLayouts.get().value(id).cend(); ++it)
        layouts.insert(it.key());
    EXPECT_EQ(layouts, idsOf(universe.planets(index), "planet_id"));
    EXPECT_EQ(idsOf(state.assets.get().value(id), [](const auto &a) { return a.id; }), idsOf(universe.assets(index), "item_id"));
}

void expectStoredRows(const app::AppState &state, const FakeUniverse &universe, int index)
{
    const qint64 id = universe.characterID(index);
    SCOPED_TRACE(universe.characterName(index).toStdString());
    const storage::PersistentStore &store = state.persistentStore();

    EXPECT_EQ(idsOf(store.walletJournal(id, 100000, 0).value(), [](const auto &e) { return e.id; }), idsOf(universe.journal(index), "id"));
    EXPECT_EQ(idsOf(store.walletTransactions(id, 100000, 0, {}).value(), [](const auto &t) { return t.id; }),
              idsOf(universe.transactions(index), "transaction_id"));
    EXPECT_EQ(idsOf(store.assets(id).value(), [](const auto &a) { return a.id; }), idsOf(universe.assets(index), "item_id"));
    // A contract the character issued for its corporation is not the character's.
    EXPECT_EQ(idsOf(store.contracts(id).value(), [](const auto &c) { return c.id; }),
              idsOf(universe.contracts(index), "contract_id", [&](const json &c) {
                  return !(c["for_corporation"].get<bool>() && c["issuer_id"].get<qint64>() == id);
              }));
    EXPECT_EQ(store.miningLedger(id).value().size(), std::size_t(universe.size().mining));

    // Every killmail of the character, whether the API listed it or only the killboard
    // did, is stored in full by now, and no reference to one is left.
    IDs everyKillmail = idsOf(universe.killboardLosses(index), "killmail_id");
    everyKillmail.merge(idsOf(universe.killboardFinalBlows(index), "killmail_id"));
    const auto stored = storage::PersistentStore::decodeKillmails(store.killmailPayloads(id).value());
    EXPECT_EQ(idsOf(stored, [](const auto &k) { return k.id; }), everyKillmail);
    EXPECT_TRUE(store.killmailStubs(id).value().empty());
    for (const records::EVEKillmail &killmail : stored) {
        const json raw = universe.killmail(killmail.id);
        EXPECT_EQ(killmail.isLoss, raw["victim"].value("character_id", qint64(0)) == id) << killmail.id;
        EXPECT_EQ(qsizetype(killmail.attackers.size()), qsizetype(raw["attackers"].size())) << killmail.id;
    }
}


TEST_F(RefreshEndToEnd, TwoCharactersRefreshIntoEveryMapSnapshotAndTableAndComeBackAfterARestart)
{
    {
        auto state = start();
        ASSERT_EQ(state->characters.get().size(), 2u);
        refreshAll(*state);

        EXPECT_TRUE(state->characterErrors.get().isEmpty()) << qPrintable(state->characterErrors.get().values().join(u'\n'));
        for (int index = 0; index < universe.characterCount(); ++index) {
            const qint64 id = universe.characterID(index);
            expectCharacterLoaded(*state, universe, index);
            expectStoredRows(*state, universe, index);
            EXPECT_EQ(state->characterFailureCounts.get().value(id, 0), 0);
            EXPECT_FALSE(state->isCharacterBusy(id));

            // What the views show first: the newest journal lines and transactions.
            const json journal = universe.journal(index);
            const auto shown = state->walletJournal.get().value(id);
            ASSERT_EQ(shown.size(), std::min<std::size_t>(50, journal.size()));
            EXPECT_EQ(shown.front().id, journal[0]["id"].get<qint64>());
            EXPECT_FALSE(state->walletJournalHasMore.get().value(id, true));
            EXPECT_EQ(state->walletTransactions.get().value(id).size(), std::min<std::size_t>(50, universe.transactions(index).size()));
            EXPECT_EQ(state->miningLedger.get().value(id).size(), std::size_t(universe.size().mining));
            EXPECT_EQ(idsOf(state->contracts.get().value(id), [](const auto &c) { return c.id; }),
                      idsOf(state->persistentStore().contracts(id).value(), [](const auto &c) { return c.id; }));
            IDs killmails = idsOf(state->killmails.get().value(id), [](const auto &k) { return k.id; });
            EXPECT_EQ(killmails, idsOf(storage::PersistentStore::decodeKillmails(state->persistentStore().killmailPayloads(id).value()),
                                       [](const auto &k) { return k.id; }));
            EXPECT_TRUE(state->killmailStubs.get().value(id).empty());

            for (const char *kind : {"skills", "info", "marketOrders", "industry", "planets", "evermarks"})
                EXPECT_TRUE(state->snapshots().load(QString::fromLatin1(kind), id).has_value()) << kind;
        }
        EXPECT_EQ(state->rawMarketPrices.get().size(), qsizetype(universe.marketPrices().size()));
        EXPECT_TRUE(state->snapshots().load(QStringLiteral("prices")).has_value());

        // The killboard was asked once per list and character; every killmail detail once.
        for (int index = 0; index < universe.characterCount(); ++index) {
            const qint64 id = universe.characterID(index);
            EXPECT_EQ(requestsTo(QStringLiteral("/api/losses/characterID/%1/page/1/").arg(id)), 1);
            EXPECT_EQ(requestsTo(QStringLiteral("/api/characterID/%1/finalblow-only/page/1/").arg(id)), 1);
        }
        EXPECT_EQ(requestsUnder(QStringLiteral("/latest/killmails/")),
                  qsizetype(universe.characterCount() * (universe.size().killmails + universe.size().killboardOnly)));
    }

    // A restart: the snapshots and the database bring everything back before any request.
    server.clearLog();
    auto restarted = start();
    ASSERT_TRUE(restarted->loadSnapshots());
    for (int index = 0; index < universe.characterCount(); ++index) {
        expectCharacterLoaded(*restarted, universe, index);
        expectStoredRows(*restarted, universe, index);
    }
    EXPECT_EQ(restarted->rawMarketPrices.get().size(), qsizetype(universe.marketPrices().size()));
    EXPECT_EQ(restarted->assetMarketPrices.get(), restarted->rawMarketPrices.get());
    EXPECT_EQ(server.requestCount(), 0);
}

// A second refresh after new records arrived fetches only what is new: the journal
// pages down to the stored newest line, the transactions from the newest batch, the
// killmails above the stored maximum, and the killboard, scanned once per character,
// not at all.
TEST_F(RefreshEndToEnd, ASecondRefreshFetchesOnlyWhatIsNew)
{
    auto state = start();
    refreshAll(*state);
    const int index = 1;
    const qint64 id = universe.characterID(index);
    const qint64 killmailsBefore = state->persistentStore().killmailPayloads(id).value().size();

    universe.grow(index, 4, 1, 2);
    server.clearLog();
    refreshAll(*state);

    EXPECT_TRUE(state->characterErrors.get().isEmpty());
    // Three lines a page: the four new ones end on the second page.
    EXPECT_EQ(requestsTo(QStringLiteral("/characters/%1/wallet/journal").arg(id)), 2);
    EXPECT_EQ(requestsTo(QStringLiteral("/characters/%1/wallet/journal").arg(universe.characterID(0))), 1);
    EXPECT_EQ(state->persistentStore().walletJournal(id, 100000, 0).value().size(), std::size_t(universe.journalCount(index)));
    EXPECT_EQ(state->walletJournal.get().value(id).front().id, universe.journal(index)[0]["id"].get<qint64>());
    // Transactions: the newest batch holds the new one and stored ones, so the walk ends there.
    EXPECT_EQ(requestsTo(QStringLiteral("/characters/%1/wallet/transactions/").arg(id)), 1);
    EXPECT_EQ(state->persistentStore().walletTransactions(id, 100000, 0, {}).value().size(), std::size_t(universe.transactionCount(index)));
    // Killmails: only the two new details are fetched; the killboard is not scanned again.
    EXPECT_EQ(requestsUnder(QStringLiteral("/latest/killmails/")), 2);
    EXPECT_EQ(qint64(state->persistentStore().killmailPayloads(id).value().size()), killmailsBefore + 2);
    EXPECT_EQ(requestsUnder(QStringLiteral("/api/")), 0);
    expectCharacterLoaded(*state, universe, index);
    expectStoredRows(*state, universe, index);
}


// Everything a refresh stores for a character that the faults below have broken
// before: information with the jump clones' places, industry jobs with theirs,
// colonies with their layouts, and the lists of the paged kinds.
json storedData(const app::AppState &state, qint64 id)
{
    records::InfoSnapshot info;
    info.info = state.charInfo.get().value(id);
    records::PlanetsSnapshot planets;
    planets.colonies = state.planets.get().value(id);
    const auto layouts = state.planetLayouts.get().value(id);
    for (auto it = layouts.cbegin(); it != layouts.cend(); ++it)
        planets.layouts.emplace(it.key(), it.value());
    const auto ids = [](const auto &list) {
        json out = json::array();
        for (const auto &record : list)
            out.push_back(record.id);
        return out;
    };
    const auto places = [](const auto &list, const auto &entry) {
        json out = json::array();
        for (const auto &record : list)
            out.push_back(entry(record));
        return out;
    };
    return {{"info", toJson(info)},
            {"industry", records::recordsToJson(state.industryJobs.get().value(id))},
            {"planets", toJson(planets)},
            {"assets", ids(state.assets.get().value(id))},
            {"orders", places(state.marketOrders.get().value(id), [](const auto &o) { return json::array({o.id, o.locationName.toStdString()}); })},
            {"contracts", places(state.persistentStore().contracts(id).value(), [](const auto &c) {
                 return json::array({c.id, c.startLocationName.toStdString(), c.endLocationName.toStdString()});
             })},
            {"journal", ids(state.persistentStore().walletJournal(id, 100000, 0).value())},
            {"skills", state.skillsData.get().value(id).totalSP},
            {"queue", state.skillQueue.get().value(id).size()}};
}


// After a good refresh and a restart, a refresh runs into one fault of the API. Some
// loads may fail, none may lose or spoil what the good one stored: no colony without
// its layout, no known place turned "Unknown", no list replaced by an empty one.
TEST_F(RefreshEndToEnd, AFaultMidRefreshKeepsEverythingStoredBefore)
{
    const struct {
        const char *why;
        std::function<void(FakeServer &, FakeUniverse &)> inject;
        bool loadsSucceed; // the fault costs nothing but requests
    } cases[] = {
        {"one 420 in the middle of the refresh",
         [](FakeServer &s, FakeUniverse &) { s.failNthRequest(25, testsupport::FakeResponse::json("{}", 420).withRetryAfter(30)); }, false},
        {"the error limit spent in the middle of the refresh",
         [](FakeServer &s, FakeUniverse &) {
             s.failNthRequest(25, testsupport::FakeResponse::json(R"({"error":"bad gateway"})", 502).withErrorLimitRemain(0).withErrorLimitReset(40));
         },
         false},
        {"industry jobs and colonies with unreadable dates", [](FakeServer &, FakeUniverse &u) { u.setUnreadableDates(true); }, false},
        {"every token called expired by the server", [](FakeServer &, FakeUniverse &u) { u.expireIssuedTokens(); }, true},
        {"paged routes announcing a million pages", [](FakeServer &, FakeUniverse &u) { u.setHugePageCounts(true); }, true},
    };
    {
        auto first = start();
        refreshAll(*first);
        ASSERT_TRUE(first->characterErrors.get().isEmpty());
    }
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        auto state = start();
        ASSERT_TRUE(state->loadSnapshots());
        std::vector<json> before;
        for (int index = 0; index < universe.characterCount(); ++index)
            before.push_back(storedData(*state, universe.characterID(index)));

        server.clearLog();
        c.inject(server, universe);
        refreshAll(*state);

        for (int index = 0; index < universe.characterCount(); ++index) {
            const qint64 id = universe.characterID(index);
            SCOPED_TRACE(universe.characterName(index).toStdString());
            const json after = storedData(*state, id);
            for (const auto &kind : before[std::size_t(index)].items())
                EXPECT_EQ(after.at(kind.key()), kind.value()) << kind.key();
            if (c.loadsSucceed) {
                EXPECT_EQ(state->characterFailureCounts.get().value(id, 0), 0);
            }
            // The snapshots a restart reads hold the same.
            auto restarted = start();
            ASSERT_TRUE(restarted->loadSnapshots());
            EXPECT_EQ(storedData(*restarted, id), after);
        }
        if (c.loadsSucceed) {
            EXPECT_LE(server.requestsTo(QStringLiteral("/latest/characters/%1/assets/").arg(universe.characterID(0))).size(),
                      std::size_t(universe.size().assets / universe.size().assetsPerPage + 2));
        }

        server.clearRoutes();
        universe.setUnreadableDates(false);
        universe.setHugePageCounts(false);
        universe.install(server);
    }
}

// One 429 whose Retry-After reads as 1e308 blocks every request for the longest wait
// there is. The "Refresh All" that met it, and one asked for during the wait, say until
// when the API asked to wait instead of counting as done, and the refresh runs then.
TEST_F(RefreshEndToEnd, ARefreshTheApiAskedToWaitForRunsWhenTheWaitEnds)
{
    auto state = start();
    const QDateTime start = clock->now();
    const QDateTime waitEnd = start.addSecs(900);
    const qint64 first = universe.characterID(0);
    const QString skills = QStringLiteral("/latest/characters/%1/skills/").arg(first);
    server.get(skills, testsupport::FakeResponse::json("{}", 429).withRetryAfter(QByteArray("1e308")));

    QCoro::waitFor(state->refreshAll());
    EXPECT_EQ(state->refreshHeldUntil.get(), std::optional<QDateTime>(waitEnd)) << "the refresh says it waits, and until when";
    // The wait is the API's, not the character's: nothing counted, nothing shown.
    EXPECT_EQ(state->characterFailureCounts.get().value(first, 0), 0);
    EXPECT_TRUE(state->characterErrors.get().isEmpty());

    // A minute later the cooldown is over, but the wait is not: a second "Refresh All"
    // waits with the first, sends nothing and stamps nothing.
    clock->advance(60'000);
    server.clearLog();
    const double autoRefreshStamp = QSettings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere")).value(QStringLiteral("lastAutoRefreshTime")).toDouble();
    QCoro::waitFor(state->refreshAll());
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_EQ(state->refreshHeldUntil.get(), std::optional<QDateTime>(waitEnd));
    EXPECT_EQ(state->lastManualRefresh.get().value(first), start) << "the cooldown does not swallow the refresh";
    EXPECT_TRUE(state->canRefreshAny());
    EXPECT_EQ(QSettings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere")).value(QStringLiteral("lastAutoRefreshTime")).toDouble(),
              autoRefreshStamp);

    auto *timer = state->findChild<QTimer *>(QStringLiteral("heldRefreshTimer"));
    ASSERT_TRUE(timer);
    EXPECT_TRUE(timer->isActive());
    const auto fire = [timer] { ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection)); };
    // Looked at before the wait's end, the refresh waits on.
    fire();
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_EQ(state->refreshHeldUntil.get(), std::optional<QDateTime>(waitEnd));
    EXPECT_TRUE(timer->isActive());

    // The route answers again, and the wait ends: the refresh that was asked for runs.
    server.clearRoutes();
    universe.install(server);
    clock->advance(840'000);
    fire();
    EXPECT_FALSE(state->refreshHeldUntil.get());
    ASSERT_TRUE(waitUntil([&] {
        for (int index = 0; index < universe.characterCount(); ++index)
            if (state->isCharacterBusy(universe.characterID(index)))
                return false;
        return !server.requestsTo(skills).empty();
    }));
    for (int index = 0; index < universe.characterCount(); ++index) {
        expectCharacterLoaded(*state, universe, index);
        EXPECT_EQ(state->lastManualRefresh.get().value(universe.characterID(index)), waitEnd);
    }
    EXPECT_TRUE(state->characterErrors.get().isEmpty());
    EXPECT_FALSE(state->refreshHeldUntil.get()) << "one rerun, and it met no wait";
}

// Holds every answer of the names route until released (at the latest when it goes),
// so lookups wait for as long as a test needs.
class HeldNames final
{
public:
    static inline const QString Path = QStringLiteral("/latest/universe/names/");

    explicit HeldNames(FakeServer &server)
        : m_server(server)
    {
        m_server.setGate([answer = m_release.get_future().share()](const testsupport::RecordedRequest &request)
                             -> std::optional<testsupport::FakeResponse> {
            if (request.path == Path)
                answer.wait();
            return std::nullopt;
        });
    }
    ~HeldNames()
    {
        release();
        m_server.setGate({});
    }
    HeldNames(const HeldNames &) = delete;
    HeldNames &operator=(const HeldNames &) = delete;

    void release()
    {
        if (!std::exchange(m_released, true))
            m_release.set_value();
    }

    // Whether a names request asked for `id`.
    [[nodiscard]] bool asked(qint64 id) const
    {
        for (const auto &request : m_server.requestsTo(Path)) {
            if (QJsonDocument::fromJson(request.body).array().contains(QJsonValue(id)))
                return true;
        }
        return false;
    }

private:
    FakeServer &m_server;
    std::promise<void> m_release;
    bool m_released = false;
};

// The state goes (the window closed, a test ended) while loads wait for names: the
// API client ends its requests, and every load must end without touching what is left
// of the state, however the lookup it waits for ends.
TEST_F(RefreshEndToEnd, LoadsWaitingForNamesWhenTheStateGoesEndWithoutTouchingIt)
{
    const int index = 0;
    const qint64 paragonLike = universe.loyaltyPoints(index).front()["corporation_id"].get<qint64>();
    const struct {
        const char *why;
        std::function<QCoro::Task<>(app::AppState &, const records::EVECharacter &)> load;
        // An ID the load asks the names route for once it waits there.
        qint64 asked;
    } cases[] = {
        {"a character's public information", [](app::AppState &s, const records::EVECharacter &c) { return s.refreshCharacterInfo(c); },
         universe.corporationID(index)},
        {"the loyalty points", [](app::AppState &s, const records::EVECharacter &c) { return s.loadEvermarks(c); }, paragonLike},
        {"the character sheet", [](app::AppState &s, const records::EVECharacter &c) { return s.loadInfo(c); },
         universe.location(index)["solar_system_id"].get<qint64>()},
        {"a whole refresh", [](app::AppState &s, const records::EVECharacter &c) { return s.refreshCharacter(c); }, paragonLike},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        QDir(platform::appDataDir()).removeRecursively();
        HeldNames names(server);
        auto state = start();
        records::EVECharacter character;
        for (const records::EVECharacter &listed : state->characters.get())
            if (listed.id == universe.characterID(index))
                character = listed;
        ASSERT_EQ(character.id, universe.characterID(index));

        QCoro::Task<> loading = c.load(*state, character);
        ASSERT_TRUE(waitUntil([&] { return names.asked(c.asked); }));
        state.reset();
        names.release();
        EXPECT_TRUE(waitUntil([&loading] { return loading.isReady(); }));
    }
}

} // namespace refresh_end_to_end_test

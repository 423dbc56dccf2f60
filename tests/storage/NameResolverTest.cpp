/*
 * Tests for NameResolver, which turns IDs into names, station and structure details and tickers by
 * calling the API, here served by a FakeServer, and answers repeats from memory and, when given a
 * store, from the persistent store. The fixture routes each endpoint to a fixed answer and records
 * every request, so a test compares the sorted request log with the requests it expects. The Call
 * helpers run one lookup to completion with QCoro::waitFor and return the answered IDs sorted.
 * Cases cover which IDs are sent, how names are batched, how concurrent callers share one request,
 * and what is cached or stored. They also cover which failures are remembered, and what callers
 * see when the resolver is destroyed or closed with lookups in flight.
 */
#include "storage/NameResolver.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "StoreFixture.h"
#include "common/CancelToken.h"
#include "esi/ESIService.h"
#include "support/FakeServer.h"
#include "support/HeldWriter.h"

using storage::NameResolver;
using testsupport::FakeResponse;
using testsupport::RecordedRequest;

namespace {

const QString namesPath = QStringLiteral("/latest/universe/names/");
constexpr qint64 station = 60003760;
// The lowest ID the resolver looks up as a structure; 999,999,999,999 is not asked for.
constexpr qint64 structure = 1'000'000'000'000;
constexpr qint64 corporation = 98000001;
constexpr qint64 alliance = 99000001;

// The helpers below build the paths the resolver requests for a single ID; they match the
// fixture's routes and the request log.
QString stationPath(qint64 id)
{
    return QStringLiteral("/latest/universe/stations/%1/").arg(id);
}

QString structurePath(qint64 id)
{
    return QStringLiteral("/latest/universe/structures/%1/").arg(id);
}

QString corporationPath(qint64 id)
{
    return QStringLiteral("/latest/corporations/%1/").arg(id);
}

QString alliancePath(qint64 id)
{
    return QStringLiteral("/latest/alliances/%1/").arg(id);
}

// Reads the JSON array of IDs a names request posted; a body that is not an array gives an empty
// list.
QList<qint64> idsInBody(const RecordedRequest &request)
{
    QList<qint64> ids;
    for (const auto &value : QJsonDocument::fromJson(request.body).array())
        ids.append(value.toInteger());
    return ids;
}

QString nameOf(qint64 id)
{
    return QStringLiteral("Name %1").arg(id);
}

// Names every ID it is asked for, as the API does.
FakeResponse namesAnswer(const RecordedRequest &request)
{
    // Each record is named "Name <id>", so a test can check any answer with nameOf.
    QJsonArray records;
    for (qint64 id : idsInBody(request))
        records.append(QJsonObject{{"id", id}, {"name", nameOf(id)}, {"category", "character"}});
    return FakeResponse::json(QJsonDocument(records).toJson(QJsonDocument::Compact));
}

// Holds the fake's answers until the test opens it, so a lookup stays in flight
// for as long as the test needs (bounded, so a failing test cannot hang).
class Gate
{
public:
    void open()
    {
        // Opening releases every pass already waiting and every later one.
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // Server thread: waits for the gate, or until `arrivals` requests came through it.
    bool pass(int arrivals = 0)
    {
        std::unique_lock lock(m_mutex);
        // Counting before the wait lets the call that is itself the last expected arrival see the
        // count reached and go straight through.
        ++m_arrived;
        m_changed.notify_all();
        // Returns false when ten seconds pass with the gate shut and too few arrivals; with
        // arrivals 0 only open() lets it through.
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_open || (arrivals > 0 && m_arrived >= arrivals); });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_arrived = 0;
    bool m_open = false;
};

template<typename T>
QList<qint64> sortedKeys(const QHash<qint64, T> &hash)
{
    // QHash order is unspecified, so the keys are sorted before comparison.
    QList<qint64> keys = hash.keys();
    std::sort(keys.begin(), keys.end());
    return keys;
}

class NameResolverTest : public StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        // Names are answered for any ID; each GET route answers only its one fixed ID.
        server.route("POST", namesPath, namesAnswer);
        server.get(stationPath(station), FakeResponse::json(R"({"name":"Jita IV - Moon 4","system_id":30000142})"));
        server.get(structurePath(structure), FakeResponse::json(R"({"name":"Keepstar","solar_system_id":30000142})"));
        server.get(corporationPath(corporation), FakeResponse::json(R"({"name":"Corp","ticker":"CORP"})"));
        server.get(alliancePath(alliance), FakeResponse::json(R"({"name":"Alliance","ticker":"ALLY"})"));
    }

    // Each request as "METHOD path", with the body of a POST.
    QStringList requestLog() const
    {
        QStringList log;
        for (const auto &request : server.requests()) {
            QString line = QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path;
            // POST bodies are kept so the log shows which IDs each batch carried.
            if (request.method == "POST")
                line += QLatin1Char(' ') + QString::fromUtf8(request.body);
            log.append(line);
        }
        // Requests sent together can arrive in any order, so the log is sorted.
        log.sort();
        return log;
    }

    testsupport::FakeServer server;
    // The service reads time from the fixture's clock, which tests advance to get past throttle
    // blocks and retry delays.
    esi::ESIService esi{server.baseUrl(), *m_clock};
};

using Call = std::function<QList<qint64>(NameResolver &)>;

// Each Call blocks until its lookup finishes and keeps only the sorted keys, so tests check which
// IDs got an answer rather than the values.
Call names(QList<qint64> ids)
{
    return [ids](NameResolver &r) { return sortedKeys(QCoro::waitFor(r.resolveNames(ids))); };
}

Call structures(QList<qint64> ids, QString token = QStringLiteral("token"))
{
    return [ids, token](NameResolver &r) { return sortedKeys(QCoro::waitFor(r.resolveStructures(ids, token))); };
}

Call stations(QList<qint64> ids)
{
    return [ids](NameResolver &r) { return sortedKeys(QCoro::waitFor(r.resolveStations(ids))); };
}

Call tickers(QList<qint64> corporations, QList<qint64> alliances)
{
    return [corporations, alliances](NameResolver &r) { return sortedKeys(QCoro::waitFor(r.resolveTickers(corporations, alliances))); };
}


// Each case gets a fresh resolver and a cleared log. Names and tickers drop IDs of zero or below
// and repeats, and structures are looked up only from `structure` upward. Stations ask for every
// distinct ID, even 0 and -1, but the fake answers only `station`, so it is the one answered.
TEST_F(NameResolverTest, AsksOnceForEachIDItAccepts)
{
    const struct {
        const char *why;
        Call call;
        QStringList requests;
        QList<qint64> answered;
    } cases[] = {
        {"names: zero, negatives and repeats are dropped", names({0, -5, 7, 7}), {"POST /latest/universe/names/ [7]"}, {7}},
        {"names: nothing left, nothing sent", names({0, -1}), {}, {}},
        {"names: an empty list sends nothing", names({}), {}, {}},
        {"structures: the first structure ID is asked for, the one below is not", structures({999'999'999'999, structure, structure}),
         {"GET /latest/universe/structures/1000000000000/"}, {structure}},
        {"structures: only lower IDs, nothing sent", structures({station, 0, -1}), {}, {}},
        {"stations: zero and negatives are asked for too, repeats once", stations({0, -1, station, station}),
         {"GET /latest/universe/stations/-1/", "GET /latest/universe/stations/0/", "GET /latest/universe/stations/60003760/"}, {station}},
        {"stations: an empty list sends nothing", stations({}), {}, {}},
        {"tickers: zero and negatives are dropped, repeats once", tickers({0, -2, corporation, corporation}, {-1, alliance}),
         {"GET /latest/alliances/99000001/", "GET /latest/corporations/98000001/"}, {corporation, alliance}},
        {"tickers: nothing left, nothing sent", tickers({0}, {-3}), {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        server.clearLog();
        NameResolver resolver(esi);
        EXPECT_EQ(c.call(resolver), c.answered);
        EXPECT_EQ(requestLog(), c.requests);
    }
}

// 2500 IDs go out as POSTs of 1000, 1000 and 500 that together carry each ID once. The route lets
// an answer through only after three arrivals, so batches sent one after another would leave the
// first waiting out the ten seconds, pass would return false, and the flag would be cleared.
TEST_F(NameResolverTest, SendsAThousandNamesPerRequestAllAtOnce)
{
    Gate gate;
    bool allInFlightTogether = true;
    // Guards the flag, which answers update from the server side while the test reads it at the
    // end.
    std::mutex flagMutex;
    // Each answer waits until all three requests have arrived: only batches started
    // together can all get through.
    server.route("POST", namesPath, [&](const RecordedRequest &request) {
        const bool together = gate.pass(3);
        const std::lock_guard lock(flagMutex);
        allInFlightTogether = allInFlightTogether && together;
        return namesAnswer(request);
    });
    QList<qint64> ids;
    for (qint64 id = 1; id <= 2500; ++id)
        ids.append(id);
    NameResolver resolver(esi);

    const auto result = QCoro::waitFor(resolver.resolveNames(ids));

    EXPECT_EQ(result.size(), 2500);
    EXPECT_EQ(result.value(2500), nameOf(2500));
    QList<qsizetype> sizes;
    QList<qint64> sent;
    for (const auto &request : server.requestsTo(namesPath)) {
        sizes.append(idsInBody(request).size());
        sent.append(idsInBody(request));
    }
    std::sort(sizes.begin(), sizes.end());
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sizes, (QList<qsizetype>{500, 1000, 1000}));
    EXPECT_EQ(sent, ids);
    const std::lock_guard lock(flagMutex);
    EXPECT_TRUE(allInFlightTogether);
}

// Calls made while a matching lookup is under way join it: the second names call for 8 shares the
// POST for [7,8] and gets back only its own ID, and the structure is fetched once for two tokens,
// giving one request per endpoint.
TEST_F(NameResolverTest, CallersAskingMeanwhileShareTheRequestUnderWay)
{
    NameResolver resolver(esi);

    auto firstNames = resolver.resolveNames({7, 8});
    auto secondNames = resolver.resolveNames({8});
    // A caller that stops waiting does not stop its lookup: the second caller still gets it.
    (void)resolver.resolveStations({station});
    auto laterStation = resolver.resolveStations({station});
    auto firstStructure = resolver.resolveStructures({structure}, QStringLiteral("first"));
    auto secondStructure = resolver.resolveStructures({structure}, QStringLiteral("second"));

    EXPECT_EQ(QCoro::waitFor(std::move(firstNames)), (QHash<qint64, QString>{{7, nameOf(7)}, {8, nameOf(8)}}));
    EXPECT_EQ(QCoro::waitFor(std::move(secondNames)), (QHash<qint64, QString>{{8, nameOf(8)}}));
    EXPECT_EQ(QCoro::waitFor(std::move(laterStation)).value(station), (NameResolver::StationInfo{"Jita IV - Moon 4", 30000142}));
    const NameResolver::StructureInfo keepstar{"Keepstar", 30000142};
    EXPECT_EQ(QCoro::waitFor(std::move(firstStructure)).value(structure), keepstar);
    EXPECT_EQ(QCoro::waitFor(std::move(secondStructure)).value(structure), keepstar);

    EXPECT_EQ(requestLog(), (QStringList{"GET /latest/universe/stations/60003760/", "GET /latest/universe/structures/1000000000000/",
                                         "POST /latest/universe/names/ [7,8]"}));
    // The structure is read with the token of the caller that started the request.
    EXPECT_EQ(server.requestsTo(structurePath(structure)).front().header("Authorization"), "Bearer first");
}

// Each kind of lookup is answered once; repeating all of them after clearing the log must send
// nothing.
TEST_F(NameResolverTest, AnswersRepeatLookupsFromMemory)
{
    NameResolver resolver(esi);
    const std::vector<std::pair<Call, QList<qint64>>> calls = {
        {names({7}), {7}},
        {stations({station}), {station}},
        {structures({structure}), {structure}},
        {tickers({corporation}, {alliance}), {corporation, alliance}},
    };
    for (const auto &[call, answered] : calls)
        EXPECT_EQ(call(resolver), answered);
    server.clearLog();
    for (const auto &[call, answered] : calls)
        EXPECT_EQ(call(resolver), answered);
    EXPECT_EQ(requestLog(), QStringList());
}

// The first resolver writes names and tickers to the store. After reopen() a new resolver answers
// them with no request, while the station is fetched again because its answer did not persist.
TEST_F(NameResolverTest, StoredNamesAndTickersSurviveARestartStationsDoNot)
{
    {
        NameResolver resolver(esi, &store());
        EXPECT_EQ(QCoro::waitFor(resolver.resolveNames({7, corporation})).size(), 2);
        EXPECT_EQ(QCoro::waitFor(resolver.resolveTickers({corporation}, {})).value(corporation), "CORP");
        EXPECT_EQ(QCoro::waitFor(resolver.resolveStations({station})).size(), 1);
    }
    reopen();
    server.clearLog();
    NameResolver restarted(esi, &store());

    EXPECT_EQ(QCoro::waitFor(restarted.resolveNames({7, corporation})),
              (QHash<qint64, QString>{{7, nameOf(7)}, {corporation, nameOf(corporation)}}));
    EXPECT_EQ(QCoro::waitFor(restarted.resolveTickers({corporation}, {})), (QHash<qint64, QString>{{corporation, "CORP"}}));
    EXPECT_EQ(requestLog(), QStringList());
    EXPECT_EQ(QCoro::waitFor(restarted.resolveStations({station})).size(), 1);
    EXPECT_EQ(requestLog(), QStringList{"GET /latest/universe/stations/60003760/"});
}

// Only the corporation's name was looked up. Its row gains the ticker, while the alliance, whose
// name is unknown, gets no row though its ticker is still answered.
TEST_F(NameResolverTest, TickerIsStoredOnlyBesideAKnownName)
{
    NameResolver resolver(esi, &store());
    ASSERT_EQ(QCoro::waitFor(resolver.resolveNames({corporation})).size(), 1);

    EXPECT_EQ(QCoro::waitFor(resolver.resolveTickers({corporation}, {alliance})),
              (QHash<qint64, QString>{{corporation, "CORP"}, {alliance, "ALLY"}}));

    const auto rows = store().loadEntityCache();
    EXPECT_EQ(rows.size(), 1) << "the alliance's name is unknown, so its ticker stays in memory";
    EXPECT_EQ(rows.value(corporation), (storage::PersistentStore::EntityName{nameOf(corporation), QStringLiteral("CORP")}));
}

// A ticker is stored behind the database's pending writes (a corporation's 100,000
// assets, say) without the main thread waiting for them.
TEST_F(NameResolverTest, StoringATickerDoesNotHoldTheMainThreadBehindPendingWrites)
{
    NameResolver resolver(esi, &store());
    ASSERT_EQ(QCoro::waitFor(resolver.resolveNames({corporation})).size(), 1);

    // A main thread that waited for the writes would hang here.
    testsupport::HeldWriter writer(store());
    // HeldWriter keeps the store's writes pending; resolveTickers must still return while they are
    // held.
    const QHash<qint64, QString> tickers = QCoro::waitFor(resolver.resolveTickers({corporation}, {}));
    writer.release();
    const QFuture<bool> pending = writer.hold();
    EXPECT_EQ(tickers, (QHash<qint64, QString>{{corporation, "CORP"}}));
    // loadEntityCache sees the ticker, written after the held writes were released.
    EXPECT_EQ(store().loadEntityCache().value(corporation).ticker, std::optional<QString>(QStringLiteral("CORP")))
        << "stored once the writes before it are done";
    EXPECT_TRUE(pending.isFinished());
}

// The first names POST and the first corporation GET fail, so nothing is answered or stored.
// Failures of this kind are not remembered, so the repeat sends each request again and is
// answered, making two per endpoint.
TEST_F(NameResolverTest, FailedNamesAndTickersAreAskedForAgain)
{
    NameResolver resolver(esi, &store());
    server.failNthRequestTo(namesPath, 1);
    server.failNthRequestTo(corporationPath(corporation), 1);

    EXPECT_EQ(names({7, 8})(resolver), QList<qint64>());
    EXPECT_EQ(tickers({corporation}, {})(resolver), QList<qint64>());
    EXPECT_EQ(store().loadEntityCache().size(), 0);

    EXPECT_EQ(names({7, 8})(resolver), (QList<qint64>{7, 8}));
    EXPECT_EQ(tickers({corporation}, {})(resolver), QList<qint64>{corporation});
    EXPECT_EQ(server.requestsTo(namesPath).size(), 2);
    EXPECT_EQ(server.requestsTo(corporationPath(corporation)).size(), 2);
}

// Each case builds its own ESIService so a throttle block or retry delay does not carry into the
// next. Only a 404 station and a 403 structure are marked refused and never asked for again, the
// structure under any token. An undecodable body, a 5xx, a throttle block or a 429 leave the ID to
// be asked for after the clock moves on.
TEST_F(NameResolverTest, OnlyStationsAndStructuresTheApiRefusedAreRemembered)
{
    using Setup = std::function<void(esi::ESIService &)>;
    // The block stops the first request before it reaches the server, which is why the throttle
    // cases count one request in all.
    const Setup blockThrottle = [](esi::ESIService &service) { service.throttle().block(30); };
    const auto failOnce = [this](const QString &path, FakeResponse response) -> Setup {
        return [this, path, response](esi::ESIService &) { server.failNthRequestTo(path, 1, response); };
    };
    const struct {
        const char *why;
        Setup beforeFirstCall;
        Call first;
        Call second; // after the clock has moved past any block
        QString path;
        int requests;
        QList<qint64> secondAnswer;
        bool refused; // a definite answer that may replace a known name with a fallback
    } cases[] = {
        {"a station that is not found is not asked for again", failOnce(stationPath(station), FakeResponse::error(404)),
         stations({station}), stations({station}), stationPath(station), 1, {}, true},
        {"a structure refused under one token is refused for every token", failOnce(structurePath(structure), FakeResponse::error(403)),
         structures({structure}, QStringLiteral("one")), structures({structure}, QStringLiteral("other")), structurePath(structure), 1, {},
         true},
        {"an undecodable structure is asked for later", failOnce(structurePath(structure), FakeResponse::json("{}")),
         structures({structure}), structures({structure}), structurePath(structure), 2, {structure}, false},
        {"so is one the server failed on", failOnce(structurePath(structure), FakeResponse::error(503)), structures({structure}),
         structures({structure}), structurePath(structure), 2, {structure}, false},
        {"and a station", failOnce(stationPath(station), FakeResponse::error(500)), stations({station}), stations({station}),
         stationPath(station), 2, {station}, false},
        {"a station the throttle refused was never sent and is asked for later", blockThrottle, stations({station}),
         stations({station}), stationPath(station), 1, {station}, false},
        {"so is a structure", blockThrottle, structures({structure}), structures({structure}), structurePath(structure), 1, {structure}, false},
        {"a structure the API rate-limited is asked for later",
         failOnce(structurePath(structure), FakeResponse::error(429).withRetryAfter(5)), structures({structure}),
         structures({structure}), structurePath(structure), 2, {structure}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        server.clearLog();
        esi::ESIService caseEsi(server.baseUrl(), *m_clock);
        NameResolver resolver(caseEsi);
        c.beforeFirstCall(caseEsi);

        EXPECT_EQ(c.first(resolver), QList<qint64>());
        // Each case looks up only one of the two IDs, so checking both shows whether that one was
        // marked.
        EXPECT_EQ(resolver.isRefused(station) || resolver.isRefused(structure), c.refused);
        // Moves the clock past the 30 throttle block and the 429's retry delay before the second
        // call.
        m_clock->advance(60'000);
        EXPECT_EQ(c.second(resolver), c.secondAnswer);
        EXPECT_EQ(server.requestsTo(c.path).size(), c.requests);
    }
}

TEST_F(NameResolverTest, DestroyingTheResolverWithLookupsInFlightIsSafe)
{
    Gate gate;
    const auto held = [&gate](FakeResponse response) {
        return [&gate, response](const RecordedRequest &) {
            gate.pass();
            return response;
        };
    };
    auto resolver = std::make_unique<NameResolver>(esi, &store());
    // The corporation's name is stored first, so a ticker arriving later would have a row to be
    // written beside.
    ASSERT_EQ(QCoro::waitFor(resolver->resolveNames({corporation})).size(), 1);
    server.route("POST", namesPath, [&gate](const RecordedRequest &request) {
        gate.pass();
        return namesAnswer(request);
    });
    server.route("GET", stationPath(station), held(FakeResponse::json(R"({"name":"Jita IV - Moon 4","system_id":30000142})")));
    server.route("GET", corporationPath(corporation), held(FakeResponse::json(R"({"name":"Corp","ticker":"CORP"})")));

    auto namesTask = resolver->resolveNames({7});
    auto stationsTask = resolver->resolveStations({station});
    auto tickersTask = resolver->resolveTickers({corporation}, {});
    // The log still holds the earlier names POST, so four requests mean all three new lookups have
    // reached the server and wait at the gate.
    ASSERT_TRUE(server.waitForRequests(4));
    resolver.reset();
    // The resolver is gone before any answer is released.
    gate.open();

    // The answers still reach the callers, but nothing is cached or stored any more.
    EXPECT_EQ(QCoro::waitFor(std::move(namesTask)).value(7), nameOf(7));
    EXPECT_EQ(QCoro::waitFor(std::move(stationsTask)).size(), 1);
    EXPECT_EQ(QCoro::waitFor(std::move(tickersTask)).value(corporation), "CORP");
    const auto rows = store().loadEntityCache();
    // Only the row from the earlier names call exists, and its ticker stays unset.
    EXPECT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.value(corporation).ticker, std::nullopt);
}

// "cancelled", or how many IDs the lookup answered: how a caller's wait ended.
template<typename Result>
QCoro::Task<QString> waitOutcome(QCoro::Task<Result> lookup)
{
    // Only common::Cancelled is caught; any other exception goes on to whoever waits on the
    // outcome.
    try {
        const Result answered = co_await std::move(lookup);
        co_return QString::number(answered.size());
    } catch (const common::Cancelled &) {
        co_return QStringLiteral("cancelled");
    }
}

// The owner closes the resolver as it goes: whoever waits on a lookup that another
// call started, or on a names batch, ends with Cancelled before close() returns,
// instead of resuming on a later turn into an owner that is gone. A caller whose own
// request is out resumes when that request ends; later lookups throw at once.
TEST_F(NameResolverTest, ClosingEndsEveryWaitOnASharedLookupAtOnce)
{
    Gate gate;
    server.route("POST", namesPath, [&gate](const RecordedRequest &request) {
        gate.pass();
        return namesAnswer(request);
    });
    server.route("GET", stationPath(station), [&gate](const RecordedRequest &) {
        gate.pass();
        return FakeResponse::json(R"({"name":"Jita IV - Moon 4","system_id":30000142})");
    });
    NameResolver resolver(esi);
    auto names = waitOutcome(resolver.resolveNames({7}));
    auto joined = waitOutcome(resolver.resolveNames({7}));
    auto leading = waitOutcome(resolver.resolveStations({station}));
    auto following = waitOutcome(resolver.resolveStations({station}));
    // The two held requests are the names POST and the station GET of the first call in each pair;
    // the second calls joined them.
    ASSERT_TRUE(server.waitForRequests(2));

    resolver.close();
    // close() has already ended names, joined and following. Leading, whose own GET is still out,
    // resumes only after the gate opens and then gets its one station.
    EXPECT_TRUE(names.isReady() && joined.isReady() && following.isReady());
    EXPECT_FALSE(leading.isReady());
    gate.open();
    EXPECT_EQ(QCoro::waitFor(std::move(names)), QStringLiteral("cancelled"));
    EXPECT_EQ(QCoro::waitFor(std::move(joined)), QStringLiteral("cancelled"));
    EXPECT_EQ(QCoro::waitFor(std::move(following)), QStringLiteral("cancelled"));
    EXPECT_EQ(QCoro::waitFor(std::move(leading)), QStringLiteral("1"));

    // After close, every kind of lookup ends in Cancelled.
    EXPECT_EQ(QCoro::waitFor(waitOutcome(resolver.resolveNames({corporation}))), QStringLiteral("cancelled"));
    EXPECT_EQ(QCoro::waitFor(waitOutcome(resolver.resolveStructures({structure}, QStringLiteral("t")))), QStringLiteral("cancelled"));
    EXPECT_EQ(QCoro::waitFor(waitOutcome(resolver.resolveStations({station}))), QStringLiteral("cancelled"));
    EXPECT_EQ(QCoro::waitFor(waitOutcome(resolver.resolveTickers({corporation}, {}))), QStringLiteral("cancelled"));
}

} // namespace

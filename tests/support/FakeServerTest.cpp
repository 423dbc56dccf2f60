/*
 * Checks FakeServer from a real client: each test sends requests through a QNetworkAccessManager
 * with the send coroutine and blocks on QCoro::waitFor while the server answers on its own thread,
 * then compares status, body and headers. Table-driven cases cover route matching, response
 * headers, the request log, paged routes, conditional requests and failure rules. Further tests
 * cover holds and the server's stop, loading routes from a fixture folder, and refusing fixture
 * files that lie outside that folder.
 */
#include "support/FakeServer.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopedPointer>
#include <QTemporaryDir>

#include <QCoro/QCoroNetworkReply>
#include <gtest/gtest.h>

#include "support/RouteFolder.h"
#include "support/WaitUntil.h"

using namespace std::chrono_literals;
using testsupport::FakeResponse;
using testsupport::FakeServer;
using testsupport::QueryItems;

namespace {

// What a client received, copied out so the reply can be deleted; status stays 0 when the reply
// carried no HTTP status.
struct Answer
{
    int status = 0;
    QByteArray body;
    QList<QNetworkReply::RawHeaderPair> headers;

    // Returns the first header whose name matches without regard to case, else an empty array, so
    // an empty value and a missing header look alike here.
    [[nodiscard]] QByteArray header(const QByteArray &name) const
    {
        for (const auto &[key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return {};
    }
};

// Sends one request and collects the answer once the reply has finished; the scoped pointer hands
// the reply to deleteLater when the coroutine ends.
QCoro::Task<Answer> send(QNetworkAccessManager *network, QByteArray method, QUrl url, QByteArray body,
                         testsupport::HeaderList headers)
{
    QNetworkRequest request(url);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    // A custom "HEAD" verb would make the client wait for a body that never comes.
    QScopedPointer<QNetworkReply, QScopedPointerDeleteLater> reply(
        method == "HEAD" ? network->head(request) : network->sendCustomRequest(request, method, body));
    // Resumes once the reply has finished, whether with an answer or an error; a 404 still yields
    // its body through readAll.
    co_await reply.get();
    Answer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    answer.headers = reply->rawHeaderPairs();
    co_return answer;
}

// Each test gets a fresh server on an ephemeral port and its own client; fetch blocks the test
// body, running the event loop until the answer is in.
class FakeServerTest : public ::testing::Test
{
protected:
    Answer fetch(const QByteArray &method, const QString &pathAndQuery, const QByteArray &body = {},
                 const testsupport::HeaderList &headers = {})
    {
        return QCoro::waitFor(send(&m_network, method, m_server.url(pathAndQuery), body, headers));
    }

    // Declared first, so it stops after the client has closed its connections.
    FakeServer m_server;
    QNetworkAccessManager m_network;
};

// Routes are added in an order that tests precedence: /a/ has a catch-all GET before a narrower
// one keyed on type_id=34, and /c/ is routed twice so that the second must win.
TEST_F(FakeServerTest, RoutesByMethodPathAndQuery)
{
    m_server.get(QStringLiteral("/a/"), FakeResponse::json("\"any query\""));
    m_server.get(QStringLiteral("/a/"), FakeResponse::json("\"type 34\""), {{"type_id", "34"}});
    m_server.post(QStringLiteral("/a/"), FakeResponse::json("\"posted\"", 201));
    m_server.get(QStringLiteral("/c/"), FakeResponse::json("\"old\""));
    m_server.get(QStringLiteral("/c/"), FakeResponse::json("\"new\""));
    m_server.get(QStringLiteral("/names/Ærin Ŧor/"), FakeResponse::json("\"decoded\""));

    // Each case says why it holds and SCOPED_TRACE prints that on failure. For example
    // "/a/?type_id=35" misses the type_id=34 route and falls to the catch-all, while "%33%34"
    // decodes to "34" and matches it.
    const struct {
        const char *why;
        QByteArray method;
        QString pathAndQuery;
        int status;
        QByteArray body;
    } cases[] = {
        {"a route without query items takes any query", "GET", "/a/?type_id=35", 200, "\"any query\""},
        {"given query items must all be there, others may be", "GET", "/a/?page=2&type_id=34", 200, "\"type 34\""},
        {"query values are compared decoded", "GET", "/a/?type_id=%33%34", 200, "\"type 34\""},
        {"the method is part of the match", "POST", "/a/", 201, "\"posted\""},
        {"HEAD uses the GET routes, without a body", "HEAD", "/a/", 200, ""},
        {"a later route overrides an earlier one", "GET", "/c/", 200, "\"new\""},
        {"the path is compared decoded", "GET", "/names/%C3%86rin%20%C5%A6or/", 200, "\"decoded\""},
        {"the path must match exactly", "GET", "/a", 404, {}},
        {"an unrouted method is not found", "DELETE", "/a/", 404, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const Answer answer = fetch(c.method, c.pathAndQuery);
        EXPECT_EQ(answer.status, c.status);
        // An unrouted 404 carries noRouteError in its body, which tells it apart from a route
        // whose own answer is 404.
        if (c.status == 404)
            EXPECT_TRUE(answer.body.contains(FakeServer::noRouteError)) << answer.body.toStdString();
        else
            EXPECT_EQ(answer.body, c.body);
    }
}

TEST_F(FakeServerTest, SendsResponseHeaders)
{
    // The limit helpers take either a number or raw text, so one route sends a well-formed 0 and
    // 37 beside a malformed "abc" that a client must refuse.
    m_server.get(QStringLiteral("/limits/"), FakeResponse::json("{}", 420)
                                                  .withErrorLimitRemain(0)
                                                  .withErrorLimitReset(37)
                                                  .withRateLimitRemaining("abc")
                                                  .withRateLimitLimit("150/15m")
                                                  .withRetryAfter(2.5)
                                                  .withHeader("X-Pages", "2")
                                                  .withHeader("x-pages", "3"));

    const Answer answer = fetch("GET", QStringLiteral("/limits/"));
    EXPECT_EQ(answer.status, 420);
    EXPECT_EQ(answer.header("X-ESI-Error-Limit-Remain"), "0");
    EXPECT_EQ(answer.header("X-ESI-Error-Limit-Reset"), "37");
    EXPECT_EQ(answer.header("X-Ratelimit-Remaining"), "abc");
    EXPECT_EQ(answer.header("X-Ratelimit-Limit"), "150/15m");
    EXPECT_EQ(answer.header("Retry-After"), "2.5");
    // X-Pages and then x-pages: withHeader compares names without case, so the second call
    // replaces the first and only "3" reaches the client.
    EXPECT_EQ(answer.header("X-Pages"), "3") << "a header set again replaces the earlier value";
    // FakeResponse::json sets this content type although the route never names it.
    EXPECT_EQ(answer.header("Content-Type"), "application/json; charset=utf-8");
}

TEST_F(FakeServerTest, LogsEveryRequestWithHeadersQueryAndBody)
{
    m_server.post(QStringLiteral("/token"), FakeResponse::json("{}"));

    // The query spells spaces both as %20 and as + and has an item with an empty value; the form
    // body holds an encoded plus (%2B) that must reach the log unchanged, since only the path and
    // query are decoded.
    fetch("POST", QStringLiteral("/token?scope=a%20b+c&empty="), "grant_type=refresh_token&refresh_token=x%2By",
          {{"Authorization", "Basic abc"}, {"Content-Type", "application/x-www-form-urlencoded"}});
    fetch("GET", QStringLiteral("/nowhere/"));

    const auto all = m_server.requests();
    ASSERT_EQ(all.size(), 2u) << "unmatched requests are logged too";
    const auto &token = all.front();
    EXPECT_EQ(token.method, "POST");
    EXPECT_EQ(token.path, QStringLiteral("/token"));
    const QueryItems query = {{"scope", "a b c"}, {"empty", ""}};
    // Both %20 and + decode to a space, and an item with an empty value is kept.
    EXPECT_EQ(token.query, query) << "form values are not mixed into the query";
    EXPECT_EQ(token.header("authorization"), "Basic abc");
    // The log must hold only the headers the client sent, not entries the server adds of its own,
    // checked here by one such name.
    EXPECT_FALSE(token.hasHeader("REMOTE_ADDR")) << "only headers the client sent";
    EXPECT_EQ(token.body, "grant_type=refresh_token&refresh_token=x%2By");

    // requestsTo matches the decoded path exactly; clearLog then empties the log that requestCount
    // counts.
    EXPECT_EQ(m_server.requestsTo(QStringLiteral("/nowhere/")).size(), 1u);
    m_server.clearLog();
    EXPECT_EQ(m_server.requestCount(), 0);
}

TEST_F(FakeServerTest, ServesPagesWithTheirCount)
{
    // One paged route built from raw JSON pages and keyed on type_id=34, and one whose second page
    // sets its own X-Pages, which pagedGet must leave as set instead of writing its page count.
    m_server.pagedGet(QStringLiteral("/orders/"), QList<QByteArray>{"[1]", "[2]", "[3]"}, {{"type_id", "34"}});
    m_server.pagedGet(QStringLiteral("/shrinking/"),
                      QList<FakeResponse>{FakeResponse::json("[1]"), FakeResponse::json("[2]").withHeader("X-Pages", "1")});

    const struct {
        const char *why;
        QString pathAndQuery;
        int status;
        QByteArray body;
        QByteArray pages;
    } cases[] = {
        {"a missing page reads as page 1", "/orders/?type_id=34", 200, "[1]", "3"},
        {"each page has its own body", "/orders/?type_id=34&page=2", 200, "[2]", "3"},
        {"the last page", "/orders/?page=3&type_id=34", 200, "[3]", "3"},
        {"past the last page", "/orders/?type_id=34&page=4", 404, {}, {}},
        {"page 0", "/orders/?type_id=34&page=0", 404, {}, {}},
        {"a page that is not a number", "/orders/?type_id=34&page=2x", 404, {}, {}},
        {"the route's query still has to match", "/orders/?type_id=35&page=2", 404, {}, {}},
        {"a page may set its own count", "/shrinking/?page=2", 200, "[2]", "1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const Answer answer = fetch("GET", c.pathAndQuery);
        EXPECT_EQ(answer.status, c.status);
        // Body and page count are compared only on 200 answers; a page out of range gets a 404
        // with no count to check.
        if (c.status == 200) {
            EXPECT_EQ(answer.body, c.body);
            EXPECT_EQ(answer.header("X-Pages"), c.pages);
        }
    }
}

// As the game's API documents its 304: no body, and of the answer's headers only
// Cache-Control, ETag, Expires and Last-Modified (so no page count).
TEST_F(FakeServerTest, AConditionalRequestNamingTheETagGetsA304WithTheDocumentedHeadersOnly)
{
    // Page 1 carries an ETag, the four headers a 304 keeps and an error-limit header a 304 must
    // drop; page 2 keeps the page count at 2 for the first check.
    m_server.pagedGet(QStringLiteral("/kept/"), QList<FakeResponse>{FakeResponse::json("[1]")
                                                                        .withHeader("ETag", "\"p1\"")
                                                                        .withHeader("Cache-Control", "public")
                                                                        .withHeader("Expires", "Sun, 06 Nov 2044 08:49:37 GMT")
                                                                        .withHeader("Last-Modified", "Sun, 06 Nov 1994 08:49:37 GMT")
                                                                        .withErrorLimitRemain(99),
                                                                    FakeResponse::json("[2]")});

    // "p0" is not the route's ETag, so the whole 200 answer goes out, page count included.
    const Answer changed = fetch("GET", QStringLiteral("/kept/?page=1"), {}, {{"If-None-Match", "\"p0\""}});
    EXPECT_EQ(changed.status, 200) << "another ETag: the whole answer";
    EXPECT_EQ(changed.header("X-Pages"), "2");

    // If-None-Match may list several ETags; naming "p1" anywhere in the list is enough for a 304.
    const Answer kept = fetch("GET", QStringLiteral("/kept/?page=1"), {}, {{"If-None-Match", "\"p0\", \"p1\""}});
    EXPECT_EQ(kept.status, 304);
    EXPECT_TRUE(kept.body.isEmpty());
    EXPECT_EQ(kept.header("ETag"), "\"p1\"");
    EXPECT_EQ(kept.header("Cache-Control"), "public");
    EXPECT_EQ(kept.header("Expires"), "Sun, 06 Nov 2044 08:49:37 GMT");
    EXPECT_EQ(kept.header("Last-Modified"), "Sun, 06 Nov 1994 08:49:37 GMT");
    // Absent from the 304: the page count, the error limit and Content-Type, since the answer has
    // no body.
    for (const QByteArray name : {"X-Pages", "X-ESI-Error-Limit-Remain", "Content-Type"})
        EXPECT_TRUE(kept.header(name).isEmpty()) << name.toStdString();
}

TEST_F(FakeServerTest, FailsExactlyTheChosenRequest)
{
    // One request is made before the rules are added, so it must count towards none of them.
    m_server.get(QStringLiteral("/a/"), FakeResponse::json("[]"));
    m_server.get(QStringLiteral("/b/"), FakeResponse::json("[]"));
    m_server.pagedGet(QStringLiteral("/p/"), QList<QByteArray>{"[1]", "[2]"});

    // Counting starts when a rule is added; each rule fires once.
    fetch("GET", QStringLiteral("/a/"));
    // Counts every request from now on: the first /b/ below is number 1, so the first /a/ is
    // number 2 and fails with 503.
    m_server.failNthRequest(2, FakeResponse::error(503, "{\"error\":\"down\"}"));
    m_server.failNthRequestTo(QStringLiteral("/b/"), 2, FakeResponse::error(502));
    m_server.failPage(QStringLiteral("/p/"), 2, FakeResponse::error(500));

    // Each step gives the status the rules produce at that point; a rule fires once and then lets
    // matching requests through, as the 200 after each failure shows.
    const struct {
        QString pathAndQuery;
        int status;
    } sequence[] = {
        {"/b/", 200},          // first request overall, first to /b/
        {"/a/", 503},          // second overall
        {"/a/", 200},          // the global rule is spent
        {"/b/", 502},          // second to /b/
        {"/b/", 200},
        {"/p/", 200},          // page 1 (missing page)
        {"/p/?page=2", 500},   // first request for page 2
        {"/p/?page=2", 200},
    };
    for (const auto &step : sequence) {
        SCOPED_TRACE(step.pathAndQuery.toStdString());
        EXPECT_EQ(fetch("GET", step.pathAndQuery).status, step.status);
    }
    // Nine requests: the eight steps plus the one made before the rules; failed requests are
    // logged like routed ones.
    EXPECT_EQ(m_server.requestCount(), qsizetype(std::size(sequence)) + 1);
}

// One request waits on a hold while another, unheld one is answered, showing that a hold blocks
// only the request that waits on it.
TEST_F(FakeServerTest, AHeldAnswerWaitsForItsReleaseAndHoldsNoOtherRequest)
{
    testsupport::AnswerHold hold;
    m_server.get(QStringLiteral("/held/"), FakeResponse::json("[1]").heldBy(hold));
    m_server.get(QStringLiteral("/free/"), FakeResponse::json("[]"));

    // The coroutine starts the request but is not awaited; the test waits only until the server
    // has logged it, which for a held answer means it already waits on the hold.
    auto held = send(&m_network, "GET", m_server.url(QStringLiteral("/held/")), {}, {});
    ASSERT_TRUE(m_server.waitForRequests(1, QStringLiteral("/held/")));
    EXPECT_EQ(fetch("GET", QStringLiteral("/free/")).status, 200);
    EXPECT_EQ(m_server.requestCount(), 2);
    // Checked after the /free/ round trip, which gave the held reply time to arrive had the hold
    // let it through.
    EXPECT_FALSE(held.isReady()) << "the held answer is still pending";

    hold.release();
    const Answer answer = QCoro::waitFor(std::move(held));
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, "[1]");
    // A released hold stays open, so a new request to the held route is answered at once.
    EXPECT_EQ(fetch("GET", QStringLiteral("/held/")).body, "[1]") << "a released hold lets later answers through";
}

// The manual universe program delays answers to mimic latency; a test must still end.
// A held request is logged once it waits on its hold, so the stop finds it waiting.
TEST(FakeServerHold, StoppingTheServerReleasesWhatItHoldsAndCutsDelaysShort)
{
    // Never released by the test; only the server's stop can let its request go.
    testsupport::AnswerHold never;
    QNetworkAccessManager network;
    QScopedPointer<QNetworkReply> held;
    QScopedPointer<QNetworkReply> late;
    {
        FakeServer server;
        server.get(QStringLiteral("/held/"), FakeResponse::json("[]").heldBy(never));
        // A delay of ten minutes, which the stop must cut short for the test to end.
        server.get(QStringLiteral("/late/"), FakeResponse::json("[]").withDelay(10min));
        held.reset(network.get(QNetworkRequest(server.url(QStringLiteral("/held/")))));
        late.reset(network.get(QNetworkRequest(server.url(QStringLiteral("/late/")))));
        // Both requests are logged before their waits begin, so leaving this scope stops a server
        // with both in flight.
        ASSERT_TRUE(server.waitForRequests(2));
    } // Stopped: every server thread has ended.
    EXPECT_TRUE(never.isReleased()) << "the hold the request waited on was let go";
    // The test asks only that both replies end, not how.
    EXPECT_TRUE(testsupport::waitUntil([&] { return held->isFinished() && late->isFinished(); }))
        << "both replies end";
}

// Loads the routes folder from the test data; the exact bodies, trailing newline included, show
// the files are served byte for byte.
TEST(FakeServerRouteFolder, ServesTheFixtureFolder)
{
    FakeServer server;
    QNetworkAccessManager network;
    const QString root = QStringLiteral(QUILLMERE_TEST_DATA "/support/routes");
    // The folder's manifest lists three routes.
    ASSERT_EQ(testsupport::loadRouteFolder(server, root), 3);

    const auto fetch = [&](const QByteArray &method, const QString &pathAndQuery) {
        return QCoro::waitFor(send(&network, method, server.url(pathAndQuery), {}, {}));
    };
    const Answer status = fetch("GET", QStringLiteral("/latest/status/"));
    EXPECT_EQ(status.status, 200);
    EXPECT_EQ(status.body, "{\"players\":1234}\n");
    EXPECT_EQ(status.header("X-ESI-Error-Limit-Remain"), "99");
    EXPECT_EQ(status.header("Content-Type"), "application/json; charset=utf-8");

    const Answer page2 = fetch("GET", QStringLiteral("/latest/markets/10000002/orders/?type_id=34&page=2"));
    EXPECT_EQ(page2.body, "[{\"order_id\":2}]\n");
    EXPECT_EQ(page2.header("X-Pages"), "2");

    EXPECT_EQ(fetch("POST", QStringLiteral("/latest/universe/names/")).status, 404);
    // Same 404 status as an unrouted request, but without noRouteError in the body, so the answer
    // came from the manifest.
    EXPECT_FALSE(fetch("POST", QStringLiteral("/latest/universe/names/")).body.contains(FakeServer::noRouteError))
        << "a listed 404 is the route's own answer";
}

// Builds a root folder beside a file outside it, plus one symbolic link that stays inside and one
// that leads out, then checks which names fixtureFilePath accepts and that a manifest naming an
// outside file is refused as a whole.
TEST(FakeServerRouteFolder, RefusesFilesOutsideTheFolder)
{
    QTemporaryDir top;
    ASSERT_TRUE(top.isValid());
    const QDir dir(top.path());
    ASSERT_TRUE(dir.mkpath(QStringLiteral("root/sub")));
    const auto write = [](const QString &path, const QByteArray &text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write(dir.filePath(QStringLiteral("secret.json")), "{}");
    write(dir.filePath(QStringLiteral("root/sub/ok.json")), "{}");
    // Both links must exist for the link cases below to mean anything.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("secret.json")), dir.filePath(QStringLiteral("root/leak.json"))));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("root/sub/ok.json")), dir.filePath(QStringLiteral("root/inside.json"))));
    const QString root = dir.filePath(QStringLiteral("root"));

    const struct {
        const char *name;
        bool served;
    } cases[] = {
        {"sub/ok.json", true},
        {"inside.json", true},          // a link that stays inside
        {"../secret.json", false},
        {"sub/../../secret.json", false},
        {"sub/../sub/ok.json", false},  // ".." is refused even when it would stay inside
        {"leak.json", false},           // a link leading out
        {"/etc/hostname", false},
        {"sub\\ok.json", false},
        {"sub", false},                 // a folder is no body
        {"missing.json", false},
        {"", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(testsupport::fixtureFilePath(root, QString::fromUtf8(c.name)).has_value(), c.served);
    }

    // The first route of this manifest is good and the second reaches outside the folder; the good
    // one must not be added either.
    write(dir.filePath(QStringLiteral("root/routes.json")),
          R"({"routes": [{"path": "/fine/", "body": "sub/ok.json"}, {"path": "/leak/", "body": "../secret.json"}]})");
    FakeServer server;
    // loadRouteFolder throws rather than keeping the good route and skipping the bad one.
    EXPECT_THROW(testsupport::loadRouteFolder(server, root), std::runtime_error);
    QNetworkAccessManager network;
    EXPECT_EQ(QCoro::waitFor(send(&network, "GET", server.url(QStringLiteral("/fine/")), {}, {})).status, 404)
        << "a faulty manifest adds no route at all";
}

} // namespace

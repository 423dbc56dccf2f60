#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace testsupport {

using QueryItems = QList<std::pair<QString, QString>>;
using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

// Keeps answers back until the test releases them, so that a test orders two answers,
// or keeps a request in flight, by events instead of by delays. An answer that carries
// a hold (FakeResponse::heldBy) is sent once the hold is released, however long that
// takes; its request is logged once it waits on the hold (see FakeServer), so a test
// that saw it logged knows the release or the server's stop reaches it. Stopping the
// server releases the holds its requests wait on or come to. Copies share one state;
// release() may come from any thread.
class AnswerHold final
{
public:
    AnswerHold();

    // Sends every answer held now and lets later ones through at once.
    void release() const;
    [[nodiscard]] bool isReleased() const;
    // Blocks the calling thread (a server thread) until released.
    void wait() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// One answer of the fake services. Header values are raw text, so a test can send
// values a client must refuse ("1.0", "abc") as easily as good ones.
struct FakeResponse
{
    int status = 200;
    HeaderList headers;
    QByteArray body;
    // Waited on the server thread before answering; cut short when the server stops.
    // It mimics latency in the manual universe program; tests order answers with
    // holds, never with delays, so that no verdict depends on the machine's speed.
    std::chrono::milliseconds delay{0};
    // False sends the body with chunked transfer encoding and no Content-Length, as
    // servers that do not announce a download's size do.
    bool announceLength = true;
    // When above 0 the body goes out in pieces of this many bytes, so a client sees
    // its download progress in steps.
    qsizetype pieceBytes = 0;
    // Answered only once this is released (see AnswerHold).
    std::optional<AnswerHold> hold{};
    // The first piece goes out with the answer; the others wait for this, so a test
    // sees a download under way for as long as it needs to.
    std::optional<AnswerHold> restHold{};
    // When set, the connection closes once this many bytes of the body are out: a
    // download cut short, fewer bytes than the Content-Length announced, or, chunked,
    // without the closing chunk.
    std::optional<qsizetype> cutAfterBytes{};

    [[nodiscard]] static FakeResponse json(QByteArray body, int status = 200);
    [[nodiscard]] static FakeResponse error(int status, QByteArray body = {});

    // Replaces an earlier header of the same name (compared without case).
    FakeResponse &withHeader(const QByteArray &name, QByteArray value);
    FakeResponse &withDelay(std::chrono::milliseconds wait);
    FakeResponse &heldBy(AnswerHold gate);
    FakeResponse &withoutContentLength();
    FakeResponse &inPieces(qsizetype bytes);
    FakeResponse &restHeldBy(AnswerHold gate);
    FakeResponse &cutAfter(qsizetype bytes);

    FakeResponse &withErrorLimitRemain(QByteArray text);
    FakeResponse &withErrorLimitRemain(qint64 value);
    FakeResponse &withErrorLimitReset(QByteArray text);
    FakeResponse &withErrorLimitReset(qint64 seconds);
    FakeResponse &withRateLimitRemaining(QByteArray text);
    FakeResponse &withRateLimitRemaining(qint64 value);
    // The request-rate window as the API writes it, for example "150/15m".
    FakeResponse &withRateLimitLimit(QByteArray text);
    FakeResponse &withRetryAfter(QByteArray text);
    FakeResponse &withRetryAfter(double seconds);

    // First value of the header, empty when absent.
    [[nodiscard]] QByteArray header(const QByteArray &name) const;
};

// A request as the fake received it. The path and the query are decoded.
struct RecordedRequest
{
    QByteArray method;
    QString path;
    QueryItems query;
    HeaderList headers;
    QByteArray body;

    // First value of the header (compared without case), empty when absent.
    [[nodiscard]] QByteArray header(const QByteArray &name) const;
    [[nodiscard]] bool hasHeader(const QByteArray &name) const;
    [[nodiscard]] std::optional<QString> queryValue(const QString &name) const;
    // The "page" query item; missing reads as 1, anything but a positive decimal number as 0.
    [[nodiscard]] int page() const;
};

// Answers a request on a server thread: it must not touch objects of the main thread.
using RouteHandler = std::function<FakeResponse(const RecordedRequest &)>;

// The fake game services for tests: an HTTP server on 127.0.0.1 (an ephemeral port
// unless one is given) answering from a background thread, so a test can drive a
// coroutine with QCoro::waitFor on the main thread meanwhile.
//
// A route matches on method and path and, when query items are given, on each of
// them being present with exactly that value (other items are allowed; assert on
// them through the log). HEAD requests use the GET routes. The most recently added
// matching route answers; a request no route matches gets 404 with a body holding
// `noRouteError`. A route's 200 answer with an ETag goes out as 304 without a body to
// a request whose "If-None-Match" names that ETag, carrying only the headers the game's
// API sends on a 304: Cache-Control, ETag, Expires and Last-Modified. Every request is logged before any
// delay: once its answer is chosen and, when that answer is held, once it waits on the
// hold; but before a handler or gate of the test's own runs, since that may wait on the
// test itself.
//
// Failure rules are checked before the routes. Each fires once, on the Nth request
// it matches, counting from when it was added.
class FakeServer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FakeServer)

public:
    static constexpr const char *noRouteError = "fake-services: no route";

    // Port 0 picks a free one. Throws std::runtime_error when the port cannot be bound.
    explicit FakeServer(int port = 0, QObject *parent = nullptr);
    ~FakeServer() override;

    [[nodiscard]] int port() const { return m_port; }
    // "http://127.0.0.1:<port>"
    [[nodiscard]] QUrl baseUrl() const;
    // baseUrl() with this path (and query, e.g. "/a/?page=2") appended.
    [[nodiscard]] QUrl url(const QString &pathAndQuery) const;

    void route(const QByteArray &method, const QString &path, FakeResponse response, QueryItems query = {});
    void route(const QByteArray &method, const QString &path, RouteHandler handler, QueryItems query = {});
    void get(const QString &path, FakeResponse response, QueryItems query = {});
    void post(const QString &path, FakeResponse response, QueryItems query = {});

    // Pages 1..N of a GET route, chosen by the "page" query item (missing reads as 1).
    // Each answer carries "X-Pages: N" unless its response sets X-Pages itself; a page
    // outside 1..N gets 404.
    void pagedGet(const QString &path, QList<FakeResponse> pages, QueryItems query = {});
    void pagedGet(const QString &path, const QList<QByteArray> &jsonPages, QueryItems query = {});

    // Fails the Nth request from now (counting from 1) with the response instead of routing it.
    void failNthRequest(int n, FakeResponse response = FakeResponse::error(500));
    // Counts only requests to this path (any method).
    void failNthRequestTo(const QString &path, int n, FakeResponse response = FakeResponse::error(500));
    // Fails the first request for page K (missing "page" reads as 1) of this path.
    void failPage(const QString &path, int page, FakeResponse response = FakeResponse::error(500));

    // Asked after the failure rules and before the routes, on a server thread: an
    // answer it gives replaces the route's. For faults that depend on the request,
    // such as a bearer token the server calls expired. Empty: no gate.
    using Gate = std::function<std::optional<FakeResponse>(const RecordedRequest &)>;
    void setGate(Gate gate);

    // Drops every route and failure rule; the log stays.
    void clearRoutes();

    [[nodiscard]] std::vector<RecordedRequest> requests() const;
    [[nodiscard]] std::vector<RecordedRequest> requestsTo(const QString &path) const;
    [[nodiscard]] qsizetype requestCount() const;
    void clearLog();

    // Runs the event loop until `count` requests to `path` (any path when empty) are
    // logged, with no deadline of its own (see waitUntil); always true, for
    // ASSERT_TRUE call sites. For requests whose answers are not awaited, such as
    // ones held by an AnswerHold.
    bool waitForRequests(qsizetype count, const QString &path = {});

Q_SIGNALS:
    // Emitted from a server thread each time a request is logged.
    void requestLogged();

private:
    struct Route
    {
        QByteArray method;
        QString path;
        QueryItems query;
        RouteHandler handler;
        // The server's own answers (fixed or paged), which never wait on the test.
        bool answersAtOnce = false;
    };
    struct FailureRule
    {
        QString path; // empty: every path
        std::optional<int> page;
        int remaining; // matching requests still to let through, plus one
        FakeResponse response;
    };

    void serve(const httplib::Request &request, httplib::Response &response);
    // Calls `beforeTestCode` before it runs the gate or a handler of the test's own.
    [[nodiscard]] FakeResponse answer(const RecordedRequest &request, const std::function<void()> &beforeTestCode);
    void addRoute(Route route);
    void log(const RecordedRequest &request);
    void waitFor(std::chrono::milliseconds delay);
    // Logs `request` (unless null) as it starts to wait, so nothing stops the server
    // between the log and the wait.
    void waitForRelease(const AnswerHold &hold, const RecordedRequest *request = nullptr);
    [[nodiscard]] qsizetype countRequests(const QString &path) const;

    std::unique_ptr<httplib::Server> m_server;
    int m_port = 0;
    std::thread m_thread;

    mutable std::mutex m_mutex;
    std::vector<Route> m_routes;
    std::vector<FailureRule> m_failures;
    Gate m_gate;
    std::vector<RecordedRequest> m_log;
    bool m_stopping = false;
    std::vector<AnswerHold> m_holdsWaitedOn;
    std::condition_variable m_stopped;
};

} // namespace testsupport

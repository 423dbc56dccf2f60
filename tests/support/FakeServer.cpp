#include "support/FakeServer.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>

#include <QLocale>
#include <QUrlQuery>

#include <httplib.h>

#include "support/WaitUntil.h"

namespace testsupport {

namespace {

bool sameName(const QByteArray &a, const QByteArray &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Returns the value of the first header with that name, or an empty array when there is none.
// Callers cannot tell an empty value from a missing header.
QByteArray firstHeader(const HeaderList &headers, const QByteArray &name)
{
    for (const auto &[key, value] : headers) {
        if (sameName(key, name))
            return value;
    }
    return {};
}

bool hasHeaderNamed(const HeaderList &headers, const QByteArray &name)
{
    return std::any_of(headers.begin(), headers.end(), [&](const auto &h) { return sameName(h.first, name); });
}

// httplib adds the peer's address to the request headers under these names; they were never sent.
bool isPseudoHeader(const std::string &name)
{
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

// Parses the raw target, so repeated names and their order are kept; a target without '?' yields
// no items. For example "/x?a=b+c&page=2" gives (a, "b c") and (page, "2").
QueryItems queryOfTarget(const std::string &target)
{
    const auto mark = target.find('?');
    if (mark == std::string::npos)
        return {};
    // Form encoding writes a blank as '+'; QUrlQuery would keep it literally.
    QByteArray raw = QByteArray::fromStdString(target.substr(mark + 1));
    // Replacing before decoding keeps an encoded %2B as a literal plus.
    raw.replace('+', "%20");
    QueryItems items;
    for (const auto &[name, value] : QUrlQuery(QString::fromUtf8(raw)).queryItems(QUrl::FullyDecoded))
        items.emplaceBack(name, value);
    return items;
}

// Copies the request into Qt types for the log and for rule matching. The query comes from the raw
// target, because the path carries none.
RecordedRequest record(const httplib::Request &request)
{
    RecordedRequest recorded;
    recorded.method = QByteArray::fromStdString(request.method);
    recorded.path = QString::fromStdString(request.path);
    recorded.query = queryOfTarget(request.target);
    for (const auto &[name, value] : request.headers) {
        if (!isPseudoHeader(name))
            recorded.headers.emplaceBack(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    }
    recorded.body = QByteArray::fromStdString(request.body);
    return recorded;
}

// Every wanted pair must appear in the request's query with the same name and value. Extra request
// items are allowed, and an empty wanted list matches any request.
bool queryMatches(const QueryItems &wanted, const RecordedRequest &request)
{
    return std::all_of(wanted.begin(), wanted.end(), [&](const auto &item) {
        return request.query.contains(item);
    });
}

// As the game's API answers a conditional GET: a request naming the ETag of the answer
// it would get (or "*") gets 304 with no body and, of that answer's headers, only the
// four the API documents for a 304. So no "X-Pages": a client learns nothing of a
// list's page count from a 304.
FakeResponse answeredConditionally(const RecordedRequest &request, FakeResponse response)
{
    const QByteArray etag = response.header("ETag");
    // Non-200 answers, answers without an ETag and requests without If-None-Match all pass through
    // unchanged.
    if (response.status != 200 || etag.isEmpty() || !request.hasHeader("If-None-Match"))
        return response;
    const QList<QByteArray> named = request.header("If-None-Match").split(',');
    // The header may list several tags separated by commas, each trimmed and then compared
    // exactly. For example, "v1", "v2" matches an ETag of "v2".
    if (std::none_of(named.begin(), named.end(), [&etag](const QByteArray &tag) { return tag.trimmed() == etag || tag.trimmed() == "*"; }))
        return response;
    response.status = 304;
    response.body.clear();
    // Resetting these makes serve send the 304 with a length and in one piece, not chunked.
    response.announceLength = true;
    response.pieceBytes = 0;
    response.headers.removeIf([](const auto &header) {
        return !sameName(header.first, "Cache-Control") && !sameName(header.first, "ETag") && !sameName(header.first, "Expires")
            && !sameName(header.first, "Last-Modified");
    });
    return response;
}

// The path is percent-encoded with '/' kept, so a quote or backslash in it cannot break the JSON
// string. For example, GET /a b reports "GET /a%20b".
QByteArray noRouteBody(const RecordedRequest &request)
{
    return QByteArrayLiteral("{\"error\":\"") + FakeServer::noRouteError + ": " + request.method + ' '
           + QUrl::toPercentEncoding(request.path, "/") + "\"}";
}

} // namespace

// Shared by every copy of an AnswerHold. A hold copied into a response and into the server's list
// is therefore one gate, and releasing any copy frees every waiter.
struct AnswerHold::State
{
    mutable std::mutex mutex;
    std::condition_variable released;
    bool isReleased = false;
};

AnswerHold::AnswerHold()
    : m_state(std::make_shared<State>())
{
}

// Sets the flag under the mutex, then notifies after unlocking. The flag stays set, so any later
// wait returns at once.
void AnswerHold::release() const
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->isReleased = true;
    }
    m_state->released.notify_all();
}

bool AnswerHold::isReleased() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->isReleased;
}

void AnswerHold::wait() const
{
    std::unique_lock lock(m_state->mutex);
    // The predicate covers spurious wake-ups and a release that came before wait began.
    m_state->released.wait(lock, [this] { return m_state->isReleased; });
}

FakeResponse FakeResponse::json(QByteArray body, int status)
{
    FakeResponse response;
    response.status = status;
    response.body = std::move(body);
    response.headers.emplaceBack("Content-Type", "application/json; charset=utf-8");
    return response;
}

FakeResponse FakeResponse::error(int status, QByteArray body)
{
    // An empty body is replaced by a fixed JSON error, so an injected failure always carries a
    // body.
    if (body.isEmpty())
        body = "{\"error\":\"fake-services: injected failure\"}";
    return json(std::move(body), status);
}

FakeResponse &FakeResponse::withHeader(const QByteArray &name, QByteArray value)
{
    // Removes every header of that name regardless of case, so chained calls leave exactly one.
    // For example, withHeader("etag", "b") after an ETag of "a" leaves only etag: b.
    headers.removeIf([&](const auto &h) { return sameName(h.first, name); });
    headers.emplaceBack(name, std::move(value));
    return *this;
}

FakeResponse &FakeResponse::withDelay(std::chrono::milliseconds wait)
{
    delay = wait;
    return *this;
}

FakeResponse &FakeResponse::heldBy(AnswerHold gate)
{
    hold = std::move(gate);
    return *this;
}

FakeResponse &FakeResponse::withoutContentLength()
{
    announceLength = false;
    return *this;
}

// A count of 0 or less leaves the body whole, because serve only splits when pieceBytes is above
// zero.
FakeResponse &FakeResponse::inPieces(qsizetype bytes)
{
    pieceBytes = bytes;
    return *this;
}

FakeResponse &FakeResponse::restHeldBy(AnswerHold gate)
{
    restHold = std::move(gate);
    return *this;
}

// serve closes the connection after this many bytes; a negative count is treated as 0.
FakeResponse &FakeResponse::cutAfter(qsizetype bytes)
{
    cutAfterBytes = bytes;
    return *this;
}

FakeResponse &FakeResponse::withErrorLimitRemain(QByteArray text)
{
    return withHeader("X-ESI-Error-Limit-Remain", std::move(text));
}

FakeResponse &FakeResponse::withErrorLimitRemain(qint64 value)
{
    return withErrorLimitRemain(QByteArray::number(value));
}

FakeResponse &FakeResponse::withErrorLimitReset(QByteArray text)
{
    return withHeader("X-ESI-Error-Limit-Reset", std::move(text));
}

FakeResponse &FakeResponse::withErrorLimitReset(qint64 seconds)
{
    return withErrorLimitReset(QByteArray::number(seconds));
}

FakeResponse &FakeResponse::withRateLimitRemaining(QByteArray text)
{
    return withHeader("X-Ratelimit-Remaining", std::move(text));
}

FakeResponse &FakeResponse::withRateLimitRemaining(qint64 value)
{
    return withRateLimitRemaining(QByteArray::number(value));
}

FakeResponse &FakeResponse::withRateLimitLimit(QByteArray text)
{
    return withHeader("X-Ratelimit-Limit", std::move(text));
}

FakeResponse &FakeResponse::withRetryAfter(QByteArray text)
{
    return withHeader("Retry-After", std::move(text));
}

FakeResponse &FakeResponse::withRetryAfter(double seconds)
{
    // Writes the shortest text that reads back as the same double: 1.5 gives "1.5" and 2.0 gives
    // "2".
    return withRetryAfter(QString::number(seconds, 'g', QLocale::FloatingPointShortest).toLatin1());
}

QByteArray FakeResponse::header(const QByteArray &name) const
{
    return firstHeader(headers, name);
}

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    return firstHeader(headers, name);
}

bool RecordedRequest::hasHeader(const QByteArray &name) const
{
    return hasHeaderNamed(headers, name);
}

std::optional<QString> RecordedRequest::queryValue(const QString &name) const
{
    for (const auto &[key, value] : query) {
        if (key == name)
            return value;
    }
    return std::nullopt;
}

// With no page parameter this is page 1. Anything that is not a plain positive decimal, such as
// "0", "+2", "-1" or an empty value, gives 0, which pagedGet answers with 404.
int RecordedRequest::page() const
{
    const auto text = queryValue(QStringLiteral("page"));
    if (!text)
        return 1;
    bool ok = false;
    const int number = text->toInt(&ok);
    const bool digitsOnly = std::all_of(text->begin(), text->end(), [](QChar c) { return c.isDigit(); });
    return ok && digitsOnly && number > 0 ? number : 0;
}

FakeServer::FakeServer(int port, QObject *parent)
    : QObject(parent)
    , m_server(std::make_unique<httplib::Server>())
{
    // One request per connection: an idle keep-alive connection would hold a server
    // thread, and stopping waits for every server thread.
    m_server->set_keep_alive_max_count(1);
    // Every method on every path reaches serve; matching against registered routes happens there,
    // not in httplib.
    const auto handler = [this](const httplib::Request &request, httplib::Response &response) {
        serve(request, response);
    };
    const std::string everyPath = ".*";
    m_server->Get(everyPath, handler);
    // These methods have an httplib overload taking a content-reader handler. Wrapping the lambda
    // in Handler picks the plain overload, which reads the whole body first.
    m_server->Post(everyPath, httplib::Server::Handler(handler));
    m_server->Put(everyPath, httplib::Server::Handler(handler));
    m_server->Patch(everyPath, httplib::Server::Handler(handler));
    m_server->Delete(everyPath, httplib::Server::Handler(handler));
    m_server->Options(everyPath, handler);
    // A throwing route handler becomes a 500 whose plain-text body names the exception's message.
    m_server->set_exception_handler([](const httplib::Request &, httplib::Response &response, std::exception_ptr error) {
        std::string what = "unknown exception";
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &e) {
            what = e.what();
        } catch (...) {
        }
        response.status = 500;
        response.set_content("fake-services: route handler threw: " + what, "text/plain");
    });

    const std::string host = "127.0.0.1";
    // Port 0 lets the system choose a free port. A fixed port that cannot be bound yields -1, and
    // both kinds of failure throw.
    if (port == 0)
        m_port = m_server->bind_to_any_port(host);
    else
        m_port = m_server->bind_to_port(host, port) ? port : -1;
    if (m_port <= 0)
        throw std::runtime_error("fake-services: cannot bind 127.0.0.1:" + std::to_string(port));

    // httplib's stop() does nothing before the accept loop is running, so wait for
    // it here: a destructor that came first would otherwise join a thread forever.
    // The flag is shared, not on this stack: the thread sets it when the server
    // stops, long after the constructor has returned.
    auto returned = std::make_shared<std::atomic<bool>>(false);
    m_thread = std::thread([this, returned] {
        m_server->listen_after_bind();
        *returned = true;
    });
    while (!m_server->is_running()) {
        // Listening returned without ever running, so starting failed. Joining before the throw
        // matters: a member thread still joinable when the constructor unwinds would terminate the
        // program.
        if (*returned) {
            m_thread.join();
            throw std::runtime_error("fake-services: the server did not start");
        }
        std::this_thread::yield();
    }
}

FakeServer::~FakeServer()
{
    // The stop flag is set and the hold list taken in one locked step. A handler that registers
    // afterwards therefore sees the flag and releases its own hold, and no hold falls between the
    // two.
    std::vector<AnswerHold> held;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        held.swap(m_holdsWaitedOn);
    }
    // Wakes handlers sleeping in waitFor, so their delays end at once.
    m_stopped.notify_all();
    // Stopping waits for every server thread, including those waiting on a hold; one
    // that comes to its hold from now on releases it itself (waitForRelease).
    for (const AnswerHold &hold : held)
        hold.release();
    m_server->stop();
    m_thread.join();
}

QUrl FakeServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

QUrl FakeServer::url(const QString &pathAndQuery) const
{
    return QUrl(baseUrl().toString() + pathAndQuery);
}

void FakeServer::route(const QByteArray &method, const QString &path, FakeResponse response, QueryItems query)
{
    // A fixed answer is copied out on each request and marked as answering at once, so it is
    // logged after it is chosen. A handler route is logged before its handler runs, so the handler
    // can see its own request in the log.
    addRoute({method.toUpper(), path, std::move(query),
              [response = std::move(response)](const RecordedRequest &) { return response; }, true});
}

void FakeServer::route(const QByteArray &method, const QString &path, RouteHandler handler, QueryItems query)
{
    addRoute({method.toUpper(), path, std::move(query), std::move(handler), false});
}

// Later routes are searched first. A new route for the same method, path and query therefore
// overrides an earlier one without removing it.
void FakeServer::addRoute(Route route)
{
    std::lock_guard lock(m_mutex);
    m_routes.push_back(std::move(route));
}

void FakeServer::get(const QString &path, FakeResponse response, QueryItems query)
{
    route("GET", path, std::move(response), std::move(query));
}

void FakeServer::post(const QString &path, FakeResponse response, QueryItems query)
{
    route("POST", path, std::move(response), std::move(query));
}

void FakeServer::pagedGet(const QString &path, QList<FakeResponse> pages, QueryItems query)
{
    // Each page without an X-Pages header gets the page count; for example, three pages all say
    // X-Pages: 3. Page numbers outside 1 to the count answer 404.
    const QByteArray count = QByteArray::number(pages.size());
    for (auto &page : pages) {
        if (!hasHeaderNamed(page.headers, "X-Pages"))
            page.headers.emplaceBack("X-Pages", count);
    }
    addRoute({"GET", path, std::move(query),
              [pages = std::move(pages)](const RecordedRequest &request) {
                  const int page = request.page();
                  if (page < 1 || page > pages.size())
                      return FakeResponse::json("{\"error\":\"Requested page does not exist!\"}", 404);
                  return pages.at(page - 1);
              },
              true});
}

void FakeServer::pagedGet(const QString &path, const QList<QByteArray> &jsonPages, QueryItems query)
{
    QList<FakeResponse> pages;
    for (const auto &body : jsonPages)
        pages.append(FakeResponse::json(body));
    pagedGet(path, std::move(pages), std::move(query));
}

void FakeServer::failNthRequest(int n, FakeResponse response)
{
    // An empty path makes the rule count requests to every path. The nth matching request gets
    // this response in place of its route's.
    failNthRequestTo({}, n, std::move(response));
}

void FakeServer::failNthRequestTo(const QString &path, int n, FakeResponse response)
{
    std::lock_guard lock(m_mutex);
    m_failures.push_back({path, std::nullopt, n, std::move(response)});
}

void FakeServer::failPage(const QString &path, int page, FakeResponse response)
{
    std::lock_guard lock(m_mutex);
    // Fails only the first request to that path that asks for that page; a missing page parameter
    // counts as page 1.
    m_failures.push_back({path, page, 1, std::move(response)});
}

void FakeServer::clearRoutes()
{
    // Removes routes and pending failures but keeps the log and the gate.
    std::lock_guard lock(m_mutex);
    m_routes.clear();
    m_failures.clear();
}

std::vector<RecordedRequest> FakeServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_log;
}

std::vector<RecordedRequest> FakeServer::requestsTo(const QString &path) const
{
    std::lock_guard lock(m_mutex);
    std::vector<RecordedRequest> found;
    std::copy_if(m_log.begin(), m_log.end(), std::back_inserter(found),
                 [&](const RecordedRequest &r) { return r.path == path; });
    return found;
}

qsizetype FakeServer::requestCount() const
{
    std::lock_guard lock(m_mutex);
    return qsizetype(m_log.size());
}

void FakeServer::clearLog()
{
    std::lock_guard lock(m_mutex);
    m_log.clear();
}

qsizetype FakeServer::countRequests(const QString &path) const
{
    std::lock_guard lock(m_mutex);
    // An empty path counts every logged request.
    return std::count_if(m_log.begin(), m_log.end(),
                         [&](const RecordedRequest &r) { return path.isEmpty() || r.path == path; });
}

bool FakeServer::waitForRequests(qsizetype count, const QString &path)
{
    // Polls countRequests through waitUntil, whose deadline decides when this gives up.
    return waitUntil([&] { return countRequests(path) >= count; });
}

void FakeServer::serve(const httplib::Request &request, httplib::Response &response)
{
    // A hold's request is logged inside waitForRelease, under the same lock that registers the
    // hold. A test that sees the request in the log can therefore count on the hold being
    // registered. The logged flag keeps a handler route from being logged twice.
    const RecordedRequest recorded = record(request);
    bool logged = false;
    const FakeResponse answered = answer(recorded, [&] {
        log(recorded);
        logged = true;
    });
    if (answered.hold)
        waitForRelease(*answered.hold, logged ? nullptr : &recorded);
    else if (!logged)
        log(recorded);
    // The delay runs after any hold is released and ends early once the server is stopping.
    if (answered.delay.count() > 0)
        waitFor(answered.delay);
    response.status = answered.status;
    // A missing length, pieces or a cut each need a content provider; otherwise the whole body is
    // set at once.
    const bool streamed = !answered.announceLength || answered.pieceBytes > 0 || answered.cutAfterBytes;
    for (const auto &[name, value] : answered.headers) {
        // A content provider sets the Content-Type itself.
        if (!streamed || !sameName(name, "Content-Type"))
            response.set_header(name.toStdString(), value.toStdString());
    }
    if (!streamed) {
        response.body = answered.body.toStdString();
        return;
    }
    auto body = std::make_shared<const std::string>(answered.body.toStdString());
    // Without pieces, the whole body is one piece.
    const std::size_t piece = answered.pieceBytes > 0 ? std::size_t(answered.pieceBytes) : body->size();
    const auto rest = answered.restHold;
    const std::string contentType = answered.header("Content-Type").toStdString();
    // Writes the piece at `offset`; every piece but the first waits for the rest's hold.
    // Only a provider without a length ends the body with done(); with a length,
    // httplib stops by itself and offers no done().
    const bool chunked = !answered.announceLength;
    // Returning false from a provider makes httplib close the connection.
    const std::size_t cut = answered.cutAfterBytes ? std::size_t(std::max<qsizetype>(*answered.cutAfterBytes, 0)) : body->size();
    auto writePiece = [this, body, piece, rest, chunked, cut](std::size_t offset, httplib::DataSink &sink) {
        if (offset > 0 && rest)
            waitForRelease(*rest);
        if (offset >= cut)
            return false;
        // Each call writes at most one piece, never past the body's end or the cut. For example,
        // with a 10-byte body, 4-byte pieces and a cut at 6: offset 0 writes 4, offset 4 writes 2,
        // and offset 6 returns false.
        const std::size_t length = std::min({std::max<std::size_t>(piece, 1), body->size() - offset, cut - offset});
        if (length > 0 && !sink.write(body->data() + offset, length))
            return false;
        if (chunked && offset + length >= body->size())
            sink.done();
        return true;
    };
    if (chunked) {
        response.set_chunked_content_provider(contentType, writePiece);
    } else {
        // The announced length is the full body, so a cut leaves the client short of that length.
        response.set_content_provider(body->size(), contentType,
                                      [writePiece](std::size_t offset, std::size_t, httplib::DataSink &sink) {
                                          return writePiece(offset, sink);
                                      });
    }
}

FakeResponse FakeServer::answer(const RecordedRequest &request, const std::function<void()> &beforeTestCode)
{
    RouteHandler handler;
    bool handlerAtOnce = false;
    Gate gate;
    {
        std::lock_guard lock(m_mutex);
        // Every matching rule counts this request; a second one that comes due now fires on its next match.
        auto due = m_failures.end();
        for (auto rule = m_failures.begin(); rule != m_failures.end(); ++rule) {
            if (!rule->path.isEmpty() && rule->path != request.path)
                continue;
            if (rule->page && *rule->page != request.page())
                continue;
            // For example, two matching rules both added with n = 2: the second request fires the
            // earlier-added one, and the other, now at 0, fires on its next match.
            if (--rule->remaining <= 0 && due == m_failures.end())
                due = rule;
        }
        if (due != m_failures.end()) {
            // A fired rule is removed, so it answers once. Its answer skips the gate and the 304
            // check, and serve logs the request afterwards.
            FakeResponse failure = std::move(due->response);
            m_failures.erase(due);
            return failure;
        }
        gate = m_gate;
        // HEAD requests reach this code through httplib's GET routing, so they match GET routes.
        const QByteArray method = request.method == "HEAD" ? QByteArray("GET") : request.method;
        // Searched from the newest route back, so the last added match wins.
        const auto found = std::find_if(m_routes.rbegin(), m_routes.rend(), [&](const Route &r) {
            return r.method == method && r.path == request.path && queryMatches(r.query, request);
        });
        if (found == m_routes.rend())
            return FakeResponse::json(noRouteBody(request), 404);
        handler = found->handler;
        handlerAtOnce = found->answersAtOnce;
    }
    // Outside the lock, so a handler may use the server (its log, its routes).
    if (gate || !handlerAtOnce)
        beforeTestCode();
    // An answer from the gate replaces the route's. The route handler then never runs, and the
    // gate's answer skips the 304 check.
    if (gate)
        if (auto barred = gate(request))
            return std::move(*barred);
    return answeredConditionally(request, handler(request));
}

void FakeServer::log(const RecordedRequest &request)
{
    {
        std::lock_guard lock(m_mutex);
        m_log.push_back(request);
    }
    // Emitted on a server thread, so receivers living in another thread get it queued under Qt's
    // default connection.
    Q_EMIT requestLogged();
}

void FakeServer::setGate(Gate gate)
{
    std::lock_guard lock(m_mutex);
    m_gate = std::move(gate);
}

void FakeServer::waitForRelease(const AnswerHold &hold, const RecordedRequest *request)
{
    bool stopping = false;
    {
        std::lock_guard lock(m_mutex);
        if (request)
            m_log.push_back(*request);
        stopping = m_stopping;
        // Once the server is stopping, the destructor has already released the list and is waiting
        // for this thread. So the hold is not listed but released right here.
        if (!stopping)
            m_holdsWaitedOn.push_back(hold);
    }
    if (request)
        Q_EMIT requestLogged();
    if (stopping)
        hold.release();
    hold.wait();
}

void FakeServer::waitFor(std::chrono::milliseconds delay)
{
    std::unique_lock lock(m_mutex);
    // Sleeps for the delay unless the destructor sets m_stopping first, in which case it returns
    // at once.
    m_stopped.wait_for(lock, delay, [this] { return m_stopping; });
}

} // namespace testsupport

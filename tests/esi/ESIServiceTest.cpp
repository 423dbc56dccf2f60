/*
 * Drives ESIService against a local FakeServer and a ManualClock, checking how HTTP statuses and
 * rate-limit headers become ESIError kinds and throttle blocks, what headers and bodies requests
 * carry, how paging follows X-Pages, how a lent bearer is renewed, and how the in-memory cache
 * serves, evicts and revalidates answers. Most tests use the ESIServiceCore fixture, whose service
 * is bound to the fixture's server and clock. Table-driven tests label each row with SCOPED_TRACE
 * and reset the shared server's routes or log between rows. Requests are QCoro tasks driven to
 * completion by run, and failures are observed as a thrown ESIError or TransportError. Cache tests
 * compare request logs, including If-None-Match headers, to show which answers came from memory,
 * which were revalidated and which went out in full.
 */
#include "esi/ESIService.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include <QBuffer>
#include <QLocale>
#include <QNetworkCacheMetaData>

#include <gtest/gtest.h>

#include "ESIServiceTestSupport.h"
#include "esi/ESIError.h"
#include "esi/ESIServiceCache.h"
#include "platform/Clock.h"
#include "platform/Hosts.h"
#include "platform/Settings.h"
#include "support/FakeServer.h"

using esi::ESIError;
using esi::ESIRequest;
using esi::ESIService;
using esitest::run;
using testsupport::FakeResponse;
using testsupport::HeaderList;

namespace {

// Every ManualClock here starts at this fixed moment. No clock moves unless a test calls advance,
// so a blocked-until time read right after a request gives the full block length in milliseconds.
const QDateTime start(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);

// The requests of a walk over the pages of `path`.
std::function<ESIRequest(qint64)> pagesOf(const QString &path)
{
    // The path is captured by value, so the builder may outlive the caller's string. Page 2 of
    // "/paged/" becomes "/paged/?page=2", which the routes below read back with request.page().
    return [path](qint64 page) { return ESIRequest::get(path + QStringLiteral("?page=%1").arg(page)); };
}

// A taker that keeps the bodies the walk took, from its last page 1 on.
ESIService::TakePage collectInto(QStringList &bodies)
{
    // bodies is captured by reference and must outlive the walk. Clearing on page 1 matters when a
    // walk starts over, for instance from cached pages to live ones: only the last pass's bodies
    // remain. Always returning true lets the walk run to its last page.
    return [&bodies](qint64 page, const QByteArray &body) {
        if (page == 1)
            bodies.clear();
        bodies.append(QString::fromUtf8(body));
        return true;
    };
}

// What Qt hands the cache for an answer: fresh for `freshSeconds` from now.
QNetworkCacheMetaData answerMeta(const char *url, qint64 freshSeconds = 600, const QByteArray &etag = {})
{
    // Builds the metadata Qt would give MemoryNetworkCache for a storable, fresh response, so the
    // cache can be driven directly without a network.
    QNetworkCacheMetaData meta;
    meta.setUrl(QUrl(QString::fromLatin1(url)));
    // Storable by default. The no-store case below turns this off, and the cache then keeps
    // nothing.
    meta.setSaveToDisk(true);
    // Expiry is taken from the real UTC time, not from a ManualClock. With freshSeconds of 1, the
    // answer counts as about to expire and is not kept.
    meta.setExpirationDate(QDateTime::currentDateTimeUtc().addSecs(freshSeconds));
    if (!etag.isEmpty())
        meta.setRawHeaders({{"ETag", etag}});
    return meta;
}

// Members are initialized in declaration order, so server and clock exist before service is built
// from server.baseUrl() and clock. Destruction runs in reverse, ending the service first.
class ESIServiceCore : public ::testing::Test
{
protected:
    testsupport::FakeServer server;
    platform::ManualClock clock{start};
    ESIService service{server.baseUrl(), clock};
};


TEST_F(ESIServiceCore, StatusesAndRateLimitHeadersMapToErrorsAndBlocks)
{
    // One row per answer. kind says whether perform must throw, and with which ESIError kind.
    // status and body are checked only for Http errors, and retryAfter only for RateLimited ones.
    // blockedMs is the throttle block measured from now, or -1 for none. Worked rows: a
    // Retry-After of 2.5 gives 2500 ms; 0 or a negative wait still blocks 1000 ms; 1e12 or 1e308
    // is cut to 900 s, that is 900000 ms; unreadable text falls back to 60 s.
    const struct {
        const char *why;
        FakeResponse response;
        std::optional<ESIError::Kind> kind; // none: success
        int status;
        QString body;
        double retryAfter;
        qint64 blockedMs;
    } cases[] = {
        {"a 404 is an HTTP error, not a transport one", FakeResponse::json("Not found", 404), ESIError::Kind::Http, 404, QStringLiteral("Not found"), 0, -1},
        {"the throttle learns from a failing answer first",
         FakeResponse::json("Not found", 404).withErrorLimitRemain(1).withErrorLimitReset(37), ESIError::Kind::Http, 404,
         QStringLiteral("Not found"), 0, 37000},
        {"a body that is not UTF-8 reads as empty", FakeResponse::json("\xff\xfe\xfd", 500), ESIError::Kind::Http, 500, QString(), 0, -1},
        {"429 without Retry-After waits a minute", FakeResponse::json("{}", 429), ESIError::Kind::RateLimited, 0, {}, 60, 60000},
        {"420 is handled like 429", FakeResponse::json("{}", 420).withRetryAfter("2.5"), ESIError::Kind::RateLimited, 0, {}, 2.5, 2500},
        {"a wait of 0 still blocks a second", FakeResponse::json("{}", 429).withRetryAfter("0"), ESIError::Kind::RateLimited, 0, {}, 0, 1000},
        {"other rate-limit headers of a 429 are not read",
         FakeResponse::json("{}", 429).withRetryAfter("3").withErrorLimitRemain(0).withErrorLimitReset(600), ESIError::Kind::RateLimited, 0, {}, 3,
         3000},
        {"an infinite Retry-After is unreadable", FakeResponse::json("{}", 429).withRetryAfter("inf"), ESIError::Kind::RateLimited, 0, {}, 60, 60000},
        {"so is nan", FakeResponse::json("{}", 429).withRetryAfter("nan"), ESIError::Kind::RateLimited, 0, {}, 60, 60000},
        {"and a number with a unit", FakeResponse::json("{}", 429).withRetryAfter("5 s"), ESIError::Kind::RateLimited, 0, {}, 60, 60000},
        {"a negative wait is none", FakeResponse::json("{}", 429).withRetryAfter("-5"), ESIError::Kind::RateLimited, 0, {}, 0, 1000},
        {"a huge wait stops at the longest rate-limit window", FakeResponse::json("{}", 429).withRetryAfter("1e12"), ESIError::Kind::RateLimited,
         0, {}, 900, 900000},
        {"so does the largest finite one", FakeResponse::json("{}", 420).withRetryAfter("1e308"), ESIError::Kind::RateLimited, 0, {}, 900,
         900000},
        {"unreadable error-limit headers count as absent", FakeResponse::json("[]").withErrorLimitRemain("1.0").withErrorLimitReset("37"),
         std::nullopt, 200, {}, 0, -1},
        {"so does text", FakeResponse::json("[]").withErrorLimitRemain("abc"), std::nullopt, 200, {}, 0, -1},
        {"a success with one error left is returned and blocks", FakeResponse::json("[]").withErrorLimitRemain(1).withErrorLimitReset(37),
         std::nullopt, 200, {}, 0, 37000},
        {"few requests left pace by the window", FakeResponse::json("[]").withRateLimitRemaining(2).withRateLimitLimit("150/15m"), std::nullopt,
         200, {}, 0, 18000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // Each case gets its own clock and service, so a block set by one row never refuses the
        // next row's request. Only the fixture's server is shared, and its routes are replaced.
        platform::ManualClock caseClock(start);
        ESIService caseService(server.baseUrl(), caseClock);
        server.clearRoutes();
        server.get(QStringLiteral("/t/"), c.response);
        try {
            // The try/catch relies on run surfacing a failed task as the thrown ESIError.
            const auto response = run(caseService.perform(ESIRequest::get(QStringLiteral("/t/"))));
            EXPECT_FALSE(c.kind.has_value()) << "expected a failure";
            // Every success row answers 200, so the status is checked against that constant.
            EXPECT_EQ(response.status, 200);
        } catch (const ESIError &error) {
            // ASSERT stops this iteration's checks when a success row threw, and prints the
            // error's text.
            ASSERT_TRUE(c.kind.has_value()) << error.what();
            EXPECT_EQ(error.kind(), *c.kind);
            if (error.kind() == ESIError::Kind::Http) {
                EXPECT_EQ(error.status(), c.status);
                EXPECT_EQ(error.body(), c.body);
            } else {
                EXPECT_DOUBLE_EQ(error.retryAfter(), c.retryAfter);
            }
        }
        // The case clock never moves, so msecsTo gives the whole block. A row that should not
        // block expects an empty optional, shown as -1.
        const auto until = caseService.throttle().blockedUntil();
        EXPECT_EQ(until ? caseClock.now().msecsTo(*until) : -1, c.blockedMs);
    }
}

TEST_F(ESIServiceCore, ABlockedThrottleRefusesWithoutSending)
{
    // A success that reports one error left, with a 30-second reset, blocks the throttle for 30 s
    // from the fixture clock's now.
    server.get(QStringLiteral("/t/"), FakeResponse::json("[]").withErrorLimitRemain(1).withErrorLimitReset(30));
    EXPECT_NO_THROW(run(service.perform(ESIRequest::get(QStringLiteral("/t/")))));
    // The second request is refused with the remaining wait as retryAfter. The server count
    // staying at 1 shows that request never went out.
    try {
        run(service.perform(ESIRequest::get(QStringLiteral("/t/"))));
        FAIL() << "expected a refusal";
    } catch (const ESIError &error) {
        EXPECT_EQ(error.kind(), ESIError::Kind::RateLimited);
        EXPECT_DOUBLE_EQ(error.retryAfter(), 30);
    }
    EXPECT_EQ(server.requestCount(), 1);

    // Advancing exactly 30000 ms reaches the block's end, and that is enough for the next request
    // to be sent.
    clock.advance(30000);
    EXPECT_NO_THROW(run(service.perform(ESIRequest::get(QStringLiteral("/t/")))));
    EXPECT_EQ(server.requestCount(), 2);
}

TEST_F(ESIServiceCore, RequestsCarryTheirHeadersAndBody)
{
    // Three routes exercise a plain GET, a GET with a bearer and the compatibility header, and a
    // POST with a JSON body.
    server.get(QStringLiteral("/public/"), FakeResponse::json("{}"));
    server.get(QStringLiteral("/wallet/"), FakeResponse::json("{}"));
    server.post(QStringLiteral("/names/"), FakeResponse::json("[]"));

    run(service.perform(ESIRequest::get(QStringLiteral("/public/"))));
    run(service.perform(ESIRequest::get(QStringLiteral("/wallet/")).bearer(QStringLiteral("tok-1")).withCompatibilityDate()));
    // The list {7, 42} is sent as compact JSON, "[7,42]", with a JSON content type.
    run(service.perform(ESIRequest::post(QStringLiteral("/names/"), {7, 42})));

    const auto log = server.requests();
    ASSERT_EQ(log.size(), 3u);
    // Every request, whatever its options, carries the service's user agent string.
    for (const auto &request : log)
        EXPECT_EQ(request.header("User-Agent"), ESIService::userAgent().toUtf8());
    EXPECT_TRUE(ESIService::userAgent().startsWith(QLatin1String("Quillmere/")));

    EXPECT_EQ(log[0].method, "GET");
    // Without bearer() or withCompatibilityDate(), neither header is sent. A POST without bearer()
    // also has no Authorization header.
    EXPECT_FALSE(log[0].hasHeader("Authorization"));
    EXPECT_FALSE(log[0].hasHeader("X-Compatibility-Date"));

    EXPECT_EQ(log[1].header("Authorization"), "Bearer tok-1");
    EXPECT_EQ(log[1].header("X-Compatibility-Date"), "2025-12-16");

    EXPECT_EQ(log[2].method, "POST");
    EXPECT_EQ(log[2].header("Content-Type"), "application/json");
    EXPECT_EQ(log[2].body, "[7,42]");
    EXPECT_FALSE(log[2].hasHeader("Authorization"));
}

TEST_F(ESIServiceCore, TransportFailuresPassThroughAndLeaveTheThrottleAlone)
{
    // The inner FakeServer is destroyed at the end of its block, so closed names a port nothing
    // listens on any more and the connection fails.
    QUrl closed;
    {
        testsupport::FakeServer gone;
        closed = gone.baseUrl();
    }
    ESIService unreachable(closed, clock);
    EXPECT_THROW(run(unreachable.perform(ESIRequest::get(QStringLiteral("/t/")))), esi::TransportError);
    // The failure is thrown as TransportError and sets no throttle block, unlike HTTP error
    // answers.
    EXPECT_FALSE(unreachable.throttle().blockedUntil().has_value());
}

TEST_F(ESIServiceCore, PagingFollowsXPagesOfEachAnswer)
{
    const QString path = QStringLiteral("/paged/");
    // Each row gives the X-Pages text of pages 1, 2 and so on, in order, and the number of
    // requests the walk should make. For {"3", "2", "3"}, page 1 announces three pages and page 2
    // then announces two, so the walk ends after page 2 with 2 requests. The count is read from
    // every answer, not fixed by the first.
    const struct {
        const char *why;
        QList<QByteArray> xPages; // per page; empty text: no header
        int expectedRequests;
    } cases[] = {
        {"no header: one page", {""}, 1},
        {"not a number: one page", {"abc"}, 1},
        {"zero: one page", {"0"}, 1},
        {"negative: one page", {"-3"}, 1},
        {"read afresh from every page", {"3", "2", "3"}, 2},
        {"every page says 4", {"4", "4", "4", "4"}, 4},
        {"a plus sign is a number", {"+2", "+2"}, 2},
        {"beyond 64 bits is unreadable", {"99999999999999999999"}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // The fixture server is shared across rows, so both its routes and its request log are
        // reset.
        server.clearRoutes();
        server.clearLog();
        QList<FakeResponse> pages;
        for (int i = 0; i < c.xPages.size(); ++i) {
            // Page i+1 answers the body "[i+1]", which lets the check below match bodies to pages.
            auto page = FakeResponse::json(QByteArray("[") + QByteArray::number(i + 1) + "]");
            page.withHeader("X-Pages", c.xPages[i]);
            // withHeader has already added X-Pages. For an empty row, every X-Pages header in any
            // letter case is stripped, so the answer carries none rather than an empty value.
            if (c.xPages[i].isEmpty())
                page.headers.removeIf([](const auto &header) { return header.first.compare("X-Pages", Qt::CaseInsensitive) == 0; });
            pages.append(page);
        }
        // The handler copies pages and answers by the page number in the query. A page outside the
        // list gets a 404, which would throw from the walk and fail the row.
        server.route("GET", path, [pages](const testsupport::RecordedRequest &request) {
            const int page = request.page();
            return page >= 1 && page <= pages.size() ? pages[page - 1] : FakeResponse::json("oops", 404);
        });
        QList<QByteArray> bodies;
        // The taker keeps every body and always continues, so only X-Pages decides where the walk
        // ends.
        run(service.forEachPage([&path](qint64 page) { return ESIRequest::get(path + QStringLiteral("?page=%1").arg(page)); },
                                [&bodies](qint64, const QByteArray &body) {
                                    bodies.append(body);
                                    return true;
                                }));
        const auto log = server.requests();
        ASSERT_EQ(static_cast<int>(log.size()), c.expectedRequests);
        // Requests go out one page at a time in increasing order, and body i belongs to page i+1.
        for (int i = 0; i < c.expectedRequests; ++i) {
            EXPECT_EQ(log[i].page(), i + 1) << "pages go out in order";
            EXPECT_EQ(bodies[i], QByteArray("[") + QByteArray::number(i + 1) + "]");
        }
    }
}

TEST_F(ESIServiceCore, PagingStopsOnAFailingPageOrWhenTold)
{
    const QString path = QStringLiteral("/paged/");
    // Three pages are served, but page 2 is set to answer 500.
    server.pagedGet(path, QList<QByteArray>{"[1]", "[2]", "[3]"});
    server.failPage(path, 2, FakeResponse::error(500));
    int taken = 0;
    auto count = [&taken](qint64, const QByteArray &) {
        ++taken;
        return true;
    };
    auto build = pagesOf(path);
    // The failing page's error ends the walk with an ESIError, and page 3 is never asked for.
    EXPECT_THROW(run(service.forEachPage(build, count)), ESIError);
    EXPECT_EQ(server.requestCount(), 2) << "nothing after the failing page";

    // failPage still applies, but a taker that returns false after page 1 ends the walk before
    // page 2 is requested.
    server.clearLog();
    run(service.forEachPage(build, [](qint64, const QByteArray &) { return false; }));
    EXPECT_EQ(server.requestCount(), 1) << "a stop rule ends the walk";
}

// A server that announces a million pages and has three spends one request per real
// page and one more, not the error and rate budgets of a whole refresh.
TEST_F(ESIServiceCore, AnEmptyPageAfterTheFirstEndsTheWalk)
{
    // Pages 1 to 3 each hold one number. Every later page is an empty JSON array padded with
    // spaces, and the walk must still treat it as empty.
    const QString path = QStringLiteral("/huge/");
    server.route("GET", path, [](const testsupport::RecordedRequest &request) {
        const QByteArray body = request.page() <= 3 ? QByteArray("[") + QByteArray::number(request.page()) + "]" : QByteArray(" [ ] ");
        // Every answer announces a million pages, far above the cap of 10000 checked in
        // AbsurdPageCountsAreCapped, so only the empty page ends the walk.
        return FakeResponse::json(body).withHeader("X-Pages", "1000000");
    });
    QList<qint64> taken;
    run(service.forEachPage([&path](qint64 page) { return ESIRequest::get(path + QStringLiteral("?page=%1").arg(page)); },
                            [&taken](qint64 page, const QByteArray &) {
                                taken.append(page);
                                return true;
                            }));
    // The empty page 4 is requested but not handed to the taker.
    EXPECT_EQ(taken, (QList<qint64>{1, 2, 3}));
    EXPECT_EQ(server.requestCount(), 4);
}

// An earlier walk that failed on page 2 left page 1 in the memory cache; the next walk
// must not join that page to live ones, and a walk wholly in the cache stays there. A
// walk that goes live drops the cached later pages of its route: when page 1 has left
// the cache and a live walk took only the new page 1, the next walk must not read that
// page with the old pages 2 and 3.
TEST_F(ESIServiceCore, AWalkIsServedWhollyFromTheCacheOrWhollyLive)
{
    // Each body names the moment it was served at and its page. Every page is fresh for 300 s, so
    // the memory cache can hold a whole walk.
    const QString path = QStringLiteral("/moments/");
    std::atomic<int> moment = 1;
    server.route("GET", path, [&moment](const testsupport::RecordedRequest &request) {
        return FakeResponse::json(QStringLiteral("[\"moment %1 page %2\"]").arg(moment.load()).arg(request.page()).toUtf8())
            .withHeader("X-Pages", "3")
            .withHeader("Cache-Control", "public, max-age=300");
    });
    const auto build = pagesOf(path);
    QStringList bodies;
    // collectInto clears on each page 1, so after a restarted walk bodies holds only the live
    // pass.
    const auto collect = collectInto(bodies);

    // First walk: page 1 is stored, then page 2 answers 503 and the walk throws. This leaves a
    // cache that holds page 1 alone.
    server.failPage(path, 2, FakeResponse::error(503));
    EXPECT_THROW(run(service.forEachPage(build, collect)), ESIError);
    moment = 2;
    server.clearLog();
    // Second walk, at moment 2: the cached page 1 cannot be joined to live pages, so the walk goes
    // live from page 1 and all three bodies are of moment 2.
    run(service.forEachPage(build, collect));
    EXPECT_EQ(bodies, (QStringList{QStringLiteral("[\"moment 2 page 1\"]"), QStringLiteral("[\"moment 2 page 2\"]"),
                                   QStringLiteral("[\"moment 2 page 3\"]")}));
    QList<int> asked;
    for (const auto &request : server.requests())
        asked.append(request.page());
    EXPECT_EQ(asked, (QList<int>{1, 2, 3})) << "page 1 came from the cache, the cache lacked page 2, and the walk started over "
                                                "live without asking the server for page 2 first";

    // Third walk, at moment 3: it finds all pages of moment 2 in the cache and sends nothing.
    moment = 3;
    server.clearLog();
    run(service.forEachPage(build, collect));
    EXPECT_EQ(server.requestCount(), 0) << "every page is cached now";
    EXPECT_TRUE(bodies.front().contains(QLatin1String("moment 2")));

    // Dropping page 1 from the cache and then walking only page 1 at moment 4 stores a new page 1.
    // The pages 2 and 3 of moment 2 would otherwise still be cached beside it.
    service.network().cache()->remove(server.url(path + QStringLiteral("?page=1")));
    moment = 4;
    run(service.forEachPage(build, [](qint64, const QByteArray &) { return false; }));
    moment = 5;
    // At moment 5, the walk must not read the moment 4 page 1 together with the moment 2 pages.
    // Whether it stays in the cache or goes live, all bodies must come from one moment.
    run(service.forEachPage(build, collect));
    ASSERT_EQ(bodies.size(), 3);
    // section(' ', 1, 1) picks the second space-separated word, which is the moment number: for
    // ["moment 5 page 2"] it is "5".
    for (const QString &body : bodies)
        EXPECT_EQ(body.section(QLatin1Char(' '), 1, 1), bodies.front().section(QLatin1Char(' '), 1, 1))
            << body.toStdString() << " joined to " << bodies.front().toStdString();
}

// Page 1 is cached by a walk its taker stopped after page 1; page 2 is not. When the
// server then fails everything, the walk goes live once, meets the error and fails
// with it, instead of going back to the cached page 1 and round again.
TEST_F(ESIServiceCore, AWalkMeetingAServerErrorRestartsLiveAtMostOnceAndFails)
{
    const QString path = QStringLiteral("/failing/");
    // failing switches the route to 503 answers. failures counts them, so the route gives up
    // failing after ten.
    std::atomic<bool> failing = false;
    std::atomic<int> failures = 0;
    server.route("GET", path, [&failing, &failures](const testsupport::RecordedRequest &request) {
        // A walk that kept going round would otherwise never end: after ten errors the
        // server answers again, so such a walk succeeds and the test fails.
        if (failing && ++failures <= 10)
            return FakeResponse::json(R"({"error":"service unavailable"})", 503);
        auto page = FakeResponse::json(QByteArray("[") + QByteArray::number(request.page()) + "]").withHeader("X-Pages", "3");
        // Only page 1, and only while the server is healthy, is marked cacheable. The cache can
        // therefore hold page 1 but never page 2.
        if (request.page() == 1 && !failing)
            page.withHeader("Cache-Control", "public, max-age=300");
        return page;
    });
    const auto build = pagesOf(path);
    // A taker returning false stops after page 1, which stores it, and the single request confirms
    // that.
    run(service.forEachPage(build, [](qint64, const QByteArray &) { return false; }));
    ASSERT_EQ(server.requestCount(), 1);

    failing = true;
    server.clearLog();
    QList<qint64> taken;
    // With the server failing, the walk may take the cached page 1, then meet the error on page 2.
    // It then starts over live once, page 1 fails too, and the 503 comes back. That is at most two
    // requests and at most one page taken.
    try {
        run(service.forEachPage(build, [&taken](qint64 page, const QByteArray &) {
            taken.append(page);
            return true;
        }));
        // ADD_FAILURE is used rather than FAIL, so the request and page counts below are still
        // checked.
        ADD_FAILURE() << "the walk succeeded after " << server.requestCount() << " requests";
    } catch (const ESIError &error) {
        EXPECT_EQ(error.kind(), ESIError::Kind::Http);
        EXPECT_EQ(error.status(), 503);
    }
    EXPECT_LE(server.requestCount(), 2);
    EXPECT_LE(taken.size(), 1) << "only the cached page 1 may have been taken, before the walk went live";
}

// A load lends its token: every page of a walk goes out with the token its renewal
// hands out then, and an answer calling the token expired is repeated once with a
// refreshed one. A 403 about scopes, or a renewal that has nothing newer, is final.
TEST_F(ESIServiceCore, ALentBearerIsRenewedForEveryRequestAndOnceAfterARefusal)
{
    int renewals = 0;
    // The renewal counts its calls. Called with no refused token, it returns "valid-N" for the
    // N-th call; called with the refused token, it returns "refreshed".
    auto renew = [&renewals](std::optional<QString> refused) -> QCoro::Task<QString> {
        ++renewals;
        co_return refused ? QStringLiteral("refreshed") : QStringLiteral("valid-%1").arg(renewals);
    };
    // Lists the Authorization header of each logged request to path, in order.
    const auto bearers = [this](const QString &path) {
        QStringList seen;
        for (const auto &request : server.requestsTo(path))
            seen.append(QString::fromUtf8(request.header("Authorization")));
        return seen;
    };

    server.pagedGet(QStringLiteral("/walk/"), QList<QByteArray>{"[1]", "[2]", "[3]"});
    {
        // The lend holds while lent lives, and the block ends it before the cases below. Each
        // page's request names the lent token "start", and each is sent with a fresh renewal:
        // valid-1, valid-2 and valid-3.
        const auto lent = service.lendBearer(QStringLiteral("start"), renew);
        run(service.forEachPage([](qint64 page) { return ESIRequest::get(QStringLiteral("/walk/?page=%1").arg(page)).bearer(QStringLiteral("start")); },
                                [](qint64, const QByteArray &) { return true; }));
    }
    EXPECT_EQ(bearers(QStringLiteral("/walk/")),
              (QStringList{QStringLiteral("Bearer valid-1"), QStringLiteral("Bearer valid-2"), QStringLiteral("Bearer valid-3")}));

    // Each row gives the refusal body, whether a token is lent, whether the request finally
    // succeeds, and the Authorization headers the server saw.
    const struct {
        const char *why;
        QByteArray refusal;
        bool lent;
        bool succeeds;
        QStringList sent;
    } cases[] = {
        {"an expired token is refreshed and the request repeated", R"({"error":"token is expired"})", true, true,
         {QStringLiteral("Bearer valid-1"), QStringLiteral("Bearer refreshed")}},
        {"so is one the server calls invalid, with a 401", R"({"error":"invalid token"})", true, true,
         {QStringLiteral("Bearer valid-1"), QStringLiteral("Bearer refreshed")}},
        {"a route outside the token's scopes is final", R"({"error":"Token not valid for scope(s): esi-assets"})", true, false,
         {QStringLiteral("Bearer valid-1")}},
        {"without a lent token nothing is renewed", R"({"error":"token is expired"})", false, false, {QStringLiteral("Bearer start")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // Resetting renewals makes each row's first renewal hand out valid-1 again.
        renewals = 0;
        server.clearLog();
        // Only the "invalid token" row answers 401, and the others refuse with 403, so both
        // statuses are tried as expiry signals.
        const int status = c.refusal.contains("invalid token") ? 401 : 403;
        // The route refuses every bearer but "refreshed", so a success proves the request was
        // repeated with the refreshed token. c is captured by reference and stays valid because
        // the table outlives the loop.
        server.route("GET", QStringLiteral("/me/"), [&c, status](const testsupport::RecordedRequest &request) {
            return request.header("Authorization") == "Bearer refreshed" ? FakeResponse::json("{}") : FakeResponse::json(c.refusal, status);
        });
        // Without a lend, nothing renews "start", so the refused request is sent once, unchanged.
        // The lend ends when lent goes out of scope at the end of the iteration.
        std::shared_ptr<const ESIService::BearerRenewal> lent;
        if (c.lent)
            lent = service.lendBearer(QStringLiteral("start"), renew);
        const auto sending = [this] { return run(service.perform(ESIRequest::get(QStringLiteral("/me/")).bearer(QStringLiteral("start")))); };
        if (c.succeeds)
            EXPECT_EQ(sending().body, "{}");
        else
            EXPECT_THROW(sending(), ESIError);
        EXPECT_EQ(bearers(QStringLiteral("/me/")), c.sent);
    }

    // A renewal with nothing newer than the refused token ends the request as refused.
    server.clearLog();
    // This renewal returns "same" both for the first send and after the refusal. A refreshed token
    // equal to the refused one is not tried, so only one request reaches the server.
    const auto stale = service.lendBearer(QStringLiteral("start"), [](std::optional<QString>) -> QCoro::Task<QString> {
        co_return QStringLiteral("same");
    });
    server.get(QStringLiteral("/stale/"), FakeResponse::json(R"({"error":"token is expired"})", 403));
    EXPECT_THROW(run(service.perform(ESIRequest::get(QStringLiteral("/stale/")).bearer(QStringLiteral("start")))), ESIError);
    EXPECT_EQ(server.requestsTo(QStringLiteral("/stale/")).size(), 1u);
}

TEST(ESIServicePaging, AbsurdPageCountsAreCapped)
{
    // Readable counts up to 10000 pass through, and anything larger, up to the largest 64-bit
    // value, is cut to 10000. Unreadable, empty or negative text counts as one page.
    const struct {
        QByteArray header;
        qint64 pages;
    } cases[] = {
        {"3", 3}, {"10000", 10000}, {"10001", 10000}, {"9223372036854775807", 10000}, {"abc", 1}, {"1.0", 1}, {"", 1}, {"-1", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.header.toStdString());
        esi::ESIResponse response;
        // The header is stored in lower case. A response with no headers at all also counts as one
        // page.
        response.headers.insert("x-pages", c.header);
        EXPECT_EQ(esi::pageCount(response), c.pages);
    }
    EXPECT_EQ(esi::pageCount(esi::ESIResponse{}), 1);
}

TEST(ESIServiceSetup, TheApiHostIsASettingAndPlainHttpOnlyReachesLoopback)
{
    platform::ManualClock clock(start);
    platform::Settings settings;
    const QString key = platform::hostSettingKey(platform::Host::Api);
    // The key is removed first so the default host applies, and again at the end so the setting
    // does not carry into later tests.
    settings.remove(key);
    // The constructor without a URL reads the host from this setting.
    EXPECT_EQ(ESIService(clock).baseUrl(), QUrl(QStringLiteral("https://esi.evetech.net")));
    settings.setValue(key, QStringLiteral("http://127.0.0.1:4567"));
    EXPECT_EQ(ESIService(clock).baseUrl(), QUrl(QStringLiteral("http://127.0.0.1:4567")));
    settings.remove(key);

    // A URL is accepted only as a bare scheme and host: https for the host shown, and plain http
    // only for IPv4 or IPv6 loopback. A path or query is not allowed. The constructor refuses the
    // rest with std::invalid_argument.
    const struct {
        const char *url;
        bool accepted;
    } cases[] = {
        {"https://esi.evetech.net", true},
        {"http://127.0.0.1:8080", true},
        {"http://[::1]:8080", true},
        {"http://esi.evetech.net", false},
        {"http://192.168.1.2:8080", false},
        {"ftp://127.0.0.1", false},
        {"https://esi.evetech.net/latest", false},
        {"https://esi.evetech.net?x=1", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        if (c.accepted)
            EXPECT_NO_THROW(ESIService(QUrl(QString::fromLatin1(c.url)), clock));
        else
            EXPECT_THROW(ESIService(QUrl(QString::fromLatin1(c.url)), clock), std::invalid_argument);
    }
}

TEST(ESIServiceSetup, TheSessionCachesInMemoryOnlyWithinItsBound)
{
    platform::ManualClock clock(start);
    ESIService service(QUrl(QStringLiteral("https://esi.evetech.net")), clock);
    // The network manager's cache must be a MemoryNetworkCache bounded at 32 MiB, and transfers
    // time out after 60000 ms.
    auto *cache = qobject_cast<esi::MemoryNetworkCache *>(service.network().cache());
    ASSERT_NE(cache, nullptr) << "no disk cache: signed-in answers must not reach the disk";
    EXPECT_EQ(cache->maximumCacheSize(), 32 * 1024 * 1024);
    EXPECT_EQ(service.network().transferTimeout(), 60000);

    // A 10-byte cache makes eviction easy to trace.
    esi::MemoryNetworkCache small(10);
    // store drives the cache as Qt does: prepare, then write, then insert. A null device means the
    // cache refused the answer, and nothing is written.
    auto store = [&small](const char *url, const QByteArray &body, bool saveToDisk = true, qint64 freshSeconds = 600,
                          const QByteArray &etag = {}) {
        QNetworkCacheMetaData meta = answerMeta(url, freshSeconds, etag);
        meta.setSaveToDisk(saveToDisk);
        if (QIODevice *device = small.prepare(meta)) {
            device->write(body);
            small.insert(device);
        }
    };
    // a and b fill 8 of the 10 bytes. Reading a marks it used, so storing c (12 bytes in all)
    // evicts b, the least recently used, and leaves 8.
    store("https://h/a", "aaaa");
    store("https://h/b", "bbbb");
    delete small.data(QUrl(QStringLiteral("https://h/a"))); // a is now the most recently used
    store("https://h/c", "cccc");
    EXPECT_LE(small.cacheSize(), 10);
    EXPECT_TRUE(small.metaData(QUrl(QStringLiteral("https://h/a"))).isValid());
    EXPECT_FALSE(small.metaData(QUrl(QStringLiteral("https://h/b"))).isValid()) << "the least recently used goes first";
    // A 12-byte body can never fit, so it is not stored at all.
    store("https://h/big", "0123456789ab");
    EXPECT_FALSE(small.metaData(QUrl(QStringLiteral("https://h/big"))).isValid()) << "larger than the whole cache";
    store("https://h/private", "p", false);
    EXPECT_FALSE(small.metaData(QUrl(QStringLiteral("https://h/private"))).isValid()) << "no-store answers are not kept";
    // A one-second lifetime without an ETag is neither served nor held for revalidation.
    store("https://h/stale", "s", true, 1);
    EXPECT_FALSE(small.metaData(QUrl(QStringLiteral("https://h/stale"))).isValid()) << "nothing about to expire is kept";
    EXPECT_FALSE(small.revalidation(QUrl(QStringLiteral("https://h/stale"))).has_value());

    const QUrl validated(QStringLiteral("https://h/etag"));
    // With an ETag, the same short lifetime hides the entry from metaData() and data(), so Qt
    // never serves it. revalidation() still returns its ETag and body for an If-None-Match
    // request.
    store("https://h/etag", "e", true, 1, "\"e1\"");
    EXPECT_FALSE(small.metaData(validated).isValid()) << "Qt never sees a stale answer";
    EXPECT_EQ(small.data(validated), nullptr);
    const auto stored = small.revalidation(validated);
    ASSERT_TRUE(stored.has_value()) << "one with an ETag stays to be asked about";
    EXPECT_EQ(stored->etag, "\"e1\"");
    EXPECT_EQ(stored->body, "e");
}

// Qt writes into the device prepare() handed out until it inserts or removes it, so the
// device lives until then, whatever happens meanwhile to the stored answer of its URL.
TEST(ESIServiceSetup, AnAnswerBeingStoredOutlivesTheEntryItReplaces)
{
    // Overlapping stores to one URL in a 10-byte cache.
    esi::MemoryNetworkCache small(10);
    const QUrl url(QStringLiteral("https://h/a"));
    const auto write = [&small](QIODevice *device, const QByteArray &body) {
        ASSERT_NE(device, nullptr);
        device->write(body);
        small.insert(device);
    };
    write(small.prepare(answerMeta("https://h/a")), "aaaa");
    // Two devices for a are outstanding at once while the old answer of a is still stored.
    QIODevice *first = small.prepare(answerMeta("https://h/a"));
    QIODevice *second = small.prepare(answerMeta("https://h/a")); // the same URL asked twice at once
    // Storing the 8 bytes of b next to the 4 stored bytes of a exceeds 10, so the old answer of a
    // goes. The outstanding devices must stay writable regardless.
    write(small.prepare(answerMeta("https://h/b")), "bbbbbbbb");  // evicts the old answer of a
    EXPECT_EQ(small.data(url), nullptr);
    // first is inserted before second, so second's body is the one that stays stored.
    write(first, "AAAA");
    write(second, "2222");
    // data() hands out a device the caller owns, and unique_ptr deletes it.
    std::unique_ptr<QIODevice> stored(small.data(url));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->readAll(), "2222") << "the answer that came last";
}

// Qt 6.4 answers a 5xx on a URL it holds in its cache with the cached answer: status
// 200, marked from the cache, and sometimes the error body joined to the cached one. A
// request that reaches the server must fail with the server's status and body, and
// nothing else; fresh answers are still reused by requests that are not live.
TEST_F(ESIServiceCore, AServerErrorIsNeverAnsweredFromTheCache)
{
    // Each situation says what an earlier good answer left in the cache, whether the failing
    // request is live, and the ETag of the stored answer, if any.
    const struct {
        const char *why;
        QByteArray cacheControl; // of an earlier good answer; empty: none was cached
        bool live;
        QByteArray etag = {};    // of that answer
    } situations[] = {
        {"nothing cached", {}, false},
        {"nothing cached, asked live", {}, true},
        {"a fresh copy cached, asked live", "public, max-age=300", true},
        {"a copy cached that must be revalidated", "public, no-cache, max-age=300", false},
        {"a copy with an ETag that must be revalidated", "public, no-cache, max-age=300", false, "\"e1\""},
        {"a fresh copy with an ETag, asked live", "public, max-age=300", true, "\"e1\""},
    };
    // Every status and situation gets its own path, so no cached answer carries over between them.
    int route = 0;
    for (const int status : {500, 502, 503, 504}) {
        for (const auto &situation : situations) {
            SCOPED_TRACE(std::to_string(status) + ": " + situation.why);
            const QString path = QStringLiteral("/cached/%1/").arg(++route);
            if (!situation.cacheControl.isEmpty()) {
                auto good = FakeResponse::json("[1,2,3]").withHeader("Cache-Control", situation.cacheControl);
                if (!situation.etag.isEmpty())
                    good.withHeader("ETag", situation.etag);
                server.get(path, good);
                // The good answer is fetched first so the cache holds it before the route is
                // switched to the error.
                ASSERT_EQ(run(service.perform(ESIRequest::get(path))).body, "[1,2,3]");
            }
            const QByteArray errorBody = R"({"error":"upstream failed )" + QByteArray::number(status) + R"("})";
            // The error body names the status, so a mixed-up body would be caught by the check on
            // error.body().
            server.get(path, FakeResponse::json(errorBody, status));
            server.clearLog();
            ESIRequest request = ESIRequest::get(path);
            // live marks the request as one that must reach the server, and the error must surface
            // either way.
            request.live = situation.live;
            try {
                const esi::ESIResponse response = run(service.perform(request));
                ADD_FAILURE() << "a failed call came back as status " << response.status << " with " << response.body.toStdString()
                              << (response.fromCache ? " from the cache" : "");
            } catch (const ESIError &error) {
                EXPECT_EQ(error.kind(), ESIError::Kind::Http);
                EXPECT_EQ(error.status(), status);
                EXPECT_EQ(error.body(), QString::fromUtf8(errorBody)) << "the server's body alone";
            }
            // In every situation, the failing request goes out exactly once.
            EXPECT_EQ(server.requestCount(), 1);
            // When the stored answer has an ETag, the request that met the error was a
            // revalidation carrying it.
            if (!situation.etag.isEmpty()) {
                EXPECT_EQ(server.requests().front().header("If-None-Match"), situation.etag) << "asked about the copy";
            }
        }
    }

    // A fresh answer to a request that is not live is still reused: the second of two requests
    // never reaches the server.
    auto fresh = FakeResponse::json("[3]");
    fresh.withHeader("Cache-Control", "public, max-age=300");
    server.get(QStringLiteral("/fresh/"), fresh);
    server.clearLog();
    EXPECT_EQ(run(service.perform(ESIRequest::get(QStringLiteral("/fresh/")))).body, "[3]");
    EXPECT_EQ(run(service.perform(ESIRequest::get(QStringLiteral("/fresh/")))).body, "[3]");
    EXPECT_EQ(server.requestCount(), 1) << "a fresh answer comes from memory";
}

// A stored answer that may not be served as it is, but carries an ETag, is asked about
// with "If-None-Match"; a 304 brings back its body, and a 200 replaces it.
TEST_F(ESIServiceCore, AStaleAnswerWithAnETagIsAskedAboutAndA304ServesItsBody)
{
    // Each row makes an answer that may not be served as stored: no-cache, max-age=0, an Expires
    // date already past, or no expiry at all. The last row lacks an ETag, so nothing is kept for
    // revalidation.
    const struct {
        const char *why;
        QByteArray cacheControl;
        QByteArray expires;
        bool withETag;
    } cases[] = {
        {"marked no-cache", "public, no-cache", {}, true},
        {"expired at once", "public, max-age=0", {}, true},
        {"an Expires date gone by", {}, "Sat, 01 Mar 2025 12:00:00 GMT", true},
        {"no expiry at all", {}, {}, true},
        {"without an ETag it is not kept", "public, no-cache", {}, false},
    };
    int route = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const QString path = QStringLiteral("/stale/%1/").arg(++route);
        // version is stamped into the body and, when withETag holds, into the ETag "vN", so a
        // changed answer gets a new ETag.
        std::atomic<int> version = 1;
        server.route("GET", path, [&c, &version](const testsupport::RecordedRequest &) {
            // X-Pages lets the test check that the stored headers come back with a 304's body.
            auto answer = FakeResponse::json(QByteArray("[") + QByteArray::number(version.load()) + "]").withHeader("X-Pages", "1");
            if (c.withETag)
                answer.withHeader("ETag", "\"v" + QByteArray::number(version.load()) + "\"");
            if (!c.cacheControl.isEmpty())
                answer.withHeader("Cache-Control", c.cacheControl);
            if (!c.expires.isEmpty())
                answer.withHeader("Expires", c.expires);
            return answer;
        });
        server.clearLog();
        const auto ask = [this, &path] { return run(service.perform(ESIRequest::get(path))); };

        // There are four asks: a first fetch, then a revalidation answered from the stored body,
        // then a fetch after the version changed that returns the new body in full, and finally
        // one more revalidation against the new ETag.
        EXPECT_EQ(ask().body, "[1]");
        const esi::ESIResponse again = ask();
        EXPECT_EQ(again.body, "[1]");
        EXPECT_EQ(again.status, 200);
        EXPECT_EQ(again.revalidated, c.withETag);
        EXPECT_FALSE(again.fromCache);
        EXPECT_EQ(again.header("X-Pages"), "1") << "the stored headers come with the body";
        version = 2;
        const esi::ESIResponse changed = ask();
        EXPECT_EQ(changed.body, "[2]");
        EXPECT_FALSE(changed.revalidated);
        EXPECT_EQ(ask().body, "[2]");

        const auto log = server.requests();
        ASSERT_EQ(log.size(), 4u) << "every answer is asked for again";
        QList<QByteArray> asked;
        for (const auto &request : log)
            asked.append(request.header("If-None-Match"));
        // With ETags, the headers run none, "v1", "v1", "v2". Without them, no If-None-Match is
        // ever sent and every ask is a plain fetch.
        EXPECT_EQ(asked, c.withETag ? (QList<QByteArray>{{}, "\"v1\"", "\"v1\"", "\"v2\""}) : (QList<QByteArray>{{}, {}, {}, {}}));
    }
}

// A 304 updates the stored headers: what it says of freshness holds from then on.
TEST_F(ESIServiceCore, WhatA304SaysOfFreshnessHoldsForTheStoredAnswer)
{
    // An HTTP date an hour ahead of the real current time. It is formatted with the C locale, so
    // the day and month names are English whatever the system locale.
    const QByteArray anHourAhead =
        QLocale::c().toString(QDateTime::currentDateTimeUtc().addSecs(3600), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'")).toLatin1();
    // Each row is the header set a 304 carries after a no-cache answer. It also says whether the
    // next request is then served from memory, and which If-None-Match that request carries if it
    // goes out.
    const struct {
        const char *why;
        HeaderList confirmation; // on the 304, after an answer marked no-cache
        bool thenFromMemory;
        QByteArray thenAsked;    // If-None-Match of the request after the 304
    } cases[] = {
        {"a max-age makes it fresh", {{"Cache-Control", "public, max-age=300"}}, true, {}},
        {"so does an Expires ahead", {{"Cache-Control", "public"}, {"Expires", anHourAhead}}, true, {}},
        {"no-cache again: asked about again", {{"Cache-Control", "no-cache"}}, false, "\"e1\""},
        {"no-store: dropped", {{"Cache-Control", "no-store"}}, false, {}},
    };
    int route = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const QString path = QStringLiteral("/confirmed/%1/").arg(++route);
        std::atomic<bool> confirmed = false;
        server.route("GET", path, [&c, &confirmed](const testsupport::RecordedRequest &) {
            // Before confirmation, every answer is no-cache with ETag "e1". Afterwards, the row's
            // headers are added to it.
            auto answer = FakeResponse::json("[1]").withHeader("ETag", "\"e1\"").withHeader("Cache-Control", "no-cache");
            if (confirmed) {
                for (const auto &[name, value] : c.confirmation)
                    answer.withHeader(name, value);
            }
            return answer;
        });
        server.clearLog();
        // Ask 1 stores the no-cache answer, ask 2 is revalidated, and ask 3 shows what the 304's
        // headers did.
        EXPECT_EQ(run(service.perform(ESIRequest::get(path))).body, "[1]");
        confirmed = true;
        EXPECT_TRUE(run(service.perform(ESIRequest::get(path))).revalidated);
        const esi::ESIResponse then = run(service.perform(ESIRequest::get(path)));
        EXPECT_EQ(then.body, "[1]");
        EXPECT_EQ(then.fromCache, c.thenFromMemory);
        const auto log = server.requests();
        // Served from memory, the third ask sends nothing, leaving two requests. Otherwise a third
        // goes out: with "e1" when the entry was kept, and with no If-None-Match when no-store
        // dropped it.
        ASSERT_EQ(log.size(), c.thenFromMemory ? 2u : 3u);
        if (!c.thenFromMemory) {
            EXPECT_EQ(log.back().header("If-None-Match"), c.thenAsked);
        }
    }
}

// Page 1 must be asked about each time (no-cache), the later pages are fresh for a
// while. A 304 on page 1 vouches for it now, as a new page 1 would: the later pages it
// finds in the cache are of an older moment, so a walk that then reads page 1 from the
// cache asks the server about them, with their ETags, and never joins them to it.
TEST_F(ESIServiceCore, ARevalidatedWalkStaysOneMoment)
{
    const QString path = QStringLiteral("/revalidated/");
    // versions is indexed by page, 1 to 3, and index 0 is unused. Each page's ETag is
    // "page-version", such as "2-1".
    std::array<std::atomic<int>, 4> versions{1, 1, 1, 1}; // by page
    // While false, page 1 is no-cache and must be revalidated on each walk. Once true, it becomes
    // fresh for 300 s like the later pages.
    std::atomic<bool> firstPageKept = false;
    const auto current = [&versions](int page) {
        return QStringLiteral("[\"page %1 version %2\"]").arg(page).arg(versions[page].load());
    };
    server.route("GET", path, [&](const testsupport::RecordedRequest &request) {
        const int page = request.page();
        if (page < 1 || page > 3)
            return FakeResponse::json("oops", 404);
        return FakeResponse::json(current(page).toUtf8())
            .withHeader("X-Pages", "3")
            .withHeader("ETag", "\"" + QByteArray::number(page) + "-" + QByteArray::number(versions[page].load()) + "\"")
            .withHeader("Cache-Control", page == 1 && !firstPageKept ? "public, no-cache" : "public, max-age=300");
    });
    const auto build = pagesOf(path);
    QStringList bodies;
    const auto collect = collectInto(bodies);
    // Renders each logged request as "page If-None-Match" and clears the log, so each call shows
    // only the requests since the previous one.
    const auto asked = [this] {
        QStringList out;
        for (const auto &request : server.requests())
            out.append(QStringLiteral("%1 %2").arg(request.page()).arg(QString::fromUtf8(request.header("If-None-Match"))));
        server.clearLog();
        return out;
    };
    const auto serverNow = [&current] { return QStringList{current(1), current(2), current(3)}; };

    // First walk: nothing is cached, so no request carries an ETag.
    run(service.forEachPage(build, collect));
    EXPECT_EQ(asked(), (QStringList{QStringLiteral("1 "), QStringLiteral("2 "), QStringLiteral("3 ")}));

    // Second walk: page 1 is no-cache and is revalidated before the later pages.
    run(service.forEachPage(build, collect));
    EXPECT_EQ(bodies, serverNow());
    EXPECT_EQ(asked(), (QStringList{QStringLiteral("1 \"1-1\""), QStringLiteral("2 \"2-1\""), QStringLiteral("3 ")}))
        << "page 1 was revalidated, and the walk went on live, asking about the pages it holds; "
           "the last one whole, since a 304 states no page count";

    // The later pages change; page 1 does not, and its next 304 keeps it for a while.
    versions[2] = 2;
    versions[3] = 2;
    firstPageKept = true;
    // This walk stops after page 1, so only page 1 is revalidated. It is now fresh in the cache
    // beside the older pages 2 and 3.
    run(service.forEachPage(build, [](qint64, const QByteArray &) { return false; }));
    EXPECT_EQ(asked(), (QStringList{QStringLiteral("1 \"1-1\"")}));

    // The walk reads page 1 from the cache. The cached later pages predate that page's 304, so the
    // walk goes live, asks about them with their ETags, and gets their new versions.
    run(service.forEachPage(build, collect));
    EXPECT_EQ(bodies, serverNow()) << "the server's pages of now, not the cached ones";
    EXPECT_EQ(asked(), (QStringList{QStringLiteral("1 \"1-1\""), QStringLiteral("2 \"2-1\""), QStringLiteral("3 \"3-1\"")}))
        << "page 1 came from the cache, page 2 was stale, and the walk started over live once";

    // Every page was now stored in the same live pass and is fresh, so the walk is served wholly
    // from memory.
    run(service.forEachPage(build, collect));
    EXPECT_EQ(bodies, serverNow());
    EXPECT_TRUE(asked().isEmpty()) << "every page is fresh now, all of one moment";
}

TEST(ESIServiceLifetime, DestroyingTheServiceEndsItsRequests)
{
    testsupport::FakeServer server;
    platform::ManualClock clock(start);
    // The service is held by unique_ptr so it can be destroyed while its request is pending.
    auto service = std::make_unique<ESIService>(server.baseUrl(), clock);
    // Never released while the service lives: the request stays in flight.
    server.get(QStringLiteral("/slow/"), FakeResponse::json("[]").heldBy(testsupport::AnswerHold()));
    // The task is started before the service goes away, and it outlives the service.
    auto task = service->perform(ESIRequest::get(QStringLiteral("/slow/")));
    // Waiting until the request reaches the server ensures the task is truly in flight when the
    // service is destroyed.
    ASSERT_TRUE(server.waitForRequests(1));
    service.reset();
    // Destroying the service ends the pending request. The task then fails with TransportError
    // instead of waiting on the held answer.
    EXPECT_THROW(run(std::move(task)), esi::TransportError);
}

} // namespace

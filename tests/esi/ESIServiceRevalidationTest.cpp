#include "esi/ESIService.h"

#include <atomic>
#include <exception>
#include <string>
#include <functional>
#include <vector>

#include <QLocale>

#include <gtest/gtest.h>

#include "ESIServiceTestSupport.h"
#include "platform/Clock.h"
#include "support/FakeServer.h"

using esi::ESIRequest;
using esi::ESIService;
using esitest::run;
using testsupport::FakeResponse;

namespace {

// Stale at once, so every stored page is asked about with its ETag.
const QByteArray GoneBy = "Sat, 01 Mar 2025 12:00:00 GMT";

QByteArray etagOfBody(const QByteArray &body)
{
    return '"' + body.toHex() + '"';
}

class ESIServiceRevalidation : public ::testing::Test
{
protected:
    // The pages of a list, each with an ETag of its body, as the API serves them.
    void serve(const QString &path, const QList<QByteArray> &bodies)
    {
        QList<FakeResponse> pages;
        for (const QByteArray &body : bodies)
            pages.append(FakeResponse::json(body).withHeader("ETag", etagOfBody(body)).withHeader("Expires", GoneBy));
        server.clearRoutes();
        server.pagedGet(path, pages);
    }

    // The pages one walk took, as their bodies, from its last page 1 on; a walk that
    // fails is a failure of the test.
    QList<QByteArray> walk(const QString &path)
    {
        QList<QByteArray> bodies;
        try {
            run(service.forEachPage([path](qint64 page) { return ESIRequest::get(path + QStringLiteral("?page=%1").arg(page)); },
                                    [&bodies](qint64 page, const QByteArray &body) {
                                        if (page == 1)
                                            bodies.clear();
                                        bodies.append(body);
                                        return true;
                                    }));
        } catch (const std::exception &error) {
            ADD_FAILURE() << "the walk failed: " << error.what();
            return {};
        }
        return bodies;
    }

    // The pages asked since the last call, with the ETag each named (none: only the page).
    std::string asked()
    {
        QStringList out;
        for (const auto &request : server.requests())
            out.append(QStringLiteral("%1 %2").arg(request.page()).arg(QString::fromUtf8(request.header("If-None-Match"))).trimmed());
        server.clearLog();
        return out.join(QLatin1String(", ")).toStdString();
    }

    testsupport::FakeServer server;
    platform::ManualClock clock{QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC)};
    ESIService service{server.baseUrl(), clock};
};

// A 304 carries no "X-Pages": a list that grew or shrank behind pages the server
// confirms unchanged is walked to its end of now, never to the count stored with
// those pages, and the pages stored then carry the count of now.
TEST_F(ESIServiceRevalidation, AWalkOfConfirmedPagesEndsWhereTheListEndsNow)
{
    const struct {
        const char *why;
        QList<QByteArray> before;
        QList<QByteArray> after;
    } cases[] = {
        {"grown by a page behind unchanged pages", {"[1,2]", "[3,4]"}, {"[1,2]", "[3,4]", "[5]"}},
        {"shrunk by a page, the pages before it unchanged", {"[1,2]", "[3,4]", "[5]"}, {"[1,2]", "[3,4]"}},
        {"grown from one page to two", {"[1,2]"}, {"[1,2]", "[3]"}},
        {"shrunk from two pages to one", {"[1,2]", "[3]"}, {"[1,2]"}},
        {"a new page 1 states the count, an unchanged page 2 has an older one", {"[1,2]", "[3,4]"}, {"[0,2]", "[3,4]", "[5]"}},
        {"one page, unchanged", {"[1,2]"}, {"[1,2]"}},
        {"three pages, unchanged", {"[1,2]", "[3,4]", "[5]"}, {"[1,2]", "[3,4]", "[5]"}},
    };
    int route = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const QString path = QStringLiteral("/list/%1/").arg(++route);
        serve(path, c.before);
        EXPECT_EQ(walk(path), c.before);

        serve(path, c.after);
        EXPECT_EQ(walk(path), c.after) << "the list of now, whole";

        // The stored pages carry the count of now: the next walk is not sent past the
        // end, and the pages before the last are still only asked about.
        asked();
        EXPECT_EQ(walk(path), c.after);
        QStringList expected;
        for (int page = 1; page < c.after.size(); ++page)
            expected.append(QStringLiteral("%1 %2").arg(page).arg(QString::fromUtf8(etagOfBody(c.after.at(page - 1)))));
        expected.append(QString::number(c.after.size()));
        EXPECT_EQ(asked(), expected.join(QLatin1String(", ")).toStdString())
            << "the last page is asked for whole: only its answer states the count";
    }
}

// HTTP allows three forms of date; a 304's Expires in any of them keeps the confirmed
// answer fresh for that long, so the next call is served from memory.
// An Expires date in each form HTTP allows, and whether it still lies ahead.
struct DatedCase
{
    const char *why;
    QByteArray expires;
    bool ahead;
};

std::vector<DatedCase> datedCases()
{
    const QLocale english = QLocale::c();
    const QDateTime ahead = QDateTime::currentDateTimeUtc().addDays(1);
    const QString asctimeDay = QStringLiteral("%1").arg(ahead.date().day(), 2, 10, QLatin1Char(' '));
    return {
        {"the form servers send", english.toString(ahead, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'")).toLatin1(), true},
        {"the obsolete form with a two-digit year", english.toString(ahead, QStringLiteral("dddd, dd-MMM-yy HH:mm:ss 'GMT'")).toLatin1(), true},
        {"the asctime form", english.toString(ahead, QStringLiteral("ddd MMM '%1' HH:mm:ss yyyy").arg(asctimeDay)).toLatin1(), true},
        {"a two-digit year gone by is of the last century", "Sunday, 06-Nov-94 08:49:37 GMT", false},
        {"an asctime date gone by", "Sun Nov  6 08:49:37 1994", false},
    };
}

TEST_F(ESIServiceRevalidation, A304sExpiresIsReadInEveryFormOfHttpDate)
{
    const std::vector<DatedCase> cases = datedCases();
    int route = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        SCOPED_TRACE(c.expires.toStdString());
        const QString path = QStringLiteral("/dated/%1/").arg(++route);
        std::atomic<bool> confirmed = false;
        server.route("GET", path, [&c, &confirmed](const testsupport::RecordedRequest &) {
            return FakeResponse::json("[1]").withHeader("ETag", "\"e1\"").withHeader("Expires", confirmed ? c.expires : GoneBy);
        });
        server.clearLog();
        const auto ask = [this, &path] { return run(service.perform(ESIRequest::get(path))); };

        EXPECT_EQ(ask().body, "[1]");
        confirmed = true;
        EXPECT_TRUE(ask().revalidated);
        const esi::ESIResponse then = ask();
        EXPECT_EQ(then.body, "[1]");
        EXPECT_EQ(then.fromCache, c.ahead);
        EXPECT_EQ(server.requestCount(), c.ahead ? 2 : 3);
    }
}

TEST_F(ESIServiceRevalidation, AWholeAnswersExpiresIsReadInEveryFormOfHttpDate)
{
    int route = 0;
    for (const DatedCase &c : datedCases()) {
        SCOPED_TRACE(c.why);
        SCOPED_TRACE(c.expires.toStdString());
        const QString path = QStringLiteral("/dated-whole/%1/").arg(++route);
        server.get(path, FakeResponse::json("[1]").withHeader("ETag", "\"e1\"").withHeader("Expires", c.expires));
        server.clearLog();
        const auto ask = [this, &path] { return run(service.perform(ESIRequest::get(path))); };

        EXPECT_EQ(ask().body, "[1]");
        const esi::ESIResponse then = ask();
        EXPECT_EQ(then.body, "[1]");
        EXPECT_EQ(then.fromCache, c.ahead);
        EXPECT_EQ(server.requestCount(), c.ahead ? 1 : 2);
    }
}

} // namespace

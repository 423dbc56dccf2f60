/*
 * Tests the zKillboard list fetcher against a fake HTTP server: each test routes page paths to
 * canned JSON or error answers, runs fetchList to completion, then checks the returned entries and
 * the logged requests. The page helper builds bodies of consecutive killmail entries. A page of
 * 1000 entries makes the fetcher ask for the next page, and a shorter one ends the walk. The
 * fixture cuts the pause between pages to 1 ms so that tests reading several pages stay quick.
 */
#include "sync/ZKillService.h"

#include <gtest/gtest.h>

#include "common/StrictJson.h"
#include "support/FakeServer.h"
#include "../esi/ESIServiceTestSupport.h"

using namespace syncing;
using testsupport::FakeResponse;
using testsupport::FakeServer;

namespace {

// A killboard page of entries first..first+count-1, each with a 40-digit hash.
QByteArray page(qint64 first, qint64 count, const char *extra = nullptr)
{
    // Example: page(1, 2) gives two entries with IDs 1 and 2, hashes of 39 zeros followed by "1"
    // and "2", and total values 10 and 20.
    QByteArray body = "[";
    for (qint64 i = 0; i < count; ++i) {
        if (i)
            body += ',';
        const qint64 id = first + i;
        // The hash is the ID in hexadecimal, left-padded with zeros to 40 characters, so it always
        // passes the fetcher's hexadecimal check.
        body += QStringLiteral(R"({"killmail_id":%1,"zkb":{"hash":"%2","totalValue":%3,"points":1}})")
                    .arg(id)
                    .arg(QString::number(id, 16).rightJustified(40, QLatin1Char('0')))
                    .arg(id * 10)
                    .toUtf8();
    }
    if (extra) {
        // The comma only goes in when entries come before the extra text, so page(0, 0, entry)
        // yields "[entry]" with that one entry alone.
        if (count)
            body += ',';
        body += extra;
    }
    return body + "]";
}

QString lossPage(int n)
{
    return QStringLiteral("/api/losses/characterID/42/page/%1/").arg(n);
}

class ZKillServiceTest : public ::testing::Test
{
protected:
    ZKillServiceTest()
        : zkill(server.baseUrl())
    {
        zkill.setPagePause(std::chrono::milliseconds(1));
    }

    // Fetches character 42's losses, passing the IDs the caller already has so the fetcher can
    // leave them out.
    std::vector<ZKillService::ZKillEntry> losses(QSet<qint64> known = {})
    {
        return esitest::run(zkill.fetchList(syncing::ZKillService::List::Losses, 42, std::move(known)));
    }

    FakeServer server;
    ZKillService zkill;
};

std::vector<qint64> idsOf(const std::vector<ZKillService::ZKillEntry> &entries)
{
    std::vector<qint64> ids;
    for (const auto &e : entries)
        ids.push_back(e.killmail_id);
    return ids;
}


TEST_F(ZKillServiceTest, ReadsPagesUntilOneIsShortSkippingKnownAndRepeatedIDs)
{
    server.get(lossPage(1), FakeResponse::json(page(1, 1000)));
    // The list shifted between two requests: 999 and 1000 come again.
    server.get(lossPage(2), FakeResponse::json(page(999, 5)));
    // Page 1 holds 1..1000 and page 2 holds 999..1003. Known 2, 3 and 1001 are dropped, and 999
    // and 1000 appear once, giving 1, 4..1000, 1002, 1003. Page 2 has only 5 entries, so no page 3
    // is requested.
    const auto entries = losses({2, 3, 1001});
    std::vector<qint64> expected{1};
    for (qint64 id = 4; id <= 1003; ++id)
        if (id != 1001)
            expected.push_back(id);
    EXPECT_EQ(idsOf(entries), expected);
    // The first entry is ID 1, so its value is 1 * 10 and its hash is 39 zeros followed by "1".
    EXPECT_EQ(entries.front().zkb.totalValue, 10.0);
    EXPECT_EQ(entries.front().zkb.hash, QString(39, QLatin1Char('0')) + QLatin1Char('1'));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].path, lossPage(2));
    // Every page request is sent without credentials but with the application's user agent and a
    // JSON Accept header.
    for (const auto &request : requests) {
        EXPECT_FALSE(request.hasHeader("Authorization"));
        EXPECT_TRUE(request.header("User-Agent").startsWith("Quillmere/"));
        EXPECT_EQ(request.header("Accept"), "application/json");
    }
}

TEST_F(ZKillServiceTest, PageSizeDecidesWhetherToGoOn)
{
    const struct {
        const char *why;
        QByteArray first;
        qsizetype requests;
        std::size_t entries;
    } cases[] = {
        {"an empty first page", "[]", 1, 0},
        {"999 entries", page(1, 999), 1, 999},
        {"1000 entries, all known, still go on", page(5000, 1000), 2, 0},
    };
    // Routes and the request log are cleared for each case, so the count covers only that case. In
    // the last case all 1000 entries are known and none is returned, yet page 2 is still asked
    // for: the page's length decides, not how many entries are new.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        server.clearRoutes();
        server.clearLog();
        server.get(lossPage(1), FakeResponse::json(c.first));
        server.get(lossPage(2), FakeResponse::json("[]"));
        QSet<qint64> known;
        for (qint64 id = 5000; id < 6000; ++id)
            known.insert(id);
        EXPECT_EQ(losses(known).size(), c.entries);
        EXPECT_EQ(server.requestCount(), c.requests);
    }
}

TEST_F(ZKillServiceTest, FinalBlowsUseTheirOwnPath)
{
    // The final-blow list has a different path layout from the losses list, not just a different
    // list word.
    server.get(QStringLiteral("/api/characterID/42/finalblow-only/page/1/"), FakeResponse::json(page(7, 1)));
    const auto entries = esitest::run(zkill.fetchList(syncing::ZKillService::List::FinalBlows, 42, {}));
    EXPECT_EQ(idsOf(entries), std::vector<qint64>{7});
}

TEST_F(ZKillServiceTest, EntriesAreReadStrictly)
{
    const struct {
        const char *why;
        const char *entry;
        bool fails;
        std::optional<double> value;
        std::size_t kept;
    } cases[] = {
        {"no total value", R"({"killmail_id":1,"zkb":{"hash":"ab12"}})", false, std::nullopt, 1},
        {"a null total value", R"({"killmail_id":1,"zkb":{"hash":"ab12","totalValue":null}})", false, std::nullopt, 1},
        {"a hash that is not hexadecimal is left out", R"({"killmail_id":1,"zkb":{"hash":"../x"}})", false,
         std::nullopt, 0},
        {"no hash fails the page", R"({"killmail_id":1,"zkb":{}})", true, std::nullopt, 0},
        {"a text ID fails the page", R"({"killmail_id":"1","zkb":{"hash":"ab"}})", true, std::nullopt, 0},
    };
    // A missing or null total value keeps the entry with no value. A non-hexadecimal hash drops
    // only that entry. A missing hash or a text ID throws JsonError for the whole page.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        server.clearRoutes();
        server.get(lossPage(1), FakeResponse::json(page(0, 0, c.entry)));
        if (c.fails) {
            EXPECT_THROW(losses(), common::json::JsonError);
            continue;
        }
        const auto entries = losses();
        ASSERT_EQ(entries.size(), c.kept);
        if (c.kept) {
            EXPECT_EQ(entries[0].zkb.totalValue, c.value);
        }
    }
    server.clearRoutes();
    // A JSON object where an array is expected also throws JsonError.
    server.get(lossPage(1), FakeResponse::json(R"({"error":"no"})"));
    EXPECT_THROW(losses(), common::json::JsonError);
}

TEST_F(ZKillServiceTest, AFailedLaterPageFailsTheWholeFetch)
{
    // Even 304 counts as a failure here: the entries already read from pages 1 and 2 are thrown
    // away and ZKillError is raised.
    for (const int status : {404, 500, 304}) {
        SCOPED_TRACE(status);
        server.clearRoutes();
        server.get(lossPage(1), FakeResponse::json(page(1, 1000)));
        server.get(lossPage(2), FakeResponse::json(page(1001, 1000)));
        server.get(lossPage(3), FakeResponse::error(status));
        EXPECT_THROW(losses(), ZKillError);
    }
}

TEST_F(ZKillServiceTest, EndlessListsAndHugeBodiesAreFailures)
{
    const QByteArray full = page(1, 1000);
    // Page MaxPages + 1 is routed as an empty page. The expected ZKillError and the request count
    // show the fetcher gives up at the limit rather than reading that page and stopping normally.
    server.route("GET", QStringLiteral("/api/losses/characterID/42/page/%1/").arg(ZKillService::MaxPages + 1),
                 FakeResponse::json("[]"));
    for (int n = 1; n <= ZKillService::MaxPages; ++n)
        server.get(lossPage(n), FakeResponse::json(full));
    EXPECT_THROW(losses(), ZKillError);
    EXPECT_EQ(server.requestCount(), ZKillService::MaxPages);

    server.clearRoutes();
    server.clearLog();
    // The body is valid JSON once the leading blanks are skipped, yet its size alone over
    // MaxBodyBytes makes the fetch fail.
    server.get(lossPage(1), FakeResponse::json(QByteArray(ZKillService::MaxBodyBytes + 10, ' ') + "[]"));
    EXPECT_THROW(losses(), ZKillError);
}

TEST_F(ZKillServiceTest, ACancelledFetchAsksForNoFurtherPage)
{
    const testsupport::AnswerHold firstPage;
    server.get(lossPage(1), FakeResponse::json(page(1, 1000)).heldBy(firstPage));
    server.get(lossPage(2), FakeResponse::json("[]"));

    // A token cancelled before the fetch starts raises Cancelled without sending a single request.
    const common::CancelToken early;
    early.cancel();
    EXPECT_THROW(esitest::run(zkill.fetchList(syncing::ZKillService::List::Losses, 42, {}, early)), common::Cancelled);
    EXPECT_EQ(server.requestCount(), 0);

    // Cancelled while the first page is on its way: that page is dropped.
    const common::CancelToken midway;
    // captured keeps the result or the exception so the test can step in while page 1 is held.
    // Although page 1 is full, cancelling before it is answered stops page 2 from ever being
    // requested.
    auto fetching = esitest::captured(zkill.fetchList(syncing::ZKillService::List::Losses, 42, {}, midway));
    ASSERT_TRUE(server.waitForRequests(1, lossPage(1)));
    midway.cancel();
    firstPage.release();
    const auto [entries, error] = QCoro::waitFor(std::move(fetching));
    EXPECT_FALSE(entries);
    ASSERT_TRUE(error);
    EXPECT_THROW(std::rethrow_exception(error), common::Cancelled);
    EXPECT_TRUE(server.requestsTo(lossPage(2)).empty());
}

} // namespace

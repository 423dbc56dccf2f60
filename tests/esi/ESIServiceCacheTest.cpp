#include "esi/ESIServiceCache.h"

#include <exception>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include "ESIServiceTestSupport.h"
#include "common/CancelToken.h"
#include "esi/ESIError.h"
#include "esi/ESIService.h"
#include "platform/Clock.h"
#include "support/FakeServer.h"
#include "support/StaticDataFiles.h"
#include "support/WaitUntil.h"

using esi::ESIRequest;
using esi::ESIService;
using esitest::run;
using testsupport::AnswerHold;
using testsupport::FakeResponse;
using testsupport::waitUntil;

namespace {

const QDateTime cacheClockStart(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);

// A JSON list of `count` numbers: long enough to arrive in several pieces.
QByteArray numbers(int count)
{
    QByteArray out("[");
    for (int i = 1; i <= count; ++i)
        out += QByteArray::number(1'000'000 + i) + (i < count ? "," : "]");
    return out;
}

// An answer Qt keeps in the cache, fresh for five minutes.
FakeResponse cacheable(QByteArray body)
{
    return FakeResponse::json(std::move(body)).withHeader("Cache-Control", "public, max-age=300");
}

class ESIServiceCache : public ::testing::Test
{
protected:
    testsupport::FakeServer server;
    platform::ManualClock clock{cacheClockStart};
    ESIService service{server.baseUrl(), clock};
    esi::MemoryNetworkCache &cache = *qobject_cast<esi::MemoryNetworkCache *>(service.network().cache());
};

// Qt writes an answer of up to 128 KiB whose length it was told into a buffer of its
// own and hands it to the cache whole; longer answers, and answers of unknown length,
// are written into the cache as they arrive.
constexpr int LongerThanQtBuffers = 30'000; // numbers: about 240 kB

// The same address asked twice at once, as two loads reading one public record do,
// and the server fails one of them. Qt tells the cache of a failed answer with
// remove(url), which cannot say which answer failed: the one still downloading goes
// on, and is stored once complete.
TEST_F(ESIServiceCache, OneOfTwoAnswersOfAnAddressFailingLeavesTheOtherToBeStored)
{
    const struct {
        const char *why;
        QByteArray body;
        bool announceLength; // of the answer being downloaded
    } cases[] = {
        {"beside an answer of unknown length", numbers(2000), false},
        {"beside a long answer of known length", numbers(LongerThanQtBuffers), true},
    };
    int route = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const QString path = QStringLiteral("/shared/%1/").arg(++route);
        AnswerHold rest;
        auto downloaded = cacheable(c.body).inPieces(16000).restHeldBy(rest);
        if (!c.announceLength)
            downloaded.withoutContentLength();
        server.get(path, downloaded);
        server.failNthRequestTo(path, 2, FakeResponse::error(503));
        server.clearLog();

        auto downloading = service.perform(ESIRequest::get(path));
        ASSERT_TRUE(waitUntil([this] { return cache.insertionsInProgress() == 1; })) << "the first answer is being stored";
        EXPECT_THROW(run(service.perform(ESIRequest::get(path))), esi::ESIError);
        rest.release();
        const esi::ESIResponse answer = run(std::move(downloading));
        EXPECT_EQ(answer.body, c.body);
        EXPECT_EQ(cache.insertionsInProgress(), 0);

        const esi::ESIResponse again = run(service.perform(ESIRequest::get(path)));
        EXPECT_TRUE(again.fromCache) << "the complete answer was stored";
        EXPECT_EQ(again.body, c.body);
        EXPECT_EQ(server.requestCount(), 2);
    }
}

// A mode switch aborts every request, and a server may cut a download short. Qt
// neither inserts nor gives up a partial answer whose length it was told, so its
// buffer would stay until the service ends.
TEST_F(ESIServiceCache, DownloadsEndedEarlyLeaveNothingHeld)
{
    const QByteArray body = numbers(LongerThanQtBuffers);
    const struct {
        const char *why;
        bool announceLength;
        bool aborted; // else the server cuts the connection
    } cases[] = {
        {"aborted, length announced", true, true},
        {"aborted, chunked", false, true},
        {"cut, length announced", true, false},
        {"cut, chunked", false, false},
    };
    int route = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        AnswerHold rest;
        auto answer = cacheable(body).inPieces(16000);
        if (!c.announceLength)
            answer.withoutContentLength();
        if (c.aborted)
            answer.restHeldBy(rest);
        else
            answer.cutAfter(64000);
        // Two requests of one address and one of another.
        const QString shared = QStringLiteral("/ended/%1/").arg(++route);
        const QString other = QStringLiteral("/ended/%1/other/").arg(route);
        server.get(shared, answer);
        server.get(other, answer);

        std::vector<QCoro::Task<esi::ESIResponse>> downloads;
        for (const QString &path : {shared, shared, other})
            downloads.push_back(service.perform(ESIRequest::get(path)));
        if (c.aborted) {
            ASSERT_TRUE(waitUntil([this] { return cache.insertionsInProgress() == 3; }));
            common::abortReplies(service.network());
        }
        for (auto &download : downloads) {
            if (c.aborted) {
                EXPECT_THROW(run(std::move(download)), esi::TransportError);
                continue;
            }
            // Qt 6.4 now and then takes a cut connection for the end of the answer (or
            // sends the request again), so a cut download may end as a short "success".
            try {
                EXPECT_NE(run(std::move(download)).body, body);
            } catch (const esi::TransportError &) {
            }
        }
        rest.release();
        EXPECT_EQ(cache.insertionsInProgress(), 0) << "no partial answer is kept";
        if (c.aborted) {
            EXPECT_EQ(cache.cacheSize(), 0);
        }
    }
}

// A gzip answer cut mid-body that Qt takes for a complete one: its body does not
// decode, and the next call of the address asks the server instead of failing again
// on the stored copy.
TEST_F(ESIServiceCache, AnAnswerThatDoesNotDecodeIsAskedForAgain)
{
    QByteArray prices("[");
    for (int type = 1; type <= 300; ++type)
        prices += QStringLiteral(R"({"type_id":%1,"adjusted_price":%2.5,"average_price":%3.25}%4)")
                      .arg(type)
                      .arg(type * 10)
                      .arg(type * 11)
                      .arg(type < 300 ? QStringLiteral(",") : QStringLiteral("]"))
                      .toUtf8();
    QByteArray orders("[");
    for (int i = 1; i <= 300; ++i)
        orders += QStringLiteral(R"({"price":%1.5,"location_id":60003760}%2)").arg(i).arg(i < 300 ? QStringLiteral(",") : QStringLiteral("]")).toUtf8();
    const struct {
        const char *why;
        QString path;
        QByteArray body;
        std::function<std::size_t(ESIService &)> call;
    } cases[] = {
        {"a list", QStringLiteral("/latest/markets/prices/"), prices,
         [](ESIService &s) { return std::size_t(run(s.fetchMarketPrices()).size()); }},
        {"a body read by its operation", QStringLiteral("/latest/characters/7/implants/"), numbers(300),
         [](ESIService &s) { return run(s.fetchImplants(7, QStringLiteral("tok"))).size(); }},
        {"a page of a paged list", QStringLiteral("/latest/markets/10000002/orders/"), orders,
         [](ESIService &s) { return run(s.fetchRegionOrders(QStringLiteral("buy"), 10000002, 34)).size(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const QByteArray gzip = testsupport::gzipBytes(c.body);
        server.clearLog();
        server.get(c.path, cacheable(gzip.left(gzip.size() / 2)).withHeader("Content-Encoding", "gzip"));
        EXPECT_ANY_THROW(c.call(service));
        server.get(c.path, cacheable(gzip).withHeader("Content-Encoding", "gzip"));
        for (const char *call : {"the server is asked again", "the good answer is served from memory"}) {
            SCOPED_TRACE(call);
            std::size_t records = 0;
            EXPECT_NO_THROW(records = c.call(service));
            EXPECT_EQ(records, 300u);
            EXPECT_EQ(server.requestsTo(c.path).size(), 2u);
        }
    }
}

// A gzip answer cut short decodes as far as it came: a balance of 1234567.89 cut a few
// bytes in reads as 1, 12 ... 1234567.8, which Qt 6.4 reports as a whole 200. Whether
// the connection closes short of the announced length, a chunked answer stops before
// its last chunk, or a whole transfer carries a stream that does not end, the answer is
// no answer: a transport failure, never decoded and never cached.
TEST_F(ESIServiceCache, AGzipAnswerCutShortIsATransportFailureAndIsNotKept)
{
    const QString path = QStringLiteral("/latest/characters/7/wallet/");
    const QByteArray gzip = testsupport::gzipBytes("1234567.89");
    auto balance = [this] { return run(service.fetchWalletBalance(7, QStringLiteral("tok"))); };
    enum class Cut { Connection, LastChunk, Stream };
    for (const Cut cut : {Cut::Connection, Cut::LastChunk, Cut::Stream}) {
        for (qsizetype bytes = 1; bytes < gzip.size(); ++bytes) {
            SCOPED_TRACE(testing::Message() << "cut " << int(cut) << " after " << bytes << " of " << gzip.size() << " bytes");
            FakeResponse answer = cacheable(cut == Cut::Stream ? gzip.left(bytes) : gzip).withHeader("Content-Encoding", "gzip");
            if (cut != Cut::Stream)
                answer.cutAfter(bytes);
            if (cut == Cut::LastChunk)
                answer.withoutContentLength();
            server.get(path, answer);
            server.clearLog();
            try {
                const double read = balance();
                ADD_FAILURE() << "read as " << QByteArray::number(read, 'f', 2).constData();
            } catch (const esi::TransportError &) {
            } catch (const std::exception &error) {
                ADD_FAILURE() << "decoded, and failed as " << error.what();
            }
            EXPECT_EQ(cache.cacheSize(), 0) << "nothing of it is kept";
            EXPECT_EQ(cache.insertionsInProgress(), 0);
        }
    }
    server.get(path, cacheable(gzip).withHeader("Content-Encoding", "gzip"));
    server.clearLog();
    for (const char *call : {"from the server", "from memory"}) {
        SCOPED_TRACE(call);
        EXPECT_EQ(balance(), 1234567.89);
        EXPECT_EQ(server.requestCount(), 1) << "the whole answer is kept";
    }
}

} // namespace

/*
 * Exercises the market price service against a fake HTTP server: an update check by HEAD compares
 * the ETag with the stored version row, and a gzip CSV is downloaded and imported only when the
 * ETag differs or is missing. The fixture serves answers at one path, counts HEAD and GET requests
 * from the server log, reads the version row straight from the SQLite file, and lists download
 * files left in the service folder or in a redirected temporary folder. importFirst leaves a
 * service with known prices and an empty log, so later request counts start at zero. The tests
 * cover progress, download placement, failures that keep earlier prices, overlapping callers
 * sharing one update, and ending the service mid-import.
 */
#include "staticdata/FuzzworkService.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include "common/BackgroundWorkers.h"
#include "common/Observation.h"
#include "staticdata/PriceDatabase.h"
#include "storage/SqliteDatabase.h"
#include "support/FakeServer.h"
#include "support/HeldWorkers.h"
#include "support/StaticDataFiles.h"
#include "support/StaticDataGenerator.h"
#include "support/WaitUntil.h"

using staticdata::FuzzworkService;
using testsupport::FakeResponse;
using namespace std::chrono_literals;

namespace {

// The path the service itself requests, so served answers and request counts use the same route.
const QString Aggregate = QString::fromLatin1(FuzzworkService::CsvPath);
const QByteArray LastModified = "Wed, 10 Dec 2026 23:30:00 GMT";
const QString Downloading = QStringLiteral("Downloading market data…");
const QString Importing = QStringLiteral("Importing market data…");
// Status and error texts the tests compare exactly.
const QString BadGzip = QStringLiteral("Fuzzwork dump was not valid gzip data.");

// One CSV line: a fixed leading number, then the type and buy flag joined by bars, then numeric
// columns of which the eighth carries the given price and the rest are fixed.
QByteArray forgeLine(int type, bool buy, const char *percentile)
{
    return QByteArray("10000002|") + QByteArray::number(type) + (buy ? "|true" : "|false") + ",1,2,3,4,5,6,7,"
        + percentile + ",9\n";
}

// Two forge types, so the prices of one import are easy to tell from another's.
QByteArray forgeDump(const char *percentile)
{
    // Type 1 gets a buy and a sell line, type 2 only a buy line; both come out at the given price.
    return testsupport::gzipBytes(forgeLine(1, true, percentile) + forgeLine(1, false, percentile)
                                  + forgeLine(2, true, percentile));
}

using testsupport::waitUntil;

class FuzzworkServiceFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Downloads belong in the service's folder, never in the temporary one: point
        // that at one of ours, so the tests see that nothing lands there.
        m_previousTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", m_tmp.path().toUtf8());
    }
    // Restores TMPDIR so later tests in the same process see the value they started with.
    void TearDown() override { qputenv("TMPDIR", m_previousTmp); }

    std::unique_ptr<FuzzworkService> makeService()
    {
        // Each call opens a new service on the same folder, so a later one starts from what
        // earlier ones stored.
        return std::make_unique<FuzzworkService>(m_dir.path(), server.url(Aggregate));
    }
    void serve(FakeResponse response) { server.get(Aggregate, std::move(response)); }
    // A first run: no database yet (no service may hold it open).
    void removeDatabase()
    {
        // The pattern matches the database and every file sharing its name prefix, so nothing of a
        // previous case survives.
        for (const QString &name : QDir(m_dir.path()).entryList({QStringLiteral("fuzzwork.sqlite*")}, QDir::Files))
            QFile::remove(QDir(m_dir.path()).filePath(name));
    }

    [[nodiscard]] std::size_t heads() const { return countOf("HEAD"); }
    [[nodiscard]] std::size_t downloads() const { return countOf("GET"); }
    // Counts only requests to the aggregate path since the log was last cleared.
    [[nodiscard]] std::size_t countOf(const QByteArray &method) const
    {
        std::size_t count = 0;
        for (const auto &request : server.requestsTo(Aggregate))
            count += request.method == method ? 1 : 0;
        return count;
    }
    // The version row as "etag|last_modified|row_date", NULL written as "-".
    [[nodiscard]] std::string versionRow() const
    {
        // Opened read-only, so inspecting cannot create or change the file; a missing database or
        // row yields a marker text instead of a failure.
        const auto db = storage::SqliteDatabase::open(QDir(m_dir.path()).filePath(QStringLiteral("fuzzwork.sqlite")),
                                                      storage::SqliteDatabase::Mode::ReadOnly);
        if (!db)
            return "<no database>";
        // COALESCE turns a NULL ETag or Last-Modified into '-' so the whole row compares as one
        // string.
        auto statement = db->prepare("SELECT COALESCE(etag, '-') || '|' || COALESCE(last_modified, '-') || '|' "
                                     "|| row_date FROM market_price_versions");
        if (!statement || statement->step() != storage::SqliteStatement::Step::Row)
            return "<none>";
        return statement->text(0).toStdString();
    }
    // Everything in the temporary folder, and anything but the database in the service's.
    [[nodiscard]] QStringList leftoverDownloads() const
    {
        // Hidden entries are included so dot-named download files also count as leftovers.
        QStringList left = QDir(m_tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        for (const QString &name : QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            if (!name.startsWith(QStringLiteral("fuzzwork.sqlite")))
                left << name;
        return left;
    }

    // Imports the first dump ("e1", percentile 100) through the update check.
    void importFirst(FuzzworkService &service)
    {
        serve(testsupport::priceAggregateResponse(forgeDump("100"), "\"e1\"", LastModified));
        QCoro::waitFor(service.refreshIfNeeded());
        ASSERT_EQ(service.error(), std::nullopt);
        // Both types come out at 100, the price in that dump.
        ASSERT_EQ(service.latestForgeSplitPrices(), (QHash<qint64, double>{{1, 100.0}, {2, 100.0}}));
        // Clearing the log lets each test count only its own HEAD and GET requests.
        server.clearLog();
    }

    testsupport::FakeServer server;
    QTemporaryDir m_dir;
    QTemporaryDir m_tmp;
    QByteArray m_previousTmp;
};


TEST_F(FuzzworkServiceFixture, FirstCheckImportsAndAnUnchangedETagStartsNothing)
{
    auto service = makeService();
    EXPECT_EQ(service->lastImportedDate(), std::nullopt);
    importFirst(*service);
    EXPECT_FALSE(service->isUpdating());
    EXPECT_EQ(service->progress(), 1.0);
    EXPECT_EQ(service->statusMessage(), QString());
    EXPECT_EQ(service->lastImportedDate(), QStringLiteral("2026-12-10")) << "the UTC day of Last-Modified";
    EXPECT_EQ(versionRow(), "\"e1\"|Wed, 10 Dec 2026 23:30:00 GMT|2026-12-10");
    EXPECT_TRUE(leftoverDownloads().isEmpty());

    // An error answer to the check is reported and compares no ETag.
    serve(FakeResponse::error(404));
    QCoro::waitFor(service->refreshIfNeeded());
    EXPECT_EQ(service->error(), QStringLiteral("Fuzzwork download returned HTTP 404."));
    EXPECT_EQ(downloads(), 0u);

    // The same ETag again: nothing is downloaded and the last error stays.
    serve(testsupport::priceAggregateResponse(forgeDump("200"), "\"e1\"", LastModified));
    QCoro::waitFor(service->refreshIfNeeded());
    // Two HEADs: the one answered with 404 and this one; the first import's requests were cleared.
    EXPECT_EQ(heads(), 2u);
    EXPECT_EQ(downloads(), 0u);
    EXPECT_EQ(service->error(), QStringLiteral("Fuzzwork download returned HTTP 404."));
    // The dump at 200 was never downloaded, so the earlier price stays.
    EXPECT_EQ(service->latestForgeSplitPrices().value(1), 100.0);

    // A new service on the same folder starts from the stored state.
    auto reopened = makeService();
    EXPECT_EQ(reopened->lastImportedDate(), QStringLiteral("2026-12-10"));
    EXPECT_EQ(reopened->latestForgeSplitPrices().value(1), 100.0);
}

TEST_F(FuzzworkServiceFixture, ChangedOrMissingETagStartsAnUpdate)
{
    // Each case starts from a fresh database and a first import with ETag e1, then answers the
    // next check with a different or absent ETag; both lead to one GET and the new price 300.
    const struct {
        const char *why;
        QByteArray etag;
        std::string version;
    } cases[] = {
        {"a different ETag", "\"e2\"", "\"e2\"|Wed, 10 Dec 2026 23:30:00 GMT|2026-12-10"},
        {"no ETag at all", {}, "-|Wed, 10 Dec 2026 23:30:00 GMT|2026-12-10"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        removeDatabase();
        auto service = makeService();
        importFirst(*service);
        serve(testsupport::priceAggregateResponse(forgeDump("300"), c.etag, LastModified));
        QCoro::waitFor(service->refreshIfNeeded());
        EXPECT_EQ(downloads(), 1u);
        EXPECT_EQ(service->error(), std::nullopt);
        EXPECT_EQ(service->latestForgeSplitPrices().value(1), 300.0);
        // Without an ETag the stored column is NULL, shown as '-', while Last-Modified and its day
        // are still kept.
        EXPECT_EQ(versionRow(), c.version);
    }
}

TEST_F(FuzzworkServiceFixture, DownloadRequestCarriesItsHeaders)
{
    auto service = makeService();
    importFirst(*service);
    serve(testsupport::priceAggregateResponse(forgeDump("100"), "\"e2\"", LastModified));
    QCoro::waitFor(service->refreshIfNeeded());
    const auto requests = server.requestsTo(Aggregate);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "HEAD");
    EXPECT_EQ(requests[1].method, "GET");
    // The download asks for the body with no content coding, so the gzip file arrives byte for
    // byte.
    EXPECT_EQ(requests[1].header("Accept-Encoding"), "identity");
    // The check and the download both send the application's User-Agent prefix.
    for (const auto &request : requests)
        EXPECT_TRUE(request.header("User-Agent").startsWith("Quillmere")) << request.header("User-Agent").toStdString();
}

TEST_F(FuzzworkServiceFixture, UpdateNowWithoutHeadersStoresNoETagAndTodaysDate)
{
    auto service = makeService();
    // A response without ETag or Last-Modified, fetched directly with no check before it.
    serve(testsupport::priceAggregateResponse(forgeDump("100")));
    // The day is taken on both sides of the call, so a run across midnight UTC still matches one
    // of them.
    const QString before = staticdata::dayString(QDateTime::currentDateTimeUtc());
    QCoro::waitFor(service->downloadAndImport());
    const QString after = staticdata::dayString(QDateTime::currentDateTimeUtc());
    EXPECT_EQ(heads(), 0u);
    EXPECT_EQ(service->error(), std::nullopt);
    const QString date = service->lastImportedDate().value_or(QString());
    EXPECT_TRUE(date == before || date == after) << date.toStdString();
    // Both header columns are NULL and the row date is the import day.
    EXPECT_EQ(versionRow(), "-|-|" + date.toStdString());
}

TEST_F(FuzzworkServiceFixture, ProgressFollowsTheDownloadOnlyWhenItsSizeIsKnown)
{
    // Stored, not compressed, so the file is large enough to arrive in many pieces.
    QByteArray csv;
    for (int type = 1; type <= 400; ++type)
        csv += forgeLine(type, true, "100") + forgeLine(type, false, "120");
    const QByteArray gzip = testsupport::gzipBytes(csv, 0, 0);
    // Over 20000 bytes in 1024-byte pieces gives about twenty chunks, enough for several progress
    // steps.
    ASSERT_GT(gzip.size(), 20000);

    for (const bool announced : {true, false}) {
        SCOPED_TRACE(announced ? "Content-Length sent" : "no Content-Length");
        FakeResponse response = testsupport::priceAggregateResponse(gzip, "\"e1\"", LastModified);
        // With a known size, the rest of the file waits until the bar has moved; without
        // one there is no fraction to wait for.
        const testsupport::AnswerHold rest;
        // The first piece is sent and the rest waits for rest.release().
        response.inPieces(1024).restHeldBy(rest);
        // Without Content-Length the observer never sees a download fraction and so could never
        // release the rest; it is released up front instead.
        if (!announced) {
            response.withoutContentLength();
            rest.release();
        }
        serve(response);
        server.clearLog();

        QTemporaryDir folder;
        FuzzworkService service(folder.path(), server.url(Aggregate));
        std::vector<double> seen;
        // Records each progress value and releases the rest once progress shows a download
        // fraction, which only a known size produces.
        common::Observer observer([&] {
            const double p = service.progress();
            seen.push_back(p);
            if (p > 0 && p <= 0.65)
                rest.release();
        });
        QCoro::waitFor(service.downloadAndImport());
        ASSERT_EQ(service.error(), std::nullopt);
        ASSERT_TRUE(server.requestsTo(Aggregate).front().header("Accept-Encoding") == "identity");

        std::vector<double> duringDownload;
        for (const double p : seen) {
            // During the download progress stays at or below 0.65; afterwards it takes only the
            // import mark 0.7 and the end value 1.0.
            EXPECT_TRUE(p <= 0.65 || p == 0.7 || p == 1.0) << p;
            if (p > 0 && p <= 0.65)
                duringDownload.push_back(p);
        }
        if (announced) {
            EXPECT_GE(duringDownload.size(), 1u) << "the bar moves while bytes arrive";
            EXPECT_TRUE(std::is_sorted(duringDownload.begin(), duringDownload.end()));
        } else {
            EXPECT_TRUE(duringDownload.empty()) << "without a total there is no fraction to show";
        }
        EXPECT_EQ(service.progress(), 1.0);
        // Type 400 has a buy at 100 and a sell at 120, expected to give 110.
        EXPECT_EQ(service.latestForgeSplitPrices().value(400), 110.0);
    }
}

TEST_F(FuzzworkServiceFixture, DownloadsIntoItsOwnFolderAndRemovesTheFile)
{
    QByteArray csv;
    for (int type = 1; type <= 400; ++type)
        csv += forgeLine(type, true, "100");
    FakeResponse response = testsupport::priceAggregateResponse(testsupport::gzipBytes(csv, 0, 0), "\"e1\"", LastModified);
    const testsupport::AnswerHold rest;
    response.inPieces(1024).restHeldBy(rest);
    serve(response);
    {
        // A partial download file in the service folder, as a killed run would leave it; the new
        // service must remove it at start.
        QFile killed(QDir(m_dir.path()).filePath(QStringLiteral("prices-download-1b2c.part")));
        ASSERT_TRUE(killed.open(QIODevice::WriteOnly));
    }

    auto service = makeService();
    EXPECT_TRUE(leftoverDownloads().isEmpty()) << "what a killed run left is removed at start";
    auto updating = service->downloadAndImport();
    // The held rest keeps the download open, so its file can be inspected while it exists.
    ASSERT_TRUE(waitUntil([&] { return !leftoverDownloads().isEmpty(); }));
    const QStringList during = leftoverDownloads();
    // TMPDIR points at m_tmp, so anything written through the temporary folder would appear there.
    EXPECT_TRUE(QDir(m_tmp.path()).isEmpty()) << during.join(u' ').toStdString();
    ASSERT_EQ(during.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(QDir(m_dir.path()).filePath(during.front())));

    rest.release();
    QCoro::waitFor(std::move(updating));
    EXPECT_EQ(service->error(), std::nullopt);
    EXPECT_EQ(service->latestForgeSplitPrices().value(400), 100.0);
    // Once the import ends, the download file is gone too.
    EXPECT_TRUE(leftoverDownloads().isEmpty()) << leftoverDownloads().join(u' ').toStdString();
}

TEST_F(FuzzworkServiceFixture, FailedDownloadsKeepThePreviousPrices)
{
    // The check passes (a new ETag) and the download itself fails.
    const auto failingGet = [](FakeResponse getAnswer) {
        return [getAnswer](const testsupport::RecordedRequest &request) {
            if (request.method == "HEAD")
                return testsupport::priceAggregateResponse({}, "\"e2\"", LastModified);
            return getAnswer;
        };
    };
    // HTTP errors fail while downloading, leaving progress at 0; a body that is not valid gzip
    // fails at import, leaving progress at the import mark 0.7.
    const struct {
        const char *why;
        testsupport::RouteHandler route;
        QString error;
        QString status;
        double progress;
    } cases[] = {
        {"404 on the download", failingGet(FakeResponse::error(404)),
         QStringLiteral("Fuzzwork download returned HTTP 404."), Downloading, 0.0},
        {"500 on the download", failingGet(FakeResponse::error(500, "<html>oops</html>")),
         QStringLiteral("Fuzzwork download returned HTTP 500."), Downloading, 0.0},
        {"an error page sent as the file", failingGet(FakeResponse{200, {}, "<html>maintenance</html>", {}}), BadGzip,
         Importing, 0.7},
        {"a truncated file", failingGet(FakeResponse{200, {}, forgeDump("300").chopped(20), {}}), BadGzip, Importing,
         0.7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        removeDatabase();
        auto service = makeService();
        importFirst(*service);
        server.route("GET", Aggregate, c.route);
        QCoro::waitFor(service->refreshIfNeeded());
        EXPECT_EQ(downloads(), 1u);
        EXPECT_EQ(service->error(), c.error);
        EXPECT_FALSE(service->isUpdating());
        EXPECT_EQ(service->statusMessage(), c.status);
        EXPECT_EQ(service->progress(), c.progress);
        EXPECT_EQ(service->lastImportedDate(), QStringLiteral("2026-12-10"));
        EXPECT_EQ(service->latestForgeSplitPrices(), (QHash<qint64, double>{{1, 100.0}, {2, 100.0}}))
            << "the previous prices stay, read through the reopened connection";
        EXPECT_EQ(versionRow(), "\"e1\"|Wed, 10 Dec 2026 23:30:00 GMT|2026-12-10")
            << "the old ETag stays, so the next check tries again";
        EXPECT_TRUE(leftoverDownloads().isEmpty());
    }
}

TEST_F(FuzzworkServiceFixture, CheckOffline)
{
    // Nothing is expected to listen on loopback port 1, so the check cannot connect.
    auto service = std::make_unique<FuzzworkService>(m_dir.path(), QUrl(QStringLiteral("http://127.0.0.1:1/x.csv.gz")));
    QCoro::waitFor(service->refreshIfNeeded());
    EXPECT_TRUE(service->error().has_value());
    EXPECT_FALSE(service->isUpdating());
    EXPECT_EQ(service->statusMessage(), QString()) << "a failed check starts no update";
}

TEST_F(FuzzworkServiceFixture, OverlappingChecksShareOneDownload)
{
    auto service = makeService();
    importFirst(*service);
    // The download stays under way until the later callers have arrived.
    FakeResponse response = testsupport::priceAggregateResponse(forgeDump("300"), "\"e2\"", LastModified);
    const testsupport::AnswerHold rest;
    response.inPieces(16).restHeldBy(rest);
    serve(response);

    // Two checks start before the update begins; a third check and a direct update arrive while it
    // runs, and all four must join the one update.
    auto valuation = service->refreshIfNeeded();
    auto mining = service->refreshIfNeeded();
    ASSERT_TRUE(waitUntil([&] { return service->isUpdating(); }));
    auto later = service->refreshIfNeeded();
    auto updateNow = service->downloadAndImport();
    rest.release();

    // A caller that arrived during the update returns only when the new prices can be read.
    QCoro::waitFor(std::move(later));
    EXPECT_FALSE(service->isUpdating());
    EXPECT_EQ(service->latestForgeSplitPrices().value(1), 300.0);

    QCoro::waitFor(std::move(valuation));
    QCoro::waitFor(std::move(mining));
    QCoro::waitFor(std::move(updateNow));
    // One HEAD and one GET served all four callers.
    EXPECT_EQ(heads(), 1u);
    EXPECT_EQ(downloads(), 1u);
    EXPECT_EQ(service->error(), std::nullopt);

    // Once it has ended, the next check starts afresh.
    QCoro::waitFor(service->refreshIfNeeded());
    EXPECT_EQ(heads(), 2u);
    EXPECT_EQ(downloads(), 1u);
}

TEST_F(FuzzworkServiceFixture, DestroyingTheServiceDuringItsImportIsSafe)
{
    auto service = makeService();
    serve(testsupport::priceAggregateResponse(forgeDump("100"), "\"e1\"", LastModified));
    // Kept in an optional so the test can end it at a chosen point, after the service is gone.
    std::optional<testsupport::HeldWorkers> workers(std::in_place);
    auto check = service->refreshIfNeeded();
    // The import waits in the workers' queue while the service, and the manager that
    // owned the check's reply, go away.
    ASSERT_TRUE(waitUntil([&] { return service->statusMessage() == Importing; }));
    // The service is closed and destroyed first, then the workers are ended and all background
    // work is drained before the check is awaited.
    service->close();
    service.reset();
    workers.reset();
    common::backgroundWorkers().waitForDone();
    // The check resumes after the import: it must not touch the reply its manager deleted.
    ASSERT_TRUE(waitUntil([&] { return check.isReady(); }));
}

} // namespace

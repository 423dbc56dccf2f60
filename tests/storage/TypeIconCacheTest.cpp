#include "storage/TypeIconCache.h"

#include <memory>
#include <optional>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include "common/BackgroundWorkers.h"
#include "common/Observation.h"
#include "platform/Clock.h"
#include "support/FakeImages.h"
#include "support/FakeServer.h"
#include "support/HeldWorkers.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace type_icon_cache_test {

using storage::TypeIconCache;
using Variant = storage::TypeIconCache::Variant;
using namespace testsupport;


const QString Icon = QStringLiteral("icon");
constexpr qint64 Tritanium = 34;

std::optional<QByteArray> fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QColor centreColour(const QImage &image)
{
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

class TypeIconCacheTest : public ::testing::Test
{
protected:
    void SetUp() override { useImageHost(server.baseUrl()); }

    // What the lookup answers once the load it started has ended. Read without a
    // second lookup, which would start a new load after a failed one.
    QImage settledImage(TypeIconCache &cache, qint64 typeID, Variant variant = Variant::Icon)
    {
        (void)cache.image(typeID, variant);
        EXPECT_TRUE(waitUntilIdle(cache));
        const QString key = TypeIconCache::key(typeID, variant);
        return cache.negative().contains(key) ? cache.missingImage() : cache.memory().value(key);
    }

    [[nodiscard]] qsizetype requestsFor(qint64 typeID, const QString &variant = Icon) const
    {
        return server.requestsTo(typeImagePath(typeID, variant)).size();
    }

    // After a passing failure, past the wait for the next attempt.
    void waitOutTheRetryDelay() { clock->advance(storage::PictureRetry::DelaySeconds * 1000); }

    QTemporaryDir folder;
    FakeServer server;
    std::shared_ptr<platform::ManualClock> clock =
        std::make_shared<platform::ManualClock>(QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC));
};


TEST(TypeIconCacheKeys, EachVariantHasItsOwnKeyAndAddress)
{
    const struct {
        Variant variant;
        const char *key;
        const char *name;
    } cases[] = {
        {Variant::Icon, "34", "icon"},
        {Variant::Bp, "34_bp", "bp"},
        {Variant::Bpc, "34_bpc", "bpc"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(TypeIconCache::key(Tritanium, c.variant), QLatin1String(c.key));
        EXPECT_EQ(TypeIconCache::variantName(c.variant), QLatin1String(c.name));
    }
}

TEST_F(TypeIconCacheTest, ThreeVariantsAreFetchedAndStoredSeparately)
{
    const struct {
        Variant variant;
        const char *name;
        QColor colour;
    } cases[] = {
        {Variant::Icon, "icon", Qt::red},
        {Variant::Bp, "bp", Qt::green},
        {Variant::Bpc, "bpc", Qt::blue},
    };
    for (const auto &c : cases)
        serveTypeImage(server, Tritanium, QLatin1String(c.name), pngResponse(c.colour));

    TypeIconCache cache(folder.path());
    for (const auto &c : cases)
        (void)cache.image(Tritanium, c.variant);
    ASSERT_TRUE(waitUntilIdle(cache));

    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(centreColour(cache.image(Tritanium, c.variant)), c.colour);
        EXPECT_EQ(requestsFor(Tritanium, QLatin1String(c.name)), 1);
        EXPECT_EQ(fileBytes(cache.filePath(TypeIconCache::key(Tritanium, c.variant))), pngBytes(c.colour));
    }
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 3);
}

TEST_F(TypeIconCacheTest, ConcurrentLookupsAndPrefetchShareOneLoad)
{
    serveTypeImage(server, Tritanium, Icon, pngResponse(Qt::red));
    serveTypeImage(server, 35, Icon, pngResponse(Qt::green));
    TypeIconCache cache(folder.path());

    // Every load reads the disk once and, on a miss, sends one request: one request
    // per key shows that one load ran.
    EXPECT_TRUE(cache.image(Tritanium, Variant::Icon).isNull());
    EXPECT_TRUE(cache.image(Tritanium, Variant::Icon).isNull());
    cache.prefetch({{Tritanium, Variant::Icon}, {35, Variant::Icon}, {35, Variant::Icon}});
    EXPECT_TRUE(cache.image(Tritanium, Variant::Icon).isNull());
    EXPECT_EQ(cache.inFlight(), (QSet<QString>{QStringLiteral("34"), QStringLiteral("35")}));
    ASSERT_TRUE(waitUntilIdle(cache));

    EXPECT_EQ(requestsFor(Tritanium), 1);
    EXPECT_EQ(requestsFor(35), 1);
    EXPECT_EQ(centreColour(cache.image(Tritanium, Variant::Icon)), QColor(Qt::red));
    EXPECT_EQ(centreColour(cache.image(35, Variant::Icon)), QColor(Qt::green));
}

TEST_F(TypeIconCacheTest, NotFoundIsKnownMissingNowAndAfterARestart)
{
    serveTypeImage(server, Tritanium, Icon, FakeResponse::error(404));
    {
        TypeIconCache cache(folder.path());
        EXPECT_EQ(settledImage(cache, Tritanium), cache.missingImage());
        EXPECT_TRUE(cache.negative().contains(QStringLiteral("34")));
        EXPECT_EQ(fileBytes(cache.filePath(QStringLiteral("34"))), QByteArray());
    }
    TypeIconCache restarted(folder.path());
    EXPECT_EQ(settledImage(restarted, Tritanium), restarted.missingImage());
    EXPECT_EQ(requestsFor(Tritanium), 1);
    // Without the application's resources the stand-in is an empty 1 x 1 picture.
    EXPECT_EQ(restarted.missingImage().size(), QSize(1, 1));
}

TEST_F(TypeIconCacheTest, StoredPictureIsShownAfterARestartWithoutARequest)
{
    serveTypeImage(server, Tritanium, Icon, pngResponse(Qt::red));
    {
        TypeIconCache cache(folder.path());
        EXPECT_EQ(centreColour(settledImage(cache, Tritanium)), QColor(Qt::red));
    }
    TypeIconCache restarted(folder.path());
    EXPECT_EQ(centreColour(settledImage(restarted, Tritanium)), QColor(Qt::red));
    EXPECT_EQ(requestsFor(Tritanium), 1);
}

// None of these may leave a file or a "known missing" mark: a bad body written to
// disk would stand for the icon in every later run, and an empty file would mark a
// picture the server has as missing for good.
TEST_F(TypeIconCacheTest, PassingFailuresLeaveNothingAndALookupAfterTheDelayRetries)
{
    QByteArray truncated = pngBytes(Qt::red);
    truncated.chop(truncated.size() / 2);
    FakeResponse portalPage;
    portalPage.body = "<html><body>Sign in to the hotel network</body></html>";
    portalPage.headers.emplaceBack("Content-Type", "text/html");
    FakeResponse truncatedPng = pngResponse(Qt::red);
    truncatedPng.body = truncated;
    FakeResponse emptyBody = pngResponse(Qt::red);
    emptyBody.body.clear();

    const struct {
        const char *why;
        FakeResponse response;
    } cases[] = {
        {"server error", FakeResponse::error(500)},
        {"other client error", FakeResponse::error(403)},
        {"a captive portal's page with 200", portalPage},
        {"a picture cut short", truncatedPng},
        {"an empty 200 body", emptyBody},
    };
    qint64 typeID = 1000;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        ++typeID;
        serveTypeImage(server, typeID, Icon, c.response);
        TypeIconCache cache(folder.path(), clock);
        EXPECT_TRUE(settledImage(cache, typeID).isNull());
        EXPECT_FALSE(QFile::exists(cache.filePath(TypeIconCache::key(typeID, Variant::Icon))));
        EXPECT_TRUE(cache.negative().isEmpty());

        serveTypeImage(server, typeID, Icon, pngResponse(Qt::blue));
        waitOutTheRetryDelay();
        EXPECT_EQ(centreColour(settledImage(cache, typeID)), QColor(Qt::blue));
        EXPECT_EQ(requestsFor(typeID), 2);
    }
}

TEST_F(TypeIconCacheTest, TransportFailureLeavesNothingAndALookupAfterTheDelayRetries)
{
    QUrl closed;
    {
        FakeServer gone;
        closed = gone.baseUrl();
    }
    useImageHost(closed);
    TypeIconCache cache(folder.path(), clock);
    EXPECT_TRUE(settledImage(cache, Tritanium).isNull());
    EXPECT_FALSE(QFile::exists(cache.filePath(QStringLiteral("34"))));
    EXPECT_TRUE(cache.negative().isEmpty());

    serveTypeImage(server, Tritanium, Icon, pngResponse(Qt::red));
    useImageHost(server.baseUrl());
    waitOutTheRetryDelay();
    EXPECT_EQ(centreColour(settledImage(cache, Tritanium)), QColor(Qt::red));
}

TEST_F(TypeIconCacheTest, AFailingPictureCostsOneRequestPerRetryDelay)
{
    serveTypeImage(server, Tritanium, Icon, FakeResponse::error(502));
    TypeIconCache cache(folder.path(), clock);
    EXPECT_TRUE(settledImage(cache, Tritanium).isNull());

    // A view redrawing over and over, and a prefetch of its rows, while the host fails.
    for (int redraw = 0; redraw < 50; ++redraw) {
        EXPECT_TRUE(cache.image(Tritanium, Variant::Icon).isNull());
        cache.prefetch({{Tritanium, Variant::Icon}});
        EXPECT_TRUE(cache.inFlight().isEmpty()) << "no new load starts";
        QCoreApplication::processEvents();
    }
    clock->advance(storage::PictureRetry::DelaySeconds * 1000 - 1000);
    EXPECT_TRUE(cache.image(Tritanium, Variant::Icon).isNull());
    EXPECT_TRUE(waitUntilIdle(cache));
    EXPECT_EQ(requestsFor(Tritanium), 1);

    clock->advance(1000);
    EXPECT_TRUE(settledImage(cache, Tritanium).isNull());
    EXPECT_EQ(requestsFor(Tritanium), 2) << "one more attempt once the delay has passed";
    EXPECT_TRUE(cache.image(Tritanium, Variant::Icon).isNull());
    EXPECT_TRUE(waitUntilIdle(cache));
    EXPECT_EQ(requestsFor(Tritanium), 2);
}

TEST_F(TypeIconCacheTest, DamagedFileIsFetchedAgainAndReplaced)
{
    TypeIconCache cache(folder.path(), clock);
    const QString path = cache.filePath(QStringLiteral("34"));
    writeFile(path, "<html>not a picture</html>");
    serveTypeImage(server, Tritanium, Icon, FakeResponse::error(503));

    // Kept while the server fails, so that nothing is lost; asked for again later.
    EXPECT_TRUE(settledImage(cache, Tritanium).isNull());
    EXPECT_EQ(fileBytes(path), QByteArray("<html>not a picture</html>"));

    serveTypeImage(server, Tritanium, Icon, pngResponse(Qt::red));
    waitOutTheRetryDelay();
    EXPECT_EQ(centreColour(settledImage(cache, Tritanium)), QColor(Qt::red));
    EXPECT_EQ(fileBytes(path), pngBytes(Qt::red));
    EXPECT_EQ(requestsFor(Tritanium), 2);
}

TEST_F(TypeIconCacheTest, DestroyingTheCacheDuringARequestIsSafe)
{
    // Never released while the cache lives: the request stays in flight.
    serveTypeImage(server, Tritanium, Icon, pngResponse(Qt::red).heldBy(testsupport::AnswerHold()));
    auto cache = std::make_unique<TypeIconCache>(folder.path());
    (void)cache->image(Tritanium, Variant::Icon);
    ASSERT_TRUE(server.waitForRequests(1, typeImagePath(Tritanium, Icon)));
    cache.reset();
    // The aborted load must not touch the cache or write a file once control returns.
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFile::exists(QDir(folder.path()).filePath(QStringLiteral("34.png"))));
}

TEST_F(TypeIconCacheTest, DestroyingTheCacheWhileAPictureIsWrittenIsSafe)
{
    const AnswerHold answer;
    serveTypeImage(server, Tritanium, Icon, pngResponse(Qt::red).heldBy(answer));
    auto cache = std::make_unique<TypeIconCache>(folder.path());
    (void)cache->image(Tritanium, Variant::Icon);
    ASSERT_TRUE(server.waitForRequests(1, typeImagePath(Tritanium, Icon)));

    // Every background worker busy: the picture's write waits in the queue while the
    // cache, and the network manager that owns the finished reply, go away.
    HeldWorkers workers;
    answer.release();
    {
        const QString key = TypeIconCache::key(Tritanium, Variant::Icon);
        QEventLoop loop;
        const common::Observer arrived([&] {
            if (cache->memory().contains(key))
                QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
    }
    cache.reset();

    workers.release();
    common::backgroundWorkers().waitForDone();
    // The load resumes after its write: it must not touch the reply its manager deleted.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace type_icon_cache_test

/*
 * Helpers for tests of the type icon cache. They build solid-colour PNG bodies and serve them as
 * routes on a fake server, point the image host setting at that server, and check a drawn image
 * for an exact colour. They also pump the event loop until the cache has no load in flight.
 */
#include "support/FakeImages.h"

#include <QBuffer>
#include <QEventLoop>
#include <QImage>

#include "common/Observation.h"
#include "platform/Hosts.h"
#include "platform/Settings.h"
#include "storage/TypeIconCache.h"

namespace testsupport {

QByteArray pngBytes(const QColor &colour, int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

FakeResponse pngResponse(const QColor &colour)
{
    FakeResponse response;
    response.body = pngBytes(colour);
    response.headers.emplaceBack("Content-Type", "image/png");
    return response;
}

QString typeImagePath(qint64 typeID, const QString &variant)
{
    return QStringLiteral("/types/%1/%2").arg(typeID).arg(variant);
}

void serveTypeImage(FakeServer &server, qint64 typeID, const QString &variant, FakeResponse response)
{
    server.get(typeImagePath(typeID, variant), std::move(response), {{QStringLiteral("size"), QStringLiteral("64")}});
}

bool showsColour(const QImage &image, const QColor &colour)
{
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            // Compares whole ARGB values, alpha included, so a blended edge pixel never counts as
            // a match.
            if (pixels.pixel(x, y) == colour.rgba())
                return true;
        }
    }
    return false;
}

void useImageHost(const QUrl &baseUrl)
{
    platform::Settings().setValue(platform::hostSettingKey(platform::Host::Images), baseUrl.toString());
}

bool waitUntilIdle(const storage::TypeIconCache &cache)
{
    QEventLoop loop;
    bool idle = false;
    const common::Observer observer([&] {
        idle = cache.inFlight().isEmpty();
        // The quit is queued, so it still takes effect after exec starts. If the callback already
        // found the cache idle while the observer was being set up, the loop is skipped entirely.
        if (idle)
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    if (!idle)
        loop.exec();
    return idle;
}

} // namespace testsupport

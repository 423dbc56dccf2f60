#include "views/kit/ImageLoader.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScopedPointer>

#include <QCoro/QCoroNetworkReply>

#include "app/AppState.h"
#include "platform/Hosts.h"

namespace views {

namespace {

constexpr int TransferTimeoutMs = 60000;
// Portraits and logos are drawn at 100 points at most; the cap keeps a bad size from
// asking for a giant pixmap.
constexpr int MaxSide = 512;
const char *const LoaderName = "quillmere-image-loader";

int devicePixels(int side, qreal ratio)
{
    if (!std::isfinite(ratio) || ratio < 1.0)
        ratio = 1.0;
    side = std::clamp(side, 1, MaxSide);
    return static_cast<int>(std::lround(side * std::min(ratio, 4.0)));
}

QPixmap clipped(const QImage &image, int side, qreal ratio, const QPainterPath &shapeForUnitSide)
{
    const int pixels = devicePixels(side, ratio);
    QPixmap result(pixels, pixels);
    result.fill(Qt::transparent);
    if (!image.isNull()) {
        const QImage filled = image.scaled(pixels, pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        QPainter painter(&result);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.scale(pixels, pixels);
        painter.setClipPath(shapeForUnitSide);
        painter.resetTransform();
        painter.drawImage(QPointF((pixels - filled.width()) / 2.0, (pixels - filled.height()) / 2.0), filled);
    }
    result.setDevicePixelRatio(static_cast<qreal>(pixels) / std::clamp(side, 1, MaxSide));
    return result;
}

} // namespace

ImageLoader::ImageLoader(QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
{
    m_network->setTransferTimeout(TransferTimeoutMs);
}

ImageLoader::~ImageLoader()
{
    // A reply destroyed while a load awaits it would leave that load suspended for
    // good; aborted, it finishes now and the load sees the loader closing.
    m_closing = true;
    const auto replies = m_network->findChildren<QNetworkReply *>();
    for (QNetworkReply *reply : replies)
        reply->abort();
}

ImageLoader &ImageLoader::of(app::AppState &state)
{
    auto *loader = state.findChild<ImageLoader *>(QString::fromLatin1(LoaderName), Qt::FindDirectChildrenOnly);
    if (!loader) {
        loader = new ImageLoader(&state);
        loader->setObjectName(QString::fromLatin1(LoaderName));
    }
    return *loader;
}

ImageLoader::State ImageLoader::state(const QUrl &url)
{
    const auto &images = m_images.get();
    if (images.contains(url))
        return State::Loaded;
    if (m_failed.get().contains(url))
        return State::Failed;
    if (!m_inFlight.contains(url)) {
        if (!platform::isAcceptableServiceUrl(url)) {
            m_failed.mutate([&](QSet<QUrl> &failed) { failed.insert(url); });
            return State::Failed;
        }
        m_inFlight.insert(url);
        // Not awaited: the load reports through the collections and the signal.
        load(url);
    }
    return State::Loading;
}

QImage ImageLoader::image(const QUrl &url)
{
    if (state(url) != State::Loaded)
        return {};
    return m_images.get().value(url);
}

QCoro::Task<> ImageLoader::load(QUrl url)
{
    const QPointer<ImageLoader> self(this);
    QImage picture;
    try {
        QScopedPointer<QNetworkReply, QScopedPointerDeleteLater> reply(m_network->get(QNetworkRequest(url)));
        co_await reply.get();
        if (!self || self->m_closing)
            co_return;
        const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const int status = statusAttribute.toInt();
        const bool okStatus = !statusAttribute.isValid() || (status >= 200 && status <= 299);
        if (okStatus && reply->error() == QNetworkReply::NoError) {
            const QByteArray body = reply->readAll();
            if (!body.isEmpty())
                picture.loadFromData(body);
        }
    } catch (const std::exception &error) {
        qWarning("Image %s could not be loaded: %s", qUtf8Printable(url.toString()), error.what());
        if (!self || self->m_closing)
            co_return;
    }
    finish(url, std::move(picture));
}

void ImageLoader::finish(const QUrl &url, QImage picture)
{
    m_inFlight.remove(url);
    if (picture.isNull()) {
        m_failed.mutate([&](QSet<QUrl> &failed) { failed.insert(url); });
    } else {
        m_images.mutate([&](QHash<QUrl, QImage> &images) {
            images.insert(url, std::move(picture));
            m_order.append(url);
            while (m_order.size() > MemoryLimit)
                images.remove(m_order.takeFirst());
        });
    }
    Q_EMIT imageReady(url);
}

QPixmap ImageLoader::circular(const QImage &image, int side, qreal devicePixelRatio)
{
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, 1, 1));
    return clipped(image, side, devicePixelRatio, circle);
}

QPixmap ImageLoader::roundedSquare(const QImage &image, int side, qreal radius, qreal devicePixelRatio)
{
    QPainterPath shape;
    if (!std::isfinite(radius))
        radius = 0;
    const qreal unit = std::clamp(radius / std::clamp(side, 1, MaxSide), 0.0, 0.5);
    shape.addRoundedRect(QRectF(0, 0, 1, 1), unit, unit);
    return clipped(image, side, devicePixelRatio, shape);
}

QPixmap ImageLoader::fitted(const QImage &image, int side, qreal devicePixelRatio)
{
    const int pixels = devicePixels(side, devicePixelRatio);
    QPixmap result(pixels, pixels);
    result.fill(Qt::transparent);
    if (!image.isNull()) {
        const QImage scaled = image.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPainter painter(&result);
        painter.drawImage(QPointF((pixels - scaled.width()) / 2.0, (pixels - scaled.height()) / 2.0), scaled);
    }
    result.setDevicePixelRatio(static_cast<qreal>(pixels) / std::clamp(side, 1, MaxSide));
    return result;
}

} // namespace views

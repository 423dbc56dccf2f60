/*
 * Fetches pictures over the network once per run, keeps them in memory and turns them into square
 * pixmaps cut to a circle or a rounded square, or fitted inside. A caller asks through state or
 * image. The first ask for an acceptable address marks it in flight and starts the load coroutine
 * without awaiting it. The coroutine hands the parsed reply to finish, which files it as a cached
 * picture, a lasting refusal or a passing failure for the retry clock, then emits imageReady. The
 * destructor sets m_closing and aborts replies so suspended loads end without touching the loader.
 */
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
#include "common/CancelToken.h"
#include "platform/Clock.h"
#include "platform/Hosts.h"

namespace views {

namespace {

constexpr int TransferTimeoutMs = 60000;
// Portraits and logos are drawn at 100 points at most; the cap keeps a bad size from
// asking for a giant pixmap.
constexpr int MaxSide = 512;
const char *const LoaderName = "quillmere-image-loader";

// A non-finite ratio or one below 1 becomes 1, the side is held to 1..512 and the ratio is capped
// at 4. For example, side 40 at ratio 1.5 gives 60 pixels, and side 600 at ratio 2 gives 1024.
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
        // Expanding covers the whole square and overflows on one axis. The centred draw below
        // crops that overflow equally from both sides.
        const QImage filled = image.scaled(pixels, pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        QPainter painter(&result);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The clip path is described on a unit square, so scaling first maps it onto the full
        // pixel square. Resetting the transform afterwards keeps the clip while the image is drawn
        // in plain pixels.
        painter.scale(pixels, pixels);
        painter.setClipPath(shapeForUnitSide);
        painter.resetTransform();
        painter.drawImage(QPointF((pixels - filled.width()) / 2.0, (pixels - filled.height()) / 2.0), filled);
    }
    // The ratio is pixels over the clamped side rather than the ratio passed in, so the pixmap
    // measures exactly side points even after rounding or the 4x cap.
    result.setDevicePixelRatio(static_cast<qreal>(pixels) / std::clamp(side, 1, MaxSide));
    return result;
}

} // namespace

ImageLoader::ImageLoader(QObject *parent)
    : QObject(parent)
    , m_ownClock(std::make_shared<platform::SystemClock>())
    , m_retry(*m_ownClock)
    , m_network(new QNetworkAccessManager(this))
{
    m_network->setTransferTimeout(TransferTimeoutMs);
}

ImageLoader::ImageLoader(const platform::Clock &clock, QObject *parent)
    : QObject(parent)
    , m_retry(clock)
    , m_network(new QNetworkAccessManager(this))
{
    m_network->setTransferTimeout(TransferTimeoutMs);
}

ImageLoader::~ImageLoader()
{
    // A reply destroyed while a load awaits it would leave that load suspended for
    // good; aborted, it finishes now and the load sees the loader closing.
    m_closing = true;
    common::abortReplies(*m_network);
}

ImageLoader &ImageLoader::of(app::AppState &state)
{
    // Searching direct children by object name returns the same loader for every caller. The first
    // call creates it on the state's clock and makes the state its owner.
    auto *loader = state.findChild<ImageLoader *>(QString::fromLatin1(LoaderName), Qt::FindDirectChildrenOnly);
    if (!loader) {
        loader = new ImageLoader(state.clock(), &state);
        loader->setObjectName(QString::fromLatin1(LoaderName));
    }
    return *loader;
}

ImageLoader::State ImageLoader::state(const QUrl &url)
{
    // The order matters: a cached or pending address returns before the retry and acceptance
    // checks, so it never starts a second fetch.
    if (m_images.contains(url))
        return State::Loaded;
    if (m_inFlight.contains(url))
        return State::Loading;
    if (m_refused.contains(url))
        return State::Failed;
    if (m_retry.holdsBack(url.toString()))
        return State::Failed;
    if (!platform::isAcceptableServiceUrl(url)) {
        m_refused.insert(url);
        return State::Failed;
    }
    // The address is marked before load starts, so a repeated call during the fetch returns
    // Loading.
    m_inFlight.insert(url);
    // Not awaited: the load reports through the collections and the signal.
    load(url);
    return State::Loading;
}

QImage ImageLoader::image(const QUrl &url)
{
    if (state(url) != State::Loaded)
        return {};
    return m_images.of(url);
}

QCoro::Task<> ImageLoader::load(QUrl url)
{
    // Guards the resumed coroutine: members are touched only if the loader still exists and is not
    // closing.
    const QPointer<ImageLoader> self(this);
    storage::PictureReply answer;
    try {
        QScopedPointer<QNetworkReply, QScopedPointerDeleteLater> reply(m_network->get(storage::pictureRequest(url)));
        co_await reply.get();
        if (!self || self->m_closing)
            co_return;
        answer = storage::readPictureReply(*reply);
    } catch (const std::exception &error) {
        qWarning("Image %s could not be loaded: %s", qUtf8Printable(url.toString()), error.what());
        if (!self || self->m_closing)
            co_return;
    }
    finish(url, std::move(answer));
}

void ImageLoader::finish(const QUrl &url, storage::PictureReply answer)
{
    m_inFlight.remove(url);
    switch (answer.answer) {
    case storage::PictureAnswer::Picture:
        // One key at a time: a picture that arrives repaints the views that show it,
        // not every view that shows any picture.
        m_images.setAt(url, std::move(answer.picture));
        m_order.append(url);
        // Past the limit, the earliest arrivals are evicted; the 2001st picture drops the first
        // one.
        while (m_order.size() > MemoryLimit)
            m_images.eraseAt(m_order.takeFirst());
        break;
    case storage::PictureAnswer::Refused:
        m_refused.insert(url);
        break;
    case storage::PictureAnswer::Passing:
        m_retry.failed(url.toString());
        break;
    }
    // Sent for every outcome, so models also repaint the fallback of a failed address.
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
    // The radius becomes a fraction of the side, clamped to 0..0.5. For example, radius 8 on side
    // 32 gives 0.25, and any radius of half the side or more draws a circle.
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
        // The whole picture fits inside the square, and the leftover band stays transparent.
        const QImage scaled = image.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPainter painter(&result);
        painter.drawImage(QPointF((pixels - scaled.width()) / 2.0, (pixels - scaled.height()) / 2.0), scaled);
    }
    result.setDevicePixelRatio(static_cast<qreal>(pixels) / std::clamp(side, 1, MaxSide));
    return result;
}

} // namespace views

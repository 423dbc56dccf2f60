#pragma once

#include <memory>

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QSize>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include "common/Observed.h"
#include "storage/PictureFetch.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace app {
class AppState;
}

namespace platform {
class Clock;
}

namespace views {

// Portraits and logos from the image server, fetched once per run and kept in memory.
// Each address is in one of three states: loading, loaded or failed; loading and
// failed look the same to a view (it shows its fallback). Failures follow the image
// server's one rule (storage/PictureFetch): an address the server refused with 404,
// or one the services would not accept, is not asked for again in this run; after a
// passing failure the first request once the retry delay is over fetches again.
//
// The collections are observed, so a view that asked inside an observation scope is
// rendered again when the picture arrives; item models connect to `imageReady` instead.
// Main thread only.
class ImageLoader final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ImageLoader)

public:
    enum class State { Loading, Loaded, Failed };

    // On the system's clock, or on one that outlives the loader (the application's).
    explicit ImageLoader(QObject *parent = nullptr);
    ImageLoader(const platform::Clock &clock, QObject *parent);
    ~ImageLoader() override;

    // The application's loader, kept as a child of the state object, so every view
    // that has the state reaches the same cache. Created on first use.
    [[nodiscard]] static ImageLoader &of(app::AppState &state);

    // The picture, or a null image while it loads or after it failed; an unknown
    // address, or one whose retry delay is over, starts its fetch. Addresses the
    // services would not accept (not https, plain http off the loopback, user info)
    // fail at once without a request.
    [[nodiscard]] QImage image(const QUrl &url);
    [[nodiscard]] State state(const QUrl &url);
    // No fetch is on its way.
    [[nodiscard]] bool isIdle() const { return m_inFlight.isEmpty(); }

    // Drawing helpers: the picture scaled to fill a square of `side` points and cut to
    // a circle or to a rounded square with corner radius `radius`.
    [[nodiscard]] static QPixmap circular(const QImage &image, int side, qreal devicePixelRatio = 1.0);
    [[nodiscard]] static QPixmap roundedSquare(const QImage &image, int side, qreal radius,
                                               qreal devicePixelRatio = 1.0);
    // Scaled to fit (aspect kept) inside a square, centred, transparent elsewhere.
    [[nodiscard]] static QPixmap fitted(const QImage &image, int side, qreal devicePixelRatio = 1.0);

    // How many pictures stay in memory; the oldest go first beyond it.
    static constexpr int MemoryLimit = 2000;

Q_SIGNALS:
    // Emitted when a fetch ends, loaded or failed.
    void imageReady(const QUrl &url);

private:
    QCoro::Task<> load(QUrl url);
    void finish(const QUrl &url, storage::PictureReply answer);

    std::shared_ptr<const platform::Clock> m_ownClock; // when none is handed in
    common::Observed<QHash<QUrl, QImage>, common::ChangeTest::None> m_images;
    // Addresses refused for good: by the server (404) or before any request.
    common::Observed<QSet<QUrl>> m_refused;
    storage::PictureRetry m_retry;
    QSet<QUrl> m_inFlight;
    QList<QUrl> m_order; // arrival order of m_images, for the memory limit
    QNetworkAccessManager *m_network;
    bool m_closing = false;
};

} // namespace views

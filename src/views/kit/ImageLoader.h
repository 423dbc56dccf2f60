#pragma once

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

class QNetworkAccessManager;
class QNetworkReply;

namespace app {
class AppState;
}

namespace views {

// Portraits and logos from the image server, fetched once per run and kept in memory.
// Each address is in one of three states: loading, loaded or failed; loading and
// failed look the same to a view (it shows its fallback), and a failed address is not
// asked for again in this run.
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

    explicit ImageLoader(QObject *parent = nullptr);
    ~ImageLoader() override;

    // The application's loader, kept as a child of the state object, so every view
    // that has the state reaches the same cache. Created on first use.
    [[nodiscard]] static ImageLoader &of(app::AppState &state);

    // The picture, or a null image while it loads or after it failed; an unknown
    // address starts its fetch. Addresses the services would not accept (not https,
    // plain http off the loopback, user info) fail at once without a request.
    [[nodiscard]] QImage image(const QUrl &url);
    [[nodiscard]] State state(const QUrl &url);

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
    void finish(const QUrl &url, QImage picture);

    common::Observed<QHash<QUrl, QImage>, common::ChangeTest::None> m_images;
    common::Observed<QSet<QUrl>> m_failed;
    QSet<QUrl> m_inFlight;
    QList<QUrl> m_order; // arrival order of m_images, for the memory limit
    QNetworkAccessManager *m_network;
    bool m_closing = false;
};

} // namespace views

#pragma once

#include <memory>
#include <optional>
#include <utility>

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include "common/Observed.h"
#include "storage/PictureFetch.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace platform {
class Clock;
}

namespace storage {

// Item pictures from the image server, kept in memory for the run and as PNG files in
// the folder "typeIcons" for later runs. A zero-length file marks a picture the server
// answered with 404, so it is never asked for again. Only a body that decodes as an
// image is ever written, atomically, so a captive-portal page or a cut-off download
// cannot become an icon for good.
//
// A passing failure (a transport error, a status other than 2xx and 404, a body that is
// no picture) holds the picture back for PictureRetry::DelaySeconds: lookups meanwhile
// answer nothing and start nothing; the first lookup after it fetches again.
//
// The collections are observed: a view that called `image` inside an observation scope
// is rendered again when the load it started ends. Main thread only; only the file
// reads run on the thread pool.
class TypeIconCache final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TypeIconCache)

public:
    enum class Variant {
        Icon,
        Bp,  // blueprint
        Bpc, // blueprint copy
    };

    // The default folder lies in the application folder; tests pass their own, and a
    // clock they can step (the system's when none).
    explicit TypeIconCache(QObject *parent = nullptr);
    explicit TypeIconCache(QString folder, std::shared_ptr<const platform::Clock> clock = {},
                           QObject *parent = nullptr);
    ~TypeIconCache() override;

    // "34", "34_bp", "34_bpc": indexes the collections and names the file.
    [[nodiscard]] static QString key(qint64 typeID, Variant variant);
    // The variant as the image server's path spells it.
    [[nodiscard]] static QString variantName(Variant variant);
    // Empty when the folder could not be formed.
    [[nodiscard]] QString filePath(const QString &key) const;

    // The picture, `missingImage()` when the server does not have it, or a null image
    // while nothing is known yet; then a load is started unless one is running. Never
    // waits for the disk or the network.
    [[nodiscard]] QImage image(qint64 typeID, Variant variant);
    // Starts the loads a list of rows will need; repeated pairs count once.
    void prefetch(const QList<std::pair<qint64, Variant>> &icons);

    // The application's "missing" picture, or an empty 1 x 1 image where it has none.
    [[nodiscard]] const QImage &missingImage() const { return m_missingImage; }
    [[nodiscard]] const QString &folder() const { return m_folder; }

    // Reads register with the current observation scope.
    [[nodiscard]] const QHash<QString, QImage> &memory() const { return m_memory.get(); }
    [[nodiscard]] const QSet<QString> &inFlight() const { return m_inFlight.get(); }
    [[nodiscard]] const QSet<QString> &negative() const { return m_negative.get(); }

private:
    enum class DiskState { Data, Negative, Miss };
    struct DiskRead
    {
        DiskState state = DiskState::Miss;
        QByteArray bytes;
    };

    // Runs on the thread pool: touches no member.
    [[nodiscard]] static DiskRead readDisk(const QString &path);

    QCoro::Task<> load(QString key, qint64 typeID, Variant variant);
    // What to keep on disk for the answer (empty for a refusal); nothing for a passing
    // failure, which is asked again later.
    [[nodiscard]] std::optional<QByteArray> takeAnswer(const QString &key, QNetworkReply &reply);
    void finishLoad(const QString &key);
    [[nodiscard]] static bool isOpen(const QPointer<TypeIconCache> &cache);

    common::Observed<QHash<QString, QImage>, common::ChangeTest::None> m_memory;
    common::Observed<QSet<QString>> m_inFlight;
    common::Observed<QSet<QString>> m_negative;
    QImage m_missingImage;
    QString m_folder;
    std::shared_ptr<const platform::Clock> m_clock;
    // Keys whose last load failed in passing, until they may be asked for again.
    PictureRetry m_retry;
    QNetworkAccessManager *m_network;
    // Set while the destructor aborts the running requests, whose loads resume at once.
    bool m_closing = false;
};

} // namespace storage

#include "storage/TypeIconCache.h"

#include <exception>
#include <optional>

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QScopedPointer>

#include <QCoro/QCoroNetworkReply>

#include "common/CancelToken.h"
#include "common/OnWorker.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/Hosts.h"

namespace storage {

namespace {

constexpr int TransferTimeoutMs = 60000;

// The names the cache writes: a type's ID, and the variant's after an underscore.
const QRegularExpression IconFileName(QStringLiteral("^[0-9]+(_bpc?)?\\.png$"));

QImage loadMissingImage()
{
    // Compiled into the views library's resources; the core library and its tests
    // run without them.
    QImage image(QStringLiteral(":/images/missing.png"));
    if (image.isNull()) {
        image = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
    }
    return image;
}

} // namespace

TypeIconCache::TypeIconCache(QObject *parent)
    : TypeIconCache(platform::appDataPath(QStringLiteral("typeIcons")), {}, parent)
{
}

TypeIconCache::TypeIconCache(QString folder, std::shared_ptr<const platform::Clock> clock, QObject *parent)
    : QObject(parent)
    , m_missingImage(loadMissingImage())
    , m_folder(std::move(folder))
    , m_clock(clock ? std::move(clock) : std::make_shared<platform::SystemClock>())
    , m_retry(*m_clock)
    , m_network(new QNetworkAccessManager(this))
{
    if (!m_folder.isEmpty()) {
        QDir().mkpath(m_folder);
        // Icons are written only after the cache is made, so any temporary here is a dead one.
        platform::removeInterruptedWrites(m_folder, IconFileName);
    }
    m_network->setTransferTimeout(TransferTimeoutMs);
}

TypeIconCache::~TypeIconCache()
{
    // A reply destroyed while a load awaits it would leave that load suspended for
    // good; aborted, it finishes now and the load sees the cache closing.
    m_closing = true;
    common::abortReplies(*m_network);
}

QString TypeIconCache::key(qint64 typeID, Variant variant)
{
    switch (variant) {
    case Variant::Icon:
        break;
    case Variant::Bp:
        return QString::number(typeID) + QStringLiteral("_bp");
    case Variant::Bpc:
        return QString::number(typeID) + QStringLiteral("_bpc");
    }
    return QString::number(typeID);
}

QString TypeIconCache::variantName(Variant variant)
{
    switch (variant) {
    case Variant::Icon:
        break;
    case Variant::Bp:
        return QStringLiteral("bp");
    case Variant::Bpc:
        return QStringLiteral("bpc");
    }
    return QStringLiteral("icon");
}

QString TypeIconCache::filePath(const QString &key) const
{
    if (m_folder.isEmpty())
        return {}; // never fall back to the working directory
    return QDir(m_folder).filePath(key + QStringLiteral(".png"));
}

QImage TypeIconCache::image(qint64 typeID, Variant variant)
{
    const QString iconKey = key(typeID, variant);
    // Each collection is read only when the one before did not answer, so a view
    // subscribes to no more than it needed.
    const auto &memory = m_memory.get();
    if (const auto found = memory.constFind(iconKey); found != memory.cend())
        return *found;
    if (m_negative.get().contains(iconKey))
        return m_missingImage;
    if (m_inFlight.get().contains(iconKey))
        return {};
    if (m_retry.holdsBack(iconKey))
        return {};
    m_inFlight.mutate([&](QSet<QString> &keys) { keys.insert(iconKey); });
    // Not awaited: the load ends on its own and reports through the collections only.
    load(iconKey, typeID, variant);
    return {};
}

void TypeIconCache::prefetch(const QList<std::pair<qint64, Variant>> &icons)
{
    QSet<QString> met;
    for (const auto &[typeID, variant] : icons) {
        const QString iconKey = key(typeID, variant);
        if (met.contains(iconKey))
            continue;
        met.insert(iconKey);
        (void)image(typeID, variant);
    }
}

TypeIconCache::DiskRead TypeIconCache::readDisk(const QString &path)
{
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {};
    if (bytes.isEmpty())
        return {DiskState::Negative, {}};
    return {DiskState::Data, std::move(bytes)};
}

bool TypeIconCache::isOpen(const QPointer<TypeIconCache> &cache)
{
    return cache && !cache->m_closing;
}

QCoro::Task<> TypeIconCache::load(QString key, qint64 typeID, Variant variant)
{
    const QPointer<TypeIconCache> self(this);
    try {
        auto reading = common::onWorker([path = filePath(key)] { return readDisk(path); });
        const DiskRead disk = co_await std::move(reading);
        if (!isOpen(self))
            co_return;
        if (disk.state == DiskState::Negative) {
            m_negative.mutate([&](QSet<QString> &keys) { keys.insert(key); });
            finishLoad(key);
            co_return;
        }
        if (disk.state == DiskState::Data) {
            QImage picture;
            if (picture.loadFromData(disk.bytes)) {
                m_memory.mutate([&](QHash<QString, QImage> &pictures) { pictures.insert(key, picture); });
                finishLoad(key);
                co_return;
            }
            // A damaged file is a miss: the fetch below replaces it once a good body arrives.
        }

        const QUrl url = platform::hostUrl(platform::Host::Images,
                                           QStringLiteral("/types/%1/%2").arg(typeID).arg(variantName(variant)),
                                           QStringLiteral("size=64"));
        if (!url.isValid()) {
            m_retry.failed(key);
            finishLoad(key);
            co_return;
        }
        QScopedPointer<QNetworkReply, QScopedPointerDeleteLater> reply(m_network->get(pictureRequest(url)));
        co_await reply.get();
        if (!isOpen(self))
            co_return;
        std::optional<QByteArray> kept = takeAnswer(key, *reply);
        // Let go of the reply before waiting on the disk: its manager, and the reply with
        // it, may be gone by the time the write ends.
        reply.reset();
        if (!kept) {
            m_retry.failed(key);
            finishLoad(key);
            co_return;
        }
        // The write waits for the disk to take it, tens of milliseconds on a busy
        // machine: a screen showing many new icons would stall on each one.
        const QString path = filePath(key);
        if (!path.isEmpty()) {
            auto writing = common::onWorker(
                [path, bytes = std::move(*kept)] { return platform::writeFileAtomically(path, bytes); });
            co_await std::move(writing);
            if (!isOpen(self))
                co_return;
        }
        finishLoad(key);
    } catch (const std::exception &error) {
        qWarning("Type icon %s could not be loaded: %s", qUtf8Printable(key), error.what());
        if (isOpen(self)) {
            m_retry.failed(key);
            finishLoad(key);
        }
    }
}

std::optional<QByteArray> TypeIconCache::takeAnswer(const QString &key, QNetworkReply &reply)
{
    const PictureReply answer = readPictureReply(reply);
    switch (answer.answer) {
    case PictureAnswer::Refused:
        m_negative.mutate([&](QSet<QString> &keys) { keys.insert(key); });
        m_memory.mutate([&](QHash<QString, QImage> &pictures) { pictures.insert(key, m_missingImage); });
        return QByteArray();
    case PictureAnswer::Picture:
        // Only a body that decoded is kept: anything else would stand for the icon
        // in every later run.
        m_memory.mutate([&](QHash<QString, QImage> &pictures) { pictures.insert(key, answer.picture); });
        return answer.body;
    case PictureAnswer::Passing:
        break;
    }
    return std::nullopt;
}

void TypeIconCache::finishLoad(const QString &key)
{
    m_inFlight.mutate([&](QSet<QString> &keys) { keys.remove(key); });
}

} // namespace storage

#pragma once

#include <list>

#include <QAbstractNetworkCache>
#include <QHash>
#include <QUrl>

class QBuffer;

namespace esi {

// An HTTP cache that lives in memory only, bounded in bytes, dropping the least
// recently used answers first. Signed-in answers must never reach the disk, which
// rules out QNetworkDiskCache. Answers the server marks "no-store" are not kept.
class MemoryNetworkCache final : public QAbstractNetworkCache
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MemoryNetworkCache)

public:
    explicit MemoryNetworkCache(qint64 maximumBytes, QObject *parent = nullptr);
    ~MemoryNetworkCache() override;

    [[nodiscard]] qint64 maximumCacheSize() const { return m_maximumBytes; }

    QNetworkCacheMetaData metaData(const QUrl &url) override;
    void updateMetaData(const QNetworkCacheMetaData &metaData) override;
    QIODevice *data(const QUrl &url) override;
    bool remove(const QUrl &url) override;
    qint64 cacheSize() const override;
    QIODevice *prepare(const QNetworkCacheMetaData &metaData) override;
    void insert(QIODevice *device) override;

public Q_SLOTS:
    void clear() override;

private:
    struct Entry
    {
        QNetworkCacheMetaData metaData;
        QByteArray body;
        std::list<QUrl>::iterator recency;
    };

    void touch(Entry &entry);
    void evictAbove(qint64 bytes);

    qint64 m_maximumBytes;
    qint64 m_bytes = 0;
    QHash<QUrl, Entry> m_entries;
    std::list<QUrl> m_recency; // most recently used first
    QHash<QIODevice *, QNetworkCacheMetaData> m_pending;
};

} // namespace esi

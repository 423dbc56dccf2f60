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
//
// Only answers with an expiry are kept, and only until shortly before it: Qt 6.4
// answers a 5xx on revalidating a cached entry with status 200 and the error body
// followed by the stale one, so the manager must never hold a stale entry.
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

    // The entry of `url` unless it is about to expire (then it is dropped).
    [[nodiscard]] Entry *freshEntry(const QUrl &url);
    void touch(Entry &entry);
    void evictAbove(qint64 bytes);

    qint64 m_maximumBytes;
    qint64 m_bytes = 0;
    QHash<QUrl, Entry> m_entries;
    std::list<QUrl> m_recency; // most recently used first
    QHash<QIODevice *, QNetworkCacheMetaData> m_pending;
};

} // namespace esi

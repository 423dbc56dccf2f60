#pragma once

#include <list>

#include <QAbstractNetworkCache>
#include <QHash>
#include <QPointer>
#include <QUrl>

class QBuffer;

namespace esi {

// An HTTP cache that lives in memory only, bounded in bytes, dropping the least
// recently used answers first. Signed-in answers must never reach the disk, which
// rules out QNetworkDiskCache. Answers the server marks "no-store" are not kept.
//
// Qt 6.4 answers a 5xx with the entry it holds for the URL, if any: status 200, marked
// from the cache, sometimes with the error body joined to the cached one. So the cache
// never lets Qt revalidate an entry, and never shows one to a request sent to the server:
// only answers with an expiry and without "no-cache" are kept, only until shortly before
// that expiry, and a URL held back (while a request for it is with the server) shows no
// entry at all.
class MemoryNetworkCache final : public QAbstractNetworkCache
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MemoryNetworkCache)

public:
    explicit MemoryNetworkCache(qint64 maximumBytes, QObject *parent = nullptr);
    ~MemoryNetworkCache() override;

    [[nodiscard]] qint64 maximumCacheSize() const { return m_maximumBytes; }

    // Whether a fresh entry of `url` is there; its recency does not change.
    [[nodiscard]] bool holdsFresh(const QUrl &url);

    // While one of these lives, the cache shows and hands out no entry of its URL; an
    // answer arriving for it is still kept. Holds of one URL nest.
    class HeldBack final
    {
    public:
        HeldBack(MemoryNetworkCache *cache, QUrl url);
        ~HeldBack();
        Q_DISABLE_COPY_MOVE(HeldBack)

    private:
        QPointer<MemoryNetworkCache> m_cache;
        QUrl m_url;
    };
    // Drops the later pages of the paged route `firstPage` asks for: the entries whose
    // URL differs from it only in a "page" query item above 1.
    void removeLaterPages(const QUrl &firstPage);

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
    QHash<QUrl, int> m_heldBack; // URL -> holds
};

} // namespace esi

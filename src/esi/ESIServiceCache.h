#pragma once

#include <list>
#include <optional>

#include <QAbstractNetworkCache>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QNetworkCacheMetaData>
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
// Qt sees an entry only while it is fresh (it has an expiry shortly ahead and no
// "no-cache"), and a URL held back (while a request for it is with the server) shows no
// entry at all. An answer that is stale, or marked "no-cache", stays only when it carries
// an ETag, for the service to ask the server about it itself (revalidation()) and keep
// it on a 304 (confirm()).
class MemoryNetworkCache final : public QAbstractNetworkCache
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MemoryNetworkCache)

public:
    explicit MemoryNetworkCache(qint64 maximumBytes, QObject *parent = nullptr);
    ~MemoryNetworkCache() override;

    [[nodiscard]] qint64 maximumCacheSize() const { return m_maximumBytes; }
    // Answers Qt is writing now (prepare() handed out a device that Qt has neither
    // inserted nor given up), and those kept until their downloads have ended.
    [[nodiscard]] qsizetype insertionsInProgress() const { return m_pending.size(); }

    // Whether a fresh entry of `url` is there; its recency does not change.
    [[nodiscard]] bool holdsFresh(const QUrl &url);

    // A stored answer the server can be asked about with "If-None-Match".
    struct Validated
    {
        QByteArray etag;
        QByteArray body;
        QNetworkCacheMetaData metaData;
    };
    // The answer stored for `url` with an ETag, fresh or stale; a hold does not hide it.
    [[nodiscard]] std::optional<Validated> revalidation(const QUrl &url);
    // The server answered 304 to a request that sent `stored`'s ETag: its body is still
    // the answer, under the stored headers updated by `notModified`'s, fresh for as long
    // as those say. Returns those headers. An answer stored for the URL since, under
    // another ETag, stays.
    QNetworkCacheMetaData::RawHeaderList confirm(const QUrl &url, const Validated &stored,
                                                 const QNetworkCacheMetaData::RawHeaderList &notModified);

    // While one of these lives, the cache shows and hands out no entry of its URL; an
    // answer arriving for it is still kept. Holds of one URL nest. The service holds
    // a URL for as long as a request of it is with the server, so when its last hold
    // ends no download of ours still writes an answer of it.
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
    // Drops the answer stored for `url` when its body is `body` (as it came, still
    // encoded): one the service could not read, which must not be served again. A
    // newer answer stored since stays.
    void forget(const QUrl &url, const QByteArray &body);

    // Makes the later pages of the paged route `firstPage` asks for stale: the entries
    // whose URL differs from it only in a "page" query item above 1. None is served
    // again without the server's word; those without an ETag go.
    void expireLaterPages(const QUrl &firstPage);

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

    // The entry of `url` unless it is held back or stale (then it is dropped unless it
    // has an ETag).
    [[nodiscard]] Entry *freshEntry(const QUrl &url);
    void store(const QNetworkCacheMetaData &metaData, const QByteArray &body);
    // Drops the stored answer alone: an insertion Qt is writing for the URL goes on.
    void dropEntry(const QUrl &url);
    // Frees the insertions prepared for `url`, closing each first: Qt drops a device
    // that closes, so a download still writing one stops storing instead of writing
    // into freed memory.
    void cancelInsertions(const QUrl &url);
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

#include "esi/ESIServiceCache.h"

#include <QBuffer>
#include <QDateTime>
#include <QUrlQuery>

namespace esi {

namespace {

// Qt judges freshness a moment after we do; an entry this close to its expiry counts
// as stale already.
constexpr qint64 ExpiryMarginSeconds = 5;

// "Cache-Control: no-cache" allows a copy only with the server's consent each time,
// which a server error would turn into the copy instead of the error.
bool asksRevalidation(const QNetworkCacheMetaData &metaData)
{
    for (const auto &[name, value] : metaData.rawHeaders()) {
        if (name.compare("Cache-Control", Qt::CaseInsensitive) != 0)
            continue;
        for (const QByteArray &directive : value.split(',')) {
            const QByteArray token = directive.trimmed().toLower();
            if (token == "no-cache" || token.startsWith("no-cache="))
                return true;
        }
    }
    return false;
}

QUrl withoutPage(QUrl url)
{
    QUrlQuery query(url);
    query.removeAllQueryItems(QStringLiteral("page"));
    url.setQuery(query);
    return url;
}

} // namespace

MemoryNetworkCache::MemoryNetworkCache(qint64 maximumBytes, QObject *parent)
    : QAbstractNetworkCache(parent)
    , m_maximumBytes(maximumBytes)
{
}

MemoryNetworkCache::~MemoryNetworkCache()
{
    qDeleteAll(m_pending.keys());
}

MemoryNetworkCache::Entry *MemoryNetworkCache::freshEntry(const QUrl &url)
{
    if (m_heldBack.contains(url))
        return nullptr;
    const auto it = m_entries.find(url);
    if (it == m_entries.end())
        return nullptr;
    if (it->metaData.expirationDate() <= QDateTime::currentDateTimeUtc().addSecs(ExpiryMarginSeconds)) {
        remove(QUrl(url));
        return nullptr;
    }
    return &*it;
}

bool MemoryNetworkCache::holdsFresh(const QUrl &url)
{
    return freshEntry(url) != nullptr;
}

MemoryNetworkCache::HeldBack::HeldBack(MemoryNetworkCache *cache, QUrl url)
    : m_cache(cache)
    , m_url(std::move(url))
{
    ++m_cache->m_heldBack[m_url];
}

MemoryNetworkCache::HeldBack::~HeldBack()
{
    if (!m_cache)
        return;
    const auto it = m_cache->m_heldBack.find(m_url);
    if (it != m_cache->m_heldBack.end() && --*it <= 0)
        m_cache->m_heldBack.erase(it);
}

void MemoryNetworkCache::removeLaterPages(const QUrl &firstPage)
{
    const QUrl route = withoutPage(firstPage);
    QList<QUrl> later;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        if (QUrlQuery(it.key()).queryItemValue(QStringLiteral("page")).toLongLong() > 1 && withoutPage(it.key()) == route)
            later.append(it.key());
    }
    for (const QUrl &url : later)
        remove(url);
}

QNetworkCacheMetaData MemoryNetworkCache::metaData(const QUrl &url)
{
    const Entry *entry = freshEntry(url);
    return entry ? entry->metaData : QNetworkCacheMetaData();
}

void MemoryNetworkCache::updateMetaData(const QNetworkCacheMetaData &metaData)
{
    const auto it = m_entries.find(metaData.url());
    if (it != m_entries.end())
        it->metaData = metaData;
}

QIODevice *MemoryNetworkCache::data(const QUrl &url)
{
    Entry *entry = freshEntry(url);
    if (!entry)
        return nullptr;
    touch(*entry);
    // The caller owns the device.
    auto *buffer = new QBuffer;
    buffer->setData(entry->body);
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

bool MemoryNetworkCache::remove(const QUrl &url)
{
    // Qt also calls this to cancel an insertion it prepared for an aborted download.
    for (auto pending = m_pending.begin(); pending != m_pending.end();) {
        if (pending.value().url() == url) {
            delete pending.key();
            pending = m_pending.erase(pending);
        } else {
            ++pending;
        }
    }
    const auto it = m_entries.find(url);
    if (it == m_entries.end())
        return false;
    m_bytes -= it->body.size();
    m_recency.erase(it->recency);
    m_entries.erase(it);
    return true;
}

qint64 MemoryNetworkCache::cacheSize() const
{
    return m_bytes;
}

QIODevice *MemoryNetworkCache::prepare(const QNetworkCacheMetaData &metaData)
{
    // Qt clears saveToDisk for "Cache-Control: no-store"; such answers are not kept at all.
    if (!metaData.isValid() || !metaData.url().isValid() || !metaData.saveToDisk() || asksRevalidation(metaData))
        return nullptr;
    const QDateTime expires = metaData.expirationDate();
    if (!expires.isValid() || expires <= QDateTime::currentDateTimeUtc().addSecs(ExpiryMarginSeconds))
        return nullptr;
    auto *buffer = new QBuffer;
    buffer->open(QIODevice::ReadWrite);
    m_pending.insert(buffer, metaData);
    return buffer;
}

void MemoryNetworkCache::insert(QIODevice *device)
{
    const auto pending = m_pending.find(device);
    if (pending == m_pending.end())
        return;
    const QNetworkCacheMetaData metaData = *pending;
    m_pending.erase(pending);
    const QByteArray body = static_cast<QBuffer *>(device)->data();
    delete device;

    const QUrl url = metaData.url();
    remove(url); // nothing is pending for it any more, so only an older answer goes
    if (body.size() > m_maximumBytes)
        return;
    evictAbove(m_maximumBytes - body.size());
    m_recency.push_front(url);
    m_entries.insert(url, Entry{metaData, body, m_recency.begin()});
    m_bytes += body.size();
}

void MemoryNetworkCache::clear()
{
    m_entries.clear();
    m_recency.clear();
    m_bytes = 0;
}

void MemoryNetworkCache::touch(Entry &entry)
{
    m_recency.splice(m_recency.begin(), m_recency, entry.recency);
    entry.recency = m_recency.begin();
}

void MemoryNetworkCache::evictAbove(qint64 bytes)
{
    while (m_bytes > bytes && !m_recency.empty())
        remove(QUrl(m_recency.back()));
}

} // namespace esi

#include "esi/ESIServiceCache.h"

#include <algorithm>

#include <QBuffer>
#include <QDateTime>
#include <QLocale>
#include <QTimeZone>
#include <QUrlQuery>

#include "common/Dates.h"
#include "common/StrictNumber.h"

namespace esi {

namespace {

// Qt judges freshness a moment after we do; an entry this close to its expiry counts
// as stale already.
constexpr qint64 ExpiryMarginSeconds = 5;

bool sameName(const QByteArray &a, const QByteArray &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QByteArray headerOf(const QNetworkCacheMetaData::RawHeaderList &headers, const QByteArray &name)
{
    for (const auto &[key, value] : headers) {
        if (sameName(key, name))
            return value;
    }
    return {};
}

// The Cache-Control directives of all its headers, in lower case ("max-age=60").
QList<QByteArray> cacheDirectives(const QNetworkCacheMetaData::RawHeaderList &headers)
{
    QList<QByteArray> directives;
    for (const auto &[name, value] : headers) {
        if (!sameName(name, "Cache-Control"))
            continue;
        for (const QByteArray &directive : value.split(','))
            directives.append(directive.trimmed().toLower());
    }
    return directives;
}

// "Cache-Control: no-cache" allows a copy only with the server's consent each time,
// which a server error would turn into the copy instead of the error.
bool asksRevalidation(const QNetworkCacheMetaData &metaData)
{
    const auto directives = cacheDirectives(metaData.rawHeaders());
    return std::any_of(directives.begin(), directives.end(), [](const QByteArray &directive) {
        return directive == "no-cache" || directive.startsWith("no-cache=");
    });
}

bool isFresh(const QNetworkCacheMetaData &metaData)
{
    const QDateTime expires = metaData.expirationDate();
    return !asksRevalidation(metaData) && expires.isValid()
        && expires > QDateTime::currentDateTimeUtc().addSecs(ExpiryMarginSeconds);
}

QByteArray etagOf(const QNetworkCacheMetaData &metaData)
{
    return headerOf(metaData.rawHeaders(), "ETag");
}

// Fresh answers are served while fresh; others only serve a revalidation.
bool isWorthKeeping(const QNetworkCacheMetaData &metaData)
{
    // Qt clears saveToDisk for "Cache-Control: no-store"; such answers are not kept at all.
    return metaData.isValid() && metaData.url().isValid() && metaData.saveToDisk()
        && (isFresh(metaData) || !etagOf(metaData).isEmpty());
}

// An HTTP date in any of its three forms; anything else is no date.
QDateTime httpDate(const QByteArray &text)
{
    return common::parseHttpDate(text).value_or(QDateTime());
}

// As Qt reckons it for the answers it stores: now plus max-age, else the Expires date;
// none is no expiry (stale).
QDateTime expiryOf(const QNetworkCacheMetaData::RawHeaderList &headers)
{
    for (const QByteArray &directive : cacheDirectives(headers)) {
        if (!directive.startsWith("max-age="))
            continue;
        const auto seconds = common::parseStrictInt64(QByteArrayView(directive).sliced(8));
        return seconds ? QDateTime::currentDateTimeUtc().addSecs(*seconds) : QDateTime();
    }
    return httpDate(headerOf(headers, "Expires"));
}

// Qt reads an answer's Expires in the form servers send today only: one in the other
// two forms HTTP allows comes out wrong (a two-digit year read as of the 1900s), so the
// answer counted as stale. Without a max-age, which Qt reckons itself, the date is read
// here.
QNetworkCacheMetaData withExpiresRead(QNetworkCacheMetaData metaData)
{
    const QNetworkCacheMetaData::RawHeaderList headers = metaData.rawHeaders();
    const auto directives = cacheDirectives(headers);
    const bool maxAge = std::any_of(directives.begin(), directives.end(),
                                    [](const QByteArray &directive) { return directive.startsWith("max-age="); });
    const QByteArray expires = headerOf(headers, "Expires");
    if (!maxAge && !expires.isEmpty())
        metaData.setExpirationDate(httpDate(expires));
    return metaData;
}

// Headers of a 304 that describe that answer's own transfer, not the stored body, so
// they do not replace the stored ones.
bool describesTransfer(const QByteArray &name)
{
    for (const char *transfer : {"Connection", "Keep-Alive", "Transfer-Encoding", "Content-Length", "Content-Type",
                                 "Content-Encoding", "Content-Range", "Set-Cookie"}) {
        if (sameName(name, transfer))
            return true;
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
    for (QIODevice *device : m_pending.keys()) {
        device->close();
        delete device;
    }
}

MemoryNetworkCache::Entry *MemoryNetworkCache::freshEntry(const QUrl &url)
{
    if (m_heldBack.contains(url))
        return nullptr;
    const auto it = m_entries.find(url);
    if (it == m_entries.end())
        return nullptr;
    if (!isFresh(it->metaData)) {
        if (etagOf(it->metaData).isEmpty())
            dropEntry(url);
        return nullptr;
    }
    return &*it;
}

bool MemoryNetworkCache::holdsFresh(const QUrl &url)
{
    return freshEntry(url) != nullptr;
}

std::optional<MemoryNetworkCache::Validated> MemoryNetworkCache::revalidation(const QUrl &url)
{
    const auto it = m_entries.find(url);
    if (it == m_entries.end())
        return std::nullopt;
    const QByteArray etag = etagOf(it->metaData);
    if (etag.isEmpty())
        return std::nullopt;
    touch(*it);
    return Validated{etag, it->body, it->metaData};
}

QNetworkCacheMetaData::RawHeaderList MemoryNetworkCache::confirm(const QUrl &url, const Validated &stored,
                                                                 const QNetworkCacheMetaData::RawHeaderList &notModified)
{
    QNetworkCacheMetaData::RawHeaderList headers = stored.metaData.rawHeaders();
    QNetworkCacheMetaData::RawHeaderList updates;
    for (const auto &header : notModified) {
        if (!describesTransfer(header.first))
            updates.append(header);
    }
    headers.removeIf([&updates](const auto &header) {
        return std::any_of(updates.begin(), updates.end(), [&header](const auto &update) { return sameName(update.first, header.first); });
    });
    headers.append(updates);

    QNetworkCacheMetaData metaData = stored.metaData;
    metaData.setRawHeaders(headers);
    metaData.setExpirationDate(expiryOf(headers));
    metaData.setSaveToDisk(!cacheDirectives(headers).contains("no-store"));
    const auto current = m_entries.constFind(url);
    if (current == m_entries.cend() || etagOf(current->metaData) == stored.etag) {
        if (isWorthKeeping(metaData))
            store(metaData, stored.body);
        else
            dropEntry(url);
    }
    return headers;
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
    if (it != m_cache->m_heldBack.end() && --*it <= 0) {
        m_cache->m_heldBack.erase(it);
        // Every download of ours for the URL has ended, and one that was stored took its
        // insertion along. What is left belongs to downloads that failed, were aborted or
        // were cut short: Qt gives up only some of those (remove()), and one whose length
        // it was told it neither stores nor gives up.
        m_cache->cancelInsertions(m_url);
    }
}

void MemoryNetworkCache::forget(const QUrl &url, const QByteArray &body)
{
    const auto it = m_entries.constFind(url);
    if (it != m_entries.cend() && it->body == body)
        dropEntry(url);
}

void MemoryNetworkCache::expireLaterPages(const QUrl &firstPage)
{
    const QUrl route = withoutPage(firstPage);
    QList<QUrl> later;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        if (QUrlQuery(it.key()).queryItemValue(QStringLiteral("page")).toLongLong() > 1 && withoutPage(it.key()) == route)
            later.append(it.key());
    }
    for (const QUrl &url : later) {
        Entry &entry = m_entries[url];
        if (etagOf(entry.metaData).isEmpty())
            dropEntry(url);
        else
            entry.metaData.setExpirationDate(QDateTime());
    }
}

QNetworkCacheMetaData MemoryNetworkCache::metaData(const QUrl &url)
{
    const Entry *entry = freshEntry(url);
    return entry ? entry->metaData : QNetworkCacheMetaData();
}

void MemoryNetworkCache::updateMetaData(const QNetworkCacheMetaData &metaData)
{
    // A 304 to a request of ours is the service's to handle (confirm()).
    if (m_heldBack.contains(metaData.url()))
        return;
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
    // Qt also calls this to give up the insertion of a download of the URL that failed,
    // without saying which: another download of the URL may still be writing its own.
    // While the service holds the URL, the insertions wait for its last hold to end.
    // Without a hold nothing tells when the others end, so all of them go; closed
    // first, so one still being written only loses its copy.
    if (!m_heldBack.contains(url))
        cancelInsertions(url);
    const bool held = m_entries.contains(url);
    dropEntry(url);
    return held;
}

void MemoryNetworkCache::cancelInsertions(const QUrl &url)
{
    QList<QIODevice *> cancelled;
    for (auto pending = m_pending.begin(); pending != m_pending.end();) {
        if (pending.value().url() == url) {
            cancelled.append(pending.key());
            pending = m_pending.erase(pending);
        } else {
            ++pending;
        }
    }
    for (QIODevice *device : cancelled) {
        device->close();
        delete device;
    }
}

void MemoryNetworkCache::dropEntry(const QUrl &url)
{
    const auto it = m_entries.find(url);
    if (it == m_entries.end())
        return;
    m_bytes -= it->body.size();
    m_recency.erase(it->recency);
    m_entries.erase(it);
}

qint64 MemoryNetworkCache::cacheSize() const
{
    return m_bytes;
}

QIODevice *MemoryNetworkCache::prepare(const QNetworkCacheMetaData &answer)
{
    const QNetworkCacheMetaData metaData = withExpiresRead(answer);
    if (!isWorthKeeping(metaData))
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
    store(metaData, body);
}

void MemoryNetworkCache::store(const QNetworkCacheMetaData &metaData, const QByteArray &body)
{
    const QUrl url = metaData.url();
    dropEntry(url); // an older answer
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
        dropEntry(QUrl(m_recency.back()));
}

} // namespace esi

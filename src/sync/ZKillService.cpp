/*
 * Fetches one character's loss list or final-blow list from the killboard, page by page, as
 * entries with a killmail ID, a hex hash and an optional total value. fetchList builds each page
 * URL on the base origin, getPage downloads it under a size limit and status checks, and
 * decodePage parses the JSON array. Paging stops at the first page with fewer than PageSize
 * entries, with a pause between requests. The constructor checks the base URL once. Failures
 * surface as ZKillError, esi::TransportError or JSON errors.
 */
#include "sync/ZKillService.h"

#include <algorithm>

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopedPointer>

#include <QCoro/QCoroNetworkReply>

#include "common/HttpBody.h"
#include "common/StrictJson.h"
#include "esi/ESIError.h"
#include "esi/ESIService.h"
#include "esi/ESIServiceCache.h"
#include "platform/Hosts.h"

namespace syncing {

namespace {

// Real hashes are 40 digits; anything far longer is not one.
constexpr qsizetype MaxHashLength = 128;

} // namespace

// Accepts 1 to 128 hex digits in either case: "abc" passes, while "" and "xyz" fail.
bool isKillmailHash(const QString &hash)
{
    return !hash.isEmpty() && hash.size() <= MaxHashLength && std::all_of(hash.begin(), hash.end(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
    });
}

ZKillService::ZKillService(QObject *parent)
    : ZKillService(platform::hostBaseUrl(platform::Host::Killboard), parent)
{
}

ZKillService::ZKillService(QUrl baseUrl, QObject *parent)
    : QObject(parent)
    , m_baseUrl(std::move(baseUrl))
{
    // Each page URL is a copy of this base with only its path replaced, so a query or fragment
    // here would ride along on every request.
    if (!platform::isAcceptableServiceUrl(m_baseUrl) || m_baseUrl.hasQuery() || m_baseUrl.hasFragment())
        throw std::invalid_argument("Killboard base must be an https origin, or http to a loopback host");
    m_baseUrl.setPath(QString());
    m_network.setTransferTimeout(TimeoutMs);
    m_network.setCache(new esi::MemoryNetworkCache(MemoryCacheBytes, &m_network));
}

ZKillService::~ZKillService() = default;

std::vector<ZKillService::ZKillEntry> ZKillService::decodePage(const QByteArray &body, qsizetype *entryCount)
{
    namespace json = common::json;
    const json::Json page = json::parse(body);
    if (!page.is_array())
        throw json::JsonError("killboard page: expected an array");
    // Counts every array element before the hash filter, so the caller can still recognise a full
    // page when some entries are dropped.
    if (entryCount)
        *entryCount = static_cast<qsizetype>(page.size());
    std::vector<ZKillEntry> entries;
    entries.reserve(page.size());
    for (std::size_t i = 0; i < page.size(); ++i) {
        const std::string path = json::elementPath({}, i);
        const json::ObjectReader entry(page[i], path);
        ZKillEntry decoded;
        decoded.killmail_id = entry.requiredInt("killmail_id");
        const json::ObjectReader zkb(entry.requiredObject("zkb"), entry.pathOf("zkb"));
        decoded.zkb.hash = zkb.requiredString("hash");
        decoded.zkb.totalValue = zkb.optionalDouble("totalValue");
        // An entry whose hash fails the check is skipped without error, yet it stays in
        // entryCount.
        if (isKillmailHash(decoded.zkb.hash))
            entries.push_back(std::move(decoded));
    }
    return entries;
}

QCoro::Task<QByteArray> ZKillService::getPage(QUrl url, common::CancelToken cancel)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(TimeoutMs);
    // Each page is fetched afresh rather than answered from the memory cache set in the
    // constructor.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setHeader(QNetworkRequest::UserAgentHeader, esi::ESIService::userAgent());
    request.setRawHeader("Accept", "application/json");
    common::askForGzip(request);

    // The reply is deleted later through deleteLater when the frame ends, not at once.
    QScopedPointer<QNetworkReply, QScopedPointerDeleteLater> reply(m_network.get(request));
    QNetworkReply *raw = reply.get();
    cancel.abortOnCancel(raw);
    bool tooLarge = false;
    // The slot writes to this frame, so its connection lives no longer than the frame:
    // the reply, deleted only later, may still report progress after a frame destroyed
    // while it waited.
    const QObject frameScope;
    connect(raw, &QNetworkReply::downloadProgress, &frameScope, [raw, &tooLarge](qint64 received, qint64) {
        // Aborts as soon as the received bytes pass MaxBodyBytes. The flag stops a second abort
        // and tells the checks after the wait why the reply ended.
        if (received > MaxBodyBytes && !tooLarge) {
            tooLarge = true;
            raw->abort();
        }
    });
    co_await raw;
    // Runs before the reply's own error is read, so a reply aborted by cancellation reports as
    // cancelled rather than as a transport failure.
    cancel.throwIfCancelled();

    if (tooLarge)
        throw ZKillError("Killboard answer larger than " + std::to_string(MaxBodyBytes) + " bytes");
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status means no HTTP answer arrived: a network error becomes TransportError, anything
    // else ZKillError.
    if (!status.isValid()) {
        if (raw->error() != QNetworkReply::NoError)
            throw esi::TransportError(raw->error(), raw->errorString());
        throw ZKillError("Killboard answer without an HTTP status");
    }
    const int code = status.toInt();
    // The status is checked before the reply's error, so HTTP 404, for example, gives ZKillError
    // with its code.
    if (code < 200 || code > 299)
        throw ZKillError("badServerResponse (HTTP " + std::to_string(code) + ")");
    if (raw->error() != QNetworkReply::NoError)
        throw esi::TransportError(raw->error(), raw->errorString());
    std::optional<QByteArray> body = common::wholeBody(*raw);
    if (!body)
        throw esi::TransportError::cutShort();
    // The whole body is checked again, because the progress check only aborts while the download
    // runs.
    if (body->size() > MaxBodyBytes)
        throw ZKillError("Killboard answer larger than " + std::to_string(MaxBodyBytes) + " bytes");
    co_return std::move(*body);
}

QCoro::Task<std::vector<ZKillService::ZKillEntry>> ZKillService::fetchList(List list, qint64 characterID,
                                                                           QSet<qint64> knownIDs, common::CancelToken cancel)
{
    const QString path = list == List::Losses ? QStringLiteral("/api/losses/characterID/%1/").arg(characterID)
                                              : QStringLiteral("/api/characterID/%1/finalblow-only/").arg(characterID);
    std::vector<ZKillEntry> result;
    // The killboard repeats entries across pages when its list shifts between two
    // requests; each killmail is reported once.
    QSet<qint64> taken;
    for (int page = 1;; ++page) {
        cancel.throwIfCancelled();
        // Checked before fetching, so at most MaxPages pages are requested, and a list that fills
        // all of them throws instead of returning part of the list.
        if (page > MaxPages)
            throw ZKillError("Killboard list longer than " + std::to_string(MaxPages) + " pages");
        QUrl url = m_baseUrl;
        url.setPath(path + QStringLiteral("page/%1/").arg(page));
        auto fetching = getPage(url, cancel);
        const QByteArray body = co_await std::move(fetching);
        qsizetype count = 0;
        for (ZKillEntry &entry : decodePage(body, &count)) {
            // Known or repeated killmails are left out of the result but still count toward
            // filling the page.
            if (knownIDs.contains(entry.killmail_id) || taken.contains(entry.killmail_id))
                continue;
            taken.insert(entry.killmail_id);
            result.push_back(std::move(entry));
        }
        // The raw count decides: a page of PageSize entries that is entirely known still leads to
        // the next page.
        if (count < PageSize)
            co_return result;
        // The pause takes the same cancel token, and the next iteration checks it before
        // requesting again.
        auto pause = common::sleepFor(m_pagePause, cancel);
        co_await std::move(pause);
    }
}

} // namespace syncing

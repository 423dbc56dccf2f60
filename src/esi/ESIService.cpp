#include "esi/ESIService.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <QCoreApplication>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopedPointer>
#include <QStringDecoder>

#include <QCoro/QCoroNetworkReply>

#include "common/CancelToken.h"
#include "common/HttpBody.h"
#include "common/StrictJson.h"
#include "common/StrictNumber.h"
#include "esi/ESIError.h"
#include "esi/ESIServiceCache.h"
#include "platform/Hosts.h"

namespace esi {

namespace {

// The maker's contact address that the API asks every client to send.
constexpr const char *ContactAddress = "support@quillmere.app";

std::optional<qint64> strictHeaderInt(const QNetworkReply &reply, const char *name)
{
    if (!reply.hasRawHeader(name))
        return std::nullopt;
    return common::parseStrictInt64(QByteArrayView(reply.rawHeader(name)));
}

// Retry-After as seconds: unreadable = 60, negative = 0, and never beyond the longest
// rate-limit window, so no answer can block the application for longer than a real limit.
double retryAfterSeconds(const QNetworkReply &reply)
{
    std::optional<double> seconds;
    if (reply.hasRawHeader("Retry-After"))
        seconds = common::parseStrictDouble(QByteArrayView(reply.rawHeader("Retry-After")));
    if (!seconds || !std::isfinite(*seconds))
        return 60;
    return std::clamp(*seconds, 0.0, ESIError::MaxWaitSeconds);
}

QString utf8OrEmpty(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    return decoder.hasError() ? QString() : text;
}

// "[]" with any white space around or inside.
bool isEmptyList(const QByteArray &body)
{
    const QByteArray compact = body.simplified().replace(' ', QByteArray());
    return compact == "[]";
}

// Strict decimal "X-Pages" (`value`, absent when the header is), missing or unreadable = 1.
qint64 pagesOf(const std::optional<QByteArray> &value)
{
    const auto pages = value ? common::parseStrictInt64(QByteArrayView(*value)) : std::nullopt;
    return std::clamp<qint64>(pages.value_or(1), 1, ESIService::MaxPages);
}

// See ESIService::askPage.
bool storedPageCountStands(qint64 page, qint64 storedPages, std::optional<qint64> statedPages)
{
    return statedPages ? storedPages == *statedPages : storedPages > page;
}

bool isTransportFailure(QNetworkReply::NetworkError error)
{
    // Qt's codes below 200 are the connection and proxy layers; the ones above come
    // from an HTTP answer, whose status decides instead.
    return error != QNetworkReply::NoError && static_cast<int>(error) < 200;
}

} // namespace

QString ESIService::userAgent()
{
    static const QString agent = [] {
        QString version = QCoreApplication::applicationVersion();
        if (version.isEmpty())
            version = QStringLiteral("1.0");
        return QStringLiteral("Quillmere/%1 (%2)").arg(version, QLatin1String(ContactAddress));
    }();
    return agent;
}

ESIService::ESIService(QUrl baseUrl, const platform::Clock &clock, QObject *parent)
    : QObject(parent)
    , m_baseUrl(std::move(baseUrl))
    , m_throttle(clock)
    , m_cache(new MemoryNetworkCache(MemoryCacheBytes, this))
{
    if (!platform::isAcceptableServiceUrl(m_baseUrl) || !(m_baseUrl.path().isEmpty() || m_baseUrl.path() == QLatin1String("/"))
        || m_baseUrl.hasQuery() || m_baseUrl.hasFragment())
        throw std::invalid_argument("API base must be an https origin, or http to a loopback host");
    m_baseUrl.setPath(QString());
    m_network.setCache(m_cache); // the manager does not take ownership: we parent it
    m_network.setTransferTimeout(TimeoutMs);
    m_network.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

ESIService::ESIService(const platform::Clock &clock, QObject *parent)
    : ESIService(platform::hostBaseUrl(platform::Host::Api), clock, parent)
{
}

ESIService::~ESIService()
{
    close();
}

void ESIService::close()
{
    m_closed = true;
    common::abortReplies(m_network);
}

QNetworkRequest ESIService::networkRequest(const ESIRequest &request) const
{
    QNetworkRequest out(QUrl(m_baseUrl.toString() + request.path, QUrl::StrictMode));
    out.setTransferTimeout(TimeoutMs);
    out.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
    if (request.bearerToken)
        out.setRawHeader("Authorization", "Bearer " + request.bearerToken->toUtf8());
    if (request.compatibilityDate)
        out.setRawHeader("X-Compatibility-Date", CompatibilityDate);
    if (request.jsonIDs)
        out.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    common::askForGzip(out);
    return out;
}

bool isRefusedToken(int status, const QString &body)
{
    if (status != 401 && status != 403)
        return false;
    const QString text = body.toLower();
    return text.contains(QLatin1String("expired")) || text.contains(QLatin1String("invalid token"))
        || text.contains(QLatin1String("token is invalid")) || text.contains(QLatin1String("invalid_token"));
}

std::shared_ptr<const ESIService::BearerRenewal> ESIService::lendBearer(const QString &accessToken, BearerRenewal renew)
{
    // Tokens rotate every twenty minutes: drop the lenders of loads that have ended, so
    // the table holds no more than the loads running now.
    for (auto lent = m_lentBearers.begin(); lent != m_lentBearers.end();) {
        lent->removeIf([](const std::weak_ptr<const BearerRenewal> &held) { return held.expired(); });
        lent = lent->isEmpty() ? m_lentBearers.erase(lent) : std::next(lent);
    }
    auto renewal = std::make_shared<const BearerRenewal>(std::move(renew));
    m_lentBearers[accessToken].append(renewal);
    return renewal;
}

std::shared_ptr<const ESIService::BearerRenewal> ESIService::renewalFor(const QString &accessToken)
{
    const auto lent = m_lentBearers.find(accessToken);
    if (lent == m_lentBearers.end())
        return nullptr;
    // The newest lender wins: an older one may belong to a load of a character that
    // was removed and signed in again meanwhile.
    for (auto held = lent->crbegin(); held != lent->crend(); ++held)
        if (auto renewal = held->lock())
            return renewal;
    m_lentBearers.erase(lent);
    return nullptr;
}

QCoro::Task<ESIResponse> ESIService::perform(ESIRequest request)
{
    const std::shared_ptr<const BearerRenewal> renewal = request.bearerToken ? renewalFor(*request.bearerToken) : nullptr;
    if (!renewal) {
        auto sending = send(std::move(request));
        co_return co_await std::move(sending);
    }
    {
        auto renewing = (*renewal)(std::nullopt);
        request.bearerToken = co_await std::move(renewing);
    }
    std::exception_ptr refusal;
    try {
        auto sending = send(request);
        co_return co_await std::move(sending);
    } catch (const ESIError &error) {
        if (error.kind() != ESIError::Kind::Http || !isRefusedToken(error.status(), error.body()))
            throw;
        refusal = std::current_exception();
    }
    // Refused although it was valid by our clock: the server's clock runs ahead, or the
    // token was revoked there. One refresh and one more try.
    const QString refused = *request.bearerToken;
    auto renewing = (*renewal)(refused);
    request.bearerToken = co_await std::move(renewing);
    if (*request.bearerToken == refused)
        std::rethrow_exception(refusal);
    auto sending = send(std::move(request));
    co_return co_await std::move(sending);
}

QCoro::Task<ESIResponse> ESIService::send(ESIRequest request)
{
    if (m_closed)
        throw common::Cancelled();
    m_throttle.checkBlocked();

    QNetworkRequest networkRequest = this->networkRequest(request);
    const QUrl url = networkRequest.url();
    // Qt would answer a server error with a copy it holds of the URL (see
    // MemoryNetworkCache), so Qt is never left to choose: a fresh copy is read from the
    // cache alone, and anything else goes to the server while the cache shows no copy.
    // A stored answer with an ETag is asked about here, not by Qt: the server's 304
    // brings the copy back, and its error stays an error.
    const bool fromMemory = request.cacheOnly || (!request.live && !request.jsonIDs && m_cache->holdsFresh(url));
    std::optional<MemoryNetworkCache::HeldBack> heldBack;
    std::optional<MemoryNetworkCache::Validated> stored;
    if (fromMemory) {
        networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysCache);
    } else {
        heldBack.emplace(m_cache, url);
        if (!request.jsonIDs && !request.unconditional)
            stored = m_cache->revalidation(url);
        if (stored)
            networkRequest.setRawHeader("If-None-Match", stored->etag);
        if (request.live)
            networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    }
    QScopedPointer<QNetworkReply, QScopedPointerDeleteLater> reply;
    if (request.jsonIDs) {
        common::json::Json ids = common::json::Json::array();
        for (qint64 id : *request.jsonIDs)
            ids.push_back(id);
        reply.reset(m_network.post(networkRequest, common::json::encodeBytes(ids)));
    } else {
        reply.reset(m_network.get(networkRequest));
    }
    co_await reply.get();
    const bool fromCache = reply->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool();
    if (fromMemory && !fromCache) {
        if (request.cacheOnly)
            co_return ESIResponse{}; // not in the cache, and nothing went to the server
        // The copy left the cache before Qt read it: the server answers after all.
        // Not held through the second request, which may outlive the manager.
        reply.reset();
        request.live = true;
        auto sending = send(std::move(request));
        co_return co_await std::move(sending);
    }
    if (!fromMemory && fromCache)
        throw ESIError::badResponse(); // a copy in place of the server's answer

    // Read the status first: Qt also flags every 4xx/5xx answer as an error.
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    if (!statusAttribute.isValid() || isTransportFailure(error)) {
        if (error != QNetworkReply::NoError)
            throw TransportError(error, reply->errorString());
        throw ESIError::badResponse();
    }
    const int status = statusAttribute.toInt();

    if (status == 420 || status == 429) {
        const double wait = retryAfterSeconds(*reply);
        m_throttle.block(wait);
        throw ESIError::rateLimited(wait);
    }

    std::optional<QString> rateLimitLimit;
    if (reply->hasRawHeader("X-Ratelimit-Limit"))
        rateLimitLimit = QString::fromUtf8(reply->rawHeader("X-Ratelimit-Limit"));
    m_throttle.update(strictHeaderInt(*reply, "X-ESI-Error-Limit-Remain"), strictHeaderInt(*reply, "X-ESI-Error-Limit-Reset"),
                      strictHeaderInt(*reply, "X-Ratelimit-Remaining"), rateLimitLimit);

    ESIResponse response;
    if (status == 304 && stored) {
        std::optional<QByteArray> body = common::wholeBody(stored->body, stored->metaData.rawHeaders());
        if (!body) {
            m_cache->forget(url, stored->body);
            throw TransportError::cutShort();
        }
        response.status = stored->metaData.attributes().value(QNetworkRequest::HttpStatusCodeAttribute, 200).toInt();
        response.body = std::move(*body);
        response.received = stored->body;
        response.revalidated = true;
        response.url = url;
        for (const auto &[name, value] : m_cache->confirm(url, *stored, reply->rawHeaderPairs()))
            response.headers.insert(name.toLower(), value);
        co_return response;
    }
    const QByteArray received = reply->readAll();
    std::optional<QByteArray> body = common::wholeBody(received, reply->rawHeaderPairs());
    if (!body) {
        // Qt stored it as whole: the next call would be answered with it.
        m_cache->forget(url, received);
        throw TransportError::cutShort();
    }
    if (status < 200 || status > 299)
        throw ESIError::http(status, utf8OrEmpty(*body));

    response.status = status;
    response.body = std::move(*body);
    response.received = received;
    response.fromCache = fromCache;
    response.url = url;
    for (const auto &[name, value] : reply->rawHeaderPairs())
        response.headers.insert(name.toLower(), value);
    co_return response;
}

void ESIService::forgetAnswer(const ESIResponse &response)
{
    m_cache->forget(response.url, response.received);
}

qint64 pageCount(const ESIResponse &response)
{
    return pagesOf(response.headers.contains("x-pages") ? std::optional(response.header("X-Pages")) : std::nullopt);
}

QCoro::Task<> ESIService::forEachPage(std::function<ESIRequest(qint64 page)> build, TakePage take)
{
    return forEachPage(std::move(build), TakeCountedPage([take = std::move(take)](qint64 page, qint64, const QByteArray &body) {
                           return take(page, body);
                       }));
}

QCoro::Task<ESIResponse> ESIService::askPage(ESIRequest request, qint64 page, std::optional<qint64> statedPages)
{
    if (!request.cacheOnly) {
        // Judged on the stored answer before asking: a single-page list, the commonest,
        // would otherwise cost a 304 and then the whole page.
        if (const auto stored = m_cache->revalidation(networkRequest(request).url())) {
            std::optional<QByteArray> pages;
            for (const auto &[name, value] : stored->metaData.rawHeaders()) {
                if (name.compare("X-Pages", Qt::CaseInsensitive) == 0)
                    pages = value;
            }
            request.unconditional = !storedPageCountStands(page, pagesOf(pages), statedPages);
        }
    }
    auto asking = perform(request);
    ESIResponse response = co_await std::move(asking);
    // The answer stored for the page may have changed while the request was out.
    if (response.revalidated && !storedPageCountStands(page, pageCount(response), statedPages)) {
        request.live = true; // a 304 may have made the stored answer fresh
        request.unconditional = true;
        auto again = perform(std::move(request));
        response = co_await std::move(again);
    }
    co_return response;
}

QCoro::Task<> ESIService::forEachPage(std::function<ESIRequest(qint64 page)> build, TakeCountedPage take)
{
    // Cached pages of an earlier walk that was cut short would otherwise join live ones
    // into one list taken at two moments. After a cached page 1 the cache alone is asked
    // for the next page; a miss starts over live from page 1 before anything else is sent.
    // A walk goes live once at most and stays live, so whatever the server answers, it
    // ends: a failing page fails the call. The server's page 1, new or revalidated, makes
    // the cached later pages of the route stale, as an older moment left them: no walk,
    // this one or a later one served from the cache, can join them to it, and a live walk
    // asks the server about them.
    //
    // A live walk's page count is the one the server states in its whole answers; the
    // count stored with a page it confirms (304) stands in only as askPage allows. A page
    // that such stored counts promised and the server no longer has (404) ends the list
    // before it, every page up to there having been confirmed just now: the walk starts
    // over once with that count, so the pages it stores carry the count of now and the
    // next walk is not sent past the end again.
    bool live = false;
    std::optional<qint64> statedPages;
    for (qint64 page = 1;; ++page) {
        ESIRequest request = build(page);
        request.live = live;
        request.cacheOnly = page > 1 && !live;
        const QUrl url = page == 1 ? networkRequest(request).url() : QUrl();
        const bool countFromStore = live && page > 1 && !statedPages;
        std::optional<ESIResponse> answer;
        try {
            // Named first: GCC 12 can destroy temporaries of a co_await expression twice.
            auto asking = askPage(std::move(request), page, statedPages);
            answer = co_await std::move(asking);
        } catch (const ESIError &error) {
            if (!countFromStore || error.kind() != ESIError::Kind::Http || error.status() != 404)
                throw;
        }
        if (!answer) {
            statedPages = page - 1;
            page = 0;
            continue;
        }
        const ESIResponse &response = *answer;
        if (page == 1 && !response.fromCache)
            m_cache->expireLaterPages(url);
        if (!live && !response.fromCache) {
            live = true;
            if (page > 1) {
                page = 0;
                continue;
            }
        }
        // A server announcing far more pages than it has sends empty ones: each would
        // cost a request of the error and rate budgets for nothing.
        if (page > 1 && isEmptyList(response.body))
            co_return;
        if (!response.fromCache && !response.revalidated)
            statedPages = pageCount(response);
        const qint64 pages = statedPages.value_or(pageCount(response));
        if (!decoded(response, [&](const QByteArray &body) { return take(page, pages, body); }))
            co_return;
        if (page + 1 > pages)
            co_return;
    }
}

} // namespace esi

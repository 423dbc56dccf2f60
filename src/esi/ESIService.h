#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include "esi/ESIThrottle.h"

class QNetworkReply;

namespace platform {
class Clock;
} // namespace platform

namespace esi {

class MemoryNetworkCache;

// One request to the API, before it is sent. The path starts with "/" and carries
// its query, e.g. "/latest/characters/1/assets/?page=2".
struct ESIRequest
{
    QString path;
    std::optional<QString> bearerToken;   // sent as "Authorization: Bearer ..."
    bool compatibilityDate = false;       // the wallet and mining routes
    std::optional<QList<qint64>> jsonIDs; // POSTed as a JSON array, e.g. [7,42]

    [[nodiscard]] static ESIRequest get(QString path) { return ESIRequest{std::move(path), std::nullopt, false, std::nullopt}; }
    [[nodiscard]] static ESIRequest post(QString path, QList<qint64> ids) { return ESIRequest{std::move(path), std::nullopt, false, std::move(ids)}; }
    ESIRequest &bearer(QString token)
    {
        bearerToken = std::move(token);
        return *this;
    }
    ESIRequest &withCompatibilityDate()
    {
        compatibilityDate = true;
        return *this;
    }
};

// What the performer hands back for a status 200..299.
struct ESIResponse
{
    int status = 0;
    QByteArray body;
    QHash<QByteArray, QByteArray> headers; // names in lower case

    [[nodiscard]] QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
};

// The application's client of the game's HTTP API: one network session with a small
// in-memory cache and the request throttle, shared by all API traffic. Every
// operation builds its request, sends it through perform() and decodes the body
// with the strict wire records; paged routes go page by page. Failures are thrown:
// ESIError, TransportError, or common::json::JsonError for a body that does not
// decode. Nothing is retried. Main thread only; the service must outlive its calls.
class ESIService final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ESIService)

public:
    static constexpr const char *CompatibilityDate = "2025-12-16";
    static constexpr qint64 MemoryCacheBytes = 32 * 1024 * 1024;
    static constexpr int TimeoutMs = 60000;
    // A server that claims more pages than this is not believed (the largest real
    // corporations stay far below it).
    static constexpr qint64 MaxPages = 10000;

    // "Quillmere/<version> (<contact>)", built once.
    [[nodiscard]] static QString userAgent();

    // The API host of the settings (platform::Host::Api).
    explicit ESIService(const platform::Clock &clock, QObject *parent = nullptr);
    // An explicit origin, e.g. the fake services. Throws std::invalid_argument unless it
    // is https, or http to a loopback host.
    ESIService(QUrl baseUrl, const platform::Clock &clock, QObject *parent = nullptr);
    ~ESIService() override;

    [[nodiscard]] const QUrl &baseUrl() const { return m_baseUrl; }
    [[nodiscard]] ESIThrottle &throttle() { return m_throttle; }
    [[nodiscard]] QNetworkAccessManager &network() { return m_network; }

    // Consults the throttle, sends, maps the status and feeds the rate-limit headers
    // back to the throttle (except on 420/429).
    QCoro::Task<ESIResponse> perform(ESIRequest request);

    // Requests page 1, 2, ... while the page number does not exceed the "X-Pages" of
    // the answer just received (missing or unreadable = 1, at most MaxPages). `take`
    // decodes a page and returns false to stop early. Strictly one page at a time.
    QCoro::Task<> forEachPage(std::function<ESIRequest(qint64 page)> build, std::function<bool(const QByteArray &body)> take);

private:
    [[nodiscard]] QNetworkRequest networkRequest(const ESIRequest &request) const;

    QUrl m_baseUrl;
    ESIThrottle m_throttle;
    QNetworkAccessManager m_network;
    MemoryNetworkCache *m_cache;
    QSet<QNetworkReply *> m_inFlight;
};

// The number of pages an answer announces: strict decimal "X-Pages", missing or
// unreadable = 1, held within 1..ESIService::MaxPages.
[[nodiscard]] qint64 pageCount(const ESIResponse &response);

} // namespace esi

/*
 * Signs a character in through the system browser using PKCE and a state value, exchanges the
 * returned code for tokens, and refreshes tokens that are close to expiry. The endpoints are
 * derived on each call from the login host and client identifier in the settings, and the host is
 * checked before any request is made. Refreshes for the same character and refresh token share one
 * Flight: the first caller posts the request, and later callers wait for its finished signal and
 * take its result. requestToken is the single path for both form posts, and it sorts answers into
 * network failures and refusals. close aborts replies in flight and makes later token requests
 * throw Cancelled.
 */
#include "esi/EVESSOService.h"

#include <exception>

#include <QHostAddress>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QUrlQuery>

#include <qcoronetwork.h>
#include <qcorosignal.h>

#include "common/CancelToken.h"
#include "common/HttpBody.h"
#include "esi/ESIError.h"
#include "esi/JwtClaims.h"
#include "esi/Pkce.h"
#include "esi/SSOError.h"
#include "platform/BrowserSignIn.h"
#include "platform/Clock.h"
#include "platform/Hosts.h"
#include "platform/Settings.h"

namespace esi {

namespace {

// Applied both to the network manager and to each request.
constexpr int TokenRequestTimeoutMs = 60000;
// A token this close to its end is refreshed before use, so it cannot lapse mid-load.
constexpr qint64 ExpiryMarginSeconds = 60;

// "localhost" is recognised by name; any other host must be a literal loopback address, and names
// are not resolved.
bool isLoopbackHost(const QString &host)
{
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Error bodies that are not valid UTF-8 are reported as "unknown" instead of as mis-decoded text.
QString utf8OrUnknown(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(bytes);
    return decoder.hasError() ? QStringLiteral("unknown") : text;
}

// Used as the deleter of the reply's unique_ptr in requestToken. It releases the reply through
// deleteLater on every exit, thrown errors included.
struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

} // namespace

// One refresh on its way, shared by every caller that asks for the same character
// meanwhile. Held by shared pointers so it outlives the queued signal that wakes them.
class EVESSOService::Flight final : public QObject
{
    Q_OBJECT

public:
    // Set only when the refresh succeeds.
    std::optional<EVEToken> token;
    // Set only when the refresh fails; exactly one of token and error is set once done is true.
    std::exception_ptr error;
    // Set before finished is emitted, so a caller that finds the flight after the signal does not
    // wait for a signal that will not come again.
    bool done = false;

signals:
    void finished();
};

std::optional<SSOEndpoints> ssoEndpoints(const QString &hostSetting, const QString &clientID)
{
    const QString host = hostSetting.trimmed();
    if (host.isEmpty() || clientID.trimmed().isEmpty())
        return std::nullopt;
    QUrl base(host.contains(QStringLiteral("://")) ? host : QStringLiteral("https://") + host, QUrl::StrictMode);
    if (!base.isValid() || base.host().isEmpty() || !base.userInfo().isEmpty() || base.hasQuery()
        || base.hasFragment() || !(base.path().isEmpty() || base.path() == QStringLiteral("/")))
        return std::nullopt;
    const QString scheme = base.scheme().toLower();
    if (scheme != QStringLiteral("https") && !(scheme == QStringLiteral("http") && isLoopbackHost(base.host())))
        return std::nullopt;

    SSOEndpoints endpoints;
    endpoints.clientID = clientID.trimmed();
    endpoints.authorize = base;
    endpoints.authorize.setPath(QStringLiteral("/v2/oauth/authorize"));
    endpoints.token = base;
    endpoints.token.setPath(QStringLiteral("/v2/oauth/token"));
    return endpoints;
}

// Reads the settings on every call, so a changed host or client identifier takes effect on the
// next sign-in or refresh.
std::optional<SSOEndpoints> ssoEndpointsFromSettings()
{
    const platform::Settings settings;
    return ssoEndpoints(settings.text(platform::hostSettingKey(platform::Host::Login), platform::defaultHost(platform::Host::Login)),
                        settings.text(QStringLiteral("ssoClientID"), QString()));
}

namespace {

// The endpoints, or the error that says why there are none.
SSOEndpoints requireSSOEndpoints()
{
    // When the endpoints cannot be built, an empty client identifier is reported first; only with
    // a client identifier present is the host blamed.
    if (auto endpoints = ssoEndpointsFromSettings())
        return *endpoints;
    const platform::Settings settings;
    // The application ships without a client identifier: a fresh install ends here.
    if (settings.text(QStringLiteral("ssoClientID"), QString()).trimmed().isEmpty())
        throw SSOError::missingClientID(settings.fileName());
    throw SSOError::invalidURL();
}

} // namespace

const QString EVESSOService::RedirectURI = QStringLiteral("eveauth-quillmere://quillmere");

const QString &EVESSOService::characterScopes()
{
    // Built once on first use and joined with single spaces.
    static const QString scopes = QStringList{
        QStringLiteral("publicData"),
        QStringLiteral("esi-skills.read_skills.v1"),
        QStringLiteral("esi-skills.read_skillqueue.v1"),
        QStringLiteral("esi-wallet.read_character_wallet.v1"),
        QStringLiteral("esi-location.read_location.v1"),
        QStringLiteral("esi-location.read_ship_type.v1"),
        QStringLiteral("esi-clones.read_clones.v1"),
        QStringLiteral("esi-clones.read_implants.v1"),
        QStringLiteral("esi-universe.read_structures.v1"),
        QStringLiteral("esi-assets.read_assets.v1"),
        QStringLiteral("esi-contracts.read_character_contracts.v1"),
        QStringLiteral("esi-industry.read_character_mining.v1"),
        QStringLiteral("esi-markets.read_character_orders.v1"),
        QStringLiteral("esi-characters.read_loyalty.v1"),
        QStringLiteral("esi-characters.read_fatigue.v1"),
        QStringLiteral("esi-fittings.read_fittings.v1"),
        QStringLiteral("esi-industry.read_character_jobs.v1"),
        QStringLiteral("esi-killmails.read_killmails.v1"),
        QStringLiteral("esi-planets.manage_planets.v1"),
    }.join(u' ');
    return scopes;
}

const QStringList &EVESSOService::corporationScopes()
{
    static const QStringList scopes{
        QStringLiteral("esi-characters.read_corporation_roles.v1"),
        QStringLiteral("esi-wallet.read_corporation_wallets.v1"),
        QStringLiteral("esi-assets.read_corporation_assets.v1"),
        QStringLiteral("esi-industry.read_corporation_jobs.v1"),
        QStringLiteral("esi-markets.read_corporation_orders.v1"),
        QStringLiteral("esi-contracts.read_corporation_contracts.v1"),
        QStringLiteral("esi-corporations.read_divisions.v1"),
        QStringLiteral("esi-corporations.read_blueprints.v1"),
    };
    return scopes;
}

EVESSOService::EVESSOService(platform::BrowserSignIn &browser, const platform::Clock &clock, QObject *parent)
    : QObject(parent)
    , m_browser(browser)
    , m_clock(clock)
{
    m_network.setTransferTimeout(TokenRequestTimeoutMs);
}

EVESSOService::~EVESSOService() = default;

void EVESSOService::close()
{
    m_closed = true;
    common::abortReplies(m_network);
}

QString EVESSOService::scopeText(bool includeCorpScopes)
{
    if (!includeCorpScopes)
        return characterScopes();
    // The corporation scopes are appended after the character scopes.
    return (characterScopes().split(u' ') + corporationScopes()).join(u' ');
}

// The redirect URI sent here must match the one in codeExchangeBody. The state is sent back
// unchanged in the callback, where authorizationCode compares it.
QUrl EVESSOService::authorizationUrl(const SSOEndpoints &endpoints, const QString &scopes, const QString &challenge,
                                     const QString &state)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    query.addQueryItem(QStringLiteral("client_id"), endpoints.clientID);
    query.addQueryItem(QStringLiteral("redirect_uri"), RedirectURI);
    query.addQueryItem(QStringLiteral("scope"), scopes);
    query.addQueryItem(QStringLiteral("code_challenge"), challenge);
    query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    query.addQueryItem(QStringLiteral("state"), state);
    QUrl url = endpoints.authorize;
    url.setQuery(query);
    return url;
}

// The code is checked before the state, so a callback with neither reports a missing code. A
// callback without a state item fails even before its value is compared.
QString EVESSOService::authorizationCode(const QUrl &callback, const QString &expectedState)
{
    const QUrlQuery query(callback);
    const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    if (code.isEmpty())
        throw SSOError::noAuthorizationCode();
    if (!query.hasQueryItem(QStringLiteral("state"))
        || query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) != expectedState)
        throw SSOError::stateMismatch();
    return code;
}

// A form-encoded body. Every value is percent-encoded, so characters such as "&" or "=" cannot
// split a field.
QByteArray EVESSOService::codeExchangeBody(const QString &code, const QString &clientID, const QString &verifier)
{
    return QByteArrayLiteral("grant_type=authorization_code") + "&code=" + QUrl::toPercentEncoding(code)
        + "&client_id=" + QUrl::toPercentEncoding(clientID) + "&code_verifier=" + QUrl::toPercentEncoding(verifier)
        + "&redirect_uri=" + QUrl::toPercentEncoding(RedirectURI);
}

QByteArray EVESSOService::refreshBody(const QString &refreshToken, const QString &clientID)
{
    return QByteArrayLiteral("grant_type=refresh_token") + "&refresh_token=" + QUrl::toPercentEncoding(refreshToken)
        + "&client_id=" + QUrl::toPercentEncoding(clientID);
}

// Identity comes from the access token's claims, or else from the previous token. A reply without
// a refresh token keeps the previous one. Scopes are taken from the first non-empty source:
// claims, then the reply's scope text, then the previous token, then the default character scopes.
// Example: expires_in 1199 gives now + 1199 s.
EVEToken EVESSOService::makeToken(const TokenResponse &reply, const std::optional<EVEToken> &previous,
                                  const QDateTime &now)
{
    const auto claims = decodeJWTClaims(reply.access_token);
    EVEToken token;
    if (claims) {
        token.characterID = claims->characterID;
        token.characterName = claims->name;
    } else if (previous) {
        token.characterID = previous->characterID;
        token.characterName = previous->characterName;
    }
    token.accessToken = reply.access_token;
    token.refreshToken = reply.refresh_token ? *reply.refresh_token : previous ? previous->refreshToken : QString();
    token.expiresAt = now.addSecs(reply.expires_in);

    const QStringList replyScopes = reply.scope ? reply.scope->split(u' ', Qt::SkipEmptyParts) : QStringList();
    if (claims && !claims->scopes.isEmpty())
        token.scopes = claims->scopes;
    else if (!replyScopes.isEmpty())
        token.scopes = replyScopes;
    else if (previous)
        token.scopes = previous->scopes;
    else
        token.scopes = characterScopes().split(u' ');
    return token;
}

QCoro::Task<EVEToken> EVESSOService::authenticate(bool includeCorpScopes)
{
    // Settings are checked before the browser opens, so a missing client identifier fails without
    // a sign-in page.
    const SSOEndpoints endpoints = requireSSOEndpoints();
    const PkcePair pkce = makePKCE();
    const QString state = makeState();
    const QUrl url = authorizationUrl(endpoints, scopeText(includeCorpScopes), pkce.challenge, state);
    if (!url.isValid())
        throw SSOError::invalidURL();

    auto waiting = m_browser.waitForCallback(url, state);
    const auto result = co_await std::move(waiting);
    // A timeout is reported the same way as a cancellation.
    switch (result.outcome) {
    case platform::BrowserSignIn::Outcome::Cancelled:
    case platform::BrowserSignIn::Outcome::TimedOut:
        throw SSOError::userCancelled();
    case platform::BrowserSignIn::Outcome::OpenFailed:
        throw SSOPlatformError::browserUnavailable();
    case platform::BrowserSignIn::Outcome::Callback:
        break;
    }
    // Throws when the code is missing or the state differs, so no exchange is attempted.
    const QString code = authorizationCode(result.callback, state);
    auto exchanging = exchangeCode(code, pkce.verifier);
    co_return co_await std::move(exchanging);
}

QCoro::Task<EVEToken> EVESSOService::exchangeCode(QString code, QString verifier)
{
    const SSOEndpoints endpoints = requireSSOEndpoints();
    auto requesting = requestToken(endpoints.token, codeExchangeBody(code, endpoints.clientID, verifier));
    const TokenResponse reply = co_await std::move(requesting);
    // Without a character in its claims a new sign-in would be stored as character 0.
    const auto claims = decodeJWTClaims(reply.access_token);
    // A character ID of zero or below counts as no character.
    if (!claims || claims->characterID <= 0)
        throw SSOError::tokenExchangeFailed(QStringLiteral("the access token does not name a character."));
    co_return makeToken(reply, std::nullopt, m_clock.now());
}

QCoro::Task<EVEToken> EVESSOService::validToken(EVEToken token)
{
    // Example: with 90 s left the token is returned as it is (90 > 60); with 30 s left it is
    // refreshed.
    if (token.expiresAt > m_clock.now().addSecs(ExpiryMarginSeconds))
        co_return token;
    auto refreshing = refresh(std::move(token));
    co_return co_await std::move(refreshing);
}

QCoro::Task<EVEToken> EVESSOService::refresh(EVEToken token)
{
    // Keyed by both character and refresh token, so a token holding a different refresh token
    // starts its own flight.
    const std::pair<qint64, QString> key(token.characterID, token.refreshToken);
    if (const auto running = m_refreshes.value(key)) {
        if (!running->done)
            co_await qCoro(running.get(), &Flight::finished);
        if (running->error)
            std::rethrow_exception(running->error);
        // A copy: QCoro moves out of an lvalue handed to co_return, which would
        // leave the other waiters of this refresh an empty token.
        co_return EVEToken(*running->token);
    }

    // Inserted before the first await, so any caller arriving while the request runs finds this
    // flight and joins it.
    const auto flight = std::make_shared<Flight>();
    m_refreshes.insert(key, flight);
    try {
        const SSOEndpoints endpoints = requireSSOEndpoints();
        auto requesting = requestToken(endpoints.token, refreshBody(token.refreshToken, endpoints.clientID));
        const TokenResponse reply = co_await std::move(requesting);
        flight->token = makeToken(reply, token, m_clock.now());
    } catch (const SSOError &error) {
        // Sign-in errors are tagged with the refresh token being renewed; any other exception is
        // passed on as it is.
        flight->error = std::make_exception_ptr(error.inRenewalOf(token.refreshToken));
    } catch (...) {
        flight->error = std::current_exception();
    }
    // Removed before waking the waiters, so a call after this point starts a new refresh. The
    // shared pointers keep the flight alive for the waiters.
    m_refreshes.remove(key);
    flight->done = true;
    emit flight->finished();
    if (flight->error)
        std::rethrow_exception(flight->error);
    co_return EVEToken(*flight->token);
}

QCoro::Task<TokenResponse> EVESSOService::requestToken(QUrl url, QByteArray body)
{
    // After close, no new token request is posted.
    if (m_closed)
        throw common::Cancelled();
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setTransferTimeout(TokenRequestTimeoutMs);
    common::askForGzip(request);
    // Owns the reply from the moment it is posted, so it is released on every path below.
    const std::unique_ptr<QNetworkReply, DeleteLater> reply(m_network.post(request, body));
    co_await reply.get();

    // Qt also flags 4xx/5xx as errors, so the status decides first.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No HTTP status together with an error means the server was never heard from, for example
    // when the connection is refused or times out.
    if (!status.isValid() && reply->error() != QNetworkReply::NoError)
        throw SSOPlatformError::network(reply->errorString());
    // An answer cut short, a refusal too, fails as the connection does: the sign-in stays.
    const std::optional<QByteArray> answer = common::wholeBody(*reply);
    if (!answer)
        throw SSOPlatformError::network(TransportError::cutShort().text());
    // Any status other than 200, other 2xx codes included, is a refused exchange, and the answer's
    // text is attached.
    if (!status.isValid() || status.toInt() != 200)
        throw SSOError::tokenExchangeFailed(utf8OrUnknown(*answer));
    co_return decodeTokenResponse(*answer);
}

} // namespace esi

#include "EVESSOService.moc"

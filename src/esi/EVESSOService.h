#pragma once

#include <memory>
#include <optional>
#include <utility>

#include <QHash>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <qcorotask.h>

#include "esi/EVEToken.h"

namespace platform {
class BrowserSignIn;
class Clock;
} // namespace platform

namespace esi {

// Where the sign-in goes, read from the login host setting (default
// "login.eveonline.com"; "http://127.0.0.1:<port>" style values for local test
// services) and "ssoClientID" (no default: the application's registration).
struct SSOEndpoints
{
    QUrl authorize;
    QUrl token;
    QString clientID;
};

// Nothing when the host is unusable (plain http to anything but a loopback
// address, a path, credentials) or no client identifier is set.
[[nodiscard]] std::optional<SSOEndpoints> ssoEndpoints(const QString &hostSetting, const QString &clientID);
[[nodiscard]] std::optional<SSOEndpoints> ssoEndpointsFromSettings();

// Sign-in through the game's single sign-on in the user's browser (authorization
// code with PKCE), and refresh of expiring tokens. Token requests go through this
// service's own network manager: no API user agent, no API throttle.
class EVESSOService final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EVESSOService)

public:
    static const QString RedirectURI;
    // The 19 character scopes, joined by single blanks.
    [[nodiscard]] static const QString &characterScopes();
    [[nodiscard]] static const QStringList &corporationScopes();

    EVESSOService(platform::BrowserSignIn &browser, const platform::Clock &clock, QObject *parent = nullptr);
    ~EVESSOService() override;

    // For the owner's teardown: ends the token requests in flight, each failing before
    // this returns, so what awaits them resumes while the owner still lives; later
    // requests fail at once with common::Cancelled.
    void close();

    // Throws SSOError (userCancelled when the user cancels or the wait times out),
    // SSONetworkError, or common::json::JsonError for an unreadable token reply.
    [[nodiscard]] QCoro::Task<EVEToken> authenticate(bool includeCorpScopes);

    // The token itself while it stays valid for more than another minute, else a
    // refreshed one (which the caller saves).
    [[nodiscard]] QCoro::Task<EVEToken> validToken(EVEToken token);
    // One refresh per character at a time: callers that ask while one is on the way
    // get its outcome, because the login host rotates refresh tokens and a second
    // request with the same one would be refused as invalid_grant.
    [[nodiscard]] QCoro::Task<EVEToken> refresh(EVEToken token);
    [[nodiscard]] QCoro::Task<EVEToken> exchangeCode(QString code, QString verifier);

    // The pieces of a sign-in, separate so they can be checked on their own.
    [[nodiscard]] static QString scopeText(bool includeCorpScopes);
    [[nodiscard]] static QUrl authorizationUrl(const SSOEndpoints &endpoints, const QString &scopes,
                                               const QString &challenge, const QString &state);
    // The code of a callback address; throws noAuthorizationCode, then stateMismatch.
    [[nodiscard]] static QString authorizationCode(const QUrl &callback, const QString &expectedState);
    // Form bodies with every value percent-encoded (a "+" would otherwise read as a blank).
    [[nodiscard]] static QByteArray codeExchangeBody(const QString &code, const QString &clientID,
                                                     const QString &verifier);
    [[nodiscard]] static QByteArray refreshBody(const QString &refreshToken, const QString &clientID);
    [[nodiscard]] static EVEToken makeToken(const TokenResponse &reply, const std::optional<EVEToken> &previous,
                                            const QDateTime &now);

private:
    class Flight;

    QCoro::Task<TokenResponse> requestToken(QUrl url, QByteArray body);

    platform::BrowserSignIn &m_browser;
    const platform::Clock &m_clock;
    QNetworkAccessManager m_network;
    // By character and refresh token: callers holding the same sign-in share a renewal,
    // while a sign-in made again meanwhile renews on its own.
    QHash<std::pair<qint64, QString>, std::shared_ptr<Flight>> m_refreshes;
    bool m_closed = false;
};

} // namespace esi

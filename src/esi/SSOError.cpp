/*
 * Builds the texts of the two sign-in error types. SSOError holds a kind, a payload, an optional
 * remedy and the refresh token of a failed renewal. descriptionOf gives the sentence for the user
 * and diagnosticWith the kind's name, each fed either the whole payload or its bodyExcerpt.
 * SSOPlatformError carries only one description, used both for what() and for its diagnostic.
 */
#include "esi/SSOError.h"

#include "esi/ESIError.h"

namespace esi {

namespace {

// Only TokenExchangeFailed uses the payload; every other kind has a fixed sentence. The empty
// return after the switch is reached only for a value outside the enum.
QString descriptionOf(SSOError::Kind kind, const QString &payload)
{
    switch (kind) {
    case SSOError::Kind::TokenExchangeFailed:
        return QStringLiteral("Token exchange failed: ") + payload;
    case SSOError::Kind::InvalidURL:
        return QStringLiteral("Could not build the EVE SSO authorization URL.");
    case SSOError::Kind::NoAuthorizationCode:
        return QStringLiteral("No authorization code received from EVE SSO.");
    case SSOError::Kind::StateMismatch:
        return QStringLiteral("OAuth state mismatch:  possible CSRF attempt.");
    case SSOError::Kind::UserCancelled:
        return QStringLiteral("Login was cancelled.");
    }
    return {};
}

} // namespace

// what() is fixed here from the whole payload, so it can be longer than errorDescription(), which
// shortens the payload first.
SSOError::SSOError(Kind kind, QString payload)
    : std::runtime_error(descriptionOf(kind, payload).toStdString())
    , m_kind(kind)
    , m_payload(std::move(payload))
{
}

SSOError SSOError::tokenExchangeFailed(const QString &body)
{
    return SSOError(Kind::TokenExchangeFailed, body);
}

SSOError SSOError::invalidURL()
{
    return SSOError(Kind::InvalidURL, {});
}

// Shares the InvalidURL kind with invalidURL, so code that switches on the kind treats both alike;
// only the remedy, with the settings path put in place of %1, tells them apart.
SSOError SSOError::missingClientID(const QString &settingsFile)
{
    SSOError error(Kind::InvalidURL, {});
    error.m_remedy = QStringLiteral("Sign-in is not set up: no EVE SSO client ID is configured. Add the line "
                                    "\"ssoClientID=<your application's client ID>\" under [General] in %1, "
                                    "then try again.")
                         .arg(settingsFile);
    return error;
}

SSOError SSOError::noAuthorizationCode()
{
    return SSOError(Kind::NoAuthorizationCode, {});
}

SSOError SSOError::stateMismatch()
{
    return SSOError(Kind::StateMismatch, {});
}

SSOError SSOError::userCancelled()
{
    return SSOError(Kind::UserCancelled, {});
}

// Copies the kind, payload and remedy unchanged and only adds the refresh token, leaving this
// error as it was.
SSOError SSOError::inRenewalOf(const QString &refreshToken) const
{
    SSOError error(*this);
    error.m_renewedRefreshToken = refreshToken;
    return error;
}

QString SSOError::errorDescription() const
{
    // A non-empty remedy replaces the kind's sentence entirely, payload included.
    return m_remedy.isEmpty() ? descriptionOf(m_kind, bodyExcerpt(m_payload)) : m_remedy;
}

QString SSOError::diagnostic() const
{
    return diagnosticWith(m_payload);
}

// Differs from diagnostic only for TokenExchangeFailed, the one kind whose text includes the
// payload.
QString SSOError::shownDiagnostic() const
{
    return diagnosticWith(bodyExcerpt(m_payload));
}

QString SSOError::diagnosticWith(const QString &payload) const
{
    switch (m_kind) {
    case Kind::TokenExchangeFailed:
        return QStringLiteral("SSOError.tokenExchangeFailed(\"%1\")").arg(payload);
    case Kind::InvalidURL:
        return QStringLiteral("SSOError.invalidURL");
    case Kind::NoAuthorizationCode:
        return QStringLiteral("SSOError.noAuthorizationCode");
    case Kind::StateMismatch:
        return QStringLiteral("SSOError.stateMismatch");
    case Kind::UserCancelled:
        return QStringLiteral("SSOError.userCancelled");
    }
    return {};
}

SSOPlatformError::SSOPlatformError(QString description)
    : std::runtime_error(description.toStdString())
    , m_description(std::move(description))
{
}

SSOPlatformError SSOPlatformError::browserUnavailable()
{
    return SSOPlatformError(QStringLiteral("Could not open the web browser for EVE SSO sign-in."));
}

SSOPlatformError SSOPlatformError::network(const QString &reason)
{
    return SSOPlatformError(QStringLiteral("Could not reach EVE SSO: ") + reason);
}

QString SSOPlatformError::diagnostic() const
{
    // Unlike SSOError, there is no separate payload: the diagnostic wraps the same description the
    // user sees, including any network reason.
    return QStringLiteral("SSOPlatformError(\"%1\")").arg(m_description);
}

} // namespace esi

#pragma once

#include <optional>
#include <stdexcept>

#include <QString>

namespace esi {

// The sign-in service's failure. `errorDescription()` is the text the user sees;
// `diagnostic()` names the kind and carries the payload, for the error policy and logs.
class SSOError final : public std::runtime_error
{
public:
    enum class Kind { TokenExchangeFailed, InvalidURL, NoAuthorizationCode, StateMismatch, UserCancelled };

    // `body` is the token endpoint's reply as UTF-8 text, or "unknown" when it was not UTF-8.
    [[nodiscard]] static SSOError tokenExchangeFailed(const QString &body);
    [[nodiscard]] static SSOError invalidURL();
    // Also `invalidURL`, for the one cause a person must mend by hand: no client
    // identifier is set. `settingsFile` is where the setting belongs.
    [[nodiscard]] static SSOError missingClientID(const QString &settingsFile);
    [[nodiscard]] static SSOError noAuthorizationCode();
    [[nodiscard]] static SSOError stateMismatch();
    [[nodiscard]] static SSOError userCancelled();

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] const QString &payload() const { return m_payload; }
    // A server's text in it is shortened by bodyExcerpt(); the diagnostic keeps it whole.
    [[nodiscard]] QString errorDescription() const;
    [[nodiscard]] QString diagnostic() const;
    [[nodiscard]] QString shownDiagnostic() const;
    // What to do about it, in plain words, where the kind alone says too little to act
    // on; empty otherwise.
    [[nodiscard]] const QString &remedy() const { return m_remedy; }
    // The refresh token that the failed renewal sent (nothing for other requests): the
    // character may have been signed in again by the time its refusal is heard of, and
    // a refusal of the old sign-in says nothing of the new one. A credential, so never
    // part of a text.
    [[nodiscard]] const std::optional<QString> &renewedRefreshToken() const { return m_renewedRefreshToken; }
    [[nodiscard]] SSOError inRenewalOf(const QString &refreshToken) const;

private:
    SSOError(Kind kind, QString payload);
    [[nodiscard]] QString diagnosticWith(const QString &payload) const;

    Kind m_kind;
    QString m_payload;
    QString m_remedy;
    std::optional<QString> m_renewedRefreshToken;
};

// A sign-in that failed outside the login host's answers: the browser could not be
// opened, or a token request got no HTTP answer at all (connection refused, TLS
// failure, timeout). Kept apart from `tokenExchangeFailed`, which means the server
// answered and may have refused the grant.
class SSOPlatformError final : public std::runtime_error
{
public:
    [[nodiscard]] static SSOPlatformError browserUnavailable();
    [[nodiscard]] static SSOPlatformError network(const QString &reason);

    [[nodiscard]] QString errorDescription() const { return m_description; }
    [[nodiscard]] QString diagnostic() const;

private:
    explicit SSOPlatformError(QString description);

    QString m_description;
};

} // namespace esi

#pragma once

#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace esi {

// One character's stored credential. Kept in the keyring as JSON with the keys below,
// `expiresAt` as a number of seconds (with fraction) since 2001-01-01 00:00:00 UTC.
struct EVEToken
{
    qint64 characterID = 0;
    QString characterName;
    QString accessToken;
    QString refreshToken; // may be empty
    QDateTime expiresAt;
    QStringList scopes;   // in the order the sign-in service granted them

    friend bool operator==(const EVEToken &, const EVEToken &) = default;
};

// Nothing when the record cannot be written (an invalid `expiresAt`).
[[nodiscard]] std::optional<QByteArray> encodeToken(const EVEToken &token);

// All six keys are required with their exact kinds; anything else yields nothing.
[[nodiscard]] std::optional<EVEToken> decodeToken(const QByteArray &json);

// The token endpoint's reply. Other members are ignored.
struct TokenResponse
{
    QString access_token;
    std::optional<QString> refresh_token;
    qint64 expires_in = 0;
    std::optional<QString> scope;
    QString token_type; // required by the decoder, otherwise unused
};

// Throws common::json::JsonError when the body is not such an object.
[[nodiscard]] TokenResponse decodeTokenResponse(const QByteArray &body);

} // namespace esi

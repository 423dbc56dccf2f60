#pragma once

#include <optional>

#include <QString>
#include <QStringList>

namespace esi {

// What the sign-in service's access token (a JSON web token) says about its character.
struct JwtClaims
{
    qint64 characterID = 0;
    QString name;       // empty when the token carries none
    QStringList scopes; // empty when the token carries none

    friend bool operator==(const JwtClaims &, const JwtClaims &) = default;
};

// Reads the payload only: the signature is not checked, because the token came
// straight from the login host over TLS and is only used to label the character.
// Nothing when the token is not three dot-separated parts, the payload is not
// base64url JSON, or "sub" is not "CHARACTER:EVE:<decimal id>".
[[nodiscard]] std::optional<JwtClaims> decodeJWTClaims(const QString &accessToken);

} // namespace esi

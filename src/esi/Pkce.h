#pragma once

#include <QByteArray>
#include <QString>

namespace esi {

// A proof-key pair for the authorization-code exchange (RFC 7636, method S256).
struct PkcePair
{
    QString verifier;  // 43 characters of base64url without padding
    QString challenge; // base64url of SHA-256 of the verifier, 43 characters
};

// Base64url without padding: "+" -> "-", "/" -> "_", no "=".
[[nodiscard]] QString base64Url(const QByteArray &bytes);

[[nodiscard]] QString pkceChallenge(const QString &verifier);

// Both draw from the operating system's secure random source.
[[nodiscard]] PkcePair makePKCE();
[[nodiscard]] QString makeState(); // 22 characters

} // namespace esi

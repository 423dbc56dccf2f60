/*
 * Builds unsigned, JWT-shaped access tokens for tests. A fixed RS256 header and the given claims
 * are each base64url-encoded without padding, then joined by dots with a placeholder signature.
 */
#include "support/FakeSSO.h"

namespace fake {

namespace {

QByteArray base64Url(const QByteArray &bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

} // namespace

QString makeAccessToken(const nlohmann::json &claims)
{
    const QByteArray header = base64Url(R"({"alg":"RS256","typ":"JWT"})");
    const QByteArray payload = base64Url(QByteArray::fromStdString(claims.dump()));
    return QString::fromLatin1(header + '.' + payload + '.' + base64Url("not-a-signature"));
}

QString makeCharacterAccessToken(qint64 characterID, const QString &name, const QStringList &scopes)
{
    // Scopes go in as a JSON array under scp. The subject carries the character ID after a fixed
    // prefix, so ID 42 becomes CHARACTER:EVE:42.
    nlohmann::json scp = nlohmann::json::array();
    for (const QString &scope : scopes)
        scp.push_back(scope.toStdString());
    return makeAccessToken({{"sub", "CHARACTER:EVE:" + std::to_string(characterID)},
                            {"name", name.toStdString()},
                            {"scp", scp},
                            {"iss", "https://login.eveonline.com"}});
}

} // namespace fake

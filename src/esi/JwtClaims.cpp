/*
 * Reads the character ID, name and scopes from the middle segment of an access token, without
 * verifying it. The segment is turned from base64url back into padded standard base64, decoded
 * with abort-on-error, and parsed as a JSON object. The "sub" claim alone decides whether there is
 * any result; the name and scopes are read only after it passes, and their absence or odd shape
 * never causes a rejection.
 */
#include "esi/JwtClaims.h"

#include <algorithm>

#include <QByteArray>

#include "common/StrictJson.h"
#include "common/StrictNumber.h"

namespace esi {

std::optional<JwtClaims> decodeJWTClaims(const QString &accessToken)
{
    const QStringList parts = accessToken.split(u'.');
    if (parts.size() != 3)
        return std::nullopt;

    // Mapping '-' and '_' back and padding to a multiple of 4 lets Qt's standard decoder read the
    // unpadded base64url; for example, a 22-character payload gets two '=' to reach 24.
    QByteArray payload = parts[1].toLatin1();
    payload.replace('-', '+').replace('_', '/');
    while (payload.size() % 4 != 0)
        payload.append('=');
    const auto decoded = QByteArray::fromBase64Encoding(payload, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;

    common::json::Json object;
    try {
        object = common::json::parse(decoded.decoded);
    } catch (const common::json::JsonError &) {
        return std::nullopt;
    }
    // Valid JSON that is an array or a scalar is rejected here, because the claim lookups below
    // need an object.
    if (!object.is_object())
        return std::nullopt;

    const auto sub = object.find("sub");
    if (sub == object.end() || !sub->is_string())
        return std::nullopt;
    const QString subject = QString::fromStdString(sub->get<std::string>());
    static const QString prefix = QStringLiteral("CHARACTER:EVE:");
    if (!subject.startsWith(prefix))
        return std::nullopt;
    // Exactly the prefix and a positive decimal ID: no further fields, no sign.
    const QStringView digits = QStringView(subject).mid(prefix.size());
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    // The digit check above has already ruled out signs and extra fields; this still refuses digit
    // runs too long for 64 bits, and the positivity test refuses "0" or "000".
    const auto id = common::parseStrictInt64(digits);
    if (!id || *id <= 0)
        return std::nullopt;

    JwtClaims claims;
    claims.characterID = *id;
    // A missing or non-text name leaves the name empty rather than failing.
    if (const auto name = object.find("name"); name != object.end() && name->is_string())
        claims.name = QString::fromStdString(name->get<std::string>());
    if (const auto scp = object.find("scp"); scp != object.end()) {
        if (scp->is_string()) {
            // A single text value is split on blanks with empty pieces skipped, so "a  b" gives
            // two scopes.
            claims.scopes = QString::fromStdString(scp->get<std::string>()).split(u' ', Qt::SkipEmptyParts);
        } else if (scp->is_array()) {
            QStringList scopes;
            bool allText = true;
            for (const auto &scope : *scp) {
                if (!scope.is_string()) {
                    allText = false;
                    break;
                }
                scopes.append(QString::fromStdString(scope.get<std::string>()));
            }
            // An array holding any non-text element is dropped entirely, leaving the scopes empty
            // rather than partly filled.
            if (allText)
                claims.scopes = scopes;
        }
    }
    return claims;
}

} // namespace esi

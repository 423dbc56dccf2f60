/*
 * Converts one character's credential to and from the JSON record kept in the keyring, and reads
 * the token endpoint's reply. encodeToken and decodeToken mirror each other over the six keys,
 * with `expiresAt` passed through the common reference-seconds helpers. Both turn every JSON
 * failure into an empty result, whereas decodeTokenResponse lets its JsonError reach the caller.
 */
#include "esi/EVEToken.h"

#include "common/Dates.h"
#include "common/StrictJson.h"

namespace esi {

namespace json = common::json;

std::optional<QByteArray> encodeToken(const EVEToken &token)
{
    // An invalid date has no reference-seconds value, so the record is refused before any JSON is
    // built.
    if (!token.expiresAt.isValid())
        return std::nullopt;
    json::Json scopes = json::Json::array();
    for (const QString &scope : token.scopes)
        scopes.push_back(scope.toStdString());
    const json::Json object = {
        {"characterID", token.characterID},
        {"characterName", token.characterName.toStdString()},
        {"accessToken", token.accessToken.toStdString()},
        {"refreshToken", token.refreshToken.toStdString()},
        {"expiresAt", common::toReferenceSeconds(token.expiresAt)},
        {"scopes", std::move(scopes)},
    };
    // An encoding error becomes nothing, the same answer as an invalid date, so callers handle one
    // outcome.
    try {
        return json::encodeBytes(object);
    } catch (const json::JsonError &) {
        return std::nullopt;
    }
}

std::optional<EVEToken> decodeToken(const QByteArray &bytes)
{
    try {
        const json::Json object = json::parse(bytes);
        const json::ObjectReader reader(object);
        EVEToken token;
        // Each required read throws JsonError when the key is missing or of another kind; the
        // catch below turns that into nothing, so one bad field discards the whole record.
        token.characterID = reader.requiredInt("characterID");
        token.characterName = reader.requiredString("characterName");
        token.accessToken = reader.requiredString("accessToken");
        token.refreshToken = reader.requiredString("refreshToken");
        // A number that fromReferenceSeconds will not accept is a second way to get nothing,
        // without any exception.
        const auto expiresAt = common::fromReferenceSeconds(reader.requiredDouble("expiresAt"));
        if (!expiresAt)
            return std::nullopt;
        token.expiresAt = *expiresAt;
        // A scope element that is not text throws inside toString, which also ends in nothing; the
        // path lets the error name where it was found.
        const auto scopes = json::decodeArray<QString>(
            reader.requiredArray("scopes"),
            [](const json::Json &scope, const std::string &path) { return json::toString(scope, path); },
            reader.pathOf("scopes"));
        token.scopes = QStringList(scopes.begin(), scopes.end());
        return token;
    } catch (const json::JsonError &) {
        return std::nullopt;
    }
}

// No catch here: a malformed reply throws to the caller, which is how authenticate comes to throw
// JsonError for an unreadable token reply.
TokenResponse decodeTokenResponse(const QByteArray &body)
{
    const json::Json object = json::parse(body);
    const json::ObjectReader reader(object);
    TokenResponse reply;
    reply.access_token = reader.requiredString("access_token");
    // An absent refresh token or scope leaves an empty optional instead of failing the decode.
    reply.refresh_token = reader.optionalString("refresh_token");
    reply.expires_in = reader.requiredInt("expires_in");
    reply.scope = reader.optionalString("scope");
    reply.token_type = reader.requiredString("token_type");
    return reply;
}

} // namespace esi

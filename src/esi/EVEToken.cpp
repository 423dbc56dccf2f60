#include "esi/EVEToken.h"

#include <cmath>

#include "common/StrictJson.h"

namespace esi {

namespace json = common::json;

namespace {

// Seconds from 1970-01-01 to 2001-01-01, both UTC.
constexpr qint64 ReferenceEpochOffset = 978307200;

double toReferenceSeconds(const QDateTime &when)
{
    return static_cast<double>(when.toMSecsSinceEpoch() - ReferenceEpochOffset * 1000) / 1000.0;
}

std::optional<QDateTime> fromReferenceSeconds(double seconds)
{
    const double msecs = std::round(seconds * 1000.0) + static_cast<double>(ReferenceEpochOffset) * 1000.0;
    if (!std::isfinite(msecs) || std::fabs(msecs) > 8.0e15)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(msecs), Qt::UTC);
}

const json::Json &member(const json::Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        throw json::JsonError(std::string(key) + ": missing");
    return *it;
}

QString text(const json::Json &object, const char *key)
{
    const auto &value = member(object, key);
    if (!value.is_string())
        throw json::JsonError(std::string(key) + ": expected a string");
    return QString::fromStdString(value.get<std::string>());
}

std::optional<QString> optionalText(const json::Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    return text(object, key);
}

qint64 integer(const json::Json &object, const char *key)
{
    const auto &value = member(object, key);
    if (value.is_number_integer() && (value.is_number_unsigned() ? value.get<quint64>() <= quint64(INT64_MAX) : true))
        return value.get<qint64>();
    throw json::JsonError(std::string(key) + ": expected an integer");
}

json::Json parseObject(const QByteArray &bytes)
{
    json::Json value = json::Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (!value.is_object())
        throw json::JsonError("expected a JSON object");
    return value;
}

} // namespace

std::optional<QByteArray> encodeToken(const EVEToken &token)
{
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
        {"expiresAt", toReferenceSeconds(token.expiresAt)},
        {"scopes", std::move(scopes)},
    };
    return QByteArray::fromStdString(object.dump());
}

std::optional<EVEToken> decodeToken(const QByteArray &bytes)
{
    try {
        const json::Json object = parseObject(bytes);
        EVEToken token;
        token.characterID = integer(object, "characterID");
        token.characterName = text(object, "characterName");
        token.accessToken = text(object, "accessToken");
        token.refreshToken = text(object, "refreshToken");
        const auto &expiresAt = member(object, "expiresAt");
        if (!expiresAt.is_number())
            return std::nullopt;
        const auto when = fromReferenceSeconds(expiresAt.get<double>());
        if (!when)
            return std::nullopt;
        token.expiresAt = *when;
        const auto &scopes = member(object, "scopes");
        if (!scopes.is_array())
            return std::nullopt;
        for (const auto &scope : scopes) {
            if (!scope.is_string())
                return std::nullopt;
            token.scopes.append(QString::fromStdString(scope.get<std::string>()));
        }
        return token;
    } catch (const json::JsonError &) {
        return std::nullopt;
    }
}

TokenResponse decodeTokenResponse(const QByteArray &body)
{
    const json::Json object = parseObject(body);
    TokenResponse reply;
    reply.access_token = text(object, "access_token");
    reply.refresh_token = optionalText(object, "refresh_token");
    reply.expires_in = integer(object, "expires_in");
    reply.scope = optionalText(object, "scope");
    reply.token_type = text(object, "token_type");
    return reply;
}

} // namespace esi

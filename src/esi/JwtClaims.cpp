#include "esi/JwtClaims.h"

#include <QByteArray>

#include <nlohmann/json.hpp>

namespace esi {

namespace {

// An optional sign and one or more ASCII digits, within int64.
std::optional<qint64> strictInt64(const QString &text)
{
    qsizetype digitsFrom = (text.startsWith(u'+') || text.startsWith(u'-')) ? 1 : 0;
    if (text.size() == digitsFrom)
        return std::nullopt;
    for (qsizetype i = digitsFrom; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QStringList splitAtBlanks(const QString &text)
{
    return text.split(u' ', Qt::SkipEmptyParts);
}

} // namespace

std::optional<JwtClaims> decodeJWTClaims(const QString &accessToken)
{
    const QStringList parts = accessToken.split(u'.');
    if (parts.size() != 3)
        return std::nullopt;

    QByteArray payload = parts[1].toLatin1();
    payload.replace('-', '+').replace('_', '/');
    while (payload.size() % 4 != 0)
        payload.append('=');
    const auto decoded = QByteArray::fromBase64Encoding(payload, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;

    const auto object = nlohmann::json::parse(decoded.decoded.constBegin(), decoded.decoded.constEnd(), nullptr, false);
    if (!object.is_object())
        return std::nullopt;

    const auto sub = object.find("sub");
    if (sub == object.end() || !sub->is_string())
        return std::nullopt;
    const QString subject = QString::fromStdString(sub->get<std::string>());
    static const QString prefix = QStringLiteral("CHARACTER:EVE:");
    if (!subject.startsWith(prefix))
        return std::nullopt;
    const auto id = strictInt64(subject.mid(subject.lastIndexOf(u':') + 1));
    if (!id)
        return std::nullopt;

    JwtClaims claims;
    claims.characterID = *id;
    if (const auto name = object.find("name"); name != object.end() && name->is_string())
        claims.name = QString::fromStdString(name->get<std::string>());
    if (const auto scp = object.find("scp"); scp != object.end()) {
        if (scp->is_string()) {
            claims.scopes = splitAtBlanks(QString::fromStdString(scp->get<std::string>()));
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
            if (allText)
                claims.scopes = scopes;
        }
    }
    return claims;
}

} // namespace esi

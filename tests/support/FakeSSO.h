#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

namespace fake {

// An access token shaped like the login host's: header.payload.signature, base64url
// without padding. The signature is junk, as nothing checks it.
[[nodiscard]] QString makeAccessToken(const nlohmann::json &claims);
[[nodiscard]] QString makeCharacterAccessToken(qint64 characterID, const QString &name, const QStringList &scopes);

} // namespace fake

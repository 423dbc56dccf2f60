#pragma once

#include <QString>

// Route paths of the API, IDs in decimal. Versioned routes begin with "/latest".
namespace esi::paths {

[[nodiscard]] inline QString character(qint64 characterID, const QString &rest)
{
    return QStringLiteral("/latest/characters/") + QString::number(characterID) + rest;
}

[[nodiscard]] inline QString corporation(qint64 corporationID, const QString &rest)
{
    return QStringLiteral("/latest/corporations/") + QString::number(corporationID) + rest;
}

} // namespace esi::paths

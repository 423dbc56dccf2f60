#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include "storage/NameResolver.h"

namespace syncing {

// Tops up this load's place names with those the character's earlier records hold,
// for the places whose lookup failed for a passing reason (a throttle, a server error,
// a lost connection): one failing lookup must not turn a known name into a fallback
// for good. A place the API refused (403 or 404) is gone and takes its fallback.
inline void keepKnownPlaceNames(QHash<qint64, QString> &names, const QList<qint64> &ids, const QHash<qint64, QString> &known,
                                const storage::NameResolver &resolver)
{
    for (const qint64 id : ids) {
        if (names.contains(id) || resolver.isRefused(id))
            continue;
        if (const auto name = known.constFind(id); name != known.cend())
            names.insert(id, *name);
    }
}

} // namespace syncing

#pragma once

#include <QDateTime>
#include <QString>

namespace records {

// One owner's wealth on one day, as the global tracker charts it.
struct WealthPoint
{
    qint64 ownerID = 0;
    QString ownerName;
    bool isCorp = false;
    QDateTime date; // 00:00 UTC of the day
    double wallet = 0;
    double assets = 0;

    // "42-86400.0": the owner, then the day as seconds since 1970, always with a fraction.
    [[nodiscard]] QString id() const;
};

} // namespace records

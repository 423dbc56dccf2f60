#pragma once

#include <QDateTime>
#include <QString>

namespace records {

// One line of a character's mining ledger: units of one type mined in one system on
// one day. No equality and no JSON form: the application database keeps the ledger.
struct EVEMiningEntry
{
    QDateTime date; // 00:00 UTC of the ledger day
    qint64 solarSystemID = 0;
    QString solarSystemName;
    qint64 typeID = 0;
    QString typeName;
    qint64 quantity = 0;
    double volumePerUnit = 0; // m3; 0 when the static data does not know the type

    // "2025-03-14 00:00:00 +0000-30000142-1230": unique within one character's ledger.
    [[nodiscard]] QString id() const;
    [[nodiscard]] QString formattedQuantity() const;
};

} // namespace records

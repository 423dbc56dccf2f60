/*
 * Derives the text forms of a mining ledger line: a key built from its UTC time, system and type,
 * and its grouped quantity.
 */
#include "records/MiningRecords.h"

#include "common/NumberText.h"

namespace records {

QString EVEMiningEntry::id() const
{
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000-")
        + QString::number(solarSystemID) + QLatin1Char('-') + QString::number(typeID);
}

QString EVEMiningEntry::formattedQuantity() const
{
    return common::formatNumber(quantity);
}

} // namespace records

#include "records/WealthRecords.h"

#include <QLocale>

namespace records {

QString WealthPoint::id() const
{
    QString seconds = QString::number(static_cast<double>(date.toMSecsSinceEpoch()) / 1000.0, 'g', QLocale::FloatingPointShortest);
    if (!seconds.contains(QLatin1Char('.')) && !seconds.contains(QLatin1Char('e')))
        seconds += QStringLiteral(".0");
    return QString::number(ownerID) + QLatin1Char('-') + seconds;
}

} // namespace records

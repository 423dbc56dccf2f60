#include "common/DateText.h"

#include <QLocale>
#include <QRegularExpression>

namespace common {

namespace {

// The locale's long date without the weekday and with the month abbreviated:
// "dddd, MMMM d, yyyy" becomes "MMM d, yyyy", "dddd, d. MMMM yyyy" becomes "d. MMM yyyy".
QString abbreviatedFormat(const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::LongFormat);
    static const QRegularExpression weekday(QStringLiteral("d{4}[,.]?\\s*"));
    format.remove(weekday);
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return format.trimmed();
}

} // namespace

QString abbreviatedDate(const QDateTime &when, const QLocale &locale)
{
    return locale.toString(when.toLocalTime().date(), abbreviatedFormat(locale));
}

QString abbreviatedDateTime(const QDateTime &when, const QLocale &locale)
{
    const QDateTime local = when.toLocalTime();
    return locale.toString(local.date(), abbreviatedFormat(locale)) + QStringLiteral(", ") +
           locale.toString(local.time(), QLocale::ShortFormat);
}

QString abbreviatedDate(const QDateTime &when)
{
    return abbreviatedDate(when, QLocale());
}

QString abbreviatedDateTime(const QDateTime &when)
{
    return abbreviatedDateTime(when, QLocale());
}

} // namespace common

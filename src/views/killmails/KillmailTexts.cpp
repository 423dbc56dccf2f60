/*
 * Builds the plain strings and colours for killmail rows: relative times, the three affiliation
 * forms, the security figure and its colour. The time units are split by fixed-length arithmetic.
 * Affiliations share one template that differs only in how a ticker is attached.
 */
#include "views/killmails/KillmailTexts.h"

#include <array>
#include <cmath>

#include <QStringList>

#include "staticdata/SDETables.h"

namespace views::killmails {

namespace {

// A day in seconds, with no calendar or daylight-saving adjustment.
constexpr qint64 Day = 86'400;

// "a" for one part, "a and b" for two, "a, b and c" for three. An empty list gives an empty string
// through value(0).
QString joined(const QStringList &parts)
{
    if (parts.size() < 2)
        return parts.value(0);
    return parts.mid(0, parts.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + parts.last();
}

// One named part with its ticker placed by `withTicker`; nothing without the name.
template<typename Format>
void addPart(QStringList &parts, const std::optional<QString> &name, const std::optional<QString> &ticker,
             Format withTicker)
{
    // A ticker without a name is dropped along with it.
    if (!name)
        return;
    parts << (ticker ? withTicker(*name, *ticker) : *name);
}

template<typename Format>
QString affiliation(const Participant &p, Format withTicker)
{
    QStringList parts;
    addPart(parts, p.corporationName, p.corporationTicker, withTicker);
    addPart(parts, p.allianceName, p.allianceTicker, withTicker);
    return parts.join(QStringLiteral(" / "));
}

} // namespace

std::optional<QString> unitText(qint64 n, const QString &unit)
{
    if (n == 0)
        return std::nullopt;
    return QString::number(n) + QLatin1Char(' ') + unit + (n == 1 ? QString() : QStringLiteral("s"));
}

// Each `*unitText` is safe because its guard ensures a count of at least 1. For example, 90061 s
// gives "1 day, 1 hour, 1 minute and 1 second ago".
QString timeAgoText(qint64 seconds)
{
    const qint64 s = std::max<qint64>(seconds, 0);
    QStringList parts;
    if (s >= Day)
        parts << *unitText(s / Day, QStringLiteral("day"));
    if (s % Day >= 3600)
        parts << *unitText(s % Day / 3600, QStringLiteral("hour"));
    if (s % 3600 >= 60)
        parts << *unitText(s % 3600 / 60, QStringLiteral("minute"));
    // Seconds are added when non-zero, or as the only part when nothing else was. For 0, unitText
    // gives nothing and "0 seconds" is used instead.
    if (s % 60 != 0 || parts.isEmpty())
        parts << unitText(s % 60, QStringLiteral("second")).value_or(QStringLiteral("0 seconds"));
    return joined(parts) + QStringLiteral(" ago");
}

QString timeAgoText(const QDateTime &since, const QDateTime &now)
{
    // Whole seconds, truncated toward zero.
    return timeAgoText(since.msecsTo(now) / 1000);
}

QString affiliationText(const Participant &participant)
{
    return affiliation(participant, [](const QString &name, const QString &ticker) {
        return name + QLatin1Char('[') + ticker + QLatin1Char(']');
    });
}

QString victimAffiliationText(const Participant &participant)
{
    const QString text = affiliation(participant, [](const QString &name, const QString &ticker) {
        return name + QStringLiteral(" [") + ticker + QLatin1Char(']');
    });
    return text.isEmpty() ? QStringLiteral("-") : text;
}

QString attackerAffiliationText(const Participant &participant)
{
    return affiliation(participant, [](const QString &name, const QString &ticker) {
        return QLatin1Char('[') + ticker + QStringLiteral("] ") + name;
    });
}

double displayedSecurity(const records::EVEKillmail &killmail, const QHash<qint64, staticdata::SolarSystem> &systems)
{
    const auto system = systems.constFind(killmail.solarSystemID);
    // A system missing from the table falls back to the killmail's own securityStatus.
    return system != systems.cend() ? system->security : killmail.securityStatus;
}

QString securityText(double security)
{
    return QString::asprintf("%.1f", security);
}

QColor securityStatusColor(double security)
{
    // Row 0 is for 1.0 and above, row 9 for 0.1, and row 10 for anything below 0.1 or NaN.
    static constexpr std::array<std::array<int, 3>, 11> Scale{{
        {44, 117, 225},
        {57, 154, 235},
        {78, 206, 248},
        {96, 219, 163},
        {113, 231, 84},
        {245, 255, 131},
        {220, 108, 6},
        {206, 68, 15},
        {187, 17, 22},
        {115, 31, 31},
        {141, 49, 99},
    }};
    // Tenths as a whole number, compared with 10 down to 1, so 0.7 is not lost to
    // floating-point noise on its way through the division by ten.
    std::size_t row = Scale.size() - 1;
    if (!std::isnan(security)) {
        const double tenths = std::floor(security * 10);
        // For example, 0.45 gives floor(4.5) = 4, which first satisfies tenths >= 10 - i at i = 6,
        // so row 6 is used.
        for (std::size_t i = 0; i + 1 < Scale.size(); ++i) {
            if (tenths >= double(10 - i)) {
                row = i;
                break;
            }
        }
    }
    const auto &rgb = Scale[row];
    return QColor(rgb[0], rgb[1], rgb[2]);
}

} // namespace views::killmails

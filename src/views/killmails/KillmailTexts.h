#pragma once

#include <optional>

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QString>

#include "records/KillmailRecords.h"

namespace staticdata {
struct SolarSystem;
}

// The texts and colours of the killmail rows and the detail sheet. No widgets: tests
// call them directly.
namespace views::killmails {

using Participant = records::EVEKillmail::Participant;

// "<n> <unit>", plural unless n is 1, no grouping; nothing for 0.
[[nodiscard]] std::optional<QString> unitText(qint64 n, const QString &unit);
// Every non-zero unit down to seconds, e.g. "1 day, 1 hour and 1 second ago". A day
// is 86,400 s without calendar; a negative count (a date ahead) reads as 0 seconds.
[[nodiscard]] QString timeAgoText(qint64 seconds);
[[nodiscard]] QString timeAgoText(const QDateTime &since, const QDateTime &now);

// The three affiliation forms: the list row writes "Corp[TICK] / Alliance[TICK]" (or
// ""), the sheet's header "Corp [TICK] / Alliance [TICK]" (or "-"), an attacker
// "[TICK] Corp / [TICK] Alliance" (or ""). None uses the faction.
[[nodiscard]] QString affiliationText(const Participant &participant);
[[nodiscard]] QString victimAffiliationText(const Participant &participant);
[[nodiscard]] QString attackerAffiliationText(const Participant &participant);

// The static data's security of the killmail's system once they know it, else the
// security stored with the killmail.
[[nodiscard]] double displayedSecurity(const records::EVEKillmail &killmail,
                                       const QHash<qint64, staticdata::SolarSystem> &systems);
// One decimal rounded to the nearest, "." always, a small negative keeping its sign.
[[nodiscard]] QString securityText(double security);
// The eleven-step scale, by the value rounded down to one decimal; below 0.1 and
// not-a-number take the last colour.
[[nodiscard]] QColor securityStatusColor(double security);

} // namespace views::killmails

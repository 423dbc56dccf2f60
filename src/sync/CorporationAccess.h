#pragma once

#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "records/CharacterRecords.h"
#include "esi/WireRecordsCorporation.h"

namespace app {

// The kinds of corporation data, each readable with its own set of member roles. The
// API enforces access; asking only with a qualifying role saves the requests it would
// refuse. Role names are the API's own, compared case-sensitively.
enum class CorpData {
    Wallet,        // wallet balances, division journals and transactions
    DivisionNames, // the names of the wallet and hangar divisions
    MarketOrders,
    Industry,
    Assets,
    Contracts, // contracts, their items and bids: any member
};

// The roles that open `kind`; empty for data every member may read.
[[nodiscard]] const QStringList &rolesFor(CorpData kind);
[[nodiscard]] bool corpAccess(const records::CorpRoles &roles, CorpData kind);

// A tab of the corporation detail, in the order they are shown.
struct CorpTab
{
    QString label;
    QString symbol;
    CorpData kind;

    friend bool operator==(const CorpTab &, const CorpTab &) = default;
};
[[nodiscard]] std::vector<CorpTab> corpTabs(const records::CorpRoles &roles);

// The sign-in scope without which a character's roles cannot be read.
inline const QString CorporationRolesScope = QStringLiteral("esi-characters.read_corporation_roles.v1");
[[nodiscard]] bool hasRolesScope(const QStringList &scopes);

// Corporations up to this ID are run by the game; they are never registered.
inline constexpr qint64 LastNpcCorporation = 2'000'000;
[[nodiscard]] inline bool isNpcCorporation(qint64 corporationID) { return corporationID <= LastNpcCorporation; }

// How much a member's record can see: a director sees everything, others as many
// roles as they hold.
[[nodiscard]] int roleScore(const records::CorpRoles &roles);

// The member's role set: the roles (once each) and "Director" for the chief executive.
[[nodiscard]] records::CorpRoles memberRoles(const QStringList &roles, std::optional<qint64> ceoID, qint64 characterID);

[[nodiscard]] records::EVECorporation buildCorporationRecord(qint64 corporationID, const esi::ESICorporationDetail &detail,
                                                             records::CorpRoles roles, qint64 characterID,
                                                             std::optional<QString> allianceName);

// Puts `record` into `list`: appended when new; replacing the stored record when it
// was read through the same member (whose roles may have shrunk) or sees at least as
// much; else the stored one stays. The list is then ordered by name (localised,
// case-insensitive, stable). True when `record` went in.
bool upsertCorporationRecord(std::vector<records::EVECorporation> &list, const records::EVECorporation &record);

} // namespace app

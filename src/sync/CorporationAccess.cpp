/*
 * Decides which corporation data a member's roles open, and keeps the list of registered
 * corporation records. rolesFor maps each kind of data to the roles that open it, corpAccess tests
 * a role set against that list, and corpTabs filters a fixed tab list through corpAccess.
 * memberRoles and buildCorporationRecord assemble a record from the API's answers.
 * upsertCorporationRecord merges that record into the list, and uses roleScore to choose between
 * two records of one corporation read through different members.
 */
#include "sync/CorporationAccess.h"

#include <algorithm>

#include <QCollator>
#include <QLocale>

namespace app {

namespace {

// Used by the role lists, by the CEO's added role and by the score, so all three compare against
// the same spelling.
const QString Director = QStringLiteral("Director");

} // namespace

const QStringList &rolesFor(CorpData kind)
{
    // The lists are function-local statics, built on the first call, so the references returned
    // stay valid for the rest of the program.
    static const QStringList wallet{Director, QStringLiteral("Accountant"), QStringLiteral("Junior_Accountant")};
    static const QStringList directorOnly{Director};
    static const QStringList orders{Director, QStringLiteral("Accountant"), QStringLiteral("Trader")};
    static const QStringList industry{Director, QStringLiteral("Factory_Manager")};
    // Left empty on purpose: corpAccess reads an empty list as open to every member.
    static const QStringList anyMember;
    switch (kind) {
    case CorpData::Wallet:
        return wallet;
    case CorpData::DivisionNames:
    case CorpData::Assets:
        return directorOnly;
    case CorpData::MarketOrders:
        return orders;
    case CorpData::Industry:
        return industry;
    // Contracts leaves the switch and returns the empty list below, which makes it readable by any
    // member.
    case CorpData::Contracts:
        break;
    }
    return anyMember;
}

bool corpAccess(const records::CorpRoles &roles, CorpData kind)
{
    const QStringList &needed = rolesFor(kind);
    // Passes when no role is needed or when the set holds any one listed role. For example,
    // {Trader} opens MarketOrders but not Wallet.
    return needed.isEmpty()
        || std::any_of(needed.cbegin(), needed.cend(), [&roles](const QString &role) { return roles.roles.contains(role); });
}

std::vector<CorpTab> corpTabs(const records::CorpRoles &roles)
{
    // This order is the order the tabs are shown in. DivisionNames has no tab.
    static const std::vector<CorpTab> all{
        {QStringLiteral("Wallet"), QStringLiteral("creditcard"), CorpData::Wallet},
        {QStringLiteral("Industry"), QStringLiteral("hammer"), CorpData::Industry},
        {QStringLiteral("Contracts"), QStringLiteral("doc.text"), CorpData::Contracts},
        {QStringLiteral("Orders"), QStringLiteral("chart.line.uptrend.xyaxis"), CorpData::MarketOrders},
        {QStringLiteral("Assets"), QStringLiteral("shippingbox"), CorpData::Assets},
    };
    std::vector<CorpTab> tabs;
    // copy_if keeps that order. A member holding only Accountant gets Wallet, Contracts and
    // Orders.
    std::copy_if(all.cbegin(), all.cend(), std::back_inserter(tabs),
                 [&roles](const CorpTab &tab) { return corpAccess(roles, tab.kind); });
    return tabs;
}

bool hasRolesScope(const QStringList &scopes)
{
    return scopes.contains(CorporationRolesScope);
}

int roleScore(const records::CorpRoles &roles)
{
    // Director scores 1000 so that it outranks any real count of roles. A set {Accountant, Trader}
    // scores 2.
    return roles.roles.contains(Director) ? 1000 : static_cast<int>(roles.roles.size());
}

// The set drops repeated roles. Director is added for the CEO even when the API's list leaves it
// out.
records::CorpRoles memberRoles(const QStringList &roles, std::optional<qint64> ceoID, qint64 characterID)
{
    records::CorpRoles set;
    for (const QString &role : roles)
        set.roles.insert(role);
    // An absent CEO ID never matches, so no Director role is added.
    if (ceoID && *ceoID == characterID)
        set.roles.insert(Director);
    return set;
}

records::EVECorporation buildCorporationRecord(qint64 corporationID, const esi::ESICorporationDetail &detail,
                                               records::CorpRoles roles, qint64 characterID,
                                               std::optional<QString> allianceName)
{
    records::EVECorporation record;
    record.id = corporationID;
    record.name = detail.name;
    record.ticker = detail.ticker;
    record.allianceID = detail.alliance_id;
    record.allianceName = std::move(allianceName);
    record.ceoID = detail.ceo_id;
    record.memberCount = detail.member_count;
    record.taxRate = detail.tax_rate;
    record.dateFounded = detail.date_founded;
    record.homeStationID = detail.home_station_id;
    record.corpDescription = detail.description;
    // Records the character the record was read through. The loaders sign in as this character,
    // and the upsert compares it.
    record.directorCharacterID = characterID;
    record.roles = std::move(roles);
    return record;
}

bool upsertCorporationRecord(std::vector<records::EVECorporation> &list, const records::EVECorporation &record)
{
    bool stored = true;
    const auto found = std::find_if(list.begin(), list.end(),
                                    [&record](const records::EVECorporation &c) { return c.id == record.id; });
    if (found == list.end()) {
        list.push_back(record);
    } else if (found->directorCharacterID == record.directorCharacterID
               || roleScore(record.roles) >= roleScore(found->roles)) {
        // The same member's fresh roles always win: a demotion must close what it closed.
        *found = record;
    } else {
        // Nothing is stored here, but the list is still sorted below.
        stored = false;
    }
    // The sort runs on every call. stable_sort keeps names that the collator calls equal in their
    // existing order.
    QCollator collator{QLocale::system()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(list.begin(), list.end(), [&collator](const records::EVECorporation &a, const records::EVECorporation &b) {
        return collator.compare(a.name, b.name) < 0;
    });
    return stored;
}

} // namespace app

/*
 * Checks the pure role rules behind corporation access: which data kinds and tabs a set of held
 * roles opens, how a member's role list becomes a role set, which IDs count as NPC corporations,
 * and how upsertCorporationRecord chooses between a stored and an incoming record and keeps the
 * list ordered. Small helpers build role sets, corporation records and tab label lists, so each
 * case reads as one row of a table. Every test builds its own inputs and shares no state with the
 * others.
 */
#include "sync/CorporationAccess.h"

#include <gtest/gtest.h>

namespace {

// Builds a role set by converting each Latin-1 literal and inserting it into the set's roles, in
// the order given.
records::CorpRoles roles(std::initializer_list<const char *> names)
{
    records::CorpRoles set;
    for (const char *name : names)
        set.roles.insert(QString::fromLatin1(name));
    return set;
}

// Fills only id, name, director and roles; every other field keeps its default. `held` is moved
// into the record, so callers pass a temporary.
records::EVECorporation corporation(qint64 id, const char *name, qint64 director, records::CorpRoles held)
{
    records::EVECorporation c;
    c.id = id;
    c.name = QString::fromLatin1(name);
    c.directorCharacterID = director;
    c.roles = std::move(held);
    return c;
}

// Keeps the tabs' order, so a comparison against a QStringList checks both which tabs appear and
// their order.
QStringList labels(const std::vector<app::CorpTab> &tabs)
{
    QStringList list;
    for (const app::CorpTab &tab : tabs)
        list.append(tab.label);
    return list;
}

} // namespace

// One table serves the loaders and the tabs: W(allet) D(ivision names) O(rders)
// I(ndustry) A(ssets) C(ontracts).
TEST(CorporationAccess, RoleGatesOfLoadersAndTabs)
{
    using app::CorpData;
    // Contracts is open to every row, even the empty role set. Lowercase "director" opens no more
    // than the empty set, so role names are matched with their case.
    const struct {
        records::CorpRoles held;
        const char *access; // the kinds readable, in the order W D O I A C
        QStringList tabs;
    } cases[] = {
        {roles({"Director"}), "WDOIAC", {"Wallet", "Industry", "Contracts", "Orders", "Assets"}},
        {roles({"Accountant"}), "W-O--C", {"Wallet", "Contracts", "Orders"}},
        {roles({"Junior_Accountant"}), "W----C", {"Wallet", "Contracts"}},
        {roles({"Trader"}), "--O--C", {"Contracts", "Orders"}},
        {roles({"Factory_Manager"}), "---I-C", {"Industry", "Contracts"}},
        {roles({"director"}), "-----C", {"Contracts"}},
        {roles({}), "-----C", {"Contracts"}},
    };
    // Same order as the mask letters, so kinds[k] pairs with access[k]. For example, Accountant's
    // "W-O--C" expects Wallet, MarketOrders and Contracts to be true and the other three false.
    const CorpData kinds[] = {CorpData::Wallet, CorpData::DivisionNames, CorpData::MarketOrders,
                              CorpData::Industry, CorpData::Assets, CorpData::Contracts};
    for (const auto &c : cases) {
        // Copied into a list only to name the roles in a failure message.
        const QStringList held(c.held.roles.cbegin(), c.held.roles.cend());
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(app::corpAccess(c.held, kinds[k]), c.access[k] != '-') << held.join(u',').toStdString() << " kind " << k;
        EXPECT_EQ(labels(app::corpTabs(c.held)), c.tabs) << held.join(u',').toStdString();
    }
    // Besides its label, a tab carries a symbol. The Factory_Manager's first tab is Industry, and
    // its symbol is checked here.
    EXPECT_EQ(app::corpTabs(roles({"Factory_Manager"})).front().symbol, QStringLiteral("hammer"));
}

TEST(CorporationAccess, MemberRolesAddDirectorForTheChiefExecutiveOnly)
{
    // The chief executive ID equals the member's ID (5 and 5), so Director is added to Trader. The
    // repeated Trader input is compared against a set built from one Trader.
    EXPECT_EQ(app::memberRoles({QStringLiteral("Trader"), QStringLiteral("Trader")}, 5, 5), roles({"Trader", "Director"}));
    // The chief executive is 6 and the member is 5, so no Director is added.
    EXPECT_EQ(app::memberRoles({QStringLiteral("Trader")}, 6, 5), roles({"Trader"}));
    // An unknown chief executive (nullopt) with no roles gives the empty set.
    EXPECT_EQ(app::memberRoles({}, std::nullopt, 5), roles({}));
    // These three IDs pin the NPC boundary: 1000125 and 2000000 count as NPC corporations, and
    // 2000001 does not.
    EXPECT_TRUE(app::isNpcCorporation(1000125));
    EXPECT_TRUE(app::isNpcCorporation(2000000));
    EXPECT_FALSE(app::isNpcCorporation(2000001));
}

TEST(CorporationAccess, UpsertKeepsTheBetterInformedRecord)
{
    // `why` labels failures, `stored` is empty for a first insert, and `stores` is the expected
    // return value and decides which record must survive. The rows show the rule: a director
    // record beats a non-director one, the later of two directors wins, and among non-directors
    // the incoming record wins with at least as many roles (2 against 2) or when it comes from the
    // same director ID (1 against 1).
    const struct {
        const char *why;
        std::optional<records::EVECorporation> stored;
        records::EVECorporation incoming;
        bool stores;
    } cases[] = {
        {"a new corporation is added", std::nullopt, corporation(7, "C", 2, roles({"Accountant"})), true},
        {"a director's record stays against another member's", corporation(7, "C", 1, roles({"Director"})),
         corporation(7, "C", 2, roles({"Accountant"})), false},
        {"a director replaces another member's", corporation(7, "C", 1, roles({"Accountant"})),
         corporation(7, "C", 2, roles({"Director"})), true},
        {"of two directors the later wins", corporation(7, "C", 1, roles({"Director"})),
         corporation(7, "C", 2, roles({"Director"})), true},
        {"as many roles replace", corporation(7, "C", 1, roles({"Accountant", "Trader"})),
         corporation(7, "C", 2, roles({"Trader", "Junior_Accountant"})), true},
        {"fewer roles of another member stay out", corporation(7, "C", 1, roles({"Accountant", "Trader"})),
         corporation(7, "C", 2, roles({"Trader"})), false},
        {"the same member's fewer roles replace", corporation(7, "C", 1, roles({"Accountant", "Trader"})),
         corporation(7, "C", 1, roles({"Trader"})), true},
    };
    for (const auto &c : cases) {
        std::vector<records::EVECorporation> list;
        if (c.stored)
            list.push_back(*c.stored);
        // Whatever the return value, exactly one record for ID 7 must remain, so an upsert
        // replaces a record rather than appending a second one.
        EXPECT_EQ(app::upsertCorporationRecord(list, c.incoming), c.stores) << c.why;
        ASSERT_EQ(list.size(), 1u) << c.why;
        // Both candidates share id and name, so only director and roles tell them apart.
        const records::EVECorporation &expected = c.stores ? c.incoming : *c.stored;
        EXPECT_EQ(list.front().directorCharacterID, expected.directorCharacterID) << c.why;
        EXPECT_EQ(list.front().roles, expected.roles) << c.why;
    }
}

TEST(CorporationAccess, UpsertOrdersByNameIgnoringCaseAndKeepsEqualNamesInOrder)
{
    // The starting list is not in name order; each upsert must leave the whole list ordered.
    std::vector<records::EVECorporation> list{corporation(1, "b", 1, roles({"Trader"})), corporation(2, "A", 1, roles({"Trader"})),
                                              corporation(3, "same", 1, roles({"Trader"}))};
    app::upsertCorporationRecord(list, corporation(4, "same", 1, roles({"Trader"})));
    app::upsertCorporationRecord(list, corporation(5, "c", 1, roles({"Trader"})));
    std::vector<qint64> ids;
    for (const auto &c : list)
        ids.push_back(c.id);
    // Trace: the names sort to A(2), b(1), c(5), same(3), same(4). "A" comes before "b" only when
    // case is ignored, and 3 stays ahead of 4 because, of two equal names, the record already
    // stored comes first.
    EXPECT_EQ(ids, (std::vector<qint64>{2, 1, 5, 3, 4}));
}

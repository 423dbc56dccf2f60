/*
 * Tests the pure contract models used by the contracts screen: the filter state that builds choice
 * lists and the filtered list from a vector of contracts, and the text helpers that turn one
 * contract into titles, price rows, info rows, a load plan and ordered item sides. Each test
 * builds contracts with the small factory below, runs one model function and compares its output.
 * The fixture pins the default locale to US English so number texts such as "1,234" and "100.00
 * ISK" are predictable, and restores the system locale afterwards.
 */
#include "views/contracts/ContractFilterState.h"
#include "views/contracts/ContractSheetTexts.h"

#include <QLocale>

#include <gtest/gtest.h>

using records::EVEContract;
using views::ContractFilterState;
using views::Tone;

namespace {

// Builds a contract with only the fields the filters read. The type and status are raw codes read
// as Latin-1, while the names are read as UTF-8. An omitted assignee stays empty, which the
// assignee choices drop.
EVEContract contract(qint64 id, const char *type, const char *status, const char *title, const char *issuer,
                     const char *assignee = "")
{
    EVEContract c;
    c.id = id;
    c.type = QString::fromLatin1(type);
    c.status = QString::fromLatin1(status);
    c.title = QString::fromUtf8(title);
    c.issuerName = QString::fromUtf8(issuer);
    c.assigneeName = QString::fromUtf8(assignee);
    return c;
}

// Reduces a list to its ids in order, so a filter result can be compared against an expected id
// list.
std::vector<qint64> ids(const std::vector<EVEContract> &list)
{
    std::vector<qint64> out;
    for (const auto &c : list)
        out.push_back(c.id);
    return out;
}

class ContractModels : public ::testing::Test
{
protected:
    // Number formatting in the count and price texts depends on the default locale, so every test
    // starts from the same one.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};


TEST_F(ContractModels, ChoicesAreDistinctSortedDisplayTexts)
{
    ContractFilterState state;
    // Two contracts share issuer "Alpha", so it should appear once, and one contract has an empty
    // issuer. Only contract 1 has an assignee.
    state.recompute({contract(1, "courier", "finished_issuer", "", "bravo", "Zed"),
                     contract(2, "item_exchange", "finished_contractor", "", "Alpha"),
                     contract(3, "courier", "outstanding", "", "Alpha", ""), contract(4, "auction", "x", "", "Zulu"),
                     contract(5, "loan", "outstanding", "", "")});
    // The empty issuer is kept and sorts first. The order is case-sensitive, so "Zulu" comes
    // before the lowercase "bravo".
    EXPECT_EQ(state.availableIssuers, (std::vector<QString>{QString(), QStringLiteral("Alpha"), QStringLiteral("Zulu"),
                                                            QStringLiteral("bravo")}));
    // Statuses are compared as display texts: "finished_contractor" becomes "Finished
    // (Contractor)", and an unknown code "x" is just capitalised to "X".
    EXPECT_EQ(state.availableStatuses,
              (std::vector<QString>{QStringLiteral("Finished (Contractor)"), QStringLiteral("Finished (Issuer)"),
                                    QStringLiteral("Outstanding"), QStringLiteral("X")}));
    EXPECT_EQ(state.availableTypes, (std::vector<QString>{QStringLiteral("Auction"), QStringLiteral("Courier"),
                                                          QStringLiteral("Item Exchange"), QStringLiteral("Loan")}));
    // Only "Zed" is listed; the empty assignees of the other contracts add no choice, unlike the
    // empty issuer above.
    EXPECT_EQ(state.availableAssignees, (std::vector<QString>{QStringLiteral("Zed")}));

    ContractFilterState none;
    none.recompute({});
    EXPECT_TRUE(none.filtered.empty() && none.availableTypes.empty() && none.availableIssuers.empty());
}

TEST_F(ContractModels, FiltersAndSearch)
{
    const std::vector<EVEContract> all{contract(1, "courier", "outstanding", "My ABC deal", "Kara"),
                                       contract(2, "item_exchange", "outstanding", "Ships", "Abc Trading", "Borin"),
                                       contract(3, "courier", "finished", "Haul", "All", "Borin"),
                                       contract(4, "auction", "outstanding", "no-blank", "Kara")};
    // Each case sets some filters on a fresh state and lists the ids expected after recompute.
    const struct {
        const char *why;
        std::function<void(ContractFilterState &)> set;
        std::vector<qint64> shown;
    } cases[] = {
        {"nothing chosen", [](ContractFilterState &) {}, {1, 2, 3, 4}},
        {"search case-insensitive in title or issuer", [](auto &s) { s.search = QStringLiteral("abc"); }, {1, 2}},
        {"a type name is not searched", [](auto &s) { s.search = QStringLiteral("Courier"); }, {}},
        {"a blank is a character", [](auto &s) { s.search = QStringLiteral(" "); }, {1, 2}},
        {"type filter on display names", [](auto &s) { s.typeFilter = QStringLiteral("Courier"); }, {1, 3}},
        {"an issuer named All filters", [](auto &s) { s.issuerFilter = QStringLiteral("All"); }, {3}},
        {"no assignee drops out", [](auto &s) { s.assigneeFilter = QStringLiteral("Borin"); }, {2, 3}},
        {"filters combine", [](auto &s) {
             s.assigneeFilter = QStringLiteral("Borin");
             s.statusFilter = QStringLiteral("Finished");
         },
         {3}},
    };
    // SCOPED_TRACE tags any failure with the case's reason. The state is fresh for each case, so
    // no filter leaks from one case into the next.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        ContractFilterState state;
        c.set(state);
        state.recompute(all);
        EXPECT_EQ(ids(state.filtered), c.shown);
    }

    // Neither remaining contract is an auction. The filter is not reset, so the result is empty
    // rather than falling back to everything.
    ContractFilterState stale;
    stale.typeFilter = QStringLiteral("Auction");
    stale.recompute({all[0], all[1]});
    EXPECT_TRUE(stale.filtered.empty()) << "a filter keeps its value when nothing has it any more";
    EXPECT_EQ(stale.typeFilter, QStringLiteral("Auction"));
    // The total uses the locale's grouping, which is why the fixture pins US English.
    EXPECT_EQ(views::contractCountText(0, 1234), QStringLiteral("0 of 1,234"));
}

TEST_F(ContractModels, PerspectiveTextsAndColours)
{
    records::EVECharacter me;
    me.id = 7;
    records::EVECorporation corp;
    corp.id = 98;
    // One contract is reused for every case below; only the issuer, corporation flag and assignee
    // change between cases.
    EVEContract c = contract(1, "item_exchange", "outstanding", "", "Me");
    c.price = 100;
    c.reward = 20;

    const struct {
        const char *why;
        views::ContractSource source;
        qint64 issuerID;
        bool forCorporation;
        qint64 assigneeID;
        bool issuer;
    } cases[] = {
        {"own character", {me}, 7, false, 0, true},
        {"another character", {me}, 8, false, 0, false},
        {"corporation issuing in its own name", {corp}, 98, true, 0, true},
        {"member issuing on the corporation's behalf", {corp}, 7, true, 0, true},
        {"member's private contract seen by the corporation", {corp}, 7, false, 0, false},
        {"contract assigned to the corporation", {corp}, 5, true, 98, false},
    };
    // Shows that a corporation source counts as the issuer when the corporation id matches, or
    // when its member issued with forCorporation set. A member's private contract does not count,
    // and neither does a contract merely assigned to the corporation.
    for (const auto &e : cases) {
        SCOPED_TRACE(e.why);
        c.issuerID = e.issuerID;
        c.forCorporation = e.forCorporation;
        c.assigneeID = e.assigneeID;
        EXPECT_EQ(views::isIssuer(c, e.source), e.issuer);
    }

    using Row = views::ContractPriceRow;
    // From the issuer's side the price of 100 is received (green) and the reward of 20 is paid
    // (red). The next check shows the colours and wording swap for the other side.
    EXPECT_EQ(views::contractPriceRows(c, true),
              (std::vector<Row>{{QStringLiteral("You Will Receive"), QStringLiteral("100.00 ISK"), Tone::Green},
                                {QStringLiteral("Reward You Pay"), QStringLiteral("20.00 ISK"), Tone::Red}}));
    EXPECT_EQ(views::contractPriceRows(c, false),
              (std::vector<Row>{{QStringLiteral("You Will Pay"), QStringLiteral("100.00 ISK"), Tone::Red},
                                {QStringLiteral("Reward You Receive"), QStringLiteral("20.00 ISK"), Tone::Green}}));
    c.price = 0;
    c.reward = 0;
    // With price and reward both zero there are no rows at all, not rows showing "0.00 ISK".
    EXPECT_TRUE(views::contractPriceRows(c, true).empty());

    // The issuer gives the included items and receives the excluded ones, so the included title is
    // red for the issuer and the excluded title is red for the other side.
    const auto mine = views::contractItemTitles(true);
    EXPECT_EQ(mine.included, QStringLiteral("You Will Give"));
    EXPECT_EQ(mine.includedTone, Tone::Red);
    EXPECT_EQ(mine.excluded, QStringLiteral("You Will Receive (in items)"));
    const auto theirs = views::contractItemTitles(false);
    EXPECT_EQ(theirs.included, QStringLiteral("You Will Get"));
    EXPECT_EQ(theirs.excludedTone, Tone::Red);
}

TEST_F(ContractModels, LoadPlanInfoRowsAndItemOrder)
{
    using Plan = views::ContractLoadPlan;
    // The first flag is set for item exchanges and auctions, and the second only for auctions.
    // Couriers and loans set neither.
    EXPECT_EQ(views::contractLoadPlan(contract(1, "item_exchange", "", "", "")), (Plan{true, false}));
    EXPECT_EQ(views::contractLoadPlan(contract(1, "auction", "", "", "")), (Plan{true, true}));
    EXPECT_EQ(views::contractLoadPlan(contract(1, "courier", "", "", "")), (Plan{false, false}));
    EXPECT_EQ(views::contractLoadPlan(contract(1, "loan", "", "", "")), (Plan{false, false}));

    EVEContract courier = contract(1, "courier", "weird", "", "Kara");
    courier.startLocationName = QStringLiteral("Jita");
    courier.endLocationName = QStringLiteral("Amarr");
    courier.availability = QStringLiteral("public");
    // Issued and expiry dates equal "now", so the date rows render the same way on every run.
    const QDateTime now(QDate(2025, 3, 14), QTime(12, 0), Qt::UTC);
    courier.dateIssued = now;
    courier.dateExpired = now;
    std::vector<QString> labels;
    // Shows the fixed row order for a courier, with the pickup and destination rows placed between
    // status and the dates.
    for (const auto &row : views::contractInfoRows(courier, now))
        labels.push_back(row.label);
    EXPECT_EQ(labels, (std::vector<QString>{QStringLiteral("Info by Issuer"), QStringLiteral("Type"),
                                            QStringLiteral("Issued By"), QStringLiteral("Availability"),
                                            QStringLiteral("Status"), QStringLiteral("Pickup"),
                                            QStringLiteral("Destination"), QStringLiteral("Date Issued"),
                                            QStringLiteral("Expiration Date")}));
    const auto rows = views::contractInfoRows(courier, now);
    // The contract's title is empty, so the "Info by Issuer" row shows "(None)".
    EXPECT_EQ(rows[0].value, QStringLiteral("(None)"));
    EXPECT_EQ(rows[4].tone, Tone::Primary) << "an unmapped status falls back to the primary colour";
    // An empty title makes the sheet title "[Multiple Items]", here even for a courier.
    EXPECT_EQ(views::contractSheetTitle(courier), QStringLiteral("[Multiple Items]"));

    const auto named = [](const char *name, bool included, qint64 record) {
        records::EVEContractItem item;
        item.typeName = QString::fromLatin1(name);
        item.isIncluded = included;
        item.recordID = record;
        return item;
    };
    // Record 6 is not included, so it goes to the excluded side.
    const auto sides = views::contractItemSides({named("Veldspar", true, 1), named("Raven", true, 2),
                                                 named("aardvark", true, 3), named("Tritanium", true, 4),
                                                 named("Raven", true, 5), named("Ore", false, 6)});
    std::vector<qint64> order;
    for (const auto &item : sides.included)
        order.push_back(item.recordID);
    // Included items sort by type name case-sensitively, so "aardvark" comes after "Veldspar". The
    // two Ravens keep their input order, 2 before 5.
    EXPECT_EQ(order, (std::vector<qint64>{2, 5, 4, 1, 3}));
    ASSERT_EQ(sides.excluded.size(), 1u);
}

} // namespace

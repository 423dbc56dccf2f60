/*
 * Tests of the contract helpers behind the global contracts list. `allContracts` merges each
 * character's and corporation's contracts into tagged pairs. `characterContracts` and
 * `filteredContracts` then narrow them by a ContractFilters value. `contractOptions` and
 * `contractFilterTitle` fill the filter menus, and `globalContractRow` builds a painted row. The
 * fixture fixes the locale to US English so that grouped numbers and amounts read the same on
 * every machine.
 */
#include "views/global/GlobalContractRow.h"
#include "views/global/GlobalContractsData.h"

#include <QLocale>

#include <gtest/gtest.h>

#include "GlobalTestParts.h"

using namespace global;
using globaltest::pilot;
using globaltest::texts;

namespace {

// Issue dates are offsets in minutes from this fixed moment, so their order never depends on the
// clock.
const QDateTime T0(QDate(2026, 5, 14), QTime(12, 0), Qt::UTC);

records::EVEContract contract(qint64 id, const char *type, const char *status, int minutes, const char *issuer = "Aria",
                              const char *assignee = "", const char *title = "")
{
    records::EVEContract c;
    c.id = id;
    c.type = QString::fromUtf8(type);
    c.status = QString::fromUtf8(status);
    c.dateIssued = T0.addSecs(minutes * 60);
    c.issuerName = QString::fromUtf8(issuer);
    c.assigneeName = QString::fromUtf8(assignee);
    c.title = QString::fromUtf8(title);
    return c;
}

// Pair IDs join owner and contract, so 11 held by owner 1 reads "1-11".
std::vector<QString> ids(const std::vector<TaggedContract> &pairs)
{
    std::vector<QString> out;
    for (const auto &pair : pairs)
        out.push_back(pair.id());
    return out;
}

class GlobalContracts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        corporation.id = 98;
        corporation.name = QStringLiteral("Ore & Sons");
        // Character contracts are keyed by character ID and corporation contracts by corporation
        // ID 98. Contract 12 has an empty issuer and was issued ten minutes earlier than the rest.
        stored = {{1, {contract(11, "item_exchange", "outstanding", 0, "Aria", "", "Ships"),
                       contract(12, "courier", "finished", -10, "", "Brin")}},
                  {2, {contract(21, "auction", "outstanding", 0, "zed", "Aria")}}};
        corpStored = {{98, {contract(31, "item_exchange", "deleted", 0, "Brin", "bob")}}};
        all = allContracts(characters, stored, {corporation}, corpStored);
    }

    std::vector<records::EVECharacter> characters{pilot(1, "Aria"), pilot(2, "Brin")};
    records::EVECorporation corporation;
    ContractsByOwner stored;
    ContractsByOwner corpStored;
    std::vector<TaggedContract> all;
};


TEST_F(GlobalContracts, MergedNewestFirstWithCorporationsLast)
{
    // Contracts 11, 21 and 31 are all issued at minute 0 and come before 12, issued ten minutes
    // earlier. Among the equal times, the corporation's contract follows the characters'.
    EXPECT_EQ(ids(all), (std::vector<QString>{"1-11", "2-21", "98-31", "1-12"}));
    // The corporation's entry carries an owner flagged as a corporation.
    EXPECT_TRUE(all.at(2).character->isCorporation.value_or(false));
}

TEST_F(GlobalContracts, FiltersAndSearch)
{
    const auto filters = [](qint64 character, const char *type, const char *status, const char *issuer,
                            const char *assignee, const char *search) {
        ContractFilters f;
        f.character = character;
        f.type = QString::fromUtf8(type);
        f.status = QString::fromUtf8(status);
        f.issuer = QString::fromUtf8(issuer);
        f.assignee = QString::fromUtf8(assignee);
        f.search = QString::fromUtf8(search);
        return f;
    };
    // "All" leaves a field unfiltered and character 0 leaves the owner unfiltered. An empty issuer
    // matches only contract 12. The assignee must match exactly, "bob" in lower case. The search
    // ignores case and reaches the title, the owner's name ("Ore & Sons") and the type, but not
    // the status.
    const struct {
        const char *why;
        ContractFilters filters;
        std::vector<QString> shown;
    } cases[] = {
        {"nothing set", {}, {"1-11", "2-21", "98-31", "1-12"}},
        {"a character hides the corporation", filters(1, "All", "All", "All", "All", ""), {"1-11", "1-12"}},
        {"type by display name", filters(0, "Item Exchange", "All", "All", "All", ""), {"1-11", "98-31"}},
        {"status by display name", filters(0, "All", "Outstanding", "All", "All", ""), {"1-11", "2-21"}},
        {"an empty issuer is a value", filters(0, "All", "All", "", "All", ""), {"1-12"}},
        {"assignee exactly", filters(0, "All", "All", "All", "bob", ""), {"98-31"}},
        {"search in capitals", filters(0, "All", "All", "All", "All", "SHIP"), {"1-11"}},
        {"search reaches the owner", filters(0, "All", "All", "All", "All", "sons"), {"98-31"}},
        {"search never reaches the status", filters(0, "All", "All", "All", "All", "outstanding"), {}},
        {"search in the type", filters(0, "All", "All", "All", "All", "auction"), {"2-21"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // Narrowing by character comes first, as in the tab, and the other filters apply to what
        // remains.
        EXPECT_EQ(ids(filteredContracts(characterContracts(all, c.filters.character), c.filters)), c.shown);
    }
}

TEST_F(GlobalContracts, ChoosingACharacterResetsTheTextFilters)
{
    ContractFilters f;
    f.search = QStringLiteral(" ");
    // A search of only spaces already counts as an active filter.
    EXPECT_TRUE(f.hasActive()) << "blanks count";
    f.search.clear();
    EXPECT_FALSE(f.hasActive());
    f.type = QStringLiteral("Courier");
    f.status = QStringLiteral("Finished");
    f.issuer = f.assignee = QStringLiteral("x");
    f.search = QStringLiteral("kept");
    // Choosing a character puts the four menu fields back to "All" but keeps the search, so the
    // filters stay active.
    f.chooseCharacter(2);
    EXPECT_EQ(f.character, 2);
    EXPECT_EQ(QStringList({f.type, f.status, f.issuer, f.assignee}), QStringList({"All", "All", "All", "All"}));
    EXPECT_EQ(f.search, QStringLiteral("kept"));
    EXPECT_TRUE(f.hasActive());
}

TEST_F(GlobalContracts, OptionsTitlesAndCount)
{
    using K = ContractFilterKind;
    // Options list "All" first, then the distinct values in order, using display names for type
    // and status. Values are compared with case: "zed" and "bob" come after the capitalised names.
    // The issuer list keeps contract 12's empty issuer, while the assignee list shows no empty
    // entry.
    EXPECT_EQ(contractOptions(all, K::Type), (QStringList{"All", "Auction", "Courier", "Item Exchange"}));
    EXPECT_EQ(contractOptions(all, K::Status), (QStringList{"All", "Deleted", "Finished", "Outstanding"}));
    EXPECT_EQ(contractOptions(all, K::Issuer), (QStringList{"All", "", "Aria", "Brin", "zed"}));
    EXPECT_EQ(contractOptions(all, K::Assignee), (QStringList{"All", "Aria", "Brin", "bob"}));
    // Character 2 holds only the auction, so only its type is offered.
    EXPECT_EQ(contractOptions(characterContracts(all, 2), K::Type), (QStringList{"All", "Auction"}));
    EXPECT_EQ(contractOptions({}, K::Assignee), QStringList{"All"});

    // For "All", a title names the kind in the plural; any other value is shown as it is.
    EXPECT_EQ(contractFilterTitle(K::Type, "All"), QStringLiteral("All Types"));
    EXPECT_EQ(contractFilterTitle(K::Status, "All"), QStringLiteral("All Statuses"));
    EXPECT_EQ(contractFilterTitle(K::Issuer, "All"), QStringLiteral("All Issuers"));
    EXPECT_EQ(contractFilterTitle(K::Assignee, "All"), QStringLiteral("All Assignees"));
    EXPECT_EQ(contractFilterTitle(K::Type, "Courier"), QStringLiteral("Courier"));

    EXPECT_EQ(contractCountText(1, 1), QStringLiteral("1 of 1"));
    // Thousands are grouped by the US English locale set in `SetUp`.
    EXPECT_EQ(contractCountText(1200, 3000), QStringLiteral("1,200 of 3,000"));
    // With the first flag false, the second flag chooses the list and the third tells "no results"
    // from "no contracts".
    EXPECT_EQ(contractsContent(false, true, true), ContractsContent::List);
    EXPECT_EQ(contractsContent(false, false, true), ContractsContent::NoResults);
    EXPECT_EQ(contractsContent(false, false, false), ContractsContent::NoContracts);
}

TEST_F(GlobalContracts, Rows)
{
    const auto aria = pilot(1, "Aria");
    // Issued by Aria herself with no assignee, so the party reads "→ Anyone"; the price is the one
    // amount.
    auto own = contract(1, "item_exchange", "outstanding", 0);
    own.issuerID = 1;
    own.price = 1234.5;
    // Issued by someone else to Aria: a courier with both ends gets a route line, and the reward
    // is shown with a plus sign.
    auto toOwner = contract(2, "courier", "in_progress", 0, "Zed", "Aria", "Move stuff");
    toOwner.issuerID = 7;
    toOwner.startLocationName = QStringLiteral("Jita");
    toOwner.endLocationName = QStringLiteral("Amarr");
    toOwner.reward = 5e6;
    auto oneEnd = toOwner;
    oneEnd.endLocationName.clear();
    auto notCourier = toOwner;
    notCourier.type = QStringLiteral("item_exchange");
    // An unknown type is shown as "Loan", an unknown status gets the secondary tone, and both the
    // price and the reward are listed.
    auto odd = contract(3, "loan", "weird_state", 0);
    odd.price = 10;
    odd.reward = 20;

    const struct {
        const char *why;
        records::EVEContract contract;
        const char *title;
        const char *party;
        bool route;
        views::Tone dot;
        QStringList amounts;
    } cases[] = {
        {"own, to anyone", own, "Item Exchange", "→ Anyone", false, views::Tone::Blue, {"1,234.50 ISK"}},
        {"someone else's courier to the owner", toOwner, "Move stuff", "Zed → Aria", true, views::Tone::Yellow,
         {"+5,000,000.00 ISK"}},
        {"a courier missing a location", oneEnd, "Move stuff", "Zed → Aria", false, views::Tone::Yellow,
         {"+5,000,000.00 ISK"}},
        {"not a courier", notCourier, "Move stuff", "Zed → Aria", false, views::Tone::Yellow, {"+5,000,000.00 ISK"}},
        {"an unknown status, both amounts", odd, "Loan", "Aria → Anyone", false, views::Tone::Secondary,
         {"10.00 ISK", "+20.00 ISK"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(contractPartyText(aria, c.contract), QString::fromUtf8(c.party));
        EXPECT_EQ(showsRoute(c.contract), c.route);
        const views::PaintedRow row = globalContractRow(aria, c.contract);
        EXPECT_EQ(row.dot, c.dot);
        EXPECT_EQ(texts(row.lines.at(0)), QStringList{QString::fromUtf8(c.title)});
        EXPECT_EQ(texts(row.lines.at(1)), (QStringList{"Aria", "·", QString::fromUtf8(c.party)}));
        // A row has a title line, a party line, an optional route line and a status line: 4 lines
        // with a route, 3 without.
        EXPECT_EQ(row.lines.size(), c.route ? 4u : 3u);
        if (c.route) {
            // A box, the start, an arrow, the end: both marks are symbols, not text.
            const auto &route = row.lines.at(2).parts;
            ASSERT_EQ(route.size(), 4u);
            EXPECT_EQ(route[0].symbol, QStringLiteral("shippingbox"));
            EXPECT_EQ(route[1].text, QStringLiteral("Jita"));
            EXPECT_TRUE(route[1].symbol.isEmpty());
            EXPECT_EQ(route[2].symbol, QStringLiteral("arrow.right"));
            EXPECT_EQ(route[3].text, QStringLiteral("Amarr"));
        }
        // The status line starts with the status's display name, in the same tone as the dot.
        EXPECT_EQ(row.lines.back().parts.front().text, c.contract.statusDisplayName());
        EXPECT_EQ(row.lines.back().parts.front().tone, c.dot);
        QStringList amounts;
        // The trailing lines hold the amounts, price before reward.
        for (const auto &line : row.trailing)
            amounts << texts(line);
        EXPECT_EQ(amounts, c.amounts);
    }
}

} // namespace

/*
 * Checks the helpers behind the combined wallet view. allJournal and allTransactions merge each
 * character's stored entries into one list of pairs, each identified as "character-entry".
 * totalBalance and combinedBalanceText give the summed balance, and emptyWalletText gives the
 * placeholder. globalJournalRow and globalTransactionRow turn one pair into a painted row. Dates
 * are offsets from the fixed time T0, and SetUp fixes the locale so amounts format as the
 * expectations read.
 */
#include "views/global/GlobalWalletRows.h"

#include <QLocale>

#include <gtest/gtest.h>

#include "GlobalTestParts.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace global_wallet_rows_test {

using namespace global;
using globaltest::pilot;
using globaltest::texts;


const QDateTime T0(QDate(2026, 5, 14), QTime(12, 0), Qt::UTC);

// Builds a journal entry the given minutes from T0. The defaults make a 10 ISK player donation
// with no description, and an empty amount leaves the entry's amount unset.
records::EVEWalletJournalEntry journal(qint64 id, int minutes, std::optional<double> amount = 10,
                                       const char *refType = "player_donation", const char *description = "")
{
    records::EVEWalletJournalEntry e;
    e.id = id;
    e.date = T0.addSecs(minutes * 60);
    e.amount = amount;
    e.refType = QString::fromUtf8(refType);
    e.description = QString::fromUtf8(description);
    return e;
}

records::EVEWalletTransaction transaction(qint64 id, int minutes, bool buy = true)
{
    records::EVEWalletTransaction t;
    t.id = id;
    t.date = T0.addSecs(minutes * 60);
    t.typeName = QStringLiteral("Tritanium");
    t.quantity = 1500;
    t.unitPrice = 2.5;
    t.isBuy = buy;
    return t;
}

class GlobalWallet : public ::testing::Test
{
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
};


TEST_F(GlobalWallet, MergedNewestFirstWithTiesInCharacterOrder)
{
    const std::vector<records::EVECharacter> characters{pilot(1, "Aria"), pilot(2, "Brin"), pilot(3, "Cato")};
    // Entries for 9 have no character in the list and do not appear. Newest first gives 2-22 at +5
    // minutes. 1-11 and 2-21 share T0 and follow character order, not hash order, and 1-12 at -5
    // minutes comes last.
    const QHash<qint64, std::vector<records::EVEWalletJournalEntry>> journals{
        {2, {journal(21, 0), journal(22, 5)}}, {1, {journal(11, 0), journal(12, -5)}}, {9, {journal(91, 60)}}};
    std::vector<QString> order;
    for (const auto &pair : allJournal(characters, journals))
        order.push_back(pair.id());
    EXPECT_EQ(order, (std::vector<QString>{"2-22", "1-11", "2-21", "1-12"}));

    // Both transactions share T0, so character order alone puts 1 before 3.
    const QHash<qint64, std::vector<records::EVEWalletTransaction>> stored{{3, {transaction(31, 0)}},
                                                                          {1, {transaction(11, 0)}}};
    order.clear();
    for (const auto &pair : allTransactions(characters, stored))
        order.push_back(pair.id());
    EXPECT_EQ(order, (std::vector<QString>{"1-11", "3-31"}));
}

TEST_F(GlobalWallet, CombinedBalance)
{
    const std::vector<records::EVECharacter> characters{pilot(1, "Aria"), pilot(2, "Brin")};
    records::EVECorporation corporation;
    corporation.id = 98;
    const auto info = [](double balance) {
        records::EVECharacterInfo i;
        i.walletBalance = balance;
        return i;
    };
    using Divisions = QHash<qint64, std::vector<records::EVECorpWalletDivision>>;
    // Two division lists for corporation 98, matched by its id: one pair that cancels to 0, and
    // one division holding 1000.
    const Divisions zeroSum{{98, {{1, {}, 500}, {2, {}, -500}}}};
    const Divisions some{{98, {{1, {}, 1000}}}};
    // Traced: with no character information, divisions summing to 0 give no balance, while 1000
    // gives 1000. A character with information counts even at 0. Brin's -2500 plus the
    // corporation's 1000 gives -1500. A corporation with no division entry adds 0 to Aria's 5.
    const struct {
        const char *why;
        std::vector<records::EVECharacter> characters;
        QHash<qint64, records::EVECharacterInfo> info;
        std::vector<records::EVECorporation> corporations;
        Divisions divisions;
        std::optional<double> total;
    } cases[] = {
        {"nothing at all", {}, {}, {}, {}, std::nullopt},
        {"no information and corporations summing to 0", characters, {}, {corporation}, zeroSum, std::nullopt},
        {"a corporation alone", characters, {}, {corporation}, some, 1000.0},
        {"characters at 0 still give a balance", characters, {{1, info(0)}}, {}, {}, 0.0},
        {"characters without information are skipped", characters, {{2, info(-2500)}}, {corporation}, some, -1500.0},
        {"a corporation without divisions counts 0", characters, {{1, info(5)}}, {corporation}, {}, 5.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(totalBalance(c.characters, c.info, c.corporations, c.divisions), c.total);
    }
    // The text keeps two decimals, groups thousands and puts the minus sign before the digits.
    EXPECT_EQ(combinedBalanceText(1500), QStringLiteral("1,500.00 ISK"));
    EXPECT_EQ(combinedBalanceText(0), QStringLiteral("0.00 ISK"));
    EXPECT_EQ(combinedBalanceText(-1500), QStringLiteral("-1,500.00 ISK"));
}

TEST_F(GlobalWallet, EmptyListText)
{
    EXPECT_EQ(emptyWalletText(WalletList::Journal, false), QStringLiteral("No journal entries."));
    EXPECT_EQ(emptyWalletText(WalletList::Transactions, false), QStringLiteral("No transactions."));
    // While loading, the transactions list shows "Loading…" instead of its empty text.
    EXPECT_EQ(emptyWalletText(WalletList::Transactions, true), QStringLiteral("Loading…"));
}

TEST_F(GlobalWallet, JournalRows)
{
    const auto aria = pilot(1, "Aria");
    // The reference type prints in title case whatever its case, so "player_donation" and
    // "PLAYER_DONATION" both read "Player Donation". An unset or zero amount counts as incoming,
    // green with an up arrow, and the unset one shows as "-". -2.5e6 is outgoing and red, "-2.50M
    // ISK". A description adds two parts to the detail line.
    const struct {
        const char *why;
        records::EVEWalletJournalEntry entry;
        const char *symbol;
        views::Tone tone;
        const char *title;
        int detailParts;
        const char *amount;
    } cases[] = {
        {"no amount counts as incoming", journal(1, 0, std::nullopt), "arrow.up.circle.fill", views::Tone::Green,
         "Player Donation", 3, "-"},
        {"zero is incoming", journal(1, 0, 0.0, "PLAYER_DONATION"), "arrow.up.circle.fill", views::Tone::Green,
         "Player Donation", 3, "+0.00 ISK"},
        {"outgoing with a description", journal(1, 0, -2.5e6, "market_escrow", "Fees"), "arrow.down.circle.fill",
         views::Tone::Red, "Market Escrow", 5, "-2.50M ISK"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const views::PaintedRow row = globalJournalRow(aria, c.entry);
        EXPECT_EQ(row.symbol, QString::fromUtf8(c.symbol));
        EXPECT_EQ(row.symbolTone, c.tone);
        EXPECT_EQ(texts(row.lines.at(0)), QStringList{QString::fromUtf8(c.title)});
        const QStringList detail = texts(row.lines.at(1));
        EXPECT_EQ(detail.size(), c.detailParts);
        EXPECT_EQ(detail.front(), QStringLiteral("Aria"));
        // The owner's badge: the portrait opens the detail line, before the name.
        EXPECT_EQ(row.lines.at(1).portrait, aria.portraitURL());
        EXPECT_EQ(row.trailing.at(0).parts.at(0).text, QString::fromUtf8(c.amount));
        // The amount takes the same tone as the symbol.
        EXPECT_EQ(row.trailing.at(0).parts.at(0).tone, c.tone);
    }
}

TEST_F(GlobalWallet, TransactionRows)
{
    const views::PaintedRow buy = globalTransactionRow(pilot(1, "Aria"), transaction(1, 0, true));
    EXPECT_EQ(buy.symbol, QStringLiteral("cart.fill"));
    EXPECT_EQ(buy.symbolTone, views::Tone::Red);
    const QStringList detail = texts(buy.lines.at(1));
    // A buy is money going out: a red cart symbol and a negative amount. The detail line gives the
    // quantity times the unit price.
    EXPECT_EQ(detail.mid(0, 5), (QStringList{"Aria", "·", "Buy", "·", "1,500 × 2.50 ISK"}));
    EXPECT_EQ(buy.trailing.at(0).parts.at(0).text, QStringLiteral("-3.75K ISK"));

    EXPECT_EQ(buy.lines.at(1).portrait, pilot(1, "Aria").portraitURL());

    // A sell shows a tag symbol, "Sell" as the third detail part and a green amount.
    const views::PaintedRow sell = globalTransactionRow(pilot(1, "Aria"), transaction(1, 0, false));
    EXPECT_EQ(sell.symbol, QStringLiteral("tag.fill"));
    EXPECT_EQ(texts(sell.lines.at(1)).at(2), QStringLiteral("Sell"));
    EXPECT_EQ(sell.trailing.at(0).parts.at(0).tone, views::Tone::Green);
}

} // namespace global_wallet_rows_test

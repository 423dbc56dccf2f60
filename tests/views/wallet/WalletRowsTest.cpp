/*
 * Checks the wallet's row helpers with no widgets: balance text, tab names, reference-type titles,
 * and the tone, title, amount and detail parts of journal and transaction rows. The fixture sets
 * the default locale to US English before each test, so digit grouping and decimals have one form,
 * and restores the system locale afterwards. The journal cases run in turn on one entry, each
 * setting every field it depends on.
 */
#include "views/wallet/WalletRows.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace views;

namespace {

class WalletRows : public ::testing::Test
{
protected:
    // Number formatting in the helpers follows the default locale, so the expected strings hold
    // only under this one.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

// Keeps only the text of each detail part, so parts can be compared by position.
std::vector<QString> texts(const std::vector<TextPart> &parts)
{
    std::vector<QString> out;
    for (const auto &p : parts)
        out.push_back(p.text);
    return out;
}


TEST_F(WalletRows, BalanceTabAndTitles)
{
    // Two decimals, rounded: .891 shows as .89; no balance at all shows a dash.
    EXPECT_EQ(balanceText(1234567.891), QStringLiteral("1,234,567.89 ISK"));
    EXPECT_EQ(balanceText(std::nullopt), QStringLiteral("-"));
    EXPECT_EQ(walletTabFromRaw(QStringLiteral("Journal")), WalletTab::Journal);
    // Tab names match case by case, so the lower-case form gives no tab.
    EXPECT_FALSE(walletTabFromRaw(QStringLiteral("journal")));
    EXPECT_EQ(refTypeTitle(QStringLiteral("daily_goal_payouts")), QStringLiteral("Daily Goal Payouts"));
    // Snake case becomes words with capitals; an all-capitals type keeps only its first letter
    // upper.
    EXPECT_EQ(refTypeTitle(QStringLiteral("BOUNTY")), QStringLiteral("Bounty"));
}

TEST_F(WalletRows, JournalDirectionAndDetailLine)
{
    records::EVEWalletJournalEntry entry;
    entry.refType = QStringLiteral("player_donation");
    entry.date = QDateTime(QDate(2025, 3, 14), QTime(12, 0), Qt::UTC);
    // A detail has either one part or three: the lead text, a middle dot, then more. A missing or
    // zero amount counts as incoming (green). A reason, even an empty one, leads in place of the
    // description. With neither, one part is left.
    const struct {
        const char *why;
        std::optional<double> amount;
        std::optional<QString> reason;
        QString description;
        Tone tone;
        std::size_t parts;
        QString lead;
    } cases[] = {
        {"no amount is incoming", std::nullopt, std::nullopt, QString(), Tone::Green, 1, {}},
        {"zero is incoming", 0.0, std::nullopt, QStringLiteral("desc"), Tone::Green, 3, QStringLiteral("desc")},
        {"a reason wins over the description", -5.0, QStringLiteral("thanks"), QStringLiteral("desc"), Tone::Red, 3,
         QStringLiteral("thanks")},
        {"an empty reason still stands", 5.0, QString(), QStringLiteral("desc"), Tone::Green, 3, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        entry.amount = c.amount;
        entry.reason = c.reason;
        entry.description = c.description;
        const WalletRowData row = journalRow(entry);
        EXPECT_EQ(row.tone, c.tone);
        EXPECT_EQ(row.title, QStringLiteral("Player Donation"));
        ASSERT_EQ(row.detail.size(), c.parts);
        if (c.parts == 3) {
            EXPECT_EQ(row.detail[0].text, c.lead);
            EXPECT_EQ(row.detail[1].text, QStringLiteral("\u00B7"));
        }
    }
    // With no amount the amount column shows a dash, not zero.
    entry.amount.reset();
    EXPECT_EQ(journalRow(entry).amount, QStringLiteral("-"));
}

TEST_F(WalletRows, TransactionsBuyAndSell)
{
    records::EVEWalletTransaction tx;
    tx.typeName = QStringLiteral("Tritanium");
    tx.quantity = 3;
    tx.unitPrice = 1e6;
    tx.isBuy = true;
    WalletRowData row = transactionRow(tx);
    EXPECT_EQ(row.symbol, QStringLiteral("cart.fill"));
    EXPECT_EQ(row.tone, Tone::Red);
    // Three at one million is shown as 3.00M; a buy spends, so the sign is minus and the tone red.
    EXPECT_EQ(row.amount, QStringLiteral("-3.00M ISK"));
    EXPECT_EQ(texts(row.detail)[0], QStringLiteral("Buy"));
    // The third part is the quantity times the unit price, joined by the multiplication sign.
    EXPECT_EQ(texts(row.detail)[2], QStringLiteral("3 \u00D7 1,000,000.00 ISK"));
    tx.isBuy = false;
    row = transactionRow(tx);
    EXPECT_EQ(row.symbol, QStringLiteral("tag.fill"));
    EXPECT_EQ(row.amount, QStringLiteral("+3.00M ISK"));
    // On a sale the lead part turns green and the amount takes a plus sign.
    EXPECT_EQ(row.detail[0].tone, Tone::Green);
}

} // namespace

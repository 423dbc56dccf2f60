/*
 * Tests the display texts of contracts and bids: status and type names, status colours, ISK
 * amounts, volumes, availability and time to expiry. Amounts are grouped by the default locale,
 * which the fixture pins to US English for each test.
 */
#include "records/ContractDetailRecords.h"
#include "records/ContractRecords.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace records;

namespace {

// Pins the default locale to US English so the separators in expected texts are fixed. It puts the
// system locale back after each test, so a locale change inside a test does not leak into later
// ones.
class ContractTexts : public ::testing::Test
{
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};


TEST_F(ContractTexts, TypeAndStatusNamesAndColours)
{
    // Statuses match exactly. A capitalised "Outstanding" still displays as itself but gets the
    // fallback "secondary" colour, as does the empty status.
    const struct {
        const char *status;
        const char *display;
        const char *colour;
    } statuses[] = {
        {"outstanding", "Outstanding", "blue"},
        {"in_progress", "In Progress", "yellow"},
        {"finished_contractor", "Finished (Contractor)", "green"},
        {"reversed", "Reversed", "red"},
        {"Outstanding", "Outstanding", "secondary"},
        {"", "", "secondary"},
    };
    for (const auto &c : statuses) {
        SCOPED_TRACE(c.status);
        EVEContract contract;
        contract.status = QString::fromLatin1(c.status);
        EXPECT_EQ(contract.statusDisplayName(), QString::fromLatin1(c.display));
        EXPECT_EQ(contract.statusColorName(), QString::fromLatin1(c.colour));
    }
    EVEContract contract;
    for (const auto &[type, display] : {std::pair{"item_exchange", "Item Exchange"}, std::pair{"courier", "Courier"},
                                        std::pair{"swap", "Swap"}, std::pair{"", ""}}) {
        contract.type = QString::fromLatin1(type);
        EXPECT_EQ(contract.typeDisplayName(), QString::fromLatin1(display)) << type;
    }
}

TEST_F(ContractTexts, AmountsAndVolumes)
{
    // Zero, including negative zero, shows as a dash. Other amounts get two decimals, grouping and
    // the ISK suffix, and keep their minus sign.
    const struct {
        double value;
        const char *isk;
    } amounts[] = {{0, "-"}, {-0.0, "-"}, {999, "999.00 ISK"}, {-1500, "-1,500.00 ISK"}, {1234.5, "1,234.50 ISK"},
                   {2.5e9, "2,500,000,000.00 ISK"}};
    for (const auto &c : amounts)
        EXPECT_EQ(formatISK(c.value), QString::fromLatin1(c.isk)) << c.value;

    // The unit steps up at each thousand: 999 stays in m, 1000 is 1.0 km and 2,500,000 is 2.5 Mm.
    // A negative volume stays in the smallest unit.
    const struct {
        double volume;
        const char *text;
    } volumes[] = {{0, "-"}, {999, "999.0 m\xC2\xB3"}, {1000, "1.0 km\xC2\xB3"}, {2500, "2.5 km\xC2\xB3"},
                   {2500000, "2.5 Mm\xC2\xB3"}, {-5, "-5.0 m\xC2\xB3"}};
    EVEContract contract;
    for (const auto &c : volumes) {
        contract.volume = c.volume;
        EXPECT_EQ(contract.formattedVolume(), QString::fromUtf8(c.text)) << c.volume;
    }
    EVEContractBid bid;
    // A default-constructed bid shows 0.00 ISK rather than the dash that formatISK gives a zero.
    EXPECT_EQ(bid.formattedAmount(), QStringLiteral("0.00 ISK"));
    // Switching to German here turns the grouping into dots and the decimal mark into a comma;
    // TearDown restores the locale afterwards.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(formatISK(1234.5), QStringLiteral("1.234,50 ISK"));
}

TEST_F(ContractTexts, AvailabilityAndExpiry)
{
    EVEContract c;
    c.availability = QStringLiteral("public");
    EXPECT_EQ(c.availabilityDisplayName(), QStringLiteral("Public"));
    // Setting an assignee turns the text into a private one naming the assignee, even though
    // availability still says "public".
    c.assigneeName = QStringLiteral("Borin");
    EXPECT_EQ(c.availabilityDisplayName(), QStringLiteral("Private - Borin"));

    const QDateTime now(QDate(2025, 3, 14), QTime(12, 0), Qt::UTC);
    // Time left is shown in whole units, rounded down: 36 hours is 1 day, 90 minutes is 1 hour and
    // 30 minutes is 0 hours. At or past expiry no parenthesised part is added.
    const struct {
        qint64 seconds;
        const char *suffix;
    } cases[] = {{36 * 3600, " (1 day)"}, {48 * 3600, " (2 days)"}, {90 * 60, " (1 hour)"},
                 {30 * 60, " (0 hours)"}, {0, ""}, {-60, ""}};
    for (const auto &e : cases) {
        c.dateExpired = now.addSecs(e.seconds);
        const QString text = c.expirationDisplayText(now);
        EXPECT_TRUE(text.endsWith(QString::fromLatin1(e.suffix))) << text.toStdString();
        if (e.seconds <= 0) {
            EXPECT_FALSE(text.contains(QLatin1Char('('))) << text.toStdString();
        }
    }
}

TEST_F(ContractTexts, ItemsDifferingInOneFieldAreUnequal)
{
    // Equality compares isIncluded too, so flipping only that field makes a copy unequal.
    EVEContractItem a;
    EVEContractItem b = a;
    b.isIncluded = !a.isIncluded;
    EXPECT_NE(a, b);
}

} // namespace

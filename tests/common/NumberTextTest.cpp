/*
 * Checks locale-aware number text: grouped integers, fixed and bounded decimals rounded half to
 * even, compact amounts with k, M and B suffixes, axis amounts with K to T suffixes, and singular
 * or plural item counts. Fixed US and German locales make the expected text independent of the
 * machine's locale and show the swapped group and decimal marks.
 */
#include "common/NumberText.h"

#include <limits>

#include <QLocale>

#include <gtest/gtest.h>

namespace {
const QLocale us(QLocale::English, QLocale::UnitedStates);
const QLocale de(QLocale::German, QLocale::Germany);
}

TEST(NumberText, IntegersAreGroupedExactly)
{
    EXPECT_EQ(common::formatNumber(qint64(0), us), QStringLiteral("0"));
    EXPECT_EQ(common::formatNumber(qint64(1200000), us), QStringLiteral("1,200,000"));
    EXPECT_EQ(common::formatNumber(qint64(1200000), de), QStringLiteral("1.200.000"));
    EXPECT_EQ(common::formatNumber(std::numeric_limits<qint64>::max(), us), QStringLiteral("9,223,372,036,854,775,807"));
    // The minimum has no positive counterpart in qint64, yet all its digits are expected.
    EXPECT_EQ(common::formatNumber(std::numeric_limits<qint64>::min(), us), QStringLiteral("-9,223,372,036,854,775,808"));
    EXPECT_EQ(common::formatNumber(qint64(-4500), de), QStringLiteral("-4.500"));
}

TEST(NumberText, FixedDigitsRoundHalfToEven)
{
    const struct {
        double value;
        int digits;
        const QLocale &locale;
        const char *text;
    } cases[] = {
        {0.0, 2, us, "0.00"},
        {0.0, 2, de, "0,00"},
        {12.5, 0, us, "12"},
        {13.5, 0, us, "14"},
        {2.125, 2, us, "2.12"},
        {2.135, 2, us, "2.13"}, // the binary value lies below the tie
        {1234567.891, 1, us, "1,234,567.9"},
        {1234567.891, 1, de, "1.234.567,9"},
        {-1500.25, 2, us, "-1,500.25"},
        {-0.4, 0, us, "0"},
    };
    // 12.5 goes down to 12 and 13.5 up to 14, the even neighbour. 2.125 is exact in binary and
    // goes to 2.12, and -0.4 rounds to 0 without a minus sign.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(common::formatNumber(c.value, c.digits, c.locale), QString::fromUtf8(c.text));
    }
}

TEST(NumberText, BoundedDigitsDropTrailingZeros)
{
    // The two counts are the fewest and the most decimals; trailing zeros are dropped down to the
    // fewest, so 1.0 gives "1" with 0 but "1,0" with 1.
    EXPECT_EQ(common::formatNumber(1.0, 0, 2, us), QStringLiteral("1"));
    EXPECT_EQ(common::formatNumber(1.5, 0, 2, us), QStringLiteral("1.5"));
    EXPECT_EQ(common::formatNumber(1.234, 0, 2, us), QStringLiteral("1.23"));
    EXPECT_EQ(common::formatNumber(1.0, 1, 2, de), QStringLiteral("1,0"));
    EXPECT_EQ(common::formatNumber(2500.0, 0, 1, us), QStringLiteral("2,500"));
}

TEST(NumberText, NonFiniteValuesStillGiveText)
{
    EXPECT_EQ(common::formatNumber(std::numeric_limits<double>::quiet_NaN(), 2, us), QStringLiteral("NaN"));
    EXPECT_FALSE(common::formatNumber(std::numeric_limits<double>::infinity(), 0, 1, us).isEmpty());
}

TEST(NumberText, CompactNumbersKeepTheirSuffixAfterRounding)
{
    const struct {
        double value;
        const char *text;
    } cases[] = {
        {1'500'000'000, "1.50 B"}, {2'345'678, "2.35 M"}, {12'500, "12.5 k"}, {1'000, "1.0 k"},
        {999.4, "999"},            {999.6, "1,000"},      {999'999, "1,000.0 k"}, {999'999'999, "1,000.00 M"},
        {0, "0"},                  {-5'000'000, "-5,000,000"},
    };
    // B and M take two decimals and k one. The band is chosen before rounding, so 999,999 stays in
    // k as "1,000.0 k", and 999.6 becomes "1,000" with no suffix. The negative values shown get no
    // suffix.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(common::compactNumber(c.value, us), QString::fromLatin1(c.text));
    }
}

TEST(NumberText, AxisAmountsPickTheirBandBeforeRounding)
{
    const struct {
        double value;
        const QLocale &locale;
        const char *text;
    } cases[] = {
        {0, us, "0"},           {950, us, "950"},         {1'000, us, "1K"},       {1'500, us, "1.5K"},
        {2e6, us, "2M"},        {1.25e6, us, "1.2M"},     {3.4e9, us, "3.4B"},     {7e12, us, "7T"},
        {5e15, us, "5,000T"},   {-2.5e6, us, "-2.5M"},    {999'999, us, "1,000K"}, {999.6, us, "1,000"},
        {-999.4, us, "-999"},   {1.25e6, de, "1,2M"},     {5e15, de, "5.000T"},    {-0.4, us, "0"},
    };
    // Axis suffixes are upper case with no space and carry at most one decimal, with trailing
    // zeros dropped. 1.25e6 gives 1.2M, the even neighbour. T is the largest band, so 5e15 is
    // 5,000T, and 999,999 stays in K as 1,000K.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(common::formatAxisAmount(c.value, c.locale), QString::fromUtf8(c.text));
    }
    EXPECT_EQ(common::formatAxisAmount(std::numeric_limits<double>::quiet_NaN(), us), QStringLiteral("NaN"));
}

TEST(NumberText, FixedDigitsOfNegativeAndGermanAmounts)
{
    EXPECT_EQ(common::formatNumber(-1500.0, 2, us), QStringLiteral("-1,500.00"));
    EXPECT_EQ(common::formatNumber(1234.5, 2, de), QStringLiteral("1.234,50"));
    EXPECT_EQ(common::formatNumber(1.25, 1, us), QStringLiteral("1.2"));
    EXPECT_EQ(common::compactNumber(2.5e9, us), QStringLiteral("2.50 B"));
    EXPECT_EQ(common::compactNumber(1'500, us), QStringLiteral("1.5 k"));
    EXPECT_EQ(common::compactNumber(-5'000, us), QStringLiteral("-5,000"));
}

TEST(NumberText, ItemCountsAreSingularForOneOnly)
{
    const struct {
        qint64 count;
        const char *text;
    } cases[] = {{0, "0 items"}, {1, "1 item"}, {2, "2 items"}, {-1, "-1 items"}, {1500, "1,500 items"}};
    // Only exactly 1 is singular; -1 takes the plural, and the count is grouped by the locale.
    for (const auto &c : cases)
        EXPECT_EQ(common::itemCountText(c.count, us), QString::fromLatin1(c.text)) << c.count;
    EXPECT_EQ(common::itemCountText(1500, de), QStringLiteral("1.500 items"));
}

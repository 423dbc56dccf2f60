/*
 * Checks the strict 64-bit integer and double parsers against tables of text and expected results,
 * where nullopt means the text must be refused. Each row goes through the byte entry as a
 * QByteArrayView and through the UTF-16 entry as a Latin-1 QString, and both must agree. The
 * integer table fixes the exact range ends, leading zeros, a lone sign and any stray character.
 * The double table fixes the decimal and exponent forms that are accepted, and refuses overflow,
 * underflow, infinities, NaN and hexadecimal floats.
 */
#include "common/StrictNumber.h"

#include <limits>

#include <QString>

#include <gtest/gtest.h>

// Every case runs through both the byte and the UTF-16 entry, which share the grammar
// but not the code path that reads characters.

TEST(StrictNumber, Int64IsSignAndDigitsOnly)
{
    // Leading zeros do not count toward overflow: the row of twenty-two zeros before the largest
    // value still parses, while one past either end of the range, or any longer digit run, is
    // refused.
    const struct {
        const char *text;
        std::optional<qint64> expected;
    } cases[] = {
        {"0", 0},
        {"42", 42},
        {"+7", 7},
        {"-7", -7},
        {"007", 7},
        {"-0", 0},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"00000000000000000000009223372036854775807", std::numeric_limits<qint64>::max()},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"18446744073709551616", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"1.0", std::nullopt},
        {"1e3", std::nullopt},
        {"abc", std::nullopt},
        {"0x10", std::nullopt},
        {"+-5", std::nullopt},
        {"5\n", std::nullopt},
    };
    // Every row is checked twice, so a grammar difference between the two character readers shows
    // up as a failure on only one of the two lines.
    for (const auto &c : cases) {
        // Failures are tagged with the input text, since the loop gives no other way to tell the
        // rows apart.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(common::parseStrictInt64(QByteArrayView(c.text)), c.expected);
        // The inputs are all ASCII, so fromLatin1 gives the UTF-16 entry the same characters the
        // byte entry sees.
        EXPECT_EQ(common::parseStrictInt64(QString::fromLatin1(c.text)), c.expected);
    }
    // A digit outside ASCII (Arabic-Indic five) is not a digit here.
    EXPECT_EQ(common::parseStrictInt64(QStringView(u"\u0665")), std::nullopt);
    // The explicit length of 3 keeps the embedded NUL inside the view, so the parser sees "4",
    // NUL, "2" and must refuse the whole text instead of reading 4 up to the NUL.
    EXPECT_EQ(common::parseStrictInt64(QByteArrayView("4\0" "2", 3)), std::nullopt);
}

// Any of the integer, fraction or exponent parts may be missing so long as at least one digit
// remains before the exponent, so ".5" and "5." parse while "." and "e5" do not.
TEST(StrictNumber, DoubleIsFiniteDecimalOnly)
{
    // "1e-400" is refused like "1e400": a result that underflows counts as unrepresentable, not as
    // zero. The integer-overflowing "9223372036854775808" is still a valid double.
    const struct {
        const char *text;
        std::optional<double> expected;
    } cases[] = {
        {"2.5", 2.5},
        {"0", 0.0},
        {"60", 60.0},
        {"+1.5", 1.5},
        {"-1.5", -1.5},
        {".5", 0.5},
        {"5.", 5.0},
        {"1e3", 1000.0},
        {"1E-2", 0.01},
        {"2.5e+1", 25.0},
        {"1e308", 1e308},
        {"9223372036854775808", 9223372036854775808.0},
        {"1e400", std::nullopt},
        {"1e-400", std::nullopt},
        {"inf", std::nullopt},
        {"-infinity", std::nullopt},
        {"nan", std::nullopt},
        {"NaN", std::nullopt},
        {"0x1p3", std::nullopt},
        {"", std::nullopt},
        {".", std::nullopt},
        {"-", std::nullopt},
        {"1e", std::nullopt},
        {"1e+", std::nullopt},
        {"e5", std::nullopt},
        {" 2.5", std::nullopt},
        {"2.5 ", std::nullopt},
        {"2,5", std::nullopt},
        {"1.2.3", std::nullopt},
        {"++1", std::nullopt},
        {"2.5s", std::nullopt},
    };
    // The same two entries as the integer test, with the same rule that both must give the
    // identical optional result.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(common::parseStrictDouble(QByteArrayView(c.text)), c.expected);
        EXPECT_EQ(common::parseStrictDouble(QString::fromLatin1(c.text)), c.expected);
    }
    // As with the integer parser, an Arabic-Indic digit is not a decimal digit here.
    EXPECT_EQ(common::parseStrictDouble(QStringView(u"\u0665")), std::nullopt);
}

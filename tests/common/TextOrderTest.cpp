/*
 * Checks three text helpers from the common library. textOrderLess and textOrderKey with
 * compareTextOrderKeys give a case-sensitive order by code point after composition, so a
 * decomposed letter compares equal to its composed form. capitalizedWords rewrites each
 * blank-separated word, and abbreviatedDate and abbreviatedDateTime format a date through a given
 * QLocale.
 */
#include "common/TextOrder.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "common/DateText.h"
#include "common/TextCase.h"

#include <QLocale>

TEST(TextOrder, CodePointsOfTheComposedFormCaseSensitive)
{
    std::vector<QString> names{QStringLiteral("Bravo"), QStringLiteral("alpha"), QStringLiteral("Alpha")};
    // stable_sort keeps equal names in their input order, so the expected vector shows only what
    // the comparator itself decides.
    std::stable_sort(names.begin(), names.end(), common::textOrderLess);
    // Upper case sorts before all lower case, so "Bravo" lands between "Alpha" and "alpha".
    EXPECT_EQ(names, (std::vector<QString>{QStringLiteral("Alpha"), QStringLiteral("Bravo"), QStringLiteral("alpha")}));

    const struct {
        const char *why;
        QString a;
        QString b;
        int sign;
    } cases[] = {
        {"upper case before lower case", QStringLiteral("Zulu"), QStringLiteral("alpha"), -1},
        {"composed equals decomposed", QStringLiteral("\u00C4"), QStringLiteral("A\u0308"), 0},
        {"above U+FFFF after U+FF01", QStringLiteral("\uFF01"), QString::fromUcs4(U"\U0001F600"), -1},
        {"a prefix first", QStringLiteral("Rav"), QStringLiteral("Raven"), -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const int got = common::compareTextOrderKeys(common::textOrderKey(c.a), common::textOrderKey(c.b));
        // Only the sign of the comparison is checked, so any negative or positive magnitude from
        // compareTextOrderKeys passes.
        EXPECT_EQ((got > 0) - (got < 0), c.sign);
    }
}

TEST(TextCase, CapitalisesEachBlankSeparatedWord)
{
    EXPECT_EQ(common::capitalizedWords(QStringLiteral("daily goal PAYOUTS")), QStringLiteral("Daily Goal Payouts"));
    // An underscore does not split words: only the first letter of "item_exchange" is raised, and
    // the rest is lowered as in "PAYOUTS".
    EXPECT_EQ(common::capitalizedWords(QStringLiteral("item_exchange")), QStringLiteral("Item_exchange"));
    EXPECT_EQ(common::capitalizedWords(QString()), QString());
}

TEST(DateText, AbbreviatedDateWithAndWithoutTime)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QDateTime when(QDate(2025, 3, 14), QTime(15, 5), Qt::LocalTime);
    EXPECT_EQ(common::abbreviatedDate(when, us), QStringLiteral("Mar 14, 2025"));
    // Only the prefix up to the minutes is checked, leaving whatever the locale data puts after
    // the time free.
    EXPECT_TRUE(common::abbreviatedDateTime(when, us).startsWith(QStringLiteral("Mar 14, 2025, 3:05")));
}

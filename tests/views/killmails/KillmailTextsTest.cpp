/*
 * Checks the killmail texts. timeAgoText spells out an age in days, hours, minutes and seconds.
 * Three affiliation forms serve the row, the sheet header and the attacking pilots. securityText
 * gives the security figure and securityStatusColor its colour scale. displayedSecurity chooses
 * between the static data and the stored figure.
 */
#include "views/killmails/KillmailTexts.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "staticdata/SDETables.h"

using namespace views::killmails;

// Units that are zero are left out. The last two units are joined by "and" and earlier ones by
// commas. A negative age reads as 0 seconds, and days are never turned into a larger unit, so a
// year reads as 365 days.
TEST(KillmailTexts, TimeAgoNamesEveryNonZeroUnit)
{
    const struct {
        qint64 seconds;
        const char *text;
    } cases[] = {
        {0, "0 seconds ago"},
        {-30, "0 seconds ago"},
        {1, "1 second ago"},
        {59, "59 seconds ago"},
        {60, "1 minute ago"},
        {61, "1 minute and 1 second ago"},
        {120, "2 minutes ago"},
        {3599, "59 minutes and 59 seconds ago"},
        {3600, "1 hour ago"},
        {86399, "23 hours, 59 minutes and 59 seconds ago"},
        {86400, "1 day ago"},
        {86401, "1 day and 1 second ago"},
        {90061, "1 day, 1 hour, 1 minute and 1 second ago"},
        {31536000, "365 days ago"},
    };
    for (const auto &c : cases) {
        // The last case, 90061, is 86400 + 3600 + 60 + 1: one of each unit.
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(timeAgoText(c.seconds), QString::fromUtf8(c.text));
    }
    const QDateTime now(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
    // 61.9 seconds lose the fraction and read as 61.
    EXPECT_EQ(timeAgoText(now.addMSecs(-61'900), now), QStringLiteral("1 minute and 1 second ago")) << "truncated";
    EXPECT_EQ(timeAgoText(now.addSecs(3600), now), QStringLiteral("0 seconds ago")) << "a kill time ahead";
    EXPECT_EQ(unitText(0, QStringLiteral("day")), std::nullopt);
    // Zero gives no text, where "0 days" might be expected.
    EXPECT_EQ(unitText(12345, QStringLiteral("day")), QStringLiteral("12345 days")) << "no grouping";
}

// The row form has no space before a ticker. The header form puts one in and shows "-" when there
// is nothing. The attacking pilot's form puts the ticker first. A faction never appears, even
// beside a corporation and an alliance.
TEST(KillmailTexts, ThreeAffiliationForms)
{
    Participant corpOnly;
    corpOnly.corporationName = QStringLiteral("Blue Corp");
    corpOnly.corporationTicker = QStringLiteral("BLUE");
    Participant both = corpOnly;
    both.allianceName = QStringLiteral("Big Alliance");
    both.allianceTicker = QStringLiteral("BIG");
    both.factionName = QStringLiteral("Caldari State");
    Participant allianceOnly;
    allianceOnly.allianceName = QStringLiteral("Big Alliance");
    Participant corpWithoutTicker;
    corpWithoutTicker.corporationName = QStringLiteral("Blue Corp");
    // A participant with nothing set gives empty row and attacker texts.
    const Participant neither;

    const struct {
        const char *why;
        Participant participant;
        const char *row;
        const char *header;
        const char *attacker;
    } cases[] = {
        {"corporation and ticker", corpOnly, "Blue Corp[BLUE]", "Blue Corp [BLUE]", "[BLUE] Blue Corp"},
        {"both with tickers, no faction", both, "Blue Corp[BLUE] / Big Alliance[BIG]",
         "Blue Corp [BLUE] / Big Alliance [BIG]", "[BLUE] Blue Corp / [BIG] Big Alliance"},
        {"alliance only, no ticker", allianceOnly, "Big Alliance", "Big Alliance", "Big Alliance"},
        {"corporation without ticker", corpWithoutTicker, "Blue Corp", "Blue Corp", "Blue Corp"},
        {"neither", neither, "", "-", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(affiliationText(c.participant), QString::fromUtf8(c.row));
        EXPECT_EQ(victimAffiliationText(c.participant), QString::fromUtf8(c.header));
        EXPECT_EQ(attackerAffiliationText(c.participant), QString::fromUtf8(c.attacker));
    }
}

TEST(KillmailTexts, SecurityFigureAndColourScale)
{
    // The ends of the scale: 1.0 takes the first colour, while 0.07 and below, negatives and NaN
    // take the last.
    const QColor first(44, 117, 225);
    const QColor last(141, 49, 99);
    const struct {
        double value;
        const char *text;
        QColor colour;
    } cases[] = {
        {1.0, "1.0", first},
        {0.95, "0.9", QColor(57, 154, 235)},
        {0.8, "0.8", QColor(78, 206, 248)},
        {0.7, "0.7", QColor(96, 219, 163)},
        {0.6, "0.6", QColor(113, 231, 84)},
        {0.5, "0.5", QColor(245, 255, 131)},
        {0.46, "0.5", QColor(220, 108, 6)},
        {0.3, "0.3", QColor(206, 68, 15)},
        {0.2, "0.2", QColor(187, 17, 22)},
        {0.1, "0.1", QColor(115, 31, 31)},
        {0.07, "0.1", last},
        {-0.31, "-0.3", last},
        {-0.04, "-0.0", last},
    };
    // The figure and the colour are chosen separately. 0.46 reads "0.5" yet takes a colour other
    // than 0.5's, and -0.04 keeps its sign as "-0.0".
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(securityText(c.value), QString::fromUtf8(c.text));
        EXPECT_EQ(securityStatusColor(c.value), c.colour);
    }
    EXPECT_EQ(securityStatusColor(std::numeric_limits<double>::quiet_NaN()), last);
}

// displayedSecurity takes the static data's figure when the table holds the killmail's system, and
// the stored figure otherwise.
TEST(KillmailTexts, StaticDataSecurityReplacesTheStoredOne)
{
    records::EVEKillmail k;
    k.solarSystemID = 30000142;
    k.securityStatus = 0.2;
    QHash<qint64, staticdata::SolarSystem> systems;
    EXPECT_EQ(displayedSecurity(k, systems), 0.2) << "static data not loaded";
    systems.insert(30000001, staticdata::SolarSystem{QStringLiteral("Other"), 1, 0.9});
    EXPECT_EQ(displayedSecurity(k, systems), 0.2) << "system unknown";
    systems.insert(30000142, staticdata::SolarSystem{QStringLiteral("Jita"), 1, 0.946});
    EXPECT_EQ(displayedSecurity(k, systems), 0.946);
}

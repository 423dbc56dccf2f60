/*
 * Tests parseEFTFitting, which reads fitting text whose first non-blank line is a bracketed header
 * holding the ship and an optional fitting name, followed by one item per line. A result lists the
 * ship first, then every item name in order with duplicates kept. Charges after a comma become
 * separate items, trailing counts and /offline marks are removed, and empty-slot placeholders are
 * dropped. Text without a usable header gives nothing. The last tests cover its helpers for
 * trimming blanks and splitting lines.
 */
#include "planning/FittingParser.h"

#include <gtest/gtest.h>

using planning::ParsedEFTFitting;

namespace {

// Builds the expected value from the items exactly as given, so each case writes the ship as its
// own first item.
std::optional<ParsedEFTFitting> fitting(const char *ship, std::optional<const char *> name,
                                        std::initializer_list<const char *> items)
{
    ParsedEFTFitting f;
    f.shipName = QString::fromUtf8(ship);
    if (name)
        f.fittingName = QString::fromUtf8(*name);
    for (const char *item : items)
        f.itemNames << QString::fromUtf8(item);
    return f;
}

} // namespace

TEST(FittingParser, PublishedFittingsOfEveryShape)
{
    const struct {
        const char *why;
        const char *text;
        std::optional<ParsedEFTFitting> parsed;
    } cases[] = {
        {"modules, a charge after a comma, drones with a count",
         "[Scout, My Scout]\nGun II, Ammo S\nDrone II x5",
         fitting("Scout", "My Scout", {"Scout", "Gun II", "Ammo S", "Drone II"})},
        {"a full fitting with racks, empty slots, cargo and a strategic cruiser's subsystems",
         "[Tengu, Missile Tengu]\r\n"
         "Ballistic Control System II\r\n[Empty Low slot]\r\n\r\n"
         "Large Shield Extender II\r\nMultispectrum Shield Hardener II\r\n[Empty Med slot]\r\n\r\n"
         "Heavy Assault Missile Launcher II, Scourge Rage Heavy Assault Missile\r\n[Empty High slot]\r\n\r\n"
         "Medium Core Defense Field Extender I\r\n[Empty Rig slot]\r\n\r\n"
         "Tengu Core - Augmented Graviton Reactor\r\nTengu Defensive - Supplemental Screening\r\n"
         "[Empty Subsystem slot]\r\n\r\n\r\n"
         "Hornet EC-300 x5\r\n\r\n\r\nNanite Repair Paste x100\r\nScourge Rage Heavy Assault Missile x2000\r\n",
         fitting("Tengu", "Missile Tengu",
                 {"Tengu", "Ballistic Control System II", "Large Shield Extender II",
                  "Multispectrum Shield Hardener II", "Heavy Assault Missile Launcher II",
                  "Scourge Rage Heavy Assault Missile", "Medium Core Defense Field Extender I",
                  "Tengu Core - Augmented Graviton Reactor", "Tengu Defensive - Supplemental Screening",
                  "Hornet EC-300", "Nanite Repair Paste", "Scourge Rage Heavy Assault Missile"})},
        {"a header without a fitting name", "[Scout]", fitting("Scout", std::nullopt, {"Scout"})},
        {"nothing after the comma", "[Scout, ]", fitting("Scout", std::nullopt, {"Scout"})},
        {"the name keeps its own commas", "[Scout,A,B]", fitting("Scout", "A,B", {"Scout"})},
        {"no ship", "[]", std::nullopt},
        {"a blank ship", "[ , Name]", std::nullopt},
        {"blank lines first", "\n \t\n[Scout]\nGun", fitting("Scout", std::nullopt, {"Scout", "Gun"})},
        {"no header", "Scout\n[Scout]", std::nullopt},
        {"no text", " \n\t", std::nullopt},
        {"a placeholder with a count", "[Scout]\n[empty low slot] x1", fitting("Scout", std::nullopt, {"Scout"})},
        {"a count with a blank", "[Scout]\nDrone II x 5", fitting("Scout", std::nullopt, {"Scout", "Drone II"})},
        {"an upper-case X is no count", "[Scout]\nDrone II X5",
         fitting("Scout", std::nullopt, {"Scout", "Drone II X5"})},
        {"a count needs white space before it", "[Scout]\nx5", fitting("Scout", std::nullopt, {"Scout", "x5"})},
        {"a count with trailing blanks", "[Scout]\nRepair Paste x100 ",
         fitting("Scout", std::nullopt, {"Scout", "Repair Paste"})},
        {"a count must end the name", "[Scout]\nDrone x5 spare",
         fitting("Scout", std::nullopt, {"Scout", "Drone x5 spare"})},
        {"only the last count goes", "[Scout]\nDrone x5 x10", fitting("Scout", std::nullopt, {"Scout", "Drone x5"})},
        {"empty parts between commas", "[Scout]\nItem A,,Item B\n, ,",
         fitting("Scout", std::nullopt, {"Scout", "Item A", "Item B"})},
        {"brackets inside the header", "[[Scout]]", fitting("[Scout]", std::nullopt, {"[Scout]"})},
        {"duplicates stay, also of the ship", "[Scout]\nGun\nGun\nScout",
         fitting("Scout", std::nullopt, {"Scout", "Gun", "Gun", "Scout"})},
        {"every kind of line break", "[Scout]\rA\x0b" "B\x0c" "C\xc2\x85" "D\xe2\x80\xa8" "E\xe2\x80\xa9" "F",
         fitting("Scout", std::nullopt, {"Scout", "A", "B", "C", "D", "E", "F"})},
        {"an offline module is the module", "[Scout]\nDamage Control II /offline",
         fitting("Scout", std::nullopt, {"Scout", "Damage Control II"})},
        {"offline in capitals, with its charge", "[Scout]\nGun II, Ammo S /OFFLINE",
         fitting("Scout", std::nullopt, {"Scout", "Gun II", "Ammo S"})},
        {"offline without a blank before it", "[Scout]\nGun II/offline",
         fitting("Scout", std::nullopt, {"Scout", "Gun II"})},
        {"offline alone names nothing", "[Scout]\n/offline", fitting("Scout", std::nullopt, {"Scout"})},
        {"offline inside a name stays", "[Scout]\nGun /offline spare",
         fitting("Scout", std::nullopt, {"Scout", "Gun /offline spare"})},
        {"non-breaking and ideographic spaces are white space",
         "[\xc2\xa0Scout\xe3\x80\x80]\n\xc2\xa0" "Drone\xc2\xa0x\xc2\xa0" "3",
         fitting("Scout", std::nullopt, {"Scout", "Drone"})},
    };
    // A count is a lower-case x and digits, preceded by white space and ending the name; blanks
    // may sit between x and the digits, and only the last count is removed. The header loses only
    // its outer brackets, and a comma after the ship with nothing behind it gives no fitting name.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // Equality compares the whole optional, so a case expecting nothing fails if any fitting
        // comes back.
        EXPECT_EQ(planning::parseEFTFitting(QString::fromUtf8(c.text)), c.parsed);
    }
}

TEST(FittingParser, LongBlankRunsParseInLinearTime)
{
    // A pasted wall of blanks before a count: a backtracking expression would take
    // quadratic time here.
    const QString text = QStringLiteral("[Scout]\nDrone") + QString(200000, u' ') + QStringLiteral("x5");
    const auto parsed = planning::parseEFTFitting(text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->itemNames, (QStringList{QStringLiteral("Scout"), QStringLiteral("Drone")}));
}

TEST(FittingParser, TrimHorizontalKeepsLineBreaks)
{
    // Spaces, tabs, non-breaking and ideographic spaces are trimmed from both ends, while inner
    // blanks stay.
    EXPECT_EQ(planning::trimHorizontal(u" \t\u00a0a b\u3000 "), QStringLiteral("a b"));
    // Line breaks are not horizontal, so they survive the trim.
    EXPECT_EQ(planning::trimHorizontal(u"\na\n"), QStringLiteral("\na\n"));
    // A CR LF pair counts as one break, and empty lines, including the one after the final break,
    // are dropped.
    EXPECT_EQ(planning::splitLines(QStringLiteral("a\r\n\r\nb\n")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

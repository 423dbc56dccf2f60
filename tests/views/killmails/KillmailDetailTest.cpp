/*
 * Checks the sheet's pure helpers. groupItems sorts items into slot sections in a fixed order and
 * sorts each section by name code point, keeping stored order among equal names. sortAttackers
 * orders the attacking pilots, and topDamageAttacker and topDamageID pick the top damage.
 * badgeKind and badgeText turn those picks into a row's badge. damageSharePercent rounds a share
 * of the total damage to a whole percent.
 */
#include "views/killmails/KillmailDetail.h"

#include <limits>

#include <gtest/gtest.h>

// Named, so that these names cannot meet another test file's in one unity batch.
namespace killmail_detail_test {

using namespace views::killmails;

namespace {

// The type ID defaults to 1, so only the items with equal names need their own.
Item item(const QString &name, qint64 flag, qint64 typeID = 1)
{
    Item i;
    i.typeID = typeID;
    i.typeName = name;
    i.flag = flag;
    return i;
}

Attacker attacker(qint64 damage, bool finalBlow, std::optional<qint64> character)
{
    Attacker a;
    a.damageDone = damage;
    a.isFinalBlow = finalBlow;
    a.participant.characterID = character;
    return a;
}

} // namespace

TEST(KillmailDetail, ItemsGroupedInSectionOrderAndSortedByCodePoint)
{
    // Flags 27 to 30 land in the high slots, 11 to 13 in the low slots, 92 in the rigs, 87 in the
    // drone bay, 5 in cargo and 0 in Other, as the section order below shows.
    const std::vector<Item> items{
        item(QStringLiteral("b"), 27),       item(QStringLiteral("Cargo thing"), 5),
        item(QStringLiteral("A"), 28),       item(QStringLiteral("a"), 29, 1),
        item(QStringLiteral("Rig"), 92),     item(QStringLiteral("a"), 30, 2),
        item(QStringLiteral("Mystery"), 0),  item(QStringLiteral("Drone"), 87),
        item(QStringLiteral("Zeta"), 11),    item(QString::fromUtf8("e\xCC\x81"), 12),
        item(QString::fromUtf8("f"), 13),
    };
    const auto groups = groupItems(items);
    std::vector<Slot> sections;
    for (const auto &g : groups)
        sections.push_back(g.slot);
    // Sections come in this order whatever order the items are stored in.
    EXPECT_EQ(sections, (std::vector<Slot>{Slot::HighSlot, Slot::LowSlot, Slot::RigSlot, Slot::DroneBay, Slot::Cargo,
                                        Slot::Other}));
    const auto &high = groups.at(0).items;
    ASSERT_EQ(high.size(), 4U);
    // By code point, "A" (0x41) comes before both "a" (0x61) and "b".
    EXPECT_EQ(high[0].typeName, QStringLiteral("A"));
    EXPECT_EQ(high[1].typeID, 1) << "equal names keep their stored order";
    EXPECT_EQ(high[2].typeID, 2);
    EXPECT_EQ(high[3].typeName, QStringLiteral("b"));
    // "e" with a combining accent composes to U+00E9, which sorts after "f".
    const auto &low = groups.at(1).items;
    EXPECT_EQ(low[0].typeName, QStringLiteral("Zeta"));
    EXPECT_EQ(low[1].typeName, QStringLiteral("f"));

    EXPECT_TRUE(groupItems({}).empty());
    // Flags 3 and 200 both fall in Other and share a single group.
    const auto unknown = groupItems({item(QStringLiteral("x"), 3), item(QStringLiteral("y"), 200)});
    ASSERT_EQ(unknown.size(), 1U);
    EXPECT_EQ(unknown[0].slot, Slot::Other);
}

TEST(KillmailDetail, AttackerOrderTopDamageAndBadges)
{
    const std::vector<Attacker> stored{attacker(100, false, 1), attacker(50, true, 2), attacker(100, false, 3),
                                       attacker(20, false, std::nullopt)};
    const auto sorted = sortAttackers(stored);
    std::vector<std::optional<qint64>> order;
    for (const auto &a : sorted)
        order.push_back(a.participant.characterID);
    // The final blow comes first despite its 50 damage. Then damage falls, and the two tied at 100
    // keep their stored order.
    EXPECT_EQ(order, (std::vector<std::optional<qint64>>{2, 1, 3, std::nullopt}));
    // This is an index into the stored list: the first of the two tied at 100.
    EXPECT_EQ(topDamageAttacker(stored), 0U);
    const auto top = topDamageID(stored);
    // Top damage is reported by character ID, here 1.
    EXPECT_EQ(top, 1);

    const struct {
        const char *why;
        Attacker attacker;
        std::optional<qint64> top;
        AttackerBadge badge;
    } cases[] = {
        {"final blow and top damage", attacker(100, true, 1), 1, AttackerBadge::FinalBlow},
        {"final blow only", attacker(50, true, 2), 1, AttackerBadge::FinalBlow},
        {"top damage", attacker(100, false, 1), 1, AttackerBadge::TopDamage},
        {"equal damage, other pilot", attacker(100, false, 3), 1, AttackerBadge::None},
        {"no character never tops", attacker(100, false, std::nullopt), std::nullopt, AttackerBadge::None},
        {"no top attacker", attacker(100, false, 1), std::nullopt, AttackerBadge::None},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(badgeKind(c.attacker, c.top), c.badge);
    }
    EXPECT_EQ(badgeText(AttackerBadge::FinalBlow), QStringLiteral("Final Blow"));
    EXPECT_EQ(badgeText(AttackerBadge::TopDamage), QStringLiteral("Top Damage"));

    EXPECT_EQ(topDamageAttacker({}), std::nullopt);
    // An attacking pilot without a character can never be the top damage ID.
    EXPECT_EQ(topDamageID({attacker(5, false, std::nullopt)}), std::nullopt);
}

TEST(KillmailDetail, DamageShares)
{
    // Shares round to the nearest whole percent, with a half going up: 1 of 200 is 0.5 and gives
    // 1. A zero or negative total gives 0, and a share above the total is not capped, so 6000 of
    // 5000 is 120.
    const struct {
        qint64 damage;
        qint64 total;
        qint64 percent;
    } cases[] = {
        {1234, 5000, 25}, {1, 3, 33},   {2, 3, 67},    {1, 200, 1},
        {7, 0, 0},        {7, -5, 0},   {6000, 5000, 120},
        {0, 10, 0},       {std::numeric_limits<qint64>::max(), 1, 0}, // beyond a whole number: 0
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.damage);
        EXPECT_EQ(damageSharePercent(c.damage, c.total), c.percent);
    }
}

} // namespace killmail_detail_test

/*
 * Covers the attribute arithmetic of skill training. attributeBreakdown splits reported attributes
 * into base, implant bonus and an even accelerator bonus. implantAttributeBonus sums implant
 * bonuses from a one-bonus table and a per-attribute table. detectActiveBooster walks the skill
 * queue to tell whether its progress needed more than the unboosted rate and, if so, how long the
 * booster has left. The accelerator helpers map bonuses and raw texts to grades and labels.
 */
#include "planning/AttributeBreakdown.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "planning/Accelerators.h"

using namespace planning;

namespace {

// A fixed instant keeps the queue dates and remaining times reproducible.
const QDateTime Now(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);

AttributeSet uniform(qint64 v)
{
    return {v, v, v, v, v};
}

// startHours and finishHours are offsets from Now, so negative values place an item in the past.
records::EVESkillQueueItem item(qint64 id, double startHours, double finishHours, qint64 startSP, qint64 endSP)
{
    records::EVESkillQueueItem i;
    i.id = id;
    i.skillID = 3300 + id;
    i.startDate = Now.addSecs(static_cast<qint64>(startHours * 3600));
    i.finishDate = Now.addSecs(static_cast<qint64>(finishHours * 3600));
    i.trainingStartSP = startSP;
    i.levelStartSP = startSP;
    i.levelEndSP = endSP;
    i.primaryAttr = 165;   // intelligence
    i.secondaryAttr = 166; // memory
    return i;
}

} // namespace

TEST(AttributeBreakdown, SplitsImplantsAndAccelerator)
{
    ImplantBonusTable bonuses;
    // Implant 9000 + n gives +3 to attribute n for n from 175 to 179, so the five implants listed
    // next add 3 to every attribute.
    for (qint64 attribute = 175; attribute <= 179; ++attribute)
        bonuses.insert(9000 + attribute, {attribute, 3});
    const std::vector<qint64> implants = {9175, 9176, 9177, 9178, 9179};

    const struct {
        const char *why;
        AttributeSet reported;
        std::vector<qint64> implants;
        AttributeSet base;
        AttributeSet implantBonus;
        qint64 booster;
    } cases[] = {
        {"plain attributes are the base", {20, 20, 20, 20, 19}, {}, {20, 20, 20, 20, 19}, {}, 0},
        {"excess of 10 over 99 is a +2 accelerator",
         {25, 25, 25, 25, 24}, implants, {20, 20, 20, 20, 19}, uniform(3), 2},
        {"an excess below 5 stays in the base", {21, 20, 20, 21, 20}, {}, {21, 20, 20, 21, 20}, {}, 0},
        {"an unknown implant adds nothing", {20, 20, 20, 20, 19}, {1234}, {20, 20, 20, 20, 19}, {}, 0},
    };
    // In the accelerator case the reported total 124, less 15 from implants, is 109, which is 10
    // over 99, or +2 on each of five attributes. In the next case the total 102 is only 3 over,
    // too little for a point on each attribute, so all of it stays in the base.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const auto result = attributeBreakdown(c.reported, c.implants, bonuses, {});
        EXPECT_EQ(result.base, c.base);
        EXPECT_EQ(result.implantBonus, c.implantBonus);
        EXPECT_EQ(result.boosterBonus, c.booster);
        // Base plus implants must equal the sum of the two expected parts, and the effective set
        // must equal what was reported.
        EXPECT_EQ(result.baseWithImplants, c.base + c.implantBonus);
        EXPECT_EQ(result.effective, c.reported);
    }
}

TEST(AttributeBreakdown, ImplantTablesAreReadInOrderOfPreference)
{
    const ImplantBonusTable bonuses = {{1, {176, 4}}};
    const ImplantAttributeTable all = {
        {1, {{176, 5.0}}},                                   // shadowed by the one-bonus table
        {2, {{176, 2.9}, {177, -1.0}, {180, 7.0}}},           // truncated; negative and foreign IDs ignored
        {3, {{178, std::numeric_limits<double>::quiet_NaN()}}}, // not a number adds nothing
    };
    // Implant 1 gives the second attribute 4 from the one-bonus table and implant 2 adds 2.9
    // truncated to 2. Nothing else counts, so the sum is 4 + 2 = 6.
    const auto sum = implantAttributeBonus({1, 2, 3}, bonuses, all);
    EXPECT_EQ(sum, (AttributeSet{0, 6, 0, 0, 0}));
}

TEST(ActiveBooster, WalksTheQueueUntilAnItemNeedsNoBoost)
{
    // Intelligence and memory 30/30 unboosted, 40/40 boosted: 2,700 against 3,600 SP/h.
    const AttributeSet unboosted = uniform(30);
    const AttributeSet boosted = uniform(40);
    // The queue is given out of order. Item 1, hours 0 to 10, comes first in time and needs 36000
    // SP in 10 hours, the full boosted 3600 SP/h.
    const std::vector<records::EVESkillQueueItem> queue = {item(2, 10, 20, 0, 31500), item(1, 0, 10, 0, 36000)};

    const auto found = detectActiveBooster(queue, boosted, unboosted, 10, {}, Now);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->bonus, 10);
    // 54000 s is hour 15. Item 2 fits its 31500 SP into hours 10 to 20 as 5 boosted hours at 3600
    // SP/h plus 5 unboosted hours at 2700 SP/h.
    EXPECT_DOUBLE_EQ(found->remainingSeconds, 54000);
}

TEST(ActiveBooster, StaticDataAttributesWinOverTheQueuesOwn)
{
    // Boosting only perception: a skill trained on intelligence/memory gains nothing,
    // one on perception/willpower does.
    const AttributeSet unboosted = uniform(30);
    AttributeSet boosted = uniform(30);
    boosted.perception = 40;
    boosted.willpower = 40;
    auto training = item(1, 0, 10, 0, 36000); // the queue says intelligence/memory
    // The table gives the skill the pair of attributes that are boosted here, in place of the
    // queue item's own pair.
    const SkillAttributeTable perceptionSkill = {{training.skillID, {167, 168}}};
    const SkillAttributeTable unknownPrimary = {{training.skillID, {0, 168}}};

    EXPECT_FALSE(detectActiveBooster({training}, boosted, unboosted, 10, {}, Now));
    EXPECT_FALSE(detectActiveBooster({training}, boosted, unboosted, 10, unknownPrimary, Now))
        << "a table entry without a primary attribute falls back to the queue's";
    const auto found = detectActiveBooster({training}, boosted, unboosted, 10, perceptionSkill, Now);
    ASSERT_TRUE(found);
    // With the table's pair the rate rises from 45 to 60 SP per minute, 2700 to 3600 SP/h. 36000
    // SP in ten hours needs the boost throughout, so all 36000 s remain.
    EXPECT_DOUBLE_EQ(found->remainingSeconds, 36000);
}

TEST(ActiveBooster, NothingWithoutBonusQueueOrShortfall)
{
    const AttributeSet unboosted = uniform(30);
    const AttributeSet boosted = uniform(40);
    auto undated = item(1, 0, 10, 0, 36000);
    // Without a finish date the item cannot be timed, so it gives no evidence of a booster.
    undated.finishDate.reset();
    const struct {
        const char *why;
        std::vector<records::EVESkillQueueItem> queue;
        qint64 bonus;
    } cases[] = {
        {"no bonus", {item(1, 0, 10, 0, 36000)}, 0},
        {"empty queue", {}, 10},
        {"items without dates", {undated}, 10},
        {"items wholly in the past", {item(1, -20, -10, 0, 36000)}, 10},
        {"the first item fits the unboosted rate", {item(1, 0, 10, 0, 20000)}, 10},
    };
    // The last case needs 20000 SP in ten hours, 2000 SP/h, which is below the unboosted 2700, so
    // the first item already shows no booster.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_FALSE(detectActiveBooster(c.queue, boosted, unboosted, c.bonus, {}, Now));
    }
}

TEST(ActiveBooster, RemainingText)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double seconds;
        const char *text;
    } cases[] = {
        {5400, "1h 30m"},  {90000, "1d 1h 0m"}, {59, "0m"},     {-1, "0m"},
        {nan, "0m"},       {3600, "1h 0m"},     {86400, "1d 0h 0m"},
    };
    // 5400 s reads 1h 30m. The day figure appears from 86400 s on. Leftover seconds are dropped,
    // so 59 reads 0m. Negative and not-a-number times read as nothing left.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(ActiveBoosterInfo({10, c.seconds}).remainingText(), QString::fromLatin1(c.text));
    }
    // Beyond the 64-bit range the text stays a day count instead of undefined
    // behaviour; an endless time has no figure at all.
    const QString huge = ActiveBoosterInfo({10, 1e300}).remainingText();
    EXPECT_TRUE(huge.endsWith(QLatin1Char('m')) && huge.contains(QLatin1Char('d'))) << huge.toStdString();
    EXPECT_EQ(ActiveBoosterInfo({10, std::numeric_limits<double>::infinity()}).remainingText(), QStringLiteral("—"));
}

TEST(Accelerators, GradeFromBonusAndRawText)
{
    EXPECT_EQ(acceleratorFromBonus(10), AcceleratorType::Expert);
    EXPECT_EQ(acceleratorFromBonus(2), AcceleratorType::Basic);
    EXPECT_EQ(acceleratorFromBonus(12), AcceleratorType::Genius);
    // Only 2, 10 and 12 are shown mapping to a grade; the other bonuses listed, including 0 and a
    // negative, give none.
    for (const qint64 other : {7, 0, -2, 14, 3})
        EXPECT_FALSE(acceleratorFromBonus(other)) << other;
    EXPECT_EQ(acceleratorFromRaw(QStringLiteral("specialist")), AcceleratorType::Specialist);
    // Raw texts must match exactly, so a capitalised form is rejected.
    EXPECT_FALSE(acceleratorFromRaw(QStringLiteral("Specialist")));
    EXPECT_EQ(label(AcceleratorType::Standard), QStringLiteral("Standard +4"));
}

/*
 * Checks the pure value helpers behind the character overview against a fixed clock, `Now`, so no
 * result depends on the real time. Most tests are tables of inputs and expected results, chosen to
 * sit on boundaries such as times equal to now, clamped levels, NaN and infinity. The
 * `OverviewValues` fixture switches the default locale to US English for each test and restores
 * the old default afterwards, so grouped numbers like "12,500" read the same everywhere. Small
 * builders make queue items, skills and jump clones with only the fields these helpers read. The
 * capability badge tests use plain `TEST` and do not get the locale fixture.
 */
#include "views/overview/OverviewValues.h"

#include <limits>

#include <QLocale>

#include <gtest/gtest.h>

#include "common/NumberText.h"
#include "views/kit/BadgeCapability.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace overview_values_test {

using namespace views;


// Every time-based case is measured against this one instant; queue, fatigue and clone times are
// given as offsets from it.
const QDateTime Now(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
// Feeds the cases that check that a NaN falls back to zero text or drops out.
const double NaN = std::numeric_limits<double>::quiet_NaN();

class OverviewValues : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Saving the current default before replacing it lets `TearDown` put it back, so later
        // tests in the same process see the locale they started with.
        m_previous = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

// The start and finish times are minute offsets from `Now`, and a nullopt leaves that date unset,
// which is how the tests model items without dates. For example, (-60, 60) starts an hour before
// `Now` and ends an hour after it.
records::EVESkillQueueItem queued(const char *name, qint64 level, std::optional<qint64> startMinutes,
                                   std::optional<qint64> finishMinutes)
{
    records::EVESkillQueueItem item;
    item.skillName = QString::fromLatin1(name);
    item.finishedLevel = level;
    if (startMinutes)
        item.startDate = Now.addSecs(*startMinutes * 60);
    if (finishMinutes)
        item.finishDate = Now.addSecs(*finishMinutes * 60);
    return item;
}

// The id stays 0 unless a case needs the static data table to supply the name.
records::EVESkill skill(const char *name, qint64 level, qint64 id = 0)
{
    records::EVESkill s;
    s.id = id;
    s.name = QString::fromLatin1(name);
    s.trainedLevel = level;
    return s;
}

// An empty vector stands for a jump clone that carries no implants.
records::EVEJumpCloneInfo clone(std::vector<qint64> implants)
{
    records::EVEJumpCloneInfo c;
    c.implants = std::move(implants);
    return c;
}


// Levels above 5 still read "V", and zero, negatives and the qint64 minimum all read "0".
// `trainingText` joins the skill name and the level name with a space, so level 4 gives
// "Cybernetics IV".
TEST_F(OverviewValues, LevelNamesAreClampedToTheSixNames)
{
    const struct {
        qint64 level;
        const char *name;
    } cases[] = {{0, "0"}, {1, "I"}, {3, "III"}, {5, "V"}, {7, "V"}, {-1, "0"},
                 {std::numeric_limits<qint64>::min(), "0"}};
    for (const auto &c : cases)
        EXPECT_EQ(levelName(c.level), QString::fromLatin1(c.name)) << c.level;
    EXPECT_EQ(trainingText(queued("Cybernetics", 4, 0, 1)), QStringLiteral("Cybernetics IV"));
}

// Per these cases, an item is in training when start <= `Now` < finish. Both dates are required,
// and when items overlap the first one in stored order wins.
TEST_F(OverviewValues, SkillInTraining)
{
    const struct {
        const char *why;
        std::vector<records::EVESkillQueueItem> queue;
        std::optional<QString> expected;
    } cases[] = {
        {"started an hour ago, ends in an hour", {queued("A", 1, -60, 60)}, QStringLiteral("A")},
        {"finish equal to now does not count", {queued("A", 1, -60, 0)}, std::nullopt},
        {"start equal to now counts", {queued("A", 1, 0, 60)}, QStringLiteral("A")},
        {"items without dates are skipped", {queued("A", 1, std::nullopt, 60), queued("B", 1, -60, std::nullopt)},
         std::nullopt},
        {"of two overlapping items the first stored wins", {queued("A", 1, -60, 60), queued("B", 1, -30, 30)},
         QStringLiteral("A")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const auto item = currentTrainingItem(c.queue, Now);
        // Only the name is compared, and an absent item maps to nullopt, so found and not-found
        // cases share one expectation.
        EXPECT_EQ(item ? std::optional(item->skillName) : std::nullopt, c.expected);
    }
}

// The expected rate is the first attribute plus half the second, per minute, times sixty: (27 + 21
// / 2) * 60 = 2250 SP per hour.
TEST_F(OverviewValues, TrainingRateNeedsItemAttributesAndPrimary)
{
    records::EVECharacterAttributes attributes;
    attributes.intelligence = 27;
    attributes.memory = 21;
    auto item = queued("A", 1, -60, 60);
    item.primaryAttr = 165;
    item.secondaryAttr = 166;
    EXPECT_DOUBLE_EQ(*trainingSPPerHour(item, attributes), (27 + 10.5) * 60);
    // A missing item or missing attributes give no rate, rather than a rate of zero.
    EXPECT_FALSE(trainingSPPerHour(std::nullopt, attributes));
    EXPECT_FALSE(trainingSPPerHour(item, std::nullopt));
    // With the primary attribute id at zero, the same item and attributes give no rate at all.
    item.primaryAttr = 0;
    EXPECT_FALSE(trainingSPPerHour(item, attributes));
}

TEST_F(OverviewValues, SecurityColourBands)
{
    const struct {
        double status;
        Tint tint;
    } cases[] = {
        {5.0, Tint::of(NamedColour::Green)},
        {0.04, Tint::of(NamedColour::Green)},
        {0.0, Tint::of(NamedColour::Yellow)},
        {-1.99, Tint::rgb(1.0, 0.72, 0.4)},
        {-2.0, Tint::rgb(1.0, 0.6, 0.25)},
        {-2.5, Tint::rgb(1.0, 0.48, 0.15)},
        {-3.0, Tint::rgb(1.0, 0.35, 0.05)},
        {-4.94, Tint::rgb(0.95, 0.25, 0.1)},
        {-4.95, Tint::of(NamedColour::Red)},
        {-10.0, Tint::of(NamedColour::Red)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(securityTint(c.status), c.tint) << c.status;
}

TEST_F(OverviewValues, DurationTexts)
{
    // Fatigue: days drop the minutes, zero parts are left out.
    records::EVECharacterFatigue fatigue;
    // Past, missing and under-a-minute expiries all read "0m". 3 days, 4 hours and 10 minutes
    // reads "3d 4h", with the minutes dropped.
    const struct {
        std::optional<qint64> secondsAhead;
        const char *text;
    } fatigueCases[] = {
        {3 * 86400 + 4 * 3600 + 600, "3d 4h"}, {7200, "2h"}, {30, "0m"}, {std::nullopt, "0m"}, {-600, "0m"},
    };
    for (const auto &c : fatigueCases) {
        // The same fatigue record is reused, and each case sets or clears its expiry, so no
        // earlier case's date carries into the next.
        fatigue.jumpFatigueExpireDate =
            c.secondsAhead ? std::optional(Now.addSecs(*c.secondsAhead)) : std::nullopt;
        EXPECT_EQ(fatigue.remainingText(Now), QString::fromLatin1(c.text));
    }
    // The badge and the tooltip only wrap a duration text that is already formatted; they do not
    // compute one.
    EXPECT_EQ(fatigueBadgeText(QStringLiteral("3d 4h")), QStringLiteral("Fatigued \u00B7 3d 4h"));
    EXPECT_EQ(fatigueToolTip(QStringLiteral("3d 4h")), QStringLiteral("Jump fatigue clears in 3d 4h."));

    // Booster badge.
    const struct {
        // The booster name follows the bonus: 10 is Expert, 12 Genius and 2 Basic, while 3 and 5
        // read plain Booster. Unlike fatigue, minutes stay after days, so 90000 s reads "1d 1h
        // 0m". Under a minute, negative and NaN all read "0m".
        qint64 bonus;
        double seconds;
        const char *text;
    } boosterCases[] = {
        {10, 5400, "Expert (+10) \u00B7 1h 30m remaining"},
        {12, 90000, "Genius (+12) \u00B7 1d 1h 0m remaining"},
        {3, 59, "Booster (+3) \u00B7 0m remaining"},
        {5, -1, "Booster (+5) \u00B7 0m remaining"},
        {2, NaN, "Basic (+2) \u00B7 0m remaining"},
    };
    for (const auto &c : boosterCases)
        EXPECT_EQ(boosterLabel({c.bonus, c.seconds}), QString::fromUtf8(c.text)) << c.text;

    // Clone-jump countdown: hours not capped, seconds dropped.
    const struct {
        // Seconds are truncated, so 5000 s (1 h 23 min 20 s) reads "1:23" and 3599.9 reads "0:59".
        // Hours run past a day, so 90000 s reads "25:00". Negative and NaN read "0:00".
        double seconds;
        const char *text;
    } cloneCases[] = {
        {5000, "1:23"}, {59, "0:00"}, {-300, "0:00"}, {90000, "25:00"}, {NaN, "0:00"}, {3599.9, "0:59"},
    };
    for (const auto &c : cloneCases)
        EXPECT_EQ(cloneJumpCountdown(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
    // The two-date overload gives the same text as passing the 5000 seconds between the dates.
    EXPECT_EQ(cloneJumpCountdown(Now, Now.addSecs(5000)), QStringLiteral("1:23"));
    // For infinity, only some text is required, not a particular one.
    EXPECT_FALSE(cloneJumpCountdown(std::numeric_limits<double>::infinity()).isEmpty());
}

// Rates are truncated, not rounded, so 1999.99 reads "1,999"; the grouping comes from the
// fixture's locale.
TEST_F(OverviewValues, RateTextTruncatesAndSurvivesOddNumbers)
{
    const struct {
        double rate;
        const char *text;
    } cases[] = {{2700.9, "2,700 SP/hr"}, {1999.99, "1,999 SP/hr"}, {0.5, "0 SP/hr"}, {NaN, "0 SP/hr"}};
    for (const auto &c : cases)
        EXPECT_EQ(rateText(c.rate), QString::fromLatin1(c.text)) << c.rate;
    // For infinity, only the unit suffix is pinned.
    EXPECT_TRUE(rateText(std::numeric_limits<double>::infinity()).endsWith(QStringLiteral(" SP/hr")));
}

// With the skill at 5, the wait after a jump works out to 19 hours: a jump 2 hours ago gives 17
// hours from `Now`. Without skills data the wait is 24 hours, which gives 22 hours from `Now`. A
// jump 30 hours ago is past both waits and gives no time, as does no recorded jump.
TEST_F(OverviewValues, NextCloneJump)
{
    records::EVECharacterInfo info;
    records::EVESkillsData skills;
    skills.skills = {skill("Infomorph Synchronizing", 5, 33399)};
    EXPECT_FALSE(nextCloneJumpAvailable(info, skills, Now)) << "no clone jump yet";

    info.lastCloneJumpDate = Now.addSecs(-2 * 3600);
    EXPECT_EQ(nextCloneJumpAvailable(info, skills, Now), Now.addSecs(17 * 3600));
    EXPECT_EQ(nextCloneJumpAvailable(info, std::nullopt, Now), Now.addSecs(22 * 3600));
    info.lastCloneJumpDate = Now.addSecs(-30 * 3600);
    EXPECT_FALSE(nextCloneJumpAvailable(info, skills, Now));
}

TEST_F(OverviewValues, GridColumns)
{
    // The second column starts at exactly 760, so 759.5 stays at one column; zero and NaN also
    // give one.
    EXPECT_EQ(gridColumns(0), 1);
    EXPECT_EQ(gridColumns(759.5), 1);
    EXPECT_EQ(gridColumns(760), 2);
    EXPECT_EQ(gridColumns(NaN), 1);
}

// The pilot's own ship name shows only when it is non-empty and differs from the type name. The
// comparison is case-sensitive, and the shown name is wrapped in curly quotes. Without a location
// name the row reads In Space in orange; with one it reads Docked At in the label tint.
TEST_F(OverviewValues, ShipAndLocationRows)
{
    records::EVECharacterInfo info;
    info.shipTypeName = QStringLiteral("Rifter");
    EXPECT_FALSE(shipNameLine(info)) << "empty ship name";
    info.shipPilotName = QStringLiteral("Rifter");
    EXPECT_FALSE(shipNameLine(info)) << "same as the type";
    info.shipPilotName = QStringLiteral("rifter");
    EXPECT_EQ(shipNameLine(info), QStringLiteral("\u201Crifter\u201D"));

    EXPECT_EQ(locationRow(info), (BioRowText{QStringLiteral("Status"), QStringLiteral("In Space"),
                                             Tint::of(NamedColour::Orange)}));
    info.locationName = QStringLiteral("Jita IV - Moon 4");
    EXPECT_EQ(locationRow(info), (BioRowText{QStringLiteral("Docked At"), QStringLiteral("Jita IV - Moon 4"),
                                             Tint::of(NamedColour::Label)}));
}

TEST_F(OverviewValues, WealthEntriesAndWhatIsShown)
{
    // Joins the entry names so that each case compares the whole shown set as one string.
    const auto names = [](const std::vector<WealthEntry> &entries) {
        QStringList out;
        for (const auto &e : entries)
            out << e.name;
        return out.join(QLatin1Char(','));
    };
    // `wealthEntries` gives a wallet and an assets entry whatever the values. `shownWealthEntries`
    // keeps only the positive ones, so zero, negative and NaN values leave the ring.
    const struct {
        const char *why;
        double wallet;
        double assets;
        const char *shown;
    } cases[] = {
        {"both positive", 1.25e9, 3.4e9, "Wallet,Assets"},
        {"a negative wallet drops out of the ring", -500, 3.4e9, "Assets"},
        {"nothing priced", 12345, 0, "Wallet"},
        {"nothing at all", 0, 0, ""},
        {"not a number drops out", NaN, NaN, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const auto entries = wealthEntries(c.wallet, c.assets);
        ASSERT_EQ(entries.size(), 2U);
        EXPECT_EQ(names(shownWealthEntries(entries)), QString::fromLatin1(c.shown));
    }
    // The combined 4.65e9 of the first case compacts to "4.65 B".
    EXPECT_EQ(common::compactNumber(1.25e9 + 3.4e9), QStringLiteral("4.65 B"));

    // Per these checks, the breakdown needs a non-null, non-empty asset list and a non-empty price
    // table; the single price only makes the table non-empty.
    const std::vector<records::EVEAsset> none;
    const std::vector<records::EVEAsset> one(1);
    const QHash<qint64, double> prices = {{34, 5.0}};
    EXPECT_TRUE(wealthBreakdownShown(&one, prices));
    EXPECT_FALSE(wealthBreakdownShown(&one, {}));
    EXPECT_FALSE(wealthBreakdownShown(&none, prices));
    EXPECT_FALSE(wealthBreakdownShown(nullptr, prices));
    // Only the (false, true) pair shows the loading ring; the message on the next check ties a
    // true first argument to a later price load.
    EXPECT_TRUE(priceLoadingShown(false, true));
    EXPECT_FALSE(priceLoadingShown(true, true)) << "a later price load leaves the ring";
    EXPECT_FALSE(priceLoadingShown(false, false));
}

TEST_F(OverviewValues, EvermarksAndDailyGoals)
{
    // With the flag off, missing Evermarks read "0". With it on, zero or missing give no text, and
    // a positive count still shows grouped.
    EXPECT_EQ(evermarksText(12500, false), QStringLiteral("12,500"));
    EXPECT_EQ(evermarksText(std::nullopt, false), QStringLiteral("0"));
    EXPECT_EQ(evermarksText(0, true), std::nullopt);
    EXPECT_EQ(evermarksText(std::nullopt, true), std::nullopt);
    EXPECT_EQ(evermarksText(300, true), QStringLiteral("300"));

    // `dailyGoalCounts` clamps the completed count into [0, elapsed] and pairs it with the
    // remainder. For example, 5 of 12 gives 5 and 7, 15 of 12 caps at 12 and 0, and -3 counts as
    // 0. A negative elapsed gives 0 and 0 whatever was completed.
    const struct {
        qint64 completed;
        qint64 elapsed;
        DailyGoalCounts counts;
    } cases[] = {
        {5, 12, {5, 7}}, {15, 12, {12, 0}}, {0, 12, {0, 12}}, {0, 0, {0, 0}},
        {-3, 12, {0, 12}}, {5, -12, {0, 0}}, {-3, -12, {0, 0}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(dailyGoalCounts(c.completed, c.elapsed), c.counts) << c.completed << " / " << c.elapsed;

    // Count needs both flags, Spinner only the second, and Dash neither.
    EXPECT_EQ(dailyGoalLine(true, true), DailyGoalLine::Count);
    EXPECT_EQ(dailyGoalLine(false, true), DailyGoalLine::Spinner);
    EXPECT_EQ(dailyGoalLine(false, false), DailyGoalLine::Dash);
}

TEST_F(OverviewValues, ImplantNamesAndTrainingCloneWarning)
{
    const QHash<qint64, staticdata::TypeInfo> types = {
        {1, {QStringLiteral("alpha"), {}}}, {2, {QStringLiteral("Zeta"), {}}}, {3, {QStringLiteral("Beta"), {}}}};
    // Ids missing from the type table (99 here) are dropped. The rest are sorted case-sensitively,
    // so "Beta" and "Zeta" come before "alpha".
    EXPECT_EQ(implantNames({1, 2, 3, 99}, types),
              (QStringList{QStringLiteral("Beta"), QStringLiteral("Zeta"), QStringLiteral("alpha")}));
    EXPECT_TRUE(implantNames({1, 2}, {}).isEmpty());

    const QStringList some = {QStringLiteral("Beta")};
    const std::vector<records::EVEJumpCloneInfo> loaded = {clone({}), clone({5})};
    const std::vector<records::EVEJumpCloneInfo> bare = {clone({})};
    // Names take precedence. Without names, the warning appears only when the setting is on and
    // some jump clone carries implants; every other case is NoImplants, including having no jump
    // clones.
    const struct {
        const char *why;
        QStringList names;
        std::vector<records::EVEJumpCloneInfo> clones;
        bool setting;
        ImplantSection section;
    } cases[] = {
        {"names win", some, loaded, true, ImplantSection::Names},
        {"bare clone, implants elsewhere, setting on", {}, loaded, true, ImplantSection::TrainingCloneWarning},
        {"setting off", {}, loaded, false, ImplantSection::NoImplants},
        {"no clone carries implants", {}, bare, true, ImplantSection::NoImplants},
        {"no jump clones", {}, {}, true, ImplantSection::NoImplants},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(implantSection(c.names, c.clones, c.setting), c.section);
    }

    // Symbol lookup is exact: a capitalised "Station" falls through to the globe, as does an empty
    // string.
    EXPECT_EQ(cloneLocationSymbol(QStringLiteral("station")), QStringLiteral("building.2"));
    EXPECT_EQ(cloneLocationSymbol(QStringLiteral("structure")), QStringLiteral("square.3.layers.3d"));
    EXPECT_EQ(cloneLocationSymbol(QStringLiteral("Station")), QStringLiteral("globe"));
    EXPECT_EQ(cloneLocationSymbol(QString()), QStringLiteral("globe"));
}

TEST_F(OverviewValues, IdentityRowsAndLiveRecord)
{
    records::EVECharacter character;
    character.id = 2112345678;
    character.name = QStringLiteral("Old Name");
    // A character without a birthday has only the ID row, with the id written in full without
    // grouping.
    EXPECT_EQ(identityRows(character),
              (std::vector<IdentityRow>{{QStringLiteral("Character ID"), QStringLiteral("2112345678")}}));
    character.birthday = QDateTime(QDate(2015, 3, 24), QTime(12, 0), Qt::UTC);
    const auto rows = identityRows(character);
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0].label, QStringLiteral("Born"));
    // Only the year is checked, since the rest of the Born value depends on the date format.
    EXPECT_TRUE(rows[0].value.contains(QStringLiteral("2015"))) << rows[0].value.toStdString();

    records::EVECharacter listed = character;
    listed.name = QStringLiteral("New Name");
    // The record passed in the list replaces the stored one; with an empty list, the stored record
    // is returned.
    EXPECT_EQ(liveCharacter({listed}, character).name, QStringLiteral("New Name"));
    EXPECT_EQ(liveCharacter({}, character).name, QStringLiteral("Old Name"));
}

TEST(CapabilityBadges, RulesInCaseOrder)
{
    using B = CapabilityBadge;
    // The badge cases read the name for id 77 from this table instead of the skill's stored name.
    const QHash<qint64, staticdata::TypeInfo> types = {{77, {QStringLiteral("Jump Drive Calibration"), {}}}};
    // Meets the skill needs of every badge, with the ore-processing skills below added at level 5.
    std::vector<records::EVESkill> everything = {
        skill("Jump Drive Calibration", 5), skill("Amarr Dreadnought", 1), skill("Minmatar Carrier", 1),
        skill("Burst Projector Operation", 1), skill("Gallente Titan", 1), skill("Capital Industrial Ships", 1),
        skill("Jump Freighters", 1), skill("Caldari Freighter", 4), skill("Mining Barge", 5), skill("Exhumers", 1),
        skill("Cynosural Field Theory", 3), skill("Recon Ships", 4), skill("Amarr Cruiser", 5),
        skill("Interdictors", 1), skill("Minmatar Destroyer", 5), skill("Heavy Interdiction Cruisers", 1)};
    for (const char *ore : {"Abyssal Ore Processing", "Coherent Ore Processing", "Common Moon Ore Processing",
                            "Complex Ore Processing", "Exceptional Moon Ore Processing", "Ice Processing",
                            "Mercoxit Ore Processing", "Rare Moon Ore Processing", "Simple Ore Processing",
                            "Ubiquitous Moon Ore Processing", "Uncommon Moon Ore Processing",
                            "Variegated Ore Processing"})
        everything.push_back(skill(ore, 5));
    // Lowering the last ore skill to 4 leaves eleven at 5, which drops only the badge that needs
    // all twelve.
    auto elevenOre = everything;
    elevenOre.back().trainedLevel = 4;

    // Each case pins a threshold. A dreadnought counts only with JDC 5, Jump Freighters need a
    // freighter skill at 4, barge 4 with Exhumers 5 is not enough, cyno needs Recon Ships 4, level
    // 0 counts as untrained, and duplicates take their highest level. Badges come back in
    // `allCapabilityBadges` order.
    const struct {
        const char *why;
        std::vector<records::EVESkill> skills;
        std::vector<B> badges;
    } cases[] = {
        {"no skills", {}, {}},
        {"names that resolve empty are skipped", {skill("", 5)}, {}},
        {"JDC 5 alone", {skill("Jump Drive Calibration", 5)}, {B::JumpCapable}},
        {"JDC 4 with a dreadnought", {skill("Jump Drive Calibration", 4), skill("Amarr Dreadnought", 1)}, {}},
        {"JDC 5 with a dreadnought",
         {skill("Jump Drive Calibration", 5), skill("Amarr Dreadnought", 1)},
         {B::JumpCapable, B::CapitalPilot}},
        {"titan needs no JDC", {skill("Gallente Titan", 1)}, {B::TitanPilot}},
        {"carrier and burst projector",
         {skill("Minmatar Carrier", 1), skill("Burst Projector Operation", 1)},
         {B::SupercarrierPilot}},
        {"JF with freighter 3", {skill("Jump Freighters", 1), skill("Caldari Freighter", 3)}, {}},
        {"JF with freighter 4", {skill("Jump Freighters", 1), skill("Caldari Freighter", 4)}, {B::JumpFreighterPilot}},
        {"barge 4 and exhumers 5", {skill("Mining Barge", 4), skill("Exhumers", 5)}, {}},
        {"cyno needs recon 4",
         {skill("Cynosural Field Theory", 5), skill("Recon Ships", 3), skill("Gallente Cruiser", 5)},
         {}},
        {"level 0 counts as missing", {skill("Gallente Titan", 0)}, {}},
        {"highest of two same-named entries counts",
         {skill("Jump Drive Calibration", 2), skill("Jump Drive Calibration", 5)},
         {B::JumpCapable}},
        {"the static data's name wins over the stored one", {skill("Placeholder", 5, 77)}, {B::JumpCapable}},
        {"eleven ore skills at 5 are not enough", elevenOre,
         {B::JumpCapable, B::CapitalPilot, B::SupercarrierPilot, B::TitanPilot, B::RorqualPilot,
          B::JumpFreighterPilot, B::Miner, B::Cyno, B::Dictor, B::Hictor}},
        {"everything", everything,
         std::vector<B>(allCapabilityBadges.begin(), allCapabilityBadges.end())},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(capabilityBadges(c.skills, types), c.badges);
    }
}

TEST(CapabilityBadges, LabelsIconsAndRawText)
{
    // Raw text must match a label exactly, case included, and short labels such as "JF Pilot" map
    // back to their badge.
    EXPECT_EQ(capabilityFromRaw(QStringLiteral("Hictor")), CapabilityBadge::Hictor);
    EXPECT_FALSE(capabilityFromRaw(QStringLiteral("hictor")));
    EXPECT_EQ(capabilityFromRaw(QStringLiteral("JF Pilot")), CapabilityBadge::JumpFreighterPilot);
    // Every badge's label round-trips through `capabilityFromRaw`.
    for (const auto badge : allCapabilityBadges)
        EXPECT_EQ(capabilityFromRaw(capabilityLabel(badge)), badge);
    // Capital Pilot uses the named image "capital" at 12 rather than a symbol. Rorqual and Jump
    // Freighter share one icon, and Dictor uses a symbol.
    EXPECT_EQ(capabilityIcon(CapabilityBadge::CapitalPilot), (BadgeIcon{false, QStringLiteral("capital"), 12}));
    EXPECT_EQ(capabilityIcon(CapabilityBadge::RorqualPilot), capabilityIcon(CapabilityBadge::JumpFreighterPilot));
    EXPECT_TRUE(capabilityIcon(CapabilityBadge::Dictor).isSymbol);
}

} // namespace overview_values_test

/*
 * Tests the plain functions behind the skills list and the training queue. One group covers
 * grouping with search and level filter, the half-dot rule for a partly trained next level,
 * toggling the level pills, and the dot drawn for each level. The other covers the queue: which
 * entry is in training, the total time left, the SP rate in the header and in each row, and the
 * text for rates and levels. The helpers build skills whose trained and active levels match, and
 * queue entries whose times are hours around the fixed instant t0, with each level spanning 0 to
 * 3,600 SP.
 */
#include "views/skills/QueueRows.h"
#include "views/skills/SkillsList.h"

#include <QLocale>

#include <gtest/gtest.h>

// Named, so that these names cannot meet another test file's in one unity batch.
namespace skills_list_test {

using namespace views::skills;

namespace {

// Trained and active levels are both set to level, so only the dot test below separates them.
records::EVESkill skill(qint64 id, const char *name, const char *group, qint64 level, qint64 sp = 0)
{
    records::EVESkill s;
    s.id = id;
    s.name = QString::fromUtf8(name);
    s.groupName = QString::fromUtf8(group);
    s.trainedLevel = level;
    s.activeLevel = level;
    s.skillpoints = sp;
    return s;
}

// Each group is flattened into a heading "[group]" followed by its skill names, so one list
// compares both the grouping and the order.
QStringList namesOf(const std::vector<SkillGroup> &groups)
{
    QStringList out;
    for (const auto &g : groups) {
        out << QStringLiteral("[%1]").arg(g.group);
        for (const auto &s : g.skills)
            out << s.name;
    }
    return out;
}

// All queue times are offsets from this fixed instant, so results never depend on the real clock.
const QDateTime t0(QDate(2030, 6, 15), QTime(12, 0), Qt::UTC);

records::EVESkillQueueItem entry(qint64 id, qint64 startHours, qint64 finishHours)
{
    records::EVESkillQueueItem item;
    item.id = id;
    // The skill id is 100 + id, so entry(1) trains skill 101, the key used in the header test.
    item.skillID = 100 + id;
    item.skillName = QStringLiteral("Skill %1").arg(id);
    item.finishedLevel = 3;
    item.startDate = t0.addSecs(startHours * 3600);
    item.finishDate = t0.addSecs(finishHours * 3600);
    item.trainingStartSP = 0;
    item.levelStartSP = 0;
    // Every entry spans 0 to 3,600 SP at level III; an entry scheduled over two hours therefore
    // trains at 1,800 SP/hr.
    item.levelEndSP = 3600;
    item.primaryAttr = 165;
    item.secondaryAttr = 166;
    return item;
}

} // namespace

TEST(SkillsList, SearchFilterAndGroupOrder)
{
    const std::vector<records::EVESkill> skills{
        skill(1, "Gunnery", "Gunnery", 5),          skill(2, "Small Hybrid Turret", "Gunnery", 3),
        skill(3, "Mining", "Resource Processing", 5), skill(4, "Drones", "drones", 2),
        skill(5, "Zydrine Processing", "Resource Processing", 0),
    };
    const struct {
        const char *why;
        const char *search;
        std::optional<qint64> level;
        QStringList expected;
    } cases[] = {
        {"all, groups by code point (upper case before lower case)",
         "",
         std::nullopt,
         {"[Gunnery]", "Gunnery", "Small Hybrid Turret", "[Resource Processing]", "Mining", "Zydrine Processing",
          "[drones]", "Drones"}},
        {"any letter case in the name", "GUN", std::nullopt, {"[Gunnery]", "Gunnery"}},
        {"the group name is not searched", "Resource", std::nullopt, {}},
        {"the search is used as typed", "Gunnery ", std::nullopt, {}},
        {"exactly the filtered level", "", 5, {"[Gunnery]", "Gunnery", "[Resource Processing]", "Mining"}},
        {"filter and search together", "min", 5, {"[Resource Processing]", "Mining"}},
        {"level 0 only under All", "", 0, {"[Resource Processing]", "Zydrine Processing"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(namesOf(groupedSkills(skills, QString::fromUtf8(c.search), c.level)), c.expected);
    }
}

TEST(SkillsList, PartialNextLevelUsesTheGamesFigures)
{
    // The rank map is keyed by skill id; id 9 is absent, which is the unknown-rank case.
    const QHash<qint64, qint64> ranks{{1, 1}, {3, 3}, {5, 5}};
    const struct {
        const char *why;
        records::EVESkill skill;
        bool partial;
    } cases[] = {
        {"exactly level 1", skill(1, "A", "G", 1, 250), false},
        {"one point beyond level 1", skill(1, "A", "G", 1, 251), true},
        // The game stores 1,415 for a rank-1 skill at level II: no half dot.
        {"exactly level 2 of rank 1", skill(1, "A", "G", 2, 1415), false},
        {"exactly level 2 of rank 3", skill(3, "B", "G", 2, 4243), false},
        {"exactly level 2 of rank 5", skill(5, "C", "G", 2, 7072), false},
        {"level 0 with points", skill(1, "A", "G", 0, 1), true},
        {"level 5 never", skill(1, "A", "G", 5, 999999), false},
        {"unknown rank never", skill(9, "D", "G", 1, 999999), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(hasPartialNextLevel(c.skill, ranks), c.partial);
    }
}

TEST(SkillsList, PillsAndDots)
{
    // With no filter, a pill selects its level; pressing the selected level clears the filter;
    // another level replaces it; the All pill, passed as no level, always clears.
    EXPECT_EQ(toggledLevelFilter(std::nullopt, 2), 2);
    EXPECT_EQ(toggledLevelFilter(2, 2), std::nullopt) << "the selected level again: all levels";
    EXPECT_EQ(toggledLevelFilter(2, 3), 3);
    EXPECT_EQ(toggledLevelFilter(2, std::nullopt), std::nullopt);

    // Trained 4, active 2, partly into 5.
    const LevelDot expected[] = {LevelDot::Active, LevelDot::Active, LevelDot::Inactive, LevelDot::Inactive,
                                 LevelDot::Partial};
    // For trained 4, active 2 and a partial next level, levels 1 and 2 are active, 3 and 4 are
    // trained but inactive, and 5 is partial; without the partial flag, level 5 is empty.
    for (qint64 level = 1; level <= 5; ++level)
        EXPECT_EQ(levelDot(level, 4, 2, true), expected[level - 1]) << level;
    EXPECT_EQ(levelDot(5, 4, 2, false), LevelDot::Empty);
}

TEST(QueueRows, ActiveEntryTotalsAndRates)
{
    // The default locale is set to US English, so numbers group with commas, as in "1,800".
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The first entry has finished but is still stored; the second is in training.
    const std::vector<records::EVESkillQueueItem> queue{entry(0, -3, -1), entry(1, -1, 1), entry(2, 1, 3)};
    const auto active = activeQueueItem(queue, t0);
    ASSERT_TRUE(active);
    EXPECT_EQ(active->id, 1);
    // The total runs from t0 to the last entry's finish at +3 hours; at +4 hours every entry has
    // finished, so there is no total at all.
    EXPECT_EQ(totalRemainingText(queue, t0), QStringLiteral("3h 0m"));
    EXPECT_EQ(totalRemainingText(queue, t0.addSecs(4 * 3600)), std::nullopt) << "all finished";

    records::EVECharacterAttributes attributes;
    attributes.intelligence = 27;
    attributes.memory = 21;
    // Skill 101 belongs to entry 1, so the map's 1,800 points are the points already held by the
    // entry in training.
    const QueueHeader header = queueHeader(queue, {{101, 1800}}, attributes, t0);
    EXPECT_EQ(header.rate, QStringLiteral("1,800 SP/hr")) << "1,800 left in an hour";

    // With no points map, entry 1 is halfway through its span from −1 to +1 hours, so progress is
    // 0.5 with one hour left; entry 2's rate is 3,600 SP over its two scheduled hours.
    const auto rows = queueRows(queue, {}, attributes, t0);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_FALSE(rows[0].training);
    EXPECT_EQ(rows[0].finish, QStringLiteral("Complete"));
    EXPECT_TRUE(rows[1].training);
    EXPECT_DOUBLE_EQ(rows[1].progress, 0.5);
    EXPECT_EQ(rows[1].timeRemaining, QStringLiteral("1h 0m"));
    EXPECT_EQ(rows[2].rate, QStringLiteral("1,800 SP/hr")) << "not training: the scheduled span";
    EXPECT_EQ(rows[2].level, QStringLiteral("Level III"));

    // A paused queue: no dates, the attribute rate where the attribute is known.
    records::EVESkillQueueItem paused = entry(0, 0, 0);
    paused.startDate.reset();
    paused.finishDate.reset();
    records::EVESkillQueueItem unknown = paused;
    unknown.primaryAttr = 0;
    const auto pausedRows = queueRows({paused, unknown}, {}, attributes, t0);
    EXPECT_EQ(pausedRows[0].finish, QStringLiteral("-"));
    // The attribute rate applies only to an entry with no dates; the copy whose primary attribute
    // is 0 gets no rate.
    EXPECT_EQ(pausedRows[0].rate, QStringLiteral("2,250 SP/hr")) << "(27 + 21 / 2) × 60";
    EXPECT_EQ(pausedRows[1].rate, std::nullopt);
    // A queue with no dates has neither a total time nor a header rate.
    const QueueHeader pausedHeader = queueHeader({paused}, {}, attributes, t0);
    EXPECT_FALSE(pausedHeader.totalRemaining);
    EXPECT_FALSE(pausedHeader.rate);

    // Rates are rounded to whole SP, so 2,043.6 shows as 2,044; levels above V show as V, and
    // level 0 keeps its digit.
    EXPECT_EQ(rateText(2043.6), QStringLiteral("2,044 SP/hr"));
    EXPECT_EQ(levelText(0), QStringLiteral("Level 0"));
    EXPECT_EQ(levelText(4), QStringLiteral("Level IV"));
    EXPECT_EQ(levelText(7), QStringLiteral("Level V"));
}

} // namespace skills_list_test

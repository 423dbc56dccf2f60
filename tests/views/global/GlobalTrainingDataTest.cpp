/*
 * Checks the training table's helpers against a fixed clock. trainingRow turns one pilot's stored
 * queue and skill points into display texts and raw figures, and trainingRows builds one row per
 * character from hashes keyed by character id. applyHeaderClick and sortTrainingRows put those
 * rows in order, and trainingColumnWidths shares a given width among the six columns. Each test
 * builds its input with the item and skills helpers and runs a table of named cases, so a failing
 * case reports its name through SCOPED_TRACE.
 */
#include "views/global/GlobalTrainingData.h"

#include <QLocale>

#include <gtest/gtest.h>

#include "GlobalTestParts.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace global_training_data_test {

using namespace global;
using globaltest::pilot;
using globaltest::texts;


// Every queue date is an offset from this instant, so whether an item is past, active or future,
// and how long remains, does not depend on the real clock.
const QDateTime Now(QDate(2026, 5, 14), QTime(12, 0), Qt::UTC);

// Builds a queue item whose dates lie the given number of hours from Now; an empty optional leaves
// that date unset, as in the 'without a start date' case. For example, (-2, 26) started two hours
// ago and ends 26 hours from now.
records::EVESkillQueueItem item(const char *skill, qint64 level, std::optional<qint64> startHours,
                                std::optional<qint64> finishHours)
{
    records::EVESkillQueueItem i;
    i.skillName = QString::fromUtf8(skill);
    i.finishedLevel = level;
    if (startHours)
        i.startDate = Now.addSecs(*startHours * 3600);
    if (finishHours)
        i.finishDate = Now.addSecs(*finishHours * 3600);
    return i;
}

records::EVESkillsData skills(qint64 total, qint64 unallocated)
{
    records::EVESkillsData s;
    s.totalSP = total;
    s.unallocatedSP = unallocated;
    return s;
}

class TrainingRows : public ::testing::Test
{
protected:
    // Fixes the locale so grouped numbers read as the cases expect, for example 12345678 as
    // "12,345,678 SP"; another default locale would change the separators.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
};


TEST_F(TrainingRows, RowTexts)
{
    using Queue = std::vector<records::EVESkillQueueItem>;
    const Queue active{item("Gunnery", 4, -2, 26)};
    const Queue past{item("Gunnery", 4, -5, -1)};
    const Queue future{item("Gunnery", 4, 1, 5)};
    const Queue undated{item("Gunnery", 4, std::nullopt, 5)};
    const Queue level0{item("Drones", 0, -1, 1)};
    const Queue level7{item("Drones", 7, -1, 1)};
    const Queue negative{item("Drones", -1, -1, 1)};
    const Queue firstActiveWins{item("Old", 1, -5, -1), item("Now", 2, -1, 2), item("Also", 3, -1, 3)};
    const Queue empty;
    const auto sp = skills(12345678, 250000);
    const auto none = skills(5000, 0);
    const auto owed = skills(5000, -5);
    // Null queue and skills pointers stand for data never loaded, which differs from a stored
    // empty queue only in the skill-point texts. An item counts as training when it started before
    // Now and ends after it: 26 hours left reads "1d 2h 0m", or 93600 seconds. Levels print as
    // Roman numerals held between 0 and V. An unallocated count of 0 or below prints "-" while the
    // raw value keeps its sign. queueLength counts every item, finished ones too.
    const struct {
        const char *why;
        const Queue *queue;
        const records::EVESkillsData *skills;
        const char *active, *remaining;
        qint64 queueLength;
        double seconds;
        const char *total, *unallocated;
        qint64 unallocatedRaw;
    } cases[] = {
        {"never loaded", nullptr, nullptr, "-", "Idle", 0, 0, "-", "-", 0},
        {"stored empty queue", &empty, &sp, "-", "Idle", 0, 0, "12,345,678 SP", "250,000 SP", 250000},
        {"training", &active, &sp, "Gunnery IV", "1d 2h 0m", 1, 26 * 3600, "12,345,678 SP", "250,000 SP", 250000},
        {"all in the past", &past, &none, "-", "Paused", 1, 0, "5,000 SP", "-", 0},
        {"all in the future", &future, &none, "-", "Paused", 1, 0, "5,000 SP", "-", 0},
        {"without a start date", &undated, &none, "-", "Paused", 1, 0, "5,000 SP", "-", 0},
        {"level 0", &level0, &owed, "Drones 0", "1h 0m", 1, 3600, "5,000 SP", "-", -5},
        {"above 5 reads V", &level7, nullptr, "Drones V", "1h 0m", 1, 3600, "-", "-", 0},
        {"a negative level stays inside the numerals", &negative, nullptr, "Drones 0", "1h 0m", 1, 3600, "-", "-", 0},
        {"the first active item, finished ones counted", &firstActiveWins, nullptr, "Now II", "2h 0m", 3, 7200, "-", "-",
         0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const TrainingRow row = trainingRow(pilot(7, "Aria"), c.queue, c.skills, Now);
        EXPECT_EQ(row.activeSkill, QString::fromUtf8(c.active));
        // isTraining is checked against the skill text, which reads "-" in every case here with no
        // training item.
        EXPECT_EQ(row.isTraining, row.activeSkill != QLatin1String("-"));
        EXPECT_EQ(row.timeRemaining, QString::fromUtf8(c.remaining));
        EXPECT_EQ(row.queueLength, c.queueLength);
        EXPECT_DOUBLE_EQ(row.timeRemainingSeconds, c.seconds);
        EXPECT_EQ(row.totalSP, QString::fromUtf8(c.total));
        EXPECT_EQ(row.unallocatedSP, QString::fromUtf8(c.unallocated));
        EXPECT_EQ(row.unallocatedSPRaw, c.unallocatedRaw);
        EXPECT_EQ(row.characterName, QStringLiteral("Aria"));
    }
}

// The bool in each key means ascending. Clicking a column that is not first puts it in front,
// ascending, and keeps the old first key behind it. Clicking the first column again flips its
// direction. The last click shows that TotalSP moves to the front instead of appearing twice.
TEST_F(TrainingRows, HeaderClicksBuildTheSortKeys)
{
    using C = TrainingColumn;
    auto keys = initialTrainingSort();
    EXPECT_EQ(keys, (std::vector<TrainingSortKey>{{C::TotalSP, false}}));
    keys = applyHeaderClick(keys, C::Remaining);
    EXPECT_EQ(keys, (std::vector<TrainingSortKey>{{C::Remaining, true}, {C::TotalSP, false}}));
    keys = applyHeaderClick(keys, C::Remaining);
    EXPECT_EQ(keys, (std::vector<TrainingSortKey>{{C::Remaining, false}, {C::TotalSP, false}}));
    keys = applyHeaderClick(keys, C::TotalSP);
    EXPECT_EQ(keys, (std::vector<TrainingSortKey>{{C::TotalSP, true}, {C::Remaining, false}}));
}

TEST_F(TrainingRows, SortsByKeysInTurnAndStably)
{
    // Pilot 4 has neither queue nor skill points, and pilot 1 has skill points but no queue. Pilot
    // 2 finishes its item 5 hours ahead and pilot 3 finishes 2 hours ahead. The hashes are keyed
    // by the pilots' ids.
    const std::vector<records::EVECharacter> characters{pilot(1, "bravo"), pilot(2, "Alpha 10"), pilot(3, "alpha 9"),
                                                        pilot(4, "Charlie")};
    QHash<qint64, std::vector<records::EVESkillQueueItem>> queues{{2, {item("Gunnery", 1, -1, 5)}},
                                                                 {3, {item("Gunnery", 1, -1, 2)}}};
    QHash<qint64, records::EVESkillsData> sp{{1, skills(100, -5)}, {2, skills(300, 0)}, {3, skills(100, 0)}};
    const auto rows = trainingRows(characters, queues, sp, Now);
    using C = TrainingColumn;
    // Worked orders: total SP descending gives 2 (300), then 1 and 3 tied at 100 in list order,
    // then the unloaded 4. Names ascending put "alpha 9" before "Alpha 10" because 9 < 10. Queue
    // length descending ties 2 with 3 and 1 with 4, and names descending settle those ties as 2, 3
    // and 4, 1.
    const struct {
        const char *why;
        std::vector<TrainingSortKey> keys;
        std::vector<qint64> order;
    } cases[] = {
        {"most skill points first, ties in list order, unloaded last", initialTrainingSort(), {2, 1, 3, 4}},
        {"names ignore case and compare digit runs by value", {{C::Character, true}}, {3, 2, 1, 4}},
        {"idle and paused first when ascending", {{C::Remaining, true}}, {1, 4, 3, 2}},
        {"a negative unallocated sorts below 0", {{C::Unallocated, true}}, {1, 2, 3, 4}},
        {"a tie goes to the next key", {{C::Queue, false}, {C::Character, false}}, {2, 3, 4, 1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // Each case sorts its own copy, so every case starts from the order trainingRows produced.
        auto sorted = rows;
        sortTrainingRows(sorted, c.keys);
        std::vector<qint64> order;
        for (const auto &row : sorted)
            order.push_back(row.id);
        EXPECT_EQ(order, c.order);
    }
}

// The table never scrolls sideways: the cuts are made in their order, each only as far
// as needed; the times and numbers stay whole; room to spare widens the name.
TEST_F(TrainingRows, ColumnsShareTheWidthNameFirst)
{
    using C = TrainingColumn;
    // Name, skill, time left, queue, total and unallocated skill points.
    const TrainingColumnWidths wanted{200, 180, 90, 50, 90, 95};
    // The cuts are applied in this order, each lowering its column to no less than its width; the
    // wanted widths sum to 705.
    const TrainingColumnCut cuts[] = {{C::Character, 60}, {C::Training, 50}, {C::Character, 30}};
    // Worked case: at 415 the four fixed columns take 325, leaving 90. The name falls to 60 and
    // the skill to 50, and the name then gives up 20 more, down to 40. At 300 even the last cut
    // leaves 385, so the widths stop at the cuts and stay wider than the room.
    const struct {
        const char *why;
        int room;
        TrainingColumnWidths widths;
    } cases[] = {
        {"room to spare goes to the name", 805, {300, 180, 90, 50, 90, 95}},
        {"exactly what every column wants", 705, {200, 180, 90, 50, 90, 95}},
        {"the name gives way first", 605, {100, 180, 90, 50, 90, 95}},
        {"the skill once the name is down to its first cut", 505, {60, 120, 90, 50, 90, 95}},
        {"the name again once the skill is down to its cut", 415, {40, 50, 90, 50, 90, 95}},
        {"the times and numbers are never cut", 300, {30, 50, 90, 50, 90, 95}},
        {"no room at all", 0, {30, 50, 90, 50, 90, 95}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(trainingColumnWidths(c.room, wanted, cuts), c.widths);
    }
    // Here the name wants only 40, already below its first cut, so only the third cut lowers it to
    // 30. The skill keeps its 30, under its cut of 50.
    EXPECT_EQ(trainingColumnWidths(300, {40, 30, 90, 50, 90, 95}, cuts), (TrainingColumnWidths{30, 30, 90, 50, 90, 95}))
        << "a cut never widens a column";
}

} // namespace global_training_data_test

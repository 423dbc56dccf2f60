#pragma once

#include <array>
#include <span>
#include <vector>

#include <QDateTime>
#include <QHash>
#include <QString>

#include "records/CharacterRecords.h"
#include "records/SkillRecords.h"

// The rows of the global training table and their multi-key order. No widgets.
namespace global {

struct TrainingRow
{
    qint64 id = 0;
    records::EVECharacter character;
    QString activeSkill;   // "<skill> <numeral>" or "-"
    QString timeRemaining; // the active item's time left, "Idle" or "Paused"
    qint64 queueLength = 0;
    QString totalSP;
    QString unallocatedSP;
    bool isTraining = false;
    QString characterName;
    double timeRemainingSeconds = 0;
    qint64 totalSPRaw = 0;
    qint64 unallocatedSPRaw = 0;

    friend bool operator==(const TrainingRow &, const TrainingRow &) = default;
};

// A missing queue counts as empty; missing skills show "-" and count 0.
[[nodiscard]] TrainingRow trainingRow(const records::EVECharacter &character,
                                      const std::vector<records::EVESkillQueueItem> *queue,
                                      const records::EVESkillsData *skills, const QDateTime &now);

[[nodiscard]] std::vector<TrainingRow>
trainingRows(const std::vector<records::EVECharacter> &characters,
             const QHash<qint64, std::vector<records::EVESkillQueueItem>> &queues,
             const QHash<qint64, records::EVESkillsData> &skills, const QDateTime &now);

// The table's columns in order; each sorts by its own key.
enum class TrainingColumn { Character, Training, Remaining, Queue, TotalSP, Unallocated };
inline constexpr int TrainingColumnCount = 6;
[[nodiscard]] QString trainingColumnTitle(TrainingColumn column);

using TrainingColumnWidths = std::array<int, TrainingColumnCount>;

// One step of giving way: `column` is cut down to `downTo`, never widened to it.
struct TrainingColumnCut
{
    TrainingColumn column = TrainingColumn::Character;
    int downTo = 0;
};

// The columns' widths in `room`: every column gets the width it wants; where that is
// too much, the cuts are made in their order, each only as far as needed, and a column
// no cut names (the times and numbers) stays whole, even when the widths then add up
// to more than `room` (the table scrolls). Room to spare widens the name.
[[nodiscard]] TrainingColumnWidths trainingColumnWidths(int room, TrainingColumnWidths wanted,
                                                        std::span<const TrainingColumnCut> cuts);

struct TrainingSortKey
{
    TrainingColumn column = TrainingColumn::TotalSP;
    bool ascending = false;

    friend bool operator==(const TrainingSortKey &, const TrainingSortKey &) = default;
};

// Most skill points first.
[[nodiscard]] std::vector<TrainingSortKey> initialTrainingSort();

// A header click: the column's key goes first, ascending, or flips when it already
// was first; the keys chosen before stay behind it as tie-breaks.
[[nodiscard]] std::vector<TrainingSortKey> applyHeaderClick(std::vector<TrainingSortKey> keys, TrainingColumn column);

// Stable: rows equal under every key keep their order. Names compare as a file
// browser does (case ignored, digit runs by value).
void sortTrainingRows(std::vector<TrainingRow> &rows, const std::vector<TrainingSortKey> &keys);

} // namespace global

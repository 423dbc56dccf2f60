/*
 * Builds the training table's rows from each character's skill queue and skill data, and holds the
 * table's widget-free logic: column titles, fitting column widths into the room available, and a
 * multi-key sort. trainingRows looks up each character's queue and skills by id and passes them to
 * trainingRow, which finds the item training at the given time. Sort keys start from
 * initialTrainingSort and are reordered by applyHeaderClick. sortTrainingRows then tries the keys
 * in order until one tells two rows apart.
 */
#include "views/global/GlobalTrainingData.h"

#include <algorithm>
#include <cmath>

#include <QCollator>
#include <QLocale>

#include "records/SkillTexts.h"

namespace global {

TrainingRow trainingRow(const records::EVECharacter &character, const std::vector<records::EVESkillQueueItem> *queue,
                        const records::EVESkillsData *skills, const QDateTime &now)
{
    TrainingRow row;
    row.id = character.id;
    row.character = character;
    row.characterName = character.name;

    const records::EVESkillQueueItem *active = nullptr;
    if (queue) {
        // The active item is the first one that started at or before now and finishes after now;
        // an item missing either date never counts.
        const auto found = std::find_if(queue->begin(), queue->end(), [&now](const auto &item) {
            return item.startDate && item.finishDate && *item.startDate <= now && now < *item.finishDate;
        });
        if (found != queue->end())
            active = &*found;
        // queueLength counts every item, finished or future ones included, so a queue with items
        // but none active reads "Paused", while a missing or empty queue reads "Idle".
        row.queueLength = static_cast<qint64>(queue->size());
    }
    row.isTraining = active != nullptr;
    if (active) {
        const double seconds = static_cast<double>(now.msecsTo(*active->finishDate)) / 1000.0;
        // A finish time already passed would give negative seconds, which are floored at 0.
        row.timeRemainingSeconds = std::isnan(seconds) ? 0.0 : std::max(seconds, 0.0);
        // The numeral table clamps: no level, however stored, reads outside it.
        row.activeSkill = active->skillName + QLatin1Char(' ') + records::skillLevelNumeral(active->finishedLevel);
        row.timeRemaining = active->timeRemainingText(now);
    } else {
        row.activeSkill = QStringLiteral("-");
        row.timeRemaining = row.queueLength == 0 ? QStringLiteral("Idle") : QStringLiteral("Paused");
    }

    if (skills) {
        row.totalSP = records::formatSP(skills->totalSP);
        row.totalSPRaw = skills->totalSP;
        row.unallocatedSPRaw = skills->unallocatedSP;
        // Zero or negative unallocated points show "-", but the raw value keeps its number for
        // sorting.
        row.unallocatedSP = skills->unallocatedSP > 0 ? records::formatSP(skills->unallocatedSP) : QStringLiteral("-");
    } else {
        row.totalSP = QStringLiteral("-");
        row.unallocatedSP = QStringLiteral("-");
    }
    return row;
}

std::vector<TrainingRow> trainingRows(const std::vector<records::EVECharacter> &characters,
                                      const QHash<qint64, std::vector<records::EVESkillQueueItem>> &queues,
                                      const QHash<qint64, records::EVESkillsData> &skills, const QDateTime &now)
{
    std::vector<TrainingRow> rows;
    rows.reserve(characters.size());
    for (const auto &character : characters) {
        const auto queue = queues.constFind(character.id);
        const auto skill = skills.constFind(character.id);
        // A character with no entry in a hash gets a null pointer, which trainingRow treats as no
        // queue or no skills.
        rows.push_back(trainingRow(character, queue != queues.cend() ? &*queue : nullptr,
                                   skill != skills.cend() ? &*skill : nullptr, now));
    }
    return rows;
}

QString trainingColumnTitle(TrainingColumn column)
{
    switch (column) {
    case TrainingColumn::Character:
        return QStringLiteral("Character");
    case TrainingColumn::Training:
        return QStringLiteral("Training");
    case TrainingColumn::Remaining:
        return QStringLiteral("Remaining");
    case TrainingColumn::Queue:
        return QStringLiteral("Queue");
    case TrainingColumn::TotalSP:
        return QStringLiteral("Total SP");
    case TrainingColumn::Unallocated:
        return QStringLiteral("Unallocated");
    }
    return {};
}

TrainingColumnWidths trainingColumnWidths(int room, TrainingColumnWidths wanted, std::span<const TrainingColumnCut> cuts)
{
    // excess is the wanted total minus the room: for room 500 and wanted widths summing to 460,
    // excess is -40 and the name column grows by 40 to fill the room.
    int excess = -room;
    for (const int width : wanted)
        excess += width;
    if (excess <= 0) {
        wanted[static_cast<std::size_t>(TrainingColumn::Character)] -= excess;
        return wanted;
    }
    // Each cut takes at most what its column has above downTo and no more than is still needed:
    // for name 200, downTo 80 and excess 150, it takes 120 and leaves 30 for the next cut. A
    // column already below downTo gives 0, and any excess left after the last cut stays.
    for (const TrainingColumnCut &cut : cuts) {
        int &width = wanted[static_cast<std::size_t>(cut.column)];
        const int given = std::clamp(width - cut.downTo, 0, excess);
        width -= given;
        excess -= given;
    }
    return wanted;
}

std::vector<TrainingSortKey> initialTrainingSort()
{
    return {{TrainingColumn::TotalSP, false}};
}

std::vector<TrainingSortKey> applyHeaderClick(std::vector<TrainingSortKey> keys, TrainingColumn column)
{
    // Clicking the column that is already first flips its direction and leaves every other key
    // where it is.
    if (!keys.empty() && keys.front().column == column) {
        keys.front().ascending = !keys.front().ascending;
        return keys;
    }
    // Every older key for the column is removed before the new one goes in front: clicking
    // Character on [TotalSP descending] gives [Character ascending, TotalSP descending].
    std::erase_if(keys, [column](const TrainingSortKey &key) { return key.column == column; });
    keys.insert(keys.begin(), TrainingSortKey{column, true});
    return keys;
}

namespace {

template<typename T>
int threeWay(const T &a, const T &b)
{
    // Uses only operator<, so values that neither side finds smaller compare as 0.
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

void sortTrainingRows(std::vector<TrainingRow> &rows, const std::vector<TrainingSortKey> &keys)
{
    // Numeric mode puts "Pilot 2" before "Pilot 10", and case is ignored; the order follows the
    // current locale.
    QCollator collator{QLocale()};
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const auto compare = [&collator](const TrainingRow &a, const TrainingRow &b, TrainingColumn column) {
        switch (column) {
        case TrainingColumn::Character:
            return collator.compare(a.characterName, b.characterName);
        case TrainingColumn::Training:
            return collator.compare(a.activeSkill, b.activeSkill);
        case TrainingColumn::Remaining:
            return threeWay(a.timeRemainingSeconds, b.timeRemainingSeconds);
        case TrainingColumn::Queue:
            return threeWay(a.queueLength, b.queueLength);
        case TrainingColumn::TotalSP:
            return threeWay(a.totalSPRaw, b.totalSPRaw);
        case TrainingColumn::Unallocated:
            return threeWay(a.unallocatedSPRaw, b.unallocatedSPRaw);
        }
        return 0;
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const TrainingRow &a, const TrainingRow &b) {
        for (const TrainingSortKey &key : keys) {
            const int order = compare(a, b, key.column);
            if (order != 0)
                return key.ascending ? order < 0 : order > 0;
        }
        return false;
    });
}

} // namespace global

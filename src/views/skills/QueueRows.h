#pragma once

#include <optional>
#include <vector>

#include <QDateTime>
#include <QHash>
#include <QString>

#include "records/CharacterRecords.h"
#include "records/SkillRecords.h"

namespace views::skills {

// What the Queue tab shows, worked out from the stored queue at a given moment. No
// widgets here, so tests call it directly.

// The first entry in training at `now` (passing over finished entries the stored
// queue still holds), or nothing.
[[nodiscard]] std::optional<records::EVESkillQueueItem>
activeQueueItem(const std::vector<records::EVESkillQueueItem> &queue, const QDateTime &now);

// The time until the latest finish, "2d 3h 10m"; nothing when no entry has a finish
// date or all have passed.
[[nodiscard]] std::optional<QString> totalRemainingText(const std::vector<records::EVESkillQueueItem> &queue,
                                                        const QDateTime &now);

// The entry's training rate: what its schedule shows, else what the attributes give
// when the skill's primary attribute is known; nothing otherwise.
[[nodiscard]] std::optional<double> queueItemRate(const records::EVESkillQueueItem &item,
                                                  std::optional<qint64> currentSP,
                                                  const std::optional<records::EVECharacterAttributes> &attributes,
                                                  const QDateTime &now);

// "2,044 SP/hr": whole, grouped in the locale.
[[nodiscard]] QString rateText(double spPerHour);

// "Level IV"; 0 reads "Level 0" and anything above 5 "Level V".
[[nodiscard]] QString levelText(qint64 finishedLevel);

struct QueueHeader
{
    std::optional<QString> totalRemaining;
    std::optional<QString> rate; // of the entry in training

    friend bool operator==(const QueueHeader &, const QueueHeader &) = default;
};
[[nodiscard]] QueueHeader queueHeader(const std::vector<records::EVESkillQueueItem> &queue,
                                      const QHash<qint64, qint64> &skillPoints,
                                      const std::optional<records::EVECharacterAttributes> &attributes,
                                      const QDateTime &now);

struct QueueRow
{
    qint64 id = 0;
    QString name;
    bool training = false; // semibold name, progress bar and time left
    std::optional<QString> rate;
    QString level;
    double progress = 0; // 0 to 1
    QString timeRemaining;
    QString finish;

    friend bool operator==(const QueueRow &, const QueueRow &) = default;
};
[[nodiscard]] std::vector<QueueRow> queueRows(const std::vector<records::EVESkillQueueItem> &queue,
                                              const QHash<qint64, qint64> &skillPoints,
                                              const std::optional<records::EVECharacterAttributes> &attributes,
                                              const QDateTime &now);

} // namespace views::skills

#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QDateTime>
#include <QString>

#include "common/StrictJson.h"

class QLocale;

namespace records {

// A character's trained skills and training queue, as the skills loader builds them
// and the "skills" snapshot keeps them.
//
// JSON: every record X has `X::fromJson(json, path)`, which throws
// common::json::JsonError for a missing or mistyped required key (`path` prefixes the
// error text), and a free `toJson(const X &)`. Keys are the field names and are a
// stored format. Dates are numbers of seconds since 2001-01-01 00:00:00 UTC; an absent
// optional date is left out and reads back absent from a missing key or null.
// Unknown keys are ignored.

// Equal only when all six fields are, and hashed over all six.
struct EVESkill
{
    qint64 id = 0; // the skill's type ID
    QString name;
    QString groupName;
    qint64 skillpoints = 0;
    qint64 trainedLevel = 0; // 0 to 5 as the game reports it
    qint64 activeLevel = 0;

    friend bool operator==(const EVESkill &, const EVESkill &) = default;
    [[nodiscard]] static EVESkill fromJson(const common::json::Json &json, const std::string &path = {});
};
[[nodiscard]] size_t qHash(const EVESkill &skill, size_t seed = 0) noexcept;
[[nodiscard]] common::json::Json toJson(const EVESkill &skill);

struct EVESkillsData
{
    std::vector<EVESkill> skills;
    qint64 totalSP = 0;
    qint64 unallocatedSP = 0;

    [[nodiscard]] static EVESkillsData fromJson(const common::json::Json &json, const std::string &path = {});
};
[[nodiscard]] common::json::Json toJson(const EVESkillsData &data);

// One entry of the training queue, identified by `id`, its queue position. The
// derived figures assume skill points grow linearly from `trainingStartSP` at
// `startDate` to `levelEndSP` at `finishDate`. The overloads without `now` read the
// system clock; views redraw them on a timer of their own.
struct EVESkillQueueItem
{
    qint64 id = 0;
    qint64 skillID = 0;
    QString skillName;
    qint64 finishedLevel = 0;
    std::optional<QDateTime> startDate;
    std::optional<QDateTime> finishDate; // absent while the queue is paused
    qint64 trainingStartSP = 0;
    qint64 levelEndSP = 0;   // where `finishedLevel` is complete
    qint64 levelStartSP = 0; // where the level in training begins
    qint64 primaryAttr = 0;   // 164 charisma .. 168 willpower; 0 when the skill is unknown
    qint64 secondaryAttr = 0;

    // Both dates present and startDate <= now < finishDate.
    [[nodiscard]] bool isTraining(const QDateTime &now) const;
    [[nodiscard]] bool isTraining() const;

    // The done part of the level in training, 0 to 1; 0 when not training.
    [[nodiscard]] double levelProgress(const QDateTime &now) const;
    [[nodiscard]] double levelProgress() const;

    // "Paused" without a finish date, the time left while some is, else "Complete".
    [[nodiscard]] QString timeRemainingText(const QDateTime &now) const;
    [[nodiscard]] QString timeRemainingText() const;

    // "-" without a finish date, the finish date and time while in the future, else
    // "Complete".
    [[nodiscard]] QString finishText(const QDateTime &now, const QLocale &locale) const;
    [[nodiscard]] QString finishText() const;

    // Skill points per hour this entry is seen to train at. While it trains and the
    // skill's current points are known, from what is left of the level; otherwise
    // over the whole scheduled span. Absent when a date is missing or nothing is left.
    [[nodiscard]] std::optional<double> observedSPPerHour(std::optional<qint64> currentSP,
                                                          const QDateTime &now) const;
    [[nodiscard]] std::optional<double> observedSPPerHour(std::optional<qint64> currentSP) const;

    [[nodiscard]] static EVESkillQueueItem fromJson(const common::json::Json &json, const std::string &path = {});
};
[[nodiscard]] common::json::Json toJson(const EVESkillQueueItem &item);

} // namespace records

#pragma once

#include <optional>
#include <vector>

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include "records/PlanRecords.h"
#include "records/SkillRecords.h"
#include "staticdata/SDETables.h"

namespace planning {

using records::AttributeSet;

// A reported attribute set split into what a remap sets, what the implants add and
// what a running accelerator adds. Base attributes always sum to 99, which is how the
// accelerator's share is told apart from the rest.
struct AttributeBreakdown
{
    AttributeSet base;
    AttributeSet implantBonus;
    AttributeSet baseWithImplants; // without the accelerator
    AttributeSet effective;        // as reported
    qint64 boosterBonus = 0;       // on each attribute; 0 when none is detected
};

// An accelerator judged to be running.
struct ActiveBoosterInfo
{
    qint64 bonus = 0;
    double remainingSeconds = 0;

    // "1d 1h 0m", "1h 30m", "0m": negative or not-a-number time reads as 0.
    [[nodiscard]] QString remainingText() const;
    friend bool operator==(const ActiveBoosterInfo &, const ActiveBoosterInfo &) = default;
};

using ImplantBonusTable = QHash<qint64, staticdata::ImplantBonus>;
using ImplantAttributeTable = QHash<qint64, QList<staticdata::ImplantAttribute>>;
using SkillAttributeTable = QHash<qint64, staticdata::SkillAttributes>;

// The summed bonus of the implants to the attributes 175 (charisma) .. 179
// (willpower). An implant in the one-bonus table counts only that pair; otherwise its
// positive values in the all-attributes table count, truncated toward zero.
[[nodiscard]] AttributeSet implantAttributeBonus(const std::vector<qint64> &implants, const ImplantBonusTable &bonuses,
                                                 const ImplantAttributeTable &allAttributes);
[[nodiscard]] AttributeSet implantAttributeBonus(const std::vector<qint64> &implants,
                                                 const staticdata::SDETables &tables);

[[nodiscard]] AttributeBreakdown attributeBreakdown(const AttributeSet &attributes, const std::vector<qint64> &implants,
                                                    const ImplantBonusTable &bonuses,
                                                    const ImplantAttributeTable &allAttributes);
[[nodiscard]] AttributeBreakdown attributeBreakdown(const AttributeSet &attributes, const std::vector<qint64> &implants,
                                                    const staticdata::SDETables &tables);

// How long a running accelerator still lasts, estimated from the queue's schedule:
// an item that the unboosted rate could not finish in its scheduled time must have
// trained boosted for part of it. Walks the queue in position order, adding boosted
// time until an item needs none or only part of its span. Nothing when `bonus` is
// not positive or the estimate is not positive.
[[nodiscard]] std::optional<ActiveBoosterInfo> detectActiveBooster(const std::vector<records::EVESkillQueueItem> &queue,
                                                                   const AttributeSet &boosted,
                                                                   const AttributeSet &unboosted, qint64 bonus,
                                                                   const SkillAttributeTable &skillAttributes,
                                                                   const QDateTime &now);

} // namespace planning

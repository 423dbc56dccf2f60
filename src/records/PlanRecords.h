#pragma once

#include <cmath>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include "common/StrictJson.h"

namespace records {

// The five character attributes, always in this order. Serves as a character's
// attributes, as a remap mapping and as a bonus added field by field.
struct AttributeSet
{
    qint64 charisma = 0;
    qint64 intelligence = 0;
    qint64 memory = 0;
    qint64 perception = 0;
    qint64 willpower = 0;

    // Attribute IDs 164 (charisma) to 168 (willpower); any other ID reads 0.
    [[nodiscard]] qint64 byAttributeID(qint64 attributeID) const;
    [[nodiscard]] qint64 sum() const { return charisma + intelligence + memory + perception + willpower; }

    friend AttributeSet operator+(const AttributeSet &a, const AttributeSet &b);
    friend AttributeSet operator-(const AttributeSet &a, const AttributeSet &b);
    friend bool operator==(const AttributeSet &, const AttributeSet &) = default;
};
[[nodiscard]] size_t qHash(const AttributeSet &set, size_t seed = 0) noexcept;

// The same value on all five attributes (an accelerator's or an implant preset's bonus).
[[nodiscard]] inline AttributeSet uniformAttributes(qint64 value)
{
    return {value, value, value, value, value};
}

// One step of a plan: train one skill to one level. Step IDs are unique within a
// plan; remap points and evaluated steps refer to them.
struct SkillPlanEntry
{
    QUuid id;
    qint64 typeID = 0;
    qint64 level = 0; // 1 to 5 for steps the application creates

    friend bool operator==(const SkillPlanEntry &, const SkillPlanEntry &) = default;
};
[[nodiscard]] size_t qHash(const SkillPlanEntry &entry, size_t seed = 0) noexcept;

// An attribute remap that takes effect before the step `beforeEntryID`.
struct PlanRemapPoint
{
    QUuid id;
    QUuid beforeEntryID;
    AttributeSet mapping; // without any bonus
    bool isBonus = false; // false: the yearly remap

    friend bool operator==(const PlanRemapPoint &, const PlanRemapPoint &) = default;
};
[[nodiscard]] size_t qHash(const PlanRemapPoint &point, size_t seed = 0) noexcept;

// A character's ordered list of skill levels to train. Equal only when every field
// is, the dates to the millisecond and the lists in order.
struct SkillPlan
{
    QUuid id;
    QString name;
    qint64 characterID = 0;
    QDateTime createdAt;
    QDateTime modifiedAt; // stamped by the plan store on every save
    std::vector<SkillPlanEntry> entries;
    std::optional<AttributeSet> initialMapping; // absent: the character's current attributes
    std::vector<PlanRemapPoint> remapPoints;
    // Set on a plan copied to another character: its steps are checked against that
    // character's trained skills when the editor next opens it.
    bool pendingPrereqRevalidation = false;

    friend bool operator==(const SkillPlan &, const SkillPlan &) = default;
};
[[nodiscard]] size_t qHash(const SkillPlan &plan, size_t seed = 0) noexcept;

// One plan step as evaluated for skill points and training time; not stored.
struct PlanEvaluatedEntry
{
    QUuid entryID;
    qint64 typeID = 0;
    qint64 fromLevel = 0;
    qint64 toLevel = 0;
    qint64 spDelta = 0;
    qint64 primaryAttr = 0;   // 0 when the static data gives none
    qint64 secondaryAttr = 0;
    double seconds = 0;       // +infinity when the attribute rate is not positive

    friend bool operator==(const PlanEvaluatedEntry &, const PlanEvaluatedEntry &) = default;
};

// The 36-character upper-case form ("6F1C…-…") that plan files and their names use.
[[nodiscard]] QString uuidText(const QUuid &id);
// Exactly 8-4-4-4-12 hexadecimal digits of either case; braces, blanks and every
// other spelling QUuid would accept give nothing.
[[nodiscard]] std::optional<QUuid> parseUuidText(QStringView text);

// The plan file's JSON. Keys are the field names; dates are UTC date-times with whole
// seconds ("2025-03-04T05:06:07Z"); "initialMapping" only when present. Reading is
// strict: a missing required key, a value of the wrong JSON type anywhere (a number
// with a fraction where an integer belongs), a date with a fraction or without a zone
// and an identifier in any other form throw common::json::JsonError.
[[nodiscard]] common::json::Json toJson(const SkillPlan &plan);
[[nodiscard]] SkillPlan skillPlanFromJson(const common::json::Json &json);

// The file's text: indented, one member per line, keys sorted. Nothing when the plan
// cannot be encoded.
[[nodiscard]] std::optional<QByteArray> encodePlanFile(const SkillPlan &plan);
// Nothing for text that is not JSON or not a readable plan.
[[nodiscard]] std::optional<SkillPlan> decodePlanFile(const QByteArray &data);

} // namespace records

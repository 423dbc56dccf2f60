/*
 * Converts skill plans to and from JSON and plan-file bytes, and gives the plan records their
 * hashing and attribute arithmetic. Encoding writes UUIDs in upper case without braces and dates
 * as UTC ISO 8601 text. Decoding reads through ObjectReader, and the helpers here throw JsonError
 * with the key's path when a value is malformed. encodePlanFile and decodePlanFile turn any
 * std::exception into nullopt, so callers get a result or nothing.
 */
#include "records/PlanRecords.h"

#include <QHashFunctions>

#include "common/Dates.h"

namespace records {

using common::json::Json;
using common::json::JsonError;
using common::json::ObjectReader;

namespace {

// Produces the std::string the JSON value stores; QString::toStdString encodes as UTF-8.
Json text(const QString &value)
{
    return value.toStdString();
}

// Text that parseUuidText refuses throws JsonError naming the key's path, so braced or loosely
// formatted UUIDs fail here.
QUuid requiredUuid(const ObjectReader &reader, std::string_view key)
{
    const auto id = parseUuidText(reader.requiredString(key));
    if (!id)
        throw JsonError(reader.pathOf(key) + ": not a UUID");
    return *id;
}

// Accepts only what common::iso8601Standard parses; anything else throws with the key's path.
QDateTime requiredDate(const ObjectReader &reader, std::string_view key)
{
    const auto date = common::iso8601Standard(reader.requiredString(key));
    if (!date)
        throw JsonError(reader.pathOf(key) + ": not a date-time with whole seconds and a zone");
    return *date;
}

Json toJson(const AttributeSet &set)
{
    return Json{
        {"charisma", set.charisma},     {"intelligence", set.intelligence}, {"memory", set.memory},
        {"perception", set.perception}, {"willpower", set.willpower},
    };
}

// Reads the five attributes in the same order that operator+ builds an AttributeSet, matching the
// brace initializer to the fields.
AttributeSet attributesFromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    return {r.requiredInt("charisma"), r.requiredInt("intelligence"), r.requiredInt("memory"),
            r.requiredInt("perception"), r.requiredInt("willpower")};
}

SkillPlanEntry entryFromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    return {requiredUuid(r, "id"), r.requiredInt("typeID"), r.requiredInt("level")};
}

// The nested mapping is read with its own path, so a fault inside it names the mapping key.
PlanRemapPoint remapPointFromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    return {requiredUuid(r, "id"), requiredUuid(r, "beforeEntryID"),
            attributesFromJson(r.requiredObject("mapping"), r.pathOf("mapping")), r.requiredBool("isBonus")};
}

// ASCII hex digits only, in either case; digits from other scripts are refused.
bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

// Maps the five attribute IDs 164 to 168 to their fields; any other ID gives 0 rather than
// failing.
qint64 AttributeSet::byAttributeID(qint64 attributeID) const
{
    switch (attributeID) {
    case 164:
        return charisma;
    case 165:
        return intelligence;
    case 166:
        return memory;
    case 167:
        return perception;
    case 168:
        return willpower;
    default:
        return 0;
    }
}

// Adds field by field; operator- below subtracts the same way.
AttributeSet operator+(const AttributeSet &a, const AttributeSet &b)
{
    return {a.charisma + b.charisma, a.intelligence + b.intelligence, a.memory + b.memory,
            a.perception + b.perception, a.willpower + b.willpower};
}

AttributeSet operator-(const AttributeSet &a, const AttributeSet &b)
{
    return {a.charisma - b.charisma, a.intelligence - b.intelligence, a.memory - b.memory,
            a.perception - b.perception, a.willpower - b.willpower};
}

// Hashes the five fields in declaration order with qHashMulti, chaining from `seed`.
size_t qHash(const AttributeSet &set, size_t seed) noexcept
{
    return qHashMulti(seed, set.charisma, set.intelligence, set.memory, set.perception, set.willpower);
}

size_t qHash(const SkillPlanEntry &entry, size_t seed) noexcept
{
    return qHashMulti(seed, entry.id, entry.typeID, entry.level);
}

size_t qHash(const PlanRemapPoint &point, size_t seed) noexcept
{
    return qHashMulti(seed, point.id, point.beforeEntryID, point.mapping, point.isBonus);
}

// Mixes each list's size in before its items and the mapping's presence before its value, so where
// one part ends and the next begins changes the hash.
size_t qHash(const SkillPlan &plan, size_t seed) noexcept
{
    size_t hash = qHashMulti(seed, plan.id, plan.name, plan.characterID, plan.createdAt, plan.modifiedAt);
    hash = qHashMulti(hash, plan.entries.size());
    for (const auto &entry : plan.entries)
        hash = qHash(entry, hash);
    hash = qHashMulti(hash, plan.initialMapping.has_value());
    if (plan.initialMapping)
        hash = qHash(*plan.initialMapping, hash);
    hash = qHashMulti(hash, plan.remapPoints.size());
    for (const auto &point : plan.remapPoints)
        hash = qHash(point, hash);
    return qHashMulti(hash, plan.pendingPrereqRevalidation);
}

// Upper case, without braces; parseUuidText accepts this form back, so the text round-trips.
QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// Demands 36 characters, hyphens at 8, 13, 18 and 23 and hex digits elsewhere in either case
// before QUuid::fromString, so other forms that fromString might take are refused.
std::optional<QUuid> parseUuidText(QStringView text)
{
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? text[i] != u'-' : !isHexDigit(text[i]))
            return std::nullopt;
    }
    const QUuid id = QUuid::fromString(text);
    // fromString signals failure with a null id, so a null result is refused unless the text
    // spells the null UUID itself.
    if (id.isNull() && text != u"00000000-0000-0000-0000-000000000000")
        return std::nullopt;
    return id;
}

// Writes entries and remap points in list order; initialMapping is written only when set, matching
// the optional read in skillPlanFromJson.
Json toJson(const SkillPlan &plan)
{
    Json entries = Json::array();
    for (const auto &entry : plan.entries)
        entries.push_back(Json{{"id", text(uuidText(entry.id))}, {"typeID", entry.typeID}, {"level", entry.level}});
    Json points = Json::array();
    for (const auto &point : plan.remapPoints) {
        points.push_back(Json{{"id", text(uuidText(point.id))},
                              {"beforeEntryID", text(uuidText(point.beforeEntryID))},
                              {"mapping", toJson(point.mapping)},
                              {"isBonus", point.isBonus}});
    }
    Json json{
        {"id", text(uuidText(plan.id))},
        {"name", text(plan.name)},
        {"characterID", plan.characterID},
        {"createdAt", text(common::formatIso8601Utc(plan.createdAt))},
        {"modifiedAt", text(common::formatIso8601Utc(plan.modifiedAt))},
        {"entries", std::move(entries)},
        {"remapPoints", std::move(points)},
        {"pendingPrereqRevalidation", plan.pendingPrereqRevalidation},
    };
    if (plan.initialMapping)
        json["initialMapping"] = toJson(*plan.initialMapping);
    return json;
}

// Reads the required fields in order, so the first missing or malformed one throws. Absent remap
// points leave an empty list, and a missing pendingPrereqRevalidation reads as false.
SkillPlan skillPlanFromJson(const Json &json)
{
    const ObjectReader r(json);
    SkillPlan plan;
    plan.id = requiredUuid(r, "id");
    plan.name = r.requiredString("name");
    plan.characterID = r.requiredInt("characterID");
    plan.createdAt = requiredDate(r, "createdAt");
    plan.modifiedAt = requiredDate(r, "modifiedAt");
    plan.entries = common::json::decodeArray<SkillPlanEntry>(r.requiredArray("entries"), &entryFromJson,
                                                             r.pathOf("entries"));
    if (const Json *mapping = r.optionalObject("initialMapping"))
        plan.initialMapping = attributesFromJson(*mapping, r.pathOf("initialMapping"));
    if (const Json *points = r.optionalArray("remapPoints"))
        plan.remapPoints = common::json::decodeArray<PlanRemapPoint>(*points, &remapPointFromJson,
                                                                    r.pathOf("remapPoints"));
    plan.pendingPrereqRevalidation = r.optionalBool("pendingPrereqRevalidation").value_or(false);
    return plan;
}

// Refuses a plan whose created or modified date is invalid; any exception while building or
// dumping the JSON also yields nullopt.
std::optional<QByteArray> encodePlanFile(const SkillPlan &plan)
{
    if (!plan.createdAt.isValid() || !plan.modifiedAt.isValid())
        return std::nullopt;
    try {
        // nlohmann's object keeps its keys sorted, so the dump lists them in order.
        const std::string text = toJson(plan).dump(2);
        // Copies the UTF-8 text, indented by two spaces, into the byte array.
        return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// Any std::exception from parsing or decoding gives nullopt, so a caller cannot tell malformed
// JSON from a wrong shape.
std::optional<SkillPlan> decodePlanFile(const QByteArray &data)
{
    try {
        return skillPlanFromJson(common::json::parse(data));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace records

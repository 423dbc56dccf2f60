/*
 * Reads and writes the composite snapshot payloads, each an object of required and optional
 * members built from the record types. Dated records inside a snapshot are always given the
 * reference-seconds form. Optional parts are read only when present and written only when set.
 * ID-keyed price maps go through a pair of templates that turn decimal object keys into qint64 IDs
 * and back, with a strict parse so one malformed key fails the whole read.
 */
#include "records/SnapshotRecords.h"

#include "common/StrictNumber.h"

namespace records {

namespace {

using common::json::Json;
using common::json::ObjectReader;

qint64 idKey(const std::string &key, const std::string &path)
{
    // A member name parseStrictInt64 rejects throws with the map's path and the key quoted.
    const auto id = common::parseStrictInt64(QByteArrayView(key.data(), static_cast<qsizetype>(key.size())));
    if (!id)
        throw common::json::JsonError(path + ": \"" + key + "\" is not an ID");
    return *id;
}

template<typename Value, typename Read>
QHash<qint64, Value> idMapFromJson(const Json &json, const std::string &path, Read read)
{
    if (!json.is_object())
        throw common::json::JsonError(path + ": expected an object");
    QHash<qint64, Value> map;
    for (auto it = json.begin(); it != json.end(); ++it)
        map.insert(idKey(it.key(), path), read(it.value(), path + "." + it.key()));
    return map;
}

template<typename Value, typename Write>
Json idMapToJson(const QHash<qint64, Value> &map, Write write)
{
    Json object = Json::object();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        object[std::to_string(it.key())] = write(it.value());
    return object;
}

QHash<qint64, double> priceMap(const Json &json, const std::string &path)
{
    return idMapFromJson<double>(json, path, [](const Json &v, const std::string &p) { return common::json::toDouble(v, p); });
}

Json priceMapToJson(const QHash<qint64, double> &map)
{
    return idMapToJson(map, [](double price) { return Json(price); });
}

} // namespace

SkillsSnapshot SkillsSnapshot::fromJson(const Json &json)
{
    const ObjectReader reader(json);
    SkillsSnapshot snapshot;
    // The member name is passed as path, so errors from nested reads start with it.
    snapshot.skills = records::EVESkillsData::fromJson(reader.requiredObject("skills"), "skills");
    // recordsFromJson gives records with a JsonDates parameter the reference-seconds form.
    snapshot.queue = recordsFromJson<records::EVESkillQueueItem>(reader.requiredArray("queue"));
    // Absent attrs leave snapshot.attrs empty; fatigue below is handled the same way.
    if (const Json *attrs = reader.optionalObject("attrs"))
        snapshot.attrs = EVECharacterAttributes::fromJson(*attrs, JsonDates::ReferenceSeconds, "attrs");
    // Every element must pass toInt; the first that fails ends the read.
    snapshot.implants = common::json::decodeArray<qint64>(
        reader.requiredArray("implants"), [](const Json &v, const std::string &p) { return common::json::toInt(v, p); },
        "implants");
    return snapshot;
}

Json toJson(const SkillsSnapshot &snapshot)
{
    Json json{{"skills", toJson(snapshot.skills)}, {"queue", recordsToJson(snapshot.queue)},
              {"implants", snapshot.implants}};
    // Written only when set, matching the optional read in fromJson.
    if (snapshot.attrs)
        json["attrs"] = toJson(*snapshot.attrs);
    return json;
}

InfoSnapshot InfoSnapshot::fromJson(const Json &json)
{
    const ObjectReader reader(json);
    InfoSnapshot snapshot;
    snapshot.info = EVECharacterInfo::fromJson(reader.requiredObject("info"), JsonDates::ReferenceSeconds, "info");
    if (const Json *fatigue = reader.optionalObject("fatigue"))
        snapshot.fatigue = EVECharacterFatigue::fromJson(*fatigue, JsonDates::ReferenceSeconds, "fatigue");
    return snapshot;
}

Json toJson(const InfoSnapshot &snapshot)
{
    Json json{{"info", toJson(snapshot.info)}};
    if (snapshot.fatigue)
        json["fatigue"] = toJson(*snapshot.fatigue);
    return json;
}

EvermarksSnapshot EvermarksSnapshot::fromJson(const Json &json)
{
    const ObjectReader reader(json);
    // A braced list evaluates left to right, so a snapshot missing several keys reports points
    // first.
    return EvermarksSnapshot{reader.requiredInt("points"), reader.requiredInt("completed"), reader.requiredInt("elapsed")};
}

Json toJson(const EvermarksSnapshot &snapshot)
{
    return Json{{"points", snapshot.points}, {"completed", snapshot.completed}, {"elapsed", snapshot.elapsed}};
}

PricesSnapshot PricesSnapshot::fromJson(const Json &json)
{
    const ObjectReader reader(json);
    // Both maps are required; asset is read first, so its error wins when both are wrong.
    return PricesSnapshot{priceMap(reader.requiredObject("asset"), "asset"),
                          priceMap(reader.requiredObject("mining"), "mining")};
}

Json toJson(const PricesSnapshot &snapshot)
{
    return Json{{"asset", priceMapToJson(snapshot.asset)}, {"mining", priceMapToJson(snapshot.mining)}};
}

} // namespace records

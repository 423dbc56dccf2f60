#pragma once

#include <optional>
#include <vector>

#include <QHash>

#include "records/CharacterRecords.h"
#include "records/PlanetaryRecords.h"
#include "records/SkillRecords.h"

namespace records {

// The payloads of the composite snapshot kinds. Keys are the field names; maps keyed
// by a 64-bit ID are JSON objects with decimal keys. Same conventions as the records:
// `X::fromJson` throws on a wrong shape, `toJson` leaves absent optionals out.

struct SkillsSnapshot
{
    records::EVESkillsData skills;
    std::vector<records::EVESkillQueueItem> queue;
    std::optional<EVECharacterAttributes> attrs;
    std::vector<qint64> implants;

    [[nodiscard]] static SkillsSnapshot fromJson(const common::json::Json &json);
};
[[nodiscard]] common::json::Json toJson(const SkillsSnapshot &snapshot);

struct InfoSnapshot
{
    EVECharacterInfo info;
    std::optional<EVECharacterFatigue> fatigue;

    [[nodiscard]] static InfoSnapshot fromJson(const common::json::Json &json);
};
[[nodiscard]] common::json::Json toJson(const InfoSnapshot &snapshot);

struct EvermarksSnapshot
{
    qint64 points = 0;
    qint64 completed = 0;
    qint64 elapsed = 0;

    [[nodiscard]] static EvermarksSnapshot fromJson(const common::json::Json &json);
};
[[nodiscard]] common::json::Json toJson(const EvermarksSnapshot &snapshot);

struct PricesSnapshot
{
    QHash<qint64, double> asset;
    QHash<qint64, double> mining;

    [[nodiscard]] static PricesSnapshot fromJson(const common::json::Json &json);
};
[[nodiscard]] common::json::Json toJson(const PricesSnapshot &snapshot);

// A JSON array of records, each read by `X::fromJson`; one bad element fails it all.
template<typename Record>
[[nodiscard]] std::vector<Record> recordsFromJson(const common::json::Json &json)
{
    return common::json::decodeArray<Record>(json, [](const common::json::Json &element, const std::string &path) {
        if constexpr (requires { Record::fromJson(element, JsonDates::ReferenceSeconds, path); })
            return Record::fromJson(element, JsonDates::ReferenceSeconds, path);
        else
            return Record::fromJson(element, path);
    });
}

template<typename Record>
[[nodiscard]] common::json::Json recordsToJson(const std::vector<Record> &records)
{
    common::json::Json array = common::json::Json::array();
    for (const Record &record : records)
        array.push_back(toJson(record));
    return array;
}

} // namespace records

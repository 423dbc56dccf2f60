#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "common/StrictJson.h"

// The decoding rules every API wire record shares. A record is a plain struct whose
// members carry the API's own snake_case keys and a static `fromJson(json, path)`
// that reads them in declared order: a required member missing, null or of another
// kind throws common::json::JsonError, an optional one missing or null is absent.
// Nothing is defaulted, converted or validated beyond its kind.
namespace esi::wire {

using common::json::Json;
using common::json::ObjectReader;

// Two date readings are in use, fixed per record. Standard: an internet date-time
// with whole seconds only (2024-05-01T12:00:00Z). Lenient: with fractional seconds
// first, then without; its failure reads "Cannot parse date: " and the text.
[[nodiscard]] QDateTime requiredStandardDate(const ObjectReader &reader, std::string_view key);
[[nodiscard]] std::optional<QDateTime> optionalStandardDate(const ObjectReader &reader, std::string_view key);
[[nodiscard]] QDateTime requiredLenientDate(const ObjectReader &reader, std::string_view key);

[[nodiscard]] std::vector<qint64> intList(const Json &array, const std::string &path);
[[nodiscard]] std::vector<QString> stringList(const Json &array, const std::string &path);

template<typename T>
[[nodiscard]] std::vector<T> recordList(const Json &array, const std::string &path)
{
    return common::json::decodeArray<T>(array, [](const Json &element, const std::string &at) { return T::fromJson(element, at); }, path);
}

template<typename T>
[[nodiscard]] std::optional<std::vector<T>> optionalRecordList(const ObjectReader &reader, std::string_view key)
{
    if (const Json *array = reader.optionalArray(key))
        return recordList<T>(*array, reader.pathOf(key));
    return std::nullopt;
}

// Whole response bodies: one object, or an array that fails as a whole on one bad
// element. Text that is not JSON, or nests deeper than the parser's limit, fails too.
template<typename T>
[[nodiscard]] T decodeObject(const QByteArray &body)
{
    return T::fromJson(common::json::parse(body), {});
}

template<typename T>
[[nodiscard]] std::vector<T> decodeList(const QByteArray &body)
{
    return recordList<T>(common::json::parse(body), {});
}

} // namespace esi::wire

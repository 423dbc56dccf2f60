#pragma once

#include <optional>
#include <string_view>

#include <QDateTime>
#include <QString>

#include "common/StrictJson.h"

namespace records {

// How a record's points in time appear in its JSON form. Snapshot files write
// seconds since 2001-01-01 00:00:00 UTC as a number; killmail payloads in the
// application database write ISO 8601 text in UTC without fractional seconds.
enum class JsonDates { ReferenceSeconds, Iso8601 };

[[nodiscard]] common::json::Json dateToJson(const QDateTime &when, JsonDates form);
// Both throw common::json::JsonError when the member is not a date of `form`.
[[nodiscard]] QDateTime requiredDate(const common::json::ObjectReader &reader, std::string_view key, JsonDates form);
[[nodiscard]] std::optional<QDateTime> optionalDate(const common::json::ObjectReader &reader, std::string_view key,
                                                    JsonDates form);

[[nodiscard]] inline common::json::Json toJson(const QString &text)
{
    return text.toStdString();
}

// Optional members are written only when they hold a value; no record writes null.
template<typename T>
void putOptional(common::json::Json &object, const char *key, const std::optional<T> &value)
{
    if (value)
        object[key] = *value;
}
void putOptional(common::json::Json &object, const char *key, const std::optional<QString> &value);
void putOptionalDate(common::json::Json &object, const char *key, const std::optional<QDateTime> &value,
                     JsonDates form);

} // namespace records

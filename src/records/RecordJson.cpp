/*
 * Converts record dates between QDateTime and JSON in one of two forms chosen per call by
 * JsonDates, and writes optional members only when they hold a value. requiredDate is the one
 * decoder, and optionalDate returns absent for a missing key before deferring to it.
 * putOptionalDate likewise defers to dateToJson, so reading and writing use the same form.
 */
#include "records/RecordJson.h"

#include "common/Dates.h"

namespace records {

common::json::Json dateToJson(const QDateTime &when, JsonDates form)
{
    if (form == JsonDates::Iso8601)
        return toJson(common::formatIso8601Utc(when));
    return common::toReferenceSeconds(when);
}

QDateTime requiredDate(const common::json::ObjectReader &reader, std::string_view key, JsonDates form)
{
    if (form == JsonDates::Iso8601) {
        // Whole seconds only: a payload with fractional seconds is of another form.
        if (const auto when = common::iso8601Standard(reader.requiredString(key)))
            return *when;
        throw common::json::JsonError(reader.pathOf(key) + ": expected an ISO 8601 date");
    }
    // The number is read as a double; a value fromReferenceSeconds cannot turn into a date throws
    // with the key's path.
    if (const auto when = common::fromReferenceSeconds(reader.requiredDouble(key)))
        return *when;
    throw common::json::JsonError(reader.pathOf(key) + ": date out of range");
}

std::optional<QDateTime> optionalDate(const common::json::ObjectReader &reader, std::string_view key, JsonDates form)
{
    if (!reader.has(key))
        return std::nullopt;
    return requiredDate(reader, key, form);
}

void putOptional(common::json::Json &object, const char *key, const std::optional<QString> &value)
{
    // Chosen over the template for QString, so the text goes through toJson's std::string
    // conversion.
    if (value)
        object[key] = toJson(*value);
}

void putOptionalDate(common::json::Json &object, const char *key, const std::optional<QDateTime> &value,
                     JsonDates form)
{
    if (value)
        object[key] = dateToJson(*value, form);
}

} // namespace records

/*
 * Implements the shared date and list readers for wire records. Each date reader takes the
 * member's text from an ObjectReader and parses it with a helper from common/Dates. When parsing
 * fails, it throws common::json::JsonError with the member's path in front of the message. The
 * list readers pass each array element to the strict JSON converters with its own path, so one bad
 * element fails the whole list.
 */
#include "esi/WireRecords.h"

#include "common/Dates.h"

namespace esi::wire {

namespace {

// Builds the error text as reader.pathOf(key), a colon and the message, so a failure names the
// member it came from.
[[noreturn]] void failDate(const ObjectReader &reader, std::string_view key, const std::string &message)
{
    throw common::json::JsonError(reader.pathOf(key) + ": " + message);
}

// Used by both standard readers. It returns the parsed date or throws; it never returns an empty
// result.
QDateTime standardDate(const ObjectReader &reader, std::string_view key, const QString &text)
{
    if (auto date = common::iso8601Standard(text))
        return *date;
    failDate(reader, key, "expected an ISO 8601 date-time without fractional seconds, found \"" + text.toStdString() + "\"");
}

} // namespace

QDateTime requiredStandardDate(const ObjectReader &reader, std::string_view key)
{
    return standardDate(reader, key, reader.requiredString(key));
}

std::optional<QDateTime> optionalStandardDate(const ObjectReader &reader, std::string_view key)
{
    // A present optional date must still read: only missing or null means "absent".
    if (auto text = reader.optionalString(key))
        return standardDate(reader, key, *text);
    return std::nullopt;
}

// A missing or null member already throws inside requiredString, before any parsing, so only
// unparseable text reaches failDate here.
QDateTime requiredLenientDate(const ObjectReader &reader, std::string_view key)
{
    const QString text = reader.requiredString(key);
    if (auto date = common::parseLenientDate(text))
        return *date;
    failDate(reader, key, "Cannot parse date: " + text.toStdString());
}

// decodeArray gives each element its own path, so a non-integer element throws with the position
// of that element rather than the array's.
std::vector<qint64> intList(const Json &array, const std::string &path)
{
    return common::json::decodeArray<qint64>(array, [](const Json &element, const std::string &at) { return common::json::toInt(element, at); }, path);
}

std::vector<QString> stringList(const Json &array, const std::string &path)
{
    return common::json::decodeArray<QString>(array, [](const Json &element, const std::string &at) { return common::json::toString(element, at); }, path);
}

} // namespace esi::wire

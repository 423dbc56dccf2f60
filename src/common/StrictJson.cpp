/*
 * Checks JSON strictly on the way in and out, and turns every failure into a JsonError whose text
 * starts with the member path. parse() runs a cheap depth scan over the raw text, then hands it to
 * nlohmann's parser and rewraps that parser's errors. encode() writes compact UTF-8 and refuses
 * invalid strings and non-finite numbers. The to* converters accept only the exact JSON kind.
 * ObjectReader looks up members of one object, treats null as missing, and builds dotted paths
 * with pathOf() for each error.
 */
#include "common/StrictJson.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace common::json {

namespace {

[[noreturn]] void fail(std::string_view path, std::string_view message)
{
    // An empty path leaves the bare message; path "skills[3].skill_id" with message "expected an
    // integer" gives "skills[3].skill_id: expected an integer".
    std::string text;
    if (!path.empty()) {
        text.append(path);
        text.append(": ");
    }
    text.append(message);
    throw JsonError(text);
}

const char *kindName(const Json &value)
{
    // Signed and unsigned integers share one name in error texts; discarded falls through to the
    // generic "nothing".
    switch (value.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::object:
        return "an object";
    case Json::value_t::array:
        return "an array";
    case Json::value_t::string:
        return "a string";
    case Json::value_t::boolean:
        return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return "an integer";
    case Json::value_t::number_float:
        return "a floating-point number";
    case Json::value_t::binary:
        return "binary data";
    case Json::value_t::discarded:
        break;
    }
    return "nothing";
}

[[noreturn]] void failKind(std::string_view path, std::string_view expected, const Json &found)
{
    std::string message = "expected ";
    message.append(expected);
    message.append(", found ");
    message.append(kindName(found));
    fail(path, message);
}

// Counts nesting outside strings. Exact for valid JSON; on invalid text it may be
// off, but then the parser rejects the text anyway.
bool deeperThan(std::string_view text, int maxDepth)
{
    // With maxDepth 2, "[[[1]]]" reaches depth 3 at its third '[' and returns at once without
    // scanning the rest; closing brackets lower the count, so sibling containers never add up.
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skipping the character after a backslash keeps an escaped quote from ending the
            // string, so brackets inside strings are never counted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > maxDepth)
                return true;
            break;
        case ']':
        case '}':
            --depth;
            break;
        default:
            break;
        }
    }
    return false;
}

// Iterative, so a deeply nested value built in code cannot exhaust the stack.
bool containsNonFinite(const Json &root)
{
    // Pointers into root stay valid because the const value is not changed during the walk.
    std::vector<const Json *> pending{&root};
    while (!pending.empty()) {
        const Json *value = pending.back();
        pending.pop_back();
        if (value->is_number_float()) {
            if (!std::isfinite(value->get<double>()))
                return true;
        } else if (value->is_structured()) {
            for (const auto &child : *value)
                pending.push_back(&child);
        }
    }
    return false;
}

} // namespace

Json parse(std::string_view text, int maxDepth)
{
    // Scanning first means nlohmann's recursive parser never sees text nested past the limit.
    if (deeperThan(text, maxDepth))
        fail({}, "nested deeper than " + std::to_string(maxDepth) + " levels");
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::exception &e) {
        // Parser errors become JsonError with no path, since they concern the whole text.
        fail({}, e.what());
    }
}

Json parse(const QByteArray &text, int maxDepth)
{
    // Views the bytes in place rather than copying them.
    return parse(std::string_view(text.constData(), static_cast<std::size_t>(text.size())), maxDepth);
}

std::string encode(const Json &value)
{
    std::string out;
    try {
        // Indent -1 writes compact text, ensure_ascii false keeps non-ASCII characters as UTF-8,
        // and the strict handler throws on invalid UTF-8 instead of replacing it.
        out = value.dump(-1, ' ', false, Json::error_handler_t::strict);
    } catch (const Json::exception &e) {
        fail({}, e.what()); // a string that is not valid UTF-8
    }
    // dump() writes every NaN and infinity as "null"; a value without that word in
    // its output cannot hold one, which spares the walk for almost every value.
    if (out.find("null") != std::string::npos && containsNonFinite(value))
        fail({}, "cannot encode a NaN or infinite number");
    return out;
}

std::string elementPath(std::string_view path, std::size_t index)
{
    // Path "skills" with index 3 gives "skills[3]"; an empty path gives "[3]".
    std::string out(path);
    out += '[';
    out += std::to_string(index);
    out += ']';
    return out;
}

QByteArray encodeBytes(const Json &value)
{
    const std::string out = encode(value);
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

qint64 toInt(const Json &value, std::string_view path)
{
    // The parser stores non-negative integers as unsigned, so 2^63 and above
    // arrive here as number_unsigned rather than failing to parse.
    if (value.is_number_integer()) {
        // is_number_integer() holds for both signed and unsigned storage, while floats like 12.5
        // and booleans go to failKind. For 2^63, u is 9223372036854775808, above the qint64
        // maximum of 2^63-1, and fails.
        if (value.is_number_unsigned()) {
            const auto u = value.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
                fail(path, "integer out of the 64-bit signed range");
            return static_cast<qint64>(u);
        }
        // Negative values are stored signed, so they always fit.
        return value.get<std::int64_t>();
    }
    failKind(path, "an integer", value);
}

double toDouble(const Json &value, std::string_view path)
{
    if (!value.is_number())
        failKind(path, "a number", value);
    // An integer value converts here too, so 3 reads as 3.0.
    const double d = value.get<double>();
    // parse() already refuses a literal like 1e400; a document built in code can still
    // hold an infinity or a NaN, which could not be written back.
    if (!std::isfinite(d))
        fail(path, "number out of the double range");
    return d;
}

bool toBool(const Json &value, std::string_view path)
{
    if (!value.is_boolean())
        failKind(path, "a boolean", value);
    return value.get<bool>();
}

QString toString(const Json &value, std::string_view path)
{
    if (!value.is_string())
        failKind(path, "a string", value);
    // get_ref reads the stored UTF-8 string in place rather than copying it first.
    const auto &s = value.get_ref<const Json::string_t &>();
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

ObjectReader::ObjectReader(const Json &object, std::string path)
    : m_object(object)
    , m_path(std::move(path))
{
    // m_object is a reference, so the Json passed in must outlive the reader and every reference
    // or pointer its getters return.
    if (!m_object.is_object())
        failKind(m_path, "an object", m_object);
}

bool ObjectReader::has(std::string_view key) const
{
    return member(key) != nullptr;
}

std::string ObjectReader::pathOf(std::string_view key) const
{
    // At the top level the key alone is the path; under "owner" the key "id" becomes "owner.id".
    if (m_path.empty())
        return std::string(key);
    std::string out = m_path;
    out.push_back('.');
    out.append(key);
    return out;
}

const Json *ObjectReader::member(std::string_view key) const
{
    const auto it = m_object.find(key);
    // Every getter treats a member holding JSON null exactly like a missing one.
    if (it == m_object.end() || it->is_null())
        return nullptr;
    return &*it;
}

const Json &ObjectReader::requiredMember(std::string_view key) const
{
    if (const Json *value = member(key))
        return *value;
    // contains() tells the two absent cases apart, but only for the error text.
    fail(pathOf(key), m_object.contains(key) ? "required member is null" : "required member is missing");
}

qint64 ObjectReader::requiredInt(std::string_view key) const
{
    // The path is built here so the converter's kind error names the member, e.g. "id: expected an
    // integer, found a string".
    return toInt(requiredMember(key), pathOf(key));
}

double ObjectReader::requiredDouble(std::string_view key) const
{
    return toDouble(requiredMember(key), pathOf(key));
}

bool ObjectReader::requiredBool(std::string_view key) const
{
    return toBool(requiredMember(key), pathOf(key));
}

QString ObjectReader::requiredString(std::string_view key) const
{
    return toString(requiredMember(key), pathOf(key));
}

const Json &ObjectReader::requiredObject(std::string_view key) const
{
    const Json &value = requiredMember(key);
    if (!value.is_object())
        failKind(pathOf(key), "an object", value);
    return value;
}

const Json &ObjectReader::requiredArray(std::string_view key) const
{
    const Json &value = requiredMember(key);
    if (!value.is_array())
        failKind(pathOf(key), "an array", value);
    return value;
}

std::optional<qint64> ObjectReader::optionalInt(std::string_view key) const
{
    // Absent or null gives nullopt, but a present value of the wrong kind still throws.
    if (const Json *value = member(key))
        return toInt(*value, pathOf(key));
    return std::nullopt;
}

std::optional<double> ObjectReader::optionalDouble(std::string_view key) const
{
    if (const Json *value = member(key))
        return toDouble(*value, pathOf(key));
    return std::nullopt;
}

std::optional<bool> ObjectReader::optionalBool(std::string_view key) const
{
    if (const Json *value = member(key))
        return toBool(*value, pathOf(key));
    return std::nullopt;
}

std::optional<QString> ObjectReader::optionalString(std::string_view key) const
{
    if (const Json *value = member(key))
        return toString(*value, pathOf(key));
    return std::nullopt;
}

const Json *ObjectReader::optionalObject(std::string_view key) const
{
    // nullptr means missing or null; a non-null result points into the read object.
    const Json *value = member(key);
    if (value && !value->is_object())
        failKind(pathOf(key), "an object", *value);
    return value;
}

const Json *ObjectReader::optionalArray(std::string_view key) const
{
    const Json *value = member(key);
    if (value && !value->is_array())
        failKind(pathOf(key), "an array", *value);
    return value;
}

} // namespace common::json

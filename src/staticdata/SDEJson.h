#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string_view>

#include <QtGlobal>

#include <simdjson.h>

// The one JSON interface of the static-data import. Everything the import reads
// from a JSON line goes through these small value types, so replacing the parser
// (simdjson today) means rewriting this header and nothing else. Values borrow from
// the parser: they are valid until the parser reads its next line.
namespace staticdata::sdejson {

// Bytes that must be readable after every line handed to `LineParser` with
// `padded` set, so the parser can read ahead without copying the line.
inline constexpr std::size_t LinePadding = simdjson::SIMDJSON_PADDING;

// Truncates toward zero; NaN reads as 0 and values beyond the 64-bit range clamp
// to its ends, so no dogma value or number can make the import fail.
[[nodiscard]] inline qint64 truncateToInt64(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(value);
}

class Object;
class Array;

class Value final
{
public:
    explicit Value(simdjson::dom::element element) : m_element(element) {}

    [[nodiscard]] bool isNull() const { return m_element.is_null(); }
    [[nodiscard]] bool isNumber() const { return m_element.is_number(); }

    // A number whose value is whole and fits in 64 bits: 5 and 5.0 are integers,
    // 5.5 and "5" are not.
    [[nodiscard]] std::optional<qint64> integer() const
    {
        switch (m_element.type()) {
        case simdjson::dom::element_type::INT64:
            return int64_t(m_element);
        case simdjson::dom::element_type::DOUBLE: {
            const double value = double(m_element);
            if (std::trunc(value) == value && value >= -9223372036854775808.0 && value < 9223372036854775807.0)
                return static_cast<qint64>(value);
            return std::nullopt;
        }
        default:
            return std::nullopt;
        }
    }
    // An integer as above, or any other number truncated toward zero.
    [[nodiscard]] std::optional<qint64> truncatedInteger() const
    {
        if (const auto whole = integer())
            return whole;
        if (const auto value = number())
            return truncateToInt64(*value);
        return std::nullopt;
    }
    [[nodiscard]] std::optional<double> number() const
    {
        switch (m_element.type()) {
        case simdjson::dom::element_type::INT64:
            return static_cast<double>(int64_t(m_element));
        case simdjson::dom::element_type::UINT64:
            return static_cast<double>(uint64_t(m_element));
        case simdjson::dom::element_type::DOUBLE:
            return double(m_element);
        default:
            return std::nullopt;
        }
    }
    [[nodiscard]] std::optional<bool> boolean() const
    {
        if (!m_element.is_bool())
            return std::nullopt;
        return bool(m_element);
    }
    [[nodiscard]] std::optional<std::string_view> text() const
    {
        if (!m_element.is_string())
            return std::nullopt;
        return std::string_view(m_element);
    }
    [[nodiscard]] inline std::optional<Object> object() const;
    [[nodiscard]] inline std::optional<Array> array() const;

private:
    simdjson::dom::element m_element;
};

class Object final
{
public:
    explicit Object(simdjson::dom::object object) : m_object(object) {}

    // Empty when the key is absent. The last duplicate key is not searched for.
    [[nodiscard]] std::optional<Value> operator[](std::string_view key) const
    {
        simdjson::dom::element element;
        if (m_object.at_key(key).get(element) != simdjson::SUCCESS)
            return std::nullopt;
        return Value(element);
    }
    [[nodiscard]] bool empty() const { return m_object.size() == 0; }

    // Calls `visit(key, value)` for each member in document order until it returns false.
    template<typename Visit>
    void forEach(Visit &&visit) const
    {
        for (const auto field : m_object) {
            if (!visit(std::string_view(field.key), Value(field.value)))
                return;
        }
    }

private:
    simdjson::dom::object m_object;
};

class Array final
{
public:
    explicit Array(simdjson::dom::array array) : m_array(array) {}

    // Calls `visit(value)` for each element in order until it returns false.
    template<typename Visit>
    void forEach(Visit &&visit) const
    {
        for (const auto element : m_array) {
            if (!visit(Value(element)))
                return;
        }
    }
    [[nodiscard]] bool empty() const { return m_array.size() == 0; }

private:
    simdjson::dom::array m_array;
};

std::optional<Object> Value::object() const
{
    if (!m_element.is_object())
        return std::nullopt;
    return Object(simdjson::dom::object(m_element));
}

std::optional<Array> Value::array() const
{
    if (!m_element.is_array())
        return std::nullopt;
    return Array(simdjson::dom::array(m_element));
}

// Parses one line at a time, reusing its buffers between lines.
class LineParser final
{
public:
    // Empty when the line is not valid JSON or not an object. With `padded` the
    // caller promises `LinePadding` readable bytes after the line.
    [[nodiscard]] std::optional<Object> parseObject(std::string_view line, bool padded = false)
    {
        simdjson::dom::element root;
        if (m_parser.parse(line.data(), line.size(), !padded).get(root) != simdjson::SUCCESS)
            return std::nullopt;
        simdjson::dom::object object;
        if (root.get(object) != simdjson::SUCCESS)
            return std::nullopt;
        return Object(object);
    }

private:
    simdjson::dom::parser m_parser;
};

// The value readers of generic JSON lines. An integer is a number whose value is
// whole; a text is never taken for a number.

// The key's integer; else the integer under "typeID"; else 0.
[[nodiscard]] inline qint64 integerValue(const Object &object, std::string_view key)
{
    if (const auto value = object[key]; value)
        if (const auto whole = value->integer())
            return *whole;
    if (const auto value = object["typeID"]; value)
        if (const auto whole = value->integer())
            return *whole;
    return 0;
}

// The key's integer, or any other number truncated toward zero.
[[nodiscard]] inline std::optional<qint64> optionalInteger(const Object &object, std::string_view key)
{
    const auto value = object[key];
    return value ? value->truncatedInteger() : std::nullopt;
}

// `optionalInteger` of each key in turn; the first that yields a value wins.
[[nodiscard]] inline std::optional<qint64> firstInteger(const Object &object, std::initializer_list<std::string_view> keys)
{
    for (const std::string_view key : keys) {
        if (const auto value = optionalInteger(object, key))
            return value;
    }
    return std::nullopt;
}

// The key's text; or, for an object whose values are all texts, its "en" entry or
// else its first entry (a deterministic stand-in for "any").
[[nodiscard]] inline std::optional<std::string_view> displayName(const Object &object, std::string_view key)
{
    const auto value = object[key];
    if (!value)
        return std::nullopt;
    if (const auto text = value->text())
        return text;
    const auto names = value->object();
    if (!names || names->empty())
        return std::nullopt;
    bool allTexts = true;
    std::optional<std::string_view> english;
    std::optional<std::string_view> first;
    names->forEach([&](std::string_view language, const Value &entry) {
        const auto text = entry.text();
        if (!text) {
            allTexts = false;
            return false;
        }
        if (!first)
            first = text;
        if (language == "en")
            english = text;
        return true;
    });
    if (!allTexts)
        return std::nullopt;
    return english ? english : first;
}

// For an object, its "en" entry when that is a text; else the key's own text.
[[nodiscard]] inline std::optional<std::string_view> englishName(const Object &object, std::string_view key)
{
    const auto value = object[key];
    if (!value)
        return std::nullopt;
    if (const auto names = value->object()) {
        const auto english = (*names)["en"];
        return english ? english->text() : std::nullopt;
    }
    return value->text();
}

} // namespace staticdata::sdejson

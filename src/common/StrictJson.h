#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

namespace common::json {

using Json = nlohmann::json;

// A record that does not have the exact shape its reader expects. `what()` names
// the member path ("skills[3].skill_id: expected an integer") for diagnostics.
class JsonError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

inline constexpr int DefaultMaxDepth = 64;

// Parses JSON text; deeper nesting than `maxDepth` (objects and arrays) fails, so a
// hostile body cannot exhaust the stack of a recursive reader.
[[nodiscard]] Json parse(std::string_view text, int maxDepth = DefaultMaxDepth);
[[nodiscard]] Json parse(const QByteArray &text, int maxDepth = DefaultMaxDepth);
// A literal would otherwise be ambiguous between the two above.
[[nodiscard]] inline Json parse(const char *text, int maxDepth = DefaultMaxDepth)
{
    return parse(std::string_view(text), maxDepth);
}

// Serialises compactly; a NaN or infinite double anywhere fails with JsonError
// instead of being written as null (which would no longer read back).
[[nodiscard]] std::string encode(const Json &value);
[[nodiscard]] QByteArray encodeBytes(const Json &value);

// Exact kinds for single values. An integer is a JSON integer within int64 (12.5
// and 2^64-1 fail); a boolean is never a number; a double accepts any number.
[[nodiscard]] qint64 toInt(const Json &value, std::string_view path = {});
[[nodiscard]] double toDouble(const Json &value, std::string_view path = {});
[[nodiscard]] bool toBool(const Json &value, std::string_view path = {});
[[nodiscard]] QString toString(const Json &value, std::string_view path = {});

// Reads the members of one JSON object. A missing, null or wrongly typed required
// member throws; a missing or null optional member is absent, a wrongly typed one
// throws. Unknown keys are ignored.
class ObjectReader final
{
public:
    // Throws unless `object` is a JSON object. `path` prefixes error texts.
    explicit ObjectReader(const Json &object, std::string path = {});

    [[nodiscard]] bool has(std::string_view key) const; // present and not null

    [[nodiscard]] qint64 requiredInt(std::string_view key) const;
    [[nodiscard]] double requiredDouble(std::string_view key) const;
    [[nodiscard]] bool requiredBool(std::string_view key) const;
    [[nodiscard]] QString requiredString(std::string_view key) const;
    [[nodiscard]] const Json &requiredObject(std::string_view key) const;
    [[nodiscard]] const Json &requiredArray(std::string_view key) const;

    [[nodiscard]] std::optional<qint64> optionalInt(std::string_view key) const;
    [[nodiscard]] std::optional<double> optionalDouble(std::string_view key) const;
    [[nodiscard]] std::optional<bool> optionalBool(std::string_view key) const;
    [[nodiscard]] std::optional<QString> optionalString(std::string_view key) const;
    [[nodiscard]] const Json *optionalObject(std::string_view key) const;
    [[nodiscard]] const Json *optionalArray(std::string_view key) const;

    // The error path of a member, for readers of nested records.
    [[nodiscard]] std::string pathOf(std::string_view key) const;

private:
    const Json *member(std::string_view key) const; // null when missing or JSON null
    const Json &requiredMember(std::string_view key) const;

    const Json &m_object;
    std::string m_path;
};

// "path[index]", the path of one array element in error texts.
[[nodiscard]] std::string elementPath(std::string_view path, std::size_t index);

// Decodes every element of a JSON array with `decode(element, path)`; one bad
// element fails the whole array.
template<typename T, typename Decode>
[[nodiscard]] std::vector<T> decodeArray(const Json &array, Decode &&decode, std::string_view path = {})
{
    if (!array.is_array())
        throw JsonError(std::string(path) + ": expected an array");
    std::vector<T> out;
    out.reserve(array.size());
    for (std::size_t i = 0; i < array.size(); ++i)
        out.push_back(decode(array[i], elementPath(path, i)));
    return out;
}

} // namespace common::json

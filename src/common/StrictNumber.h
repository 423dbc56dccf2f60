#pragma once

#include <optional>

#include <QByteArrayView>
#include <QStringView>

namespace common {

// Whole-text number parsing for header values and similar fields, where the lenient
// readers of Qt and the C library would accept blanks, trailing text or "inf".

// An optional '+' or '-', then one or more digits 0-9 and nothing else, within the
// signed 64-bit range. Leading zeros are allowed.
[[nodiscard]] std::optional<qint64> parseStrictInt64(QByteArrayView text);
[[nodiscard]] std::optional<qint64> parseStrictInt64(QStringView text);

// A decimal number: optional sign, digits with an optional '.', at least one digit
// before or after the point, and an optional exponent ('e' or 'E', optional sign,
// digits). No blanks, "inf", "nan" or hexadecimal; a value beyond the double range
// in either direction (1e400, 1e-400) fails rather than becoming infinity or zero.
[[nodiscard]] std::optional<double> parseStrictDouble(QByteArrayView text);
[[nodiscard]] std::optional<double> parseStrictDouble(QStringView text);

} // namespace common

#pragma once

#include <optional>

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringView>

namespace common {

// Hand-written ISO 8601 readers: QDateTime::fromString(Qt::ISODate) accepts missing
// zones and optional fractions, which these must reject. Every result is a UTC
// QDateTime with millisecond precision (further fraction digits are truncated).
// Accepted fields: a four-digit year from 0001, a month 01-12, a day that exists in
// that month (29 February only in leap years), hours 00-23, minutes and seconds
// 00-59 (no leap second 60), and a zone that is "Z" or "+HH:MM" / "-HH:MM" with
// HH 00-23 and MM 00-59. 'T' and 'Z' are upper case; nothing may surround the text.

// "2024-05-01T12:34:56.789Z": the fraction (one digit or more) and the zone are required.
[[nodiscard]] std::optional<QDateTime> iso8601WithFractionalSeconds(QStringView text);
[[nodiscard]] std::optional<QDateTime> iso8601WithFractionalSeconds(QByteArrayView text);

// "2024-05-01T12:34:56Z": whole seconds only; a fraction fails; the zone is required.
[[nodiscard]] std::optional<QDateTime> iso8601Standard(QStringView text);
[[nodiscard]] std::optional<QDateTime> iso8601Standard(QByteArrayView text);

// "2024-05-01": the day's midnight UTC.
[[nodiscard]] std::optional<QDateTime> iso8601FullDate(QStringView text);
[[nodiscard]] std::optional<QDateTime> iso8601FullDate(QByteArrayView text);

// The date-time with fractional seconds, else without: what either of the first two
// readers accepts.
[[nodiscard]] std::optional<QDateTime> parseLenientDate(QStringView text);
[[nodiscard]] std::optional<QDateTime> parseLenientDate(QByteArrayView text);

// The lenient reader as a decoding step of a JSON record: throws json::JsonError
// whose text is "Cannot parse date: " followed by the text.
[[nodiscard]] QDateTime parseLenientDateOrThrow(QStringView text);
[[nodiscard]] QDateTime parseLenientDateOrThrow(QByteArrayView text);

// API timestamps kept as text in records and parsed by the loaders; the same rule
// as the lenient reader. An absent text gives an absent date.
[[nodiscard]] std::optional<QDateTime> parseESIDate(QStringView text);
[[nodiscard]] std::optional<QDateTime> parseESIDate(const std::optional<QString> &text);
[[nodiscard]] inline std::optional<QDateTime> parseESIDate(const QString &text)
{
    return parseESIDate(QStringView(text));
}

// An HTTP date (Expires, Last-Modified, Date) in any of the three forms HTTP allows:
// "Sun, 06 Nov 1994 08:49:37 GMT", which servers send today, and the two that
// recipients must still read, "Sunday, 06-Nov-94 08:49:37 GMT" and the asctime form
// "Sun Nov  6 08:49:37 1994" (its day also as "06"). Names are case-sensitive, as HTTP
// has them; the weekday is not checked against the date, since a server naming the
// wrong day still means the date it gives. A two-digit year is read as the latest year
// of those digits that puts the date no more than 50 years after `now`, to the second
// (94 is 1994 in 2026, 30 is 2030).
[[nodiscard]] std::optional<QDateTime> parseHttpDate(QByteArrayView text, const QDateTime &now = QDateTime::currentDateTimeUtc());

// "yyyy-MM-ddTHH:mm:ssZ" in UTC; the milliseconds are dropped. An invalid date gives
// an empty text.
[[nodiscard]] QString formatIso8601Utc(const QDateTime &dateTime);

// 2001-01-01T00:00:00Z in seconds since 1970: the origin of the numeric dates stored
// in snapshot files and keychain items.
inline constexpr qint64 ReferenceDateUnixSeconds = 978307200;

// Seconds since the reference date, with the milliseconds as fraction. An invalid
// date gives NaN, which the JSON encoder refuses to write.
[[nodiscard]] double toReferenceSeconds(const QDateTime &dateTime);

// The inverse, rounded to the nearest millisecond. NaN, infinities and values
// outside the years 0001 to 9999 give nothing.
[[nodiscard]] std::optional<QDateTime> fromReferenceSeconds(double seconds);

} // namespace common

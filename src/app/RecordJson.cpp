/*
 * Writes and reads dates in stored JSON in one of two forms, chosen by JsonDates: ISO 8601 text in
 * UTC to whole seconds, or a number of seconds from a fixed reference instant. The readers reject
 * malformed or out-of-range values with a JsonError that names the key's path. The optional
 * helpers skip absent values both when writing and when reading.
 */
#include "app/RecordJson.h"

#include <cmath>

#include <QRegularExpression>
#include <QTimeZone>

namespace app {

namespace {

const QDateTime &referenceDate()
{
    // Built once on first use and shared by every conversion, so writing and reading measure from
    // the same origin.
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return reference;
}

} // namespace

QString isoDateText(const QDateTime &when)
{
    return when.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

std::optional<QDateTime> parseIsoDate(const QString &text)
{
    // Qt's own ISO reader also takes fractional seconds, missing seconds and
    // missing zones, which the stored form never has.
    static const QRegularExpression form(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(Z|[+-]\d{2}:\d{2})$)"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QDateTime when = QDateTime::fromString(text, Qt::ISODate);
    if (!when.isValid())
        return std::nullopt;
    return when.toUTC();
}

common::json::Json dateToJson(const QDateTime &when, JsonDates form)
{
    if (form == JsonDates::Iso8601)
        return toJson(isoDateText(when));
    // Milliseconds are divided rather than whole seconds taken, so sub-second precision survives:
    // 1500 ms after the reference is written as 1.5.
    return static_cast<double>(referenceDate().msecsTo(when)) / 1000.0;
}

QDateTime requiredDate(const common::json::ObjectReader &reader, std::string_view key, JsonDates form)
{
    if (form == JsonDates::Iso8601) {
        const QString text = reader.requiredString(key);
        if (const auto when = parseIsoDate(text))
            return *when;
        throw common::json::JsonError(reader.pathOf(key) + ": expected an ISO 8601 date");
    }
    const double seconds = reader.requiredDouble(key);
    // Beyond this the milliseconds no longer fit a QDateTime; such a file is damaged.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1e14)
        throw common::json::JsonError(reader.pathOf(key) + ": date out of range");
    // Rounded to the nearest millisecond: 1.2345 seconds gives llround(1234.5), which is 1235 ms.
    return referenceDate().addMSecs(std::llround(seconds * 1000.0));
}

std::optional<QDateTime> optionalDate(const common::json::ObjectReader &reader, std::string_view key, JsonDates form)
{
    // An absent key gives no date, but a key that is present and does not parse still throws.
    if (!reader.has(key))
        return std::nullopt;
    return requiredDate(reader, key, form);
}

void putOptional(common::json::Json &object, const char *key, const std::optional<QString> &value)
{
    if (value)
        object[key] = toJson(*value);
}

void putOptionalDate(common::json::Json &object, const char *key, const std::optional<QDateTime> &value,
                     JsonDates form)
{
    if (value)
        object[key] = dateToJson(*value, form);
}

} // namespace app

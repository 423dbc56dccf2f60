/*
 * Gives a market order its display texts and colours, and converts it to and from JSON under a
 * fixed key spelling. Every key passes through codingKeyText, via the local shorthand k, so the
 * reader, the writer and codingKeyFromText share one table of names. The formatting methods come
 * in pairs: one takes a locale, and for the expiry also a time; the other calls it with the
 * default locale and, for the expiry, the current UTC time.
 */
#include "records/MarketOrderRecords.h"

#include <algorithm>

#include <QLocale>

#include "common/TextCase.h"
#include "records/RecordJson.h"
#include "common/NumberText.h"
#include "records/SkillTexts.h"

namespace records {

using common::json::Json;
using common::json::ObjectReader;
using Key = EVEMarketOrder::CodingKey;

namespace {

// Market orders always store dates in the ReferenceSeconds form; there is no parameter to choose
// another.
constexpr auto Dates = JsonDates::ReferenceSeconds;

using common::capitalizedWords;

const char *k(Key key)
{
    return EVEMarketOrder::codingKeyText(key);
}

} // namespace

const char *EVEMarketOrder::codingKeyText(CodingKey key)
{
    switch (key) {
    case Key::id:
        return "id";
    case Key::typeID:
        return "typeID";
    case Key::typeName:
        return "typeName";
    case Key::locationID:
        return "locationID";
    case Key::locationName:
        return "locationName";
    case Key::regionName:
        return "regionName";
    case Key::volumeTotal:
        return "volumeTotal";
    case Key::volumeRemain:
        return "volumeRemain";
    case Key::price:
        return "price";
    case Key::isBuyOrder:
        return "isBuyOrder";
    case Key::state:
        return "state";
    case Key::issued:
        return "issued";
    case Key::duration:
        return "duration";
    case Key::range:
        return "range";
    }
    // Reached only for a value outside the enum, since each enumerator returns above.
    return "";
}

std::optional<EVEMarketOrder::CodingKey> EVEMarketOrder::codingKeyFromText(QStringView text)
{
    // A linear, case-sensitive scan: "price" gives Key::price, while "Price" or an unknown word
    // gives nothing.
    for (const CodingKey key : codingKeys) {
        if (text == QLatin1String(codingKeyText(key)))
            return key;
    }
    return std::nullopt;
}

QDateTime EVEMarketOrder::expiry() const
{
    // Snapshot files are outside input: a corrupt day count must not overflow the
    // seconds (no real order lasts beyond a year).
    constexpr qint64 MaxDays = 1'000'000'000;
    // Clamping to a billion days keeps the product within qint64, at most 8.64e13 seconds; a
    // 90-day order ends 7,776,000 seconds after issued.
    return issued.addSecs(std::clamp(duration, -MaxDays, MaxDays) * 86400);
}

QString EVEMarketOrder::stateDisplayName() const
{
    if (state == QLatin1String("active"))
        return QStringLiteral("Active");
    if (state == QLatin1String("cancelled"))
        return QStringLiteral("Cancelled");
    if (state == QLatin1String("expired"))
        return QStringLiteral("Expired");
    // Any other state is shown through capitalizedWords rather than rejected.
    return capitalizedWords(state);
}

EVEMarketOrder::StateColor EVEMarketOrder::stateColor() const
{
    if (state == QLatin1String("active"))
        return StateColor::Green;
    if (state == QLatin1String("expired"))
        return StateColor::Orange;
    // Cancelled and any unknown state read as Secondary.
    return StateColor::Secondary;
}

QString EVEMarketOrder::formattedPrice(const QLocale &locale) const
{
    return common::formatNumber(price, 2, locale) + QStringLiteral(" ISK");
}

QString EVEMarketOrder::formattedPrice() const
{
    return formattedPrice(QLocale());
}

QString EVEMarketOrder::formattedVolume(const QLocale &locale) const
{
    const QString remain = common::formatNumber(volumeRemain, locale);
    // An untouched order shows one number, such as "500"; a partly filled one shows what remains
    // and the total, such as "250 / 500".
    if (volumeRemain == volumeTotal)
        return remain;
    return remain + QStringLiteral(" / ") + common::formatNumber(volumeTotal, locale);
}

QString EVEMarketOrder::formattedVolume() const
{
    return formattedVolume(QLocale());
}

QString EVEMarketOrder::formattedTotal(const QLocale &locale) const
{
    // The total is the remaining volume times the unit price, so 250 left at 4.5 gives 1125, shown
    // with two decimals and " ISK".
    return common::formatNumber(double(volumeRemain) * price, 2, locale) + QStringLiteral(" ISK");
}

QString EVEMarketOrder::formattedTotal() const
{
    return formattedTotal(QLocale());
}

QString EVEMarketOrder::expiryText(const QDateTime &now, const QLocale &locale) const
{
    const QDateTime end = expiry();
    // An expiry equal to now already counts as "Expired"; only a strictly later end shows its
    // date.
    if (end > now)
        return records::abbreviatedDateText(end, locale);
    return QStringLiteral("Expired");
}

QString EVEMarketOrder::expiryText() const
{
    // This overload reads the clock, so its result changes over time; a view with a timer can pass
    // its own `now` to the other overload.
    return expiryText(QDateTime::currentDateTimeUtc(), QLocale());
}

Json toJson(const EVEMarketOrder &order)
{
    // All fourteen keys are written unconditionally, matching fromJson, which requires every one.
    return Json{
        {k(Key::id), order.id},
        {k(Key::typeID), order.typeID},
        {k(Key::typeName), toJson(order.typeName)},
        {k(Key::locationID), order.locationID},
        {k(Key::locationName), toJson(order.locationName)},
        {k(Key::regionName), toJson(order.regionName)},
        {k(Key::volumeTotal), order.volumeTotal},
        {k(Key::volumeRemain), order.volumeRemain},
        {k(Key::price), order.price},
        {k(Key::isBuyOrder), order.isBuyOrder},
        {k(Key::state), toJson(order.state)},
        {k(Key::issued), dateToJson(order.issued, Dates)},
        {k(Key::duration), order.duration},
        {k(Key::range), toJson(order.range)},
    };
}

EVEMarketOrder EVEMarketOrder::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    EVEMarketOrder order;
    order.id = r.requiredInt(k(Key::id));
    order.typeID = r.requiredInt(k(Key::typeID));
    order.typeName = r.requiredString(k(Key::typeName));
    order.locationID = r.requiredInt(k(Key::locationID));
    order.locationName = r.requiredString(k(Key::locationName));
    order.regionName = r.requiredString(k(Key::regionName));
    order.volumeTotal = r.requiredInt(k(Key::volumeTotal));
    order.volumeRemain = r.requiredInt(k(Key::volumeRemain));
    order.price = r.requiredDouble(k(Key::price));
    order.isBuyOrder = r.requiredBool(k(Key::isBuyOrder));
    order.state = r.requiredString(k(Key::state));
    order.issued = requiredDate(r, k(Key::issued), Dates);
    // The day count is stored as read; the clamp is applied only when expiry() computes the end.
    order.duration = r.requiredInt(k(Key::duration));
    order.range = r.requiredString(k(Key::range));
    return order;
}

} // namespace records

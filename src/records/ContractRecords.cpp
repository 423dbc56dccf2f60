/*
 * Turns a contract's API codes into display text and colour names, formats its volume, expiry and
 * ISK amounts, and converts it to and from JSON. One status table serves both the display name and
 * the colour. A status or type code that is not listed falls back to `capitalizedWords` of the
 * code, and to the colour "secondary".
 */
#include "records/ContractRecords.h"

#include <array>

#include "common/DateText.h"
#include "common/NumberText.h"
#include "common/TextCase.h"

namespace records {

using common::json::Json;
using common::json::ObjectReader;

namespace {

// One status code from the API, paired with its display text and a colour name.
struct StatusRow
{
    const char *code;
    const char *display;
    const char *colour;
};

// The array size must equal the number of rows. The codes are all distinct, so the order of the
// rows only sets the search order.
constexpr std::array<StatusRow, 10> Statuses{{
    {"outstanding", "Outstanding", "blue"},
    {"in_progress", "In Progress", "yellow"},
    {"finished_issuer", "Finished (Issuer)", "green"},
    {"finished_contractor", "Finished (Contractor)", "green"},
    {"finished", "Finished", "green"},
    {"cancelled", "Cancelled", "red"},
    {"rejected", "Rejected", "red"},
    {"failed", "Failed", "red"},
    {"deleted", "Deleted", "red"},
    {"reversed", "Reversed", "red"},
}};

// A linear search that returns a pointer into the static table. It returns `nullptr` for an
// unknown code so that each caller can pick its own fallback.
const StatusRow *statusRow(const QString &status)
{
    for (const StatusRow &row : Statuses) {
        if (status == QLatin1String(row.code))
            return &row;
    }
    return nullptr;
}

} // namespace

QString EVEContract::typeDisplayName() const
{
    if (type == QLatin1String("item_exchange"))
        return QStringLiteral("Item Exchange");
    if (type == QLatin1String("auction"))
        return QStringLiteral("Auction");
    if (type == QLatin1String("courier"))
        return QStringLiteral("Courier");
    if (type == QLatin1String("loan"))
        return QStringLiteral("Loan");
    // An unlisted type code is not refused but shown through `capitalizedWords`.
    return common::capitalizedWords(type);
}

QString EVEContract::statusDisplayName() const
{
    const StatusRow *row = statusRow(status);
    return row ? QString::fromLatin1(row->display) : common::capitalizedWords(status);
}

QString EVEContract::statusColorName() const
{
    const StatusRow *row = statusRow(status);
    // An unknown status gets the neutral colour name "secondary".
    return QString::fromLatin1(row ? row->colour : "secondary");
}

QString EVEContract::formattedVolume() const
{
    // A volume of exactly 0 shows "-". From 1,000,000 the unit is Mm³ and from 1,000 it is km³,
    // each with one fraction digit: 1,500 becomes 1.5 with km³, and 850 stays in m³.
    if (volume == 0)
        return QStringLiteral("-");
    if (volume >= 1'000'000)
        return common::formatNumber(volume / 1'000'000, 1) + QStringLiteral(" Mm\u00B3");
    if (volume >= 1000)
        return common::formatNumber(volume / 1000, 1) + QStringLiteral(" km\u00B3");
    return common::formatNumber(volume, 1) + QStringLiteral(" m\u00B3");
}

QString EVEContract::availabilityDisplayName() const
{
    // Any assignee name marks the contract private, whatever the availability code says.
    if (!assigneeName.isEmpty())
        return QStringLiteral("Private - ") + assigneeName;
    return common::capitalizedWords(availability);
}

QString EVEContract::expirationDisplayText(const QDateTime &now) const
{
    const QString date = common::abbreviatedDateTime(dateExpired);
    const qint64 ms = now.msecsTo(dateExpired);
    // An expiry that is now or already past shows only the date, with no countdown.
    if (ms <= 0)
        return date;
    // Integer division rounds down: 36 hours left shows "(1 day)", 90 minutes shows "(1 hour)",
    // and 30 minutes shows "(0 hours)". The "s" is left off only for exactly 1.
    const qint64 days = ms / 86'400'000;
    if (days >= 1)
        return date + QStringLiteral(" (%1 day%2)").arg(days).arg(days == 1 ? QString() : QStringLiteral("s"));
    const qint64 hours = ms / 3'600'000;
    return date + QStringLiteral(" (%1 hour%2)").arg(hours).arg(hours == 1 ? QString() : QStringLiteral("s"));
}

QString formatISK(double amount)
{
    // Zero shows "-" here, unlike `EVEContractBid::formattedAmount`, which prints zero as a
    // number.
    if (amount == 0)
        return QStringLiteral("-");
    QString number = common::formatNumber(amount, 2);
    if (number.isEmpty())
        number = QString::number(amount);
    return number + QStringLiteral(" ISK");
}

// Every key is required except `dateCompleted`, which is absent for a contract that has not been
// completed.
EVEContract EVEContract::fromJson(const Json &json, JsonDates dates, const std::string &path)
{
    const ObjectReader r(json, path);
    EVEContract c;
    c.id = r.requiredInt("id");
    c.type = r.requiredString("type");
    c.status = r.requiredString("status");
    c.title = r.requiredString("title");
    c.issuerID = r.requiredInt("issuerID");
    c.issuerName = r.requiredString("issuerName");
    c.assigneeID = r.requiredInt("assigneeID");
    c.assigneeName = r.requiredString("assigneeName");
    c.acceptorID = r.requiredInt("acceptorID");
    c.acceptorName = r.requiredString("acceptorName");
    c.startLocationID = r.requiredInt("startLocationID");
    c.endLocationID = r.requiredInt("endLocationID");
    c.startLocationName = r.requiredString("startLocationName");
    c.endLocationName = r.requiredString("endLocationName");
    c.price = r.requiredDouble("price");
    c.reward = r.requiredDouble("reward");
    c.volume = r.requiredDouble("volume");
    c.dateIssued = requiredDate(r, "dateIssued", dates);
    c.dateExpired = requiredDate(r, "dateExpired", dates);
    c.dateCompleted = optionalDate(r, "dateCompleted", dates);
    c.availability = r.requiredString("availability");
    c.forCorporation = r.requiredBool("forCorporation");
    return c;
}

Json toJson(const EVEContract &c, JsonDates dates)
{
    Json j = Json::object();
    j["id"] = c.id;
    j["type"] = toJson(c.type);
    j["status"] = toJson(c.status);
    j["title"] = toJson(c.title);
    j["issuerID"] = c.issuerID;
    j["issuerName"] = toJson(c.issuerName);
    j["assigneeID"] = c.assigneeID;
    j["assigneeName"] = toJson(c.assigneeName);
    j["acceptorID"] = c.acceptorID;
    j["acceptorName"] = toJson(c.acceptorName);
    j["startLocationID"] = c.startLocationID;
    j["endLocationID"] = c.endLocationID;
    j["startLocationName"] = toJson(c.startLocationName);
    j["endLocationName"] = toJson(c.endLocationName);
    j["price"] = c.price;
    j["reward"] = c.reward;
    j["volume"] = c.volume;
    // Both dates are always written, because `fromJson` requires them; `dateCompleted` is written
    // only when present.
    j["dateIssued"] = dateToJson(c.dateIssued, dates);
    j["dateExpired"] = dateToJson(c.dateExpired, dates);
    putOptionalDate(j, "dateCompleted", c.dateCompleted, dates);
    j["availability"] = toJson(c.availability);
    j["forCorporation"] = c.forCorporation;
    return j;
}

} // namespace records

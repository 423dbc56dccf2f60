/*
 * Builds image-server addresses for characters and corporations, formats ISK amounts in compact or
 * plain form, and converts each record to and from JSON. Each `fromJson` reads through an
 * `ObjectReader` that carries a path for locating bad input, and passes nested paths down to inner
 * decoders. Each `toJson` writes the same keys its `fromJson` reads. Date fields in both
 * directions go through the given `JsonDates` mode.
 */
#include "records/CharacterRecords.h"

#include <cmath>

#include "common/NumberText.h"
#include "platform/Hosts.h"

namespace records {

using common::json::Json;
using common::json::ObjectReader;

namespace {

// Joins kind, ID and image into the path and adds the size as the query, on the images host:
// ("characters", 42, "portrait", 128) gives path /characters/42/portrait with query size=128.
QUrl imageURL(const char *kind, qint64 id, const char *image, int size)
{
    return platform::hostUrl(platform::Host::Images,
                             QStringLiteral("/%1/%2/%3").arg(QLatin1String(kind)).arg(id).arg(QLatin1String(image)),
                             QStringLiteral("size=%1").arg(size));
}

// An absent ID gives no address at all, so a view never asks for an image with a made-up ID.
std::optional<QUrl> optionalImageURL(const char *kind, const std::optional<qint64> &id, const char *image, int size)
{
    if (!id)
        return std::nullopt;
    return imageURL(kind, *id, image, size);
}

} // namespace

QUrl EVECharacter::portraitURL() const
{
    // A record that stands for a corporation shows its logo, but at the portrait's size of 128.
    if (isCorporation.value_or(false))
        return imageURL("corporations", id, "logo", 128);
    return imageURL("characters", id, "portrait", 128);
}

std::optional<QUrl> EVECharacter::corporationLogoURL() const
{
    return optionalImageURL("corporations", corporationID, "logo", 64);
}

std::optional<QUrl> EVECharacter::allianceLogoURL() const
{
    return optionalImageURL("alliances", allianceID, "logo", 64);
}

QUrl EVECorporation::logoURL() const
{
    return imageURL("corporations", id, "logo", 64);
}

std::optional<QUrl> EVECorporation::allianceLogoURL() const
{
    return optionalImageURL("alliances", allianceID, "logo", 64);
}

// The scale is chosen from the magnitude and the sign is added separately, so negative values
// scale like positive ones: -2,500,000 gives a = 2.5e6, scaled 2.5, letter M, sign "-". Below
// 1,000 no letter is added. The thresholds are checked before rounding, so 999,999 stays in the K
// range.
QString signedCompactISK(double value)
{
    const double a = std::fabs(value);
    double scaled = a;
    QString letter;
    if (a >= 1e9) {
        scaled = a / 1e9;
        letter = QStringLiteral("B");
    } else if (a >= 1e6) {
        scaled = a / 1e6;
        letter = QStringLiteral("M");
    } else if (a >= 1e3) {
        scaled = a / 1e3;
        letter = QStringLiteral("K");
    }
    // Only a value below zero gets "-", so 0 and -0.0 both print with "+".
    const QString sign = value < 0 ? QStringLiteral("-") : QStringLiteral("+");
    return sign + common::formatNumber(scaled, 2) + letter + QStringLiteral(" ISK");
}

QString EVEWalletJournalEntry::formattedAmount() const
{
    // A journal line without an amount shows "-" rather than a signed zero.
    return amount ? signedCompactISK(*amount) : QStringLiteral("-");
}

QString EVEWalletTransaction::formattedTotal() const
{
    // The total is negated for a purchase so that money going out shows "-": 3 units at 500,000
    // bought gives -1,500,000, shown as "-1.50M ISK".
    const double total = static_cast<double>(quantity) * unitPrice;
    return signedCompactISK(isBuy ? -total : total);
}

QString EVEWalletTransaction::formattedUnitPrice() const
{
    QString number = common::formatNumber(unitPrice, 2);
    // If `formatNumber` yields empty text, the unformatted number is shown instead, so the price
    // never shows as a bare " ISK".
    if (number.isEmpty())
        number = QString::number(unitPrice);
    return number + QStringLiteral(" ISK");
}

// Only `id` and `name` are required. Every other key may be missing and is then left absent.
EVECharacter EVECharacter::fromJson(const Json &json, JsonDates dates, const std::string &path)
{
    const ObjectReader r(json, path);
    EVECharacter c;
    c.id = r.requiredInt("id");
    c.name = r.requiredString("name");
    c.corporationID = r.optionalInt("corporationID");
    c.corporationName = r.optionalString("corporationName");
    c.allianceID = r.optionalInt("allianceID");
    c.allianceName = r.optionalString("allianceName");
    c.securityStatus = r.optionalDouble("securityStatus");
    c.birthday = optionalDate(r, "birthday", dates);
    c.isCorporation = r.optionalBool("isCorporation");
    return c;
}

// The key names must stay identical to those in `fromJson`, so that a written snapshot reads back
// into the same record.
Json toJson(const EVECharacter &c, JsonDates dates)
{
    Json j = Json::object();
    j["id"] = c.id;
    j["name"] = toJson(c.name);
    putOptional(j, "corporationID", c.corporationID);
    putOptional(j, "corporationName", c.corporationName);
    putOptional(j, "allianceID", c.allianceID);
    putOptional(j, "allianceName", c.allianceName);
    putOptional(j, "securityStatus", c.securityStatus);
    putOptionalDate(j, "birthday", c.birthday, dates);
    putOptional(j, "isCorporation", c.isCorporation);
    return j;
}

// The roles arrive as a string array. Each element is decoded with its own path, then put into a
// set, so duplicates collapse and the order is not kept.
CorpRoles CorpRoles::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    CorpRoles roles;
    const auto names = common::json::decodeArray<QString>(
        r.requiredArray("roles"),
        [](const Json &element, const std::string &at) { return common::json::toString(element, at); },
        r.pathOf("roles"));
    for (const QString &name : names)
        roles.roles.insert(name);
    return roles;
}

size_t qHash(const CorpRoles &roles, size_t seed) noexcept
{
    // The hash is order-independent because a set's iteration order is not fixed: two equal sets
    // hash alike however their elements are laid out.
    return qHashRangeCommutative(roles.roles.cbegin(), roles.roles.cend(), seed);
}

Json toJson(const CorpRoles &roles)
{
    // The array follows the set's iteration order, which can differ from the order that was read.
    // Reading it back still yields an equal set.
    Json names = Json::array();
    for (const QString &name : roles.roles)
        names.push_back(toJson(name));
    // The array is wrapped as {"roles": [...]} to match the `requiredArray("roles")` that
    // `fromJson` expects.
    return Json{{"roles", std::move(names)}};
}

// `id`, `name`, `ticker`, `directorCharacterID` and `roles` are required; the rest may be absent.
EVECorporation EVECorporation::fromJson(const Json &json, JsonDates dates, const std::string &path)
{
    const ObjectReader r(json, path);
    EVECorporation c;
    c.id = r.requiredInt("id");
    c.name = r.requiredString("name");
    c.ticker = r.requiredString("ticker");
    c.allianceID = r.optionalInt("allianceID");
    c.allianceName = r.optionalString("allianceName");
    c.ceoID = r.optionalInt("ceoID");
    c.memberCount = r.optionalInt("memberCount");
    c.taxRate = r.optionalDouble("taxRate");
    c.dateFounded = optionalDate(r, "dateFounded", dates);
    c.homeStationID = r.optionalInt("homeStationID");
    c.corpDescription = r.optionalString("corpDescription");
    c.directorCharacterID = r.requiredInt("directorCharacterID");
    // The nested roles object is decoded with the path of its key, so a fault inside it is
    // reported under "roles".
    c.roles = CorpRoles::fromJson(r.requiredObject("roles"), r.pathOf("roles"));
    return c;
}

Json toJson(const EVECorporation &c, JsonDates dates)
{
    Json j = Json::object();
    j["id"] = c.id;
    j["name"] = toJson(c.name);
    j["ticker"] = toJson(c.ticker);
    putOptional(j, "allianceID", c.allianceID);
    putOptional(j, "allianceName", c.allianceName);
    putOptional(j, "ceoID", c.ceoID);
    putOptional(j, "memberCount", c.memberCount);
    putOptional(j, "taxRate", c.taxRate);
    putOptionalDate(j, "dateFounded", c.dateFounded, dates);
    putOptional(j, "homeStationID", c.homeStationID);
    putOptional(j, "corpDescription", c.corpDescription);
    // Written unconditionally because `fromJson` requires it; leaving it out would make the
    // snapshot unreadable.
    j["directorCharacterID"] = c.directorCharacterID;
    j["roles"] = toJson(c.roles);
    return j;
}

EVECorpWalletDivision EVECorpWalletDivision::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    // The braced values follow the field order of the struct: division, name, balance.
    return {r.requiredInt("division"), r.requiredString("name"), r.requiredDouble("balance")};
}

size_t qHash(const EVECorpWalletDivision &d, size_t seed) noexcept
{
    // The hash covers all three fields, which matches the defaulted `==`, so records that compare
    // equal also hash alike.
    return qHashMulti(seed, d.division, d.name, d.balance);
}

Json toJson(const EVECorpWalletDivision &d)
{
    return Json{{"division", d.division}, {"name", toJson(d.name)}, {"balance", d.balance}};
}

// The primary attribute counts fully and the secondary at half, per minute, then times 60 for the
// hour. Primary 167 (perception 27) and secondary 168 (willpower 21) give (27 + 10.5) × 60 =
// 2,250.
double EVECharacterAttributes::spPerHour(qint64 primary, qint64 secondary) const
{
    const auto value = [this](qint64 attributeID) -> double {
        switch (attributeID) {
        case 164: return static_cast<double>(charisma);
        case 165: return static_cast<double>(intelligence);
        case 166: return static_cast<double>(memory);
        case 167: return static_cast<double>(perception);
        case 168: return static_cast<double>(willpower);
        // An unknown ID contributes 0, so a wrong primary ID lowers the rate rather than failing.
        default: return 0.0;
        }
    };
    return (value(primary) + value(secondary) * 0.5) * 60.0;
}

// The five attributes are required; the remap count and both remap dates may be absent.
EVECharacterAttributes EVECharacterAttributes::fromJson(const Json &json, JsonDates dates, const std::string &path)
{
    const ObjectReader r(json, path);
    EVECharacterAttributes a;
    a.charisma = r.requiredInt("charisma");
    a.intelligence = r.requiredInt("intelligence");
    a.memory = r.requiredInt("memory");
    a.perception = r.requiredInt("perception");
    a.willpower = r.requiredInt("willpower");
    a.bonusRemaps = r.optionalInt("bonus_remaps");
    a.lastRemapDate = optionalDate(r, "last_remap_date", dates);
    a.accruedRemapCooldownDate = optionalDate(r, "accrued_remap_cooldown_date", dates);
    return a;
}

Json toJson(const EVECharacterAttributes &a, JsonDates dates)
{
    Json j = Json::object();
    j["charisma"] = a.charisma;
    j["intelligence"] = a.intelligence;
    j["memory"] = a.memory;
    j["perception"] = a.perception;
    j["willpower"] = a.willpower;
    putOptional(j, "bonus_remaps", a.bonusRemaps);
    putOptionalDate(j, "last_remap_date", a.lastRemapDate, dates);
    putOptionalDate(j, "accrued_remap_cooldown_date", a.accruedRemapCooldownDate, dates);
    return j;
}

// Gives the whole seconds left until fatigue expires. An absent or past expiry gives 0 seconds and
// so "0m". 93,780 s gives 1 day plus 7,380 s, which is 2 h, so "1d 2h"; 3,660 s gives "1h 1m".
QString EVECharacterFatigue::remainingText(const QDateTime &now) const
{
    qint64 s = 0;
    if (jumpFatigueExpireDate) {
        // The milliseconds are turned into seconds as a double and truncated, so a partial second
        // is dropped rather than rounded up.
        const double seconds = static_cast<double>(now.msecsTo(*jumpFatigueExpireDate)) / 1000.0;
        s = seconds > 0 ? static_cast<qint64>(std::trunc(seconds)) : 0;
    }
    // This also covers less than a minute left: 59 s passes this check but then shows "0m" through
    // the minutes branch.
    if (s <= 0)
        return QStringLiteral("0m");
    // From one day up, minutes are dropped and a zero hour part is left out: exactly 86,400 s
    // gives "1d".
    if (s >= 86400) {
        const qint64 d = s / 86400;
        const qint64 h = (s % 86400) / 3600;
        return h == 0 ? QStringLiteral("%1d").arg(d) : QStringLiteral("%1d %2h").arg(d).arg(h);
    }
    const qint64 h = s / 3600;
    const qint64 m = (s % 3600) / 60;
    // Under an hour only the minutes show. A whole number of hours drops the "0m".
    if (h == 0)
        return QStringLiteral("%1m").arg(m);
    if (m == 0)
        return QStringLiteral("%1h").arg(h);
    return QStringLiteral("%1h %2m").arg(h).arg(m);
}

// Every key is optional, so an empty object reads as a record with all dates absent.
EVECharacterFatigue EVECharacterFatigue::fromJson(const Json &json, JsonDates dates, const std::string &path)
{
    const ObjectReader r(json, path);
    EVECharacterFatigue f;
    f.jumpFatigueExpireDate = optionalDate(r, "jump_fatigue_expire_date", dates);
    f.lastJumpDate = optionalDate(r, "last_jump_date", dates);
    f.lastUpdateDate = optionalDate(r, "last_update_date", dates);
    return f;
}

Json toJson(const EVECharacterFatigue &f, JsonDates dates)
{
    Json j = Json::object();
    putOptionalDate(j, "jump_fatigue_expire_date", f.jumpFatigueExpireDate, dates);
    putOptionalDate(j, "last_jump_date", f.lastJumpDate, dates);
    putOptionalDate(j, "last_update_date", f.lastUpdateDate, dates);
    return j;
}

EVEJumpCloneInfo EVEJumpCloneInfo::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    EVEJumpCloneInfo clone;
    clone.id = r.requiredInt("id");
    clone.locationName = r.requiredString("locationName");
    clone.locationType = r.requiredString("locationType");
    // `implants` is required but may be empty. Each element must be an integer type ID.
    clone.implants = common::json::decodeArray<qint64>(
        r.requiredArray("implants"),
        [](const Json &element, const std::string &at) { return common::json::toInt(element, at); },
        r.pathOf("implants"));
    return clone;
}

Json toJson(const EVEJumpCloneInfo &clone)
{
    return Json{{"id", clone.id},
                {"locationName", toJson(clone.locationName)},
                {"locationType", toJson(clone.locationType)},
                {"implants", clone.implants}};
}

// Everything except `locationName` and `lastCloneJumpDate` is required. Each clone is decoded by
// `EVEJumpCloneInfo::fromJson` under its own element path.
EVECharacterInfo EVECharacterInfo::fromJson(const Json &json, JsonDates dates, const std::string &path)
{
    const ObjectReader r(json, path);
    EVECharacterInfo info;
    info.walletBalance = r.requiredDouble("walletBalance");
    info.shipTypeID = r.requiredInt("shipTypeID");
    info.shipTypeName = r.requiredString("shipTypeName");
    info.shipPilotName = r.requiredString("shipPilotName");
    info.solarSystemID = r.requiredInt("solarSystemID");
    info.solarSystemName = r.requiredString("solarSystemName");
    info.regionName = r.requiredString("regionName");
    info.locationName = r.optionalString("locationName");
    info.lastCloneJumpDate = optionalDate(r, "lastCloneJumpDate", dates);
    info.jumpClones = common::json::decodeArray<EVEJumpCloneInfo>(
        r.requiredArray("jumpClones"),
        [](const Json &element, const std::string &at) { return EVEJumpCloneInfo::fromJson(element, at); },
        r.pathOf("jumpClones"));
    return info;
}

Json toJson(const EVECharacterInfo &info, JsonDates dates)
{
    Json j = Json::object();
    j["walletBalance"] = info.walletBalance;
    j["shipTypeID"] = info.shipTypeID;
    j["shipTypeName"] = toJson(info.shipTypeName);
    j["shipPilotName"] = toJson(info.shipPilotName);
    j["solarSystemID"] = info.solarSystemID;
    j["solarSystemName"] = toJson(info.solarSystemName);
    j["regionName"] = toJson(info.regionName);
    putOptional(j, "locationName", info.locationName);
    putOptionalDate(j, "lastCloneJumpDate", info.lastCloneJumpDate, dates);
    // The clones are written one by one through their own `toJson`, so their keys match what
    // `EVEJumpCloneInfo::fromJson` reads.
    Json clones = Json::array();
    for (const auto &clone : info.jumpClones)
        clones.push_back(toJson(clone));
    j["jumpClones"] = std::move(clones);
    return j;
}

} // namespace records

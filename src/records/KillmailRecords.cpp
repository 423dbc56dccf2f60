/*
 * Reads and writes a killmail with its nested victim, attackers and items as JSON, and maps each
 * item's location flag to a fitting section with a title and symbol name. Each nested type has its
 * own fromJson and toJson; the killmail's fromJson hands every nested object or array element to
 * them with a path built by ObjectReader::pathOf, so an error deep inside an attacker names where
 * it sits. Only killTime follows the caller's JsonDates choice. A stub carries just the ID, hash,
 * loss flag and killboard value until the full killmail replaces it.
 */
#include "records/KillmailRecords.h"

#include "platform/Hosts.h"

namespace records {

using common::json::Json;
using common::json::ObjectReader;

// Only the ship is required: a missing or mistyped shipTypeID or shipTypeName throws, while every
// other key may be absent.
EVEKillmail::Participant EVEKillmail::Participant::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    Participant p;
    p.characterID = r.optionalInt("characterID");
    p.characterName = r.optionalString("characterName");
    p.corporationID = r.optionalInt("corporationID");
    p.corporationName = r.optionalString("corporationName");
    p.corporationTicker = r.optionalString("corporationTicker");
    p.allianceID = r.optionalInt("allianceID");
    p.allianceName = r.optionalString("allianceName");
    p.allianceTicker = r.optionalString("allianceTicker");
    p.factionID = r.optionalInt("factionID");
    p.factionName = r.optionalString("factionName");
    p.shipTypeID = r.requiredInt("shipTypeID");
    p.shipTypeName = r.requiredString("shipTypeName");
    return p;
}

Json toJson(const EVEKillmail::Participant &p)
{
    // Starts from an empty object, so a participant with no pilot-side fields still writes an
    // object holding just the ship.
    Json j = Json::object();
    putOptional(j, "characterID", p.characterID);
    putOptional(j, "characterName", p.characterName);
    putOptional(j, "corporationID", p.corporationID);
    putOptional(j, "corporationName", p.corporationName);
    putOptional(j, "corporationTicker", p.corporationTicker);
    putOptional(j, "allianceID", p.allianceID);
    putOptional(j, "allianceName", p.allianceName);
    putOptional(j, "allianceTicker", p.allianceTicker);
    putOptional(j, "factionID", p.factionID);
    putOptional(j, "factionName", p.factionName);
    j["shipTypeID"] = p.shipTypeID;
    j["shipTypeName"] = toJson(p.shipTypeName);
    return j;
}

EVEKillmail::Attacker EVEKillmail::Attacker::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    Attacker a;
    // The nested reader gets the path of "participant", so errors inside it are reported under the
    // attacker's own path.
    a.participant = Participant::fromJson(r.requiredObject("participant"), r.pathOf("participant"));
    a.damageDone = r.requiredInt("damageDone");
    a.isFinalBlow = r.requiredBool("isFinalBlow");
    a.weaponTypeID = r.optionalInt("weaponTypeID");
    a.weaponTypeName = r.optionalString("weaponTypeName");
    a.securityStatus = r.requiredDouble("securityStatus");
    return a;
}

Json toJson(const EVEKillmail::Attacker &a)
{
    Json j = Json::object();
    j["participant"] = toJson(a.participant);
    j["damageDone"] = a.damageDone;
    j["isFinalBlow"] = a.isFinalBlow;
    putOptional(j, "weaponTypeID", a.weaponTypeID);
    putOptional(j, "weaponTypeName", a.weaponTypeName);
    j["securityStatus"] = a.securityStatus;
    return j;
}

std::optional<EVEKillmail::Item::Slot> EVEKillmail::Item::slotFromRawValue(qint64 rawValue)
{
    // Valid raw values run from 0 to allSlots.size() - 1, which matches the enum because its
    // values start at 0 in the same order: 9 gives Other, while 10 or -1 give nothing.
    if (rawValue < 0 || rawValue >= static_cast<qint64>(allSlots.size()))
        return std::nullopt;
    return static_cast<Slot>(rawValue);
}

QString EVEKillmail::Item::slotTitle(Slot slot)
{
    switch (slot) {
    case Slot::HighSlot: return QStringLiteral("High Power Slots");
    case Slot::MediumSlot: return QStringLiteral("Medium Power Slots");
    case Slot::LowSlot: return QStringLiteral("Low Power Slots");
    case Slot::RigSlot: return QStringLiteral("Rig Slots");
    case Slot::SubSystem: return QStringLiteral("Subsystems");
    case Slot::DroneBay: return QStringLiteral("Drone Bay");
    case Slot::FighterBay: return QStringLiteral("Fighter Bay");
    case Slot::Cargo: return QStringLiteral("Cargo");
    case Slot::Implant: return QStringLiteral("Implants");
    // Other breaks out to share the return below, which also answers any value outside the enum.
    case Slot::Other: break;
    }
    return QStringLiteral("Other");
}

QString EVEKillmail::Item::slotIcon(Slot slot)
{
    switch (slot) {
    case Slot::HighSlot: return QStringLiteral("bolt.fill");
    case Slot::MediumSlot: return QStringLiteral("minus.plus.batteryblock.fill");
    case Slot::LowSlot: return QStringLiteral("rectangle.split.3x1.fill");
    case Slot::RigSlot: return QStringLiteral("puzzlepiece.fill");
    case Slot::SubSystem: return QStringLiteral("rectangle.3.group.fill");
    case Slot::DroneBay: return QStringLiteral("ant.fill");
    case Slot::FighterBay: return QStringLiteral("airplane");
    case Slot::Cargo: return QStringLiteral("shippingbox.fill");
    case Slot::Implant: return QStringLiteral("brain");
    // Other, and any value outside the enum, fall through to the plain circle.
    case Slot::Other: break;
    }
    return QStringLiteral("circle");
}

EVEKillmail::Item::Slot EVEKillmail::Item::slotForFlag(qint64 flag)
{
    // The ranges do not overlap, so the order of the tests does not change the result; for
    // example, 27 and 34 are HighSlot, while 35 fits no range and becomes Other.
    if (flag >= 27 && flag <= 34)
        return Slot::HighSlot;
    if (flag >= 19 && flag <= 26)
        return Slot::MediumSlot;
    if (flag >= 11 && flag <= 18)
        return Slot::LowSlot;
    if (flag >= 92 && flag <= 99)
        return Slot::RigSlot;
    if (flag >= 125 && flag <= 132)
        return Slot::SubSystem;
    // Single flags are checked after the ranges; 4 and 5 both count as Cargo.
    if (flag == 89)
        return Slot::Implant;
    if (flag == 158)
        return Slot::FighterBay;
    if (flag == 4 || flag == 5)
        return Slot::Cargo;
    if (flag == 87)
        return Slot::DroneBay;
    // Every unmatched flag, including 0 and negatives, lands here.
    return Slot::Other;
}

EVEKillmail::Item EVEKillmail::Item::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    Item item;
    // All six keys are required; the slot is not stored but derived from flag on each call to
    // slot().
    item.typeID = r.requiredInt("typeID");
    item.typeName = r.requiredString("typeName");
    item.flag = r.requiredInt("flag");
    item.quantityDropped = r.requiredInt("quantityDropped");
    item.quantityDestroyed = r.requiredInt("quantityDestroyed");
    item.singleton = r.requiredBool("singleton");
    return item;
}

Json toJson(const EVEKillmail::Item &item)
{
    return Json{{"typeID", item.typeID},
                {"typeName", toJson(item.typeName)},
                {"flag", item.flag},
                {"quantityDropped", item.quantityDropped},
                {"quantityDestroyed", item.quantityDestroyed},
                {"singleton", item.singleton}};
}

QString EVEKillmail::esiLink() const
{
    // The path is appended to the API host's base URL as text: for id 123 and hash "abc" the
    // result ends in "/killmails/123/abc/".
    return platform::hostBaseUrl(platform::Host::Api).toString() + QStringLiteral("/killmails/%1/%2/").arg(id).arg(hash);
}

EVEKillmail EVEKillmail::fromJson(const Json &json, JsonDates dates, const std::string &path)
{
    const ObjectReader r(json, path);
    EVEKillmail k;
    k.id = r.requiredInt("id");
    k.hash = r.requiredString("hash");
    // Only this date uses the caller's form, which must match the form passed to toJson when the
    // killmail was stored.
    k.killTime = requiredDate(r, "killTime", dates);
    k.solarSystemID = r.requiredInt("solarSystemID");
    k.solarSystemName = r.requiredString("solarSystemName");
    k.regionName = r.requiredString("regionName");
    k.securityStatus = r.requiredDouble("securityStatus");
    k.victim = Participant::fromJson(r.requiredObject("victim"), r.pathOf("victim"));
    // Each element is decoded by Attacker::fromJson with its own path under "attackers", passed in
    // as `at`, so an error names the element.
    k.attackers = common::json::decodeArray<Attacker>(
        r.requiredArray("attackers"),
        [](const Json &element, const std::string &at) { return Attacker::fromJson(element, at); },
        r.pathOf("attackers"));
    k.items = common::json::decodeArray<Item>(
        r.requiredArray("items"), [](const Json &element, const std::string &at) { return Item::fromJson(element, at); },
        r.pathOf("items"));
    k.totalDamage = r.requiredInt("totalDamage");
    k.isLoss = r.requiredBool("isLoss");
    // An absent estimate reads as 0, and toJson always writes the key, so a stored killmail gains
    // an explicit 0 after a round trip.
    k.estimatedValueISK = r.optionalDouble("estimatedValueISK").value_or(0.0);
    return k;
}

Json toJson(const EVEKillmail &k, JsonDates dates)
{
    // Both arrays are built first and then moved into the object below, so the finished arrays are
    // not copied.
    Json attackers = Json::array();
    for (const auto &a : k.attackers)
        attackers.push_back(toJson(a));
    Json items = Json::array();
    for (const auto &item : k.items)
        items.push_back(toJson(item));
    Json j = Json::object();
    j["id"] = k.id;
    j["hash"] = toJson(k.hash);
    j["killTime"] = dateToJson(k.killTime, dates);
    j["solarSystemID"] = k.solarSystemID;
    j["solarSystemName"] = toJson(k.solarSystemName);
    j["regionName"] = toJson(k.regionName);
    j["securityStatus"] = k.securityStatus;
    j["victim"] = toJson(k.victim);
    j["attackers"] = std::move(attackers);
    j["items"] = std::move(items);
    j["totalDamage"] = k.totalDamage;
    j["isLoss"] = k.isLoss;
    j["estimatedValueISK"] = k.estimatedValueISK;
    return j;
}

EVEKillmailStub EVEKillmailStub::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    EVEKillmailStub stub;
    stub.killmailID = r.requiredInt("killmailID");
    stub.hash = r.requiredString("hash");
    stub.isLoss = r.requiredBool("isLoss");
    // Unlike the full killmail's estimate, the killboard value stays optional, and toJson leaves
    // the key out when it is absent.
    stub.value = r.optionalDouble("value");
    return stub;
}

Json toJson(const EVEKillmailStub &stub)
{
    Json j = Json::object();
    j["killmailID"] = stub.killmailID;
    j["hash"] = toJson(stub.hash);
    j["isLoss"] = stub.isLoss;
    putOptional(j, "value", stub.value);
    return j;
}

} // namespace records

/*
 * Tests JSON decoding and encoding of killmails, killmail stubs, assets and contracts, plus
 * killmail item slots and links. Decoding is strict: required keys must be present with exact
 * types, and absent optional values stay absent and are left out on encoding. Unknown keys are
 * dropped, and 64-bit integers keep every bit.
 */
#include "records/AssetRecords.h"
#include "records/ContractRecords.h"
#include "records/KillmailRecords.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using common::json::Json;
using common::json::JsonError;

namespace {

// A minimal killmail with one attacker and one item. It has no estimatedValueISK and carries
// unknownKey, which decoding must ignore.
Json killmailJson()
{
    return Json::parse(R"({
        "id": 123, "hash": "abc", "killTime": "2025-03-01T10:00:00Z", "solarSystemID": 30000142,
        "solarSystemName": "Jita", "regionName": "The Forge", "securityStatus": 0.9,
        "victim": {"shipTypeID": 587, "shipTypeName": "Rifter"},
        "attackers": [{"participant": {"shipTypeID": 1, "shipTypeName": "S", "characterID": 9000000000000001},
                       "damageDone": 10, "isFinalBlow": true, "securityStatus": -2.5}],
        "items": [{"typeID": 2488, "typeName": "Launcher", "flag": 27, "quantityDropped": 1,
                   "quantityDestroyed": 0, "singleton": false}],
        "totalDamage": 10, "isLoss": true, "unknownKey": 1})");
}

} // namespace

TEST(KillmailRecords, DecodesStrictlyWithOneDefault)
{
    const auto k = records::EVEKillmail::fromJson(killmailJson(), records::JsonDates::Iso8601);
    // estimatedValueISK is the one field that defaults to 0 when missing, and it is then written
    // back as 0.0.
    EXPECT_EQ(k.estimatedValueISK, 0) << "a missing value reads as 0";
    EXPECT_EQ(k.attackers.at(0).participant.characterID, 9000000000000001);
    EXPECT_EQ(k.attackers.at(0).weaponTypeID, std::nullopt);
    EXPECT_EQ(k.victim.characterName, std::nullopt);

    const Json back = records::toJson(k, records::JsonDates::Iso8601);
    EXPECT_EQ(back.at("estimatedValueISK"), 0.0);
    EXPECT_EQ(back.at("victim"), Json::parse(R"({"shipTypeID": 587, "shipTypeName": "Rifter"})"));
    EXPECT_EQ(back.at("killTime"), "2025-03-01T10:00:00Z");
    EXPECT_FALSE(back.contains("unknownKey"));

    // Each pointer names a required key deep in the tree. The loop erases it through its parent
    // object and expects decoding to throw.
    const struct {
        const char *why;
        Json::json_pointer pointer;
    } required[] = {
        {"attacker without isFinalBlow", Json::json_pointer("/attackers/0/isFinalBlow")},
        {"item without quantityDropped", Json::json_pointer("/items/0/quantityDropped")},
        {"victim without ship", Json::json_pointer("/victim/shipTypeName")},
    };
    for (const auto &c : required) {
        SCOPED_TRACE(c.why);
        Json broken = killmailJson();
        broken.at(c.pointer.parent_pointer()).erase(c.pointer.back());
        EXPECT_THROW((void)records::EVEKillmail::fromJson(broken, records::JsonDates::Iso8601), JsonError);
    }
    // A null estimatedValueISK reads as 0, like a missing one.
    Json nullValue = killmailJson();
    nullValue["estimatedValueISK"] = nullptr;
    EXPECT_EQ(records::EVEKillmail::fromJson(nullValue, records::JsonDates::Iso8601).estimatedValueISK, 0);
}

TEST(KillmailRecords, SlotsStubsAndLink)
{
    using Item = records::EVEKillmail::Item;
    // Raw slot values run up to 9, which is Other; 10 and -1 have no slot.
    EXPECT_EQ(Item::slotFromRawValue(9), Item::Slot::Other);
    EXPECT_EQ(Item::slotFromRawValue(10), std::nullopt);
    EXPECT_EQ(Item::slotFromRawValue(-1), std::nullopt);
    EXPECT_EQ(Item::slotTitle(Item::Slot::MediumSlot), QStringLiteral("Medium Power Slots"));
    EXPECT_EQ(Item::allSlots.front(), Item::Slot::HighSlot);

    // A stub without a value decodes with the value absent and encodes back to the same three
    // keys.
    const auto stub = records::EVEKillmailStub::fromJson(Json::parse(R"({"killmailID":5,"hash":"h","isLoss":false})"));
    EXPECT_EQ(stub.value, std::nullopt);
    EXPECT_EQ(records::toJson(stub), Json::parse(R"({"killmailID":5,"hash":"h","isLoss":false})"));

    records::EVEKillmail k;
    k.id = 123;
    k.hash = QStringLiteral("abc");
    // The link is an HTTPS address ending in the killmail's id and hash.
    EXPECT_TRUE(k.esiLink().endsWith(QStringLiteral("/killmails/123/abc/")));
    EXPECT_TRUE(k.esiLink().startsWith(QStringLiteral("https://")));
}

TEST(AssetAndContractRecords, OptionalKeysAreLeftOutAndRequiredOnesEnforced)
{
    const Json asset = Json::parse(R"({"id":1,"typeID":34,"typeName":"Tritanium","quantity":5,"locationName":"L",
        "regionName":"R","locationFlag":"Hangar","locationType":"station","isSingleton":false})");
    // An asset without customName keeps it absent, and encoding gives back exactly the input keys.
    // regionName is required.
    const auto a = records::EVEAsset::fromJson(asset);
    EXPECT_EQ(a.customName, std::nullopt);
    EXPECT_EQ(records::toJson(a), asset);
    Json noRegion = asset;
    noRegion.erase("regionName");
    EXPECT_THROW((void)records::EVEAsset::fromJson(noRegion), JsonError);

    records::EVEContract c;
    c.id = 9;
    // Contract dates are written as seconds after the Unix time 978307200, so 100 seconds past it
    // encodes as 100.0. dateCompleted stays absent and is left out.
    c.dateIssued = QDateTime::fromSecsSinceEpoch(978307200 + 100, QTimeZone::utc());
    c.dateExpired = c.dateIssued.addDays(1);
    const Json contract = records::toJson(c);
    EXPECT_FALSE(contract.contains("dateCompleted"));
    EXPECT_EQ(contract.at("dateIssued"), 100.0);
    const auto back = records::EVEContract::fromJson(contract);
    EXPECT_EQ(back.dateExpired, c.dateExpired);
    EXPECT_EQ(back.dateCompleted, std::nullopt);
    Json noAvailability = contract;
    noAvailability.erase("availability");
    EXPECT_THROW((void)records::EVEContract::fromJson(noAvailability), JsonError);
}

TEST(KillmailRecords, SectionOfEveryFlag)
{
    using Slot = records::EVEKillmail::Item::Slot;
    // Each row gives the first and last flag of a slot's range, or a single flag. The Other row
    // holds the neighbours just outside those ranges, plus zero and -1.
    const struct {
        std::vector<qint64> flags;
        Slot slot;
    } cases[] = {
        {{11, 18}, Slot::LowSlot},          {{19, 26}, Slot::MediumSlot},
        {{27, 34}, Slot::HighSlot},         {{92, 99}, Slot::RigSlot},
        {{125, 132}, Slot::SubSystem},      {{4, 5}, Slot::Cargo},
        {{87}, Slot::DroneBay},             {{89}, Slot::Implant},
        {{158}, Slot::FighterBay},          {{35, 100, 133, 3, 6, 88, 90, 0, -1}, Slot::Other},
    };
    for (const auto &c : cases) {
        for (const qint64 flag : c.flags) {
            SCOPED_TRACE(flag);
            records::EVEKillmail::Item item;
            item.flag = flag;
            EXPECT_EQ(item.slot(), c.slot);
        }
    }
}

TEST(KillmailRecords, IdsKeepAllSixtyFourBits)
{
    Json json = killmailJson();
    // 9007199254740993 is 2 to the 53rd plus one, which a double cannot hold. Decoding or encoding
    // through floating point would turn it into 9007199254740992, and the dump check catches that.
    json["id"] = 9007199254740993LL;
    json["items"][0]["quantityDestroyed"] = 9007199254740993LL;
    const auto k = records::EVEKillmail::fromJson(json, records::JsonDates::Iso8601);
    EXPECT_EQ(k.id, 9007199254740993LL);
    EXPECT_EQ(k.items.at(0).quantityDestroyed, 9007199254740993LL);
    const Json back = records::toJson(k, records::JsonDates::Iso8601);
    EXPECT_EQ(back.at("id").get<qint64>(), 9007199254740993LL);
    EXPECT_EQ(back.dump().find("9007199254740992"), std::string::npos);

    Json fractional = killmailJson();
    // A fractional totalDamage is rejected rather than truncated.
    fractional["totalDamage"] = 10.5;
    EXPECT_THROW((void)records::EVEKillmail::fromJson(fractional, records::JsonDates::Iso8601), JsonError);
}

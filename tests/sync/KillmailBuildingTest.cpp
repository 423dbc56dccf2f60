/*
 * Tests the killmail helpers in syncing without any server or app state: building an EVEKillmail
 * from a raw killmail plus a KillmailContext of lookup tables, valuing items, choosing the value
 * shown, merging lists, refreshing type names and collecting the IDs that still need names. Raw
 * killmails are parsed from JSON text into ESIKillmailRaw, the same wire form the builder receives
 * elsewhere. context() supplies names, tickers, types and prices for the sample loss, and each
 * case removes entries or changes the character to reach one fallback.
 */
#include "sync/KillmailBuilding.h"

#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "common/StrictJson.h"

using namespace syncing;

namespace {

constexpr qint64 Me = 90000001;
constexpr qint64 Rifter = 587;
constexpr qint64 Autocannon = 2873;
constexpr qint64 Container = 3293;
constexpr qint64 Ammo = 21894;

// Parses the text with common::json::parse and converts it with ESIKillmailRaw::fromJson.
esi::ESIKillmailRaw wire(const char *json)
{
    return esi::ESIKillmailRaw::fromJson(common::json::parse(json));
}

// A Rifter lost by `Me` in Jita with a container holding ammunition; one attacker
// without a ship, one with.
const char *const Loss = R"({
  "killmail_id": 100, "killmail_time": "2026-05-01T12:00:00Z", "solar_system_id": 30000142,
  "victim": {"character_id": 90000001, "corporation_id": 98000001, "alliance_id": 99000001,
             "damage_taken": 1500, "ship_type_id": 587,
             "items": [
               {"flag": 27, "item_type_id": 2873, "quantity_destroyed": 2, "quantity_dropped": 3, "singleton": 0},
               {"flag": 5, "item_type_id": 3293, "quantity_dropped": 1, "singleton": 1,
                "items": [{"flag": 5, "item_type_id": 21894, "quantity_destroyed": 100, "singleton": 0}]},
               {"flag": 5, "item_type_id": 55555, "quantity_dropped": 1, "singleton": 0}
             ]},
  "attackers": [
    {"character_id": 90000002, "corporation_id": 98000002, "faction_id": 500001, "damage_done": 1000,
     "final_blow": true, "security_status": -2.5, "weapon_type_id": 2873},
    {"corporation_id": 98000003, "damage_done": 500, "final_blow": false, "security_status": 0.1,
     "ship_type_id": 587, "weapon_type_id": 77}
  ]
})";

// Type 55555 gets a negative price and no type entry, alliance 99000001 a ticker but no name, and
// faction 500001 nothing at all, so each of these reaches its own fallback.
KillmailContext context()
{
    KillmailContext c;
    c.systemMap = {{30000142, {QStringLiteral("Jita"), 10000002, 0.9459}}};
    c.regionNames = {{10000002, QStringLiteral("The Forge")}};
    c.typeInfo = {{Rifter, {QStringLiteral("Rifter"), QStringLiteral("Frigate")}},
                  {Autocannon, {QStringLiteral("200mm AutoCannon I"), QStringLiteral("Projectile Weapon")}},
                  {Container, {QStringLiteral("Small Secure Container"), QStringLiteral("Secure Cargo Container")}},
                  {Ammo, {QStringLiteral("EMP S"), QStringLiteral("Projectile Ammo")}}};
    c.names = {{Me, QStringLiteral("Me")}, {98000001, QStringLiteral("My Corp")}, {90000002, QStringLiteral("Killer")}};
    c.tickers = {{98000001, QStringLiteral("MINE")}, {99000001, QStringLiteral("ALLY")}};
    c.prices = {{Rifter, 1000.0}, {Autocannon, 100.0}, {Container, 10.0}, {Ammo, 1.0}, {55555, -50.0}};
    c.characterID = Me;
    return c;
}

// Parses an ISO date and converts it to UTC, giving list entries that differ only in ID and kill
// time.
records::EVEKillmail killmail(qint64 id, const char *time)
{
    records::EVEKillmail k;
    k.id = id;
    k.killTime = QDateTime::fromString(QString::fromLatin1(time), Qt::ISODate).toUTC();
    return k;
}

std::vector<qint64> ids(const std::vector<records::EVEKillmail> &list)
{
    std::vector<qint64> out;
    for (const auto &k : list)
        out.push_back(k.id);
    return out;
}

} // namespace

TEST(KillmailBuilding, BuildsALossWithNamesItemsAndMarketValue)
{
    // The builder returns an optional, so the result is checked before any field is read.
    const auto k = buildKillmail(wire(Loss), QStringLiteral("abc123"), context());
    ASSERT_TRUE(k);
    EXPECT_EQ(k->id, 100);
    EXPECT_EQ(k->hash, QStringLiteral("abc123"));
    EXPECT_EQ(k->solarSystemName, QStringLiteral("Jita"));
    EXPECT_EQ(k->regionName, QStringLiteral("The Forge"));
    EXPECT_DOUBLE_EQ(k->securityStatus, 0.9459);
    EXPECT_TRUE(k->isLoss);
    EXPECT_EQ(k->totalDamage, 1500);
    EXPECT_EQ(k->victim.characterName, QStringLiteral("Me"));
    EXPECT_EQ(k->victim.corporationTicker, QStringLiteral("MINE"));
    EXPECT_EQ(k->victim.allianceTicker, QStringLiteral("ALLY"));
    // The alliance's ticker is found, but its name stays unset because names has no entry for
    // 99000001.
    EXPECT_FALSE(k->victim.allianceName);
    EXPECT_EQ(k->victim.shipTypeName, QStringLiteral("Rifter"));

    ASSERT_EQ(k->attackers.size(), 2u);
    // The first attacker has no ship_type_id, so the ID reads 0 and the name falls back to
    // "Unknown Ship".
    EXPECT_EQ(k->attackers[0].participant.shipTypeID, 0);
    EXPECT_EQ(k->attackers[0].participant.shipTypeName, QStringLiteral("Unknown Ship"));
    EXPECT_EQ(k->attackers[0].participant.factionID, 500001);
    EXPECT_FALSE(k->attackers[0].participant.factionName);
    EXPECT_EQ(k->attackers[0].weaponTypeName, QStringLiteral("200mm AutoCannon I"));
    EXPECT_TRUE(k->attackers[0].isFinalBlow);
    EXPECT_EQ(k->attackers[1].weaponTypeID, 77);
    // Weapon 77 has no type entry; its name stays unset instead of taking a fallback text, and
    // this attacker has no character ID.
    EXPECT_FALSE(k->attackers[1].weaponTypeName);
    EXPECT_FALSE(k->attackers[1].participant.characterID);

    // Depth first: the container right before its content.
    ASSERT_EQ(k->items.size(), 4u);
    // The gun comes first, then the container, then the ammunition nested in it, and type 55555
    // last.
    EXPECT_EQ(k->items[1].typeID, Container);
    EXPECT_TRUE(k->items[1].singleton);
    EXPECT_EQ(k->items[2].typeID, Ammo);
    // A type without an entry is named "Type " followed by its ID.
    EXPECT_EQ(k->items[3].typeName, QStringLiteral("Type 55555"));
    // 5 x 100 guns + 1 x 10 container + 100 x 1 ammo + hull 1000; a negative price adds nothing.
    EXPECT_DOUBLE_EQ(k->estimatedValueISK, 500 + 10 + 100 + 1000);
}

TEST(KillmailBuilding, PlacesTimesAndOwnersFallBack)
{
    const struct {
        const char *why;
        std::function<void(KillmailContext &)> change;
        const char *time;
        bool built;
        const char *system;
        const char *region;
        bool isLoss;
    } cases[] = {
        {"a fractional kill time is not read", [](KillmailContext &) {}, "2026-05-01T12:00:00.5Z", false, "", "", false},
        {"a space instead of the T is not read", [](KillmailContext &) {}, "2026-05-01 12:00:00Z", false, "", "", false},
        {"an unknown system", [](KillmailContext &c) { c.systemMap.clear(); }, "2026-05-01T12:00:00Z", true,
         "Unknown System", "Unknown Region", true},
        {"a known system of an unknown region", [](KillmailContext &c) { c.regionNames.clear(); },
         "2026-05-01T12:00:00Z", true, "Jita", "Unknown Region", true},
        {"another character's loss", [](KillmailContext &c) { c.characterID = 1; }, "2026-05-01T12:00:00+02:00", true,
         "Jita", "The Forge", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        KillmailContext ctx = context();
        c.change(ctx);
        esi::ESIKillmailRaw raw = wire(Loss);
        raw.killmail_time = QString::fromLatin1(c.time);
        const auto k = buildKillmail(raw, QStringLiteral("ab"), ctx);
        ASSERT_EQ(k.has_value(), c.built);
        if (!k)
            continue;
        EXPECT_EQ(k->solarSystemName, QString::fromLatin1(c.system));
        EXPECT_EQ(k->regionName, QString::fromLatin1(c.region));
        EXPECT_EQ(k->isLoss, c.isLoss);
    }

    // Drops the victim's character ID; the killmail is then not a loss even though the context
    // character is still Me.
    esi::ESIKillmailRaw structure = wire(Loss);
    structure.victim.character_id.reset();
    EXPECT_FALSE(buildKillmail(structure, QStringLiteral("ab"), context())->isLoss);

    // A context holding only the character ID: every name falls back, the value is 0 because no
    // price is known, and hasFallbackNames reports it.
    KillmailContext empty;
    empty.characterID = Me;
    const auto bare = buildKillmail(wire(Loss), QStringLiteral("ab"), empty);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->victim.shipTypeName, QStringLiteral("Unknown Ship"));
    EXPECT_EQ(bare->items[0].typeName, QStringLiteral("Type 2873"));
    EXPECT_FALSE(bare->attackers[0].weaponTypeName);
    EXPECT_EQ(bare->estimatedValueISK, 0.0);
    EXPECT_TRUE(hasFallbackNames({*bare}));
}

TEST(KillmailBuilding, QuantitiesBeyondTheIntegerRangeAreValuedWithoutOverflow)
{
    // Both quantities sit at the qint64 maximum, so an integer sum would overflow; at a price of
    // 1.0 the expected value is 2 × Max as a double.
    constexpr qint64 Max = std::numeric_limits<qint64>::max();
    records::EVEKillmail::Item item;
    item.typeID = Ammo;
    item.quantityDropped = Max;
    item.quantityDestroyed = Max;
    const double value = marketValue({item}, 0, {{Ammo, 1.0}});
    EXPECT_DOUBLE_EQ(value, 2.0 * static_cast<double>(Max));
}

TEST(KillmailBuilding, PromotedValueTakesThePositiveKillboardValue)
{
    // A positive killboard value wins, e.g. 123 over 9999. An absent or zero value gives the
    // market value. A negative one gives 40 from −10 and 50.
    const struct {
        std::optional<double> killboard;
        double market;
        double value;
    } cases[] = {
        {123.0, 9999.0, 123.0}, {std::nullopt, 50.0, 50.0}, {0.0, 50.0, 50.0}, {-10.0, 50.0, 40.0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(promotedValue(c.killboard, c.market), c.value);
}

TEST(KillmailBuilding, MergeReplacesByIDAndSortsNewestFirstStably)
{
    // Current kill dates: 1 on May 3, 2 on May 1, 3 on May 2. Incoming: 2 again, now dated May 4
    // with a new hash, and 4 on May 2.
    std::vector<records::EVEKillmail> current{killmail(1, "2026-05-03T00:00:00Z"), killmail(2, "2026-05-01T00:00:00Z"),
                                          killmail(3, "2026-05-02T00:00:00Z")};
    records::EVEKillmail replaced = killmail(2, "2026-05-04T00:00:00Z");
    replaced.hash = QStringLiteral("new");
    const auto merged = mergeKillmailLists(current, {replaced, killmail(4, "2026-05-02T00:00:00Z")});
    // The replaced 2, now dated May 4, goes first with its new hash. 1 follows on May 3, then 3
    // and 4, which tie on May 2.
    EXPECT_EQ(ids(merged), (std::vector<qint64>{2, 1, 3, 4})); // 3 and 4 tie: the present one first
    EXPECT_EQ(merged[0].hash, QStringLiteral("new"));
    // Merging into an empty list just sorts the entries newest first: 1 on May 3, 3 on May 2, 2 on
    // May 1.
    EXPECT_EQ(ids(mergeKillmailLists({}, current)), (std::vector<qint64>{1, 3, 2}));
}

TEST(KillmailBuilding, StoredNamesAreRefreshedWhereTheStaticDataKnowsTheType)
{
    // Built with every table empty, so all names start as fallbacks; the last aggregate field is
    // the character ID.
    auto k = *buildKillmail(wire(Loss), QStringLiteral("ab"), KillmailContext{{}, {}, {}, {}, {}, {}, Me});
    std::vector<records::EVEKillmail> list{k};
    refreshTypeNames(list, context().typeInfo);
    EXPECT_EQ(list[0].victim.shipTypeName, QStringLiteral("Rifter"));
    // The second attacker flew type 587, which the refresh names "Rifter".
    EXPECT_EQ(list[0].attackers[1].participant.shipTypeName, QStringLiteral("Rifter"));
    EXPECT_EQ(list[0].attackers[0].weaponTypeName, QStringLiteral("200mm AutoCannon I"));
    EXPECT_EQ(list[0].items[2].typeName, QStringLiteral("EMP S"));
    EXPECT_EQ(list[0].items[3].typeName, QStringLiteral("Type 55555")); // still unknown: kept
    // Type 55555 still has its fallback name, so hasFallbackNames stays true after the refresh.
    EXPECT_TRUE(hasFallbackNames(list));
}

TEST(KillmailBuilding, CollectsNameAndTickerIDsButNoFactions)
{
    KillmailIDs collected;
    collected.add(wire(Loss));
    // Characters, corporations and the alliance of victim and attackers are all collected; the
    // attacker without a character adds only its corporation, and faction 500001 appears in no
    // set.
    EXPECT_EQ(collected.names, (QSet<qint64>{Me, 98000001, 99000001, 90000002, 98000002, 98000003}));
    EXPECT_EQ(collected.corporations, (QSet<qint64>{98000001, 98000002, 98000003}));
    EXPECT_EQ(collected.alliances, (QSet<qint64>{99000001}));
}

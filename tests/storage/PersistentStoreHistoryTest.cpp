/*
 * Tests the history side of PersistentStore: killmails and their stubs, the mining ledger, daily
 * goal payouts, wealth history and entity names. Each test writes through a store method, waits on
 * the returned future's result(), then reads back either through the store or through the
 * fixture's raw SQL helpers count and exec. Those helpers also let a test check stored columns
 * directly or plant triggers that make a write fail at a chosen point. The killmail helper fills
 * nested attackers and items, so an encode/decode round trip covers more than the top-level
 * fields.
 */
#include "storage/PersistentStore.h"

#include <cmath>
#include <limits>

#include "StoreFixture.h"

using storage::PersistentStore;
using storage::WealthRecord;

namespace {

// Builds a killmail in which every field except id, kill time and loss flag is fixed, so two calls
// with the same id differ only in those. The hash follows the id ("abc2" for id 2), and the
// victim's character ID is wider than 32 bits so truncation would show on read-back.
records::EVEKillmail killmail(qint64 id, QDateTime when, bool isLoss)
{
    records::EVEKillmail k;
    k.id = id;
    k.hash = QStringLiteral("abc%1").arg(id);
    k.killTime = std::move(when);
    k.solarSystemID = 30000142;
    k.solarSystemName = QStringLiteral("Jita");
    k.regionName = QStringLiteral("The Forge");
    k.securityStatus = 0.9;
    k.victim.shipTypeID = 587;
    k.victim.shipTypeName = QStringLiteral("Rifter");
    k.victim.characterID = 9000000000000001;
    records::EVEKillmail::Attacker attacker;
    attacker.participant.shipTypeID = 17738;
    attacker.participant.shipTypeName = QStringLiteral("Machariel");
    attacker.damageDone = 1200;
    attacker.isFinalBlow = true;
    attacker.securityStatus = -10;
    k.attackers = {attacker};
    k.items = {{2488, QStringLiteral("Light Missile Launcher II"), 27, 1, 0, true}};
    k.totalDamage = 1200;
    k.isLoss = isLoss;
    k.estimatedValueISK = 1.25e7;
    return k;
}

// Converts to UTC so the result compares equal to times the store reads back; text that does not
// parse yields an invalid QDateTime.
QDateTime at(const char *iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toUTC();
}

} // namespace

using PersistentStoreHistory = StoreFixture;

// Character 7 ends with killmail 2 (5 March) first and killmail 1 (1 March) second, read newest
// first. The second save for 7 overwrites killmail 1's value and loss flag.
TEST_F(PersistentStoreHistory, KillmailsRoundTripNewestFirstAndASecondSaveReplacesTheRow)
{
    ASSERT_TRUE(store().saveKillmails({killmail(1, at("2025-03-01T10:00:00Z"), true),
                                       killmail(2, at("2025-03-05T10:00:00Z"), false)},
                                      7).result());
    auto again = killmail(1, at("2025-03-01T10:00:00Z"), false);
    again.estimatedValueISK = 99;
    ASSERT_TRUE(store().saveKillmails({again}, 7).result());
    // The same killmail under character 8 is its own row and leaves character 7's row as it was,
    // so there are three rows in total.
    ASSERT_TRUE(store().saveKillmails({killmail(1, at("2025-03-01T10:00:00Z"), true)}, 8).result());

    const auto mine = PersistentStore::decodeKillmails(store().killmailPayloads(7).value());
    ASSERT_EQ(mine.size(), 2u);
    EXPECT_EQ(mine[0].id, 2);
    EXPECT_EQ(mine[1].estimatedValueISK, 99);
    EXPECT_FALSE(mine[1].isLoss);
    EXPECT_EQ(mine[1].killTime, at("2025-03-01T10:00:00Z"));
    EXPECT_EQ(mine[1].victim.characterID, 9000000000000001) << "IDs keep all 64 bits";
    ASSERT_EQ(mine[1].attackers.size(), 1u);
    EXPECT_TRUE(mine[1].attackers[0].isFinalBlow);
    ASSERT_EQ(mine[1].items.size(), 1u);
    EXPECT_EQ(mine[1].items[0].flag, 27);
    EXPECT_EQ(count("SELECT COUNT(*) FROM killmails"), 3);
    EXPECT_EQ(count("SELECT is_loss FROM killmails WHERE killmail_id = 1 AND character_id = 8"), 1);
    // Checks that the kill_time column and the JSON payload both hold the same ISO 8601 UTC text.
    EXPECT_EQ(count("SELECT COUNT(*) FROM killmails WHERE kill_time = '2025-03-05T10:00:00Z' "
                    "AND CAST(payload AS TEXT) LIKE '%\"killTime\":\"2025-03-05T10:00:00Z\"%'"),
              1)
        << "payload dates are ISO 8601 text";
}

// A NaN security status cannot be encoded, so the batch reports false while killmail 1 is still
// written.
TEST_F(PersistentStoreHistory, SaveKillmailsReportsWhetherEveryKillmailWasStored)
{
    auto broken = killmail(2, at("2025-03-02T00:00:00Z"), false);
    broken.securityStatus = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(store().saveKillmails({killmail(1, at("2025-03-01T00:00:00Z"), false), broken}, 7).result())
        << "a killmail that cannot be encoded is not stored, so its stub must stay";
    EXPECT_EQ(count("SELECT killmail_id FROM killmails"), 1) << "the others still are";

    // A trigger that aborts every insert makes the save fail; once it is dropped, the same save
    // succeeds, so the earlier failure left the store usable.
    exec("CREATE TRIGGER refuse BEFORE INSERT ON killmails BEGIN SELECT RAISE(ABORT, 'no'); END;");
    EXPECT_FALSE(store().saveKillmails({killmail(3, at("2025-03-03T00:00:00Z"), false)}, 7).result());
    exec("DROP TRIGGER refuse;");
    EXPECT_TRUE(store().saveKillmails({killmail(3, at("2025-03-03T00:00:00Z"), false)}, 7).result());
}

TEST_F(PersistentStoreHistory, SavingAKillmailDropsItsStubAndOnlyThat)
{
    // Collects a character's stub IDs in the order killmailStubs returns them.
    const auto stubIDs = [this](qint64 characterID) {
        std::vector<qint64> ids;
        const auto stubs = store().killmailStubs(characterID).value();
        for (const auto &stub : stubs)
            ids.push_back(stub.killmailID);
        return ids;
    };
    ASSERT_TRUE(store()
                    .insertKillmailStubs({{1, QStringLiteral("h1"), false, std::nullopt},
                                          {2, QStringLiteral("h2"), false, std::nullopt},
                                          {3, QStringLiteral("h3"), false, std::nullopt}},
                                         7)
                    .result());
    // Stub 1 also exists for character 8, to show that removal is limited to the saving character.
    ASSERT_TRUE(store().insertKillmailStubs({{1, QStringLiteral("h1"), false, std::nullopt}}, 8).result());

    auto broken = killmail(2, at("2025-03-02T00:00:00Z"), false);
    broken.securityStatus = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(store().saveKillmails({killmail(1, at("2025-03-01T00:00:00Z"), false), broken}, 7).result());
    // Killmail 1 was stored, so only its stub for character 7 goes; stub 2's killmail failed to
    // encode and stub 3 was never saved.
    EXPECT_EQ(stubIDs(7), (std::vector<qint64>{3, 2})) << "the stored killmail's stub is gone, the others stay";
    EXPECT_EQ(stubIDs(8), std::vector<qint64>{1}) << "another character's stub of the same killmail stays";

    // A save that fails at COMMIT takes the stub removal back with it.
    exec("PRAGMA foreign_keys = ON;"
         "CREATE TABLE parent (id INTEGER PRIMARY KEY);"
         "CREATE TABLE child (parent_id INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED);"
         "CREATE TRIGGER orphan AFTER INSERT ON killmails BEGIN INSERT INTO child VALUES (42); END;");
    // The orphan trigger breaks the deferred foreign key, so the COMMIT fails: killmail 3 is
    // absent and its stub is still there.
    EXPECT_FALSE(store().saveKillmails({killmail(3, at("2025-03-03T00:00:00Z"), false)}, 7).result());
    EXPECT_EQ(stubIDs(7), (std::vector<qint64>{3, 2}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM killmails WHERE killmail_id = 3"), 0);
}

TEST_F(PersistentStoreHistory, UndecodableOrEmptyPayloadsAreSkipped)
{
    ASSERT_TRUE(store().saveKillmails({killmail(1, at("2025-03-01T00:00:00Z"), false)}, 7).result());
    // Plants an empty payload and one that is not JSON for character 7. killmailPayloads skips the
    // empty one, so back() (oldest) is killmail 1's good payload.
    exec("INSERT INTO killmails VALUES (2, 7, '2025-03-02T00:00:00Z', 0, x'');"
         "INSERT INTO killmails VALUES (3, 7, '2025-03-03T00:00:00Z', 0, CAST('{not json' AS BLOB));");
    const QByteArray good = store().killmailPayloads(7).value().back();
    QByteArray fractional = good;
    // Each copy changes one thing in the good payload: seconds with a fraction, a renamed
    // totalDamage key, or a renamed estimatedValueISK key.
    fractional.replace("2025-03-01T00:00:00Z", "2025-03-01T00:00:00.250Z");
    QByteArray withoutKey = good;
    withoutKey.replace("\"totalDamage\"", "\"otherKey\"");
    QByteArray noValue = good;
    noValue.replace("\"estimatedValueISK\"", "\"ignoredKey\"");

    EXPECT_EQ(store().killmailPayloads(7).value().size(), 2u) << "the empty payload is skipped";
    // Five payloads give two records. The one missing estimatedValueISK decodes with 0, one other
    // keeps 1.25e7, and the rest, including the bare array, are dropped.
    const auto decoded = PersistentStore::decodeKillmails({fractional, good, withoutKey, QByteArray("[]"), noValue});
    ASSERT_EQ(decoded.size(), 2u);
    EXPECT_EQ(decoded[0].estimatedValueISK, 1.25e7);
    EXPECT_EQ(decoded[1].estimatedValueISK, 0) << "a missing value reads as 0";
    EXPECT_TRUE(PersistentStore::decodeKillmails({}).empty());
}

// Stubs come back by killmail ID, highest first: 9, then 5.
TEST_F(PersistentStoreHistory, StubsAreInsertedOnceAndReadHighestFirst)
{
    ASSERT_TRUE(store().insertKillmailStubs({{5, QStringLiteral("h5"), true, std::nullopt},
                                             {9, QStringLiteral("h9"), false, 1.5e6}},
                                            7).result());
    // Inserting stub 5 again with a new hash, loss flag and value changes nothing, because an
    // existing stub is never updated.
    ASSERT_TRUE(store().insertKillmailStubs({{5, QStringLiteral("new"), false, 42.0}}, 7).result());
    const auto stubs = store().killmailStubs(7).value();
    ASSERT_EQ(stubs.size(), 2u);
    EXPECT_EQ(stubs[0].killmailID, 9);
    EXPECT_EQ(stubs[0].value, 1.5e6);
    EXPECT_EQ(stubs[1].hash, QStringLiteral("h5")) << "the stored stub is kept whole";
    EXPECT_TRUE(stubs[1].isLoss);
    EXPECT_EQ(stubs[1].value, std::nullopt);
}

// Rows are keyed by day, system and type. The second call replaces day 2025-03-01 type 1230's
// quantity 5 with 3 instead of adding to it.
TEST_F(PersistentStoreHistory, MiningQuantitiesAreReplacedAndReadNewestDayThenTypeID)
{
    ASSERT_TRUE(store().upsertMiningLedger({{QStringLiteral("2025-03-01"), 30000142, 1230, 5},
                                            {QStringLiteral("2025-03-02"), 30000142, 1228, 7},
                                            {QStringLiteral("2025-03-02"), 30000142, 1224, 1}},
                                           7).result());
    ASSERT_TRUE(store().upsertMiningLedger({{QStringLiteral("2025-03-01"), 30000142, 1230, 3}}, 7).result());
    using Row = PersistentStore::MiningRecord;
    // Read order is newest day first, then type ID ascending within a day: 1224 before 1228 on 2
    // March.
    EXPECT_EQ(store().miningLedger(7), (std::vector<Row>{{QStringLiteral("2025-03-02"), 30000142, 1224, 1},
                                                         {QStringLiteral("2025-03-02"), 30000142, 1228, 7},
                                                         {QStringLiteral("2025-03-01"), 30000142, 1230, 3}}));
}

TEST_F(PersistentStoreHistory, DailyGoalPayoutsCountTowardTheDayThatBeginsAt1100Utc)
{
    // Builds a journal entry with only id, date and ref type set; the ref type defaults to the
    // daily goal payout type.
    const auto payout = [](qint64 id, const char *when, const char *refType = "daily_goal_payouts") {
        records::EVEWalletJournalEntry e;
        e.id = id;
        e.date = at(when);
        e.refType = QString::fromLatin1(refType);
        return e;
    };
    // Worked cases: 10:59:59 on 2 March counts for 1 March, and 11:00:00 and 12:00 count for 2
    // March. 05:00 on 1 March counts for 28 February. 05:00 on 1 April is not in the March result
    // even though it falls before that day's 11:00. Entry 6 has another ref type and is not
    // counted.
    ASSERT_TRUE(store().insertWalletJournal({payout(1, "2025-03-02T10:59:59Z"), payout(2, "2025-03-02T11:00:00Z"),
                                             payout(3, "2025-03-01T05:00:00Z"), payout(4, "2025-04-01T05:00:00Z"),
                                             payout(5, "2025-03-02T12:00:00Z"),
                                             payout(6, "2025-03-02T12:00:00Z", "bounty_prizes")},
                                            7).result());
    // A payout for character 8 must not appear in character 7's counts.
    ASSERT_TRUE(store().insertWalletJournal({payout(7, "2025-03-02T12:00:00Z")}, 8).result());
    const QHash<QString, qint64> expected{{QStringLiteral("2025-03-01"), 1},
                                          {QStringLiteral("2025-03-02"), 2},
                                          {QStringLiteral("2025-02-28"), 1}};
    EXPECT_EQ(store().dailyGoalPayoutCounts(7, 2025, 3), expected);
    // A month with no payouts gives an empty hash.
    EXPECT_TRUE(store().dailyGoalPayoutCounts(7, 2025, 5).isEmpty());
}

TEST_F(PersistentStoreHistory, WealthRowsAreOnePerOwnerAndDayOldestFirst)
{
    // Rows are keyed by owner and day; field order is owner ID, name, corp flag, date, then two
    // amounts.
    ASSERT_TRUE(store().upsertWealthRecord({{1, QStringLiteral("Pilot"), false, QStringLiteral("2025-01-02"), 10, 20},
                                            {2, QStringLiteral("Corp"), true, QStringLiteral("2024-12-31"), 5, 6},
                                            {1, QStringLiteral("Pilot"), false, QStringLiteral("2025-01-01"), 1, 2}}).result());
    // Replacing owner 1's row for 2 January also replaces its name and corp flag, not only the
    // amounts.
    ASSERT_TRUE(store().upsertWealthRecord({{1, QStringLiteral("Renamed"), true, QStringLiteral("2025-01-02"), 11, 21}}).result());

    // The lower date bound is inclusive, so 2024-12-31 is left out and 2025-01-01 is kept, oldest
    // first.
    const auto since = store().wealthHistory(QStringLiteral("2025-01-01"));
    EXPECT_EQ(since, (std::vector<WealthRecord>{{1, QStringLiteral("Pilot"), false, QStringLiteral("2025-01-01"), 1, 2},
                                                {1, QStringLiteral("Renamed"), true, QStringLiteral("2025-01-02"), 11,
                                                 21}}));
    const auto all = store().wealthHistory();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all.front().date, QStringLiteral("2024-12-31"));
    EXPECT_TRUE(all.front().isCorp);
}

// A ticker written straight into the cache must survive a name update that carries no ticker.
TEST_F(PersistentStoreHistory, EntityNamesKeepAStoredTicker)
{
    exec("INSERT OR REPLACE INTO entity_cache (entity_id, name, ticker) VALUES (98000001, 'Old Corp', 'OLD')");
    // Entity 98000001 gets its new name but keeps ticker OLD; the new entity 90000001 has no
    // ticker.
    ASSERT_TRUE(store().upsertEntityNames({{98000001, QStringLiteral("New Corp")}, {90000001, QStringLiteral("Pilot")}}).result());
    const auto cache = store().loadEntityCache();
    ASSERT_EQ(cache.size(), 2);
    EXPECT_EQ(cache.value(98000001), (PersistentStore::EntityName{QStringLiteral("New Corp"), QStringLiteral("OLD")}));
    EXPECT_EQ(cache.value(90000001), (PersistentStore::EntityName{QStringLiteral("Pilot"), std::nullopt}));
}

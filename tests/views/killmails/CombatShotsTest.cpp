// Pictures of the combat and orders tabs and the killmail sheet for review, written
// only on request:
//   QUILLMERE_SHOTS_DIR=<folder> test_views --gtest_also_run_disabled_tests --gtest_filter='CombatShots.*'
#include <QDir>
#include <QListView>

#include <gtest/gtest.h>

#include "sync/SyncFixture.h"
#include "views/kit/FilterControls.h"
#include "views/kit/Icons.h"
#include "views/killmails/KillmailRows.h"
#include "views/killmails/CombatView.h"
#include "views/killmails/KillmailDetailView.h"
#include "views/orders/MarketOrdersView.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace combat_shots_test {

// The key of every per-character map set below: the fixture's own character.
constexpr qint64 Me = synctest::CharacterID;

namespace {

// A null name leaves the character ID and name unset, as for a pilot with no character. Otherwise
// the ID comes from hashing the name, so within a run one name always gives one ID.
records::EVEKillmail::Participant pilot(const char *name, const char *corp, const char *ticker, qint64 ship,
                                        const char *shipName)
{
    records::EVEKillmail::Participant p;
    if (name) {
        p.characterID = qHash(QByteArray(name));
        p.characterName = QString::fromUtf8(name);
    }
    p.corporationName = QString::fromUtf8(corp);
    p.corporationTicker = QString::fromUtf8(ticker);
    p.shipTypeID = ship;
    p.shipTypeName = QString::fromUtf8(shipName);
    return p;
}

records::EVEKillmail kill(qint64 id, bool loss, const char *victim, const char *ship, const char *system,
                          double security, qint64 minutesAgo)
{
    records::EVEKillmail k;
    k.id = id;
    // The hash is the ID in hex, left-padded with zeros to 40 characters. For example, 130 becomes
    // 38 zeros followed by 82.
    k.hash = QString::number(id, 16).rightJustified(40, QLatin1Char('0'));
    k.isLoss = loss;
    k.killTime = QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC).addSecs(-60 * minutesAgo);
    k.solarSystemName = QString::fromUtf8(system);
    k.regionName = QStringLiteral("The Forge");
    k.securityStatus = security;
    k.victim = pilot(victim, "Blue Corp", "BLUE", 587, ship);
    k.victim.allianceName = QStringLiteral("Big Alliance");
    k.victim.allianceTicker = QStringLiteral("BIG");
    // The three attackers' damage adds up to this total: 1234 + 3766 + 0 = 5000. The sheet
    // therefore shows about 25%, 75% and 0%.
    k.totalDamage = 5000;
    k.estimatedValueISK = 18'450'000;
    records::EVEKillmail::Attacker a;
    a.participant = pilot("Aria Solenne", "Halcyon Drift", "HDI", 17715, "Gila");
    a.damageDone = 1234;
    // One attacker lands the final blow while another does the most damage, so both badges appear
    // in the picture.
    a.isFinalBlow = true;
    records::EVEKillmail::Attacker b;
    b.participant = pilot("Borin Vale", "Halcyon Drift", "HDI", 11993, "Cerberus");
    b.participant.allianceName = QStringLiteral("Quiet Meridian");
    b.participant.allianceTicker = QStringLiteral("QMC");
    b.damageDone = 3766;
    records::EVEKillmail::Attacker c;
    // With no name, this attacker has no character.
    c.participant = pilot(nullptr, "Serpentis", "SERP", 2006, "Serpentis Drone");
    c.damageDone = 0;
    k.attackers = {a, b, c};
    const auto item = [](qint64 type, const char *name, qint64 flag, qint64 dropped, qint64 destroyed) {
        records::EVEKillmail::Item i;
        i.typeID = type;
        i.typeName = QString::fromUtf8(name);
        i.flag = flag;
        i.quantityDropped = dropped;
        i.quantityDestroyed = destroyed;
        return i;
    };
    // The items spread over several slot flags, repeat one type at two flags, and mix dropped and
    // destroyed quantities in one stack of 400 and 800.
    k.items = {item(2873, "125mm Gatling AutoCannon II", 27, 1, 0), item(2873, "125mm Gatling AutoCannon II", 28, 0, 1),
               item(5973, "5MN Y-T8 Compact Microwarpdrive", 19, 0, 1), item(2048, "Damage Control II", 11, 1, 0),
               item(31788, "Small Projectile Burst Aerator I", 92, 0, 1), item(21894, "EMP S", 5, 400, 800),
               item(2454, "Hobgoblin II", 87, 2, 0)};
    return k;
}

records::EVEMarketOrder order(qint64 id, const char *type, bool buy, const char *state, qint64 remain, qint64 total,
                              double price, qint64 days)
{
    records::EVEMarketOrder o;
    o.id = id;
    o.typeName = QString::fromUtf8(type);
    o.isBuyOrder = buy;
    o.state = QString::fromUtf8(state);
    o.locationName = QStringLiteral("Jita IV - Moon 4 - Caldari Navy Assembly Plant");
    o.regionName = QStringLiteral("The Forge");
    o.volumeRemain = remain;
    o.volumeTotal = total;
    o.price = price;
    // Each order is issued the given number of days before one fixed moment and runs for 90 days.
    o.issued = QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC).addDays(-days);
    o.duration = 90;
    return o;
}

// The lists lay out their rows on a later turn of the event loop.
void settle()
{
    // Up to 50 rounds of at most 10 ms each, so queued layout work has run before a grab.
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

using CombatShots = synctest::StartedSyncTest;

} // namespace

// The DISABLED_ prefix keeps gtest from running this unless disabled tests are asked for. Without
// a folder it skips.
TEST_F(CombatShots, DISABLED_Save)
{
    const QString folder = qEnvironmentVariable("QUILLMERE_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "QUILLMERE_SHOTS_DIR not set";
    QDir().mkpath(folder);
    views::icons::installTheme();
    state->isDemoMode.set(true); // the tabs load nothing
    // Four rows with ages from minutes to just over a day (86400 / 60 + 1 = 1441 minutes). One of
    // them is a loss, and one has no victim pilot.
    state->killmails.set({{Me,
                           {kill(130, false, "Kai Moreno", "Rifter", "Jita", 0.946, 12),
                            kill(128, true, "Me", "Vexor Navy Issue", "Tama", 0.3, 190),
                            kill(125, false, nullptr, "Astrahus", "Amamake", 0.46, 3000),
                            kill(120, false, "Ida Strand", "Catalyst", "Rancer", 0.07, 86400 / 60 + 1)}}});
    // Two stubs, one with a value and one loss without, interleave with the full IDs.
    state->killmailStubs.set({{Me, {records::EVEKillmailStub{127, QStringLiteral("ab"), false, 1.5e6},
                                    records::EVEKillmailStub{99, QStringLiteral("cd"), true, std::nullopt}}}});
    // With 3 of 10 resolved, the resolving banner shows in the picture.
    state->historicalPromotionProgress.set({{Me, app::PromotionProgress{3, 10}}});

    views::killmails::CombatView combat(*state);
    combat.setCharacter(me);
    combat.resize(900, 560);
    combat.show();
    // Index 0 must be a filter that keeps losses, because the wait needs all six rows: four full
    // and two stubs. The signal is emitted by hand so that the view applies the selection.
    combat.typeControl()->setSelected(0);
    emit combat.typeControl()->selectedChanged(0);
    synctest::waitUntil([&] { return combat.model()->rowCount() == 6; });
    settle();
    EXPECT_TRUE(combat.grab().save(QDir(folder).filePath(QStringLiteral("combat-list.png"))));

    // The sheet shows the first stored killmail. Exporting its link puts the copied confirmation
    // into the picture and also writes to the system clipboard.
    views::killmails::KillmailDetailView sheet(*state, state->killmails.get().value(Me).at(0));
    sheet.resize(900, 640);
    sheet.show();
    sheet.exportKillLink();
    QCoreApplication::processEvents();
    EXPECT_TRUE(sheet.grab().save(QDir(folder).filePath(QStringLiteral("killmail-sheet.png"))));

    state->marketOrders.set({{Me,
                              {order(1, "Tritanium", false, "active", 1'200'000, 2'000'000, 4.12, 3),
                               order(2, "Hobgoblin II", true, "active", 1, 40, 98'500.5, 10),
                               order(3, "Large Skill Injector", false, "expired", 5, 5, 1'015'000'000, 120),
                               order(4, "Nanite Repair Paste", true, "cancelled", 0, 500, 11'200, 20)}}});
    views::orders::MarketOrdersView orders(*state);
    orders.setCharacter(me);
    orders.resize(900, 420);
    orders.show();
    // The orders view settles on Active by itself. Switching to All brings the expired and
    // cancelled orders into the picture.
    synctest::waitUntil([&] { return orders.stateFilter() == QStringLiteral("Active"); });
    orders.setStateFilter(QStringLiteral("All"));
    settle();
    EXPECT_TRUE(orders.grab().save(QDir(folder).filePath(QStringLiteral("orders.png"))));
}

} // namespace combat_shots_test

// Pictures of the screens whose amounts, balances and ore names must stay readable
// (orders, wallets and the mining charts of a character, of Global Stats and of a
// corporation; Global Stats' training table and wealth tracker; a corporation's tab
// strip), at 1400x900, 1000x700 and the window's minimum, with twenty characters and
// 6, 12 and 30 ores, written only on request:
//   QUILLMERE_SHOTS_DIR=<folder> test_views --gtest_also_run_disabled_tests --gtest_filter='ReadableScreensShots.*'
#include <QDir>
#include <QSettings>
#include <QTabWidget>

#include <gtest/gtest.h>

#include "app/AppState.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/MemoryKeychain.h"
#include "support/InertStartupServices.h"
#include "views/corporation/CorpDetailView.h"
#include "views/global/GlobalMiningTab.h"
#include "views/global/GlobalStatsView.h"
#include "views/kit/Icons.h"
#include "views/mining/MiningLedgerView.h"
#include "views/shell/CharacterDetailView.h"
#include "views/shell/ContentView.h"
#include "views/ShotSupport.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace readable_screens_shots_test {

namespace {

// The fixed time feeds the manual clock and every date built below, so repeated runs draw the same
// dates and durations.
const QDateTime Now(QDate(2026, 5, 14), QTime(12, 0), Qt::UTC);

// These 30 names cover the largest run of 30 ores. ledger(ores) reads OreNames[0] to OreNames[ores
// - 1].
const char *const OreNames[] = {
    "Veldspar", "Concentrated Veldspar", "Dense Veldspar", "Scordite", "Condensed Scordite", "Massive Scordite",
    "Pyroxeres", "Solid Pyroxeres", "Viscous Pyroxeres", "Plagioclase", "Azure Plagioclase", "Rich Plagioclase",
    "Omber", "Silvery Omber", "Golden Omber", "Kernite", "Luminous Kernite", "Fiery Kernite", "Jaspet",
    "Pure Jaspet", "Pristine Jaspet", "Hemorphite", "Vivid Hemorphite", "Radiant Hemorphite", "Hedbergite",
    "Vitric Hedbergite", "Glazed Hedbergite", "Gneiss", "Iridescent Gneiss", "Prismatic Gneiss"};

// The type ID is 34 plus the order ID, and every third order is a blueprint. The issue date is id
// days before Now, with 640 of 1000 units left. The price is 442052353.65 / id, so order 2 costs
// 221026176.825. The id must not be zero.
records::EVEMarketOrder order(qint64 id, bool buy)
{
    records::EVEMarketOrder o;
    o.id = id;
    o.state = QStringLiteral("active");
    o.isBuyOrder = buy;
    o.typeID = 34 + id;
    o.typeName = id % 3 == 0 ? QStringLiteral("Capital Armor Repairer II Blueprint") : QStringLiteral("Tritanium");
    o.locationName = QStringLiteral("Jita IV - Moon 4 - Caldari Navy Assembly Plant");
    o.regionName = QStringLiteral("The Forge");
    o.issued = Now.addDays(-id);
    o.duration = 90;
    o.volumeTotal = 1000;
    o.volumeRemain = 640;
    o.price = 442052353.65 / static_cast<double>(id);
    return o;
}

// There is one entry per ore, with dates cycling over the last five days. Quantities fall with the
// index: with 6 ores, ore 0 gets 12000 * 6 + 500 = 72500 and ore 5 gets 12500.
std::vector<records::EVEMiningEntry> ledger(int ores)
{
    std::vector<records::EVEMiningEntry> entries;
    for (int i = 0; i < ores; ++i) {
        records::EVEMiningEntry e;
        e.date = QDateTime(Now.date().addDays(-(i % 5)), QTime(0, 0), Qt::UTC);
        e.solarSystemID = 30000142;
        e.solarSystemName = QStringLiteral("Jita");
        e.typeID = 1230 + i;
        e.typeName = QString::fromLatin1(OreNames[i]);
        e.quantity = 12000 * (ores - i) + 500;
        e.volumePerUnit = 0.1;
        entries.push_back(e);
    }
    return entries;
}

// Tab text must match exactly. When no tab matches, the current tab stays as it was; with
// duplicate titles, the last one wins.
void selectTab(QTabWidget *tabs, const char *label)
{
    for (int tab = 0; tab < tabs->count(); ++tab) {
        if (tabs->tabText(tab) == QLatin1String(label))
            tabs->setCurrentIndex(tab);
    }
}

} // namespace

TEST(ReadableScreensShots, DISABLED_Save)
{
    const QString folder = qEnvironmentVariable("QUILLMERE_SHOTS_DIR");
    ASSERT_FALSE(folder.isEmpty());
    QDir().mkpath(folder);
    // The default locale is fixed, so the digit grouping and dates in the pictures do not depend
    // on the machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QSettings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere")).clear();
    QDir(platform::appDataDir()).removeRecursively();
    views::icons::installTheme();

    app::AppEnvironment environment;
    environment.clock = std::make_shared<platform::ManualClock>(Now);
    environment.keychain = std::make_unique<platform::MemoryKeychain>();
    environment.openUrl = [](const QUrl &) { return false; };
    environment.keychainService = QStringLiteral("test.quillmere.readable");
    app::AppState state(std::move(environment));
    state.isDemoMode.set(true); // loads return at once

    std::vector<records::EVECharacter> characters;
    QHash<qint64, records::EVECharacterInfo> infos;
    QHash<qint64, std::vector<records::EVEMarketOrder>> orders;
    QHash<qint64, std::vector<records::EVESkillQueueItem>> queues;
    QHash<qint64, records::EVESkillsData> skills;
    std::vector<records::WealthPoint> history;
    for (int i = 0; i < 20; ++i) {
        records::EVECharacter c;
        c.id = 2112000001 + i;
        // Every fourth pilot (i = 0, 4, 8, ...) gets the long name.
        c.name = i % 4 == 0 ? QStringLiteral("Pilot %1 Northwind Salvage Solenne").arg(i + 1)
                            : QStringLiteral("Pilot %1 Solenne").arg(i + 1);
        characters.push_back(c);
        records::EVESkillQueueItem item;
        item.skillName = i % 3 == 0 ? QStringLiteral("Large Hybrid Turret Specialization") : QStringLiteral("Gunnery");
        item.finishedLevel = 4;
        item.startDate = Now.addSecs(-3600);
        // 86400 + 13 * 3600 + 22 * 60 + 30 is 134550 seconds, or 1 day 13:22:30. Each later pilot
        // finishes 2 hours later.
        item.finishDate = Now.addSecs(86400 + 13 * 3600 + 22 * 60 + 30 + 7200 * i);
        // A queue has 1 + i % 12 copies of the item: i = 0 gives 1, i = 11 gives 12 and i = 12
        // gives 1 again.
        queues.insert(c.id, std::vector<records::EVESkillQueueItem>(static_cast<std::size_t>(1 + i % 12), item));
        records::EVESkillsData sp;
        sp.totalSP = 148123456 - 3000000 * i;
        sp.unallocatedSP = i % 2 == 0 ? 1250000 : 0;
        skills.insert(c.id, sp);
        for (int day = 0; day < 30; ++day)
            history.push_back({c.id, c.name, false, QDateTime(Now.date().addDays(-day), QTime(0, 0), Qt::UTC),
                               1e9 * (i + 1) + 2e7 * day, 3e9 * (i + 1) - 3e7 * day});
        records::EVECharacterInfo info;
        // The first pilot's balance is kept smaller than the others', so both sizes of amount
        // appear.
        info.walletBalance = i == 0 ? 1204300000.0 : 6172839506.17;
        infos.insert(c.id, info);
        std::vector<records::EVEMarketOrder> list;
        // The first pilot gets 40 orders and the rest 3 each. IDs are n + 100 * i, so they never
        // collide across pilots; orders with an even n are buy orders.
        for (qint64 n = 1; n <= (i == 0 ? 40 : 3); ++n)
            list.push_back(order(n + 100 * i, n % 2 == 0));
        orders.insert(c.id, list);
    }
    state.characters.set(characters);
    state.charInfo.set(infos);
    state.marketOrders.set(orders);
    state.skillQueue.set(queues);
    state.skillsData.set(skills);
    state.demoWealthHistory.set(history);
    records::EVECorporation corporation;
    corporation.id = 98000001;
    corporation.name = QStringLiteral("Deep Core Mining Inc.");
    corporation.ticker = QStringLiteral("DCMI");
    // The first pilot directs the corporation, which has one wallet division. Its 30 orders have
    // IDs 5001 to 5030, and odd n marks the buy orders.
    corporation.directorCharacterID = characters.front().id;
    corporation.roles.roles = {QStringLiteral("Director")};
    state.corporations.set({corporation});
    state.corpWalletDivisions.set({{corporation.id, {{1, QStringLiteral("Master Wallet"), 14800000000.0}}}});
    std::vector<records::EVEMarketOrder> corpOrders;
    for (qint64 n = 1; n <= 30; ++n)
        corpOrders.push_back(order(5000 + n, n % 2 == 1));
    state.corpMarketOrders.set({{corporation.id, corpOrders}});

    views::ContentView view(state, nullptr, std::make_unique<testsupport::InertStartupServices>());
    view.show();
    // view.minimumSize() is read after show(), as the third size.
    const QSize sizes[] = {{1400, 900}, {1000, 700}, view.minimumSize()};
    // Each screen is grabbed at all three sizes, so a name of "character-orders" yields files such
    // as "character-orders-1400x900.png".
    const auto save = [&](const QString &name) {
        for (const QSize &size : sizes) {
            view.resize(size);
            shots::save(view, QStringLiteral("%1-%2x%3.png").arg(name).arg(size.width()).arg(size.height()).toLatin1().constData());
        }
    };

    view.setSelection(views::SidebarSelection::character(characters.front()));
    // This pointer is kept and used again in the mining loop below, after other selections.
    QTabWidget *characterTabs = view.characterDetail()->tabs();
    selectTab(characterTabs, "Orders");
    save(QStringLiteral("character-orders"));
    selectTab(characterTabs, "Wallet");
    save(QStringLiteral("character-wallet"));

    view.setSelection(views::SidebarSelection::globalStats());
    auto *global = view.findChild<global::GlobalStatsView *>();
    selectTab(global->tabs(), "Orders");
    save(QStringLiteral("global-orders"));
    selectTab(global->tabs(), "Wallet");
    save(QStringLiteral("global-wallet"));
    selectTab(global->tabs(), "Training");
    save(QStringLiteral("global-training"));
    selectTab(global->tabs(), "Tracker");
    save(QStringLiteral("global-tracker"));

    view.setSelection(views::SidebarSelection::corporation(corporation));
    selectTab(view.corporationDetail()->tabs(), "Wallet");
    save(QStringLiteral("corporation-wallet"));
    selectTab(view.corporationDetail()->tabs(), "Orders");
    save(QStringLiteral("corporation-orders"));
    // The tab strip where its titles do not fit: a larger font or a wider sidebar
    // leaves the page this narrow.
    views::CorpDetailView narrow(state);
    // The corporation page is built on its own at 400 x 420 and hidden once grabbed, so it stays
    // out of the later pictures.
    narrow.setCorporation(corporation);
    narrow.resize(400, 420);
    narrow.show();
    shots::save(narrow, "corporation-strip-400x420.png");
    narrow.hide();

    // For each ore count, every pilot gets the same ledger, and both mining screens are grabbed
    // again.
    for (const int ores : {6, 12, 30}) {
        QHash<qint64, std::vector<records::EVEMiningEntry>> ledgers;
        for (const records::EVECharacter &c : characters)
            ledgers.insert(c.id, ledger(ores));
        state.miningLedger.set(ledgers);
        view.setSelection(views::SidebarSelection::character(characters.front()));
        selectTab(characterTabs, "Mining");
        // When the mining view is not found, the picture is still saved, just without the summary
        // turned on.
        if (auto *mining = view.findChild<views::MiningLedgerView *>())
            mining->setShowSummary(true);
        save(QStringLiteral("character-mining-%1-ores").arg(ores));
        view.setSelection(views::SidebarSelection::globalStats());
        selectTab(global->tabs(), "Mining");
        if (auto *mining = view.findChild<global::GlobalMiningTab *>())
            mining->setShowSummary(true);
        save(QStringLiteral("global-mining-%1-ores").arg(ores));
    }
    // The test asserts nothing after its setup, so it is marked as passed outright.
    SUCCEED();
}

} // namespace readable_screens_shots_test

// Pictures of the wallet, assets and contracts screens and the contract sheet, written
// only on request:
//   QUILLMERE_SHOTS_DIR=<folder> test_views --gtest_also_run_disabled_tests --gtest_filter='*DataScreenShots*'
#include <QApplication>
#include <QListView>
#include <QSplitter>
#include <QStyle>
#include <QStyleFactory>
#include <QTabWidget>
#include <QToolButton>

#include <memory>

#include "views/assets/AssetsView.h"
#include "views/contracts/ContractDetailSheet.h"
#include "views/contracts/ContractsView.h"
#include "views/kit/Icons.h"
#include "views/kit/SegmentColours.h"
#include "views/shell/CharacterDetailView.h"
#include "views/wallet/DataScreenFixture.h"
#include "views/wallet/WalletView.h"

using screentest::DataScreenTest;

namespace {

// Fills every store the wallet, assets and contracts screens read for one character, so each
// picture has rows of every kind. All dates come from the fixture's fixed Now, so the pictures
// match from run to run.
void fill(app::AppState &state, const records::EVECharacter &pilot)
{
    const QDateTime now = screentest::Now;
    records::EVECharacterInfo info;
    info.walletBalance = 1'234'567'890.12;
    state.charInfo.set({{pilot.id, info}});
    std::vector<records::EVEWalletJournalEntry> journal;
    // Cycled by i % 5, so each of the five types shows up in the journal.
    const char *types[] = {"bounty_prizes", "player_donation", "market_transaction", "daily_goal_payouts", "brokers_fee"};
    for (int i = 0; i < 24; ++i) {
        records::EVEWalletJournalEntry e;
        // Ids count down from 500 while dates step back 90 minutes (5400 s) each, so the newest
        // entry has the highest id.
        e.id = 500 - i;
        e.refType = QString::fromLatin1(types[i % 5]);
        // Entries with i % 3 == 1 are negative, and the size grows with the square of i + 1: i = 0
        // gives +12,345.67, i = 1 gives -49,382.68, i = 23 about +7.1 million. Both tones and a
        // wide range of lengths get drawn.
        e.amount = (i % 3 == 1 ? -1 : 1) * 12345.67 * (i + 1) * (i + 1);
        e.date = now.addSecs(-5400 * i);
        // Entries 1, 6, 11, 16 and 21 carry a reason holding markup, to show how it is drawn; the
        // rest carry only a description.
        if (i % 5 == 1)
            e.reason = QStringLiteral("for the <b>fuel</b>");
        else
            e.description = QStringLiteral("Aria Solenne got bounty prizes for killing pirates");
        journal.push_back(e);
    }
    state.walletJournal.set({{pilot.id, journal}});
    // Marked as having more, so the journal list ends with its load-more row.
    state.walletJournalHasMore.set({{pilot.id, true}});
    std::vector<records::EVEWalletTransaction> transactions;
    for (int i = 0; i < 12; ++i) {
        records::EVEWalletTransaction t;
        t.id = 900 - i;
        // Odd rows are 125,000 Tritanium at 4.12 each, even rows two injectors at 890 million,
        // giving small and large totals; every third row (i % 3 == 0) is a buy.
        t.typeName = i % 2 ? QStringLiteral("Tritanium") : QStringLiteral("Large Skill Injector");
        t.quantity = i % 2 ? 125000 : 2;
        t.unitPrice = i % 2 ? 4.12 : 890'000'000;
        t.isBuy = i % 3 == 0;
        t.date = now.addSecs(-7200 * i);
        transactions.push_back(t);
    }
    state.walletTransactions.set({{pilot.id, transactions}});

    // Builds one asset; a quantity of 1 makes it a singleton, so single items and stacks both
    // appear.
    const auto asset = [](qint64 id, qint64 type, const char *name, const char *where, const char *region,
                          std::optional<qint64> parent, const char *flag, qint64 quantity) {
        records::EVEAsset a;
        a.id = id;
        a.typeID = type;
        a.typeName = QString::fromLatin1(name);
        a.locationName = QString::fromLatin1(where);
        a.regionName = QString::fromLatin1(region);
        a.parentItemID = parent;
        a.locationFlag = QString::fromLatin1(flag);
        a.quantity = quantity;
        a.isSingleton = quantity == 1;
        return a;
    };
    const char *jita = "Jita IV - Moon 4 - Caldari Navy Assembly Plant";
    const char *amarr = "Amarr VIII (Oris) - Emperor Family Academy";
    // Id 1 is a Raven in a Jita hangar holding fitted modules (2 to 4) and a container (5) in its
    // cargo. The container holds minerals (6, 7), 8 is loose Tritanium, and 9 and 10 stand in
    // Amarr: a tree three levels deep over two stations.
    std::vector<records::EVEAsset> assets{
        asset(1, 638, "Raven", jita, "The Forge", std::nullopt, "Hangar", 1),
        asset(2, 3001, "Cruise Missile Launcher II", jita, "The Forge", 1, "HiSlot0", 1),
        asset(3, 3002, "Large Shield Extender II", jita, "The Forge", 1, "MedSlot0", 1),
        asset(4, 3003, "Ballistic Control System II", jita, "The Forge", 1, "LoSlot0", 1),
        asset(5, 3465, "Large Secure Container", jita, "The Forge", 1, "Cargo", 1),
        asset(6, 34, "Tritanium", jita, "The Forge", 5, "Unlocked", 250000),
        asset(7, 35, "Pyerite", jita, "The Forge", 5, "Unlocked", 90000),
        asset(8, 34, "Tritanium", jita, "The Forge", std::nullopt, "Hangar", 1500000),
        asset(9, 23757, "Archon", amarr, "Domain", std::nullopt, "Hangar", 1),
        asset(10, 23758, "Archon Blueprint", amarr, "Domain", std::nullopt, "Hangar", 1),
    };
    // Index 4 is the container (id 5) and index 9 the blueprint (id 10).
    assets[4].customName = QStringLiteral("Ore Stash");
    assets[9].isBlueprintCopy = true;
    state.assets.set({{pilot.id, assets}});
    // Prices keyed by type id; types 3002, 3003 and 3465 get none, so rows without a value show as
    // well.
    state.assetMarketPrices.set({{638, 250e6}, {34, 4.1}, {35, 9.0}, {23757, 1.4e9}, {23758, 1.6e9}, {3001, 2.1e6}});

    // Every contract has issuer id 42, the same two stations and an expiry 36 hours after Now. The
    // issue date goes back id days, so contract 11 is the newest.
    const auto contract = [now](qint64 id, const char *type, const char *status, const char *title, const char *issuer,
                                const char *assignee, double price, double reward, double volume) {
        records::EVEContract c;
        c.id = id;
        c.type = QString::fromLatin1(type);
        c.status = QString::fromLatin1(status);
        c.title = QString::fromLatin1(title);
        c.issuerName = QString::fromLatin1(issuer);
        c.issuerID = 42;
        c.assigneeName = QString::fromLatin1(assignee);
        c.price = price;
        c.reward = reward;
        c.volume = volume;
        c.availability = QStringLiteral("public");
        c.startLocationName = QStringLiteral("Jita IV - Moon 4 - Caldari Navy Assembly Plant");
        c.endLocationName = QStringLiteral("Amarr VIII (Oris) - Emperor Family Academy");
        c.dateIssued = now.addDays(-id);
        c.dateExpired = now.addSecs(36 * 3600);
        return c;
    };
    // One contract of each type and status; 13's title holds markup, and 11, 14 and 15 name the
    // pilot as issuer.
    state.contracts.set({{pilot.id,
                          {contract(11, "item_exchange", "outstanding", "Raven fit + ammo", "Aria Solenne", "", 320e6, 0, 486000),
                           contract(12, "courier", "in_progress", "", "Borin Vale", "Red Frog Freight", 0, 25e6, 62500),
                           contract(13, "auction", "finished", "<b>x</b> rare BPC", "Kara Ostrom", "", 45e6, 0, 10),
                           contract(14, "loan", "cancelled", "Loan", "Aria Solenne", "Borin Vale", 1e9, 0, 0),
                           contract(15, "item_exchange", "expired", "Minerals", "Aria Solenne", "", 12.5e6, 0, 2500)}}});
    records::EVEContractItem raven;
    raven.recordID = 1;
    raven.typeID = 638;
    raven.typeName = QStringLiteral("Raven");
    raven.groupName = QStringLiteral("Battleship");
    raven.quantity = 1;
    raven.isIncluded = true;
    // The missiles and the copy start from the Raven, so they share its type id 638 and its
    // inclusion unless changed.
    records::EVEContractItem missiles = raven;
    missiles.recordID = 2;
    missiles.typeName = QStringLiteral("Scourge Cruise Missile");
    missiles.groupName = QStringLiteral("Cruise Missile");
    missiles.quantity = 12000;
    records::EVEContractItem bpc = raven;
    bpc.recordID = 3;
    bpc.typeName = QStringLiteral("Raven Blueprint");
    bpc.groupName = QStringLiteral("Battleship Blueprint");
    bpc.isBlueprintCopy = true;
    // Not included, so the sheet shows an item asked for beside the items given.
    bpc.isIncluded = false;
    // Items keyed by contract id: 11 holds all three, the auction (13) only the copy.
    state.contractItems.set({{11, {raven, missiles, bpc}}, {13, {bpc}}});
    records::EVEContractBid bid;
    bid.bidID = 1;
    bid.bidderName = QStringLiteral("Borin Vale");
    bid.amount = 47.5e6;
    bid.dateBid = now.addSecs(-3600);
    // The second bid keeps the first one's date.
    records::EVEContractBid second = bid;
    second.bidID = 2;
    second.bidderName = QStringLiteral("Kara Ostrom");
    second.amount = 46e6;
    // Two bids on the auction, the higher one stored first.
    state.contractBids.set({{13, {bid, second}}});
}

} // namespace

// Runs only when disabled tests are asked for, and skips unless a folder is named.
TEST_F(DataScreenTest, DISABLED_DataScreenShots)
{
    const QString folder = qEnvironmentVariable("QUILLMERE_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "QUILLMERE_SHOTS_DIR not set";
    QDir().mkpath(folder);
    // Installed before any screen is made, so every screen draws with the theme's icons.
    views::icons::installTheme();
    fill(*state, pilot);

    views::WalletView wallet(*state);
    wallet.setCharacter(pilot);
    wallet.resize(1000, 760);
    wallet.show();
    // settle only turns the event loop five times; unlike finishShowing it does not wait for work
    // on other threads.
    settle();
    wallet.grab().save(folder + QStringLiteral("/wallet-journal.png"));
    // Switched through the tab's own button, as a user would.
    wallet.tabButton(views::WalletTab::Transactions)->click();
    settle();
    wallet.grab().save(folder + QStringLiteral("/wallet-transactions.png"));

    views::AssetsView assets(*state);
    assets.setCharacter(pilot);
    assets.resize(1000, 760);
    assets.show();
    settle();
    // Opens the Raven (1), then the container inside it (5), so its minerals show.
    assets.toggleExpanded(1);
    assets.toggleExpanded(5);
    settle();
    assets.grab().save(folder + QStringLiteral("/assets-tree.png"));
    // The same view narrower, to picture how its columns give way.
    assets.resize(760, 600);
    settle();
    assets.grab().save(folder + QStringLiteral("/assets-narrow.png"));

    views::ContractsView contracts(*state);
    contracts.setCharacter(pilot);
    contracts.resize(1000, 600);
    contracts.show();
    settle();
    contracts.grab().save(folder + QStringLiteral("/contracts.png"));

    // A copy of the pilot carrying id 42, the issuer id of every contract.
    records::EVECharacter issuer = pilot;
    issuer.id = 42;
    const auto &list = state->contracts.get().value(pilot.id);
    // Indices into the stored list: 0 is contract 11 (item exchange), 2 is 13 (auction), 1 is 12
    // (courier).
    for (const auto &[index, name] : {std::pair{0, "sheet-item-exchange"}, std::pair{2, "sheet-auction"},
                                      std::pair{1, "sheet-courier"}}) {
        // Only the item exchange is opened as its issuer (id 42), the other two as the pilot; the
        // loaders are the pilot's in every case.
        views::ContractDetailSheet sheet(*state, list[static_cast<std::size_t>(index)],
                                         views::ContractSource{index == 0 ? issuer : pilot},
                                         views::characterContractLoaders(*state, pilot));
        sheet.resize(680, 620);
        sheet.show();
        settle();
        sheet.grab().save(folder + QStringLiteral("/%1.png").arg(QLatin1String(name)));
    }
}

// Character > Wallet with its journal and transactions switch, at the narrowest the
// main window leaves it, a middle and a wide size, in three desktop font sizes, in the
// Fusion style's light palette and a dark one.
TEST_F(DataScreenTest, DISABLED_DataScreenShotsOfTheWalletSwitch)
{
    const QString folder = qEnvironmentVariable("QUILLMERE_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "QUILLMERE_SHOTS_DIR not set";
    QDir().mkpath(folder);
    fill(*state, pilot);
    // Owned here and freed when the test ends.
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    ASSERT_TRUE(fusion);
    // The main window's least width (680) less the sidebar's (200) and the split handle.
    const int narrowest = 680 - 200 - QSplitter().handleWidth();
    // Saved and put back after the loops, since setting the application font and palette changes
    // them for every later test in the process.
    const QFont before = QApplication::font();
    const QPalette beforePalette = QApplication::palette();
    for (const auto &each : segment_colours::lightAndDark(*fusion)) {
        // The whole application's, as a desktop theme sets it: texts and icons pick their shade from it.
        QApplication::setPalette(each.palette);
        // Installed again after each palette change, since icons take their shade from it.
        views::icons::installTheme();
        for (const int points : {9, 11, 12}) {
            // Each size starts from the saved font, so only the point size differs.
            QFont font = before;
            font.setPointSize(points);
            QApplication::setFont(font);
            // A new detail view for each font, made after setFont so it starts in that font.
            views::CharacterDetailView detail(*state);
            // As the main window's detail column: its least width is set, not asked of its screens.
            detail.setMinimumWidth(narrowest);
            detail.setCharacter(pilot);
            detail.tabs()->setCurrentWidget(detail.wallet());
            // Each file name carries the palette's name, the point size and the width, so no
            // picture overwrites another.
            for (const int width : {narrowest, 760, 1100}) {
                detail.resize(width, 560);
                detail.show();
                settle();
                detail.grab().save(
                    folder + QStringLiteral("/wallet-switch-%1-%2pt-%3.png").arg(QLatin1String(each.name)).arg(points).arg(width));
            }
        }
    }
    QApplication::setFont(before);
    QApplication::setPalette(beforePalette);
    // Icons installed again to match the restored palette.
    views::icons::installTheme();
}

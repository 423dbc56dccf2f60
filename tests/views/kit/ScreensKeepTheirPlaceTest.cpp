/*
 * Parameterised tests that the wallet, contracts, market orders, combat and assets screens keep
 * the user's scroll position, current row and selection when stored data changes, both for this
 * character and for another. Each ListScreenCase says how to build a screen, reach its list, and
 * fill, extend and edit its AppState member. storedListCase builds these from a member pointer and
 * an entry factory, and byKillmailID switches row identity to the killmail id role. Place records
 * position through the case's identity, and expectSamePlace compares before and after. A separate
 * test checks that the asset tree keeps open containers and its current item across a reload.
 */
#include <functional>
#include <memory>

#include <QListView>
#include <QScrollBar>
#include <QSet>

#include "views/assets/AssetsView.h"
#include "views/contracts/ContractsView.h"
#include "views/killmails/CombatView.h"
#include "views/killmails/KillmailRows.h"
#include "views/orders/MarketOrdersView.h"
#include "views/wallet/DataScreenFixture.h"
#include "views/wallet/WalletView.h"

using screentest::DataScreenTest;
using screentest::Now;

namespace {

// Enough rows for the list to scroll; entry dates are (120 - id) hours before Now, so id 120 is
// dated Now and id 1 119 hours earlier.
constexpr int EntryCount = 120;
// Above every filled id, so it matches no existing entry; its date, Now minus 3600 * (120 - 10000)
// seconds, lies about 9880 hours after Now, making it the newest.
constexpr qint64 NewestID = 10'000;

// One character's list screen: how to make it, to fill its data and to change it.
struct ListScreenCase
{
    // Used as the suffix of each instantiated test's name.
    const char *name;
    std::function<std::unique_ptr<QWidget>(app::AppState &, const records::EVECharacter &)> make;
    std::function<QListView *(QWidget *)> list;
    // Stores `count` entries for `owner`, ids 1 to `count`, in place of what it had.
    std::function<void(app::AppState &, qint64 owner, int count)> fill;
    // One entry newer than all the others, shown first.
    std::function<void(app::AppState &, qint64 owner)> addNewest;
    // Changes what entry `id` shows.
    std::function<void(app::AppState &, qint64 owner, qint64 id)> change;
    // What tells the entry of a row apart from the others.
    std::function<QString(const QModelIndex &)> identity = [](const QModelIndex &index) {
        // By default a row is known by its display text.
        return index.data().toString();
    };
};

template <typename View>
std::unique_ptr<QWidget> characterScreen(app::AppState &state, const records::EVECharacter &character)
{
    auto view = std::make_unique<View>(state);
    view->setCharacter(character);
    return view;
}

template <typename View>
QListView *listOf(QWidget *screen)
{
    // Valid only for a widget made by characterScreen of the same View; storedListCase pairs the
    // two with one template argument.
    return static_cast<View *>(screen)->list();
}

// Changes the entry of `id` in the list stored for `owner` in `observed`.
template <typename Observed, typename Change>
void changeEntry(Observed &observed, qint64 owner, qint64 id, Change change)
{
    // Applies `change` to each entry with that id inside one mutate of the stored map.
    observed.mutate([&](auto &all) {
        for (auto &entry : all[owner]) {
            if (entry.id == id)
                change(entry);
        }
    });
}

records::EVEWalletJournalEntry journalEntry(qint64 id)
{
    records::EVEWalletJournalEntry entry;
    entry.id = id;
    entry.date = Now.addSecs(-3600 * (EntryCount - id));
    entry.refType = QStringLiteral("entry_%1").arg(id);
    entry.amount = 100.0 * id;
    entry.description = QStringLiteral("Entry %1").arg(id);
    return entry;
}

records::EVEContract contract(qint64 id)
{
    records::EVEContract c;
    c.id = id;
    c.type = QStringLiteral("item_exchange");
    c.status = QStringLiteral("outstanding");
    c.title = QStringLiteral("Contract %1").arg(id);
    c.availability = QStringLiteral("public");
    c.dateIssued = Now.addSecs(-3600 * (EntryCount - id));
    c.dateExpired = Now.addDays(10);
    c.price = 1000.0 * id;
    return c;
}

records::EVEMarketOrder order(qint64 id)
{
    records::EVEMarketOrder o;
    o.id = id;
    o.typeID = 34;
    // Zero-padded to 5 digits so text order matches id order, e.g. id 7 gives "Type 00007".
    o.typeName = QStringLiteral("Type %1").arg(id, 5, 10, QLatin1Char('0'));
    o.locationName = QStringLiteral("Jita IV - Moon 4");
    o.regionName = QStringLiteral("The Forge");
    o.volumeTotal = 100;
    o.volumeRemain = 50;
    o.price = 10.0 * id;
    o.state = QStringLiteral("active");
    o.issued = Now.addSecs(-3600 * (EntryCount - id));
    o.duration = 90;
    o.range = QStringLiteral("region");
    return o;
}

records::EVEKillmail killmail(qint64 id)
{
    records::EVEKillmail k;
    k.id = id;
    // The id in hex, left-padded with zeros to 40 characters.
    k.hash = QString::number(id, 16).rightJustified(40, QLatin1Char('0'));
    // Even ids are losses, odd ids kills.
    k.isLoss = id % 2 == 0;
    k.killTime = Now.addSecs(-3600 * (EntryCount - id));
    k.victim.shipTypeName = QStringLiteral("Rifter");
    k.victim.characterName = QStringLiteral("Pilot %1").arg(id);
    k.solarSystemName = QStringLiteral("Jita");
    k.regionName = QStringLiteral("The Forge");
    k.totalDamage = 300;
    return k;
}

records::EVEAsset asset(qint64 id)
{
    records::EVEAsset a;
    a.id = id;
    a.typeID = id;
    a.typeName = QStringLiteral("Item %1").arg(id, 5, 10, QLatin1Char('0'));
    a.locationName = QStringLiteral("Jita IV - Moon 4");
    a.regionName = QStringLiteral("The Forge");
    a.locationFlag = QStringLiteral("Hangar");
    a.quantity = 1;
    return a;
}

// A screen showing the entries stored per character in `member`, made by `entry`.
template <typename View, typename Observed, typename Entry, typename Change>
ListScreenCase storedListCase(const char *name, Observed app::AppState::*member, Entry (*entry)(qint64), Change change)
{
    // The three data functions start empty and are filled in below, because each needs the member
    // pointer.
    ListScreenCase screen{name, characterScreen<View>, listOf<View>, {}, {}, {}};
    screen.fill = [member, entry](app::AppState &s, qint64 owner, int count) {
        std::vector<Entry> list;
        // Ids go from count down to 1, so the stored list starts with the newest entry.
        for (qint64 id = count; id >= 1; --id)
            list.push_back(entry(id));
        (s.*member).mutate([&](auto &all) { all[owner] = list; });
    };
    screen.addNewest = [member, entry](app::AppState &s, qint64 owner) {
        (s.*member).mutate([&](auto &all) { all[owner].insert(all[owner].begin(), entry(NewestID)); });
    };
    screen.change = [member, change](app::AppState &s, qint64 owner, qint64 id) {
        changeEntry(s.*member, owner, id, change);
    };
    return screen;
}

ListScreenCase byKillmailID(ListScreenCase screen)
{
    screen.identity = [](const QModelIndex &index) {
        // The model's id role tells rows apart, so a renamed victim still counts as the same row.
        return index.data(views::killmails::KillmailListModel::IdRole).toString();
    };
    return screen;
}

const ListScreenCase ScreenCases[] = {
    storedListCase<views::WalletView>("WalletJournal", &app::AppState::walletJournal, journalEntry,
                                      [](auto &e) { e.amount = -5.0; }),
    storedListCase<views::ContractsView>("Contracts", &app::AppState::contracts, contract,
                                         [](auto &c) { c.price = 1.0; }),
    storedListCase<views::orders::MarketOrdersView>("MarketOrders", &app::AppState::marketOrders, order,
                                                    [](auto &o) { o.volumeRemain = 1; }),
    byKillmailID(storedListCase<views::killmails::CombatView>(
        "Combat", &app::AppState::killmails, killmail,
        [](auto &k) { k.victim.characterName = QStringLiteral("Renamed"); })),
    storedListCase<views::AssetsView>("Assets", &app::AppState::assets, asset, [](auto &a) { a.quantity = 7; }),
};

struct Place
{
    QString current;
    QSet<QString> selected;
    int scroll = 0;
};

class ScreensKeepTheirPlaceTest : public DataScreenTest, public ::testing::WithParamInterface<ListScreenCase>
{
protected:
    Place placeOf(QListView *list) const
    {
        Place place;
        // Stored as identities, not row numbers, so a row that moves still compares equal.
        place.current = GetParam().identity(list->currentIndex());
        for (const QModelIndex &index : list->selectionModel()->selectedIndexes())
            place.selected.insert(GetParam().identity(index));
        place.scroll = list->verticalScrollBar()->value();
        return place;
    }
};

void expectSamePlace(const Place &before, const Place &after, const char *what)
{
    EXPECT_EQ(after.current, before.current) << what;
    EXPECT_EQ(after.selected, before.selected) << what;
    EXPECT_EQ(after.scroll, before.scroll) << what;
}


// The user's place in a list (where it is scrolled, the current row and the rows
// selected) stays with the rows they had, whatever data changes.
TEST_P(ScreensKeepTheirPlaceTest, ScrollCurrentAndSelectionSurviveDataChanges)
{
    // The other character gets 5 entries, the pilot 120, so changes can be aimed at one or the
    // other.
    const ListScreenCase &screen = GetParam();
    records::EVECharacter other;
    other.id = 2112000002;
    other.name = QStringLiteral("Brann Okoye");
    state->characters.set({pilot, other});
    screen.fill(*state, pilot.id, EntryCount);
    screen.fill(*state, other.id, 5);

    std::unique_ptr<QWidget> widget = screen.make(*state, pilot);
    widget->resize(900, 500);
    widget->show();
    settle();
    finishShowing();
    QListView *list = screen.list(widget.get());
    // More than 20 rows, so the list can scroll.
    ASSERT_GT(list->model()->rowCount(), 20);
    // Extended selection lets the current row and the next be selected together, e.g. rows 60 and
    // 61 with 120 rows.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    const int middle = list->model()->rowCount() / 2;
    list->setCurrentIndex(list->model()->index(middle, 0));
    list->selectionModel()->select(list->model()->index(middle + 1, 0), QItemSelectionModel::Select);
    QScrollBar *bar = list->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // Scrolls half way, so a shift of rows would change what is in view.
    bar->setValue(bar->maximum() / 2);
    const Place before = placeOf(list);
    ASSERT_FALSE(before.current.isEmpty());
    ASSERT_EQ(before.selected.size(), 2);

    // Adds and edits data for the other character, which the screen does not show, and nothing may
    // move.
    screen.addNewest(*state, other.id);
    screen.change(*state, other.id, 3);
    settle();
    expectSamePlace(before, placeOf(list), "another character's data changed");

    // The new entry shifts every row down one, so the place must follow the rows, not their
    // indexes.
    screen.addNewest(*state, pilot.id);
    screen.change(*state, pilot.id, 5);
    settle();
    expectSamePlace(before, placeOf(list), "this character's data changed");
}

// Each instantiation is named by the case's name.
INSTANTIATE_TEST_SUITE_P(Screens, ScreensKeepTheirPlaceTest, ::testing::ValuesIn(ScreenCases),
                         [](const ::testing::TestParamInfo<ListScreenCase> &info) { return info.param.name; });

// Expanded containers of the character's asset tree stay open, and the current row
// stays on its item, when the character's assets are loaded again.
TEST_F(DataScreenTest, AssetTreeKeepsItsOpenContainersAcrossARefresh)
{
    // An asset with a parent is put in that parent's cargo.
    const auto hold = [](qint64 id, std::optional<qint64> parent) {
        records::EVEAsset a = asset(id);
        if (parent) {
            a.parentItemID = parent;
            a.locationFlag = QStringLiteral("Cargo");
        }
        return a;
    };
    // Container 1 holds 2 and 3, container 4 holds 5.
    std::vector<records::EVEAsset> items{hold(1, {}), hold(2, 1), hold(3, 1), hold(4, {}), hold(5, 4)};
    state->assets.set({{pilot.id, items}});
    views::AssetsView view(*state);
    view.setCharacter(pilot);
    view.resize(900, 500);
    view.show();
    settle();
    // Opens only container 1, leaving 4 closed.
    view.toggleExpanded(1);
    QListView *list = view.list();
    // Finds a row by its display text, giving -1 when no shown row matches.
    const auto rowNamed = [list](const QString &name) {
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            if (list->model()->index(row, 0).data().toString() == name)
                return row;
        }
        return -1;
    };
    ASSERT_GE(rowNamed(asset(2).typeName), 0);
    list->setCurrentIndex(list->model()->index(rowNamed(asset(3).typeName), 0));

    // Adds a sixth item to open container 1 and changes asset 3, the current row, before storing
    // the list again.
    items.push_back(hold(6, 1));
    items[2].quantity = 9;
    state->assets.set({{pilot.id, items}});
    settle();

    EXPECT_GE(rowNamed(asset(2).typeName), 0) << "the container stays open";
    EXPECT_GE(rowNamed(asset(6).typeName), 0) << "and shows what came into it";
    EXPECT_LT(rowNamed(asset(5).typeName), 0) << "a closed one stays closed";
    EXPECT_EQ(list->currentIndex().data().toString(), asset(3).typeName);
}

} // namespace

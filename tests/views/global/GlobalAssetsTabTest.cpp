/*
 * Tests of GlobalAssetsTab driven through the shared state of GlobalTabFixture. Each test sets
 * assets, corporation assets, prices or loading flags in that state, then waits with `eventually`
 * and `settle` until the tab's sections and rows follow. Sections are derived on the screen
 * workers, so `HeldScreenWorkers` keeps them busy: changes and menu choices can then pile up while
 * a derivation waits, and are released on cue. The tab's counters (gatherings per owner,
 * derivations started and installed) show how much work a change caused. Persistent model indexes
 * and the list's current index show whether rows stayed in place.
 */
#include "views/global/GlobalAssetsTab.h"

#include <functional>

#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QStackedWidget>
#include <QToolButton>

#include "views/kit/HeldScreenWorkers.h"
#include "views/global/GlobalTabFixture.h"
#include "views/kit/CardView.h"
#include "views/kit/FilterBar.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace global_assets_tab_test {

using namespace globaltest;


class GlobalAssetsTabTest : public GlobalTabFixture
{
protected:
    // Replaces the whole character asset table with lists for both characters. When `bobs` is left
    // out, Bob holds nothing.
    void holdAssets(std::initializer_list<Item> mine, std::initializer_list<Item> bobs = {})
    {
        state->assets.set({{pilot.id, assets(mine)}, {second.id, assets(bobs)}});
    }

    // Section keys are compared with lists in alphabetical order, matching the default "Sort:
    // Alphabetical".
    std::vector<QString> keys(const global::GlobalAssetsTab &tab) { return sectionKeys(tab.model()); }

    // The pilot's stack of Tritanium in Jita and Bob's Pyerite (item `bobsItem`) in
    // Amarr, shown by `tab`.
    void showTwoStations(global::GlobalAssetsTab &tab, qint64 bobsItem)
    {
        holdAssets({{.id = 1, .typeID = Tritanium, .typeName = "Tritanium", .location = "Jita", .quantity = 10}},
                   {{.id = bobsItem, .typeID = Pyerite, .typeName = "Pyerite", .location = "Amarr"}});
        tab.resize(1000, 600);
        tab.show();
        // Waits because the sections are derived on a worker. The assertion sits inside a helper,
        // so callers wrap the call in `ASSERT_NO_FATAL_FAILURE` to stop the test as well.
        ASSERT_TRUE(eventually([&] { return keys(tab) == std::vector<QString>{"Amarr", "Jita"}; }));
    }

    // The pilot's Tritanium in Jita (The Forge) and Bob's Pyerite in Amarr (Domain),
    // shown by `tab`.
    void showTwoRegions(global::GlobalAssetsTab &tab)
    {
        holdAssets({{.id = 1, .typeID = Tritanium, .typeName = "Tritanium", .location = "Jita", .region = "The Forge"}},
                   {{.id = 2, .typeID = Pyerite, .typeName = "Pyerite", .location = "Amarr", .region = "Domain"}});
        tab.resize(1000, 600);
        tab.show();
        // Checks only the count, since the callers look at regions and menus rather than at the
        // station keys.
        ASSERT_TRUE(eventually([&] { return keys(tab).size() == 2; }));
    }

    // Bob's first item moves to `location`.
    void moveBobsItemTo(const char *location)
    {
        // `mutateAt` touches only Bob's list, so only his items count as changed; the `settle`
        // afterwards lets that change reach the tab.
        state->assets.mutateAt(second.id, [location](std::vector<records::EVEAsset> &list) {
            list.front().locationName = QString::fromUtf8(location);
        });
        settle();
    }
};


// Every replacement re-derives the sections, also when the number of items stays.
TEST_F(GlobalAssetsTabTest, RegroupsOnAnyChangeOfAssetsOwnersAndPrices)
{
    global::GlobalAssetsTab tab(*state);
    ASSERT_NO_FATAL_FAILURE(showTwoStations(tab, 2));

    // Two items before and two after, with new IDs and stations, so the sections must change even
    // though the item count does not.
    holdAssets({{.id = 3, .typeID = Tritanium, .typeName = "Tritanium", .location = "Dodixie", .quantity = 10}},
               {{.id = 4, .typeID = Pyerite, .typeName = "Pyerite", .location = "Rens"}});
    EXPECT_TRUE(eventually([&] { return keys(tab) == std::vector<QString>{"Dodixie", "Rens"}; }))
        << "a reload with as many items as before";

    // Only Tritanium gets a price: 4.0 times the quantity of 10 gives 40.0 for the Dodixie
    // section.
    state->assetMarketPrices.set({{Tritanium, 4.0}});
    EXPECT_TRUE(eventually([&] { return tab.model().locationTotals().value("Dodixie") == 40.0; }))
        << "section values follow the prices the rows show";

    // The corporation's items are set before it is included, so Hek appears only because of
    // `includeCorporation()`.
    state->corpAssets.set({{corp.id, assets({{.id = 5, .typeID = Raven, .typeName = "Raven", .location = "Hek"}})}});
    includeCorporation();
    EXPECT_TRUE(eventually([&] { return keys(tab) == std::vector<QString>{"Dodixie", "Hek", "Rens"}; }))
        << "a corporation included";
    // The owners are the two characters and then the corporation, which comes last.
    ASSERT_EQ(tab.owners().size(), 3u);
    EXPECT_EQ(tab.owners().back().name, "Demo Industries");

    state->setIncludeCorpsInGlobalStats(false);
    EXPECT_TRUE(eventually([&] { return keys(tab) == std::vector<QString>{"Dodixie", "Rens"}; }))
        << "and left out again";
}

// A change to one owner's items gathers that owner's again and no other's, while the
// list shows the change and keeps the rows of the others in place.
TEST_F(GlobalAssetsTabTest, AChangeToOneOwnerGathersOnlyThatOwner)
{
    holdAssets({{.id = 1, .typeID = Tritanium, .typeName = "Tritanium", .location = "Jita", .quantity = 10},
                {.id = 2, .typeID = Pyerite, .typeName = "Pyerite", .location = "Jita"}},
               {{.id = 3, .typeID = Pyerite, .typeName = "Pyerite", .location = "Amarr"}});
    state->corpAssets.set({{corp.id, assets({{.id = 5, .typeID = Raven, .typeName = "Raven", .location = "Hek"}})}});
    includeCorporation();
    global::GlobalAssetsTab tab(*state);
    tab.resize(1000, 600);
    tab.show();
    ASSERT_TRUE(eventually([&] { return keys(tab) == std::vector<QString>{"Amarr", "Hek", "Jita"}; }));
    settle();
    // After the first showing, each of the three owners has been gathered exactly once.
    const QHash<qint64, int> before = tab.gatheringsPerOwner();
    ASSERT_EQ(before.value(pilot.id), 1);
    ASSERT_EQ(before.value(second.id), 1);
    ASSERT_EQ(before.value(corp.id), 1);
    QAbstractItemModel *rows = tab.list()->model();
    // Jita is the last section, so the last row is the pilot's Tritanium. A persistent index goes
    // invalid if its row is removed or the model is reset, so it shows whether the rows were kept.
    const QPersistentModelIndex pilotsRow = rows->index(rows->rowCount() - 1, 0);
    ASSERT_EQ(pilotsRow.data().toString(), "Tritanium");
    tab.list()->setCurrentIndex(pilotsRow);

    moveBobsItemTo("Rens");
    ASSERT_TRUE(eventually([&] { return keys(tab) == std::vector<QString>{"Hek", "Jita", "Rens"}; }));
    settle();
    // Only Bob's count rises, from one to two.
    EXPECT_EQ(tab.gatheringsPerOwner().value(second.id), 2);
    EXPECT_EQ(tab.gatheringsPerOwner().value(pilot.id), 1) << "the other character's items are not gathered again";
    EXPECT_EQ(tab.gatheringsPerOwner().value(corp.id), 1) << "nor the corporation's";
    EXPECT_TRUE(pilotsRow.isValid()) << "an unchanged row stays in place";
    EXPECT_EQ(tab.list()->currentIndex(), QModelIndex(pilotsRow));

    // `setAt` replaces only the corporation's list, moving its Raven from Hek to Dodixie, so only
    // the corporation is gathered again.
    state->corpAssets.setAt(corp.id, assets({{.id = 6, .typeID = Raven, .typeName = "Raven", .location = "Dodixie"}}));
    ASSERT_TRUE(eventually([&] { return keys(tab) == std::vector<QString>{"Dodixie", "Jita", "Rens"}; }));
    EXPECT_EQ(tab.gatheringsPerOwner().value(corp.id), 2);
    EXPECT_EQ(tab.gatheringsPerOwner().value(pilot.id), 1);
    EXPECT_EQ(tab.gatheringsPerOwner().value(second.id), 2);
}

// The sections are worked out away from the screen's thread; a derivation that a later
// change overtook is dropped, never shown, and the rows keep their place.
TEST_F(GlobalAssetsTabTest, AnOvertakenDerivationIsNeverInstalled)
{
    global::GlobalAssetsTab tab(*state);
    ASSERT_NO_FATAL_FAILURE(showTwoStations(tab, 3));
    settle();
    // Recorded so the check below can count installations made after this point.
    const int installed = tab.derivationsInstalled();
    QAbstractItemModel *rows = tab.list()->model();
    const QPersistentModelIndex pilotsRow = rows->index(rows->rowCount() - 1, 0);
    ASSERT_EQ(pilotsRow.data().toString(), "Tritanium");
    tab.list()->setCurrentIndex(pilotsRow);

    // With every worker busy, both derivations wait, and the first is overtaken before it runs.
    viewstest::HeldScreenWorkers workers;
    // Both moves happen while no worker can run: the Rens derivation waits and is overtaken by the
    // Hek one.
    moveBobsItemTo("Rens");
    moveBobsItemTo("Hek");
    // Nothing is derived on the screen's thread, so the old sections stay while the workers are
    // held.
    EXPECT_EQ(keys(tab), (std::vector<QString>{"Amarr", "Jita"})) << "the shown sections stay until one is done";
    workers.release();
    ASSERT_TRUE(eventually([&] { return keys(tab) == std::vector<QString>{"Hek", "Jita"}; }));
    // Waits out every worker so that no late installation can land after the checks.
    views::screenWorkers().waitForDone();
    settle();
    // Exactly one more installation shows that the overtaken Rens derivation was dropped.
    EXPECT_EQ(tab.derivationsInstalled(), installed + 1) << "only the latest derivation is put in place";
    EXPECT_EQ(keys(tab), (std::vector<QString>{"Hek", "Jita"}));
    EXPECT_EQ(tab.list()->currentIndex(), QModelIndex(pilotsRow)) << "the current row stays";
}

// A menu choice or a search is worked out on a worker like a change of the data: the
// rows shown stay until it is done, and one made while a derivation waits is honoured.
// Bob's station in the expected rows is "%1".
TEST_F(GlobalAssetsTabTest, AChoiceMadeWhileADerivationRunsIsHonoured)
{
    // Each case is a choice and the rows it should leave: section headers followed by their items.
    // A search leaves only the matching item rows, with no header.
    const struct {
        const char *name;
        std::function<void(global::GlobalAssetsTab &)> choose;
        QStringList rows;
    } cases[] = {
        {"owner", [this](global::GlobalAssetsTab &tab) { tab.chooseOwner(second.id); }, {"%1", "Pyerite"}},
        {"region", [](global::GlobalAssetsTab &tab) { tab.chooseRegion("The Forge"); }, {"Jita", "Tritanium"}},
        {"station", [](global::GlobalAssetsTab &tab) { tab.chooseStation("Jita"); }, {"Jita", "Tritanium"}},
        {"search", [](global::GlobalAssetsTab &tab) { tab.searchRow()->field()->setText("pyer"); }, {"Pyerite"}},
    };
    const auto shownRows = [](const global::GlobalAssetsTab &tab) {
        QStringList texts;
        const QAbstractItemModel *rows = tab.list()->model();
        for (int row = 0; row < rows->rowCount(); ++row)
            texts << rows->index(row, 0).data().toString();
        return texts;
    };
    // Each choice runs twice: on its own, and after Bob's move to Rens is waiting on a held
    // worker. In the second run, the rows for the owner choice must name Rens, which shows the
    // choice was applied to the newer items rather than to the ones shown when it was made.
    for (const auto &c : cases)
      for (const bool whileDeriving : {false, true}) {
        const QString bobsStation = whileDeriving ? "Rens" : "Amarr";
        QStringList expected;
        for (const QString &row : c.rows)
            expected << (row == "%1" ? bobsStation : row);
        // Resets the store on every pass, since the previous pass may have moved Bob's item.
        holdAssets({{.id = 1, .typeID = Tritanium, .typeName = "Tritanium", .location = "Jita", .region = "The Forge"}},
                   {{.id = 2, .typeID = Pyerite, .typeName = "Pyerite", .location = "Amarr", .region = "Domain"}});
        global::GlobalAssetsTab tab(*state);
        tab.resize(1000, 600);
        tab.show();
        // Rows alternate between a section header and its item: Amarr with Pyerite, then Jita with
        // Tritanium.
        ASSERT_TRUE(eventually([&] { return shownRows(tab) == QStringList{"Amarr", "Pyerite", "Jita", "Tritanium"}; }))
            << c.name;
        settle();

        // The workers are held before the choice, so the shown rows must not change until they are
        // released.
        viewstest::HeldScreenWorkers workers;
        if (whileDeriving)
            moveBobsItemTo("Rens");
        c.choose(tab);
        EXPECT_EQ(shownRows(tab), (QStringList{"Amarr", "Pyerite", "Jita", "Tritanium"}))
            << c.name << (whileDeriving ? " while deriving" : "") << ": nothing is worked out on the screen's thread";
        workers.release();
        EXPECT_TRUE(eventually([&] { return shownRows(tab) == expected; }))
            << c.name << ": " << shownRows(tab).join(", ").toStdString();
        // Waits for every worker, then checks again that no later installation changed the rows.
        views::screenWorkers().waitForDone();
        settle();
        EXPECT_EQ(shownRows(tab), expected) << c.name;
      }
}

// A derivation that lands while the tab is hidden waits, and is put in place once as
// the tab shows again: the showing derives nothing anew, and the user's row stays.
TEST_F(GlobalAssetsTabTest, ADerivationDoneWhileHiddenIsPutInPlaceOnceWhenShown)
{
    global::GlobalAssetsTab tab(*state);
    ASSERT_NO_FATAL_FAILURE(showTwoStations(tab, 3));
    views::screenWorkers().waitForDone();
    settle();
    QAbstractItemModel *rows = tab.list()->model();
    const QPersistentModelIndex pilotsRow = rows->index(rows->rowCount() - 1, 0);
    ASSERT_EQ(pilotsRow.data().toString(), "Tritanium");
    tab.list()->setCurrentIndex(pilotsRow);
    const int installed = tab.derivationsInstalled();

    {
        // The hold ends with the block, so the derivation of Bob's move can only finish after
        // `hide()`.
        viewstest::HeldScreenWorkers workers;
        moveBobsItemTo("Rens");
        tab.hide();
    }
    views::screenWorkers().waitForDone();
    settle();
    // The derivation has finished but is not installed while the tab is hidden.
    EXPECT_EQ(tab.derivationsInstalled(), installed) << "nothing is put in place while hidden";
    EXPECT_EQ(keys(tab), (std::vector<QString>{"Amarr", "Jita"}));
    // Recorded so the check below can show that showing the tab starts no new derivation.
    const quint64 started = tab.derivationsStarted();

    tab.show();
    // Checked without `eventually`: the waiting derivation is installed during `show()` itself.
    EXPECT_EQ(tab.derivationsInstalled(), installed + 1) << "put in place as the tab shows";
    EXPECT_EQ(keys(tab), (std::vector<QString>{"Jita", "Rens"}));
    // Bob's items were gathered twice: once at the start and once for the move to Rens.
    ASSERT_TRUE(eventually([&] { return tab.gatheringsPerOwner().value(second.id) == 2; }));
    views::screenWorkers().waitForDone();
    settle();
    EXPECT_EQ(tab.derivationsStarted(), started) << "the showing finds nothing to derive again";
    EXPECT_EQ(tab.derivationsInstalled(), installed + 1);
    EXPECT_EQ(tab.list()->currentIndex(), QModelIndex(pilotsRow)) << "the current row stays";
    QStringList shown;
    for (int row = 0; row < rows->rowCount(); ++row)
        shown << rows->index(row, 0).data().toString();
    // Sorted alphabetically, Jita now comes before Rens; each header is followed by its item.
    EXPECT_EQ(shown, (QStringList{"Jita", "Tritanium", "Rens", "Pyerite"}));
}

// Items gathered by a derivation that lands while the tab is hidden, after the owner's
// items changed again, are shown as the tab shows, but never held in place of the
// newer items: those are gathered and shown next.
TEST_F(GlobalAssetsTabTest, ItemsChangedAgainWhileHiddenAreGatheredAnew)
{
    global::GlobalAssetsTab tab(*state);
    ASSERT_NO_FATAL_FAILURE(showTwoStations(tab, 3));
    views::screenWorkers().waitForDone();
    settle();
    {
        // The Rens derivation waits while the tab is hidden, then the Hek move follows. The
        // derivation that lands therefore gathered items that are already out of date.
        viewstest::HeldScreenWorkers workers;
        moveBobsItemTo("Rens");
        tab.hide();
        moveBobsItemTo("Hek");
    }
    views::screenWorkers().waitForDone();
    settle();

    tab.show();
    // The stale Rens result must not stand: showing the tab leads to Hek.
    ASSERT_TRUE(eventually([&] { return keys(tab) == std::vector<QString>{"Hek", "Jita"}; }));
    views::screenWorkers().waitForDone();
    settle();
    EXPECT_EQ(keys(tab), (std::vector<QString>{"Hek", "Jita"}));
}

TEST_F(GlobalAssetsTabTest, PlaceholderListAndLoadingIndicator)
{
    // The placeholder shows only when no character holds items and no character's load runs. The
    // spinner turns only for a character's load; a corporation's load alone does neither.
    const struct {
        const char *why;
        bool characterItems;
        bool characterLoading;
        bool corporationLoading;
        bool placeholder;
        bool spinner;
    } cases[] = {
        {"nothing held, nothing loading", false, false, false, true, false},
        {"a character's load runs", false, true, false, false, true},
        {"only a corporation's load runs", false, false, true, true, false},
        {"items held", true, false, false, false, false},
    };
    // The corporation is included, so its loading flag really is considered and is still shown not
    // to spin.
    includeCorporation();
    global::GlobalAssetsTab tab(*state);
    tab.resize(1000, 600);
    tab.show();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        if (c.characterItems)
            holdAssets({{.id = 1, .typeID = Tritanium, .typeName = "Tritanium"}});
        else
            holdAssets({});
        state->isLoadingAssets.set({{pilot.id, c.characterLoading}});
        state->isLoadingCorpAssets.set({{corp.id, c.corporationLoading}});
        // `settle` is enough here: the placeholder and spinner follow without waiting on a worker.
        settle();
        EXPECT_EQ(tab.showsPlaceholder(), c.placeholder);
        EXPECT_EQ(tab.spinner()->isSpinning(), c.spinner);
    }
}

TEST_F(GlobalAssetsTabTest, SearchRunsAfterTheLastKeystrokeAndClearsAtOnce)
{
    holdAssets({{.id = 1, .typeID = Tritanium, .typeName = "Tritanium"}, {.id = 2, .typeID = Pyerite, .typeName = "Pyerite"}});
    global::GlobalAssetsTab tab(*state);
    tab.resize(1000, 600);
    tab.show();
    ASSERT_TRUE(eventually([&] { return !tab.model().sections().empty(); }));

    QLineEdit *field = tab.searchRow()->field();
    // Three keystrokes with no wait between them, so none of them triggers a search.
    for (const char *typed : {"t", "tr", "tri"})
        field->setText(QString::fromLatin1(typed));
    EXPECT_TRUE(tab.model().searchResults().empty()) << "no search runs on a keystroke";
    // The filter bar hides as soon as the field holds text, before any search runs.
    EXPECT_FALSE(tab.filterBar()->isVisibleTo(&tab)) << "the filters hide while searching";
    ASSERT_TRUE(eventually([&] { return tab.model().searchResults().size() == 1; }));
    // Only Tritanium contains "tri"; the result maps back to the item with ID 1.
    EXPECT_EQ(tab.model().item(tab.model().searchResults()[0]).asset.id, 1);

    // Clearing the field shows the filters and empties the results without any further typing.
    field->clear();
    EXPECT_TRUE(tab.filterBar()->isVisibleTo(&tab)) << "the filters show at once";
    EXPECT_TRUE(eventually([&] { return tab.model().searchResults().empty(); })) << "without another keystroke";
}

TEST_F(GlobalAssetsTabTest, MenusTheirTitlesAndLabels)
{
    global::GlobalAssetsTab tab(*state);
    ASSERT_NO_FATAL_FAILURE(showTwoRegions(tab));

    // The buttons come in this order: characters, regions, stations, sort, containers.
    const auto buttonTexts = [&tab] {
        QStringList texts;
        for (const auto *button : tab.filterBar()->findChildren<QToolButton *>())
            texts << button->text();
        return texts;
    };
    EXPECT_EQ(buttonTexts(),
              (QStringList{"All Characters", "All Regions", "All Stations", "Sort: Alphabetical", "All Containers"}));
    // Choosing Bob leaves only his station, Amarr in Domain, as a section.
    tab.chooseRegion("Domain");
    tab.chooseOwner(second.id);
    // The choices are worked out on a worker.
    ASSERT_TRUE(eventually([&] { return keys(tab) == std::vector<QString>{"Amarr"}; }));
    // After the owner choice, the character button shows Bob's name while the region button reads
    // "All Regions".
    EXPECT_EQ(buttonTexts(),
              (QStringList{"Bob Bravo", "All Regions", "All Stations", "Sort: Alphabetical", "All Containers"}));
    EXPECT_EQ(keys(tab), (std::vector<QString>{"Amarr"}));
    const auto *container = tab.filterBar()->findChildren<QToolButton *>().back();
    // The last button is the container menu; it is disabled when no container is held.
    EXPECT_FALSE(container->isEnabled()) << "no container to choose";

    const struct {
        int width;
        Qt::ToolButtonStyle style;
    } widths[] = {{700, Qt::ToolButtonIconOnly}, {1000, Qt::ToolButtonTextBesideIcon}};
    // At 700 pixels wide the buttons show only icons; at 1000 they show their text as well.
    for (const auto &w : widths) {
        tab.resize(w.width, 600);
        settle();
        EXPECT_EQ(tab.filterBar()->findChildren<QToolButton *>().front()->toolButtonStyle(), w.style) << w.width;
    }

    // In compact mode the filters appear as chips, and the container chip stays hidden when there
    // are no containers.
    tab.setCompactFilters(true);
    QStringList chips;
    for (const auto *chip : tab.filterBar()->findChildren<views::FilterChip *>())
        if (chip->isVisibleTo(&tab))
            chips << chip->title();
    EXPECT_EQ(chips, (QStringList{"Bob Bravo", "All Regions", "All Stations", "Sort: Alphabetical"}))
        << "no container chip without containers";
}

// A change that leaves the choices as they were leaves the menus alone: one the user
// holds open keeps its items.
TEST_F(GlobalAssetsTabTest, AnOpenMenuKeepsItsItemsThroughAChange)
{
    global::GlobalAssetsTab tab(*state);
    ASSERT_NO_FATAL_FAILURE(showTwoRegions(tab));
    settle();
    // Index 1 is the region button, matching the order checked in the test above.
    QToolButton *regions = tab.filterBar()->findChildren<QToolButton *>().at(1);
    ASSERT_EQ(regions->text(), "All Regions");
    QMenu *menu = regions->menu();
    menu->popup(regions->mapToGlobal(QPoint(0, regions->height())));
    const QList<QAction *> items = menu->actions();
    ASSERT_EQ(items.size(), 3); // "All Regions", Domain, The Forge

    // Changing only the quantity makes Bob's items be gathered again without changing any region.
    // The open menu must keep the same action objects and stay visible.
    state->assets.mutateAt(second.id, [](std::vector<records::EVEAsset> &list) { list.front().quantity += 5; });
    ASSERT_TRUE(eventually([&] { return tab.gatheringsPerOwner().value(second.id) == 2; }));
    settle();
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->actions(), items);

    // A new station and a new region: the menu's actions are replaced while it is open, and the
    // list now includes Heimatar.
    moveBobsItemTo("Rens");
    state->assets.mutateAt(second.id, [](std::vector<records::EVEAsset> &list) { list.front().regionName = "Heimatar"; });
    ASSERT_TRUE(eventually([&] { return keys(tab) == std::vector<QString>{"Jita", "Rens"}; }));
    ASSERT_TRUE(eventually([&] {
        QStringList texts;
        for (const QAction *action : menu->actions())
            texts << action->text();
        return texts.contains("Heimatar");
    })) << "new choices replace the items";
    // Closes the popup before the tab is destroyed.
    menu->hide();
}

} // namespace global_assets_tab_test

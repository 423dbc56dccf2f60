/*
 * Drives the global industry tab through a shared application state. Each test sets job lists,
 * loading flags or the tab's own clock, lets queued work settle, then reads the row model, counts
 * label, menus, placeholder and spinner. The checks cover sorting and filtering as shown, each
 * row's owner image, and that a hidden tab does no work but catches up once when shown. Updates
 * must also keep rows, selection, scroll position and open menus in place. One table runs the
 * hidden-tab checks against both this tab and the planetary tab through their common base class.
 */
#include "views/global/GlobalIndustryTab.h"

#include <functional>
#include <memory>

#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QScrollBar>

#include "support/FakeImages.h"
#include "support/FakeServer.h"
#include "views/global/GlobalPlanetaryTab.h"
#include "views/global/GlobalTabFixture.h"
#include "views/industry/IndustryJobRow.h"
#include "views/industry/RowProbe.h"
#include "views/kit/OwnerBadge.h"
#include "views/kit/CardView.h"
#include "views/kit/EmptyStatePanel.h"
#include "views/kit/ScreenParts.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace global_industry_tab_test {

using namespace globaltest;


// Builds an active job that starts an hour before end. Location and status are the same for every
// job, so only id, activity, end and blueprint tell jobs apart.
records::EVEIndustryJob job(qint64 id, qint64 activity, const QDateTime &end, const char *blueprint)
{
    records::EVEIndustryJob j;
    j.id = id;
    j.activityID = activity;
    j.blueprintTypeName = QString::fromUtf8(blueprint);
    j.locationName = QStringLiteral("Jita IV - Moon 4");
    j.status = QStringLiteral("active");
    j.startDate = end.addSecs(-3600);
    j.endDate = end;
    return j;
}

class GlobalIndustryTabTest : public GlobalTabFixture
{
protected:
    // Reads job ids from the tab's row model in row order, which is the order the list shows.
    static std::vector<qint64> rowJobs(const global::GlobalIndustryTab &tab)
    {
        std::vector<qint64> ids;
        for (int row = 0; row < tab.rows()->rowCount(); ++row)
            ids.push_back(tab.rows()->item(row).job.id);
        return ids;
    }
};


TEST_F(GlobalIndustryTabTest, ListsEveryOwnersJobsAndNarrowsThem)
{
    // Adds the fixture's corporation as an owner, which the owner menu below lists after the
    // characters.
    includeCorporation();
    state->industryJobs.set({{pilot.id, {job(1, 1, Now.addSecs(3600), "Drake Blueprint"),
                                         job(2, 9, Now.addSecs(-60), "Fulleride Reaction Formula")}},
                             {second.id, {job(3, 8, Now.addSecs(7200), "Hulk Blueprint")}}});
    state->corpIndustryJobs.set({{corp.id, {job(4, 11, Now.addSecs(-60), "Hybrid Reaction Formula")}}});
    global::GlobalIndustryTab tab(*state);
    tab.resize(900, 600);
    tab.show();
    settle();

    // Jobs 2 and 4 both ended a minute ago and keep owner order, character before corporation. Job
    // 1 (an hour away) and job 3 (two hours away) follow.
    EXPECT_EQ(rowJobs(tab), (std::vector<qint64>{2, 4, 1, 3}));
    // The label reads shown of total.
    EXPECT_EQ(tab.counts()->text(), "4 of 4");
    EXPECT_EQ(menuTexts(tab.ownerMenu()->menu()),
              (QStringList{"All Characters", "-", "Aria Solenne", "Bob Bravo", "Demo Industries"}));
    // Activity options sorted by id, so ids 9 and 11 give two "Reactions" items.
    EXPECT_EQ(menuTexts(tab.secondMenu()->menu()),
              (QStringList{"All Activities", "-", "Manufacturing", "Invention", "Reactions", "Reactions"}));

    // Only the corporation's job has activity 11, and the menu button takes the option's label.
    tab.chooseActivity(11);
    EXPECT_EQ(rowJobs(tab), (std::vector<qint64>{4}));
    EXPECT_EQ(tab.secondMenu()->text(), "Reactions");
    // Changing owner resets the activity filter to 0 and rebuilds the activity menu from that
    // owner's jobs alone. The total in the counts still covers every job.
    tab.chooseOwner(second.id);
    EXPECT_EQ(tab.activityFilter(), 0) << "an owner starts the activity afresh";
    EXPECT_EQ(tab.ownerMenu()->text(), "Bob Bravo");
    EXPECT_EQ(menuTexts(tab.secondMenu()->menu()), (QStringList{"All Activities", "-", "Invention"}));
    EXPECT_EQ(tab.counts()->text(), "1 of 4");

    tab.chooseOwner(0);
    // Setting the text filters at once, with no settle, and the search reaches the corporation's
    // owner name.
    tab.searchRow()->field()->setText(QStringLiteral("DEMO"));
    EXPECT_EQ(rowJobs(tab), (std::vector<qint64>{4})) << "the owner's name is searched";
}

TEST_F(GlobalIndustryTabTest, PlaceholdersAndLoadingIndicator)
{
    // Built on state with no jobs and no loading flags.
    global::GlobalIndustryTab tab(*state);
    tab.resize(900, 600);
    tab.show();
    settle();
    ASSERT_TRUE(tab.shownPlaceholder());
    EXPECT_EQ(tab.shownPlaceholder()->title(), "No Industry Jobs");
    EXPECT_EQ(tab.counts()->text(), "0 of 0");
    // With nothing loading, the spinner stays still and the empty list gets the no-jobs
    // placeholder.
    EXPECT_FALSE(tab.spinner()->isSpinning());

    // While any owner loads, an empty list shows the spinner rather than a placeholder.
    state->isLoadingIndustry.set({{second.id, true}});
    settle();
    EXPECT_FALSE(tab.shownPlaceholder()) << "an empty list while a character loads";
    EXPECT_TRUE(tab.spinner()->isSpinning());
    // Cleared so the loading flag cannot hide the placeholder checked below.
    state->isLoadingIndustry.set({});

    state->industryJobs.set({{pilot.id, {job(1, 1, Now, "Drake Blueprint")}}});
    tab.searchRow()->field()->setText(QStringLiteral("zzz"));
    // The new job and the search that matches nothing are applied together here, so the title
    // switches to "No Results" and the total counts the one job.
    settle();
    ASSERT_TRUE(tab.shownPlaceholder());
    EXPECT_EQ(tab.shownPlaceholder()->title(), "No Results");
    EXPECT_EQ(tab.counts()->text(), "0 of 1");
}

TEST_F(GlobalIndustryTabTest, RowsCountDownWithTheTabsClock)
{
    // Ends an hour after Now, so moving the clock half an hour must change the row's time left.
    state->industryJobs.set({{pilot.id, {job(1, 1, Now.addSecs(3600), "Drake Blueprint")}}});
    global::GlobalIndustryTab tab(*state);
    tab.show();
    settle();
    ASSERT_EQ(tab.rows()->rowCount(), 1);
    const QString before = rowprobe::timeLeft(rowprobe::shownRow(*tab.list(), 0));
    EXPECT_FALSE(before.isEmpty());
    // advanceTo moves the tab's own clock, so the shown row must repaint without any data change.
    tab.advanceTo(Now.addSecs(1800));
    EXPECT_NE(rowprobe::timeLeft(rowprobe::shownRow(*tab.list(), 0)), before);
}

TEST_F(GlobalIndustryTabTest, EachRowNamesItsOwnerWithPortraitOrLogo)
{
    // Serves a solid-colour image at the portrait path for the pilot and the logo path for the
    // corporation, and useImageHost sends the rows' image requests there.
    testsupport::FakeServer images;
    testsupport::useImageHost(images.baseUrl());
    const QColor portrait(200, 40, 40);
    const QColor logo(40, 40, 200);
    images.get(QStringLiteral("/characters/%1/portrait").arg(pilot.id), testsupport::pngResponse(portrait));
    images.get(QStringLiteral("/corporations/%1/logo").arg(corp.id), testsupport::pngResponse(logo));
    includeCorporation();
    state->industryJobs.set({{pilot.id, {job(1, 1, Now.addSecs(3600), "Drake Blueprint")}}});
    state->corpIndustryJobs.set({{corp.id, {job(2, 1, Now.addSecs(7200), "Hulk Blueprint")}}});
    global::GlobalIndustryTab tab(*state);
    tab.resize(900, 600);
    tab.show();
    settle();
    ASSERT_EQ(rowJobs(tab), (std::vector<qint64>{1, 2}));

    // Grabs the row's rectangle from the list viewport and looks for the colour. Images arrive
    // asynchronously, so eventually polls rather than checking once.
    const auto badgeShows = [&](int row, const QColor &colour) {
        const QRect rect = tab.list()->visualRect(tab.rows()->index(row, 0));
        return testsupport::showsColour(tab.list()->viewport()->grab(rect).toImage(), colour);
    };
    EXPECT_TRUE(eventually([&] { return badgeShows(0, portrait); })) << "the character's portrait";
    EXPECT_TRUE(eventually([&] { return badgeShows(1, logo); })) << "the corporation's logo";
}

TEST_F(GlobalIndustryTabTest, AHiddenTabWaitsAndRowsFollowTheDataInPlace)
{
    // End times one minute apart make the rows sort by id, and 60 rows overflow a 400-pixel-high
    // list, so there is a scroll position to keep.
    std::vector<records::EVEIndustryJob> jobs;
    for (qint64 id = 1; id <= 60; ++id)
        jobs.push_back(job(id, 1, Now.addSecs(3600 + id * 60), "Drake Blueprint"));
    global::GlobalIndustryTab tab(*state);
    tab.resize(900, 400);

    // Built with the window but not shown: changes cost it nothing.
    state->industryJobs.set({{pilot.id, jobs}});
    state->isLoadingIndustry.set({{second.id, true}});
    settle();
    // A tab that was never shown has built no rows and has not set the counts text.
    EXPECT_EQ(tab.rows()->rowCount(), 0);
    EXPECT_TRUE(tab.counts()->text().isEmpty());

    tab.show();
    settle();
    ASSERT_EQ(tab.rows()->rowCount(), 60);
    QListView *list = tab.list();
    ASSERT_GT(list->verticalScrollBar()->maximum(), 0);
    // Row 19 is made current and selected, and the list is scrolled halfway. placeKept checks
    // these after each later change.
    list->setCurrentIndex(tab.rows()->index(19, 0));
    list->selectionModel()->select(tab.rows()->index(19, 0), QItemSelectionModel::Select);
    const int position = list->verticalScrollBar()->maximum() / 2;
    list->verticalScrollBar()->setValue(position);
    // A persistent index follows its row if the model moves it, so still reading 19 means the new
    // row went in after it.
    const QPersistentModelIndex twentieth = tab.rows()->index(19, 0);
    // Records model resets and changed rows from here on, so later steps can prove the rows were
    // updated in place.
    const rowprobe::ModelLog log(tab.rows());
    const auto placeKept = [&] {
        EXPECT_EQ(twentieth.row(), 19) << "the row was kept, not rebuilt";
        EXPECT_EQ(list->currentIndex(), QModelIndex(twentieth));
        EXPECT_TRUE(list->selectionModel()->isSelected(twentieth));
        EXPECT_EQ(list->verticalScrollBar()->value(), position);
        // Resets are counted since the log began, so this fails if any earlier step rebuilt the
        // model.
        EXPECT_EQ(log.resets, 0);
    };

    // Another owner's load ends with a job that sorts last; a loading flag clears.
    state->industryJobs.mutate([&](auto &held) { held.insert(second.id, {job(100, 1, Now.addSecs(86400), "Hulk Blueprint")}); });
    state->isLoadingIndustry.set({});
    settle();
    ASSERT_EQ(tab.rows()->rowCount(), 61);
    placeKept();
    // The existing rows are unchanged, so no change notification may be sent for them.
    EXPECT_TRUE(log.changed.isEmpty()) << "no row shows anything new";

    // The clock moves: the rows repaint in place.
    tab.advanceTo(Now.addSecs(600));
    placeKept();

    // A search narrows and widens, keeping the rows that stay.
    tab.searchRow()->field()->setText(QStringLiteral("hulk"));
    // Only job 100 has that blueprint, so the search leaves a single row.
    EXPECT_EQ(rowJobs(tab), (std::vector<qint64>{100}));
    tab.searchRow()->field()->clear();
    // Clearing the search brings back all 61 rows.
    ASSERT_EQ(tab.rows()->rowCount(), 61);

    // Hidden again: a change waits until the tab is shown, then shows once.
    tab.hide();
    // Drops job 60, the pilot's last job, while the tab is hidden.
    state->industryJobs.mutate([&](auto &held) { held[pilot.id].pop_back(); });
    settle();
    EXPECT_EQ(tab.rows()->rowCount(), 61) << "nothing recomputed while hidden";
    tab.show();
    settle();
    EXPECT_EQ(tab.rows()->rowCount(), 60);
    // After showing, the tab catches up with the single removal, and both the shown and total
    // counts follow it.
    EXPECT_EQ(tab.counts()->text(), "60 of 60");
}

TEST_F(GlobalIndustryTabTest, AHiddenTabDoesNoWorkAndCatchesUpOnceWhenShown)
{
    records::EVEPlanetaryColony colony;
    colony.id = 7;
    colony.planetName = QStringLiteral("Jita IV");
    colony.planetType = QStringLiteral("barren");
    // Each case supplies how to build a tab, how to write n items for the pilot, and how to read
    // back the row count through the shared base class.
    const struct {
        const char *tab;
        std::function<std::unique_ptr<global::GlobalIndustryListFrame>(app::AppState &)> make;
        std::function<void(app::AppState &, int)> write;
        std::function<std::size_t(global::GlobalIndustryListFrame &)> rows;
    } cases[] = {
        {"industry", [](app::AppState &s) { return std::make_unique<global::GlobalIndustryTab>(s); },
         [this](app::AppState &s, int n) {
             std::vector<records::EVEIndustryJob> jobs;
             for (int i = 1; i <= n; ++i)
                 jobs.push_back(job(i, 1, Now.addSecs(3600), "Drake Blueprint"));
             s.industryJobs.setAt(pilot.id, jobs);
             s.isLoadingIndustry.setAt(second.id, n % 2 == 0);
         },
         [](global::GlobalIndustryListFrame &tab) { return static_cast<std::size_t>(static_cast<global::GlobalIndustryTab &>(tab).rows()->rowCount()); }},
        {"colonies", [](app::AppState &s) { return std::make_unique<global::GlobalPlanetaryTab>(s); },
         [this, colony](app::AppState &s, int n) {
             std::vector<records::EVEPlanetaryColony> colonies;
             for (int i = 1; i <= n; ++i) {
                 colonies.push_back(colony);
                 // Every colony is a copy of one, so each gets its own id to count as a separate
                 // row.
                 colonies.back().id = i;
             }
             s.planets.setAt(pilot.id, colonies);
             s.isLoadingPlanets.setAt(second.id, n % 2 == 0);
         },
         [](global::GlobalIndustryListFrame &tab) { return static_cast<std::size_t>(static_cast<global::GlobalPlanetaryTab &>(tab).rows()->rowCount()); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tab);
        // Both owners hold their lists, so showing starts no load.
        c.write(*state, 1);
        const std::unique_ptr<global::GlobalIndustryListFrame> tab = c.make(*state);
        tab->resize(900, 600);
        tab->show();
        settle();
        ASSERT_EQ(c.rows(*tab), 1u);
        // renders counts the tab's recomputations and is checked against the number of showings
        // that had changes waiting.
        EXPECT_EQ(tab->renders(), 1) << "the first showing renders once";

        tab->hide();
        // Three writes while hidden must not recompute, and the rows keep the one item from
        // before.
        for (int n = 2; n <= 4; ++n) {
            c.write(*state, n);
            settle();
        }
        EXPECT_EQ(tab->renders(), 1) << "hidden: nothing recomputed";
        EXPECT_EQ(c.rows(*tab), 1u);

        tab->show();
        settle();
        // The three pending writes are applied in one render, and the rows reach the last count of
        // 4.
        EXPECT_EQ(tab->renders(), 2) << "shown: caught up once";
        EXPECT_EQ(c.rows(*tab), 4u);

        tab->hide();
        tab->show();
        settle();
        // A hide and show with nothing written in between must not render again.
        EXPECT_EQ(tab->renders(), 2) << "nothing changed while it was away";
    }
}

// A change that offers the same owners and activities leaves both menus alone: one the
// user holds open keeps its items; a new activity replaces them.
TEST_F(GlobalIndustryTabTest, OpenMenusKeepTheirItemsThroughAChange)
{
    state->industryJobs.set({{pilot.id, {job(1, 1, Now.addSecs(3600), "Drake Blueprint")}},
                             {second.id, {job(3, 8, Now.addSecs(7200), "Hulk Blueprint")}}});
    global::GlobalIndustryTab tab(*state);
    tab.resize(1000, 600);
    tab.show();
    settle();
    // Each menu is held open in turn while an unrelated job changes.
    for (QMenu *menu : {tab.ownerMenu()->menu(), tab.secondMenu()->menu()}) {
        menu->popup(tab.mapToGlobal(QPoint(0, 0)));
        // Action pointers are kept, so equal lists afterwards mean the menu was not rebuilt, not
        // just rebuilt with the same text.
        const QList<QAction *> items = menu->actions();
        ASSERT_FALSE(items.isEmpty());
        // A new blueprint name changes a row but leaves the same owners and activities on offer.
        state->industryJobs.mutateAt(second.id, [](std::vector<records::EVEIndustryJob> &jobs) {
            jobs.front().blueprintTypeName = QStringLiteral("Hulk Blueprint II");
        });
        settle();
        EXPECT_TRUE(menu->isVisible());
        EXPECT_EQ(menu->actions(), items);
        menu->hide();
    }
    // The menu now holds the "All Activities" item, a separator and one item each for activities 1
    // and 8.
    const int activities = static_cast<int>(tab.secondMenu()->menu()->actions().size());
    // Activity 9 is new to the list of jobs, so the activity menu must gain exactly one item.
    state->industryJobs.mutateAt(second.id, [](std::vector<records::EVEIndustryJob> &jobs) {
        jobs.push_back(job(4, 9, Now.addSecs(60), "Fulleride Reaction Formula"));
    });
    settle();
    EXPECT_EQ(tab.secondMenu()->menu()->actions().size(), activities + 1) << "a new activity is offered";
}

} // namespace global_industry_tab_test

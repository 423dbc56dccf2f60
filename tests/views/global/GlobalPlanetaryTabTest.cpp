/*
 * Widget tests of GlobalPlanetaryTab driven through the fixture's shared state. They cover the row
 * order, the owner and type menus with the count text, the two placeholder titles, and the detail
 * sheet that closes when its colony leaves the list. Row badges are checked with portraits from a
 * fake image server. A hidden tab builds nothing until it is shown and afterwards inserts new rows
 * in place, and a click on a row opens that row's sheet. rowColonies reads the model's rows in
 * order, so every check compares colony ids.
 */
#include "views/global/GlobalPlanetaryTab.h"

#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QTest>

#include "support/FakeImages.h"
#include "support/FakeServer.h"
#include "views/global/GlobalTabFixture.h"
#include "views/industry/RowProbe.h"
#include "views/kit/EmptyStatePanel.h"
#include "views/kit/OwnerBadge.h"
#include "views/kit/ScreenParts.h"
#include "views/planets/PlanetaryColonyDetailView.h"
#include "views/planets/PlanetaryColonyRow.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace global_planetary_tab_test {

using namespace globaltest;


// A colony with an expiry also gets an install date one day before that expiry.
records::EVEPlanetaryColony colony(qint64 id, const char *planet, const char *type, std::optional<qint64> expiresIn)
{
    records::EVEPlanetaryColony c;
    c.id = id;
    c.planetName = QString::fromUtf8(planet);
    c.planetType = QString::fromUtf8(type);
    c.systemName = QStringLiteral("Jita");
    if (expiresIn) {
        c.nextExtractorExpiry = QDateTime(QDate(2026, 5, 14), QTime(12, 0), Qt::UTC).addSecs(*expiresIn);
        c.extractorInstallDate = c.nextExtractorExpiry->addSecs(-86400);
    }
    return c;
}

class GlobalPlanetaryTabTest : public GlobalTabFixture
{
protected:
    void SetUp() override
    {
        GlobalTabFixture::SetUp();
        // The corporation is included in the global setting, yet the owner menu checked below
        // lists characters only.
        includeCorporation();
        // Colony 1 has no expiry, 2 expires in an hour and 3 in a minute, so the rows sort as 3,
        // 2, 1.
        state->planets.set({{pilot.id, {colony(1, "Jita IV", "barren", std::nullopt), colony(2, "Jita V", "gas", 3600)}},
                            {second.id, {colony(3, "Jita VI", "lava", 60)}}});
    }

    static std::vector<qint64> rowColonies(const global::GlobalPlanetaryTab &tab)
    {
        std::vector<qint64> ids;
        for (int row = 0; row < tab.rows()->rowCount(); ++row)
            ids.push_back(tab.rows()->item(row).colony.id);
        return ids;
    }
};


TEST_F(GlobalPlanetaryTabTest, CharactersOnlyNarrowedByCharacterTypeAndSearch)
{
    global::GlobalPlanetaryTab tab(*state);
    tab.resize(900, 600);
    tab.show();
    settle();
    EXPECT_EQ(rowColonies(tab), (std::vector<qint64>{3, 2, 1}));
    EXPECT_EQ(menuTexts(tab.ownerMenu()->menu()), (QStringList{"All Characters", "-", "Aria Solenne", "Bob Bravo"}))
        << "no corporation, whatever the global setting";
    EXPECT_EQ(menuTexts(tab.secondMenu()->menu()), (QStringList{"All Planet Types", "-", "Barren", "Gas", "Lava"}));

    // The filter takes the stored lowercase type, and the menu shows it capitalised as "Barren".
    tab.chooseType(QStringLiteral("barren"));
    EXPECT_EQ(tab.secondMenu()->text(), "Barren");
    EXPECT_EQ(rowColonies(tab), (std::vector<qint64>{1}));
    // Choosing a character clears the type filter, and the type menu then lists only that
    // character's types.
    tab.chooseOwner(second.id);
    EXPECT_TRUE(tab.typeFilter().isEmpty()) << "a character starts the type afresh";
    EXPECT_EQ(menuTexts(tab.secondMenu()->menu()), (QStringList{"All Planet Types", "-", "Lava"}));
    // The counts read "shown of total": one colony of the three.
    EXPECT_EQ(tab.counts()->text(), "1 of 3");

    tab.chooseOwner(0);
    tab.searchRow()->field()->setText(QStringLiteral("zzz"));
    ASSERT_TRUE(tab.shownPlaceholder());
    EXPECT_EQ(tab.shownPlaceholder()->title(), "No Results");
    // Emptying the data changes the placeholder from "No Results" to "No Planetary Colonies".
    state->planets.set({});
    settle();
    ASSERT_TRUE(tab.shownPlaceholder());
    EXPECT_EQ(tab.shownPlaceholder()->title(), "No Planetary Colonies");
}

TEST_F(GlobalPlanetaryTabTest, TheSheetFollowsItsColony)
{
    global::GlobalPlanetaryTab tab(*state);
    tab.resize(900, 600);
    tab.show();
    settle();
    // openColony takes the "owner-colony" id, here colony 3 of the second character.
    tab.openColony(QStringLiteral("%1-3").arg(second.id));
    ASSERT_TRUE(tab.sheet());
    EXPECT_TRUE(tab.sheet()->isVisible());

    // Filtering to the pilot drops colony 3, so its sheet must no longer be shown.
    tab.chooseOwner(pilot.id);
    settle();
    EXPECT_FALSE(tab.sheet() && tab.sheet()->isVisible()) << "its colony left the list: no sheet";

    tab.chooseOwner(0);
    settle();
    ASSERT_TRUE(tab.sheet());
    // Dismissing the sheet is what clears detailItemID; the list still holds colony 3 at this
    // point.
    tab.sheet()->reject();
    settle();
    EXPECT_FALSE(tab.detailItemID()) << "dismissing clears the choice";
}

TEST_F(GlobalPlanetaryTabTest, EachRowNamesItsCharacterWithThePortrait)
{
    testsupport::FakeServer images;
    // Each portrait is a single flat colour, so the pixels of a row tell which character's badge
    // it shows.
    testsupport::useImageHost(images.baseUrl());
    const QColor aria(200, 40, 40);
    const QColor bob(40, 160, 40);
    images.get(QStringLiteral("/characters/%1/portrait").arg(pilot.id), testsupport::pngResponse(aria));
    images.get(QStringLiteral("/characters/%1/portrait").arg(second.id), testsupport::pngResponse(bob));
    global::GlobalPlanetaryTab tab(*state);
    tab.resize(900, 600);
    tab.show();
    settle();
    ASSERT_EQ(rowColonies(tab), (std::vector<qint64>{3, 2, 1}));

    const auto badgeShows = [&](int row, const QColor &colour) {
        // The check grabs only this row's rectangle from the viewport and looks for the colour in
        // it.
        const QRect rect = tab.list()->visualRect(tab.rows()->index(row, 0));
        return testsupport::showsColour(tab.list()->viewport()->grab(rect).toImage(), colour);
    };
    // Portraits arrive asynchronously, so the check polls. Row 0 is colony 3 of the second
    // character, shown in Bob's colour, and row 2 is the pilot's colony 1.
    EXPECT_TRUE(eventually([&] { return badgeShows(0, bob); }));
    EXPECT_TRUE(eventually([&] { return badgeShows(2, aria); }));
}

TEST_F(GlobalPlanetaryTabTest, AHiddenTabWaitsAndKeepsItsRowsThroughAChange)
{
    global::GlobalPlanetaryTab tab(*state);
    // The tab is never shown here, so a state change must not build its rows.
    state->isLoadingPlanets.set({{second.id, true}});
    settle();
    EXPECT_EQ(tab.rows()->rowCount(), 0) << "nothing built while hidden";

    tab.show();
    settle();
    ASSERT_EQ(rowColonies(tab), (std::vector<qint64>{3, 2, 1}));
    // A persistent index follows its row only if the row is kept, and the log counts model resets
    // and data changes.
    const QPersistentModelIndex jitaV = tab.rows()->index(1, 0);
    const rowprobe::ModelLog log(tab.rows());
    state->isLoadingPlanets.set({});
    // Colony 4 expires in two hours and so sorts between colony 2 (one hour) and colony 1 (none).
    // It arrives as an insertion: Jita V stays at row 1, with no reset and no changed rows.
    state->planets.mutate([&](auto &held) { held[second.id].push_back(colony(4, "Jita VII", "ice", 7200)); });
    settle();
    ASSERT_EQ(rowColonies(tab), (std::vector<qint64>{3, 2, 4, 1}));
    EXPECT_EQ(jitaV.row(), 1) << "the row was kept, not rebuilt";
    EXPECT_EQ(log.resets, 0);
    EXPECT_TRUE(log.changed.isEmpty());
}

TEST_F(GlobalPlanetaryTabTest, AClickOnARowOpensItsColonysSheet)
{
    global::GlobalPlanetaryTab tab(*state);
    tab.resize(900, 600);
    tab.show();
    settle();
    ASSERT_EQ(rowColonies(tab), (std::vector<qint64>{3, 2, 1}));
    // Row 1 is the pilot's colony 2, so the detail id becomes "pilot-2".
    QTest::mouseClick(tab.list()->viewport(), Qt::LeftButton, {}, rowprobe::rowPoint(*tab.list(), 1));
    ASSERT_TRUE(tab.sheet());
    EXPECT_EQ(tab.detailItemID(), QStringLiteral("%1-2").arg(pilot.id));
}

} // namespace global_planetary_tab_test

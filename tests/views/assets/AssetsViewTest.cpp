#include "views/assets/AssetsView.h"

#include <QLabel>
#include <QListView>
#include <QStackedWidget>
#include <QToolButton>

#include "views/assets/AssetRows.h"
#include "views/kit/EmptyStatePanel.h"
#include "views/kit/ScreenParts.h"
#include "views/wallet/DataScreenFixture.h"

using screentest::DataScreenTest;

namespace {

records::EVEAsset item(qint64 id, const char *type, const char *location, std::optional<qint64> parent = {})
{
    records::EVEAsset a;
    a.id = id;
    a.typeID = id;
    a.typeName = QString::fromLatin1(type);
    a.locationName = QString::fromLatin1(location);
    a.regionName = QStringLiteral("The Forge");
    a.locationFlag = parent ? QStringLiteral("Cargo") : QStringLiteral("Hangar");
    a.parentItemID = parent;
    a.quantity = 1;
    return a;
}

QStringList shownRows(const QListView &list)
{
    QStringList rows;
    for (int i = 0; i < list.model()->rowCount(); ++i)
        rows << list.model()->index(i, 0).data().toString();
    return rows;
}

} // namespace

TEST_F(DataScreenTest, AssetsFollowEveryReplacementOfTheList)
{
    views::AssetsView view(*state);
    view.setCharacter(pilot);
    view.resize(1000, 700);
    view.show();
    settle();
    EXPECT_EQ(view.content()->currentIndex(), 1) << "No Assets";

    state->assets.set({{pilot.id, {item(1, "Raven", "Jita"), item(2, "Tritanium", "Jita", 1)}}});
    settle();
    EXPECT_EQ(view.content()->currentIndex(), 2);
    EXPECT_EQ(shownRows(*view.list()), (QStringList{QStringLiteral("Jita"), QStringLiteral("Raven")}));

    view.toggleExpanded(1);
    EXPECT_EQ(shownRows(*view.list()).size(), 3);

    // Same number of items, one moved: the sections follow at once.
    state->assets.set({{pilot.id, {item(1, "Raven", "Amarr"), item(2, "Tritanium", "Amarr", 1)}}});
    settle();
    EXPECT_EQ(shownRows(*view.list()),
              (QStringList{QStringLiteral("Amarr"), QStringLiteral("Raven"), QStringLiteral("Tritanium")}));
}

// Hidden, the screen derives nothing; shown again, it derives once what changed
// meanwhile, and nothing when nothing did.
TEST_F(DataScreenTest, AssetsDeriveOnlyWhatChangedWhileHidden)
{
    state->assets.set({{pilot.id, {item(1, "Raven", "Jita")}}});
    state->assetMarketPrices.set({{1, 10.0}});
    views::AssetsView view(*state);
    view.setCharacter(pilot);
    view.resize(1000, 700);
    view.show();
    settle();
    ASSERT_EQ(shownRows(*view.list()), (QStringList{QStringLiteral("Jita"), QStringLiteral("Raven")}));
    const int shown = view.rebuilds();

    view.hide();
    view.show();
    settle();
    EXPECT_EQ(view.rebuilds(), shown) << "shown again with nothing changed";

    view.hide();
    state->assets.set({{pilot.id, {item(1, "Raven", "Amarr")}}});
    state->assetMarketPrices.set({{1, 20.0}});
    settle();
    EXPECT_EQ(view.rebuilds(), shown) << "hidden: no work";
    view.show();
    settle();
    EXPECT_EQ(view.rebuilds(), shown + 1) << "shown: once";
    EXPECT_EQ(shownRows(*view.list()), (QStringList{QStringLiteral("Amarr"), QStringLiteral("Raven")}));
}

TEST_F(DataScreenTest, AssetsSearchHidesTheFilterBarAndDebounces)
{
    state->assets.set({{pilot.id, {item(1, "Raven", "Jita"), item(2, "Tritanium", "Jita", 1)}}});
    views::AssetsView view(*state);
    view.setCharacter(pilot);
    view.resize(1000, 700);
    view.show();
    settle();
    ASSERT_TRUE(view.filterBar()->isVisible());

    for (const char *text : {"t", "tr", "tri", "trit"})
        view.searchRow()->field()->setText(QString::fromLatin1(text));
    EXPECT_FALSE(view.filterBar()->isVisible());
    EXPECT_TRUE(view.model().searchResults().empty()) << "no search before the pause";
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.model().searchResults().size() == 1; }, 2000));
    EXPECT_EQ(shownRows(*view.list()), QStringList{QStringLiteral("Tritanium")});

    view.searchRow()->field()->setText(QStringLiteral("<b>zzz</b>"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownRows(*view.list()).size() == 1 &&
                                             shownRows(*view.list())[0].startsWith(QLatin1String("No items")); },
                                2000));
    EXPECT_EQ(shownRows(*view.list())[0], QStringLiteral("No items match \"<b>zzz</b>\""));

    view.searchRow()->clearButton()->click();
    EXPECT_TRUE(view.model().searchResults().empty()) << "clearing empties the results at once";
    EXPECT_TRUE(view.filterBar()->isVisible());
}

TEST_F(DataScreenTest, AssetsFilterBarNarrowShowsSymbolsOnly)
{
    state->assets.set({{pilot.id, {item(1, "Raven", "Jita")}}});
    views::AssetsView view(*state);
    view.setCharacter(pilot);
    view.resize(700, 600);
    view.show();
    settle();
    const auto menus = view.filterBar()->findChildren<views::FilterMenuButton *>();
    ASSERT_EQ(menus.size(), 4);
    EXPECT_EQ(menus[0]->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_FALSE(menus[3]->isEnabled()) << "no containers: the container menu is disabled";
    view.resize(1200, 600);
    settle();
    const auto wide = view.filterBar()->findChildren<views::FilterMenuButton *>();
    EXPECT_EQ(wide[0]->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(wide[0]->text(), QStringLiteral("All Regions"));
}

TEST_F(DataScreenTest, AssetCountsSayItemForExactlyOne)
{
    state->assets.set({{pilot.id, {item(1, "Raven", "Jita"), item(2, "Tritanium", "Jita", 1)}}});
    views::AssetsView view(*state);
    view.setCharacter(pilot);
    view.resize(1000, 700);
    view.show();
    settle();
    auto *count = view.findChild<QLabel *>(QStringLiteral("assetCount"));
    ASSERT_TRUE(count);
    EXPECT_EQ(count->text(), QStringLiteral("2 items"));
    EXPECT_TRUE(views::assetNodeDetail(item(1, "Raven", "Jita"), 1).back().text == QStringLiteral("1 item"))
        << "a container holding one item";

    state->assets.set({{pilot.id, {item(1, "Raven", "Jita")}}});
    settle();
    EXPECT_EQ(count->text(), QStringLiteral("1 item"));
}

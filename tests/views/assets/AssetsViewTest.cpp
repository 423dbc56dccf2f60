#include "views/assets/AssetsView.h"

#include <QCoreApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QListView>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>

#include "views/assets/AssetRows.h"
#include "views/kit/EmptyStatePanel.h"
#include "views/kit/HeldScreenWorkers.h"
#include "views/kit/MenuChoice.h"
#include "views/kit/PaintedRow.h"
#include "views/kit/ScreenParts.h"
#include "views/kit/ScreenWorkers.h"
#include "views/kit/SlicedCopy.h"
#include "views/wallet/DataScreenFixture.h"
#include "support/WaitUntil.h"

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

// The pilot's asset screen of `size`, shown.
std::unique_ptr<views::AssetsView> shownAssets(app::AppState &state, const records::EVECharacter &pilot, QSize size)
{
    auto view = std::make_unique<views::AssetsView>(state);
    view->setCharacter(pilot);
    view->resize(size);
    view->show();
    return view;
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
    const auto screen = shownAssets(*state, pilot, {1000, 700});
    views::AssetsView &view = *screen;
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
    const auto screen = shownAssets(*state, pilot, {1000, 700});
    views::AssetsView &view = *screen;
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
    const auto screen = shownAssets(*state, pilot, {1000, 700});
    views::AssetsView &view = *screen;
    settle();
    ASSERT_TRUE(view.filterBar()->isVisible());

    for (const char *text : {"t", "tr", "tri", "trit"})
        view.searchRow()->field()->setText(QString::fromLatin1(text));
    EXPECT_FALSE(view.filterBar()->isVisible());
    EXPECT_TRUE(view.model().searchResults().empty()) << "no search before the pause";
    ASSERT_TRUE(testsupport::waitUntil([&] { return view.model().searchResults().size() == 1; }));
    EXPECT_EQ(shownRows(*view.list()), QStringList{QStringLiteral("Tritanium")});

    view.searchRow()->field()->setText(QStringLiteral("<b>zzz</b>"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shownRows(*view.list()).size() == 1 &&
                                             shownRows(*view.list())[0].startsWith(QLatin1String("No items")); }));
    EXPECT_EQ(shownRows(*view.list())[0], QStringLiteral("No items match \"<b>zzz</b>\""));

    view.searchRow()->clearButton()->click();
    EXPECT_TRUE(view.model().searchResults().empty()) << "clearing empties the results at once";
    EXPECT_TRUE(view.filterBar()->isVisible());
}

TEST_F(DataScreenTest, AssetsFilterBarNarrowShowsSymbolsOnly)
{
    state->assets.set({{pilot.id, {item(1, "Raven", "Jita")}}});
    const auto screen = shownAssets(*state, pilot, {700, 600});
    views::AssetsView &view = *screen;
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
    const auto screen = shownAssets(*state, pilot, {1000, 700});
    views::AssetsView &view = *screen;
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

namespace {

bool eventually(const std::function<bool()> &condition)
{
    return testsupport::waitUntil(condition);
}

int rowNamed(const QListView &list, const QString &text)
{
    return static_cast<int>(shownRows(list).indexOf(text));
}

// A long list of ships in one station, two of them holders with one item each.
std::vector<records::EVEAsset> longList(std::size_t count)
{
    std::vector<records::EVEAsset> assets;
    for (std::size_t i = 0; i < count; ++i)
        assets.push_back(item(qint64(1000 + i), QStringLiteral("Item %1").arg(i, 4, 10, QLatin1Char('0')).toLatin1().constData(), "Jita"));
    assets.push_back(item(20, "Item 0150 Box", "Jita"));
    assets.push_back(item(21, "Ore", "Jita", 20));
    assets.push_back(item(30, "Item 0160 Crate", "Jita"));
    assets.push_back(item(31, "Ice", "Jita", 30));
    return assets;
}

} // namespace

// A long list is derived on a worker: the rows shown stay until the new ones are in
// place, a choice made meanwhile is honoured, and the open holders, the current row
// and the row at the top survive, with no reset of the list.
TEST_F(DataScreenTest, LongAssetListsAreDerivedOnAWorkerAndKeepTheUsersPlace)
{
    std::vector<records::EVEAsset> assets = longList(views::AssetsView::WorkerBuildRecords);
    state->assets.set({{pilot.id, assets}});
    const auto screen = shownAssets(*state, pilot, {1000, 500});
    views::AssetsView &view = *screen;
    QListView &list = *view.list();
    ASSERT_TRUE(eventually([&] { return !view.isBuilding() && rowNamed(list, QStringLiteral("Item 0150 Box")) >= 0; }));
    view.toggleExpanded(20);
    ASSERT_EQ(shownRows(list).value(rowNamed(list, QStringLiteral("Item 0150 Box")) + 1), QStringLiteral("Ore"));
    list.scrollTo(list.model()->index(rowNamed(list, QStringLiteral("Item 0140")), 0), QAbstractItemView::PositionAtTop);
    const QString top = list.indexAt(QPoint(1, 1)).data().toString();
    list.setCurrentIndex(list.model()->index(rowNamed(list, QStringLiteral("Item 0145")), 0));
    const int rebuilds = view.rebuilds();
    const QSignalSpy resets(list.model(), &QAbstractItemModel::modelReset);

    {
        viewstest::HeldScreenWorkers workers;
        assets.push_back(item(1, "Aardvark", "Jita"));
        state->assets.set({{pilot.id, assets}});
        ASSERT_TRUE(eventually([&] { return view.isBuilding(); }));
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(rowNamed(list, QStringLiteral("Aardvark")), -1) << "the shown rows stay until the build is done";
        view.toggleExpanded(30);
        EXPECT_EQ(shownRows(list).value(rowNamed(list, QStringLiteral("Item 0160 Crate")) + 1), QStringLiteral("Ice"))
            << "a choice shows at once";
    }
    ASSERT_TRUE(eventually([&] { return !view.isBuilding() && rowNamed(list, QStringLiteral("Aardvark")) >= 0; }));

    EXPECT_EQ(view.rebuilds(), rebuilds + 1) << "only a build made with the latest choices is put in place";
    EXPECT_EQ(shownRows(list).value(rowNamed(list, QStringLiteral("Item 0150 Box")) + 1), QStringLiteral("Ore"));
    EXPECT_EQ(shownRows(list).value(rowNamed(list, QStringLiteral("Item 0160 Crate")) + 1), QStringLiteral("Ice"))
        << "the holder opened while the list was built stays open";
    EXPECT_EQ(list.currentIndex().data().toString(), QStringLiteral("Item 0145"));
    EXPECT_EQ(list.indexAt(QPoint(1, 1)).data().toString(), top);
    EXPECT_EQ(resets.count(), 0) << "rows change in place";
}

// Hidden, a long list is neither copied nor derived; shown, it is derived once.
TEST_F(DataScreenTest, LongAssetListsWaitWhileHidden)
{
    state->assets.set({{pilot.id, longList(views::AssetsView::WorkerBuildRecords)}});
    const auto screen = shownAssets(*state, pilot, {1000, 500});
    views::AssetsView &view = *screen;
    ASSERT_TRUE(eventually([&] { return !view.isBuilding() && view.rebuilds() == 1; }));

    view.hide();
    std::vector<records::EVEAsset> more = longList(views::AssetsView::WorkerBuildRecords);
    more.push_back(item(1, "Aardvark", "Jita"));
    state->assets.set({{pilot.id, more}});
    settle();
    EXPECT_FALSE(view.isBuilding()) << "hidden: no work";
    EXPECT_EQ(view.rebuilds(), 1);

    view.show();
    ASSERT_TRUE(eventually([&] { return !view.isBuilding() && view.rebuilds() == 2; }));
    EXPECT_GE(rowNamed(*view.list(), QStringLiteral("Aardvark")), 0);
}

namespace {

// Clicks the row as a hand would: one it sees whole. The list brings a clicked row
// whole into view by itself once the double-click time has passed, whenever the
// machine gets to it; a row already whole gives that scroll nothing to do, so what a
// test reads after the click does not depend on when it comes.
void clickRow(QListView &list, const QString &text)
{
    const QModelIndex index = list.model()->index(rowNamed(list, text), 0);
    ASSERT_TRUE(index.isValid()) << text.toStdString();
    const QRect row = list.visualRect(index);
    ASSERT_TRUE(list.viewport()->rect().contains(row))
        << text.toStdString() << " at " << row.top() << ".." << row.bottom() << " in a view "
        << list.viewport()->height() << " high";
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, row.center());
}

// The filter menus: region, order, station, container.
views::FilterMenuButton *filter(const views::AssetsView &view, int index)
{
    return view.filterBar()->findChildren<views::FilterMenuButton *>().value(index);
}

// What each row shows as the list paints it: its first line.
QStringList paintedRows(const QListView &list)
{
    const auto *delegate = qobject_cast<const views::PaintedRowDelegate *>(list.itemDelegate());
    QStringList rows;
    for (int i = 0; i < list.model()->rowCount(); ++i) {
        const views::PaintedRow row = delegate->rowAt(list.model()->index(i, 0));
        rows << (row.lines.empty() || row.lines.front().parts.empty() ? QString() : row.lines.front().parts.front().text);
    }
    return rows;
}

} // namespace

// A clicked row is the list's current row. A choice that takes it away moves the
// current row while the rows are replaced, after the browser's lists changed: whatever
// reads the rows meanwhile (the list measuring them, a screen reader) finds each row
// not gone yet as it was, and then the list paints the rows of the choice.
TEST_F(DataScreenTest, AssetChoicesThatTakeTheClickedRowAwayShowTheirRows)
{
    const auto at = [this](qint64 id, const char *type, const char *location, const char *region,
                           std::optional<qint64> parent = {}) {
        records::EVEAsset a = item(id, type, location, parent);
        a.regionName = QString::fromLatin1(region);
        return a;
    };
    state->assets.set({{pilot.id,
                        {at(3, "Apocalypse", "Amarr", "Domain"), at(4, "Punisher", "Amarr", "Domain"),
                         at(1, "Raven", "Dodixie", "Sinq Laison"), at(2, "Tritanium", "Dodixie", "Sinq Laison", 1),
                         at(5, "Drake", "Jita", "The Forge"), at(6, "Tengu", "Jita", "The Forge")}}});
    state->assetMarketPrices.set({{1, 100.0}, {5, 10.0}, {3, 1.0}});
    const QStringList dodixie{QStringLiteral("Dodixie"), QStringLiteral("Raven"), QStringLiteral("Tritanium")};
    const struct {
        const char *why;
        const char *clicked;
        std::function<void(views::AssetsView &)> choose;
        QStringList shown;
    } cases[] = {
        {"another region", "Apocalypse",
         [](views::AssetsView &view) { viewstest::chooseFromMenu(filter(view, 0), QStringLiteral("Sinq Laison")); }, dodixie},
        {"another station", "Punisher",
         [](views::AssetsView &view) { viewstest::chooseFromMenu(filter(view, 2), QStringLiteral("Dodixie")); }, dodixie},
        {"another order", "Tritanium",
         [](views::AssetsView &view) { viewstest::chooseFromMenu(filter(view, 1), records::label(records::AssetStationSortMode::ByValue)); },
         dodixie + QStringList{QStringLiteral("Jita"), QStringLiteral("Drake"), QStringLiteral("Tengu"),
                               QStringLiteral("Amarr"), QStringLiteral("Apocalypse"), QStringLiteral("Punisher")}},
        {"its holder closed", "Tritanium", [](views::AssetsView &view) { clickRow(*view.list(), QStringLiteral("Raven")); },
         {QStringLiteral("Amarr"), QStringLiteral("Apocalypse"), QStringLiteral("Punisher"), QStringLiteral("Dodixie"),
          QStringLiteral("Raven"), QStringLiteral("Jita"), QStringLiteral("Drake"), QStringLiteral("Tengu")}},
        {"a search", "Apocalypse",
         [](views::AssetsView &view) {
             view.searchRow()->field()->setText(QStringLiteral("ng"));
             ASSERT_TRUE(testsupport::waitUntil([&] { return view.model().searchResults().size() == 1; }));
         },
         {QStringLiteral("Tengu")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const auto screen = shownAssets(*state, pilot, {1000, 700});
        views::AssetsView &view = *screen;
        settle();
        QListView &list = *view.list();
        clickRow(list, QStringLiteral("Raven"));
        ASSERT_EQ(shownRows(list).value(rowNamed(list, QStringLiteral("Raven")) + 1), QStringLiteral("Tritanium"));
        clickRow(list, QString::fromLatin1(c.clicked));
        ASSERT_EQ(list.currentIndex().data().toString(), QString::fromLatin1(c.clicked));

        const QStringList before = shownRows(list);
        std::vector<QStringList> readMeanwhile;
        const auto connection = QObject::connect(list.model(), &QAbstractItemModel::rowsAboutToBeRemoved, &list, [&] {
            readMeanwhile.push_back(shownRows(list));
            readMeanwhile.push_back(paintedRows(list));
        });
        c.choose(view);
        QObject::disconnect(connection);
        for (const QStringList &read : readMeanwhile) {
            // Rows of the list before, in their order.
            qsizetype from = 0;
            for (const QString &name : read) {
                from = before.indexOf(name, from);
                ASSERT_GE(from, 0) << read.join(QLatin1Char('|')).toStdString();
                ++from;
            }
        }
        (void)view.grab();
        settle();
        EXPECT_EQ(shownRows(list), c.shown);
        EXPECT_EQ(paintedRows(list), c.shown);
    }
}

// Opening or closing a holder, above the place shown, below it or at the top, leaves
// the row at the top where it was.
TEST_F(DataScreenTest, OpeningAHolderKeepsTheRowAtTheTop)
{
    std::vector<records::EVEAsset> assets = longList(200);
    assets.push_back(item(40, "Item 0050 Chest", "Jita"));
    for (qint64 i = 41; i < 60; ++i)
        assets.push_back(item(i, "Ore", "Jita", 40));
    state->assets.set({{pilot.id, assets}});
    const struct {
        const char *why;
        const char *holder;
        const char *top;
        bool click;
    } cases[] = {
        {"above the place shown", "Item 0050 Chest", "Item 0140", false},
        {"below the top", "Item 0150 Box", "Item 0140", true},
        {"at the top", "Item 0150 Box", "Item 0150 Box", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // Tall enough to show the holder below the top whole (see clickRow).
        const auto screen = shownAssets(*state, pilot, {1000, 600});
        views::AssetsView &view = *screen;
        settle();
        // The price load the showing starts ends with a rebuild: it lands before the
        // place is taken, not between the clicks.
        finishShowing();
        QListView &list = *view.list();
        const QString top = QString::fromLatin1(c.top);
        list.scrollTo(list.model()->index(rowNamed(list, top), 0), QAbstractItemView::PositionAtTop);
        const QString holder = QString::fromLatin1(c.holder);
        // The row at the top starts partly scrolled out, unless it is the holder
        // clicked, which a hand clicks whole (see clickRow).
        if (!c.click || holder != top)
            list.verticalScrollBar()->setValue(list.verticalScrollBar()->value() + 3);
        settle();
        ASSERT_EQ(list.indexAt(QPoint(1, 1)).data().toString(), top);
        const int offset = list.visualRect(list.indexAt(QPoint(1, 1))).top();
        const qint64 holderID = holder == QStringLiteral("Item 0050 Chest") ? 40 : 20;
        for (int i = 0; i < 2; ++i) {
            if (c.click)
                clickRow(list, holder);
            else
                view.toggleExpanded(holderID);
            settle();
            EXPECT_EQ(shownRows(list).value(rowNamed(list, holder) + 1) == QStringLiteral("Ore"), i == 0);
            EXPECT_EQ(list.indexAt(QPoint(1, 1)).data().toString().toStdString(), top.toStdString());
            EXPECT_EQ(list.visualRect(list.indexAt(QPoint(1, 1))).top(), offset);
        }
    }
}

// Hidden while a long list is copied or built, the view stops the copy and keeps a
// build's result: nothing is put in place while hidden, and the next showing catches
// up once, with the result that waited when nothing changed since.
TEST_F(DataScreenTest, LongAssetListsStopTheirWorkWhenHidden)
{
    const struct {
        const char *why;
        std::size_t count;
        bool holdWorkers;
    } cases[] = {
        {"while the list is copied", views::SlicedCopy<records::EVEAsset>::RecordsPerSlice + 10, false},
        {"while the list is built on a worker", views::AssetsView::WorkerBuildRecords, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        state->assets.set({{pilot.id, longList(views::AssetsView::WorkerBuildRecords)}});
        state->assetMarketPrices.set({{1000, 1.0}});
        const auto screen = shownAssets(*state, pilot, {1000, 500});
        views::AssetsView &view = *screen;
        ASSERT_TRUE(eventually([&] { return !view.isBuilding() && view.rebuilds() == 1; }));
        view.hide();
        std::vector<records::EVEAsset> more = longList(c.count);
        more.push_back(item(1, "Aardvark", "Jita"));
        state->assets.set({{pilot.id, more}});
        settle();
        ASSERT_TRUE(viewstest::showAndHideAtOnce(view, c.holdWorkers));
        settle();
        EXPECT_FALSE(view.isBuilding()) << "hidden: no work";
        EXPECT_EQ(view.rebuilds(), 1) << "hidden: nothing put in place";
        EXPECT_EQ(rowNamed(*view.list(), QStringLiteral("Aardvark")), -1);

        view.show();
        if (c.holdWorkers) {
            EXPECT_EQ(view.rebuilds(), 2) << "the result that waited is put in place as the view shows";
        }
        ASSERT_TRUE(eventually([&] { return !view.isBuilding() && view.rebuilds() >= 2; }));
        settle();
        EXPECT_EQ(view.rebuilds(), 2) << "shown: once";
        EXPECT_GE(rowNamed(*view.list(), QStringLiteral("Aardvark")), 0);
    }
}

// A choice on a long list is derived on a worker, as a change of its items is: the
// rows shown stay until the new ones are in place, and then show the choice.
TEST_F(DataScreenTest, ChoicesOnLongAssetListsAreDerivedOnAWorker)
{
    std::vector<records::EVEAsset> assets = longList(views::AssetsView::WorkerBuildRecords);
    assets.push_back(item(1, "Aardvark", "Amarr"));
    state->assets.set({{pilot.id, assets}});
    state->assetMarketPrices.set({{1, 1.0}, {1000, 1e9}});
    const struct {
        const char *why;
        std::function<void(views::AssetsView &)> choose;
        QStringList firstRows;
    } cases[] = {
        {"a station", [](views::AssetsView &view) { viewstest::chooseFromMenu(filter(view, 2), QStringLiteral("Jita")); },
         {QStringLiteral("Jita"), QStringLiteral("Item 0000")}},
        {"the order",
         [](views::AssetsView &view) {
             viewstest::chooseFromMenu(filter(view, 1), records::label(records::AssetStationSortMode::ByValue));
         },
         {QStringLiteral("Jita"), QStringLiteral("Item 0000")}},
        {"a search", [](views::AssetsView &view) { view.searchRow()->field()->setText(QStringLiteral("aardv")); },
         {QStringLiteral("Aardvark")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const auto screen = shownAssets(*state, pilot, {1000, 500});
        views::AssetsView &view = *screen;
        ASSERT_TRUE(eventually([&] { return !view.isBuilding() && view.rebuilds() == 1; }));
        const QStringList before = shownRows(*view.list());
        ASSERT_EQ(before.mid(0, 3), (QStringList{QStringLiteral("Amarr"), QStringLiteral("Aardvark"), QStringLiteral("Jita")}));
        {
            viewstest::HeldScreenWorkers workers;
            c.choose(view);
            ASSERT_TRUE(eventually([&] { return view.isBuilding(); }));
            settle();
            EXPECT_EQ(shownRows(*view.list()), before) << "the rows shown stay until the new ones are in place";
        }
        ASSERT_TRUE(eventually([&] { return !view.isBuilding() && view.rebuilds() == 2; }));
        EXPECT_EQ(shownRows(*view.list()).mid(0, int(c.firstRows.size())), c.firstRows);
    }
}

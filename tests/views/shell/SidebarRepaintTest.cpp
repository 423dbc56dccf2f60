// What the sidebar draws again when one character's state moves: that character's
// row, never the whole list, since every screen of the window pays for the paint.
#include <functional>

#include <QListView>
#include <QPaintEvent>
#include <QRegion>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "../wallet/DataScreenFixture.h"
#include "platform/Hosts.h"
#include "platform/Settings.h"
#include "support/FakeServer.h"
#include "views/kit/ImageLoader.h"
#include "views/kit/PlainText.h"
#include "views/shell/SidebarListView.h"
#include "views/shell/SidebarModel.h"
#include "support/WaitUntil.h"

namespace sidebar_repaint_test {

// Gathers the region of every paint of a widget.
class PaintedRegion final : public QObject
{
public:
    // Starts gathering at construction, so only paints after it is made are counted; each test
    // step makes a fresh one.
    explicit PaintedRegion(QWidget *widget)
    {
        widget->installEventFilter(this);
    }

    // Union of every paint region seen; the tests compare its bounding rectangle with one row's
    // rectangle.
    QRegion region;

protected:
    // Returns false so every paint still reaches the widget; the filter only watches.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};

class SidebarRepaintTest : public screentest::DataScreenTest
{
protected:
    void SetUp() override
    {
        DataScreenTest::SetUp();
        // Portraits come from the fake services, never from the internet.
        platform::Settings().setValue(platform::hostSettingKey(platform::Host::Images), server.baseUrl().toString());
        std::vector<records::EVECharacter> characters;
        // Six characters with consecutive ids, named Pilot A to Pilot F, enough rows to tell one
        // row's repaint from the whole list's.
        for (int n = 0; n < 6; ++n) {
            records::EVECharacter character;
            character.id = 2112000001 + n;
            character.name = QStringLiteral("Pilot %1").arg(QChar(u'A' + n));
            characters.push_back(character);
        }
        state->characters.set(characters);
    }

    // The fake server that SetUp points the image host setting at.
    testsupport::FakeServer server;
};

TEST_F(SidebarRepaintTest, OneCharactersLoadingFlagRepaintsItsRowOnly)
{
    views::SidebarListView sidebar(*state);
    sidebar.resize(280, 700);
    sidebar.show();
    // As in the window, where one row is always chosen.
    sidebar.setSelection(views::SidebarSelection::character(state->characters.get().front()));
    settle();
    // The portraits come in first; each repaints its own row.
    views::ImageLoader &images = views::ImageLoader::of(*state);
    // Waits until no portrait is still loading, since each arrival repaints its own row and would
    // add to the region measured below.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        settle();
        for (const auto &character : state->characters.get())
            if (images.state(character.portraitURL()) == views::ImageLoader::State::Loading)
                return false;
        return true;
    }));
    settle();
    QListView *list = sidebar.list();
    const qint64 third = state->characters.get().at(2).id;
    // The model maps the third character's selection to its row; that row's visual rectangle is
    // the only area a repaint may touch.
    const int row = static_cast<const views::SidebarModel *>(list->model())
                        ->rowOf(views::SidebarSelection::character(state->characters.get().at(2)));
    ASSERT_GE(row, 0);
    const QRect rowRect = list->visualRect(list->model()->index(row, 0));

    const struct {
        const char *why;
        bool loading;
    } steps[] = {{"its load starts", true}, {"its load ends", false}};
    // Each step gets its own PaintedRegion, so only paints caused by that step's flag change are
    // counted.
    for (const auto &step : steps) {
        SCOPED_TRACE(step.why);
        PaintedRegion painted(list->viewport());
        state->isLoadingAssets.setAt(third, step.loading);
        settle();
        EXPECT_FALSE(painted.region.isEmpty()) << "the row shows its busy badge";
        // Uniting the painted bounds with the row rectangle leaves the row rectangle unchanged
        // only when every painted pixel lies inside the row.
        EXPECT_EQ(painted.region.boundingRect().united(rowRect), rowRect)
            << "painted " << painted.region.boundingRect().top() << ".." << painted.region.boundingRect().bottom()
            << ", row " << rowRect.top() << ".." << rowRect.bottom();
    }
}

TEST_F(SidebarRepaintTest, AnOwnersLoadOrErrorChangesItsRowAloneAndOnlyItsStatus)
{
    records::EVECorporation corporation;
    corporation.id = 98000001;
    corporation.name = QStringLiteral("Corp");
    // The corporation is stored before the sidebar is built, so the model has a row for it from
    // the start.
    state->corporations.set({corporation});
    views::SidebarListView sidebar(*state);
    sidebar.resize(280, 700);
    sidebar.show();
    settle();
    const views::SidebarModel &model = sidebar.model();
    const auto &characters = state->characters.get();
    const qint64 second = characters.at(1).id;
    const qint64 fourth = characters.at(3).id;
    const int secondRow = model.rowOf(views::SidebarSelection::character(characters.at(1)));
    const int fourthRow = model.rowOf(views::SidebarSelection::character(characters.at(3)));
    const int corporationRow = model.rowOf(views::SidebarSelection::corporation(corporation));
    ASSERT_GE(secondRow, 0);
    ASSERT_GE(fourthRow, 0);
    ASSERT_GE(corporationRow, 0);
    // The error holds markup, so the expected tool tip is what plainToolTip makes of it, not the
    // raw string.
    const QString error = QStringLiteral("<b>Token</b> revoked");

    using Badge = views::RowBadge;
    // Steps run in order on one model and build on each other: the second character's flags
    // accumulate, so erasing its error later leaves its two loads and the badge falls back from
    // Error to Busy. A row of -1 means no change may be reported at all.
    const struct {
        const char *why;
        std::function<void()> change;
        int row;
        Badge badge;
        QString toolTip;
    } steps[] = {
        {"a character's load starts", [&] { state->isLoadingAssets.setAt(second, true); }, secondRow, Badge::Busy, {}},
        {"a second load of it changes nothing shown", [&] { state->isLoadingWallet.setAt(second, true); }, -1,
         Badge::Busy, {}},
        {"an error wins over the load", [&] { state->characterErrors.setAt(second, error); }, secondRow, Badge::Error,
         views::plainToolTip(error)},
        {"another character's load", [&] { state->isLoadingMining.setAt(fourth, true); }, fourthRow, Badge::Busy, {}},
        {"its error goes, its loads still run", [&] { state->characterErrors.eraseAt(second); }, secondRow,
         Badge::Busy, {}},
        {"its loads end", [&] {
             state->isLoadingAssets.setAt(second, false);
             state->isLoadingWallet.setAt(second, false);
         }, secondRow, Badge::None, {}},
        {"a corporation's load starts", [&] { state->isLoadingCorpAssets.setAt(corporation.id, true); },
         corporationRow, Badge::Busy, {}},
        {"and ends", [&] { state->isLoadingCorpAssets.setAt(corporation.id, false); }, corporationRow, Badge::None,
         {}},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.why);
        // Fresh spies per step, so each count belongs to that step's change alone.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reshaped(&model, &QAbstractItemModel::layoutChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        step.change();
        settle();
        // No step may reshape or reset the model; every change has to arrive as a dataChanged.
        EXPECT_EQ(reshaped.count() + reset.count(), 0);
        if (step.row < 0) {
            EXPECT_EQ(changed.count(), 0);
            continue;
        }
        // The one report must start and end at the step's row, so no neighbouring row is redrawn.
        ASSERT_EQ(changed.count(), 1) << "one report, for the one row";
        EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), step.row);
        EXPECT_EQ(changed.at(0).at(1).value<QModelIndex>().row(), step.row);
        // Naming the roles tells the view that the row's texts, and so its size, stayed;
        // a report from deriving the whole list again names none.
        const auto roles = changed.at(0).at(2).value<QList<int>>();
        EXPECT_TRUE(roles.contains(views::SidebarModel::BadgeRole));
        EXPECT_FALSE(roles.contains(Qt::DisplayRole));
        const QModelIndex index = model.index(step.row);
        EXPECT_EQ(static_cast<Badge>(model.data(index, views::SidebarModel::BadgeRole).toInt()), step.badge);
        EXPECT_EQ(model.data(index, Qt::ToolTipRole).toString(), step.toolTip);
    }
    // No later step touched the fourth character, so its Busy badge from the mining load must
    // still be in the model's rows.
    EXPECT_EQ(model.rows().at(static_cast<std::size_t>(fourthRow)).badge, Badge::Busy)
        << "the other character's load still shows";
}

} // namespace sidebar_repaint_test

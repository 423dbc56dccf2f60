// What the sidebar draws again when one character's state moves: that character's
// row, never the whole list, since every screen of the window pays for the paint.
#include <QListView>
#include <QPaintEvent>
#include <QRegion>

#include <gtest/gtest.h>

#include "../wallet/DataScreenFixture.h"
#include "platform/Hosts.h"
#include "platform/Settings.h"
#include "support/FakeServer.h"
#include "views/kit/ImageLoader.h"
#include "views/shell/SidebarListView.h"
#include "views/shell/SidebarModel.h"

namespace sidebar_repaint_test {

// Gathers the region of every paint of a widget.
class PaintedRegion final : public QObject
{
public:
    explicit PaintedRegion(QWidget *widget)
    {
        widget->installEventFilter(this);
    }

    QRegion region;

protected:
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
        for (int n = 0; n < 6; ++n) {
            records::EVECharacter character;
            character.id = 2112000001 + n;
            character.name = QStringLiteral("Pilot %1").arg(QChar(u'A' + n));
            characters.push_back(character);
        }
        state->characters.set(characters);
    }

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
    ASSERT_TRUE(QTest::qWaitFor([&] {
        settle();
        for (const auto &character : state->characters.get())
            if (images.state(character.portraitURL()) == views::ImageLoader::State::Loading)
                return false;
        return true;
    }));
    settle();
    QListView *list = sidebar.list();
    const qint64 third = state->characters.get().at(2).id;
    const int row = static_cast<const views::SidebarModel *>(list->model())
                        ->rowOf(views::SidebarSelection::character(state->characters.get().at(2)));
    ASSERT_GE(row, 0);
    const QRect rowRect = list->visualRect(list->model()->index(row, 0));

    const struct {
        const char *why;
        bool loading;
    } steps[] = {{"its load starts", true}, {"its load ends", false}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.why);
        PaintedRegion painted(list->viewport());
        state->isLoadingAssets.setAt(third, step.loading);
        settle();
        EXPECT_FALSE(painted.region.isEmpty()) << "the row shows its busy badge";
        EXPECT_EQ(painted.region.boundingRect().united(rowRect), rowRect)
            << "painted " << painted.region.boundingRect().top() << ".." << painted.region.boundingRect().bottom()
            << ", row " << rowRect.top() << ".." << rowRect.bottom();
    }
}

} // namespace sidebar_repaint_test

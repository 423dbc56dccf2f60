/*
 * Tests the places where an owner's picture is drawn: the badge widget, a painted row's portrait,
 * a market order row and a mining capsule. Each is expected to draw a placeholder first and ask
 * the fake image server for the picture. Once the loader reports the picture Loaded, the next draw
 * must show the served colour. The fixture serves solid-colour PNGs as owner 7's character
 * portrait and corporation logo, so the colour found in a drawn image tells which picture arrived.
 * Further tests cover a name too long for the badge, and a fetch that fails and is tried again
 * after the retry delay on the fixture's clock.
 */
#include "views/kit/OwnerBadge.h"

#include <functional>

#include <QListView>
#include <QPainter>
#include <QStandardItemModel>

#include "support/FakeImages.h"
#include "support/FakeServer.h"
#include "storage/PictureFetch.h"
#include "views/global/WealthFixture.h"
#include "views/kit/ImageLoader.h"
#include "views/kit/PaintedRow.h"
#include "views/mining/OreBarChart.h"
#include "views/orders/MarketOrderRow.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace owner_badge_test {

using namespace wealthtest;


// Two distinct solid colours, so a drawn image shows whether the portrait or the logo was drawn.
const QColor PortraitColour(200, 40, 40);
const QColor LogoColour(40, 40, 200);

class OwnerBadgeTest : public WealthFixture
{
protected:
    void SetUp() override
    {
        WealthFixture::SetUp();
        // Image requests are pointed at the fake server before any badge is created.
        testsupport::useImageHost(server.baseUrl());
        server.get(QStringLiteral("/characters/7/portrait"), testsupport::pngResponse(PortraitColour));
        server.get(QStringLiteral("/corporations/7/logo"), testsupport::pngResponse(LogoColour));
    }

    static records::EVECharacter ownerSeven(bool isCorporation)
    {
        // A name far wider than the 80-pixel badges in these tests, so it always has to be cut.
        records::EVECharacter character = owner(7, "A very long pilot name that cannot fit <b>here</b>");
        character.isCorporation = isCorporation;
        return character;
    }

    views::ImageLoader &images() { return views::ImageLoader::of(*state); }

    testsupport::FakeServer server;
};

// A painted market order row, drawn as its list would draw it.
QImage paintedOrderRow(views::ImageLoader &images, const records::EVECharacter &owner)
{
    // The list only supplies a palette and parents the delegate, which is painted directly onto an
    // image; Qt's parenting deletes the delegate with the list.
    QListView list;
    views::orders::MarketOrderListModel model;
    records::EVEMarketOrder order;
    order.id = 1;
    order.typeName = QStringLiteral("Tritanium");
    order.volumeRemain = 1;
    model.setRows({{order, std::make_shared<const records::EVECharacter>(owner)}});
    list.setModel(&model);
    // The clock callback returns a null date and time.
    auto *delegate = new views::orders::MarketOrderRowDelegate(&images, [] { return QDateTime(); }, &list);
    QImage canvas(600, 80, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 600, 80);
    option.palette = list.palette();
    delegate->paint(&painter, option, model.index(0));
    return canvas;
}

// A painted row whose detail line opens with the owner's picture.
QImage paintedRowWithPortrait(views::ImageLoader &images, const records::EVECharacter &owner)
{
    QListView list;
    views::PaintedRow row;
    row.lines.push_back(views::RowLine{{{QStringLiteral("Title"), views::Tone::Primary}}});
    row.lines.push_back(views::RowLine{{{owner.name, views::Tone::Secondary}}});
    // The portrait sits on the second line, the owner's name, and this line is what draws the
    // picture.
    row.lines.back().portrait = owner.portraitURL();
    views::PaintedRowModel model;
    // A single row, so a default key is enough.
    model.setRows({row}, {views::RowKey{}});
    list.setModel(&model);
    views::PaintedRowDelegate delegate([&model](const QModelIndex &index) { return model.row(index.row()); });
    // Portraits are drawn only once the delegate has been given the loader and the list.
    delegate.showPortraits(images, &list);
    QImage canvas(600, 60, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 600, 60);
    option.palette = list.palette();
    delegate.paint(&painter, option, model.index(0));
    return canvas;
}


TEST_F(OwnerBadgeTest, EveryBadgeShowsThePortraitOrTheCorporationLogoOnceLoaded)
{
    using Draw = std::function<QImage(views::ImageLoader &, const records::EVECharacter &)>;
    const struct {
        const char *why;
        Draw draw;
    } badges[] = {
        {"the badge widget",
         [](views::ImageLoader &images, const records::EVECharacter &owner) {
             views::OwnerBadge badge(images, owner);
             badge.resize(80, badge.sizeHint().height());
             return badge.grab().toImage();
         }},
        {"a painted row's portrait", paintedRowWithPortrait},
        {"a market order row", paintedOrderRow},
        {"a mining contributor's capsule",
         [](views::ImageLoader &images, const records::EVECharacter &owner) {
             views::CharacterMiningBadge badge(&images, owner, QColor(Qt::darkGreen));
             badge.resize(badge.sizeHint());
             return badge.grab().toImage();
         }},
    };
    for (const auto &badge : badges) {
        for (bool isCorporation : {false, true}) {
            SCOPED_TRACE(badge.why);
            SCOPED_TRACE(isCorporation ? "a corporation" : "a character");
            // A loader of its own, so each badge starts its own load.
            views::ImageLoader images;
            // The log is cleared so waitForRequests counts only this run's requests.
            server.clearLog();
            const records::EVECharacter owner = ownerSeven(isCorporation);
            const QColor served = isCorporation ? LogoColour : PortraitColour;
            const QImage before = badge.draw(images, owner); // the placeholder, and the request
            // The first draw must not already contain the served colour; it has to be a
            // placeholder.
            EXPECT_FALSE(testsupport::showsColour(before, served));
            const QString path =
                isCorporation ? QStringLiteral("/corporations/7/logo") : QStringLiteral("/characters/7/portrait");
            ASSERT_TRUE(server.waitForRequests(1, path));
            ASSERT_TRUE(
                waitUntil([&] { return images.state(owner.portraitURL()) == views::ImageLoader::State::Loaded; }));
            EXPECT_TRUE(testsupport::showsColour(badge.draw(images, owner), served));
        }
    }
}

TEST_F(OwnerBadgeTest, ALongNameIsCutAndThePictureKeepsItsSize)
{
    views::OwnerBadge badge(images(), ownerSeven(false));
    badge.resize(80, badge.sizeHint().height());
    EXPECT_GE(badge.sizeHint().height(), views::OwnerBadge::PictureSide);
    // At 80 pixels, a size hint wider than the badge shows the name is cut instead of stretching
    // the badge.
    EXPECT_GT(badge.sizeHint().width(), badge.width()) << "the name is cut, the badge keeps its size";
    // The narrowest the badge may get is the picture's side, so the picture never shrinks.
    EXPECT_EQ(badge.minimumSizeHint().width(), views::OwnerBadge::PictureSide);
}

TEST_F(OwnerBadgeTest, APortraitThatCouldNotBeFetchedArrivesOnceTheServerIsUp)
{
    // A server started and stopped at once leaves a port where nothing listens, so the first fetch
    // is refused.
    int port = 0;
    {
        testsupport::FakeServer notYetUp;
        port = notYetUp.port();
    }
    testsupport::useImageHost(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
    const records::EVECharacter pilot = ownerSeven(false);
    views::OwnerBadge badge(images(), pilot);
    badge.resize(badge.sizeHint());
    (void)badge.grab(); // asks, and the connection is refused
    // Waits until loading ends either way, then expects it to have failed.
    ASSERT_TRUE(waitUntil([&] { return images().state(pilot.portraitURL()) != views::ImageLoader::State::Loading; }));
    EXPECT_EQ(images().state(pilot.portraitURL()), views::ImageLoader::State::Failed);

    // A new server on the same port, so the same picture URL now gets an answer.
    testsupport::FakeServer up(port);
    up.get(QStringLiteral("/characters/7/portrait"), testsupport::pngResponse(PortraitColour));
    // Advances the fixture's clock by the retry delay, in milliseconds, so the failed picture is
    // due for another try.
    clock->advance(storage::PictureRetry::DelaySeconds * 1000);
    (void)badge.grab(); // a later redraw asks again
    ASSERT_TRUE(up.waitForRequests(1, QStringLiteral("/characters/7/portrait")));
    ASSERT_TRUE(waitUntil([&] { return images().state(pilot.portraitURL()) == views::ImageLoader::State::Loaded; }));
    EXPECT_TRUE(testsupport::showsColour(badge.grab().toImage(), PortraitColour));
}

} // namespace owner_badge_test

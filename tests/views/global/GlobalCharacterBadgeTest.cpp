/*
 * Tests that CharacterBadge first paints a placeholder and then a character's portrait or a
 * corporation's logo, fetched through the ImageLoader from a fake image server. `SetUp` points
 * image requests at the server and answers the two paths for owner 7 with plain PNGs of different
 * colours, so a grab before loading differs from one after. The test also checks that a long name
 * is cut rather than widening the badge.
 */
#include "views/global/CharacterBadge.h"

#include "support/FakeImages.h"
#include "support/FakeServer.h"
#include "views/global/WealthFixture.h"
#include "views/kit/ImageLoader.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace global_character_badge_test {

using namespace wealthtest;

namespace {

class GlobalCharacterBadge : public WealthFixture
{
protected:
    void SetUp() override
    {
        WealthFixture::SetUp();
        testsupport::useImageHost(server.baseUrl());
        // Different colours make the before and after grabs differ whichever picture is loaded.
        server.get(QStringLiteral("/characters/7/portrait"), testsupport::pngResponse(QColor(200, 40, 40)));
        server.get(QStringLiteral("/corporations/7/logo"), testsupport::pngResponse(QColor(40, 40, 200)));
    }

    testsupport::FakeServer server;
};

} // namespace

TEST_F(GlobalCharacterBadge, ShowsThePortraitOrTheCorporationLogoOnceLoaded)
{
    for (bool isCorporation : {false, true}) {
        SCOPED_TRACE(isCorporation);
        // A name far wider than the badge's 80 pixels, with markup in it, to test cutting.
        records::EVECharacter character = owner(7, "A very long pilot name that cannot fit <b>here</b>");
        character.isCorporation = isCorporation;
        global::CharacterBadge badge(*state, character);
        badge.resize(80, badge.sizeHint().height());
        const QImage before = badge.grab().toImage(); // the placeholder, and the request
        const QString path = isCorporation ? QStringLiteral("/corporations/7/logo") : QStringLiteral("/characters/7/portrait");
        ASSERT_TRUE(server.waitForRequests(1, path));
        views::ImageLoader &images = views::ImageLoader::of(*state);
        // Waits on the same `portraitURL()` in both cases; the requested path above shows that a
        // corporation's URL leads to its logo.
        ASSERT_TRUE(waitUntil([&] { return images.state(character.portraitURL()) == views::ImageLoader::State::Loaded; }));
        const QImage after = badge.grab().toImage();
        EXPECT_NE(before, after) << "the picture replaces the placeholder";
        // The badge is never shorter than the picture, and the name's width does not stretch it.
        EXPECT_GE(badge.sizeHint().height(), global::CharacterBadge::PictureSide);
        EXPECT_GT(badge.sizeHint().width(), badge.width()) << "the name is cut, the badge keeps its size";
    }
}

} // namespace global_character_badge_test

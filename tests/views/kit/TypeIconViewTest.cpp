/*
 * Tests TypeIconView and typeIconVariant against a TypeIconCache kept in a temporary folder and
 * fed by a fake image server. typeIconVariant picks a copy, blueprint or plain picture from the
 * copy flag and a blueprint test. The view draws a placeholder until the cache has the picture,
 * draws the shipped missing picture after a 404, and switches variant when the blueprint set it
 * reads changes. waitUntilIdle on the cache marks the point where fetches are done.
 */
#include "views/kit/TypeIconView.h"

#include <QPainter>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "common/Observed.h"
#include "support/FakeImages.h"
#include "support/FakeServer.h"
#include "support/WaitUntil.h"

using storage::TypeIconCache;
using Variant = storage::TypeIconCache::Variant;
using namespace testsupport;

namespace {

constexpr qint64 Rifter = 587;
constexpr qint64 RifterBlueprint = 691;

// Colour at the centre of the widget as it renders right now.
QColor centreOf(QWidget &view)
{
    const QImage shot = view.grab().toImage();
    return shot.pixelColor(shot.width() / 2, shot.height() / 2);
}

class TypeIconViewTest : public ::testing::Test
{
protected:
    void SetUp() override { useImageHost(server.baseUrl()); }

    // folder is declared before cache, so its path exists when the cache is built and is removed
    // only after the cache is gone.
    QTemporaryDir folder;
    FakeServer server;
    TypeIconCache cache{folder.path()};
};


TEST(TypeIconVariant, CopyFlagThenBlueprintSetThenPlainIcon)
{
    // The copy flag decides first, then the blueprint test, and otherwise the plain icon.
    const views::BlueprintTest isBlueprint = [](qint64 typeID) { return typeID == RifterBlueprint; };
    const struct {
        const char *why;
        qint64 typeID;
        std::optional<bool> isCopy;
        Variant variant;
    } cases[] = {
        {"a blueprint type shows its blueprint picture", RifterBlueprint, std::nullopt, Variant::Bp},
        {"the flag false is no copy", RifterBlueprint, false, Variant::Bp},
        {"a copy shows the copy picture", RifterBlueprint, true, Variant::Bpc},
        {"the copy flag wins even outside the blueprint set", Rifter, true, Variant::Bpc},
        {"any other type shows its icon", Rifter, std::nullopt, Variant::Icon},
        {"and so with the flag false", Rifter, false, Variant::Icon},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(views::typeIconVariant(c.typeID, c.isCopy, isBlueprint), c.variant);
    }
    // With no blueprint test at all, even a blueprint type gets the plain icon.
    EXPECT_EQ(views::typeIconVariant(RifterBlueprint, std::nullopt, {}), Variant::Icon);
}

TEST_F(TypeIconViewTest, ShowsThePlaceholderThenThePicture)
{
    serveTypeImage(server, Rifter, QStringLiteral("icon"), pngResponse(Qt::red));
    views::TypeIconView view(&cache, {}, Rifter, std::nullopt, 32);
    // The size hint follows the requested side of 32.
    view.resize(view.sizeHint());
    EXPECT_EQ(view.size(), QSize(32, 32));

    const QColor placeholder = centreOf(view);
    EXPECT_NE(placeholder, QColor(Qt::red));
    // Before the cache answers, the centre is neither the picture's red nor the bare window
    // colour.
    EXPECT_NE(placeholder, view.palette().color(QPalette::Window)) << "the placeholder is drawn";

    ASSERT_TRUE(waitUntilIdle(cache));
    EXPECT_EQ(centreOf(view), QColor(Qt::red));
}

TEST_F(TypeIconViewTest, KnownMissingShowsTheShippedMissingPicture)
{
    serveTypeImage(server, Rifter, QStringLiteral("icon"), FakeResponse::error(404));
    views::TypeIconView view(&cache, {}, Rifter, std::nullopt, 64);
    view.resize(view.sizeHint());
    ASSERT_TRUE(waitUntilIdle(cache));

    ASSERT_EQ(cache.missingImage().size(), QSize(64, 64)) << "the resource is compiled into the views library";
    // The picture is partly transparent: the grab shows it over the window colour.
    QImage expected(view.size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(view.palette().color(QPalette::Window));
    QPainter(&expected).drawImage(expected.rect(), cache.missingImage());
    EXPECT_EQ(view.grab().toImage().convertToFormat(expected.format()), expected);
}

TEST_F(TypeIconViewTest, SwitchesToTheBlueprintPictureWhenTheBlueprintSetArrives)
{
    serveTypeImage(server, RifterBlueprint, QStringLiteral("icon"), pngResponse(Qt::red));
    serveTypeImage(server, RifterBlueprint, QStringLiteral("bp"), pngResponse(Qt::blue));
    common::Observed<QSet<qint64>> blueprintTypeIDs;
    // The test reads the Observed set on every call, so its answer changes when the set does. At
    // first the set is empty, so the plain icon, red, shows.
    views::TypeIconView view(&cache, [&](qint64 typeID) { return blueprintTypeIDs.get().contains(typeID); },
                             RifterBlueprint, std::nullopt, 32);
    view.resize(view.sizeHint());
    ASSERT_TRUE(waitUntilIdle(cache));
    EXPECT_EQ(centreOf(view), QColor(Qt::red));

    blueprintTypeIDs.set({RifterBlueprint});
    // Changing the set makes the view request the bp picture; the test waits for that request and
    // then for the cache to finish.
    ASSERT_TRUE(server.waitForRequests(1, typeImagePath(RifterBlueprint, QStringLiteral("bp"))));
    ASSERT_TRUE(waitUntilIdle(cache));
    // The view takes the new picture on a later turn of the event loop.
    ASSERT_TRUE(testsupport::waitUntil([&] { return centreOf(view) == QColor(Qt::blue); }));
}

} // namespace

/*
 * Checks the shared view kit: text styles keep their size order and stay readable in a light and a
 * dark palette, icon symbols found in the application sources resolve to installed theme icons,
 * tinted and shipped glyphs take the right colours, fitLine drops pieces together with their
 * separators, and ImageLoader fetches once, retries only passing failures after its delay and cuts
 * pictures to shape. The helpers in the anonymous namespaces build palettes, measure contrast and
 * composite colours, and symbolsInSources scans the source tree with regular expressions. Tests
 * that change the application palette put the old one back before they return, so later tests see
 * it unchanged.
 */
#include <chrono>
#include <algorithm>
#include <cmath>
#include <limits>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QIcon>
#include <QLabel>
#include <QPalette>
#include <QSignalSpy>

#include <QSet>

#include <gtest/gtest.h>

#include "support/FakeImages.h"
#include "support/FakeServer.h"
#include "platform/Clock.h"
#include "storage/PictureFetch.h"
#include "records/AssetTree.h"
#include "records/IndustryRecords.h"
#include "records/KillmailRecords.h"
#include "records/PlanetaryRules.h"
#include "views/kit/Icons.h"
#include "views/kit/ImageLoader.h"
#include "views/kit/ListParts.h"
#include "views/kit/Style.h"
#include "support/WaitUntil.h"

using namespace testsupport;
using views::ImageLoader;

namespace {

// Only the window and its text colour are set; every other role keeps QPalette's default.
QPalette paletteWith(QColor window, QColor text)
{
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    return palette;
}

// Contrast ratio by relative luminance: each channel is linearised from sRGB and weighted
// 0.2126/0.7152/0.0722, then the lighter luminance plus 0.05 is divided by the darker plus 0.05.
// The result runs from 1 for equal colours to 21 for black on white, (1 + 0.05) / (0 + 0.05).
// Alpha is ignored, so translucent colours must be composited with over first.
double contrast(QColor a, QColor b)
{
    auto luminance = [](QColor c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Composites top over bottom by top's alpha and returns an opaque colour. For example, red at
// alpha 0.5 over white gives (1, 0.5, 0.5). This matters because a translucent foreground's
// contrast depends on what shows through it.
QColor over(QColor top, QColor bottom)
{
    const double a = top.alphaF();
    return QColor::fromRgbF(static_cast<float>(top.redF() * a + bottom.redF() * (1 - a)),
                            static_cast<float>(top.greenF() * a + bottom.greenF() * (1 - a)),
                            static_cast<float>(top.blueF() * a + bottom.blueF() * (1 - a)));
}

// Returns false only if waitUntil gives up while the url is still Loading; the state it ends in
// may be Loaded or Failed, so callers check it afterwards.
bool waitFor(ImageLoader &loader, const QUrl &url)
{
    return testsupport::waitUntil([&] { return loader.state(url) != ImageLoader::State::Loading; });
}

} // namespace

TEST(Style, TextStylesKeepTheirOrderOfSize)
{
    using views::style::TextStyle;
    const TextStyle descending[] = {TextStyle::Title, TextStyle::Title2, TextStyle::Title3, TextStyle::Headline,
                                    TextStyle::Callout, TextStyle::Subheadline, TextStyle::Caption,
                                    TextStyle::Caption2};
    // Neighbours may be equal but the size never grows down the list; the index is streamed so a
    // failure names the pair.
    for (std::size_t i = 1; i < std::size(descending); ++i)
        EXPECT_GE(views::style::pointSize(descending[i - 1]), views::style::pointSize(descending[i])) << i;
    // Checked against a threshold rather than one weight, so any weight from DemiBold up passes.
    EXPECT_GE(views::style::font(TextStyle::Headline).weight(), QFont::DemiBold) << "headlines are bold";
}

TEST(Style, EveryLevelAndNamedColourIsReadableInBothPalettes)
{
    using views::style::Level;
    using views::style::Named;
    // A light and a dark palette; the trace label comes from isDark itself, and its two answers
    // are checked at the end.
    const QPalette palettes[] = {paletteWith(QColor(246, 246, 246), QColor(20, 20, 20)),
                                 paletteWith(QColor(36, 36, 38), QColor(235, 235, 235))};
    for (const QPalette &palette : palettes) {
        const QColor window = palette.color(QPalette::Window);
        SCOPED_TRACE(views::style::isDark(palette) ? "dark" : "light");
        // The secondary and tertiary foregrounds are composited over the window before measuring,
        // so any alpha they carry counts. The tertiary level is held to a lower ratio (1.8) than
        // the secondary (3.0).
        EXPECT_GE(contrast(over(views::style::foreground(Level::Secondary, palette), window), window), 3.0);
        EXPECT_GE(contrast(over(views::style::foreground(Level::Tertiary, palette), window), window), 1.8);
        for (Named colour : {Named::Red, Named::Orange, Named::Green, Named::Blue, Named::Purple, Named::Teal}) {
            SCOPED_TRACE(static_cast<int>(colour));
            // Named colours are measured as given, without compositing, against a floor of 2.0.
            EXPECT_GE(contrast(views::style::named(colour, palette), window), 2.0);
        }
    }
    EXPECT_FALSE(views::style::isDark(palettes[0]));
    EXPECT_TRUE(views::style::isDark(palettes[1]));
}

namespace {

// The symbol names written in the sources: every dotted name of lower-case words
// ("paperplane.fill") that is not a host or file name, and every single lower-case
// word on a line that hands a symbol on (a call or field naming a symbol or icon,
// a filter control, an empty state). Comments count too: a name there is one a
// reader would expect to work.
QMap<QString, QString> symbolsInSources()
{
    // Matches one double-quoted literal, escaped quotes included, and captures its contents; it is
    // used both to blank literals and to walk them.
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    // A symbol is one or more lower-case words of letters and digits, starting with a letter and
    // joined by dots: "trash" and "building.2" pass, "Trash" and "a-b" do not.
    static const QRegularExpression symbolShape(QStringLiteral(R"(^[a-z][a-z0-9]*(\.[a-z0-9]+)*$)"));
    // The words that make a line one that hands on a symbol; they are matched only against the
    // line with its literals blanked.
    static const QRegularExpression symbolContext(
        QStringLiteral("symbol|icon|addFilter|FilterMenuButton|FilterChip|EmptyStatePanel|tinted"),
        QRegularExpression::CaseInsensitiveOption);
    // Matches text ending in property( or property(QStringLiteral( or property(QByteArrayLiteral(.
    // A literal right after it is a property name, even though it has a symbol's shape.
    static const QRegularExpression propertyName(QStringLiteral(R"([pP]roperty\(\s*(QStringLiteral\(|QByteArrayLiteral\()?$)"));
    // Last dotted sections that mark a host or file name: "data.json" or "example.com" is skipped,
    // while "paperplane.fill" is kept.
    const QStringList notSymbols{QStringLiteral("com"), QStringLiteral("net"), QStringLiteral("uk"),
                                 QStringLiteral("app"), QStringLiteral("sqlite"), QStringLiteral("jsonl"),
                                 QStringLiteral("json"), QStringLiteral("tokens"), QStringLiteral("svg"),
                                 QStringLiteral("png"), QStringLiteral("desktop")};
    // The application sources, found relative to the test data folder the build passes in.
    const QString sources = QStringLiteral(QUILLMERE_TEST_DATA "/../../src");
    QMap<QString, QString> found; // symbol -> where it was first seen
    // Every .cpp and .h file below the sources, in any subfolder.
    QDirIterator files(sources, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        // The table itself lists theme names, not symbols.
        if (path.endsWith(QLatin1String("/views/kit/Icons.cpp")))
            continue;
        QFile file(path);
        // An unreadable file is recorded as a failure, but the scan still goes on through the
        // rest.
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            ADD_FAILURE() << "cannot read " << path.toStdString();
            continue;
        }
        int number = 0;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine());
            ++number;
            // Blanking literals before the context match keeps a context word inside a string from
            // counting. In setIcon(icon("trash")) the bare line setIcon(icon("")) still matches
            // icon, but a line whose only "icon" is inside quotes does not.
            QString bare = line;
            bare.replace(literal, QStringLiteral("\"\""));
            const bool handsOnSymbols = symbolContext.match(bare).hasMatch();
            for (auto it = literal.globalMatch(line); it.hasNext();) {
                const auto match = it.next();
                const QString text = match.captured(1);
                // The prefix up to the literal's start is what is tested, so only a property(
                // directly before the literal marks it as a property name.
                if (!symbolShape.match(text).hasMatch() || propertyName.match(line.left(match.capturedStart())).hasMatch())
                    continue;
                const bool dotted = text.contains(QLatin1Char('.'));
                // A dotted name counts on any line unless its last section is a host or file
                // ending; a single word counts only on a hands-on line. For example,
                // "cache.sqlite" is dropped, and "trash" counts in icon("trash") but not in
                // qDebug() << "trash".
                if (dotted ? notSymbols.contains(text.section(QLatin1Char('.'), -1)) : !handsOnSymbols)
                    continue;
                // Only the first place a symbol was seen is kept, as a path relative to the
                // sources plus a 1-based line number, for the failure trace.
                if (!found.contains(text))
                    found.insert(text, QDir(sources).relativeFilePath(path) + QLatin1Char(':') + QString::number(number));
            }
        }
    }
    return found;
}

} // namespace

TEST(Icons, EverySymbolTheApplicationNamesHasAnInstalledThemeIcon)
{
    // A symbol missing from the table, or mapped only to names the theme lacks, draws
    // the fallback glyph.
    views::icons::installTheme();
    QMap<QString, QString> symbols = symbolsInSources();
    // Guards against a wrong source path or broken patterns, since an empty scan would let the
    // loop below pass with nothing checked.
    ASSERT_GT(symbols.size(), 50) << "the source scan found almost nothing";
    // Symbols the records hand out from their own tables.
    const auto add = [&symbols](const QString &symbol, const char *from) {
        if (!symbols.contains(symbol))
            symbols.insert(symbol, QString::fromLatin1(from));
    };
    // Each listed activity ID, 0 included, is set on an otherwise default job and its activityIcon
    // is collected.
    for (const qint64 activity : {1, 3, 4, 5, 8, 9, 11, 0}) {
        records::EVEIndustryJob job;
        job.activityID = activity;
        add(job.activityIcon(), "industry activity");
    }
    // "unknown" is in the list, so whatever planetTypeIcon returns for it must have a theme icon
    // too.
    for (const char *type : {"temperate", "barren", "ice", "lava", "gas", "storm", "oceanic", "plasma", "unknown"})
        add(records::planetTypeIcon(QString::fromLatin1(type)), "planet type");
    for (const auto slot : records::EVEKillmail::Item::allSlots)
        add(records::EVEKillmail::Item::slotIcon(slot), "fitting slot");
    for (const auto mode : records::AllAssetStationSortModes)
        add(records::symbol(mode), "asset sort mode");
    for (const records::PinSection &section : records::pinSections())
        add(QString::fromLatin1(section.symbol), "colony sheet section");

    // Each symbol must resolve to an icon of the installed theme, and the trace names where the
    // symbol came from.
    for (auto it = symbols.cbegin(); it != symbols.cend(); ++it) {
        SCOPED_TRACE((it.key() + QStringLiteral(" (") + it.value() + QLatin1Char(')')).toStdString());
        EXPECT_TRUE(views::icons::hasThemeIcon(it.key()));
    }
}

TEST(Icons, EveryTabledSymbolGetsAnIconAndUnknownOnesTheFallback)
{
    views::icons::installTheme();
    // A sample of mapped symbols: for each, themeNames must be non-empty and icon() must be
    // non-null.
    const char *symbols[] = {"person.fill", "person.slash", "person.circle.fill", "person.badge.plus", "plus",
                             "arrow.clockwise", "trash", "building.2", "building.2.crop.circle.fill",
                             "exclamationmark.triangle.fill", "chart.bar.xaxis.ascending", "brain", "list.bullet",
                             "list.bullet.rectangle", "scope", "creditcard", "doc.text", "hammer", "oilcan.fill",
                             "globe", "chart.line.uptrend.xyaxis", "shippingbox", "shield", "chevron.down", "link"};
    for (const char *symbol : symbols) {
        SCOPED_TRACE(symbol);
        EXPECT_FALSE(views::icons::themeNames(QString::fromLatin1(symbol)).isEmpty());
        EXPECT_FALSE(views::icons::icon(QString::fromLatin1(symbol)).isNull());
    }
    // An unmapped symbol has no theme names, yet icon() still returns a fallback. The 22×22 pixmap
    // check proves that the fallback actually renders, not just that it exists.
    EXPECT_TRUE(views::icons::themeNames(QStringLiteral("no.such.symbol")).isEmpty());
    const QIcon unknown = views::icons::icon(QStringLiteral("no.such.symbol"));
    ASSERT_FALSE(unknown.isNull());
    EXPECT_FALSE(unknown.pixmap(22, 22).toImage().isNull());
}

TEST(Icons, TintedGlyphTakesTheColourAndKeepsItsShape)
{
    views::icons::installTheme();
    const QColor asked(255, 0, 0);
    // takesTheColour says whether every opaque pixel must be the asked colour, or whether the
    // glyph must keep its own colours.
    const struct {
        const char *symbol;
        bool takesTheColour;
    } cases[] = {
        {"person.fill", true},
        {"no.such.symbol", true},
        // The theme has snow only in colour; the shipped glyph is of one.
        {"snowflake", true},
        // The theme's orange triangle with its white mark: one colour would leave a plain triangle.
        {"exclamationmark.triangle.fill", false},
        {"exclamationmark.triangle", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.symbol);
        const QImage glyph = views::icons::tinted(QString::fromLatin1(c.symbol), 32, asked).toImage();
        ASSERT_EQ(glyph.size(), QSize(32, 32));
        int opaque = 0;
        int transparent = 0;
        QSet<QRgb> colours;
        for (int y = 0; y < glyph.height(); ++y) {
            for (int x = 0; x < glyph.width(); ++x) {
                const QColor pixel = glyph.pixelColor(x, y);
                // Pixels are sorted by alpha. Partly transparent edge pixels fall in neither count
                // and stay out of the colour set, so anti-aliasing cannot add colours.
                if (pixel.alpha() == 0) {
                    ++transparent;
                } else if (pixel.alpha() == 255) {
                    ++opaque;
                    colours.insert(pixel.rgb());
                }
            }
        }
        EXPECT_GT(opaque, 0) << "something is drawn";
        EXPECT_GT(transparent, 0) << "not a filled square";
        // For one-colour glyphs, the set of opaque colours must be exactly the asked red. For the
        // warning triangles, red must be absent and white present, showing the mark inside
        // survived.
        if (c.takesTheColour) {
            EXPECT_EQ(colours, QSet<QRgb>{asked.rgb()});
        } else {
            EXPECT_FALSE(colours.contains(asked.rgb())) << "drawn as the theme made it";
            EXPECT_TRUE(colours.contains(QColor(Qt::white).rgb())) << "the mark stays";
        }
    }
}

TEST(Icons, ShippedGlyphsTakeThePalettesTextColour)
{
    // As the theme's own one-colour icons do in its light and dark variants.
    views::icons::installTheme();
    // The application palette is saved and put back after the loop, so later tests see the one
    // they started with.
    const QPalette before = QApplication::palette();
    for (const QPalette &palette : {paletteWith(QColor(250, 250, 250), QColor(20, 20, 20)),
                                    paletteWith(QColor(30, 30, 32), QColor(235, 235, 235))}) {
        QApplication::setPalette(palette);
        // Rendered at 22×22 after each palette change; every fully opaque pixel must equal that
        // palette's WindowText.
        const QImage glyph = views::icons::icon(QStringLiteral("cloud.fill")).pixmap(QSize(22, 22)).toImage();
        QSet<QRgb> colours;
        for (int y = 0; y < glyph.height(); ++y)
            for (int x = 0; x < glyph.width(); ++x)
                if (glyph.pixelColor(x, y).alpha() == 255)
                    colours.insert(glyph.pixelColor(x, y).rgb());
        EXPECT_EQ(colours, QSet<QRgb>{palette.color(QPalette::WindowText).rgb()});
    }
    QApplication::setPalette(before);
}

TEST(FitLine, APartThatDoesNotFitGoesWithItsSeparator)
{
    using views::LinePiece;
    // The cases read the first value as the width: 40 for text, 5 for the dot, 12 for the glyph
    // and the label. Text may be cut, a dot and a label go with the piece after them, and a glyph
    // is shown whole or not at all.
    const LinePiece text{40, false, true};
    const LinePiece dot{5, true, false};
    const LinePiece glyph{12, false, false};
    const LinePiece label{12, true, false};
    // A cut text shows something in 10 points or more.
    const auto shows = [](int, int room) { return room >= 10; };
    // Label cases: 40 + 4 + 5 + 4 + 12 + 4 = 69, so a room of 72 leaves 3 and the text, label and
    // dot all go, while a room of 100 leaves 31, giving {4, 31}.
    const struct {
        const char *why;
        std::vector<LinePiece> pieces;
        int room;
        views::LineFit fit;
    } cases[] = {
        {"everything fits", {text, dot, text}, 100, {3, -1}},
        {"exactly", {text}, 40, {1, -1}},
        {"the last text is cut", {text, dot, text}, 70, {3, 17}},
        {"a text cut to nothing goes with its dot", {text, dot, text}, 60, {1, -1}},
        {"a dot that does not fit goes", {text, dot, text}, 47, {1, -1}},
        {"the first text is cut", {text, dot, text}, 30, {1, 30}},
        {"nothing shows", {text, dot, text}, 5, {0, -1}},
        {"a symbol is whole or goes, with its dot", {text, dot, glyph, text}, 60, {1, -1}},
        {"a label goes with what it labels", {text, dot, label, text}, 72, {1, -1}},
        {"and shows with it", {text, dot, label, text}, 100, {4, 31}},
        {"a dot first shows only with what follows", {dot, text}, 8, {0, -1}},
        {"a dot never ends a line", {text, dot}, 100, {1, -1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // Pieces are spaced by 4. LineFit holds the count of pieces shown and the width left for a
        // cut last piece, or -1 if nothing is cut. For example, at room 70, 40 + 4 + 5 + 4 = 53
        // leaves 17 for the last text, giving {3, 17}; at 60 only 7 is left, under 10, so that
        // text goes with its dot, giving {1, -1}.
        EXPECT_EQ(views::fitLine(c.pieces, 4, c.room, shows), c.fit);
    }
}

class ImageLoaderTest : public ::testing::Test
{
protected:
    // Points picture addresses at the fake server before any test asks for one.
    void SetUp() override { useImageHost(server.baseUrl()); }

    FakeServer server;
    // A manual clock fixed at one instant, so retry delays pass only when a test advances it.
    platform::ManualClock clock{QDateTime(QDate(2026, 5, 14), QTime(12, 0), Qt::UTC)};
    // Declared after clock, so the clock handed to the loader is already built.
    ImageLoader loader{clock, nullptr};
};

TEST_F(ImageLoaderTest, LoadsOnceAndKeepsThePictureInMemory)
{
    server.route("GET", QStringLiteral("/characters/90000001/portrait"), pngResponse(Qt::blue));
    const QUrl url = server.url(QStringLiteral("/characters/90000001/portrait?size=128"));
    QSignalSpy ready(&loader, &ImageLoader::imageReady);

    // The first state() call finds nothing yet: the state is Loading and the image null until the
    // reply is in.
    EXPECT_EQ(loader.state(url), ImageLoader::State::Loading);
    EXPECT_TRUE(loader.image(url).isNull());
    ASSERT_TRUE(waitFor(loader, url));
    ASSERT_EQ(loader.state(url), ImageLoader::State::Loaded);
    EXPECT_EQ(loader.image(url).pixelColor(1, 1), QColor(Qt::blue));
    EXPECT_EQ(ready.count(), 1);
    (void)loader.image(url);
    // The extra image() call above must send no second request, which leaves one request in all
    // and one imageReady.
    EXPECT_EQ(server.requestCount(), 1) << "asked once, answered from memory afterwards";
}

TEST_F(ImageLoaderTest, OnlyDefiniteRefusalsAreKeptAndPassingFailuresAreAskedAgainAfterTheDelay)
{
    // /broken answers with a JSON body instead of an image, /busy answers 503, and /missing has no
    // route.
    server.route("GET", QStringLiteral("/broken"), FakeResponse::json("not a picture"));
    server.route("GET", QStringLiteral("/busy"), FakeResponse::error(503));
    // requests is how many requests the first try sends; askedAgain says whether the failure is
    // retried once the delay is over. Addresses off the fake server and an empty URL fail without
    // any request.
    const struct {
        const char *why;
        QUrl url;
        qsizetype requests;
        bool askedAgain;
    } cases[] = {
        {"a 404", server.url(QStringLiteral("/missing")), 1, false},
        {"a body that is no picture", server.url(QStringLiteral("/broken")), 1, true},
        {"a server error", server.url(QStringLiteral("/busy")), 1, true},
        {"an address the services refuse", QUrl(QStringLiteral("http://example.com/a.png")), 0, false},
        {"no address at all", QUrl(), 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // Request counts start from zero in each case; the clock, though, keeps running across
        // cases, and each case measures its delay from its own failure.
        server.clearLog();
        (void)loader.state(c.url);
        ASSERT_TRUE(waitFor(loader, c.url));
        EXPECT_EQ(loader.state(c.url), ImageLoader::State::Failed);
        EXPECT_TRUE(loader.image(c.url).isNull());
        EXPECT_EQ(server.requestCount(), c.requests);

        // Redraws within the delay ask nothing more.
        clock.advance(storage::PictureRetry::DelaySeconds * 1000 - 1000);
        EXPECT_EQ(loader.state(c.url), ImageLoader::State::Failed);
        EXPECT_EQ(server.requestCount(), c.requests);

        // Once it is over, the server has the picture.
        if (c.url.isValid() && c.url.host() == QStringLiteral("127.0.0.1"))
            server.route("GET", c.url.path(), pngResponse(Qt::green));
        // The last second completes the delay. The next state() call retries the askedAgain cases
        // once and leaves the others Failed with no request.
        clock.advance(1000);
        (void)loader.state(c.url);
        ASSERT_TRUE(waitFor(loader, c.url));
        EXPECT_EQ(server.requestCount(), c.askedAgain ? c.requests + 1 : c.requests);
        EXPECT_EQ(loader.state(c.url), c.askedAgain ? ImageLoader::State::Loaded : ImageLoader::State::Failed);
    }
}

TEST(ImageLoaderShapes, CircleCutsTheCornersAndKeepsTheCentre)
{
    QImage red(64, 64, QImage::Format_ARGB32);
    red.fill(Qt::red);
    // A 64-pixel red square is cut to a 40-pixel circle: the corner (0,0) lies outside it and
    // turns transparent, while the centre (20,20) stays red.
    const QImage circle = ImageLoader::circular(red, 40).toImage();
    ASSERT_EQ(circle.size(), QSize(40, 40));
    EXPECT_EQ(circle.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(circle.pixelColor(20, 20), QColor(Qt::red));
    // With corner radius 6, (0,0) is cleared while (3,20), on the left edge midway down, stays
    // red.
    const QImage rounded = ImageLoader::roundedSquare(red, 40, 6).toImage();
    EXPECT_EQ(rounded.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(rounded.pixelColor(3, 20), QColor(Qt::red)) << "a rounded square reaches the edges";
    // A null source still yields a 40-pixel picture, with nothing drawn at its centre.
    EXPECT_EQ(ImageLoader::circular(QImage(), 40).toImage().pixelColor(20, 20).alpha(), 0);
}

TEST(SharedViewHelpers, SizesAndRatiosOutOfRangeNeverFail)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QImage red(8, 8, QImage::Format_ARGB32);
    red.fill(Qt::red);
    // Each case feeds one bad side or ratio to all four helpers. A side of 1 << 30 with ratio 1e9
    // asks for far more pixels than could be allocated, yet each helper must still return a
    // non-null pixmap.
    const struct {
        const char *why;
        int side;
        double ratio;
    } cases[] = {
        {"not a number", 40, nan}, {"infinite", 40, inf}, {"negative ratio", 40, -2},
        {"zero side", 0, 1},        {"negative side", -5, 1}, {"huge side", 1 << 30, 1e9},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_FALSE(views::icons::tinted(QStringLiteral("person.fill"), c.side, Qt::red, c.ratio).isNull());
        EXPECT_FALSE(ImageLoader::circular(red, c.side, c.ratio).isNull());
        EXPECT_FALSE(ImageLoader::roundedSquare(red, c.side, 6, c.ratio).isNull());
        EXPECT_FALSE(ImageLoader::fitted(red, c.side, c.ratio).isNull());
    }
}

TEST(Style, AppliedLevelsFollowAChangeOfTheApplicationPalette)
{
    const QPalette original = QApplication::palette();
    QApplication::setPalette(paletteWith(QColor(246, 246, 246), QColor(20, 20, 20)));
    QWidget window;
    QLabel label(&window);
    // Styles the label as a secondary caption under the light palette and keeps its text colour
    // for comparison.
    views::style::apply(&label, views::style::TextStyle::Caption, views::style::Level::Secondary);
    const QColor lightText = label.palette().color(QPalette::WindowText);

    const QPalette dark = paletteWith(QColor(36, 36, 38), QColor(235, 235, 235));
    QApplication::setPalette(dark);
    // Lets the palette change reach the label before its colour is read.
    QCoreApplication::processEvents();
    // The label's text must both change and equal the secondary foreground computed for the dark
    // palette.
    EXPECT_NE(label.palette().color(QPalette::WindowText), lightText);
    EXPECT_EQ(label.palette().color(QPalette::WindowText),
              views::style::foreground(views::style::Level::Secondary, dark));
    // Restores the palette so later tests are unaffected.
    QApplication::setPalette(original);
}

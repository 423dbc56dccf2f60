/*
 * Checks the planetary industry screen from its pure helpers up to the live widgets. The helpers
 * cover planet types, filter titles, search and type filters, pin statuses and gauge text, and
 * `planetaryColonyRow` turns a colony into the painted lines, trailing state and progress the list
 * draws. The widget tests run on `ListScreenFixture` and feed data through `state->planets` and
 * `state->planetLayouts`, then call `settle()` so the list and the detail sheet react. Each widget
 * check reads what is shown back through `rowprobe` and `shownTexts`. The helper and row tests use
 * plain `TEST`.
 */
#include "views/planets/PlanetaryIndustryView.h"

#include <QHash>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "views/industry/ListScreenFixture.h"
#include "views/industry/RowProbe.h"
#include "views/industry/ListWidgets.h"
#include "views/planets/ColonyList.h"
#include "views/planets/PlanetaryColonyDetailView.h"
#include "views/planets/PlanetaryColonyRow.h"
#include "views/kit/Icons.h"
#include "views/kit/ListParts.h"
#include "views/kit/PaintedRow.h"

using records::EVEPlanetaryColony;
using records::EVEPlanetPin;
using Category = EVEPlanetPin::Category;

namespace {

// Every colony gets upgrade level 4 and 12 pins, which is why titles expect "L4" and the sheet
// expects "12 facilities".
EVEPlanetaryColony colony(qint64 id, const char *name, const char *type, const char *system,
                          std::optional<QString> product)
{
    EVEPlanetaryColony c;
    c.id = id;
    c.planetName = QString::fromLatin1(name);
    c.planetType = QString::fromLatin1(type);
    c.systemName = QString::fromLatin1(system);
    c.extractorProductName = std::move(product);
    c.upgradeLevel = 4;
    c.pinCount = 12;
    return c;
}

// Two gas colonies in Jita with products and one barren colony without a product. The filter cases
// expect ids in this stored order.
const std::vector<EVEPlanetaryColony> Colonies{
    colony(1, "Jita IV", "gas", "Jita", QStringLiteral("Reactive Gas")),
    colony(2, "Perimeter I", "barren", "Perimeter", std::nullopt),
    colony(3, "Jita VII", "gas", "Jita", QStringLiteral("Noble Gas")),
};

// Reduces a filtered list to its ids so that each case compares them as one vector.
std::vector<qint64> ids(const std::vector<EVEPlanetaryColony> &colonies)
{
    std::vector<qint64> out;
    for (const auto &c : colonies)
        out.push_back(c.id);
    return out;
}

EVEPlanetPin pin(qint64 id, Category category, const char *name)
{
    EVEPlanetPin p;
    p.id = id;
    p.category = category;
    p.typeName = QString::fromLatin1(name);
    return p;
}

class PlanetaryViewTest : public testsupport::ListScreenFixture
{
};


TEST(ColonyList, TypesFiltersAndTitles)
{
    // Types come back distinct and sorted, and the title capitalises a raw type while an empty one
    // means all types.
    const auto types = views::planetTypes(Colonies);
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[0], QStringLiteral("barren"));
    EXPECT_EQ(types[1], QStringLiteral("gas"));
    EXPECT_EQ(views::typeFilterTitle(QString()), QStringLiteral("All Planet Types"));
    EXPECT_EQ(views::typeFilterTitle(QStringLiteral("gas")), QStringLiteral("Gas"));

    // Search ignores case and also matches the extractor product. The type filter is exact raw
    // equality, so "Gas" matches nothing, and the barren colony has no product for "gas" to find.
    const struct {
        const char *why;
        const char *search;
        const char *type;
        std::vector<qint64> shown;
    } cases[] = {
        {"everything in order", "", "", {1, 2, 3}},
        {"case is ignored", "PERIM", "", {2}},
        {"the product name finds a colony", "noble", "", {3}},
        {"a colony without product is not found by one", "gas", "barren", {}},
        {"raw type equality", "", "gas", {1, 3}},
        {"a type in other case matches nothing", "", "Gas", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(ids(views::filterColonies(Colonies, QString::fromLatin1(c.search), QString::fromLatin1(c.type))),
                  c.shown);
    }
}

TEST(ColonyList, PinStatusesAndGauges)
{
    EVEPlanetPin factory = pin(1, Category::AdvancedIndustry, "Factory");
    // A factory reads Idle until it has a schematic.
    EXPECT_EQ(views::pinStatus(factory)->text, QStringLiteral("Idle"));
    factory.schematicID = 66;
    EXPECT_EQ(views::pinStatus(factory)->text, QStringLiteral("In production"));
    EVEPlanetPin extractor = pin(2, Category::ExtractorControlUnit, "ECU");
    // An extractor control unit has no status until it has a head count. The count is written
    // without grouping, and one head is singular.
    EXPECT_FALSE(views::pinStatus(extractor));
    extractor.extractorHeadCount = 1;
    EXPECT_EQ(views::pinStatus(extractor)->text, QStringLiteral("1 head"));
    extractor.extractorHeadCount = 2000;
    EXPECT_EQ(views::pinStatus(extractor)->text, QStringLiteral("2000 heads"));
    EXPECT_FALSE(views::pinStatus(pin(3, Category::StorageFacility, "Storage")));

    // Set here for the grouped gauge numbers, since plain `TEST` has no fixture to do it. A
    // missing used value reads "?".
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(views::gaugeText(1200, 1500, QStringLiteral("tf")), QStringLiteral("1,200/1,500 tf"));
    EXPECT_EQ(views::gaugeText(std::nullopt, 1500, QStringLiteral("MW")), QStringLiteral("?/1,500 MW"));
}

TEST(PlanetaryColonyRow, StorageStateAndOwner)
{
    const QDateTime now(QDate(2026, 5, 14), QTime(12, 0), Qt::UTC);
    records::EVECharacter owner;
    owner.id = 90000001;
    owner.name = QStringLiteral("Aria Solenne");
    // A colony with no product whose only varied field is the storage fill fraction.
    const auto stored = [](double fill) {
        EVEPlanetaryColony c = colony(1, "Jita IV", "gas", "Jita", std::nullopt);
        c.maxStorageFillFraction = fill;
        return c;
    };
    // Installed an hour ago and expiring in an hour, so it is halfway through: progress 0.5 and
    // "1h 0m" left. Moving the expiry to `now` makes it need attention instead.
    EVEPlanetaryColony extracting = colony(2, "Jita V", "gas", "Jita", QStringLiteral("Reactive Gas"));
    extracting.extractorInstallDate = now.addSecs(-3600);
    extracting.nextExtractorExpiry = now.addSecs(3600);
    EVEPlanetaryColony expired = extracting;
    expired.nextExtractorExpiry = now;
    // Storage percent is truncated, so 0.8999 reads 89 in regular secondary text. 0.90 turns
    // orange and 0.95 red, both semibold. An owner, when given, leads the detail line.
    const struct {
        const char *name;
        views::ColonyItem item;
        QStringList detail;
        std::optional<views::Tone> storageTone;
        std::optional<QFont::Weight> storageWeight;
        QStringList trailing;
        std::optional<double> progress;
    } cases[] = {
        {"no product, no storage: the system alone", {colony(3, "Jita IV", "gas", "Jita", std::nullopt), std::nullopt},
         {"Jita"}, std::nullopt, std::nullopt, {"Idle"}, std::nullopt},
        {"0.8999 reads 89, regular and secondary", {stored(0.8999), std::nullopt}, {"Jita", "·", "Storage 89%"},
         views::Tone::Secondary, std::nullopt, {"Idle"}, std::nullopt},
        {"0.90 reads 90, semibold and orange", {stored(0.90), std::nullopt}, {"Jita", "·", "Storage 90%"},
         views::Tone::Orange, QFont::DemiBold, {"Idle"}, std::nullopt},
        {"0.95 reads 95, semibold and red", {stored(0.95), owner}, {"Aria Solenne", "·", "Jita", "·", "Storage 95%"},
         views::Tone::Red, QFont::DemiBold, {"Idle"}, std::nullopt},
        {"extracting", {extracting, std::nullopt}, {"Jita", "·", "Extracting Reactive Gas"}, std::nullopt, std::nullopt,
         {"1h 0m", "Extracting"}, 0.5},
        {"at its expiry it needs attention", {expired, std::nullopt}, {"Jita", "·", "Extracting Reactive Gas"},
         std::nullopt, std::nullopt, {"Requires Attention"}, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const views::PaintedRow row = views::planetaryColonyRow(c.item, now);
        ASSERT_EQ(row.lines.size(), 2u);
        QStringList title;
        for (const auto &part : row.lines[0].parts)
            title << part.text;
        // Whatever the case, the title is the planet name, the capitalised type and "L" with the
        // upgrade level, separated by dots.
        EXPECT_EQ(title, (QStringList{c.item.colony.planetName, "·", "Gas", "·", "L4"}));
        QStringList detail;
        for (const auto &part : row.lines[1].parts)
            detail << part.text;
        EXPECT_EQ(detail, c.detail);
        // Tone and weight are checked only in the storage cases, where the storage text is the
        // last part; a nullopt weight means regular.
        if (c.storageTone) {
            EXPECT_EQ(row.lines[1].parts.back().tone, *c.storageTone);
            EXPECT_EQ(row.lines[1].parts.back().weight, c.storageWeight);
        }
        QStringList trailing;
        for (const auto &line : row.trailing)
            trailing << line.parts.front().text;
        EXPECT_EQ(trailing, c.trailing);
        EXPECT_EQ(row.progress, c.progress);
    }
}

// The planet-type column is one kind of glyph: every type's symbol takes the row's
// grey, none keeps colours of its own.
TEST(PlanetaryColonyRow, EveryPlanetTypeHasADistinctGlyphDrawnInTheRowsOneColour)
{
    // The theme is installed so that each planet type's glyph is actually drawn.
    views::icons::installTheme();
    const QDateTime now(QDate(2026, 5, 14), QTime(12, 0), Qt::UTC);
    const char *types[] = {"temperate", "barren", "ice", "lava", "gas", "storm", "oceanic", "plasma", "shattered"};
    std::vector<views::PaintedRow> rows;
    std::vector<views::RowKey> keys;
    for (const char *type : types) {
        rows.push_back(views::planetaryColonyRow({colony(qint64(rows.size() + 1), "Jita IV", type, "Jita", std::nullopt),
                                                  std::nullopt},
                                                 now));
        keys.push_back({0, 0, qint64(rows.size())});
    }
    std::unique_ptr<QListView> list(views::paintedRowList(QStringLiteral("colonies"), nullptr));
    views::paintedRows(list.get())->setRows(rows, keys);
    list->resize(420, 900);
    list->doItemsLayout();
    const QImage shot = list->viewport()->grab().toImage();
    // The top-right corner is taken as background, since no glyph reaches that far across the row.
    const QColor background = shot.pixelColor(shot.width() - 2, 2);
    // Each named type has a glyph of its own; any other (shattered) shares barren's.
    QHash<QByteArray, QString> glyphs;
    for (int row = 0; row < int(std::size(types)); ++row) {
        SCOPED_TRACE(types[row]);
        // The symbol's 32-point box leads the row 16 points in: the first 56 hold it alone.
        const QRect box = list->visualRect(list->model()->index(row, 0));
        const QImage glyph = shot.copy(box.left(), box.top(), 56, box.height()).convertToFormat(QImage::Format_ARGB32);
        // The raw bytes of the glyph region serve as the hash key, so two types drawn identically
        // collide.
        const QByteArray pixels(reinterpret_cast<const char *>(glyph.constBits()), glyph.sizeInBytes());
        // Shattered is left out of the uniqueness check because it shares barren's glyph.
        if (QString::fromLatin1(types[row]) != QLatin1String("shattered")) {
            EXPECT_FALSE(glyphs.contains(pixels)) << "drawn as " << qPrintable(glyphs.value(pixels)) << " is";
            glyphs.insert(pixels, QString::fromLatin1(types[row]));
        }
        int drawn = 0;
        int coloured = 0;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x < box.left() + 56; ++x) {
                const QColor pixel = shot.pixelColor(x, y);
                if (pixel == background)
                    continue;
                ++drawn;
                // A saturation above 40 on the 0–255 scale counts as coloured, and any such pixel
                // fails the case.
                if (pixel.hsvSaturation() > 40)
                    ++coloured;
            }
        }
        EXPECT_GT(drawn, 20) << "a symbol is drawn";
        EXPECT_EQ(coloured, 0) << "pixels of a colour glyph";
    }
}

TEST_F(PlanetaryViewTest, ListFiltersAndOpensTheSheetThatFollowsTheData)
{
    std::vector<EVEPlanetaryColony> colonies = Colonies;
    // Makes the first colony extracting, with an hour left and storage at 96%.
    colonies[0].nextExtractorExpiry = Now.addSecs(3600);
    colonies[0].extractorInstallDate = Now.addSecs(-3600);
    colonies[0].maxStorageFillFraction = 0.96;
    state->planets.set({{pilot.id, colonies}});
    views::PlanetaryIndustryView view(*state);
    view.setCharacter(pilot);
    view.resize(900, 600);
    view.show();
    settle();
    ASSERT_EQ(view.rows()->rowCount(), 3);
    const auto row = [&view](int at) { return rowprobe::shownRow(*view.list(), at); };
    EXPECT_EQ(rowprobe::state(row(0)), QStringLiteral("Extracting"));
    EXPECT_EQ(rowprobe::timeLeft(row(0)), QStringLiteral("1h 0m"));
    EXPECT_TRUE(rowprobe::texts(row(0)).contains(QStringLiteral("Storage 96%")));
    EXPECT_TRUE(row(0).progress.has_value());
    EXPECT_EQ(rowprobe::state(row(1)), QStringLiteral("Idle"));

    // The menu holds four actions, with the sorted types barren and gas at indices 2 and 3.
    const auto actions = view.header()->filterMenu()->actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[2]->text(), QStringLiteral("Barren"));
    // Choosing gas stores the raw type, puts the capitalised type on the button, and counts 2 of 3
    // shown.
    actions[3]->trigger();
    EXPECT_EQ(view.typeFilter(), QStringLiteral("gas"));
    EXPECT_EQ(view.header()->filterButton()->text(), QStringLiteral("Gas"));
    EXPECT_EQ(view.header()->counts()->text(), QStringLiteral("2 of 3"));

    // Moving the clock to the expiry turns the first row to Requires Attention, with no progress
    // and no time left.
    view.advanceTo(Now.addSecs(3600));
    EXPECT_EQ(rowprobe::state(row(0)), QStringLiteral("Requires Attention"));
    EXPECT_FALSE(row(0).progress.has_value());
    EXPECT_TRUE(rowprobe::timeLeft(row(0)).isEmpty());

    // Clicking anywhere on the row opens the colony's sheet.
    view.list()->doItemsLayout();
    // With the gas filter on, row 1 is colony 3.
    QTest::mouseClick(view.list()->viewport(), Qt::LeftButton, {}, rowprobe::rowPoint(*view.list(), 1));
    ASSERT_NE(view.sheet(), nullptr);
    EXPECT_EQ(view.detailColonyID(), 3);
    // No layout has been loaded for this colony, so the sheet shows its no-layout state.
    EXPECT_TRUE(view.sheet()->showsNoLayout());

    // A refresh that drops the colony closes its sheet.
    state->planets.set({{pilot.id, {Colonies[1]}}});
    // After this refresh only the barren colony remains.
    settle();
    EXPECT_FALSE(view.detailColonyID());
    EXPECT_TRUE(view.sheet() == nullptr || !view.sheet()->isVisible());
}

TEST_F(PlanetaryViewTest, SheetListsSectionsInOrderWithRoutes)
{
    EVEPlanetaryColony subject = colony(40, "Jita IV", "gas", "Jita", std::nullopt);
    // An expiry 1 day, 3 hours and 15 minutes ahead reads "Expires in 1d 3h 15m". Power used is
    // never set, so the power gauge reads "?/6,000 MW".
    subject.nextExtractorExpiry = Now.addSecs(86400 + 3 * 3600 + 15 * 60);
    subject.cpuUsed = 1200;
    subject.cpuTotal = 1500;
    subject.powerTotal = 6000;
    records::EVEPlanetLayout layout;
    EVEPlanetPin head = pin(0x1A2, Category::ExtractorHead, "Extractor Head");
    EVEPlanetPin center = pin(255, Category::CommandCenter, "Gas Command Center");
    EVEPlanetPin storage = pin(500, Category::StorageFacility, "Storage Facility");
    storage.capacityM3 = 12000;
    storage.usedM3 = 6000;
    layout.pins = {head, center, pin(9, Category::BasicIndustry, "Basic Industry Facility"), storage};
    // The route's quantity of 3.9 is expected to read "3/cycle". Its destination id matches no pin
    // in the layout, and a lone "?" is expected among the texts.
    records::EVEPlanetRoute route;
    route.sourcePinID = 255;
    route.destinationPinID = 77;
    route.contentTypeName = QStringLiteral("Reactive Gas");
    route.quantity = 3.9;
    layout.routes = {route};
    // Layouts are keyed by pilot and then by colony id, and 40 is the subject's id.
    state->planetLayouts.set({{pilot.id, {{40, layout}}}});

    views::PlanetaryColonyDetailView sheet(*state, subject, pilot.id, Now);
    sheet.show();
    settle();
    EXPECT_FALSE(sheet.showsNoLayout());
    EXPECT_TRUE(sheet.closeButton()->isDefault());
    EXPECT_GE(sheet.minimumWidth(), 680);
    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Jita IV")) << "the sheet is named after its planet";
    EVEPlanetaryColony renamed = subject;
    renamed.planetName = QStringLiteral("Jita V");
    // The title follows `setColony` immediately, before any `settle()`.
    sheet.setColony(renamed);
    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Jita V"));
    sheet.setColony(subject);
    settle();
    const QStringList texts = shownTexts(sheet);
    EXPECT_TRUE(texts.contains(QStringLiteral("Expires in 1d 3h 15m")));
    EXPECT_TRUE(texts.contains(QStringLiteral("12 facilities")));
    EXPECT_TRUE(texts.contains(QStringLiteral("1,200/1,500 tf")));
    EXPECT_TRUE(texts.contains(QStringLiteral("?/6,000 MW")));
    EXPECT_TRUE(texts.contains(QStringLiteral("6,000 / 12,000 m³")));
    EXPECT_TRUE(texts.contains(QStringLiteral("No schematic configured")));
    EXPECT_TRUE(texts.contains(QStringLiteral("3/cycle")));
    EXPECT_TRUE(texts.contains(QStringLiteral("?")));
    QStringList sections;
    for (const auto *label : sheet.findChildren<QLabel *>(QStringLiteral("sectionTitle")))
        sections << label->text();
    // Sections follow a fixed order, with routes last, rather than the stored pin order, where the
    // extractor head came first.
    EXPECT_EQ(sections, (QStringList{QStringLiteral("COMMAND CENTER (1)"), QStringLiteral("STORAGE FACILITY (1)"),
                                     QStringLiteral("BASIC INDUSTRY FACILITY (1)"), QStringLiteral("EXTRACTOR HEAD (1)"),
                                     QStringLiteral("ROUTES (1)")}));

    // An empty layout is still a layout; a missing one is not.
    state->planetLayouts.set({{pilot.id, {{40, records::EVEPlanetLayout{}}}}});
    settle();
    // An empty layout for the colony still counts as a layout.
    EXPECT_FALSE(sheet.showsNoLayout());
    state->planetLayouts.set({});
    settle();
    EXPECT_TRUE(sheet.showsNoLayout());
    // Once the clock reaches the expiry, the "Expires in" text is gone.
    sheet.setNow(*subject.nextExtractorExpiry);
    EXPECT_FALSE(shownTexts(sheet).join(QLatin1Char('|')).contains(QStringLiteral("Expires in")));
}

TEST_F(PlanetaryViewTest, PlayerTextStaysPlain)
{
    // A planet name made of markup is used to check that the row and the model give it back
    // unchanged.
    EVEPlanetaryColony subject = colony(5, "<b>x</b><img src='/etc/passwd'>", "gas", "Jita", std::nullopt);
    state->planets.set({{pilot.id, {subject}}});
    views::PlanetaryIndustryView view(*state);
    view.setCharacter(pilot);
    view.show();
    settle();
    // Painted rows draw their parts as plain text: the name stands as it is.
    ASSERT_EQ(view.rows()->rowCount(), 1);
    EXPECT_EQ(rowprobe::shownRow(*view.list(), 0).lines.front().parts.front().text, subject.planetName);
    EXPECT_EQ(view.rows()->index(0, 0).data().toString(), subject.planetName);
}

TEST_F(PlanetaryViewTest, SheetKeepsItsReadingPlaceWhenItsLayoutChanges)
{
    EVEPlanetaryColony subject = colony(40, "Jita IV", "gas", "Jita", std::nullopt);
    records::EVEPlanetLayout layout;
    // Forty storage pins make the sheet tall enough to scroll past 400.
    for (qint64 id = 1; id <= 40; ++id) {
        EVEPlanetPin storage = pin(id, Category::StorageFacility, "Storage Facility");
        storage.capacityM3 = 12000;
        storage.usedM3 = 100;
        layout.pins.push_back(storage);
    }
    state->planetLayouts.set({{pilot.id, {{40, layout}}}});
    views::PlanetaryColonyDetailView sheet(*state, subject, pilot.id, Now);
    sheet.resize(700, 600);
    sheet.show();
    settle();
    auto *scroll = sheet.findChild<QScrollArea *>();
    ASSERT_TRUE(scroll);
    QWidget *page = scroll->widget();
    QScrollBar *bar = scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 400);
    bar->setValue(400);
    // The spy is created after the bar is positioned, so it records only moves caused by the
    // layout update.
    QSignalSpy moves(bar, &QScrollBar::valueChanged);

    layout.pins.back().usedM3 = 9000;
    // `setAt` replaces only this pilot's layouts, changing the last pin's used volume.
    state->planetLayouts.setAt(pilot.id, QHash<qint64, records::EVEPlanetLayout>{{40, layout}});
    settle();
    EXPECT_TRUE(shownTexts(sheet).contains(QStringLiteral("9,000 / 12,000 m³"))) << "the change shows";
    EXPECT_EQ(scroll->widget(), page) << "the sections are redrawn in the page that stays";
    EXPECT_EQ(bar->value(), 400);
    EXPECT_EQ(moves.count(), 0) << "the reading place never jumped";
}

} // namespace

// Pictures of small shared parts for review, in a light and a dark palette, written
// only on request:
//   QUILLMERE_SHOTS_DIR=<folder> test_views --gtest_also_run_disabled_tests --gtest_filter='SmallPartsShots.*'
// A card of label/value rows (one value a long station name), a colony row of every
// planet type, and a segmented control.
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QListView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "records/PlanetaryRecords.h"
#include "views/ShotSupport.h"
#include "views/kit/CardView.h"
#include "views/kit/FilterControls.h"
#include "views/kit/Icons.h"
#include "views/kit/ListParts.h"
#include "views/kit/PaintedRow.h"
#include "views/kit/SegmentColours.h"
#include "views/planets/PlanetaryColonyRow.h"

namespace small_parts_shots {

// Builds a card titled Ship that holds three label/value rows; zero margins and a closing stretch
// keep the rows at the top. The caller owns the returned widget.
QWidget *bioCard()
{
    auto *rows = new QWidget;
    auto *layout = new QVBoxLayout(rows);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    const views::Tint label = views::Tint::of(views::NamedColour::Label);
    // The long station name shows how a value wider than the card is laid out.
    layout->addWidget(new views::BioRow(QStringLiteral("Docked At"), QStringLiteral("Amarr VIII (Oris) - Emperor Family Academy"), label));
    layout->addWidget(new views::BioRow(QStringLiteral("System"), QStringLiteral("Amarr"), label));
    layout->addWidget(new views::BioRow(QStringLiteral("Region"), QStringLiteral("Domain"), label));
    layout->addStretch(1);
    auto *card = new views::InfoCard(QStringLiteral("Ship"), Qt::AlignTop, rows);
    card->resize(420, 160);
    return card;
}

// Builds one colony row per planet type, all on the same planet and level. A fixed now keeps the
// pictures identical from run to run.
QListView *planetRows()
{
    const QDateTime now(QDate(2026, 5, 14), QTime(12, 0), Qt::UTC);
    std::vector<views::PaintedRow> rows;
    std::vector<views::RowKey> keys;
    for (const char *type : {"temperate", "barren", "ice", "lava", "gas", "storm", "oceanic", "plasma", "shattered"}) {
        records::EVEPlanetaryColony colony;
        // IDs 1 to 9 come from the row count, so each row key is distinct.
        colony.id = qint64(rows.size() + 1);
        colony.planetName = QStringLiteral("Jita IV");
        colony.planetType = QString::fromLatin1(type);
        colony.systemName = QStringLiteral("Jita");
        colony.upgradeLevel = 4;
        rows.push_back(views::planetaryColonyRow({colony, std::nullopt}, now));
        keys.push_back({0, 0, colony.id});
    }
    // The list has no parent, and the caller owns it.
    QListView *list = views::paintedRowList(QStringLiteral("colonies"), nullptr);
    views::paintedRows(list)->setRows(rows, keys);
    list->resize(420, 560);
    return list;
}

TEST(SmallPartsShots, DISABLED_CardPlanetRowsAndSegmentedControl)
{
    const QString folder = qEnvironmentVariable("QUILLMERE_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "QUILLMERE_SHOTS_DIR not set";
    // Adds the system icon folder to the theme search paths.
    QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() << QStringLiteral("/usr/share/icons"));
    const QPalette before = QApplication::palette();
    // The light shots use the palette the application started with, the dark ones the segment
    // colours' dark palette. The theme is installed again after each palette change.
    for (const auto &[name, palette] : {std::pair{"light", before}, std::pair{"dark", segment_colours::darkPalette()}}) {
        QApplication::setPalette(palette);
        views::icons::installTheme();
        const std::unique_ptr<QWidget> card(bioCard());
        shots::save(*card, (std::string("parts-bio-card-") + name + ".png").c_str());
        const std::unique_ptr<QListView> planets(planetRows());
        planets->show();
        shots::save(*planets, (std::string("parts-planet-rows-") + name + ".png").c_str());
        views::SegmentedControl control(QStringLiteral("Kind"), {QStringLiteral("Buy"), QStringLiteral("Sell"), QStringLiteral("All")}, 1);
        control.adjustSize();
        shots::save(control, (std::string("parts-segmented-") + name + ".png").c_str());
    }
    // Puts back the starting palette and installs the theme again under it, so later tests see the
    // original state.
    QApplication::setPalette(before);
    views::icons::installTheme();
}

} // namespace small_parts_shots

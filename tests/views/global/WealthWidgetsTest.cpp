#include "views/global/WealthWidgets.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>

#include <gtest/gtest.h>

#include "common/NumberText.h"
#include "views/kit/RingChart.h"

// A card too narrow for its amount shrinks it to 60 % before it is cut; one wide
// enough keeps the full size.
TEST(WealthStatCard, TheAmountShrinksToSixtyPercentAtMost)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const struct {
        int width;
        double scale;
    } cases[] = {{600, 1.0}, {40, 0.6}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        global::WealthStatCard card(QStringLiteral("Total"), Qt::blue);
        card.setValue(2'500'000'000.0);
        card.resize(c.width, 80);
        card.show();
        QCoreApplication::processEvents();
        EXPECT_NEAR(card.valueScale(), c.scale, 1e-6);
    }
}

// New figures change the ring and its key in place, whether the owners keep their
// order, swap places, come or go: no widget is made or destroyed for them, and equal
// figures leave both alone.
TEST(WealthDonut, NewFiguresChangeTheRingAndItsKeyInPlace)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    using Slices = std::vector<global::WealthSlice>;
    const global::WealthSlice aria{QStringLiteral("Aria"), 2000.0, Qt::red};
    const global::WealthSlice brann{QStringLiteral("Brann"), 1000.0, Qt::blue};
    const global::WealthSlice cael{QStringLiteral("Cael <b>"), 500.0, Qt::green};
    const struct {
        const char *why;
        Slices slices;
        QStringList names;
    } cases[] = {
        {"the first figures", {aria, brann}, {QStringLiteral("Aria"), QStringLiteral("Brann")}},
        {"a new amount", {aria, {brann.label, 1500.0, brann.color}}, {QStringLiteral("Aria"), QStringLiteral("Brann")}},
        {"owners swap places", {{brann.label, 3000.0, Qt::red}, {aria.label, 2000.0, Qt::blue}},
         {QStringLiteral("Brann"), QStringLiteral("Aria")}},
        {"an owner comes, shown as plain text", {aria, brann, cael},
         {QStringLiteral("Aria"), QStringLiteral("Brann"), QStringLiteral("Cael <b>")}},
        {"an owner drops to nothing", {aria, {brann.label, 0.0, brann.color}, cael},
         {QStringLiteral("Aria"), QStringLiteral("Cael <b>")}},
        {"no wealth at all", {{aria.label, 0.0, aria.color}}, {}},
    };
    global::WealthDonut donut(QStringLiteral("By Character"));
    const QPointer<const global::LegendList> legend = donut.legend();
    const auto widgets = donut.findChildren<QWidget *>().size();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        donut.setSlices(c.slices);
        ASSERT_FALSE(legend.isNull());
        EXPECT_EQ(donut.findChildren<QWidget *>().size(), widgets) << "no widget made or destroyed";
        QStringList names;
        QStringList amounts;
        for (const auto &line : legend->lines()) {
            names << line.name;
            amounts << line.amount;
        }
        EXPECT_EQ(names, c.names);
        const auto &sectors = donut.ring()->sectors();
        ASSERT_EQ(sectors.size(), donut.shownSlices().size());
        for (std::size_t i = 0; i < sectors.size(); ++i) {
            const global::WealthSlice &slice = donut.shownSlices()[i];
            EXPECT_EQ(sectors[i].value, slice.value);
            EXPECT_EQ(sectors[i].colour, slice.color);
            EXPECT_EQ(legend->lines()[i].colour, slice.color);
            EXPECT_EQ(amounts[static_cast<qsizetype>(i)], common::compactNumber(slice.value));
        }
        EXPECT_EQ(legend->isVisibleTo(&donut), !c.names.isEmpty());
        const int revision = legend->revision();
        donut.setSlices(c.slices);
        EXPECT_EQ(legend->revision(), revision) << "equal figures change nothing";
    }
}

// A longer name with the same number of lines must widen the key, not leave it at the
// width of the lines before, where the name would be cut.
TEST(WealthLegend, ALongerNameWidensTheKey)
{
    global::LegendList::Look look;
    look.swatch = QSize(8, 8);
    look.spacing = 6;
    QWidget box;
    auto *layout = new QHBoxLayout(&box);
    auto *legend = new global::LegendList(look, &box);
    layout->addWidget(legend);
    layout->addStretch(1);
    box.resize(800, 100);
    legend->setLines({{QStringLiteral("Aria"), Qt::red, QStringLiteral("1K")}});
    box.show();
    QCoreApplication::processEvents();
    const int narrow = legend->width();
    legend->setLines({{QStringLiteral("Aria Wintermoor-Vask"), Qt::red, QStringLiteral("1K")}});
    QCoreApplication::processEvents();
    EXPECT_GT(legend->width(), narrow);
    EXPECT_GE(legend->width(), legend->sizeHint().width());
}

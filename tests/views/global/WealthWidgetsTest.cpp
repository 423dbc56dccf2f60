#include "views/global/WealthWidgets.h"

#include <QCoreApplication>
#include <QEvent>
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

namespace {

// Counts the paints a widget takes.
class PaintCounter final : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

} // namespace

// A ring of owners' wealth takes every change of any owner's amount: one that moves no
// edge by a visible amount keeps the ring as it is painted, with the new amounts held.
TEST(WealthDonut, AmountsThatDrawTheSameRingRepaintNothing)
{
    using Slices = std::vector<global::WealthSlice>;
    const Slices first{{QStringLiteral("Aria"), 2e9, Qt::red}, {QStringLiteral("Brann"), 1e9, Qt::blue}};
    const struct {
        const char *why;
        Slices slices;
        bool repaints;
    } cases[] = {
        {"one more ISK", {{QStringLiteral("Aria"), 2e9 + 1, Qt::red}, first[1]}, false},
        {"a tenth more", {{QStringLiteral("Aria"), 2.2e9, Qt::red}, first[1]}, true},
        {"another colour", {{QStringLiteral("Aria"), 2e9, Qt::green}, first[1]}, true},
        {"an owner more", {first[0], first[1], {QStringLiteral("Cael"), 1e9, Qt::green}}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        global::WealthDonut donut(QStringLiteral("By Character"));
        donut.setSlices(first);
        donut.show();
        QCoreApplication::processEvents();
        auto *ring = const_cast<views::RingChart *>(donut.ring());
        const PaintCounter counter(ring);
        donut.setSlices(c.slices);
        QCoreApplication::processEvents();
        EXPECT_EQ(counter.paints > 0, c.repaints);
        ASSERT_EQ(ring->sectors().size(), c.slices.size());
        EXPECT_EQ(ring->sectors().front().value, c.slices.front().value) << "the new amounts are held";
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

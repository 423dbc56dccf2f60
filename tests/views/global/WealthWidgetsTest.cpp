#include "views/global/WealthWidgets.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLocale>
#include <QPointer>

#include <gtest/gtest.h>

#include "common/NumberText.h"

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

// New amounts for the same slices in the same order change the ring and its legend in
// place; a slice that comes, goes or moves rebuilds them.
TEST(WealthDonut, NewAmountsForTheSameSlicesChangeInPlace)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    global::WealthDonut donut(QStringLiteral("By Character"));
    donut.setSlices({{QStringLiteral("Aria"), 2000.0, Qt::red}, {QStringLiteral("Brann"), 1000.0, Qt::blue}});
    const auto amounts = [&donut] {
        QStringList texts;
        for (const QLabel *label : donut.findChildren<QLabel *>())
            texts.append(label->text());
        return texts;
    };
    const QPointer<QLabel> last = donut.findChildren<QLabel *>().back();
    ASSERT_EQ(last->text(), common::compactNumber(1000.0));

    donut.setSlices({{QStringLiteral("Aria"), 2000.0, Qt::red}, {QStringLiteral("Brann"), 1500.0, Qt::blue}});
    ASSERT_FALSE(last.isNull()) << "the legend stays";
    EXPECT_EQ(last->text(), common::compactNumber(1500.0));
    EXPECT_EQ(donut.shownSlices().back().value, 1500.0);

    donut.setSlices({{QStringLiteral("Brann"), 3000.0, Qt::blue}, {QStringLiteral("Aria"), 2000.0, Qt::red}});
    EXPECT_TRUE(last.isNull()) << "slices in another order rebuild the legend";
    EXPECT_TRUE(amounts().contains(common::compactNumber(3000.0)));
}

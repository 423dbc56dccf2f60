#include "views/global/WealthWidgets.h"

#include <QCoreApplication>
#include <QLocale>

#include <gtest/gtest.h>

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

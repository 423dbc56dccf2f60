/*
 * Tests fitLine by measuring the same text at chosen scales of a 36-point font and offering each
 * measured width, or a width near it, as the room. Each case checks that the drawn text fits and
 * that the scale is never below the smallest share. It also checks that the font's point size
 * equals 36 times the scale. Text that stays whole must be at the largest 5 % step that fits; text
 * that is cut must sit at the smallest share and keep its start.
 */
#include "views/kit/FittedText.h"

#include <QApplication>
#include <QFontMetrics>

#include <gtest/gtest.h>

// The text keeps its full size while it fits, shrinks by steps of 5 % to the first size
// that fits, never below the smallest share, and is then cut at its end.
TEST(FittedText, ShrinksToTheFirstSizeThatFitsThenCutsAtTheEnd)
{
    QFont full = QApplication::font();
    full.setPointSizeF(36);
    const QString text = QStringLiteral("123,456,789,012.34 ISK");
    // Measures the whole text at 36 × scale points, with the same font metrics that the result is
    // checked with.
    const auto width = [&](qreal scale) {
        QFont font = full;
        font.setPointSizeF(36 * scale);
        return QFontMetrics(font).horizontalAdvance(text);
    };
    const struct {
        const char *why;
        int room;
        qreal smallest;
        bool whole;
    } cases[] = {
        {"room for the full size", width(1.0) + 10, 0.5, true},
        {"a little short: one step down", width(1.0) - 1, 0.5, true},
        {"room for half the size only", width(0.5), 0.5, true},
        {"less than half: cut at the end", width(0.5) / 2, 0.5, false},
        {"a card stops at 60 %", width(0.55), 0.6, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const views::FittedLine line = views::fitLine(text, full, c.room, c.smallest);
        EXPECT_LE(QFontMetrics(line.font).horizontalAdvance(line.text), c.room) << "what is drawn fits";
        EXPECT_GE(line.scale, c.smallest - 1e-9);
        EXPECT_NEAR(line.font.pointSizeF(), 36 * line.scale, 1e-6);
        if (c.whole) {
            EXPECT_EQ(line.text, text);
            if (line.scale < 1) {
                // One step larger must not fit: at scale 0.85, the text drawn at 0.9 has to be
                // wider than the room.
                EXPECT_GT(width(line.scale + 0.05), c.room) << "the largest step that fits";
            }
        } else {
            // The font only reaches the smallest share before cutting, so a cut line sits at
            // exactly that share.
            EXPECT_NEAR(line.scale, c.smallest, 1e-9);
            EXPECT_TRUE(line.text.endsWith(QChar(0x2026)));
            EXPECT_TRUE(text.startsWith(line.text.chopped(1))) << "cut at the end, never at the start";
        }
    }
}

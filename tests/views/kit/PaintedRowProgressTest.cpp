/*
 * Paints one PaintedRow through PaintedRowDelegate into an offscreen image and counts
 * accent-coloured pixels along the progress bar's middle line. The test checks that a progress
 * value adds height to the row and fills a matching share of the track. paintRow builds the model,
 * a QListView used only for its palette and font, and the delegate. It sizes the row from sizeHint
 * and paints it at Width. filled then scans one pixel line of that image against the palette's
 * accent.
 */
#include <cmath>
#include <limits>

#include <QImage>
#include <QListView>
#include <QPainter>

#include <gtest/gtest.h>

#include "views/kit/PaintedRow.h"
#include "views/kit/Style.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace painted_row_progress_test {

// The painted width; the test expects a track of this minus 10 on each side, 420 - 20 = 400
// pixels.
constexpr int Width = 420;

struct Painted
{
    QImage image;
    QSize size;
    QColor accent;
};

// The accent is read from the same palette the option carries, so filled compares against the
// colour the delegate was given.
Painted paintRow(std::optional<double> progress)
{
    views::PaintedRow row;
    row.lines.push_back(views::RowLine{{{QStringLiteral("Drake"), views::Tone::Primary}}});
    row.progress = progress;
    views::PaintedRowModel model;
    model.setRows({row}, {views::RowKey{}});
    QListView list;
    list.setModel(&model);
    // The delegate reaches the row data only through this lookup, so the model must stay alive
    // until paint returns, which it does as a local here.
    views::PaintedRowDelegate delegate([&model](const QModelIndex &index) { return model.row(index.row()); });
    QStyleOptionViewItem option;
    option.palette = list.palette();
    option.font = list.font();
    const QSize size = delegate.sizeHint(option, model.index(0));
    option.rect = QRect(QPoint(0, 0), QSize(Width, size.height()));
    // White background, so no background pixel can pass the accent tolerance in filled unless the
    // accent itself is near white.
    QImage canvas(Width, size.height(), QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    delegate.paint(&painter, option, model.index(0));
    painter.end();
    return {canvas, size, views::style::accent(list.palette())};
}

// The accent-coloured pixels along the bar's middle line.
int filled(const Painted &painted)
{
    const int y = painted.size.height() - 4 - 2; // padding 4, bar 4 tall
    int count = 0;
    for (int x = 0; x < painted.image.width(); ++x) {
        const QColor pixel = painted.image.pixelColor(x, y);
        // A tolerance under 8 per channel also counts antialiased pixels close to the accent, not
        // only exact matches.
        if (std::abs(pixel.red() - painted.accent.red()) < 8 && std::abs(pixel.green() - painted.accent.green()) < 8
            && std::abs(pixel.blue() - painted.accent.blue()) < 8)
            ++count;
    }
    return count;
}

TEST(PaintedRowProgress, TheBarTakesItsRoomAndFillsItsShare)
{
    const Painted without = paintRow(std::nullopt);
    // Half way on 400 pixels expects 196 to 204 filled; 1.7 is clamped, so at most 400.
    const int track = Width - 2 * 10;
    const struct {
        const char *why;
        std::optional<double> progress;
        int low;
        int high;
    } cases[] = {
        {"half way", 0.5, track / 2 - 4, track / 2 + 4},
        {"not begun", 0.0, 0, 0},
        {"past its end, full and no further", 1.7, track - 4, track},
        {"a figure that is not a number draws as empty", std::numeric_limits<double>::quiet_NaN(), 0, 0},
    };
    // The row without progress has no accent on that line, so later counts can only come from the
    // bar.
    EXPECT_EQ(filled(without), 0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const Painted painted = paintRow(c.progress);
        EXPECT_EQ(painted.size.height(), without.size.height() + 10) << "a gap of 6 over a bar of 4";
        EXPECT_GE(filled(painted), c.low);
        EXPECT_LE(filled(painted), c.high);
    }
}

} // namespace painted_row_progress_test

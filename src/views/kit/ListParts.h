#pragma once

#include <functional>
#include <vector>

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QSize>
#include <QString>

#include "views/kit/Style.h"
#include "views/kit/ScreenParts.h"

class QAbstractItemView;
class QListView;
class QStackedWidget;
class QPainter;
class QRectF;
class QFontMetrics;
class QVBoxLayout;
class QWidget;

// Pieces the filtered list screens share: their loading page, the band their filter
// bar lies on, a list without selection, and the painting helpers of their rows.
namespace views {

class PaintedRowModel;

// The frame of a per-character data tab: the refresh control at the top right over
// the pages the tab switches between, the loading page and `emptyPanel` first; the
// tab adds its content page.
[[nodiscard]] QStackedWidget *dataTabFrame(QWidget *tab, QWidget *refreshControl, const QString &loadingText,
                                           QWidget *emptyPanel);
// A widget on the secondary background with a zero-margin vertical layout: the header
// band above a filtered list, among others.
[[nodiscard]] QWidget *secondaryBand(QWidget *parent, QVBoxLayout **layout = nullptr);
// A frameless list with no selection and no editing, scrolled by pixel, that never
// scrolls sideways: its rows span the viewport (see listRowSize).
[[nodiscard]] QListView *plainListView(const QString &objectName, QWidget *parent);
// The size hint of a row of a list: its height alone. A list makes every row as wide
// as its viewport at the time it is drawn, so a row without a width of its own follows
// a narrowed window and the vertical scroll bar; a width taken from the first layout
// would keep the row that wide, cut at the viewport's edge or behind a sideways bar.
[[nodiscard]] QSize listRowSize(int height);
// A plain list showing the rows of a new PaintedRowModel, which it owns.
[[nodiscard]] QListView *paintedRowList(const QString &objectName, QWidget *parent);
// The model of a list made by paintedRowList.
[[nodiscard]] PaintedRowModel *paintedRows(const QListView *list);

// Runs `update`, which changes the view's rows in place, so that the row at the top
// stays where it is whatever comes or goes above it (a refresh that adds rows above
// the place the user reads). At the very top the list stays at the top.
void keepingTopRow(QAbstractItemView *view, const std::function<void()> &update);

// The fixed font at a text style's size: digit columns line up.
[[nodiscard]] QFont monospacedFont(style::TextStyle textStyle, QFont::Weight weight = QFont::Normal);

// Draws `text` on one line whose top is `top`, from `x`, cut with "…" at `right`, and
// returns where it ended.
int drawElidedText(QPainter *painter, const QFont &font, const QColor &colour, int x, int top, int right,
                   const QString &text);

// One piece of a line of a row, for fitLine: its whole width, whether it shows only
// with the piece after it (a separator "·" between two parts, or a glyph that labels
// the part after it), and whether it may be cut short with "…" (a text) or shows
// whole or not at all (a symbol, a mark, or a count, an amount or a date).
struct LinePiece
{
    int width = 0;
    bool withNext = false;
    bool cuttable = true;
};

// How much of a line shows: the first `count` pieces, the last of them cut to
// `cutRoom` points when that is not -1.
struct LineFit
{
    int count = 0;
    int cutRoom = -1;

    friend bool operator==(const LineFit &, const LineFit &) = default;
};

// Lays `pieces` out side by side, `spacing` apart, in `room` points. The first piece
// that does not fit whole is cut, when it may be and `cutShows(index, room)` says the
// cut still shows some of its text; otherwise it goes with everything after it. A
// separator or a label goes with the part after it: a line never ends in one.
[[nodiscard]] LineFit fitLine(const std::vector<LinePiece> &pieces, int spacing, int room,
                              const std::function<bool(int index, int room)> &cutShows);

// Whether `text` cut to `room` points in `metrics` still shows a character of it, not
// the ellipsis alone.
[[nodiscard]] bool cutShowsText(const QFontMetrics &metrics, const QString &text, int room);

// A piece of a line drawn by drawLineItems: a text in its font and colour, or a glyph
// (when `glyph` is not null), which shows whole or not at all. `withNext` as for
// LinePiece; a `whole` text shows whole or not at all too (a count, an amount or a
// date cut short reads as another figure).
struct LineItem
{
    QString text;
    QFont font;
    QColor colour;
    bool withNext = false;
    QPixmap glyph = {};
    bool whole = false;
};

// Draws `items` side by side from `x`, `spacing` apart, each centred on `middle`, as
// fitLine lets them show before `right`; returns where a next item would start.
int drawLineItems(QPainter *painter, const std::vector<LineItem> &items, int x, int middle, int right, int spacing);
// One step of an indeterminate spinner in `rect`.
void paintSpinner(QPainter *painter, const QRectF &rect, int step, const QColor &colour);

} // namespace views

#pragma once

#include <functional>

#include <QColor>
#include <QFont>
#include <QString>

#include "views/kit/Style.h"
#include "views/kit/ScreenParts.h"

class QAbstractItemView;
class QListView;
class QStackedWidget;
class QPainter;
class QRectF;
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
// A widget on the secondary background with a zero-margin vertical layout.
[[nodiscard]] QWidget *secondaryBand(QWidget *parent, QVBoxLayout **layout = nullptr);
// A frameless list with no selection and no editing, scrolled by pixel.
[[nodiscard]] QListView *plainListView(const QString &objectName, QWidget *parent);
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
// One step of an indeterminate spinner in `rect`.
void paintSpinner(QPainter *painter, const QRectF &rect, int step, const QColor &colour);

} // namespace views

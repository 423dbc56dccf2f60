/*
 * Builds and paints the parts the list screens share: a tab frame that stacks a loading page and
 * an empty panel under a refresh control, a band on the secondary background, a plain list, and
 * one whose delegate paints each row from a PaintedRowModel. keepingTopRow wraps a model update so
 * the top visible row keeps its place on screen. Row lines are drawn in two passes: fitLine
 * decides from the pieces' widths how many items show and whether the last one is cut, then
 * drawLineItems draws exactly those, eliding only that cut item.
 */
#include "views/kit/ListParts.h"

#include <algorithm>
#include <cmath>

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QProgressBar>
#include <QScrollBar>
#include <QVBoxLayout>

#include "views/kit/PaintedRow.h"

namespace views {

QStackedWidget *dataTabFrame(QWidget *tab, QWidget *refreshControl, const QString &loadingText, QWidget *emptyPanel)
{
    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(12, 4, 12, 4);
    toolbar->addStretch(1);
    toolbar->addWidget(refreshControl);
    layout->addLayout(toolbar);
    auto *pages = new QStackedWidget(tab);
    layout->addWidget(pages, 1);
    // The loading page goes in first, so it takes index 0 and is the page shown until the tab
    // switches; the empty panel, reparented to the stack, takes index 1.
    pages->addWidget(loadingPage(loadingText, pages));
    emptyPanel->setParent(pages);
    pages->addWidget(emptyPanel);
    return pages;
}

QWidget *secondaryBand(QWidget *parent, QVBoxLayout **layout)
{
    auto *band = new QWidget(parent);
    band->setAutoFillBackground(true);
    QPalette palette = band->palette();
    palette.setColor(QPalette::Window, style::secondaryBackground(palette));
    band->setPalette(palette);
    auto *column = new QVBoxLayout(band);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The out parameter is optional: with a null pointer the caller only gets the band.
    if (layout)
        *layout = column;
    return band;
}

void keepingTopRow(QAbstractItemView *view, const std::function<void()> &update)
{
    QPersistentModelIndex anchor;
    int offset = 0;
    // An anchor is taken only when the list is scrolled down; at the top it stays invalid, so the
    // list stays at the top.
    if (view->isVisible() && view->verticalScrollBar()->value() > 0) {
        // The point (1, 1) picks the row under the viewport's top-left corner.
        anchor = view->indexAt(QPoint(1, 1));
        offset = view->visualRect(anchor).top();
    }
    update();
    // Also covers the anchor row being removed by the update: its persistent index turns invalid
    // and the scroll position is left alone.
    if (!anchor.isValid())
        return;
    // Lays the rows out now, so visualRect gives their new positions.
    view->doItemsLayout();
    // For example, with the anchor's top at -5 and three 40-point rows inserted above it, the new
    // top is 115, so moved is 120 and the scroll bar advances by 120.
    const int moved = view->visualRect(anchor).top() - offset;
    if (moved != 0)
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + moved);
}

QListView *plainListView(const QString &objectName, QWidget *parent)
{
    auto *list = new QListView(parent);
    list->setObjectName(objectName);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setFrameShape(QFrame::NoFrame);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return list;
}

QSize listRowSize(int height)
{
    return {0, height};
}

QListView *paintedRowList(const QString &objectName, QWidget *parent)
{
    QListView *list = plainListView(objectName, parent);
    auto *model = new PaintedRowModel(list);
    list->setModel(model);
    // The delegate reaches its rows through the model pointer; both are children of the list.
    list->setItemDelegate(new PaintedRowDelegate([model](const QModelIndex &index) { return model->row(index.row()); }, list));
    return list;
}

PaintedRowModel *paintedRows(const QListView *list)
{
    // Null when the list's model is not a PaintedRowModel.
    return qobject_cast<PaintedRowModel *>(list->model());
}

QFont monospacedFont(style::TextStyle textStyle, QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(style::pointSize(textStyle));
    font.setWeight(weight);
    return font;
}

int drawElidedText(QPainter *painter, const QFont &font, const QColor &colour, int x, int top, int right,
                   const QString &text)
{
    painter->setFont(font);
    painter->setPen(colour);
    const QFontMetrics metrics(font);
    // A right edge left of x gives no room, so nothing but an empty text is drawn.
    const int room = std::max(0, right - x);
    const QString shown = metrics.elidedText(text, Qt::ElideRight, room);
    painter->drawText(QRect(x, top, room, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    return x + metrics.horizontalAdvance(shown);
}

LineFit fitLine(const std::vector<LinePiece> &pieces, int spacing, int room,
                const std::function<bool(int index, int room)> &cutShows)
{
    LineFit fit;
    int x = 0;
    for (int i = 0; i < static_cast<int>(pieces.size()); ++i) {
        const LinePiece &piece = pieces[static_cast<std::size_t>(i)];
        const int left = room - x;
        // Only the piece's own width is checked against what is left, so the spacing after the
        // last piece needs no room. With widths 50, 30 and 40, spacing 4 and room 90, the first
        // two fit (x reaches 88) and the third meets just 2 points.
        if (piece.width <= left) {
            fit.count = i + 1;
            x += piece.width + spacing;
            continue;
        }
        // A piece that labels the next one is never cut, so a cut piece is always the last one
        // shown.
        if (piece.cuttable && !piece.withNext && left > 0 && cutShows(i, left)) {
            fit.count = i + 1;
            fit.cutRoom = left;
        }
        break;
    }
    // Drops trailing separators and labels whose following piece did not make it onto the line.
    while (fit.count > 0 && pieces[static_cast<std::size_t>(fit.count - 1)].withNext)
        --fit.count;
    return fit;
}

bool cutShowsText(const QFontMetrics &metrics, const QString &text, int room)
{
    const QString shown = metrics.elidedText(text, Qt::ElideRight, room);
    // An elided result of the ellipsis alone shows no character of the text.
    return !shown.isEmpty() && shown != QString(QChar(0x2026));
}

int drawLineItems(QPainter *painter, const std::vector<LineItem> &items, int x, int middle, int right, int spacing)
{
    std::vector<LinePiece> pieces;
    pieces.reserve(items.size());
    for (const LineItem &item : items) {
        // Glyphs are never cuttable. Text widths are rounded up, so a measured piece is never
        // narrower than it draws.
        if (!item.glyph.isNull())
            pieces.push_back({static_cast<int>(item.glyph.deviceIndependentSize().width()), item.withNext, false});
        else
            pieces.push_back({static_cast<int>(std::ceil(QFontMetricsF(item.font).horizontalAdvance(item.text))),
                              item.withNext, !item.whole});
    }
    const LineFit fit = fitLine(pieces, spacing, right - x, [&items](int index, int room) {
        const LineItem &item = items[static_cast<std::size_t>(index)];
        return cutShowsText(QFontMetrics(item.font), item.text, room);
    });
    for (int i = 0; i < fit.count; ++i) {
        const LineItem &item = items[static_cast<std::size_t>(i)];
        if (!item.glyph.isNull()) {
            const QSizeF size = item.glyph.deviceIndependentSize();
            painter->drawPixmap(QPointF(x, middle - size.height() / 2), item.glyph);
            x += static_cast<int>(size.width()) + spacing;
            continue;
        }
        const int top = middle - QFontMetrics(item.font).height() / 2;
        // Only the last fitted item can be the cut one. x then moves on by the width actually
        // drawn.
        if (i == fit.count - 1 && fit.cutRoom >= 0) {
            x = drawElidedText(painter, item.font, item.colour, x, top, x + fit.cutRoom, item.text) + spacing;
            continue;
        }
        const int width = pieces[static_cast<std::size_t>(i)].width;
        drawElidedText(painter, item.font, item.colour, x, top, x + width, item.text);
        x += width + spacing;
    }
    return x;
}

void paintSpinner(QPainter *painter, const QRectF &rect, int step, const QColor &colour)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(rect.center());
    const double radius = std::min(rect.width(), rect.height()) / 2.0;
    QColor spoke = colour;
    for (int i = 0; i < 8; ++i) {
        // Spoke i gets alpha rank (i - step) mod 8, from 0.15 to 0.75. At step 0, spoke 0 is
        // faintest and spoke 7 brightest; each step moves this pattern round by one spoke.
        spoke.setAlphaF(static_cast<float>(0.15 + 0.6 * ((i + 8 - step % 8) % 8) / 7.0));
        painter->setPen(QPen(spoke, std::max(1.5, radius / 4), Qt::SolidLine, Qt::RoundCap));
        painter->drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius * 0.85));
        painter->rotate(45);
    }
    painter->restore();
}

} // namespace views

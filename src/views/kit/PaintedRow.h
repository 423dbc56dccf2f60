#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QAbstractItemView>
#include <QAbstractListModel>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QStyledItemDelegate>
#include <QUrl>

#include "views/kit/KeyedRows.h"
#include "views/kit/Tone.h"
#include "views/kit/Style.h"

namespace views {

class ImageLoader;

// One line of a painted row: its parts side by side, in one text style.
struct RowLine
{
    std::vector<TextPart> parts;
    style::TextStyle textStyle = style::TextStyle::Caption;
    QFont::Weight weight = QFont::Normal;
    int spacing = 6;
    // An owner's round 14-point portrait before the parts, drawn when the delegate has
    // an image loader (a placeholder symbol while it loads or when it cannot).
    std::optional<QUrl> portrait = std::nullopt;
    // Digits of fixed width, so figures in a column line up.
    bool monospaced = false;

    friend bool operator==(const RowLine &, const RowLine &) = default;
};

// What a list row shows, worked out by the screen's pure layer and painted as plain
// text (never rich text): an indentation, an optional disclosure chevron, a leading
// symbol, picture or status dot, lines of text, and right-aligned trailing lines.
struct PaintedRow
{
    int indent = 0;                   // pixels before the disclosure slot
    bool disclosureSlot = false;      // reserve the 16 px slot even without a chevron
    std::optional<bool> disclosure;   // a chevron, turned down when true
    QString symbol;                   // a symbol drawn in `symbolTone`
    Tone symbolTone = Tone::Secondary;
    int symbolSize = 20;
    std::optional<QImage> picture;    // an item picture (null image: placeholder)
    int pictureSize = 24;
    std::optional<Tone> dot;          // an 8 px status dot at the top
    std::vector<RowLine> lines;
    std::vector<RowLine> trailing;
    int spacing = 10;                 // between leading visual and text
    int verticalPadding = 4;
    bool centred = false;             // one centred message in place of a row
    int symbolBox = 0;                // a wider square the symbol is centred in
    int trailingIndent = 0;           // pixels after the trailing lines and the progress bar
    // A thin bar across the row below its lines, filled in the accent colour to a
    // fraction (0 to 1): the progress of a running job or an extraction.
    std::optional<double> progress;

    friend bool operator==(const PaintedRow &, const PaintedRow &) = default;
};

// The sizes of a delegate's rows where they depend only on the font the view lays the
// rows out in and on the row's shape (a stub or a full row, say, or one shape for a
// list whose rows are all as tall): each shape is measured once per font, not once
// per row of each layout of a list of thousands. Another font forgets them all.
class RowSizesPerFont final
{
public:
    // The size of rows of `shape` under `font`; `measure()` gives it the first time.
    template <typename Measure>
    [[nodiscard]] QSize size(const QFont &font, int shape, Measure &&measure)
    {
        if (font != m_font) {
            m_sizes.clear();
            m_font = font;
        }
        auto found = m_sizes.constFind(shape);
        if (found == m_sizes.cend())
            found = m_sizes.insert(shape, std::forward<Measure>(measure)());
        return *found;
    }
    // The shapes now stand for other rows: each is measured afresh.
    void clear() { m_sizes.clear(); }

private:
    QFont m_font;
    QHash<int, QSize> m_sizes;
};

// Paints the PaintedRow a model gives for each index through `rowOf`.
class PaintedRowDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit PaintedRowDelegate(std::function<PaintedRow(const QModelIndex &)> rowOf, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Lines with a portrait draw it through `images`; `view` repaints as pictures arrive.
    void showPortraits(ImageLoader &images, QAbstractItemView *view);

    // For long lists: rows whose `shapeOf` is the same have the same height whatever
    // their texts (the same line styles, pictures and paddings), so one of each shape
    // is measured and a layout of every row builds none of them. A negative shape
    // measures its row alone.
    void measureByShape(std::function<int(const QModelIndex &)> shapeOf);
    // The shapes now stand for other rows: each is measured afresh.
    void forgetShapes();

    // The row drawn at `index`, as painted.
    [[nodiscard]] PaintedRow rowAt(const QModelIndex &index) const { return m_rowOf(index); }

    // The disclosure chevron's rectangle inside a row's rectangle.
    [[nodiscard]] static QRect disclosureRect(const PaintedRow &row, const QRect &rowRect);

private:
    [[nodiscard]] static QSize measure(const PaintedRow &row, const QFont &base);

    std::function<PaintedRow(const QModelIndex &)> m_rowOf;
    ImageLoader *m_images = nullptr;
    std::function<int(const QModelIndex &)> m_shapeOf;
    mutable RowSizesPerFont m_shapeSizes;
};

using PaintedRowsBase = KeyedRowsModel<PaintedRow, QAbstractListModel>;

// Rows worked out ahead by the screen, each painted by a PaintedRowDelegate; the
// display text is the first line's, for accessibility and tests.
class PaintedRowModel final : public PaintedRowsBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaintedRowModel)

public:
    explicit PaintedRowModel(QObject *parent = nullptr);

    // One key per row: rows are matched by key, so an update moves, inserts, removes
    // and repaints rows in place.
    void setRows(std::vector<PaintedRow> rows, std::vector<RowKey> keys);
    [[nodiscard]] const PaintedRow &row(int index) const { return rowAt(index); }

    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
};

} // namespace views

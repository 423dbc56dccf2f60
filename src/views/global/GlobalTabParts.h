#pragma once

#include <functional>
#include <vector>

#include <QAbstractListModel>
#include <QWidget>

#include "views/kit/PaintedRow.h"

class QListView;
class QToolButton;

namespace views {
class BusySpinner;
class ImageLoader;
class SearchRow;
} // namespace views

// Widgets the global tabs of the merged lists share: a list model whose rows are
// painted on demand from the tab's merged list, and the filter row that reports its
// width.
namespace global {

using PaintedListBase = views::KeyedRowsModel<char, QAbstractListModel>;

// A list of keyed rows, each worked out by `rowAt` only when it is drawn: a merged
// list may hold hundreds of thousands of pairs. A layout measures one row of each
// shape, never the whole list. An update keeps the rows whose key lives on (with the
// current item, the selection and the scroll position), inserts and removes the
// others, and repaints the rows shown.
class PaintedListModel final : public PaintedListBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaintedListModel)

public:
    explicit PaintedListModel(QObject *parent = nullptr);

    // One key per row; `rowAt` paints the row of a number in `keys`. Rows of the same
    // `shapeAt` are as tall as each other whatever their texts (the same lines in the
    // same styles, the same leading visual and padding).
    void setRows(std::vector<views::RowKey> keys, std::function<views::PaintedRow(int)> rowAt,
                 std::function<int(int)> shapeAt);
    [[nodiscard]] views::PaintedRow paintedRow(const QModelIndex &index) const;
    [[nodiscard]] int shapeOf(const QModelIndex &index) const;

    // The display role is the first text of the first line, for tests and accessibility.
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;

signals:
    // The shapes of the new rows may mean other heights than those of the last rows.
    void shapesReplaced();

private:
    int m_count = 0;
    std::function<views::PaintedRow(int)> m_rowAt;
    std::function<int(int)> m_shapeAt;
};

// A list view without selection painting the model's rows.
[[nodiscard]] QListView *paintedList(const QString &objectName, PaintedListModel *model, QWidget *parent,
                                       views::ImageLoader *portraits = nullptr);

// The band at the top of every searchable tab, on the secondary background: the search
// row across the tab with the small spinner shown while an owner loads at its right, so
// the field stands at the same height and width on each tab. Its layout is a vertical
// box the tab adds its filters to.
[[nodiscard]] QWidget *searchHeader(QWidget *parent, views::SearchRow *search, views::BusySpinner *spinner);

// The full filter row: reports each change of its width inside its own contents
// margins, which stand for the padding around the row.
class MeasuredRow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MeasuredRow)

public:
    explicit MeasuredRow(QWidget *parent = nullptr);

signals:
    void widthChanged(int width);

protected:
    void resizeEvent(QResizeEvent *event) override;
};

// The menu buttons of the full filter row show their symbols alone, larger, while the
// row is narrow.
void setMenuButtonsIconOnly(const std::vector<QToolButton *> &buttons, bool iconOnly);


} // namespace global

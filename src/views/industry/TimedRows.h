#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QAbstractListModel>
#include <QDateTime>

#include "records/CharacterRecords.h"
#include "views/kit/KeyedRows.h"
#include "views/kit/PaintedRow.h"

class QListView;

namespace views {

// The rows of a list whose rows move with a clock (a job's time left, an extraction's
// progress), held as the items they show and painted from them when a row comes into
// view, so neither an update nor a tick builds anything for rows off screen.
//
// An item type `Item` comes with, found by argument lookup:
//   int rowShape(const Item &, const QDateTime &now)    rows of one shape are one height
//   bool sameRowShown(const Item &, const Item &)       a change the row does not show keeps it
//   QString rowText(const Item &)                       the display text, for readers and tests
template <typename Item>
struct TimedRow
{
    Item item;
    int shape = 0;
};

template <typename Item>
class TimedRowsModel final : public KeyedRowsModel<TimedRow<Item>, QAbstractListModel>
{
public:
    using Row = TimedRow<Item>;

    explicit TimedRowsModel(QDateTime now, QObject *parent = nullptr)
        : KeyedRowsModel<Row, QAbstractListModel>(parent)
        , m_now(std::move(now))
    {
    }

    // One key per item: rows are matched by key, so an update moves, inserts, removes
    // and repaints rows in place and the view keeps its scroll position, current row
    // and selection.
    void setItems(std::vector<Item> items, std::vector<RowKey> keys)
    {
        std::vector<Row> next;
        next.reserve(items.size());
        for (Item &item : items) {
            const int shape = rowShape(item, m_now);
            next.push_back({std::move(item), shape});
        }
        bool reshaped = false;
        this->updateRows(std::move(next), std::move(keys), [&reshaped](const Row &shown, const Row &fresh) {
            if (shown.shape != fresh.shape) {
                reshaped = true;
                return true;
            }
            return !sameRowShown(shown.item, fresh.item);
        });
        if (reshaped)
            relayout();
    }

    // The clock moved: the rows in view repaint; rows whose height changes with it (a
    // job that ended loses its progress bar) are laid out again.
    void setNow(const QDateTime &now)
    {
        if (now == m_now)
            return;
        m_now = now;
        bool reshaped = false;
        for (Row &row : this->m_rows) {
            const int shape = rowShape(row.item, now);
            if (shape != row.shape) {
                row.shape = shape;
                reshaped = true;
            }
        }
        if (reshaped)
            relayout();
        else if (!this->m_rows.empty())
            emit this->dataChanged(this->index(0, 0), this->index(this->rowCount() - 1, 0));
    }

    [[nodiscard]] const QDateTime &now() const { return m_now; }
    [[nodiscard]] const Item &item(int row) const { return this->rowAt(row).item; }
    [[nodiscard]] int shape(int row) const { return this->rowAt(row).shape; }

    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= this->rowCount())
            return {};
        return rowText(item(index.row()));
    }

private:
    void relayout()
    {
        emit this->layoutAboutToBeChanged();
        emit this->layoutChanged();
    }

    QDateTime m_now;
};

// The frame of a job's or colony's row: the title line over the detail line, which the
// owner's badge leads when there is one; the row fills in its picture and parts.
[[nodiscard]] PaintedRow timedRowFrame(const std::optional<records::EVECharacter> &owner);
// A "·" between the items of a line.
[[nodiscard]] TextPart dotPart();
// The trailing column: the time left over the state while the row's clock runs, else
// the state alone.
void setTimedStatus(PaintedRow &row, const std::optional<QString> &timeLeft, const QString &state, Tone tone);

class ImageLoader;

// A plain list of painted rows whose heights go by their model's shapes; owners'
// portraits come through `images`. The list owns the model.
[[nodiscard]] QListView *timedRowList(const QString &objectName, QAbstractListModel *model,
                                      std::function<PaintedRow(const QModelIndex &)> rowOf,
                                      std::function<int(const QModelIndex &)> shapeOf, ImageLoader &images,
                                      QWidget *parent);

// The same for a TimedRowsModel, whose rows `paint(item, now)` draws with the model's clock.
template <typename Item, typename Paint>
[[nodiscard]] QListView *timedRowList(const QString &objectName, TimedRowsModel<Item> *model, Paint paint,
                                      ImageLoader &images, QWidget *parent)
{
    return timedRowList(
        objectName, model,
        [model, paint](const QModelIndex &index) { return paint(model->item(index.row()), model->now()); },
        [model](const QModelIndex &index) { return model->shape(index.row()); }, images, parent);
}

} // namespace views

#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include <QHash>
#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace views {

// A column of row widgets, for the content of a scroll area, that follows its data in
// place: rows are matched by key, so a change keeps the widgets of the rows that did
// not change and the scroll position with them. Only rows of new or changed items are
// built, rows of items that are gone are deleted, and rows the filters leave out are
// hidden rather than deleted, so narrowing and widening a search builds nothing.
class KeyedRowColumn final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KeyedRowColumn)

public:
    struct Row
    {
        QString key;
        bool shown = true;
    };
    // Builds the row of item `index`.
    using Make = std::function<QWidget *(std::size_t index)>;
    // Whether the row built earlier for this key still shows item `index` as it is.
    using Fits = std::function<bool(QWidget *row, std::size_t index)>;

    explicit KeyedRowColumn(QWidget *parent = nullptr);

    // Holds exactly one row per entry of `rows`, in that order, and shows those marked
    // shown. Returns the rows that were not shown before (new ones included), in order,
    // so the caller can bring them up to date.
    std::vector<QWidget *> setRows(const std::vector<Row> &rows, const Make &make, const Fits &fits);

    // The shown rows, top to bottom.
    [[nodiscard]] const std::vector<QWidget *> &shownRows() const { return m_shown; }
    [[nodiscard]] QWidget *row(const QString &key) const { return m_rows.value(key); }
    [[nodiscard]] int count() const { return static_cast<int>(m_order.size()); }

private:
    QVBoxLayout *m_layout;
    QHash<QString, QWidget *> m_rows;
    std::vector<QWidget *> m_order; // every row, in layout order
    std::vector<QWidget *> m_shown;
};

} // namespace views

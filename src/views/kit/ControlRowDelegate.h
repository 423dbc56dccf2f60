#pragma once

#include <QStyledItemDelegate>

namespace views {

// The delegate of a list whose rows carry one round control at their trailing edge
// (an add or remove symbol, a menu): where that control sits, and a left click released
// on it handed to `controlClicked`. Its rows have no width of their own (listRowSize).
class ControlRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ControlRowDelegate)

public:
    static constexpr int ControlSize = 18;

    // Where a row's control sits within the row's rectangle.
    [[nodiscard]] static QRect controlRect(const QRect &row);

    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const final;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) final;

protected:
    explicit ControlRowDelegate(QObject *parent);

    [[nodiscard]] virtual int rowHeight(const QModelIndex &index) const = 0;
    // The control of the row at `index` was clicked, at `clicked`; a menu it opens
    // starts at `below`, the control's bottom-left corner. Both are global points.
    // Returns whether the row has a control that took the click.
    virtual bool controlClicked(QAbstractItemModel *model, const QModelIndex &index, const QPoint &clicked,
                                const QPoint &below) = 0;
};

} // namespace views

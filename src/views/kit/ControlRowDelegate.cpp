/*
 * Handles the one round control at the trailing edge of list rows. controlRect places the control
 * within a row, and editorEvent turns a left-button release inside it into a call to
 * controlClicked. Subclasses supply each row's height and what a click does.
 */
#include "views/kit/ControlRowDelegate.h"

#include <QMouseEvent>

#include "views/kit/ListParts.h"

namespace views {

ControlRowDelegate::ControlRowDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QRect ControlRowDelegate::controlRect(const QRect &row)
{
    // The control sits 8 points in from the right edge and is centred vertically. For a row whose
    // right edge is 299 and whose centre is at y 20, the control is at x 273, y 11, 18 points
    // square.
    return {row.right() - 8 - ControlSize, row.center().y() - ControlSize / 2, ControlSize, ControlSize};
}

QSize ControlRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    return listRowSize(rowHeight(index));
}

bool ControlRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    // Only button releases are intercepted; every other event goes to the default handling.
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto *mouse = static_cast<QMouseEvent *>(event);
    const QRect control = controlRect(option.rect);
    // Other buttons and clicks outside the control return false, which leaves the event unhandled.
    if (mouse->button() != Qt::LeftButton || !control.contains(mouse->position().toPoint()))
        return false;
    const QPoint clicked = mouse->globalPosition().toPoint();
    // The control's bottom-left corner is moved from view coordinates to screen coordinates by the
    // same offset that separates the click's global and local positions.
    const QPoint below = clicked - mouse->position().toPoint() + control.bottomLeft();
    return controlClicked(model, index, clicked, below);
}

} // namespace views

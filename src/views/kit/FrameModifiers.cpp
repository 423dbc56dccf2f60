/*
 * Applies optional minimum or fixed widths and heights to a widget, changing only the directions
 * that are given a value.
 */
#include "views/kit/FrameModifiers.h"

#include <QWidget>

namespace views::frames {

void minFrame(QWidget *widget, std::optional<int> minWidth, std::optional<int> minHeight)
{
    if (minWidth)
        widget->setMinimumWidth(*minWidth);
    if (minHeight)
        widget->setMinimumHeight(*minHeight);
}

void fixedSize(QWidget *widget, std::optional<int> width, std::optional<int> height)
{
    if (width)
        widget->setFixedWidth(*width);
    if (height)
        widget->setFixedHeight(*height);
}

} // namespace views::frames

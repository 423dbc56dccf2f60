#pragma once

#include <optional>

class QWidget;

// Sizes of the secondary windows and sheets, set in one place. Each caller passes its
// own dimensions in device-independent pixels; an absent one leaves that direction to
// the content.
namespace views::frames {

// Never smaller than the given minimums; free to grow with the window.
void minFrame(QWidget *widget, std::optional<int> minWidth, std::optional<int> minHeight);

// Exactly the given size in each given direction; the other follows the content.
void fixedSize(QWidget *widget, std::optional<int> width, std::optional<int> height);

// Widens sheets on large tablet screens; on the desktop it leaves the widget as it is.
inline void wideSheetOnLargeTablet(QWidget *) {}

} // namespace views::frames

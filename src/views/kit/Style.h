#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

class QWidget;

namespace views::style {

// The text styles every screen uses, so headings and captions look alike across the
// application. Sizes are points, tuned to read like a desktop system font at 10 pt.
enum class TextStyle {
    Title,
    Title2,
    Title3,
    Headline,
    Subheadline,
    Body,
    Callout,
    Caption,
    Caption2,
};

// Foreground levels: the label colour, and two quieter ones for supporting text.
enum class Level {
    Primary,
    Secondary,
    Tertiary,
};

// Named colours. Each has a light and a dark variant chosen to stay readable on the
// window background of that palette.
enum class Named {
    Red,
    Orange,
    Yellow,
    Green,
    Mint,
    Teal,
    Cyan,
    Blue,
    Indigo,
    Purple,
    Pink,
    Brown,
    Gray,
};

[[nodiscard]] qreal pointSize(TextStyle style);
// Headline is bold by nature; the others take the weight given.
[[nodiscard]] QFont font(TextStyle style, QFont::Weight weight = QFont::Normal);
[[nodiscard]] QFont font(TextStyle style, const QFont &base, QFont::Weight weight = QFont::Normal);

// A palette is dark when its window colour is darker than its text colour.
[[nodiscard]] bool isDark(const QPalette &palette);
[[nodiscard]] bool isDark();

[[nodiscard]] QColor foreground(Level level, const QPalette &palette);
[[nodiscard]] QColor foreground(Level level);
[[nodiscard]] QColor named(Named colour, const QPalette &palette);
[[nodiscard]] QColor named(Named colour);
[[nodiscard]] QColor accent(const QPalette &palette);
[[nodiscard]] QColor accent();
// The slightly offset background of cards and grouped panels.
[[nodiscard]] QColor secondaryBackground(const QPalette &palette);
[[nodiscard]] QColor withAlpha(QColor colour, qreal alpha);

// Sets the widget's font and text colour; the colour follows later palette changes
// only when applied again (views re-apply in their render).
void apply(QWidget *widget, TextStyle style, Level level = Level::Primary, QFont::Weight weight = QFont::Normal);
void setForeground(QWidget *widget, const QColor &colour);

} // namespace views::style

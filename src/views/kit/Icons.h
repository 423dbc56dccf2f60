#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>

namespace views::icons {

// Screens name their symbols by role ("person.fill", "arrow.clockwise"); this table
// turns each into icons of the installed freedesktop theme (Breeze), trying the names
// in order, or into one of the few one-colour glyphs the application ships where the
// theme draws a symbol only in colour. A symbol with no installed icon gets a neutral
// drawn glyph, so a missing icon never leaves a hole in a row or a tab.

// Makes Breeze the icon theme when the platform did not pick one (plain X sessions,
// Xvfb, offscreen), choosing the dark variant for a dark palette. Call once after the
// application object exists; calling again follows a palette change.
void installTheme();

// The theme icon names tried for a symbol, best first, a shipped glyph by its
// resource path (":/…"); empty for an unknown symbol.
[[nodiscard]] QStringList themeNames(const QString &symbol);

// True when the symbol has a glyph of its own, installed or shipped, rather than the
// fallback.
[[nodiscard]] bool hasThemeIcon(const QString &symbol);

// Never null: the first installed theme icon, else the drawn fallback glyph.
[[nodiscard]] QIcon icon(const QString &symbol);

// The symbol drawn size x size (device-independent pixels) for badges, placeholders
// and empty states: a one-colour glyph in `colour`, a glyph of several colours (a
// warning's triangle and its mark) as the theme draws it. `devicePixelRatio`
// sharpens it on HiDPI.
[[nodiscard]] QPixmap tinted(const QString &symbol, int size, const QColor &colour, qreal devicePixelRatio = 1.0);

// The glyph used for a symbol without an installed icon.
[[nodiscard]] QIcon fallbackIcon();

// True when every clearly drawn pixel of `picture` has one colour: a symbol in the
// theme's text colour, say, whose shape lies in its alpha alone. A warning's orange
// triangle with its white mark has two, and one flat colour would wipe the mark out.
// Controls and columns that stand side by side keep to one kind.
[[nodiscard]] bool isOneColour(const QImage &picture);

} // namespace views::icons

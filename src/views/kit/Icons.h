#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

namespace views::icons {

// Screens name their symbols by role ("person.fill", "arrow.clockwise"); this table
// turns each into icons of the installed freedesktop theme (Breeze), trying the names
// in order. A symbol with no installed icon gets a neutral drawn glyph, so a missing
// icon never leaves a hole in a row or a tab.

// Makes Breeze the icon theme when the platform did not pick one (plain X sessions,
// Xvfb, offscreen), choosing the dark variant for a dark palette. Call once after the
// application object exists; calling again follows a palette change.
void installTheme();

// The theme icon names tried for a symbol, best first; empty for an unknown symbol.
[[nodiscard]] QStringList themeNames(const QString &symbol);

// True when one of the symbol's theme names is installed.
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

} // namespace views::icons

#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>

#include "views/overview/OverviewTint.h"
#include "views/kit/Style.h"

class QWidget;

namespace views::overview {

// The overview sizes its text with the application's shared text styles.
using TextRole = style::TextStyle;

// The overview's access to the shared look: fonts by role, named colours resolved
// against a widget's palette (so dark and light both read), and theme symbols by
// name. One place, so the cards never hard-code a size or a colour.
[[nodiscard]] QFont font(TextRole role, QFont::Weight weight = QFont::Normal);
[[nodiscard]] QColor colour(NamedColour named, const QWidget *widget);
[[nodiscard]] QColor colour(const Tint &tint, const QWidget *widget);
[[nodiscard]] QIcon symbol(const QString &name);
// The application's own image resources ("capital", "evermark", ...).
[[nodiscard]] QIcon image(const QString &name);
// The cards' panel colour, one step of contrast away from the page.
[[nodiscard]] QColor panelBackground(const QWidget *widget);

} // namespace views::overview

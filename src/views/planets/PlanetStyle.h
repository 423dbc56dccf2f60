#pragma once

#include <QColor>
#include <QPalette>

#include "records/PlanetaryRules.h"

namespace views {

// Red and orange for a nearly full figure, else the neutral colour of what shows it.
[[nodiscard]] QColor fillColour(records::FillLevel level, const QColor &neutral, const QPalette &palette);

} // namespace views

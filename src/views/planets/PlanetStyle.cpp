/*
 * Maps a storage fill level to a colour: the palette's named red or orange for the two warning
 * levels, else the caller's neutral colour.
 */
#include "views/planets/PlanetStyle.h"

#include "views/kit/Style.h"

namespace views {

QColor fillColour(records::FillLevel level, const QColor &neutral, const QPalette &palette)
{
    switch (level) {
    case records::FillLevel::Red:
        return style::named(style::Named::Red, palette);
    case records::FillLevel::Orange:
        return style::named(style::Named::Orange, palette);
    case records::FillLevel::Neutral:
        break;
    }
    return neutral;
}

} // namespace views

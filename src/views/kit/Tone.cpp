/*
 * Maps the tones chosen away from widgets onto colours of a given palette: the three text levels
 * go to the style's foreground levels and the rest to its named colours, so one palette switch
 * recolours every tone. It also turns a few lowercase names into tones.
 */
#include "views/kit/Tone.h"

#include "views/kit/Style.h"

namespace views {

QColor toneColour(Tone tone, const QPalette &palette)
{
    using namespace style;
    switch (tone) {
    case Tone::Primary:
        return foreground(Level::Primary, palette);
    case Tone::Secondary:
        return foreground(Level::Secondary, palette);
    case Tone::Tertiary:
        return foreground(Level::Tertiary, palette);
    case Tone::Green:
        return named(Named::Green, palette);
    case Tone::Red:
        return named(Named::Red, palette);
    case Tone::Blue:
        return named(Named::Blue, palette);
    case Tone::Yellow:
        return named(Named::Yellow, palette);
    case Tone::Orange:
        return named(Named::Orange, palette);
    }
    // Reached only for a value outside the enumeration, which then draws in the primary label
    // colour.
    return foreground(Level::Primary, palette);
}

Tone toneNamed(const QString &name, Tone fallback)
{
    if (name == QLatin1String("blue"))
        return Tone::Blue;
    if (name == QLatin1String("yellow"))
        return Tone::Yellow;
    if (name == QLatin1String("green"))
        return Tone::Green;
    if (name == QLatin1String("red"))
        return Tone::Red;
    // Matching is exact and case-sensitive, so "Blue" or "orange" give the fallback.
    return fallback;
}

} // namespace views

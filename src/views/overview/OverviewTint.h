#pragma once

#include <optional>

#include <QColor>

namespace views {

// A colour as the overview's logic chooses it: either one of the platform's named
// colours, which follow the light or dark palette and are resolved only when a widget
// paints, or a fixed sRGB colour. Keeps the pure logic free of widgets and palettes.
enum class NamedColour {
    Label,
    Secondary,
    Tertiary,
    Accent,
    Green,
    Yellow,
    Red,
    Orange,
    Blue,
    Purple,
    Teal,
    Cyan,
    Indigo,
};

struct Tint
{
    std::optional<NamedColour> named;
    QColor fixed;

    [[nodiscard]] static Tint of(NamedColour colour) { return {colour, {}}; }
    [[nodiscard]] static Tint rgb(double red, double green, double blue)
    {
        return {std::nullopt, QColor::fromRgbF(static_cast<float>(red), static_cast<float>(green),
                                               static_cast<float>(blue))};
    }
    friend bool operator==(const Tint &a, const Tint &b) { return a.named == b.named && a.fixed == b.fixed; }
};

} // namespace views

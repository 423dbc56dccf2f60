#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPalette>
#include <QRect>
#include <QStyle>
#include <QWidget>

// How far the chosen segment of a switch stands out from the others, read from what
// the switch draws. The Fusion style's own shading of a checked button is one faint
// step darker than the others, which a dark palette leaves hardly visible.
namespace segment_colours {

// The contrast ratio of two opaque colours, 1 (the same) to 21 (black on white).
inline double contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The mean colour of a narrow band inside `segment`'s leading edge, where its fill
// shows and its centred title does not.
inline QColor fillOf(const QImage &shot, const QRect &segment)
{
    double red = 0;
    double green = 0;
    double blue = 0;
    int count = 0;
    for (int y = segment.top() + 4; y <= segment.bottom() - 4; ++y) {
        for (int x = segment.left() + 3; x < segment.left() + 6; ++x) {
            const QColor pixel = shot.pixelColor(x, y);
            red += pixel.redF();
            green += pixel.greenF();
            blue += pixel.blueF();
            ++count;
        }
    }
    return QColor::fromRgbF(float(red / count), float(green / count), float(blue / count));
}

struct NamedPalette
{
    const char *name;
    QPalette palette;
};

// A dark palette as a dark desktop theme sets it.
inline QPalette darkPalette()
{
    QPalette dark(QColor(56, 56, 58), QColor(40, 40, 43));
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        dark.setColor(role, QColor(235, 235, 235));
    dark.setColor(QPalette::Base, QColor(30, 30, 32));
    dark.setColor(QPalette::Highlight, QColor(61, 174, 233));
    dark.setColor(QPalette::HighlightedText, QColor(252, 252, 252));
    return dark;
}

// The style's own light palette, and the dark one.
inline std::vector<NamedPalette> lightAndDark(const QStyle &style)
{
    return {{"light", style.standardPalette()}, {"dark", darkPalette()}};
}

struct Fills
{
    QColor chosen;
    QColor other;
    [[nodiscard]] double contrast() const { return segment_colours::contrast(chosen, other); }
};

// Draws `root`, which holds `segments` and carries the palette under test, and reads
// the fill of the checked segment against that of each other one.
inline std::vector<Fills> chosenAgainstOthers(QWidget &root, const QList<QAbstractButton *> &segments)
{
    const QImage shot = root.grab().toImage();
    const auto fill = [&](const QAbstractButton *segment) {
        return fillOf(shot, QRect(segment->mapTo(&root, QPoint(0, 0)), segment->size()));
    };
    const auto chosen = std::find_if(segments.cbegin(), segments.cend(),
                                     [](const QAbstractButton *segment) { return segment->isChecked(); });
    std::vector<Fills> fills;
    if (chosen == segments.cend())
        return fills;
    for (const QAbstractButton *segment : segments) {
        if (segment != *chosen)
            fills.push_back({fill(*chosen), fill(segment)});
    }
    return fills;
}

} // namespace segment_colours

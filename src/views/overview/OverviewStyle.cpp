/*
 * Maps the overview's text roles, named colours, tints and icon names onto the shared style and
 * icon kit. Every colour is resolved against the palette of the widget given, or against the
 * application palette when that widget is null. Image lookups are cached in one table that lasts
 * as long as the process.
 */
#include "views/overview/OverviewStyle.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QWidget>

#include "views/kit/Icons.h"
#include "views/kit/Style.h"

namespace views::overview {

namespace {

QPalette paletteOf(const QWidget *widget)
{
    // A null widget falls back to the application palette, so a colour can be resolved before its
    // widget exists.
    return widget ? widget->palette() : QApplication::palette();
}

} // namespace

QFont font(TextRole role, QFont::Weight weight)
{
    return style::font(role, weight);
}

QColor colour(NamedColour named, const QWidget *widget)
{
    const QPalette palette = paletteOf(widget);
    // Each named colour maps to one shared style colour: the three label names map to foreground
    // levels, the accent maps to the palette's accent, and the rest map to style named colours.
    switch (named) {
    case NamedColour::Label:
        return style::foreground(style::Level::Primary, palette);
    case NamedColour::Secondary:
        return style::foreground(style::Level::Secondary, palette);
    case NamedColour::Tertiary:
        return style::foreground(style::Level::Tertiary, palette);
    case NamedColour::Accent:
        return style::accent(palette);
    case NamedColour::Green:
        return style::named(style::Named::Green, palette);
    case NamedColour::Yellow:
        return style::named(style::Named::Yellow, palette);
    case NamedColour::Red:
        return style::named(style::Named::Red, palette);
    case NamedColour::Orange:
        return style::named(style::Named::Orange, palette);
    case NamedColour::Blue:
        return style::named(style::Named::Blue, palette);
    case NamedColour::Purple:
        return style::named(style::Named::Purple, palette);
    case NamedColour::Teal:
        return style::named(style::Named::Teal, palette);
    case NamedColour::Cyan:
        return style::named(style::Named::Cyan, palette);
    case NamedColour::Indigo:
        return style::named(style::Named::Indigo, palette);
    }
    // This is reached only by a value outside the enumeration, and it reads as ordinary label
    // text.
    return style::foreground(style::Level::Primary, palette);
}

QColor colour(const Tint &tint, const QWidget *widget)
{
    // A tint carrying a name follows the palette. Otherwise its fixed colour is used as it stands.
    return tint.named ? colour(*tint.named, widget) : tint.fixed;
}

QIcon symbol(const QString &name)
{
    return icons::icon(name);
}

QIcon image(const QString &name)
{
    // One icon per picture for the process: each redraw of a page asks again, and a
    // new icon reads and parses its drawing anew. Main thread only.
    static QHash<QString, QIcon> loaded;
    if (const auto found = loaded.constFind(name); found != loaded.cend())
        return *found;
    const QString path = QStringLiteral(":/images/") + name + QStringLiteral(".svg");
    // A name with no resource gets the fallback icon, and that result is cached too, so a missing
    // picture is looked up only once.
    const QIcon icon = QFile::exists(path) ? QIcon(path) : icons::fallbackIcon();
    loaded.insert(name, icon);
    return icon;
}

QColor panelBackground(const QWidget *widget)
{
    return style::secondaryBackground(paletteOf(widget));
}

} // namespace views::overview

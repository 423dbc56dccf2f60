/*
 * Turns text styles into point sizes and fonts, levels into the palette's text colour at a reduced
 * alpha, and named colours into a light or dark variant chosen by the palette. apply() sets a
 * widget's font and text roles, and attaches one LevelKeeper. The keeper works the colour out
 * again on every palette change, because an explicit palette colour does not follow a light/dark
 * switch. Each colour choice goes through isDark, which compares the window and text lightness.
 */
#include "views/kit/Style.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace views::style {

namespace {

struct Variants
{
    QColor light;
    QColor dark;
};

// Gray has the same value in both variants; a value outside the enum falls through to black on
// light and white on dark.
Variants variants(Named colour)
{
    switch (colour) {
    case Named::Red:
        return {QColor(255, 59, 48), QColor(255, 69, 58)};
    case Named::Orange:
        return {QColor(230, 126, 0), QColor(255, 159, 10)};
    case Named::Yellow:
        return {QColor(204, 153, 0), QColor(255, 214, 10)};
    case Named::Green:
        return {QColor(40, 167, 69), QColor(48, 209, 88)};
    case Named::Mint:
        return {QColor(0, 170, 160), QColor(99, 230, 226)};
    case Named::Teal:
        return {QColor(48, 150, 170), QColor(64, 200, 224)};
    case Named::Cyan:
        return {QColor(30, 160, 210), QColor(100, 210, 255)};
    case Named::Blue:
        return {QColor(0, 122, 255), QColor(10, 132, 255)};
    case Named::Indigo:
        return {QColor(88, 86, 214), QColor(94, 92, 230)};
    case Named::Purple:
        return {QColor(175, 82, 222), QColor(191, 90, 242)};
    case Named::Pink:
        return {QColor(255, 45, 85), QColor(255, 55, 95)};
    case Named::Brown:
        return {QColor(162, 132, 94), QColor(172, 142, 104)};
    case Named::Gray:
        return {QColor(142, 142, 147), QColor(142, 142, 147)};
    }
    return {QColor(Qt::black), QColor(Qt::white)};
}

// Re-applies a widget's text level when the application palette changes (light to
// dark), since the colour set by apply() is explicit and would not follow by itself.
class LevelKeeper final : public QObject
{
public:
    // The widget is the keeper's parent, so the keeper goes with it; the object name is how apply
    // finds an existing keeper.
    LevelKeeper(QWidget *widget, Level level) : QObject(widget), m_level(level)
    {
        setObjectName(QStringLiteral("quillmere-style-level"));
        widget->installEventFilter(this);
    }
    void setLevel(Level level) { m_level = level; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        // Only the watched parent counts. Both an application-wide change and the widget's own
        // change trigger the check.
        if ((type == QEvent::ApplicationPaletteChange || type == QEvent::PaletteChange) && watched == parent()) {
            auto *widget = static_cast<QWidget *>(watched);
            const QColor wanted = foreground(m_level, QApplication::palette());
            // Setting the palette sends another PaletteChange; equal colours end it.
            if (widget->palette().color(QPalette::WindowText) != wanted)
                setForeground(widget, wanted);
        }
        // Returning false lets every event go on to the widget.
        return false;
    }

private:
    Level m_level;
};

} // namespace

qreal pointSize(TextStyle style)
{
    switch (style) {
    case TextStyle::Title:
        return 20;
    case TextStyle::Title2:
        return 16;
    case TextStyle::Title3:
        return 14;
    case TextStyle::Headline:
    case TextStyle::Body:
        return 11;
    case TextStyle::Subheadline:
        return 10;
    case TextStyle::Callout:
        return 10.5;
    case TextStyle::Caption:
        return 9;
    case TextStyle::Caption2:
        return 8.5;
    }
    return 10;
}

QFont font(TextStyle style, const QFont &base, QFont::Weight weight)
{
    QFont result(base);
    result.setPointSizeF(pointSize(style));
    // Headline is never lighter than DemiBold: a Normal weight becomes DemiBold, while Bold stays
    // Bold.
    result.setWeight(style == TextStyle::Headline ? std::max(weight, QFont::DemiBold) : weight);
    return result;
}

QFont font(TextStyle style, QFont::Weight weight)
{
    return font(style, QApplication::font(), weight);
}

bool isDark(const QPalette &palette)
{
    // The palette counts as dark when the window is less light than its text; for example, a
    // window lightness of 30 against text at 230 is dark.
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

bool isDark()
{
    return isDark(QApplication::palette());
}

QColor withAlpha(QColor colour, qreal alpha)
{
    // Alpha is clamped into 0 to 1, so 1.5 becomes fully opaque and -0.2 fully transparent.
    colour.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
    return colour;
}

QColor foreground(Level level, const QPalette &palette)
{
    const QColor text = palette.color(QPalette::WindowText);
    // Dark palettes need a little more opacity for the same legibility.
    const bool dark = isDark(palette);
    switch (level) {
    case Level::Primary:
        return text;
    case Level::Secondary:
        return withAlpha(text, dark ? 0.62 : 0.55);
    case Level::Tertiary:
        return withAlpha(text, dark ? 0.40 : 0.32);
    }
    return text;
}

QColor foreground(Level level)
{
    return foreground(level, QApplication::palette());
}

QColor named(Named colour, const QPalette &palette)
{
    const Variants v = variants(colour);
    return isDark(palette) ? v.dark : v.light;
}

QColor named(Named colour)
{
    return named(colour, QApplication::palette());
}

QColor accent(const QPalette &palette)
{
    return palette.color(QPalette::Highlight);
}

QColor accent()
{
    return accent(QApplication::palette());
}

QColor secondaryBackground(const QPalette &palette)
{
    const QColor window = palette.color(QPalette::Window);
    // A dark window is raised by a quarter (lighter(125)); a light one is dimmed to about 94%
    // (darker(106)).
    return isDark(palette) ? window.lighter(125) : window.darker(106);
}

void setForeground(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    // All three text roles are set, so labels, editors and buttons all take the colour.
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}

void apply(QWidget *widget, TextStyle style, Level level, QFont::Weight weight)
{
    widget->setFont(font(style, QApplication::font(), weight));
    // The level is taken from the application palette, not the widget's own, so a
    // second apply does not stack the transparency.
    setForeground(widget, foreground(level, QApplication::palette()));
    // Reusing a direct child keeper keeps a widget at one filter however often apply runs; a child
    // widget's keeper is never taken by mistake.
    auto *keeper = widget->findChild<LevelKeeper *>(QStringLiteral("quillmere-style-level"), Qt::FindDirectChildrenOnly);
    if (keeper)
        keeper->setLevel(level);
    else
        new LevelKeeper(widget, level);
}

} // namespace views::style

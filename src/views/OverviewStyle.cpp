/*
 * Supplies the overview's look: fonts at fixed pixel sizes per text role, named colours resolved
 * against a widget's palette (or the application palette), icons looked up by symbol name through
 * the desktop icon theme, images from the resources, and colours formatted for style sheets. Dark
 * and light variants are chosen by how light the palette's window colour is, so results follow the
 * palette in use at each call rather than being cached.
 */
#include "views/OverviewStyle.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QPalette>
#include <QStyle>
#include <QWidget>

namespace views::overview {

namespace {

QPalette paletteOf(const QWidget *widget)
{
    // A null widget falls back to the application palette.
    return widget ? widget->palette() : QApplication::palette();
}

bool isDark(const QPalette &palette)
{
    // Dark means the window colour's lightness is below one half.
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

} // namespace

QFont font(TextRole role, QFont::Weight weight)
{
    // Starting from the application font keeps its family; only size and weight change.
    QFont f = QApplication::font();
    int pixels = 13;
    switch (role) {
    case TextRole::Title:
        pixels = 22;
        break;
    case TextRole::Title2:
        pixels = 17;
        break;
    case TextRole::Title3:
        pixels = 15;
        break;
    case TextRole::Headline:
        pixels = 13;
        // A Headline asked for at Normal weight is drawn Bold; any other requested weight, such as
        // Medium, is kept.
        if (weight == QFont::Normal)
            weight = QFont::Bold;
        break;
    case TextRole::Subheadline:
        pixels = 11;
        break;
    case TextRole::Body:
        pixels = 13;
        break;
    case TextRole::Callout:
        pixels = 12;
        break;
    case TextRole::Caption:
    // Both caption roles share 10 pixels.
    case TextRole::Caption2:
        pixels = 10;
        break;
    }
    f.setPixelSize(pixels);
    f.setWeight(weight);
    return f;
}

QColor colour(NamedColour named, const QWidget *widget)
{
    const QPalette palette = paletteOf(widget);
    const bool dark = isDark(palette);
    const QColor text = palette.color(QPalette::WindowText);
    switch (named) {
    case NamedColour::Label:
        return text;
    case NamedColour::Secondary:
        // Secondary and Tertiary are the text colour at 55% and 30% opacity, so they follow the
        // palette's text colour.
        return withAlpha(text, 0.55);
    case NamedColour::Tertiary:
        return withAlpha(text, 0.3);
    case NamedColour::Accent:
        return palette.color(QPalette::Highlight);
    case NamedColour::Green:
        return dark ? QColor(48, 209, 88) : QColor(52, 199, 89);
    case NamedColour::Yellow:
        return dark ? QColor(255, 214, 10) : QColor(255, 204, 0);
    case NamedColour::Red:
        return dark ? QColor(255, 69, 58) : QColor(255, 59, 48);
    case NamedColour::Orange:
        return dark ? QColor(255, 159, 10) : QColor(255, 149, 0);
    case NamedColour::Blue:
        return dark ? QColor(10, 132, 255) : QColor(0, 122, 255);
    case NamedColour::Purple:
        return dark ? QColor(191, 90, 242) : QColor(175, 82, 222);
    case NamedColour::Teal:
        return dark ? QColor(64, 200, 224) : QColor(48, 176, 199);
    case NamedColour::Cyan:
        return dark ? QColor(100, 210, 255) : QColor(50, 173, 230);
    case NamedColour::Indigo:
        return dark ? QColor(94, 92, 230) : QColor(88, 86, 214);
    }
    // Reached only for a value outside the listed enumerators.
    return text;
}

QColor colour(const Tint &tint, const QWidget *widget)
{
    // A named tint is resolved against the widget's palette each time; otherwise the fixed colour
    // is used as is.
    return tint.named ? colour(*tint.named, widget) : tint.fixed;
}

QIcon symbol(const QString &name)
{
    // Theme names for the symbols the overview uses; a missing theme icon falls back
    // to a standard pixmap so nothing is ever left blank.
    static const QHash<QString, QString> theme = {
        {QStringLiteral("arrow.clockwise"), QStringLiteral("view-refresh")},
        {QStringLiteral("person.circle.fill"), QStringLiteral("user-identity")},
        {QStringLiteral("hourglass"), QStringLiteral("chronometer")},
        {QStringLiteral("shield"), QStringLiteral("security-high")},
        {QStringLiteral("building.2"), QStringLiteral("go-home")},
        {QStringLiteral("square.3.layers.3d"), QStringLiteral("object-group")},
        {QStringLiteral("globe"), QStringLiteral("globe")},
        {QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("media-playlist-repeat")},
        {QStringLiteral("arrow.trianglehead.swap"), QStringLiteral("exchange-positions")},
        {QStringLiteral("circle.dashed"), QStringLiteral("draw-circle")},
        {QStringLiteral("circle"), QStringLiteral("draw-circle")},
        {QStringLiteral("arrow.trianglehead.2.clockwise"), QStringLiteral("view-refresh")},
    };
    // Names without a mapping are tried as theme names themselves.
    const QIcon icon = QIcon::fromTheme(theme.value(name, name));
    if (!icon.isNull())
        return icon;
    // A theme without the icon yields the style's generic file icon instead of an empty one.
    return QApplication::style()->standardIcon(QStyle::SP_FileIcon);
}

QIcon image(const QString &name)
{
    // A name "x" is looked up as ":/images/x.svg"; an absent file gives the missing-image
    // resource.
    const QString path = QStringLiteral(":/images/") + name + QStringLiteral(".svg");
    if (QFile::exists(path))
        return QIcon(path);
    return QIcon(QStringLiteral(":/images/missing.png"));
}

QString cssColour(const QColor &c)
{
    // Alpha is written as a 0–1 fraction, the form rgba() in a style sheet expects.
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

} // namespace views::overview

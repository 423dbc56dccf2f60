#pragma once

#include <optional>

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

namespace views {

namespace style {
enum class TextStyle;
}

// The colour a piece of derived text is drawn in, chosen by the pure layer and
// turned into a colour of the current palette only when drawn.
enum class Tone { Primary, Secondary, Tertiary, Green, Red, Blue, Yellow, Orange };

[[nodiscard]] QColor toneColour(Tone tone, const QPalette &palette);
// "blue", "yellow", "green", "red" name their tone; any other name gives `fallback`.
[[nodiscard]] Tone toneNamed(const QString &name, Tone fallback);

// One piece of a detail line.
struct TextPart
{
    QString text;
    Tone tone = Tone::Secondary;
    // A mark: the text in the smallest caption font on a rounded tint of its tone.
    bool capsule = false;
    // A symbol as tall as the line, drawn in the tone in place of the text (which
    // stays as what the symbol means, for readers of the row's parts).
    QString symbol = {};
    // A part in a text style or weight of its own, centred on its line; the line's
    // style and weight otherwise.
    std::optional<style::TextStyle> textStyle = std::nullopt;
    std::optional<QFont::Weight> weight = std::nullopt;

    friend bool operator==(const TextPart &, const TextPart &) = default;
};

} // namespace views

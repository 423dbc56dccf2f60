#pragma once

#include <optional>
#include <utility>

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
    // Shown whole or not at all where the line runs out of room, like a symbol: a
    // count, an amount or a date cut short reads as another figure ("1…" for
    // "13 runs") or a bare month.
    bool whole = false;

    friend bool operator==(const TextPart &, const TextPart &) = default;
};

// A text part that shows whole or not at all.
[[nodiscard]] inline TextPart wholePart(QString text, Tone tone)
{
    TextPart part{std::move(text), tone};
    part.whole = true;
    return part;
}

} // namespace views

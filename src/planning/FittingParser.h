#pragma once

#include <optional>

#include <QString>
#include <QStringList>

namespace planning {

// A ship fitting in the game's text form, read into names only; matching names to
// types and collecting their skills is the caller's.
struct ParsedEFTFitting
{
    QString shipName;                   // never empty
    std::optional<QString> fittingName; // absent without a comma or with nothing after it
    // The ship first, then every module, charge, drone and item in text order,
    // duplicates kept and quantities ("x5") removed.
    QStringList itemNames;

    friend bool operator==(const ParsedEFTFitting &, const ParsedEFTFitting &) = default;
};

// "[Ship, Fitting name]" on the first line with text, then item lines: "Module",
// "Module, Charge", "Drone x5"; bracketed lines (empty-slot placeholders) and blank
// lines are skipped. Nothing when the first line with text is no header or the
// header names no ship.
[[nodiscard]] std::optional<ParsedEFTFitting> parseEFTFitting(const QString &text);

// The text without horizontal white space (blanks, tabs and the other Unicode space
// separators) at either end. Unlike QString::trimmed(), line breaks stay.
[[nodiscard]] QString trimHorizontal(QStringView text);

// The lines of `text` split at every line break (LF, CR, CRLF, VT, FF, NEL, U+2028,
// U+2029), empty lines dropped.
[[nodiscard]] QStringList splitLines(const QString &text);

} // namespace planning

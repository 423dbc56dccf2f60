/*
 * Turns a contract into a painted list row of three lines and a trailing status and date pair.
 */
#include "views/contracts/ContractRows.h"

#include "common/DateText.h"

namespace views {

PaintedRow contractRow(const records::EVEContract &c)
{
    PaintedRow row;
    // The status tone colours both the dot and the trailing status text; an unknown colour name
    // falls back to secondary.
    const Tone status = toneNamed(c.statusColorName(), Tone::Secondary);
    row.dot = status;
    row.spacing = 12;
    row.verticalPadding = 5;
    const QString type = c.typeDisplayName();
    // An untitled contract shows its type in both places, as "Item Exchange · Item Exchange".
    row.lines.push_back(RowLine{{{c.title.isEmpty() ? type : c.title, Tone::Primary},
                                 {QStringLiteral("\u00B7"), Tone::Tertiary},
                                 {type, Tone::Secondary}},
                                style::TextStyle::Body,
                                QFont::Medium});
    std::vector<TextPart> parties{{c.issuerName, Tone::Secondary}};
    // The arrow and the assignee appear only when there is an assignee name.
    if (!c.assigneeName.isEmpty()) {
        parties.push_back({QStringLiteral("\u2192"), Tone::Tertiary});
        parties.push_back({c.assigneeName, Tone::Secondary});
    }
    row.lines.push_back(RowLine{parties, style::TextStyle::Caption, QFont::Normal, 4});
    std::vector<TextPart> amounts;
    // Only amounts above 0 appear; a contract with no price, reward or volume gets an empty third
    // line.
    if (c.price > 0)
        amounts.push_back({records::formatISK(c.price), Tone::Primary});
    if (c.reward > 0)
        amounts.push_back({QStringLiteral("Reward: ") + records::formatISK(c.reward), Tone::Green});
    if (c.volume > 0)
        amounts.push_back({c.formattedVolume(), Tone::Secondary});
    row.lines.push_back(RowLine{amounts, style::TextStyle::Caption, QFont::Normal, 10});
    row.trailing = {RowLine{{{c.statusDisplayName(), status}}, style::TextStyle::Caption},
                    RowLine{{{common::abbreviatedDate(c.dateIssued), Tone::Tertiary}}, style::TextStyle::Caption2}};
    return row;
}

} // namespace views

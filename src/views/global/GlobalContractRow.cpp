/*
 * Builds the painted row of one contract in the global contracts list: a status dot, then up to
 * four stacked lines and up to two trailing amounts. `globalContractShape` packs into bits which
 * optional parts a contract has, so rows with equal shapes can share a height. `contractPartyText`
 * and `showsRoute` feed both the row and the shape, so the two always agree on which lines appear.
 */
#include "views/global/GlobalContractRow.h"

#include "common/DateText.h"

namespace global {

namespace {

using views::RowLine;
using views::TextPart;
using views::Tone;

const QString Separator = QStringLiteral("\u00B7");
const QString Arrow = QStringLiteral("\u2192");

} // namespace

QString contractPartyText(const records::EVECharacter &owner, const records::EVEContract &contract)
{
    const QString assignee = contract.assigneeName.isEmpty() ? QStringLiteral("Anyone") : contract.assigneeName;
    // When the owner issued the contract, the issuer name is left out and the text starts with the
    // arrow.
    if (contract.issuerID == owner.id)
        return Arrow + QLatin1Char(' ') + assignee;
    return contract.issuerName + QLatin1Char(' ') + Arrow + QLatin1Char(' ') + assignee;
}

// Both location names must be non-empty: a courier missing either one gets no route line and
// clears bit 1 of the shape.
bool showsRoute(const records::EVEContract &contract)
{
    return contract.type == QLatin1String("courier") && !contract.startLocationName.isEmpty()
           && !contract.endLocationName.isEmpty();
}

int globalContractShape(const records::EVEContract &contract)
{
    // Bit 1 is the route line, bit 2 the price and bit 4 the reward. For example, a courier with
    // both locations, a price of 0 and a reward of 5,000,000 gives 1 | 4 = 5.
    return (showsRoute(contract) ? 1 : 0) | (contract.price > 0 ? 2 : 0) | (contract.reward > 0 ? 4 : 0);
}

views::PaintedRow globalContractRow(const records::EVECharacter &owner, const records::EVEContract &contract)
{
    views::PaintedRow row;
    // The same tone colours both the dot and the status text on the last line. Tone::Secondary is
    // passed as the fallback for the contract's status colour name.
    const Tone status = views::toneNamed(contract.statusColorName(), Tone::Secondary);
    row.dot = status;
    row.spacing = 10;
    row.verticalPadding = 4;
    // An untitled contract shows its type's display name instead.
    row.lines.push_back(RowLine{{{contract.title.isEmpty() ? contract.typeDisplayName() : contract.title, Tone::Primary}},
                                views::style::TextStyle::Body,
                                QFont::Medium,
                                3});
    // The owner's badge: its portrait (drawn by the line) and name.
    row.lines.push_back(RowLine{{{owner.name, Tone::Secondary},
                                 {Separator, Tone::Tertiary},
                                 {contractPartyText(owner, contract), Tone::Secondary}},
                                views::style::TextStyle::Caption});
    // Sets the portrait on the owner line, which is the line just pushed.
    row.lines.back().portrait = owner.portraitURL();
    if (showsRoute(contract))
        row.lines.push_back(RowLine{{{QStringLiteral("Route"), Tone::Tertiary, false, QStringLiteral("shippingbox")},
                                     {contract.startLocationName, Tone::Tertiary},
                                     {Arrow, Tone::Tertiary, false, QStringLiteral("arrow.right")},
                                     {contract.endLocationName, Tone::Tertiary}},
                                    views::style::TextStyle::Caption2,
                                    QFont::Normal,
                                    4});
    row.lines.push_back(RowLine{{{contract.statusDisplayName(), status},
                                 {Separator, Tone::Tertiary},
                                 {common::abbreviatedDate(contract.dateIssued), Tone::Tertiary}},
                                views::style::TextStyle::Caption2});
    // The price and the reward are independent, so a row can carry both at the right, with the
    // price above the reward.
    if (contract.price > 0)
        row.trailing.push_back(RowLine{{{records::formatISK(contract.price), Tone::Primary}},
                                       views::style::TextStyle::Callout,
                                       QFont::Medium});
    if (contract.reward > 0)
        row.trailing.push_back(RowLine{{{QLatin1Char('+') + records::formatISK(contract.reward), Tone::Green}},
                                       views::style::TextStyle::Callout,
                                       QFont::Medium});
    return row;
}

} // namespace global

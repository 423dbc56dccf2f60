#pragma once

#include <variant>
#include <vector>

#include <QDateTime>
#include <QString>

#include "records/CharacterRecords.h"
#include "records/ContractDetailRecords.h"
#include "records/ContractRecords.h"
#include "views/kit/Tone.h"

namespace views {

// Whose contract the detail sheet shows: a character's or a corporation's.
struct ContractSource
{
    std::variant<records::EVECharacter, records::EVECorporation> owner;

    [[nodiscard]] qint64 viewerID() const;
    [[nodiscard]] bool isCorporation() const { return std::holds_alternative<records::EVECorporation>(owner); }
};

// Whether the viewer put the contract up, which decides who pays and who receives.
// The issuer ID is always the issuing character, so a corporation also counts as the
// issuer of a contract made on its behalf that it is neither assigned nor accepted
// (otherwise it would read its own sale as "You Will Pay").
[[nodiscard]] bool isIssuer(const records::EVEContract &contract, const ContractSource &source);

// What the sheet loads when it opens, in order: items, then bids.
struct ContractLoadPlan
{
    bool items = false;
    bool bids = false;

    friend bool operator==(const ContractLoadPlan &, const ContractLoadPlan &) = default;
};
[[nodiscard]] ContractLoadPlan contractLoadPlan(const records::EVEContract &contract);

// One label and value of the information grid.
struct ContractInfoRow
{
    QString label;
    QString value;
    Tone tone = Tone::Primary;

    friend bool operator==(const ContractInfoRow &, const ContractInfoRow &) = default;
};
[[nodiscard]] std::vector<ContractInfoRow> contractInfoRows(const records::EVEContract &contract, const QDateTime &now);

// One row of the price section: label and amount share the colour.
struct ContractPriceRow
{
    QString label;
    QString amount;
    Tone tone = Tone::Primary;

    friend bool operator==(const ContractPriceRow &, const ContractPriceRow &) = default;
};
// Empty when neither price nor reward is above 0.
[[nodiscard]] std::vector<ContractPriceRow> contractPriceRows(const records::EVEContract &contract, bool issuer);

// The titles and colours of the included and excluded item lists.
struct ContractItemTitles
{
    QString included;
    Tone includedTone = Tone::Primary;
    QString excluded;
    Tone excludedTone = Tone::Primary;
};
[[nodiscard]] ContractItemTitles contractItemTitles(bool issuer);

// Split keeping order; each side then sorted by type name (plain-text order, stable).
struct ContractItemSides
{
    std::vector<records::EVEContractItem> included;
    std::vector<records::EVEContractItem> excluded;
};
[[nodiscard]] ContractItemSides contractItemSides(const std::vector<records::EVEContractItem> &items);

// The header's title: the contract's title, or "[Multiple Items]" without one.
[[nodiscard]] QString contractSheetTitle(const records::EVEContract &contract);

} // namespace views

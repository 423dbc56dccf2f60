#pragma once

#include <QString>

#include "records/CharacterRecords.h"
#include "records/ContractRecords.h"
#include "views/kit/PaintedRow.h"

// The row of one contract in the global contracts list, naming its owner.
namespace global {

// "→ <assignee>" for the owner's own contract, else "<issuer> → <assignee>"; the
// assignee is "Anyone" when the contract names none.
[[nodiscard]] QString contractPartyText(const records::EVECharacter &owner, const records::EVEContract &contract);
// Couriers with both location names only.
[[nodiscard]] bool showsRoute(const records::EVEContract &contract);

// Status dot; title (or type); owner · party; the courier route; status · issue date;
// the price and the green "+reward" at the right when above 0.
[[nodiscard]] views::PaintedRow globalContractRow(const records::EVECharacter &owner,
                                                  const records::EVEContract &contract);
// Which of the row's lines the contract has: rows of the same shape are as tall as
// each other.
[[nodiscard]] int globalContractShape(const records::EVEContract &contract);

} // namespace global

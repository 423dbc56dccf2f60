#pragma once

#include "records/ContractRecords.h"
#include "views/kit/PaintedRow.h"

namespace views {

// One contract in the list: status dot, "name · Type", "issuer → assignee", the
// amounts above 0, and status over the issue date at the right.
[[nodiscard]] PaintedRow contractRow(const records::EVEContract &contract);

} // namespace views

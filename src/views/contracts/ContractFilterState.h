#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "records/ContractRecords.h"

namespace views {

// The contracts list's four filters, its search and what they derive: the shown
// contracts and the choices of each filter. A filter without a value is off; the
// menus title that "All ...", so an issuer really named "All" is a choice like any
// other and choosing it narrows the list.
struct ContractFilterState
{
    std::optional<QString> typeFilter;     // a type display name
    std::optional<QString> statusFilter;   // a status display name
    std::optional<QString> issuerFilter;   // an issuer name (may be empty)
    std::optional<QString> assigneeFilter; // an assignee name
    QString search;                         // as typed: not trimmed, not split

    // Distinct values in plain-text order, without the "All" entry the menus put first.
    std::vector<QString> availableTypes;
    std::vector<QString> availableStatuses;
    std::vector<QString> availableIssuers;
    std::vector<QString> availableAssignees; // empty names left out
    std::vector<records::EVEContract> filtered;

    // Rebuilds the choices and the shown list from the owner's contracts, kept in
    // their order. The filters keep their values even when nothing matches them.
    void recompute(const std::vector<records::EVEContract> &contracts);
    [[nodiscard]] bool matches(const records::EVEContract &contract) const;
};

// "12 of 1,234": shown before all.
[[nodiscard]] QString contractCountText(std::size_t shown, std::size_t all);

} // namespace views

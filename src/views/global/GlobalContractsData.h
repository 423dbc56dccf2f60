#pragma once

#include <vector>

#include <QHash>
#include <QString>
#include <QStringList>

#include "records/CharacterRecords.h"
#include "records/ContractRecords.h"
#include "views/global/GlobalListParts.h"

// The merged contracts of the global contracts tab, its filters and their menus. No
// widgets.
namespace global {

// Points into the lists it was gathered from: whoever keeps the pairs keeps those
// lists for as long.
struct TaggedContract
{
    OwnerRef character;
    const records::EVEContract *contract = nullptr;

    [[nodiscard]] QString id() const { return pairId(character->id, contract->id); }
};

using ContractsByOwner = QHash<qint64, std::vector<records::EVEContract>>;

// The characters' contracts, then each included corporation's under its owner entry;
// later issue first, stable.
[[nodiscard]] std::vector<TaggedContract> allContracts(const std::vector<records::EVECharacter> &characters,
                                                       const ContractsByOwner &contracts,
                                                       const std::vector<records::EVECorporation> &corporations,
                                                       const ContractsByOwner &corpContracts);

// The filters and the search of the tab; "All" in a text filter narrows nothing.
struct ContractFilters
{
    QString search;
    qint64 character = 0;
    QString type = AllOption;
    QString status = AllOption;
    QString issuer = AllOption;
    QString assignee = AllOption;

    // A character choice starts the four text filters afresh; the search stays.
    void chooseCharacter(qint64 id);
    // The search (blanks count), a character or any text filter narrows the list.
    [[nodiscard]] bool hasActive() const;
};

[[nodiscard]] std::vector<TaggedContract> characterContracts(const std::vector<TaggedContract> &all, qint64 character);
// Type, status, issuer, assignee, then the search (lower-cased, not trimmed) in the
// title, type, issuer, assignee and owner names; never the status.
[[nodiscard]] bool contractMatches(const TaggedContract &pair, const ContractFilters &filters,
                                   const QString &lowerQuery);
[[nodiscard]] std::vector<TaggedContract> filteredContracts(const std::vector<TaggedContract> &characterFiltered,
                                                            const ContractFilters &filters);

enum class ContractFilterKind { Type, Status, Issuer, Assignee };
// "All" and the distinct values of the character-filtered contracts (issuers
// including an empty name, assignees without it), in the code-point text order.
[[nodiscard]] QStringList contractOptions(const std::vector<TaggedContract> &characterFiltered,
                                          ContractFilterKind kind);
// "All Types" … "All Assignees" for "All", else the value itself.
[[nodiscard]] QString contractFilterTitle(ContractFilterKind kind, const QString &value);

// "<shown> of <character-filtered>", both grouped.
[[nodiscard]] QString contractCountText(std::size_t shown, std::size_t characterFiltered);

enum class ContractsContent { List, NoContracts, NoResults };
[[nodiscard]] ContractsContent contractsContent(bool anyShown, bool loading, bool filtersActive);

} // namespace global

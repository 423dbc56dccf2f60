/*
 * Merges the contracts of every character and included corporation into one list sorted by issue
 * date, and filters it for the global contracts tab. The list is narrowed in two stages. The
 * character choice goes first, because the menu options and the count's total are built from the
 * character-filtered list. The text filters and the search then narrow that list further. Each
 * TaggedContract points into the stored per-owner vectors, so those vectors must stay alive and
 * unchanged while the pairs are in use.
 */
#include "views/global/GlobalContractsData.h"

#include "common/NumberText.h"
#include "views/global/GlobalOwners.h"

namespace global {

namespace {

// An owner with no entry in the hash adds nothing. Each pair holds the address of an element in
// the stored vector, which stays valid only while that vector is not resized or replaced.
void appendContracts(std::vector<TaggedContract> &pairs, const OwnerRef &owner, const ContractsByOwner &stored)
{
    const auto found = stored.constFind(owner->id);
    if (found == stored.cend())
        return;
    for (const auto &contract : *found)
        pairs.push_back({owner, &contract});
}

} // namespace

std::vector<TaggedContract> allContracts(const std::vector<records::EVECharacter> &characters,
                                         const ContractsByOwner &contracts,
                                         const std::vector<records::EVECorporation> &corporations,
                                         const ContractsByOwner &corpContracts)
{
    // Counts the contracts of every stored owner so that the vector is allocated only once. Owners
    // missing from the character or corporation lists are counted too, so the reservation can
    // exceed the final size.
    std::size_t count = 0;
    for (const auto &list : contracts)
        count += list.size();
    for (const auto &list : corpContracts)
        count += list.size();
    std::vector<TaggedContract> pairs;
    pairs.reserve(count);
    // Iterates the given owner lists rather than the hashes, so ties in the sort keep the order
    // characters first, then corporations, in list order.
    for (const auto &character : characters)
        appendContracts(pairs, ownerRef(character), contracts);
    for (const auto &corporation : corporations)
        appendContracts(pairs, ownerRef(corporationOwnerEntry(corporation)), corpContracts);
    sortLaterFirst(pairs, [](const TaggedContract &pair) { return instantKey(pair.contract->dateIssued); });
    return pairs;
}

void ContractFilters::chooseCharacter(qint64 id)
{
    character = id;
    // The text filters go back to "All" because their options are built from the chosen
    // character's contracts, and an old value could match none of them.
    type = status = issuer = assignee = AllOption;
}

bool ContractFilters::hasActive() const
{
    // The search counts as active when it is non-empty, even if it holds only spaces.
    return !search.isEmpty() || character != 0 || type != AllOption || status != AllOption || issuer != AllOption
           || assignee != AllOption;
}

std::vector<TaggedContract> characterContracts(const std::vector<TaggedContract> &all, qint64 character)
{
    // Zero means "all characters" and returns a full copy of the list.
    if (character == 0)
        return all;
    std::vector<TaggedContract> kept;
    for (const auto &pair : all)
        if (pair.character->id == character)
            kept.push_back(pair);
    return kept;
}

// The caller passes the query already lower-cased. The text filters compare display names, the
// same values the menus offer, and any failing filter ends the check before the search runs.
bool contractMatches(const TaggedContract &pair, const ContractFilters &filters, const QString &lowerQuery)
{
    const auto &contract = *pair.contract;
    if (filters.type != AllOption && contract.typeDisplayName() != filters.type)
        return false;
    if (filters.status != AllOption && contract.statusDisplayName() != filters.status)
        return false;
    if (filters.issuer != AllOption && contract.issuerName != filters.issuer)
        return false;
    if (filters.assignee != AllOption && contract.assigneeName != filters.assignee)
        return false;
    return lowerQuery.isEmpty() || lowerContains(contract.title, lowerQuery)
           || lowerContains(contract.typeDisplayName(), lowerQuery) || lowerContains(contract.issuerName, lowerQuery)
           || lowerContains(contract.assigneeName, lowerQuery) || lowerContains(pair.character->name, lowerQuery);
}

std::vector<TaggedContract> filteredContracts(const std::vector<TaggedContract> &characterFiltered,
                                              const ContractFilters &filters)
{
    // Lower-cases the search once here rather than once per contract.
    const QString query = filters.search.toLower();
    std::vector<TaggedContract> kept;
    kept.reserve(characterFiltered.size());
    for (const auto &pair : characterFiltered)
        if (contractMatches(pair, filters, query))
            kept.push_back(pair);
    return kept;
}

QStringList contractOptions(const std::vector<TaggedContract> &characterFiltered, ContractFilterKind kind)
{
    // The display names are worked out from the stored codes: name each distinct code
    // once, not every contract.
    QHash<QString, const records::EVEContract *> byCode;
    // For issuer and assignee the raw names are collected directly. For type and status only one
    // contract per distinct code is kept, because a later insert with the same code replaces the
    // earlier one. For example, statuses "outstanding", "outstanding", "finished" make just two
    // display-name calls.
    std::vector<QString> values;
    values.reserve(characterFiltered.size());
    for (const auto &pair : characterFiltered) {
        const auto &contract = *pair.contract;
        switch (kind) {
        case ContractFilterKind::Type:
            byCode.insert(contract.type, &contract);
            break;
        case ContractFilterKind::Status:
            byCode.insert(contract.status, &contract);
            break;
        case ContractFilterKind::Issuer:
            values.push_back(contract.issuerName);
            break;
        case ContractFilterKind::Assignee:
            if (!contract.assigneeName.isEmpty())
                values.push_back(contract.assigneeName);
            break;
        }
    }
    // Adds one display name per distinct code. optionList then builds the final menu list from all
    // the values.
    for (const records::EVEContract *contract : std::as_const(byCode))
        values.push_back(kind == ContractFilterKind::Type ? contract->typeDisplayName() : contract->statusDisplayName());
    return optionList(values);
}

QString contractFilterTitle(ContractFilterKind kind, const QString &value)
{
    if (value != AllOption)
        return value;
    switch (kind) {
    case ContractFilterKind::Type:
        return QStringLiteral("All Types");
    case ContractFilterKind::Status:
        return QStringLiteral("All Statuses");
    case ContractFilterKind::Issuer:
        return QStringLiteral("All Issuers");
    case ContractFilterKind::Assignee:
        return QStringLiteral("All Assignees");
    }
    // Reached only for a value outside the four kinds, which is returned unchanged.
    return value;
}

QString contractCountText(std::size_t shown, std::size_t characterFiltered)
{
    // For example, 3 contracts shown out of 12 for the chosen character reads "3 of 12".
    return common::formatNumber(static_cast<qint64>(shown)) + QStringLiteral(" of ")
           + common::formatNumber(static_cast<qint64>(characterFiltered));
}

ContractsContent contractsContent(bool anyShown, bool loading, bool filtersActive)
{
    // While loading, the list stays up even when it is empty. Otherwise an empty list shows "no
    // results" when a filter or search is active, and "no contracts" when none is.
    if (anyShown || loading)
        return ContractsContent::List;
    return filtersActive ? ContractsContent::NoResults : ContractsContent::NoContracts;
}

} // namespace global

/*
 * Derives the contracts list's filter choices and shown list from the owner's contracts. Each
 * filter's choices are the distinct display values of all contracts, so a choice stays listed even
 * when the other filters hide it; a contract is shown when it passes all four filters and, if the
 * search is not empty, contains the search in its title, issuer or assignee, ignoring case.
 */
#include "views/contracts/ContractFilterState.h"

#include <algorithm>
#include <iterator>

#include <QSet>

#include "common/NumberText.h"
#include "common/TextOrder.h"

namespace views {

namespace {

// One text per contract comes from value; with skipEmpty, empty texts are dropped before the
// distinct sort.
std::vector<QString> distinctSorted(const std::vector<records::EVEContract> &contracts,
                                    QString (*value)(const records::EVEContract &), bool skipEmpty)
{
    std::vector<QString> texts;
    texts.reserve(contracts.size());
    for (const records::EVEContract &c : contracts) {
        QString text = value(c);
        if (!skipEmpty || !text.isEmpty())
            texts.push_back(std::move(text));
    }
    return common::sortedDistinctTexts(texts);
}

// A filter without a value passes everything; one with a value compares by textOrderEqual, not by
// plain string equality.
bool passes(const std::optional<QString> &filter, const QString &value)
{
    return !filter || common::textOrderEqual(*filter, value);
}

} // namespace

void ContractFilterState::recompute(const std::vector<records::EVEContract> &contracts)
{
    availableTypes = distinctSorted(contracts, [](const records::EVEContract &c) { return c.typeDisplayName(); }, false);
    availableStatuses =
        distinctSorted(contracts, [](const records::EVEContract &c) { return c.statusDisplayName(); }, false);
    availableIssuers = distinctSorted(contracts, [](const records::EVEContract &c) { return c.issuerName; }, false);
    // Only assignees leave out empty names, so an empty issuer name can still be chosen.
    availableAssignees = distinctSorted(contracts, [](const records::EVEContract &c) { return c.assigneeName; }, true);
    filtered.clear();
    std::copy_if(contracts.cbegin(), contracts.cend(), std::back_inserter(filtered),
                 [this](const records::EVEContract &c) { return matches(c); });
}

bool ContractFilterState::matches(const records::EVEContract &c) const
{
    if (!passes(typeFilter, c.typeDisplayName()) || !passes(statusFilter, c.statusDisplayName()) ||
        !passes(issuerFilter, c.issuerName) || !passes(assigneeFilter, c.assigneeName))
        return false;
    if (search.isEmpty())
        return true;
    return c.title.contains(search, Qt::CaseInsensitive) || c.issuerName.contains(search, Qt::CaseInsensitive) ||
           c.assigneeName.contains(search, Qt::CaseInsensitive);
}

QString contractCountText(std::size_t shown, std::size_t all)
{
    // The sizes are cast to qint64 for formatNumber: shown 12 of all 1234 gives "12 of 1,234".
    return common::formatNumber(static_cast<qint64>(shown)) + QStringLiteral(" of ") +
           common::formatNumber(static_cast<qint64>(all));
}

} // namespace views

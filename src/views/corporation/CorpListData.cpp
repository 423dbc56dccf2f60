/*
 * Derives option lists, matches, labels and counts for the corporation's lists as free functions
 * with no shared state. The string "All" is both the first entry of each contract option list and
 * the filter value meaning no limit on that field.
 */
#include "views/corporation/CorpListData.h"

#include <algorithm>

#include "common/NumberText.h"
#include "common/TextOrder.h"

namespace views {

namespace {

// This must equal the defaults in CorpContractFilters, or a fresh filter would match nothing.
const QString All = QStringLiteral("All");

// The list is copied into a vector for sortedDistinctTexts, which decides both the order and the
// removal of duplicates.
QStringList distinctSorted(const QStringList &values)
{
    QStringList sorted;
    for (QString &text : common::sortedDistinctTexts(std::vector<QString>(values.cbegin(), values.cend())))
        sorted.append(std::move(text));
    return sorted;
}

} // namespace

QString formatBalance(double balance, const QLocale &locale)
{
    return common::formatNumber(balance, 2, locale) + QStringLiteral(" ISK");
}

std::optional<records::EVECorpWalletDivision> currentDivision(const std::vector<records::EVECorpWalletDivision> &divisions,
                                                              qint64 selected)
{
    // A selected number that is not held, such as 7 when divisions 1 to 3 are held, gives division
    // 1; an empty list gives nullopt.
    const auto found = std::find_if(divisions.cbegin(), divisions.cend(),
                                    [selected](const records::EVECorpWalletDivision &d) { return d.division == selected; });
    if (found != divisions.cend())
        return *found;
    if (!divisions.empty())
        return divisions.front();
    return std::nullopt;
}

CorpContractOptions contractOptions(const std::vector<records::EVEContract> &contracts)
{
    QStringList types;
    QStringList statuses;
    QStringList issuers;
    QStringList assignees;
    for (const records::EVEContract &contract : contracts) {
        types.append(contract.typeDisplayName());
        statuses.append(contract.statusDisplayName());
        issuers.append(contract.issuerName);
        // Contracts with no assignee add no blank option; an empty issuer name is still added.
        if (!contract.assigneeName.isEmpty())
            assignees.append(contract.assigneeName);
    }
    return {QStringList{All} + distinctSorted(types), QStringList{All} + distinctSorted(statuses),
            QStringList{All} + distinctSorted(issuers), QStringList{All} + distinctSorted(assignees)};
}

bool contractMatches(const records::EVEContract &contract, const CorpContractFilters &filters)
{
    // Each field with a value other than "All" must match the contract's display name exactly,
    // case included.
    if (filters.type != All && contract.typeDisplayName() != filters.type)
        return false;
    if (filters.status != All && contract.statusDisplayName() != filters.status)
        return false;
    if (filters.issuer != All && contract.issuerName != filters.issuer)
        return false;
    if (filters.assignee != All && contract.assigneeName != filters.assignee)
        return false;
    // An empty search passes; otherwise the search is a case-insensitive substring of the title,
    // issuer or assignee.
    if (filters.search.isEmpty())
        return true;
    return contract.title.contains(filters.search, Qt::CaseInsensitive)
        || contract.issuerName.contains(filters.search, Qt::CaseInsensitive)
        || contract.assigneeName.contains(filters.search, Qt::CaseInsensitive);
}

std::vector<records::EVEContract> filteredContracts(const std::vector<records::EVEContract> &contracts,
                                                    const CorpContractFilters &filters)
{
    std::vector<records::EVEContract> shown;
    std::copy_if(contracts.cbegin(), contracts.cend(), std::back_inserter(shown),
                 [&filters](const records::EVEContract &c) { return contractMatches(c, filters); });
    return shown;
}

bool jobMatches(const records::EVEIndustryJob &job, qint64 activity, const QString &search)
{
    // An activity of 0 matches any activity.
    if (activity != 0 && job.activityID != activity)
        return false;
    if (search.isEmpty())
        return true;
    // The product name is searched when the job has one; otherwise the blueprint name is searched.
    return job.productTypeName.value_or(job.blueprintTypeName).contains(search, Qt::CaseInsensitive)
        || job.locationName.contains(search, Qt::CaseInsensitive);
}

QStringList withAllTitle(QStringList options, const QString &allTitle)
{
    // Only the label of the first entry changes; an empty list comes back unchanged.
    if (!options.isEmpty())
        options[0] = allTitle;
    return options;
}

QString countOfTotal(qsizetype shown, qsizetype total)
{
    // For example, 12 shown of 1500 gives "12 of 1,500", grouped as formatNumber does.
    return common::formatNumber(static_cast<qint64>(shown)) + QStringLiteral(" of ") + common::formatNumber(static_cast<qint64>(total));
}

} // namespace views

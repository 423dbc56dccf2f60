#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QLocale>
#include <QString>
#include <QStringList>

#include "records/CharacterRecords.h"
#include "records/ContractRecords.h"
#include "records/IndustryRecords.h"

// The derived values of the corporation's wallet, contract and industry lists:
// option lists, filters, labels and counts, as plain functions.
namespace views {

// "1,234.50 ISK": grouped, exactly two fraction digits.
[[nodiscard]] QString formatBalance(double balance, const QLocale &locale = QLocale());

// The held division with the selected number, else the first one held.
[[nodiscard]] std::optional<records::EVECorpWalletDivision>
currentDivision(const std::vector<records::EVECorpWalletDivision> &divisions, qint64 selected);

struct CorpContractFilters
{
    QString type = QStringLiteral("All");
    QString status = QStringLiteral("All");
    QString issuer = QStringLiteral("All");
    QString assignee = QStringLiteral("All");
    QString search;
};

struct CorpContractOptions
{
    QStringList types;
    QStringList statuses;
    QStringList issuers;
    QStringList assignees;
};

[[nodiscard]] CorpContractOptions contractOptions(const std::vector<records::EVEContract> &contracts);
[[nodiscard]] bool contractMatches(const records::EVEContract &contract, const CorpContractFilters &filters);
[[nodiscard]] std::vector<records::EVEContract> filteredContracts(const std::vector<records::EVEContract> &contracts,
                                                                  const CorpContractFilters &filters);

[[nodiscard]] bool jobMatches(const records::EVEIndustryJob &job, qint64 activity, const QString &search);

// The options of a filter menu with its first entry, "All", shown as `allTitle`.
[[nodiscard]] QStringList withAllTitle(QStringList options, const QString &allTitle);

// "<shown> of <total>", grouped.
[[nodiscard]] QString countOfTotal(qsizetype shown, qsizetype total);

} // namespace views

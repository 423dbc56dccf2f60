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
#include "records/MarketOrderRecords.h"
#include "views/industry/IndustryList.h"

// The derived values of the corporation's wallet, contract, industry and order lists:
// option lists, filters, labels and counts, as plain functions.
namespace views {

// Filter bars show icons alone between these widths (0: not measured yet).
[[nodiscard]] inline bool iconOnlyFilterBar(double width) { return width > 0 && width < 820; }

// "1,234.50 ISK": grouped, exactly two fraction digits.
[[nodiscard]] QString formatBalance(double balance, const QLocale &locale = QLocale());

// The held division with the selected number, else the first one held.
[[nodiscard]] std::optional<records::EVECorpWalletDivision>
currentDivision(const std::vector<records::EVECorpWalletDivision> &divisions, qint64 selected);

// "item_exchange" reads "Item Exchange".
[[nodiscard]] QString contractTypeDisplayName(const QString &type);
[[nodiscard]] QString contractStatusDisplayName(const QString &status);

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

[[nodiscard]] QString activityFilterLabel(const std::vector<records::EVEIndustryJob> &jobs, qint64 activity);
[[nodiscard]] bool jobMatches(const records::EVEIndustryJob &job, qint64 activity, const QString &search);

enum class OrderSide { All, Sell, Buy };
[[nodiscard]] QString orderSideTitle(OrderSide side);
[[nodiscard]] QStringList availableOrderStates(const std::vector<records::EVEMarketOrder> &orders);
[[nodiscard]] QString orderStateFilterLabel(const QString &state);
[[nodiscard]] bool orderMatches(const records::EVEMarketOrder &order, OrderSide side, const QString &state, const QString &search);

// "<shown> of <total>", grouped.
[[nodiscard]] QString countOfTotal(qsizetype shown, qsizetype total);

} // namespace views

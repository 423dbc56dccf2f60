#pragma once

#include <optional>
#include <vector>

#include <QHash>
#include <QString>

#include "records/CharacterRecords.h"
#include "views/global/GlobalListParts.h"
#include "views/kit/PaintedRow.h"

// The merged wallet lists of the global wallet tab, their combined balance and their
// rows. No widgets.
namespace global {

// Point into the stored lists they were gathered from: whoever keeps the pairs keeps
// those lists (a shared copy of the hash) for as long.
struct TaggedJournal
{
    OwnerRef character;
    const records::EVEWalletJournalEntry *entry = nullptr;

    [[nodiscard]] QString id() const { return pairId(character->id, entry->id); }
};

struct TaggedTransaction
{
    OwnerRef character;
    const records::EVEWalletTransaction *entry = nullptr;

    [[nodiscard]] QString id() const { return pairId(character->id, entry->id); }
};

// Characters only, each one's stored entries in order; newest first, stable.
[[nodiscard]] std::vector<TaggedJournal>
allJournal(const std::vector<records::EVECharacter> &characters,
           const QHash<qint64, std::vector<records::EVEWalletJournalEntry>> &journals);
[[nodiscard]] std::vector<TaggedTransaction>
allTransactions(const std::vector<records::EVECharacter> &characters,
                const QHash<qint64, std::vector<records::EVEWalletTransaction>> &transactions);

// The characters with information plus the included corporations' divisions; none
// when no character has information and the corporations sum to exactly 0.
[[nodiscard]] std::optional<double>
totalBalance(const std::vector<records::EVECharacter> &characters,
             const QHash<qint64, records::EVECharacterInfo> &info,
             const std::vector<records::EVECorporation> &corporations,
             const QHash<qint64, std::vector<records::EVECorpWalletDivision>> &divisions);

// "1,500.00 ISK": grouped, exactly two decimals, never abbreviated.
[[nodiscard]] QString combinedBalanceText(double balance);

enum class WalletList { Journal, Transactions };
// The one row an empty list shows.
[[nodiscard]] QString emptyWalletText(WalletList list, bool loading);

// The rows: direction or side symbol, title, the owner and the details on the line
// below, and the signed amount at the right.
[[nodiscard]] views::PaintedRow globalJournalRow(const records::EVECharacter &owner,
                                                 const records::EVEWalletJournalEntry &entry);
[[nodiscard]] views::PaintedRow globalTransactionRow(const records::EVECharacter &owner,
                                                     const records::EVEWalletTransaction &transaction);
// "1,500 × 2.50 ISK".
[[nodiscard]] QString quantityAtPrice(const records::EVEWalletTransaction &transaction);

} // namespace global

#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "records/CharacterRecords.h"
#include "views/kit/PaintedRow.h"
#include "views/kit/Tone.h"

namespace views {

enum class WalletTab { Journal, Transactions };

[[nodiscard]] QString rawValue(WalletTab tab);
// Exactly "Journal" or "Transactions".
[[nodiscard]] std::optional<WalletTab> walletTabFromRaw(const QString &raw);

// What one wallet row shows: direction symbol and colour, title, detail line (with
// "·" separators already placed) and amount.
struct WalletRowData
{
    QString symbol;
    Tone tone = Tone::Green;
    QString title;
    std::vector<TextPart> detail;
    QString amount;

    friend bool operator==(const WalletRowData &, const WalletRowData &) = default;
};

// "1,234,567.89 ISK", or "-" when the character information is missing.
[[nodiscard]] QString balanceText(std::optional<double> balance);
// "daily_goal_payouts" -> "Daily Goal Payouts".
[[nodiscard]] QString refTypeTitle(const QString &refType);
[[nodiscard]] bool isIncoming(const records::EVEWalletJournalEntry &entry);

[[nodiscard]] WalletRowData journalRow(const records::EVEWalletJournalEntry &entry);
[[nodiscard]] WalletRowData transactionRow(const records::EVEWalletTransaction &transaction);
// The row as painted: the symbol, the title over the detail line, the amount at the right.
[[nodiscard]] PaintedRow walletPaintedRow(const WalletRowData &row);

} // namespace views

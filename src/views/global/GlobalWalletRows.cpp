/*
 * Merges each character's stored wallet journal entries or transactions into one list of
 * owner-tagged pointers. It also sums a combined balance from character information and
 * corporation wallet divisions, and builds the painted rows the global wallet list shows. One
 * gathering template serves both lists. Both row builders go through walletRow, so they share one
 * layout and differ only in symbol, tone, title, detail parts and amount. The pairs point at
 * entries inside the vectors of the hash they were gathered from, so those vectors must stay alive
 * and unresized while the pairs are used.
 */
#include "views/global/GlobalWalletRows.h"

#include "app/WealthHistory.h"
#include "common/DateText.h"
#include "common/NumberText.h"
#include "views/wallet/WalletRows.h"

namespace global {

namespace {

using views::PaintedRow;
using views::RowLine;
using views::TextPart;
using views::Tone;

// Middle dot placed between the parts of a detail line.
const QString Separator = QStringLiteral("\u00B7");

// Walks the characters in the given order and skips any without a stored list. Stored entries of
// owners that are not in characters are never reached. Each entry is tagged with its owner by
// address, so no entry is copied.
template<typename Tagged, typename Entry>
std::vector<Tagged> gathered(const std::vector<records::EVECharacter> &characters,
                             const QHash<qint64, std::vector<Entry>> &stored)
{
    std::vector<Tagged> pairs;
    for (const auto &character : characters) {
        const auto found = stored.constFind(character.id);
        if (found == stored.cend())
            continue;
        const OwnerRef owner = ownerRef(character);
        for (const auto &entry : *found)
            pairs.push_back({owner, &entry});
    }
    // Sorting runs once over the merged list, so different characters' entries interleave by date:
    // A's 10:00 entry and B's 11:00 entry come out B first, then A.
    sortLaterFirst(pairs, [](const Tagged &pair) { return instantKey(pair.entry->date); });
    return pairs;
}

// The owner's badge opens the detail line: its portrait (drawn by the line) and name.
TextPart ownerPart(const records::EVECharacter &owner)
{
    // Only the name is a text part; walletRow sets the portrait on the line that opens with it.
    return {owner.name, Tone::Secondary};
}

// Left column: the title in Body at medium weight over the detail in Caption. Right column: one
// trailing line whose tone is the symbol's, so the amount's colour always matches the arrow, cart
// or tag.
PaintedRow walletRow(const records::EVECharacter &owner, QString symbol, Tone tone, QString title,
                     std::vector<TextPart> detail, QString amount)
{
    PaintedRow row;
    row.symbol = std::move(symbol);
    row.symbolTone = tone;
    row.symbolSize = 22;
    row.spacing = 12;
    row.verticalPadding = 4;
    row.lines.push_back(RowLine{{{std::move(title), Tone::Primary}}, views::style::TextStyle::Body, QFont::Medium});
    row.lines.push_back(RowLine{std::move(detail), views::style::TextStyle::Caption, QFont::Normal, 6});
    // The portrait goes on the detail line, the one whose first part is the owner's name.
    row.lines.back().portrait = owner.portraitURL();
    row.trailing.push_back(RowLine{{{std::move(amount), tone}}, views::style::TextStyle::Subheadline, QFont::Medium});
    return row;
}

} // namespace

std::vector<TaggedJournal> allJournal(const std::vector<records::EVECharacter> &characters,
                                      const QHash<qint64, std::vector<records::EVEWalletJournalEntry>> &journals)
{
    return gathered<TaggedJournal>(characters, journals);
}

std::vector<TaggedTransaction>
allTransactions(const std::vector<records::EVECharacter> &characters,
                const QHash<qint64, std::vector<records::EVEWalletTransaction>> &transactions)
{
    return gathered<TaggedTransaction>(characters, transactions);
}

std::optional<double> totalBalance(const std::vector<records::EVECharacter> &characters,
                                   const QHash<qint64, records::EVECharacterInfo> &info,
                                   const std::vector<records::EVECorporation> &corporations,
                                   const QHash<qint64, std::vector<records::EVECorpWalletDivision>> &divisions)
{
    // Tracks whether any character had information apart from the sum, so characters whose
    // balances add up to exactly 0 still yield a balance of 0.
    bool anyCharacter = false;
    double characterSum = 0;
    for (const auto &character : characters) {
        const auto found = info.constFind(character.id);
        if (found == info.cend())
            continue;
        anyCharacter = true;
        characterSum += found->walletBalance;
    }
    double corporationTotal = 0;
    // A corporation with no stored divisions passes an empty vector, as QHash::value returns a
    // default-constructed value.
    for (const auto &corporation : corporations)
        corporationTotal += app::corporationWalletTotal(divisions.value(corporation.id));
    // No character information and corporations summing to 0 gives no balance. One character at 0
    // gives 0. No character information with corporations at 5,000 gives 5,000.
    if (!anyCharacter && corporationTotal == 0)
        return std::nullopt;
    return corporationTotal + characterSum;
}

QString combinedBalanceText(double balance)
{
    return common::formatNumber(balance, 2) + QStringLiteral(" ISK");
}

QString emptyWalletText(WalletList list, bool loading)
{
    // While loading, both lists show the same text.
    if (loading)
        return QStringLiteral("Loading…");
    return list == WalletList::Journal ? QStringLiteral("No journal entries.") : QStringLiteral("No transactions.");
}

PaintedRow globalJournalRow(const records::EVECharacter &owner, const records::EVEWalletJournalEntry &entry)
{
    // The direction picks both the symbol and the tone, which colours the symbol and the amount:
    // incoming is an up arrow in green, outgoing a down arrow in red.
    const bool incoming = views::isIncoming(entry);
    std::vector<TextPart> detail{ownerPart(owner)};
    // An empty description drops its separator too, so the dots never double.
    if (!entry.description.isEmpty()) {
        detail.push_back({Separator, Tone::Tertiary});
        detail.push_back({entry.description, Tone::Secondary});
    }
    detail.push_back({Separator, Tone::Tertiary});
    detail.push_back(views::wholePart(common::abbreviatedDateTime(entry.date), Tone::Tertiary));
    return walletRow(owner, incoming ? QStringLiteral("arrow.up.circle.fill") : QStringLiteral("arrow.down.circle.fill"),
                     incoming ? Tone::Green : Tone::Red, views::refTypeTitle(entry.refType), std::move(detail),
                     entry.formattedAmount());
}

QString quantityAtPrice(const records::EVEWalletTransaction &transaction)
{
    return common::formatNumber(transaction.quantity) + QStringLiteral(" \u00D7 ") + transaction.formattedUnitPrice();
}

PaintedRow globalTransactionRow(const records::EVECharacter &owner, const records::EVEWalletTransaction &transaction)
{
    // Buys are red and sells green. The tone colours the symbol, the Buy/Sell word and the total.
    // The detail always runs owner, side, quantity at price, date.
    const Tone tone = transaction.isBuy ? Tone::Red : Tone::Green;
    std::vector<TextPart> detail{ownerPart(owner),
                                 {Separator, Tone::Tertiary},
                                 {transaction.isBuy ? QStringLiteral("Buy") : QStringLiteral("Sell"), tone},
                                 {Separator, Tone::Tertiary},
                                 views::wholePart(quantityAtPrice(transaction), Tone::Secondary),
                                 {Separator, Tone::Tertiary},
                                 views::wholePart(common::abbreviatedDateTime(transaction.date), Tone::Tertiary)};
    return walletRow(owner, transaction.isBuy ? QStringLiteral("cart.fill") : QStringLiteral("tag.fill"), tone,
                     transaction.typeName, std::move(detail), transaction.formattedTotal());
}

} // namespace global

/*
 * Turns wallet journal entries and market transactions into WalletRowData (symbol, tone, title,
 * detail parts, amount), and lays that data out as a PaintedRow: a title line over a caption
 * detail line, with the amount trailing. Also maps the tab enum to and from its raw string and
 * formats the balance for display.
 */
#include "views/wallet/WalletRows.h"

#include "common/DateText.h"
#include "common/NumberText.h"
#include "common/TextCase.h"

namespace views {

namespace {

const QString Separator = QStringLiteral("\u00B7");

} // namespace

QString rawValue(WalletTab tab)
{
    // Any value other than Journal maps to "Transactions".
    return tab == WalletTab::Journal ? QStringLiteral("Journal") : QStringLiteral("Transactions");
}

std::optional<WalletTab> walletTabFromRaw(const QString &raw)
{
    // Matching is exact and case-sensitive: "journal" or an unknown string gives nullopt.
    for (const WalletTab tab : {WalletTab::Journal, WalletTab::Transactions}) {
        if (raw == rawValue(tab))
            return tab;
    }
    return std::nullopt;
}

QString balanceText(std::optional<double> balance)
{
    if (!balance)
        return QStringLiteral("-");
    QString number = common::formatNumber(*balance, 2);
    // If formatNumber yields an empty string, the plain QString::number text is used instead, so a
    // present balance is never shown as just " ISK".
    if (number.isEmpty())
        number = QString::number(*balance);
    return number + QStringLiteral(" ISK");
}

QString refTypeTitle(const QString &refType)
{
    QString spaced = refType;
    // Underscores become spaces before capitalisation, so that each word of the ref type is
    // capitalised separately.
    spaced.replace(QLatin1Char('_'), QLatin1Char(' '));
    return common::capitalizedWords(spaced);
}

bool isIncoming(const records::EVEWalletJournalEntry &entry)
{
    // A missing amount and an amount of zero both count as incoming.
    return !entry.amount || *entry.amount >= 0;
}

WalletRowData journalRow(const records::EVEWalletJournalEntry &entry)
{
    WalletRowData row;
    const bool incoming = isIncoming(entry);
    row.symbol = incoming ? QStringLiteral("arrow.up.circle.fill") : QStringLiteral("arrow.down.circle.fill");
    row.tone = incoming ? Tone::Green : Tone::Red;
    row.title = refTypeTitle(entry.refType);
    // A reason, even an empty one, stands in for the description.
    if (entry.reason || !entry.description.isEmpty()) {
        // Example: a reason of "" with a description of "Bounty" shows the empty reason followed
        // by the separator.
        row.detail.push_back({entry.reason ? *entry.reason : entry.description, Tone::Secondary});
        row.detail.push_back({Separator, Tone::Tertiary});
    }
    row.detail.push_back(wholePart(common::abbreviatedDateTime(entry.date), Tone::Tertiary));
    row.amount = entry.formattedAmount();
    return row;
}

WalletRowData transactionRow(const records::EVEWalletTransaction &transaction)
{
    WalletRowData row;
    row.symbol = transaction.isBuy ? QStringLiteral("cart.fill") : QStringLiteral("tag.fill");
    // A buy spends money, so it is red; a sale is green. The "Buy"/"Sell" label takes the same
    // tone as the row.
    row.tone = transaction.isBuy ? Tone::Red : Tone::Green;
    row.title = transaction.typeName;
    row.detail = {
        {transaction.isBuy ? QStringLiteral("Buy") : QStringLiteral("Sell"), row.tone},
        {Separator, Tone::Tertiary},
        wholePart(common::formatNumber(transaction.quantity) + QStringLiteral(" \u00D7 ") + transaction.formattedUnitPrice(),
                  Tone::Secondary),
        {Separator, Tone::Tertiary},
        wholePart(common::abbreviatedDateTime(transaction.date), Tone::Tertiary),
    };
    row.amount = transaction.formattedTotal();
    return row;
}

PaintedRow walletPaintedRow(const WalletRowData &row)
{
    PaintedRow painted;
    painted.symbol = row.symbol;
    painted.symbolTone = row.tone;
    painted.spacing = 12;
    painted.verticalPadding = 6;
    painted.lines = {RowLine{{{row.title, Tone::Primary}}, style::TextStyle::Body, QFont::Medium},
                     RowLine{row.detail, style::TextStyle::Caption, QFont::Normal, 6}};
    // The amount takes the row's direction tone, so incoming journal amounts and sales are green.
    painted.trailing = {RowLine{{{row.amount, row.tone}}, style::TextStyle::Subheadline, QFont::Medium}};
    return painted;
}

} // namespace views

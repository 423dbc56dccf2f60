/*
 * Works out the sheet's texts and choices: who counts as the issuer, what to load, the information
 * and price rows, the item titles, and the items split and ordered by name. isIssuer drives the
 * wording of both the price rows and the item titles, so the two always agree on the viewer's
 * side.
 */
#include "views/contracts/ContractSheetTexts.h"

#include <algorithm>
#include <numeric>

#include "common/DateText.h"
#include "common/TextOrder.h"

namespace views {

qint64 ContractSource::viewerID() const
{
    // Each alternative of the owner variant must have an id field for this visit to compile.
    return std::visit([](const auto &o) { return o.id; }, owner);
}

// The viewer issued the contract directly, or views as a corporation a corporation contract that
// is neither assigned to it nor accepted by it.
bool isIssuer(const records::EVEContract &contract, const ContractSource &source)
{
    const qint64 viewer = source.viewerID();
    if (contract.issuerID == viewer)
        return true;
    return source.isCorporation() && contract.forCorporation && contract.assigneeID != viewer &&
           contract.acceptorID != viewer;
}

ContractLoadPlan contractLoadPlan(const records::EVEContract &contract)
{
    // An auction loads items and bids, an item exchange only items, and any other type neither.
    const bool auction = contract.type == QLatin1String("auction");
    return {auction || contract.type == QLatin1String("item_exchange"), auction};
}

std::vector<ContractInfoRow> contractInfoRows(const records::EVEContract &c, const QDateTime &now)
{
    // For a courier the start is titled Pickup and a destination row is added; any other type
    // shows only a Location.
    const bool courier = c.type == QLatin1String("courier");
    std::vector<ContractInfoRow> rows{
        {QStringLiteral("Info by Issuer"), c.title.isEmpty() ? QStringLiteral("(None)") : c.title},
        {QStringLiteral("Type"), c.typeDisplayName()},
        {QStringLiteral("Issued By"), c.issuerName},
    };
    if (!c.assigneeName.isEmpty())
        rows.push_back({QStringLiteral("Assigned To"), c.assigneeName});
    if (!c.acceptorName.isEmpty())
        rows.push_back({QStringLiteral("Accepted By"), c.acceptorName});
    rows.push_back({QStringLiteral("Availability"), c.availabilityDisplayName()});
    // Only the status row is tinted, by its colour name, falling back to primary.
    rows.push_back({QStringLiteral("Status"), c.statusDisplayName(), toneNamed(c.statusColorName(), Tone::Primary)});
    if (!c.startLocationName.isEmpty())
        rows.push_back({courier ? QStringLiteral("Pickup") : QStringLiteral("Location"), c.startLocationName});
    if (courier && !c.endLocationName.isEmpty())
        rows.push_back({QStringLiteral("Destination"), c.endLocationName});
    rows.push_back({QStringLiteral("Date Issued"), common::abbreviatedDateTime(c.dateIssued)});
    rows.push_back({QStringLiteral("Expiration Date"), c.expirationDisplayText(now)});
    if (c.dateCompleted)
        rows.push_back({QStringLiteral("Completed"), common::abbreviatedDateTime(*c.dateCompleted)});
    if (c.volume > 0)
        rows.push_back({QStringLiteral("Volume"), c.formattedVolume()});
    return rows;
}

std::vector<ContractPriceRow> contractPriceRows(const records::EVEContract &c, bool issuer)
{
    std::vector<ContractPriceRow> rows;
    // A price is money to the issuer and a cost to anyone else; a reward works the other way.
    if (c.price > 0)
        rows.push_back(issuer ? ContractPriceRow{QStringLiteral("You Will Receive"), records::formatISK(c.price), Tone::Green}
                              : ContractPriceRow{QStringLiteral("You Will Pay"), records::formatISK(c.price), Tone::Red});
    if (c.reward > 0)
        rows.push_back(issuer ? ContractPriceRow{QStringLiteral("Reward You Pay"), records::formatISK(c.reward), Tone::Red}
                              : ContractPriceRow{QStringLiteral("Reward You Receive"), records::formatISK(c.reward),
                                                 Tone::Green});
    return rows;
}

ContractItemTitles contractItemTitles(bool issuer)
{
    if (issuer)
        return {QStringLiteral("You Will Give"), Tone::Red, QStringLiteral("You Will Receive (in items)"), Tone::Green};
    return {QStringLiteral("You Will Get"), Tone::Green, QStringLiteral("You Will Pay (in items)"), Tone::Red};
}

namespace {

// Keys are computed once per item; the stable sort of indices keeps items with equal names in
// their given order, and the items are then copied out in that order.
void sortByTypeName(std::vector<records::EVEContractItem> &items)
{
    std::vector<QString> keys;
    keys.reserve(items.size());
    for (const auto &item : items)
        keys.push_back(common::textOrderKey(item.typeName));
    std::vector<std::size_t> order(items.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return common::compareTextOrderKeys(keys[a], keys[b]) < 0; });
    std::vector<records::EVEContractItem> sorted;
    sorted.reserve(items.size());
    for (const std::size_t i : order)
        sorted.push_back(items[i]);
    items = std::move(sorted);
}

} // namespace

ContractItemSides contractItemSides(const std::vector<records::EVEContractItem> &items)
{
    ContractItemSides sides;
    // Each item goes to exactly one side by its isIncluded flag.
    for (const auto &item : items)
        (item.isIncluded ? sides.included : sides.excluded).push_back(item);
    sortByTypeName(sides.included);
    sortByTypeName(sides.excluded);
    return sides;
}

QString contractSheetTitle(const records::EVEContract &contract)
{
    // An untitled contract is titled "[Multiple Items]" whatever its type.
    return contract.title.isEmpty() ? QStringLiteral("[Multiple Items]") : contract.title;
}

} // namespace views

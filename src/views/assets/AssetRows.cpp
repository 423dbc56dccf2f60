/*
 * Builds the painted rows of the asset screens (location headers, tree rows, flat search results,
 * messages) and the station-sort filter control. Tree and flat rows share trailingLines for their
 * quantity and optional value, and their detail lines are joined by addPart. The node overloads
 * work out a child count and forward to the asset overloads. There, a present count marks an item
 * that holds others, even when the count is zero.
 */
#include "views/assets/AssetRows.h"

#include "common/NumberText.h"
#include "views/assets/AssetBrowserModel.h"
#include "views/kit/FilterControls.h"

namespace views {

namespace {

const QString Dot = QStringLiteral("\u00B7");
constexpr int IndentPerLevel = 18;

// The tertiary dot goes in only when a part already precedes it, so a line never starts with a
// separator or doubles one. For example, "Cargo" then "Copy" gives "Cargo · Copy".
void addPart(std::vector<TextPart> &parts, const QString &text, Tone tone)
{
    if (!parts.empty())
        parts.push_back({Dot, Tone::Tertiary});
    parts.push_back({text, tone});
}

// The quantity line is always there; a second, smaller line appears only when itemValue yields a
// value from the prices, so an unpriced item shows one line.
std::vector<RowLine> trailingLines(const records::EVEAsset &asset, const QHash<qint64, double> &prices)
{
    std::vector<RowLine> lines{RowLine{{{asset.quantityText(), Tone::Secondary}}, style::TextStyle::Subheadline}};
    if (const auto value = AssetBrowserModel::itemValue(asset, prices))
        lines.push_back(RowLine{{{common::compactNumber(*value), Tone::Tertiary}}, style::TextStyle::Caption2});
    return lines;
}

} // namespace

PaintedRow locationHeaderRow(const QString &locationName, const QString &regionName, std::optional<double> totalValue)
{
    PaintedRow row;
    row.symbol = QStringLiteral("building.2");
    row.symbolSize = 12;
    row.spacing = 6;
    row.verticalPadding = 6;
    row.lines = {RowLine{{{locationName, Tone::Primary}}, style::TextStyle::Caption, QFont::DemiBold}};
    std::vector<TextPart> right;
    // The value and its dot come before the region only when a total is known; otherwise the
    // region stands alone.
    if (totalValue) {
        right.push_back({common::compactNumber(*totalValue), Tone::Secondary});
        right.push_back({Dot, Tone::Tertiary});
    }
    right.push_back({regionName, Tone::Tertiary});
    row.trailing = {RowLine{right, style::TextStyle::Caption2}};
    return row;
}

namespace {

// A node with no children container gives nullopt (not a holder), while an empty container gives
// 0, which still counts as a holder and still shows "0 items"-style count text.
std::optional<std::size_t> childCountOf(const records::AssetNode &node)
{
    return node.children ? std::optional<std::size_t>(node.children->size()) : std::nullopt;
}

} // namespace

std::vector<TextPart> assetNodeDetail(const records::AssetNode &node)
{
    return assetNodeDetail(node.asset, childCountOf(node));
}

std::vector<TextPart> assetNodeDetail(const records::EVEAsset &asset, std::optional<std::size_t> childCount)
{
    std::vector<TextPart> parts;
    // The type name is repeated here only when a custom name has taken its place in the title
    // line.
    if (asset.customName)
        addPart(parts, asset.typeName, Tone::Secondary);
    // The location flag is shown only for items held inside another item.
    if (asset.parentItemID)
        addPart(parts, asset.locationFlagDisplayName(), Tone::Secondary);
    if (asset.isBlueprintCopy.value_or(false))
        addPart(parts, QStringLiteral("Copy"), Tone::Blue);
    if (childCount)
        addPart(parts, common::itemCountText(static_cast<qint64>(*childCount)), Tone::Tertiary);
    return parts;
}

PaintedRow assetTreeRow(const records::AssetNode &node, int depth, std::optional<bool> isExpanded,
                        const QHash<qint64, double> &prices)
{
    return assetTreeRow(node.asset, childCountOf(node), depth, isExpanded, prices);
}

PaintedRow assetTreeRow(const records::EVEAsset &asset, std::optional<std::size_t> childCount, int depth,
                        std::optional<bool> isExpanded, const QHash<qint64, double> &prices)
{
    PaintedRow row;
    // A depth of zero or below gives no indent; depth 2 gives 36 px.
    row.indent = depth > 0 ? depth * IndentPerLevel : 0;
    row.disclosureSlot = true;
    row.disclosure = isExpanded;
    row.picture = QImage();
    row.verticalPadding = 3;
    row.lines = {RowLine{{{asset.customName.value_or(asset.typeName), Tone::Primary}},
                         style::TextStyle::Body,
                         childCount ? QFont::DemiBold : QFont::Medium}};
    const std::vector<TextPart> detail = assetNodeDetail(asset, childCount);
    // A row with nothing to add keeps a single line.
    if (!detail.empty())
        row.lines.push_back(RowLine{detail, style::TextStyle::Caption});
    row.trailing = trailingLines(asset, prices);
    return row;
}

PaintedRow flatAssetRow(const records::EVEAsset &asset, const std::optional<records::EVEAsset> &parent,
                        const QHash<qint64, double> &prices)
{
    PaintedRow row;
    row.picture = QImage();
    row.verticalPadding = 3;
    row.lines = {RowLine{{{asset.customName.value_or(asset.typeName), Tone::Primary}}, style::TextStyle::Body,
                         QFont::Medium}};
    // The location always comes first, so addPart always puts a dot before the holder or "Copy".
    std::vector<TextPart> detail{{asset.locationName, Tone::Secondary}};
    std::optional<QString> holder;
    // The parent's own name is preferred; the flag is used only when a parent ID exists but no
    // parent record was passed.
    if (parent)
        holder = parent->customName.value_or(parent->typeName);
    else if (asset.parentItemID)
        holder = asset.locationFlagDisplayName();
    if (holder)
        addPart(detail, *holder, Tone::Secondary);
    if (asset.isBlueprintCopy.value_or(false))
        addPart(detail, QStringLiteral("Copy"), Tone::Blue);
    row.lines.push_back(RowLine{detail, style::TextStyle::Caption, QFont::Normal, 4});
    row.trailing = trailingLines(asset, prices);
    return row;
}

PaintedRow messageRow(const QString &text)
{
    PaintedRow row;
    row.centred = true;
    row.verticalPadding = 20;
    row.lines = {RowLine{{{text, Tone::Secondary}}, style::TextStyle::Callout}};
    return row;
}

void setStationSortChoices(QToolButton *control, records::AssetStationSortMode mode,
                           const std::function<void(records::AssetStationSortMode)> &choose)
{
    QStringList titles;
    QStringList values;
    // Titles and values are appended in the same order, so position i in each list names the same
    // mode.
    for (const auto each : records::AllAssetStationSortModes) {
        titles.append(records::label(each));
        values.append(records::rawValue(each));
    }
    // The lambda copies choose, so it stays usable after the caller's function object is gone. The
    // false keeps the control from ever looking narrowed.
    setFilterChoices(control, QStringLiteral("Sort: ") + records::label(mode), false, titles, values,
                     [choose](const QString &value) {
                         // A value that names no known mode is ignored, and choose is not called.
                         if (const auto chosen = records::assetStationSortMode(value))
                             choose(*chosen);
                     });
    setFilterSymbol(control, records::symbol(mode));
}

} // namespace views

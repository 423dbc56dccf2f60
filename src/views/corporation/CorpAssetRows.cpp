/*
 * Turns corporation asset groups into flat list lines and serves them to a list view.
 * corpTreeLines walks locations, hangar divisions and top-level nodes, adding the contents of
 * every expanded container, while corpResultLines makes one line per search hit. Each line carries
 * a key built by mixing its path (location, hangar, holders, own ID) and a shape number used for
 * measuring. CorpAssetRowsModel shows pointers into line vectors owned by m_store; setLines
 * matches new lines against shown ones by key and shape to remove and insert in place instead of
 * resetting, and toggle opens or closes a container's contents without rebuilding the list.
 */
#include "views/corporation/CorpAssetRows.h"

#include "app/AppState.h"
#include "common/NumberText.h"
#include "common/Observation.h"
#include "staticdata/SDEService.h"
#include "views/assets/AssetRows.h"
#include "views/kit/TypeIconView.h"

namespace views {

namespace {

// Scrambles a 64-bit value; keys are built by chaining it, so a line's key depends on every step
// of its path and on the order of the steps.
quint64 mix(quint64 x)
{
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// Key of a named heading under seed; the same text under the same seed always yields the same key.
quint64 textKey(quint64 seed, const QString &text)
{
    return mix(mix(seed) ^ static_cast<quint64>(qHash(text, 0)));
}

// Key of an item below parent: the same asset ID under another location, hangar or container gets
// another key, so an asset that appears twice does not clash with itself.
quint64 itemKey(quint64 parent, qint64 id)
{
    return mix(parent ^ mix(static_cast<quint64>(id)));
}

// Roots of the two key spaces: location headings derive from 1 and search results from 3.
constexpr quint64 LocationSeed = 1;
constexpr quint64 ResultSeed = 3;

// Tree item lines point at a node and result lines at a bare asset; heading lines have neither and
// must not be passed here.
const records::EVEAsset &assetOf(const CorpAssetLine &line)
{
    return line.node ? line.node->asset : *line.asset;
}

int shapeOf(const CorpAssetLine &line)
{
    // Shape numbers group lines that measure alike: 0 a location without total, 1 with a total, 2
    // a hangar, 3 a plain item, 4 an item with a custom name, parent item, blueprint copy flag or
    // children. Example: a container with contents gives 4.
    switch (line.kind) {
    case CorpAssetLine::Kind::Location:
        return line.total > 0 ? 1 : 0;
    case CorpAssetLine::Kind::Hangar:
        return 2;
    case CorpAssetLine::Kind::Item:
    case CorpAssetLine::Kind::Result:
        break;
    }
    const records::EVEAsset &asset = assetOf(line);
    const bool detail = asset.customName || asset.parentItemID || asset.isBlueprintCopy.value_or(false)
                        || (line.node && line.node->children);
    return detail ? 4 : 3;
}

CorpAssetLine itemLine(const records::AssetNode &node, quint64 key, int depth)
{
    CorpAssetLine line;
    line.kind = CorpAssetLine::Kind::Item;
    line.key = key;
    line.depth = depth;
    line.node = &node;
    line.shape = shapeOf(line);
    return line;
}

CorpAssetLine headingLine(CorpAssetLine::Kind kind, quint64 key, const QString &text, double total)
{
    CorpAssetLine line;
    line.kind = kind;
    line.key = key;
    line.text = text;
    line.total = total;
    line.shape = shapeOf(line);
    return line;
}

// The lines of the open part of `node`'s contents, below the node's own line.
void appendOpenContents(std::vector<CorpAssetLine> &lines, const records::AssetNode &node, quint64 key, int depth,
                        const QSet<qint64> &expanded)
{
    if (!node.children || !expanded.contains(node.asset.id))
        return;
    // Pre-order rows: each row's holder is the last row one level up.
    std::vector<quint64> holders{key};
    for (const records::FlatAssetRowData &row : records::flattenNodes(*node.children, expanded, depth + 1)) {
        const std::size_t level = static_cast<std::size_t>(row.depth - depth);
        holders.resize(level + 1);
        holders[level] = itemKey(holders[level - 1], row.node->asset.id);
        lines.push_back(itemLine(*row.node, holders[level], row.depth));
    }
}

// A location's section heading: its name, and its total at the right when it has one.
PaintedRow locationRow(const QString &location, double total)
{
    PaintedRow row;
    row.verticalPadding = 6;
    row.lines = {RowLine{{{location, Tone::Secondary}}, style::TextStyle::Caption}};
    // A total of 0 or less leaves the heading without a right-hand figure.
    if (total > 0)
        row.trailing = {RowLine{{{common::compactNumber(total), Tone::Tertiary}}, style::TextStyle::Caption2}};
    return row;
}

PaintedRow hangarRow(const QString &hangar)
{
    PaintedRow row;
    row.verticalPadding = 2;
    row.lines = {RowLine{{{hangar, Tone::Secondary}}, style::TextStyle::Caption, QFont::DemiBold}};
    return row;
}

} // namespace

std::vector<CorpAssetLine> corpTreeLines(const std::vector<CorpLocationGroup> &groups, const QSet<qint64> &expanded)
{
    std::vector<CorpAssetLine> lines;
    for (const CorpLocationGroup &group : groups) {
        const quint64 locationKey = textKey(LocationSeed, group.location);
        lines.push_back(headingLine(CorpAssetLine::Kind::Location, locationKey, group.location, group.total));
        for (const CorpHangarGroup &block : group.divisions) {
            // An empty hangar name adds no heading, yet its text still enters the item keys under
            // that location.
            const quint64 blockKey = textKey(locationKey, block.hangar);
            if (!block.hangar.isEmpty())
                lines.push_back(headingLine(CorpAssetLine::Kind::Hangar, blockKey, block.hangar, 0));
            for (const records::AssetNode *node : block.nodes) {
                const quint64 key = itemKey(blockKey, node->asset.id);
                lines.push_back(itemLine(*node, key, 0));
                // Contents are expanded from the same key that open uses, so toggling builds the
                // very lines a rebuild would.
                appendOpenContents(lines, *node, key, 0, expanded);
            }
        }
    }
    return lines;
}

std::vector<CorpAssetLine> corpResultLines(const std::vector<const records::EVEAsset *> &results)
{
    std::vector<CorpAssetLine> lines;
    lines.reserve(results.size());
    for (const records::EVEAsset *asset : results) {
        CorpAssetLine line;
        line.kind = CorpAssetLine::Kind::Result;
        // Result keys depend only on the asset ID, so a hit keeps its key as a search narrows or
        // widens and matchRows can keep its row.
        line.key = itemKey(ResultSeed, asset->id);
        line.asset = asset;
        line.shape = shapeOf(line);
        lines.push_back(std::move(line));
    }
    return lines;
}

CorpAssetRowsModel::CorpAssetRowsModel(app::AppState &state, QObject *parent)
    : QAbstractListModel(parent)
    , m_state(state)
{
    // Pictures arrive later; a change of the cache's pictures repaints the rows.
    m_iconObserver = std::make_unique<common::Observer>([this] {
        (void)m_state.typeIconCache().memory();
        (void)m_state.typeIconCache().negative();
        if (rowCount() > 0)
            emit picturesArrived();
    });
}

CorpAssetRowsModel::~CorpAssetRowsModel() = default;

void CorpAssetRowsModel::store(std::vector<CorpAssetLine> lines)
{
    // Lines that toggles took out stay in the store until it outgrows what is shown.
    if (m_storedLines > 2 * m_rows.size() + 4096) {
        std::vector<CorpAssetLine> kept;
        kept.reserve(m_rows.size());
        for (const CorpAssetLine *row : m_rows)
            kept.push_back(*row);
        for (std::size_t row = 0; row < m_rows.size(); ++row)
            m_rows[row] = &kept[row];
        m_store.clear();
        m_storedLines = kept.size();
        m_store.push_back(std::move(kept));
    }
    // A vector moved keeps its elements where they are, so the rows' pointers hold.
    m_storedLines += lines.size();
    m_store.push_back(std::move(lines));
}

bool CorpAssetRowsModel::matchRows(const std::vector<const CorpAssetLine *> &target, std::vector<int> &match) const
{
    // match gets one entry per shown row: the target index of the line that replaces it, or -1 for
    // a row to remove. false means nothing can be kept and setLines resets.
    match.assign(m_rows.size(), -1);
    if (m_rows.empty() || target.empty())
        return false;
    // Search results and tree lines never share a key.
    const auto isResult = [](const CorpAssetLine *line) { return line->kind == CorpAssetLine::Kind::Result; };
    if (isResult(m_rows.front()) != isResult(target.front()))
        return false;
    const auto same = [](const CorpAssetLine *a, const CorpAssetLine *b) { return a->key == b->key && a->shape == b->shape; };
    // A search that narrows or widens the last one keeps the order of the lines both
    // hold, as does a tree that gains or loses lines: one walk finds the shorter list
    // inside the longer.
    const auto within = [&](const auto &shorter, const auto &longer, const auto &keep) {
        std::size_t at = 0;
        for (std::size_t each = 0; each < shorter.size(); ++each) {
            while (at < longer.size() && !same(shorter[each], longer[at]))
                ++at;
            if (at == longer.size())
                return false;
            keep(each, at++);
        }
        return true;
    };
    // Otherwise the lines that stay in the same order, found by key from the shorter list.
    const auto byKey = [&](const auto &shorter, const auto &longer, const auto &keep) {
        // Filled backwards so each key maps to its first index. The walk keeps a pair only when
        // the partner index exceeds the last kept one and the shapes agree, so kept indices rise.
        // Example: shown A B C, target C A keeps A (row 0 to target 1) and skips C, whose index 0
        // is below 1.
        QHash<quint64, int> at;
        at.reserve(static_cast<qsizetype>(shorter.size()));
        for (std::size_t each = shorter.size(); each-- > 0;)
            at.insert(shorter[each]->key, static_cast<int>(each));
        int last = -1;
        bool any = false;
        for (std::size_t each = 0; each < longer.size(); ++each) {
            const auto found = at.constFind(longer[each]->key);
            if (found == at.cend() || *found <= last || !same(shorter[static_cast<std::size_t>(*found)], longer[each]))
                continue;
            last = *found;
            keep(static_cast<std::size_t>(last), each);
            any = true;
        }
        return any;
    };
    const auto keepTarget = [&](std::size_t each, std::size_t row) { match[row] = static_cast<int>(each); };
    const auto keepShown = [&](std::size_t row, std::size_t each) { match[row] = static_cast<int>(each); };
    // A shorter target maps shown rows onto target lines; a longer one walks the shown rows
    // instead, with the same meaning of match.
    const bool targetShorter = target.size() <= m_rows.size();
    if (targetShorter ? within(target, m_rows, keepTarget) : within(m_rows, target, keepShown))
        return true;
    // A failed walk may have filled match partly, so it is cleared before the key search.
    match.assign(m_rows.size(), -1);
    return targetShorter ? byKey(target, m_rows, keepTarget) : byKey(m_rows, target, keepShown);
}

void CorpAssetRowsModel::setLines(std::vector<CorpAssetLine> lines, std::shared_ptr<const CorpAssetViewData> data)
{
    // The shown lines point into the data they were made from until they are replaced.
    const std::shared_ptr<const CorpAssetViewData> previous = std::exchange(m_data, std::move(data));
    std::vector<const CorpAssetLine *> target;
    target.reserve(lines.size());
    for (const CorpAssetLine &line : lines)
        target.push_back(&line);

    std::vector<int> match;
    if (!matchRows(target, match)) {
        beginResetModel();
        m_rows = std::move(target);
        m_store.clear();
        m_storedLines = 0;
        store(std::move(lines));
        endResetModel();
        return;
    }

    // Unmatched rows go from the bottom up in contiguous runs, one removal per run, so rows above
    // keep their numbers; match keeps the old row numbers and is read only for rows not yet
    // removed.
    for (int i = static_cast<int>(m_rows.size()) - 1; i >= 0;) {
        if (match[static_cast<std::size_t>(i)] >= 0) {
            --i;
            continue;
        }
        const int end = i;
        while (i >= 0 && match[static_cast<std::size_t>(i)] < 0)
            --i;
        beginRemoveRows({}, i + 1, end);
        m_rows.erase(m_rows.begin() + i + 1, m_rows.begin() + end + 1);
        endRemoveRows();
    }

    // The kept rows now sit in order. For each one, the target lines before it are inserted above
    // it and it is repointed at its target line; the rest of target is appended last. Kept indices
    // rise, so next only moves forward.
    int row = 0;
    std::size_t next = 0;
    const auto insertUpTo = [&](std::size_t to) {
        if (next >= to)
            return;
        const int count = static_cast<int>(to - next);
        beginInsertRows({}, row, row + count - 1);
        m_rows.insert(m_rows.begin() + row, target.begin() + static_cast<std::ptrdiff_t>(next),
                      target.begin() + static_cast<std::ptrdiff_t>(to));
        endInsertRows();
        row += count;
    };
    // Only the kept rows that show something else are reported: any report lays out
    // every row again.
    int firstChanged = -1;
    int lastChanged = -1;
    for (const int kept : match) {
        if (kept < 0)
            continue;
        insertUpTo(static_cast<std::size_t>(kept));
        const CorpAssetLine *&shown = m_rows[static_cast<std::size_t>(row)];
        // Compares line contents, so a kept row whose text, total, depth or node changed is
        // repainted.
        if (!(*shown == *target[static_cast<std::size_t>(kept)])) {
            if (firstChanged < 0)
                firstChanged = row;
            lastChanged = row;
        }
        shown = target[static_cast<std::size_t>(kept)];
        ++row;
        next = static_cast<std::size_t>(kept) + 1;
    }
    insertUpTo(target.size());
    // The old vectors are freed only after every pointer points into lines, whose elements stay
    // put when moved into the store.
    m_store.clear();
    m_storedLines = 0;
    store(std::move(lines));
    if (firstChanged >= 0)
        emit dataChanged(index(firstChanged), index(lastChanged));
}

void CorpAssetRowsModel::open(int row)
{
    // Expects an item line with contents that is now in m_expanded, as toggle ensures; the new
    // lines are keyed from its own key and depth.
    const CorpAssetLine &holder = line(row);
    std::vector<CorpAssetLine> lines;
    appendOpenContents(lines, *holder.node, holder.key, holder.depth, m_expanded);
    if (!lines.empty()) {
        std::vector<const CorpAssetLine *> added;
        added.reserve(lines.size());
        for (const CorpAssetLine &line : lines)
            added.push_back(&line);
        store(std::move(lines));
        beginInsertRows({}, row + 1, row + static_cast<int>(added.size()));
        m_rows.insert(m_rows.begin() + row + 1, added.cbegin(), added.cend());
        endInsertRows();
    }
    // The row itself is reported too, so its open state is repainted.
    emit dataChanged(index(row), index(row));
}

void CorpAssetRowsModel::close(int row)
{
    const int depth = line(row).depth;
    int end = row;
    // Takes the following item lines deeper than row, stopping at a heading or a line no deeper.
    // Nested open containers go too, but their IDs stay in m_expanded, so reopening the parent
    // shows them open again.
    while (end + 1 < rowCount() && line(end + 1).kind == CorpAssetLine::Kind::Item && line(end + 1).depth > depth)
        ++end;
    if (end > row) {
        beginRemoveRows({}, row + 1, end);
        m_rows.erase(m_rows.begin() + row + 1, m_rows.begin() + end + 1);
        endRemoveRows();
    }
    emit dataChanged(index(row), index(row));
}

bool CorpAssetRowsModel::toggle(int row)
{
    // false for an out-of-range row, a heading, a search result or an item without contents.
    if (row < 0 || row >= rowCount())
        return false;
    const CorpAssetLine &clicked = line(row);
    if (clicked.kind != CorpAssetLine::Kind::Item || !clicked.node->children)
        return false;
    const qint64 id = clicked.node->asset.id;
    // remove returning false means the ID was closed, so this toggle opens it.
    const bool opening = !m_expanded.remove(id);
    if (opening)
        m_expanded.insert(id);
    // The same item can stand twice (a hangar item inside a container): both follow.
    // From the bottom up, so the rows still to visit keep their numbers.
    for (int r = rowCount() - 1; r >= 0; --r) {
        const CorpAssetLine &each = line(r);
        if (each.kind != CorpAssetLine::Kind::Item || each.node->asset.id != id)
            continue;
        if (opening)
            open(r);
        else
            close(r);
    }
    return true;
}

int CorpAssetRowsModel::rowOfKey(quint64 key) const
{
    // Linear scan; -1 when no shown line has the key.
    for (std::size_t row = 0; row < m_rows.size(); ++row)
        if (m_rows[row]->key == key)
            return static_cast<int>(row);
    return -1;
}

PaintedRow CorpAssetRowsModel::paintedRow(int row) const
{
    const CorpAssetLine &shown = line(row);
    // Without data the rows are drawn with no prices at all.
    static const QHash<qint64, double> NoPrices;
    const QHash<qint64, double> &prices = m_data ? m_data->prices() : NoPrices;
    switch (shown.kind) {
    case CorpAssetLine::Kind::Location:
        return locationRow(shown.text, shown.total);
    case CorpAssetLine::Kind::Hangar:
        return hangarRow(shown.text);
    case CorpAssetLine::Kind::Item:
    case CorpAssetLine::Kind::Result:
        break;
    }
    PaintedRow painted;
    if (shown.kind == CorpAssetLine::Kind::Item) {
        const records::AssetNode &node = *shown.node;
        // Items without contents get no open state, so no disclosure is drawn for them.
        const std::optional<bool> open =
            node.children ? std::optional<bool>(m_expanded.contains(node.asset.id)) : std::nullopt;
        painted = assetTreeRow(node, shown.depth, open, prices);
    } else {
        // Search results are drawn flat at depth 0 with no open state.
        painted = assetTreeRow(*shown.asset, std::nullopt, 0, std::nullopt, prices);
    }
    // Only drawn rows come here (and one measured row of each shape): the picture's
    // load starts with its first showing.
    const records::EVEAsset &asset = assetOf(shown);
    painted.picture = typeIcon(m_state.typeIconCache(), m_state.sde().tables().blueprintTypeIDs(), asset.typeID,
                               asset.isBlueprintCopy);
    return painted;
}

int CorpAssetRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant CorpAssetRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const CorpAssetLine &shown = line(index.row());
    if (role != Qt::DisplayRole)
        return {};
    // Headings show their text; items show the custom name when set, otherwise the type name.
    if (shown.kind == CorpAssetLine::Kind::Location || shown.kind == CorpAssetLine::Kind::Hangar)
        return shown.text;
    const records::EVEAsset &asset = assetOf(shown);
    return asset.customName.value_or(asset.typeName);
}

} // namespace views

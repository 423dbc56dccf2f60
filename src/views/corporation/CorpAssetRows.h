#pragma once

#include <memory>
#include <vector>

#include <QAbstractListModel>
#include <QSet>

#include "views/corporation/CorpAssetViewData.h"
#include "views/kit/PaintedRow.h"

namespace app {
class AppState;
}

namespace common {
class Observer;
}

namespace views {

// One visible line of the corporation asset list. Its key names the same line across
// updates: a heading by its texts, a tree line by its location, division and the item
// IDs from the block's head down to it (one item can stand twice in a block), a search
// result by its item.
struct CorpAssetLine
{
    enum class Kind { Location, Hangar, Item, Result };
    Kind kind = Kind::Item;
    quint64 key = 0;
    int depth = -1; // tree lines: 0 for a block's heads, one more per level below
    QString text;   // headings
    double total = 0;
    const records::AssetNode *node = nullptr;   // tree lines
    const records::EVEAsset *asset = nullptr;   // search results
    // Lines of one shape are as tall as each other; worked out where the line is made
    // (a worker, for large lists), so a layout of every row reads no item.
    int shape = 0;

    friend bool operator==(const CorpAssetLine &, const CorpAssetLine &) = default;
};

// The lines of the tree: each location, its division headings and the open part of
// each block's trees.
[[nodiscard]] std::vector<CorpAssetLine> corpTreeLines(const std::vector<CorpLocationGroup> &groups,
                                                       const QSet<qint64> &expanded);
[[nodiscard]] std::vector<CorpAssetLine> corpResultLines(const std::vector<const records::EVEAsset *> &results);

// The visible lines of one corporation's assets. A new set of lines is merged into
// the shown ones by key: lines that stay are changed in place and only the others are
// inserted or removed, so the list keeps its scroll position, current item and
// selection. A list lays out every row again on any report of changed rows, so only
// the lines that show something new are reported. Opening or closing a holder inserts
// or removes the lines below it.
// The lines point into the view data they were made from, which the model keeps.
// Items show their type's picture, asked for when the row is drawn: a corporation
// holds thousands of types, and asking for all of them at once holds the screen up
// while the list's first rows wait. The rows repaint as pictures arrive, with no
// report of changed rows.
class CorpAssetRowsModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CorpAssetRowsModel)

public:
    explicit CorpAssetRowsModel(app::AppState &state, QObject *parent = nullptr);
    ~CorpAssetRowsModel() override;

    void setLines(std::vector<CorpAssetLine> lines, std::shared_ptr<const CorpAssetViewData> data);
    // Opens or closes the holder on `row` wherever it stands; false for a line that
    // opens nothing.
    bool toggle(int row);
    [[nodiscard]] const QSet<qint64> &expanded() const { return m_expanded; }
    [[nodiscard]] const CorpAssetLine &line(int row) const { return *m_rows.at(static_cast<std::size_t>(row)); }
    // Rows of the same shape have the same height.
    [[nodiscard]] int shapeAt(int row) const { return line(row).shape; }
    // The row of the line with this key, or -1.
    [[nodiscard]] int rowOfKey(quint64 key) const;
    [[nodiscard]] PaintedRow paintedRow(int row) const;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;

signals:
    // Pictures of the types arrived: the shown rows paint again.
    void picturesArrived();

private:
    void open(int row);
    void close(int row);
    // Keeps `lines` for the rows that point into them.
    void store(std::vector<CorpAssetLine> lines);
    // For each shown row, the row of `target` it stays as, or -1; the kept rows keep
    // their order. False when none stays.
    [[nodiscard]] bool matchRows(const std::vector<const CorpAssetLine *> &target, std::vector<int> &match) const;

    app::AppState &m_state;
    std::shared_ptr<const CorpAssetViewData> m_data;
    // The shown lines point into the store, a list of blocks whose lines never move;
    // lines that are no longer shown are dropped when the store is rebuilt.
    std::vector<std::vector<CorpAssetLine>> m_store;
    std::size_t m_storedLines = 0;
    std::vector<const CorpAssetLine *> m_rows;
    QSet<qint64> m_expanded;
    std::unique_ptr<common::Observer> m_iconObserver;
};

} // namespace views

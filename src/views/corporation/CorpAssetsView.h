#pragma once

#include <memory>
#include <optional>

#include <QWidget>

#include "records/CharacterRecords.h"
#include "views/corporation/CorpAssetViewData.h"

class QLabel;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace app {
class AppState;
}

namespace common {
class Observer;
}

namespace views {

class CorpRowList;
class CorpSearchRow;
class EmptyStatePanel;

// The corporation's assets by location and hangar division, as a tree of holders and
// contents, with the region, sort, station, division and container filters; a search
// replaces the tree (and hides the filters) with the matching items of every level.
class CorpAssetsView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CorpAssetsView)

public:
    explicit CorpAssetsView(app::AppState &state, QWidget *parent = nullptr);
    ~CorpAssetsView() override;

    void setCorporation(const records::EVECorporation &corporation);

    CorpAssetFilters filters;
    [[nodiscard]] bool showsPlaceholder() const;
    [[nodiscard]] bool showsTree() const;
    [[nodiscard]] bool filtersVisible() const;
    [[nodiscard]] QTreeWidget *tree() const { return m_tree; }
    [[nodiscard]] CorpSearchRow *searchRow() const { return m_search; }
    [[nodiscard]] QToolButton *regionMenu() const { return m_region; }
    [[nodiscard]] QToolButton *containerMenu() const { return m_container; }
    [[nodiscard]] QString summaryText() const;
    [[nodiscard]] QWidget *filterBar() const { return m_bar; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();
    void rerender();
    void addNodes(QTreeWidgetItem *parent, const std::vector<CorpAssetNode> &nodes);

    app::AppState &m_state;
    std::optional<records::EVECorporation> m_corporation;
    QStackedWidget *m_stack;
    EmptyStatePanel *m_placeholder;
    CorpSearchRow *m_search;
    QWidget *m_filtersBlock;
    QWidget *m_bar;
    QToolButton *m_region;
    QToolButton *m_sort;
    QToolButton *m_station;
    QToolButton *m_division;
    QToolButton *m_container;
    QWidget *m_containerDivider;
    QLabel *m_summary;
    QStackedWidget *m_content;
    QTreeWidget *m_tree;
    CorpRowList *m_results;
    QSet<QString> m_expanded;
    std::unique_ptr<common::Observer> m_observer;
};

} // namespace views

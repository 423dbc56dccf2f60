#pragma once

#include <memory>
#include <optional>

#include <QWidget>

#include "records/CharacterRecords.h"
#include "views/corporation/CorpAssetViewData.h"

class QLabel;
class QListView;
class QStackedWidget;
class QToolButton;

namespace app {
class AppState;
}

namespace views {

class CorpAssetRowsModel;
class SearchRow;
class EmptyStatePanel;
class ScreenObserver;
class FilterStrip;
template<typename Record>
class SlicedCopy;
struct CorpAssetLine;
namespace corpassetsview {
struct Built;
}

// The corporation's assets by location and hangar division, as a tree of holders and
// contents, with the region, sort, station, division and container filters; a search
// replaces the tree (and hides the filters) with the matching items of every level.
// The filters show as compact chips or as the full bar with the total and the count.
//
// The derived data is built once per change of the stored list, its prices or its
// division names; a filter, a search or opening a holder only picks from it, and the
// list's rows change in place. While hidden the view neither loads nor recomputes:
// when shown it catches up once and loads what the corporation does not hold yet.
class CorpAssetsView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CorpAssetsView)

public:
    explicit CorpAssetsView(app::AppState &state, bool useCompactFilters = false, QWidget *parent = nullptr);
    ~CorpAssetsView() override;

    void setCorporation(const records::EVECorporation &corporation);

    CorpAssetFilters filters;
    [[nodiscard]] bool showsPlaceholder() const;
    [[nodiscard]] bool showsTree() const;
    [[nodiscard]] bool filtersVisible() const;
    [[nodiscard]] QListView *list() const { return m_list; }
    [[nodiscard]] CorpAssetRowsModel *rows() const { return m_model; }
    // Opens or closes the holder shown at `row`, as a click on it does.
    void toggleRow(int row);
    [[nodiscard]] SearchRow *searchRow() const { return m_search; }
    [[nodiscard]] QToolButton *regionMenu() const { return m_region; }
    [[nodiscard]] QToolButton *sortMenu() const { return m_sort; }
    [[nodiscard]] QToolButton *stationMenu() const { return m_station; }
    [[nodiscard]] QToolButton *divisionMenu() const { return m_division; }
    [[nodiscard]] QToolButton *containerMenu() const { return m_container; }
    [[nodiscard]] QString summaryText() const;
    [[nodiscard]] FilterStrip *filterBar() const { return m_bar; }
    // How many times the derived data was built and put in place, for tests of when
    // work is done. A large list is built on a worker; a build that a later change
    // overtook is dropped and not counted.
    [[nodiscard]] int dataBuilds() const { return m_dataBuilds; }
    // Whether a build on a worker is under way.
    [[nodiscard]] bool isBuilding() const { return m_building; }
    // Whether the search of a large list is under way on a worker; the lines shown
    // stay until its results are in.
    [[nodiscard]] bool isSearching() const { return m_searching; }
    // From this many records on, the data is built on a worker.
    static constexpr std::size_t WorkerBuildRecords = 2000;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();
    void buildOnWorker(quint64 build, std::vector<records::EVEAsset> assets, QHash<qint64, QString> hangarNames,
                       QHash<qint64, double> prices);
    // `built` may hold the tree's lines for the filters and open holders it names.
    void install(std::shared_ptr<const CorpAssetViewData> data, corpassetsview::Built *built = nullptr);
    void present(corpassetsview::Built *built = nullptr);
    void updateBar();
    void showLines(corpassetsview::Built *built);
    using SearchResults = std::vector<const records::EVEAsset *>;
    // The last results when `search` extends the last search, else null.
    [[nodiscard]] const SearchResults *narrowingFor(const QString &search) const;
    void searchOnWorker(const QString &search);
    // `lines` point into `data`.
    void showResults(const std::shared_ptr<const CorpAssetViewData> &data, QString search,
                     std::shared_ptr<const SearchResults> results, std::vector<CorpAssetLine> lines);
    void loadIfNeeded();

    app::AppState &m_state;
    std::optional<records::EVECorporation> m_corporation;
    QStackedWidget *m_stack;
    EmptyStatePanel *m_placeholder;
    SearchRow *m_search;
    QWidget *m_filtersBlock;
    FilterStrip *m_bar;
    QToolButton *m_region;
    QToolButton *m_sort;
    QToolButton *m_station;
    QToolButton *m_division;
    QToolButton *m_container;
    QWidget *m_containerDivider = nullptr;
    QLabel *m_summary = nullptr;
    QListView *m_list;
    CorpAssetRowsModel *m_model;
    bool m_showsTree = false;
    int m_dataBuilds = 0;
    quint64 m_build = 0;
    bool m_building = false;
    // A worker's build that ended while the tab was hidden, for its next showing.
    std::shared_ptr<corpassetsview::Built> m_parked;
    std::shared_ptr<const CorpAssetViewData> m_data;
    std::unique_ptr<SlicedCopy<records::EVEAsset>> m_copy;
    // The last search and its results: a search that extends it looks only at those.
    QString m_lastSearch;
    std::shared_ptr<const SearchResults> m_lastResults;
    // Counts the searches started; a worker's results land only for the latest.
    quint64 m_searchRun = 0;
    bool m_searching = false;
    std::unique_ptr<ScreenObserver> m_observer;
};

} // namespace views

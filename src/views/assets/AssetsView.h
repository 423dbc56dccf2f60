#pragma once

#include <functional>

#include <memory>

#include <QWidget>

#include "common/Observation.h"
#include "records/CharacterRecords.h"
#include "views/assets/AssetBrowserModel.h"
#include "views/kit/ScreenParts.h"
#include "views/kit/ScreenWorkers.h"

class QLabel;
class QListView;
class QToolButton;
class QStackedWidget;
class QTimer;

namespace app {
class AppState;
}

namespace views {

class AssetRowsModel;
template<typename Record>
class SlicedCopy;
namespace assetsview {
struct Built;
}
class FilterStrip;
class RefreshControl;
class SearchRow;

// A character's asset browser: a search row, a filter bar (region, sort, station,
// container) as chips or as menus, and either the location sections with their item
// trees or the flat search results. Everything shown comes from AssetBrowserModel;
// this widget lays it out and feeds it. The derived lists are rebuilt whenever
// AppState replaces the character's assets (not only when their number changes) and
// regrouped when the prices are replaced. A long list is copied and derived on a
// worker for a change of its items, its prices or the choices alike (opening a holder
// is done at once). Hidden, the view does no work: the next showing catches up once.
class AssetsView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AssetsView)

public:
    explicit AssetsView(app::AppState &state, bool useCompactFilters = false, QWidget *parent = nullptr);
    ~AssetsView() override;

    void setCharacter(const records::EVECharacter &character);

    [[nodiscard]] const AssetBrowserModel &model() const { return *m_model; }
    [[nodiscard]] QStackedWidget *content() const { return m_content; }
    [[nodiscard]] QListView *list() const { return m_list; }
    [[nodiscard]] SearchRow *searchRow() const { return m_search; }
    [[nodiscard]] QWidget *filterBar() const { return m_filterBar; }
    [[nodiscard]] RefreshControl *refreshControl() const { return m_refresh; }

    // The choices the filter menus make.
    void chooseRegion(std::optional<QString> region);
    void chooseStation(std::optional<QString> station);
    void chooseSortMode(records::AssetStationSortMode mode);
    void chooseContainer(qint64 containerID);
    void toggleExpanded(qint64 itemID);
    // How often the items were derived anew, for tests of when work is done: a hidden
    // view waits, and a showing without any change since derives nothing.
    [[nodiscard]] int rebuilds() const { return m_rebuilds; }
    // Whether a long list is being copied or derived on a worker.
    [[nodiscard]] bool isBuilding() const { return m_building; }
    // From this many items on, the list is derived on a worker.
    static constexpr std::size_t WorkerBuildRecords = 2000;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    [[nodiscard]] AssetSources sources() const;
    QCoro::Task<> loadOnAppear();
    void rebuildAndPrefetchIcons();
    void buildOnWorker(quint64 build, std::vector<records::EVEAsset> assets);
    // Puts a worker's result in place, or builds again when a choice or the prices
    // changed since it started (`changes`).
    void land(std::shared_ptr<assetsview::Built> built, quint64 changes);
    void install(assetsview::Built built);
    void regroup();
    [[nodiscard]] bool isLongList() const;
    // Puts a change of the choices in place: a long list is derived again on a worker,
    // as when its items change, and the rows shown stay until then; a short one here.
    void applyChoices(const std::function<void()> &change);
    void searchEdited(const QString &text);
    void renderPage();
    void renderFilterBar();
    void renderList();
    void changeModel(const std::function<void()> &change);
    void rowClicked(const QModelIndex &index);

    app::AppState &m_state;
    bool m_useCompactFilters;
    records::EVECharacter m_character;
    FreedOnScreenWorker<AssetBrowserModel> m_model;
    RefreshControl *m_refresh;
    SearchRow *m_search;
    QWidget *m_filterDivider;
    QWidget *m_filterBar;
    FilterStrip *m_filters;
    QToolButton *m_regionFilter;
    QToolButton *m_sortFilter;
    QToolButton *m_stationFilter;
    QToolButton *m_containerFilter;
    QLabel *m_summary;    // the item count; none on chips
    QLabel *m_valueDot;   // before the count
    QLabel *m_totalValue; // before the dot
    QStackedWidget *m_content;
    QListView *m_list;
    AssetRowsModel *m_rows;
    QTimer *m_searchDelay;
    QueuedCall m_rebuild;
    QueuedCall m_regroup;
    common::ChangeListener m_assetsListener;
    common::ChangeListener m_pricesListener;
    // The items or prices changed while the view was hidden: its next showing derives.
    bool m_stale = false;
    int m_rebuilds = 0;
    // Counts changes of the choices and prices, so that a build that started before
    // one is not put in place.
    quint64 m_inputChanges = 0;
    quint64 m_build = 0;
    bool m_building = false;
    // A worker's result that came while the view was hidden, for its next showing.
    std::shared_ptr<assetsview::Built> m_parked;
    quint64 m_parkedChanges = 0;
    std::unique_ptr<SlicedCopy<records::EVEAsset>> m_copy;
    std::unique_ptr<common::Observer> m_pageObserver;
    std::unique_ptr<common::Observer> m_iconObserver;
};

} // namespace views

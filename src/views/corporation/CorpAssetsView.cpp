#include "views/corporation/CorpAssetsView.h"

#include <optional>
#include <utility>

#include <QFutureWatcher>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <QCoro/QCoroTask>

#include "app/AppState.h"
#include "common/NumberText.h"
#include "common/Observation.h"
#include "staticdata/SDEService.h"
#include "views/assets/AssetRows.h"
#include "views/corporation/CorpAssetRows.h"
#include "views/corporation/CorpListData.h"
#include "views/corporation/CorpSearchRow.h"
#include "views/kit/EmptyStatePanel.h"
#include "views/kit/FilterBar.h"
#include "views/kit/FilterControls.h"
#include "views/kit/ListParts.h"
#include "views/kit/ScreenParts.h"
#include "views/kit/ScreenWorkers.h"
#include "views/kit/SlicedCopy.h"
#include "views/kit/ScreenObserver.h"

namespace views {

namespace {

const QString All = QStringLiteral("All");

} // namespace

namespace corpassetsview {

// Reads nothing but what it is handed, so it may run on a worker.
std::shared_ptr<const CorpAssetViewData> buildViewData(std::vector<records::EVEAsset> assets,
                                                       QHash<qint64, QString> hangarNames, QHash<qint64, double> prices,
                                                       const QHash<qint64, staticdata::TypeInfo> &typeInfo)
{
    TypeGroups groups;
    for (const records::EVEAsset &asset : assets)
        if (!groups.contains(asset.typeID))
            if (const auto type = typeInfo.constFind(asset.typeID); type != typeInfo.cend())
                groups.insert(asset.typeID, type->group);
    return makeSharedFreedOnScreenWorker<const CorpAssetViewData>(std::move(assets), std::move(hangarNames),
                                                                  std::move(prices), std::move(groups));
}

// What a worker builds for the screen: the data and, while the tree shows, its lines
// for the filters and open holders of the moment the build started.
struct Built
{
    std::shared_ptr<const CorpAssetViewData> data;
    CorpAssetFilters filters;
    QSet<qint64> expanded;
    std::optional<std::vector<CorpAssetLine>> lines;
};

// What a worker finds for a search: the items and their lines.
struct Found
{
    std::shared_ptr<const std::vector<const records::EVEAsset *>> results;
    std::vector<CorpAssetLine> lines;
};

} // namespace corpassetsview

CorpAssetsView::CorpAssetsView(app::AppState &state, bool useCompactFilters, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_stack(new QStackedWidget(this))
    , m_placeholder(new EmptyStatePanel(QStringLiteral("shippingbox"), QStringLiteral("No Assets"), QString(), m_stack))
    , m_search(new CorpSearchRow(QStringLiteral("Search items…")))
    , m_filtersBlock(new QWidget)
    , m_bar(new FilterStrip(useCompactFilters, m_filtersBlock))
    , m_region(m_bar->addFilter(QStringLiteral("map")))
    , m_sort(m_bar->addFilter(QStringLiteral("textformat.abc")))
    , m_station(m_bar->addFilter(QStringLiteral("building.2")))
    , m_division(m_bar->addFilter(QStringLiteral("tray.2")))
    , m_container(m_bar->addFilter(QStringLiteral("shippingbox")))
    , m_containerDivider(m_bar->lastDivider())
    , m_summary(m_bar->finish(style::TextStyle::Caption, true))
    , m_list(plainListView(QStringLiteral("corpAssets"), this))
    , m_model(new CorpAssetRowsModel(state, m_list))
    , m_copy(std::make_unique<SlicedCopy<records::EVEAsset>>(this))
{
    m_list->setModel(m_model);
    auto *delegate = new PaintedRowDelegate([model = m_model](const QModelIndex &index) { return model->paintedRow(index.row()); },
                                            m_list);
    // A list lays out every row on each change: one row of each shape is measured.
    delegate->measureByShape([model = m_model](const QModelIndex &index) { return model->shapeAt(index.row()); });
    m_list->setItemDelegate(delegate);
    connect(m_model, &CorpAssetRowsModel::picturesArrived, m_list->viewport(), qOverload<>(&QWidget::update));
    auto *filters = new QVBoxLayout(m_filtersBlock);
    filters->setContentsMargins(0, 0, 0, 0);
    filters->setSpacing(0);
    filters->addWidget(separatorLine(Qt::Horizontal, m_filtersBlock));
    filters->addWidget(m_bar);

    // The header (search and filters) shows with or without assets.
    QWidget *header = secondaryBand(this);
    auto *headerLayout = static_cast<QVBoxLayout *>(header->layout());
    m_search->setParent(header);
    headerLayout->addWidget(m_search);
    m_filtersBlock->setParent(header);
    headerLayout->addWidget(m_filtersBlock);
    m_stack->addWidget(m_placeholder);
    m_stack->addWidget(m_list);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(separatorLine(Qt::Horizontal, this));
    layout->addWidget(m_stack, 1);

    // The filters and the figures do not depend on the search: a keystroke leaves them
    // (and the container menu of thousands of holders) as they are.
    connect(m_search, &CorpSearchRow::textChanged, this, [this] {
        if (m_data)
            showLines(nullptr);
    });
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) { toggleRow(index.row()); });
    m_observer = std::make_unique<ScreenObserver>(this, [this] { refresh(); });
}

CorpAssetsView::~CorpAssetsView() = default;

void CorpAssetsView::setCorporation(const records::EVECorporation &corporation)
{
    const bool changed = !m_corporation || m_corporation->id != corporation.id;
    m_corporation = corporation;
    if (changed) {
        // Never another corporation's items or figures, not even while this one's are
        // built; a build of the last one's lands nowhere.
        ++m_build;
        ++m_searchRun;
        m_copy->cancel();
        m_building = false;
        m_searching = false;
        m_parked.reset();
        m_model->setLines({}, nullptr);
        m_data.reset();
        m_bar->setEnabled(false);
        if (m_summary)
            m_summary->clear();
        m_observer->renderNow();
    }
    // Shown again for the same corporation: a load that failed before is tried again.
    loadIfNeeded();
}

void CorpAssetsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A build that ended while the tab was hidden is put in place, unless the showing
    // built again (the observer renders before this) because something changed since.
    if (const std::shared_ptr<corpassetsview::Built> parked = std::exchange(m_parked, nullptr))
        install(parked->data, parked.get());
    loadIfNeeded();
}

void CorpAssetsView::hideEvent(QHideEvent *event)
{
    // A copy under way stops, and the next showing renders again; a build already on a
    // worker ends there and waits for that showing.
    if (m_copy->isCopying()) {
        m_copy->cancel();
        m_building = false;
        ++m_build;
        m_observer->markStale();
    }
    QWidget::hideEvent(event);
}

void CorpAssetsView::loadIfNeeded()
{
    if (!m_corporation || !isVisible())
        return;
    // What the loads check is theirs, not what this view shows.
    const common::ObservationScope unobserved;
    const bool held = m_state.corpAssets.contains(m_corporation->id);
    if (held && !m_state.assetMarketPrices.get().isEmpty())
        return;
    auto loading = [](app::AppState *state, records::EVECorporation corp, bool assets) -> QCoro::Task<> {
        if (assets) {
            auto load = state->loadCorpAssets(corp);
            co_await std::move(load);
        }
        if (state->assetMarketPrices.get().isEmpty()) {
            auto prices = state->loadMarketPrices();
            co_await std::move(prices);
        }
    };
    QCoro::connect(loading(&m_state, *m_corporation, !held), this, [] {});
}

bool CorpAssetsView::showsPlaceholder() const
{
    return m_stack->currentIndex() == 0;
}

bool CorpAssetsView::showsTree() const
{
    return !showsPlaceholder() && m_showsTree;
}

bool CorpAssetsView::filtersVisible() const
{
    return m_filtersBlock->isVisibleTo(this);
}

QString CorpAssetsView::summaryText() const
{
    return m_summary ? m_summary->text() : QString();
}

void CorpAssetsView::toggleRow(int row)
{
    m_model->toggle(row);
}

void CorpAssetsView::refresh()
{
    static const std::vector<records::EVEAsset> none;
    const qint64 id = m_corporation ? m_corporation->id : 0;
    const std::vector<records::EVEAsset> &stored = m_corporation ? m_state.corpAssets.of(id) : none;
    QHash<qint64, QString> hangarNames;
    if (m_corporation)
        hangarNames = m_state.corpHangarDivisionNames.of(id);
    QHash<qint64, double> prices = m_state.assetMarketPrices.get();
    const quint64 build = ++m_build;
    m_parked.reset();
    if (stored.size() < WorkerBuildRecords) {
        m_copy->cancel();
        m_building = false;
        install(corpassetsview::buildViewData(stored, std::move(hangarNames), std::move(prices),
                                              m_state.sde().tables().typeInfo()));
        return;
    }
    // A large list is copied a slice at a time and built away from the screen's
    // thread; what is shown stays until the build is done. A change to the list while
    // it is copied drops the copy, and the change renders again.
    m_building = true;
    // With nothing to show yet, an empty list rather than the claim that there is nothing.
    if (!m_data)
        m_stack->setCurrentIndex(1);
    m_copy->start([this, id]() -> const std::vector<records::EVEAsset> & { return m_state.corpAssets.of(id); },
                  [this, build, hangarNames = std::move(hangarNames), prices = std::move(prices)](
                      std::vector<records::EVEAsset> assets) mutable {
                      buildOnWorker(build, std::move(assets), std::move(hangarNames), std::move(prices));
                  });
}

void CorpAssetsView::buildOnWorker(quint64 build, std::vector<records::EVEAsset> assets,
                                   QHash<qint64, QString> hangarNames, QHash<qint64, double> prices)
{
    // The watcher goes with the view, so a build that ends after it reaches nothing.
    auto *watcher = new QFutureWatcher<std::shared_ptr<corpassetsview::Built>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, build] {
        watcher->deleteLater();
        if (build != m_build)
            return;
        m_building = false;
        const std::shared_ptr<corpassetsview::Built> built = watcher->result();
        if (!isVisible())
            m_parked = built;
        else
            install(built->data, built.get());
    });
    // The tree's lines of a hundred thousand items are made there as well.
    const bool treeShown = m_search->field()->text().isEmpty();
    watcher->setFuture(QtConcurrent::run(&screenWorkers(), [assets = std::move(assets), hangarNames = std::move(hangarNames),
                                                            prices = std::move(prices),
                                                            typeInfo = m_state.sde().tables().typeInfo(), filters = filters,
                                                            expanded = m_model->expanded(), treeShown]() mutable {
        auto built = std::make_shared<corpassetsview::Built>();
        built->data = corpassetsview::buildViewData(std::move(assets), std::move(hangarNames), std::move(prices), typeInfo);
        built->filters = filters;
        built->expanded = expanded;
        // Before the data is handed over: a container's tree is kept in it when first asked for.
        if (treeShown)
            built->lines = corpTreeLines(built->data->locationGroups(filters), expanded);
        return built;
    }));
}

void CorpAssetsView::install(std::shared_ptr<const CorpAssetViewData> data, corpassetsview::Built *built)
{
    // Held until the shown lines point into the new data; freed on a worker then.
    const std::shared_ptr<const CorpAssetViewData> previous = std::exchange(m_data, std::move(data));
    ++m_dataBuilds;
    // The last results point into the data they were found in.
    m_lastSearch.clear();
    m_lastResults.reset();
    present(built);
}

void CorpAssetsView::present(corpassetsview::Built *built)
{
    if (!m_data)
        return;
    updateBar();
    showLines(built);
}

void CorpAssetsView::updateBar()
{
    const CorpAssetViewData &data = *m_data;
    const bool held = data.recordCount() > 0;
    m_bar->setEnabled(held);
    const auto title = [](const QString &value, const QString &allTitle) { return value == All ? allTitle : value; };
    const QStringList &regions = data.regionOptions();
    setFilterChoices(m_region, title(filters.region, QStringLiteral("All Regions")), filters.region != All,
                     withAllTitle(regions, QStringLiteral("All Regions")), regions, [this](const QString &value) {
                         filters.region = value;
                         filters.station = All;
                         present();
                     });
    setStationSortChoices(m_sort, filters.sort, [this](records::AssetStationSortMode mode) {
        filters.sort = mode;
        present();
    });
    const QStringList stations = data.stationOptions(filters.region);
    setFilterChoices(m_station, title(filters.station, QStringLiteral("All Stations")), filters.station != All,
                     withAllTitle(stations, QStringLiteral("All Stations")), stations, [this](const QString &value) {
                         filters.station = value;
                         present();
                     });
    const QStringList &divisions = data.divisionOptions();
    setFilterChoices(m_division, title(filters.division, QStringLiteral("All Divisions")), filters.division != All,
                     withAllTitle(divisions, QStringLiteral("All Divisions")), divisions, [this](const QString &value) {
                         filters.division = value;
                         present();
                     });
    QStringList labels;
    QList<qint64> ids;
    for (const CorpContainerOption &option : data.containerOptions()) {
        labels.append(option.label);
        ids.append(option.id);
    }
    setContainerChoices(m_container, data.containerFilterLabel(filters.container), filters.container != 0, labels, ids,
                        [this](qint64 id) {
                            filters.container = id;
                            present();
                        });
    m_container->setVisible(!labels.isEmpty());
    if (m_containerDivider)
        m_containerDivider->setVisible(!labels.isEmpty());
    if (m_summary) {
        // The corporation shown, also when it holds nothing: never the last one's figures.
        const QString count = common::itemCountText(static_cast<qint64>(data.recordCount()));
        const double total = data.totalValue();
        m_summary->setText(total > 0 ? common::compactNumber(total) + QStringLiteral(" · ") + count : count);
    }
}

void CorpAssetsView::showLines(corpassetsview::Built *built)
{
    const QString search = m_search->field()->text();
    m_filtersBlock->setVisible(search.isEmpty());
    m_stack->setCurrentIndex(m_data->recordCount() > 0 ? 1 : 0);
    // A search still on a worker is overtaken by whatever is shown now.
    ++m_searchRun;
    m_searching = false;
    if (!search.isEmpty()) {
        if (m_data->recordCount() >= WorkerBuildRecords) {
            searchOnWorker(search);
            return;
        }
        auto results = std::make_shared<const SearchResults>(m_data->searchResults(search, narrowingFor(search)));
        std::vector<CorpAssetLine> lines = corpResultLines(*results);
        showResults(m_data, search, std::move(results), std::move(lines));
        return;
    }
    m_lastSearch.clear();
    m_lastResults.reset();
    std::vector<CorpAssetLine> lines;
    // Lines a worker made for the filters and open holders that still hold are used as they are.
    if (built && built->lines && built->filters == filters && built->expanded == m_model->expanded())
        lines = std::move(*built->lines);
    else
        lines = corpTreeLines(m_data->locationGroups(filters), m_model->expanded());
    m_showsTree = true;
    keepingTopRow(m_list, [&] { m_model->setLines(std::move(lines), m_data); });
}

const CorpAssetsView::SearchResults *CorpAssetsView::narrowingFor(const QString &search) const
{
    return m_lastResults && search.contains(m_lastSearch, Qt::CaseInsensitive) ? m_lastResults.get() : nullptr;
}

void CorpAssetsView::searchOnWorker(const QString &search)
{
    // Tens of thousands of matches are found and made into lines there, so a keystroke
    // costs this thread the rows' update alone. The data and the last results are
    // shared, never changed, while the worker reads them.
    using corpassetsview::Found;
    const quint64 run = m_searchRun;
    m_searching = true;
    auto *watcher = new QFutureWatcher<std::shared_ptr<Found>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, run, search, data = m_data] {
        watcher->deleteLater();
        if (run != m_searchRun)
            return;
        const std::shared_ptr<Found> found = watcher->result();
        showResults(data, search, std::move(found->results), std::move(found->lines));
    });
    const std::shared_ptr<const SearchResults> narrowing = narrowingFor(search) ? m_lastResults : nullptr;
    watcher->setFuture(QtConcurrent::run(&screenWorkers(), [data = m_data, search, narrowing] {
        auto found = std::make_shared<Found>();
        found->results = std::make_shared<const SearchResults>(data->searchResults(search, narrowing.get()));
        found->lines = corpResultLines(*found->results);
        return found;
    }));
}

void CorpAssetsView::showResults(const std::shared_ptr<const CorpAssetViewData> &data, QString search,
                                 std::shared_ptr<const SearchResults> results, std::vector<CorpAssetLine> lines)
{
    m_searching = false;
    m_lastSearch = std::move(search);
    m_lastResults = std::move(results);
    m_showsTree = false;
    keepingTopRow(m_list, [&] { m_model->setLines(std::move(lines), data); });
}

} // namespace views

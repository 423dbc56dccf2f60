#include "views/assets/AssetsView.h"

#include <utility>

#include <QAbstractListModel>
#include <QFutureWatcher>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QStackedWidget>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent>

#include "app/AppState.h"
#include "common/NumberText.h"
#include "staticdata/SDEService.h"
#include "storage/TypeIconCache.h"
#include "views/assets/AssetRows.h"
#include "views/kit/EmptyStatePanel.h"
#include "views/kit/FilterBar.h"
#include "views/kit/FilterControls.h"
#include "views/kit/ListParts.h"
#include "views/kit/PlainText.h"
#include "views/kit/RefreshControl.h"
#include "views/kit/ScreenParts.h"
#include "views/kit/ScreenWorkers.h"
#include "views/kit/SlicedCopy.h"
#include "views/kit/TypeIconView.h"

namespace views {

namespace {

enum Page { LoadingPage, EmptyPage, ListPage };
constexpr int SearchDelayMs = 80;

} // namespace

// The rows of the list: location headers with their visible tree rows, the search
// results, or one message. Each row holds what it shows, worked out when the list is
// filled (the picture excepted, which arrives later and is looked up by type), and
// nothing of the browser model: the model changes before the rows are replaced, and
// the list (or a screen reader) may read the rows still shown while they are.
struct AssetListRow
{
    enum class Kind { Header, Tree, Result, Message };
    Kind kind = Kind::Message;
    // The location, the item's name or the message.
    QString text;
    // The item of a tree row or result, and what its picture is looked up by.
    qint64 itemID = 0;
    qint64 typeID = 0;
    std::optional<bool> isBlueprintCopy;
    // A tree row whose item holds others: a click opens or closes it.
    bool opens = false;
    PaintedRow shown;
};

namespace assetsview {

// The rows of a model with their keys. Reads nothing but what it is handed, so it may
// run on a worker.
struct ListRows
{
    std::vector<AssetListRow> rows;
    std::vector<RowKey> keys;
};

AssetListRow itemRow(AssetListRow::Kind kind, const records::EVEAsset &asset, bool opens, PaintedRow shown)
{
    return {kind, asset.customName.value_or(asset.typeName), asset.id, asset.typeID, asset.isBlueprintCopy, opens,
            std::move(shown)};
}

// `ownerID` is the character whose assets these are: another one's replace the rows.
ListRows listRows(const AssetBrowserModel &model, const QHash<qint64, double> &prices, qint64 ownerID)
{
    using Kind = AssetListRow::Kind;
    ListRows out;
    const auto add = [&](AssetListRow row, qint64 id) {
        out.keys.push_back({static_cast<qint64>(row.kind), ownerID, id});
        out.rows.push_back(std::move(row));
    };
    const auto message = [&](const QString &text) { add({Kind::Message, text, 0, 0, std::nullopt, false, messageRow(text)}, 0); };
    if (!model.search.isEmpty()) {
        if (model.searchResults().empty())
            message(QStringLiteral("No items match \"") + model.search + QLatin1Char('"'));
        for (const records::EVEAsset &asset : model.searchResults()) {
            const auto parent = asset.parentItemID ? model.assetByID().constFind(*asset.parentItemID)
                                                   : model.assetByID().cend();
            add(itemRow(Kind::Result, asset, false,
                        flatAssetRow(asset, parent == model.assetByID().cend() ? std::nullopt : std::optional(*parent),
                                     prices)),
                asset.id);
        }
        return out;
    }
    if (model.groupedTopLevel().empty())
        message(QStringLiteral("No items match the current filters"));
    for (const records::AssetLocationGroup &group : model.groupedTopLevel()) {
        const auto total = model.locationTotals().constFind(group.location);
        add({Kind::Header, group.location, 0, 0, std::nullopt, false,
             locationHeaderRow(group.location, group.region,
                               total == model.locationTotals().cend() ? std::nullopt : std::optional<double>(*total))},
            static_cast<qint64>(qHash(group.location)));
        const auto rows = model.flattenedRows().constFind(group.location);
        if (rows == model.flattenedRows().cend())
            continue;
        for (const records::FlatAssetRowData &row : *rows) {
            const records::AssetNode &node = *row.node;
            const std::optional<bool> open =
                node.children ? std::optional<bool>(model.expanded().contains(node.asset.id)) : std::nullopt;
            add(itemRow(Kind::Tree, node.asset, open.has_value(), assetTreeRow(node, row.depth, open, prices)),
                node.asset.id);
        }
    }
    return out;
}

TypeIconSet iconTypes(const std::vector<records::EVEAsset> &assets)
{
    TypeIconSet icons;
    for (const records::EVEAsset &asset : assets)
        icons.add(asset.typeID, asset.isBlueprintCopy);
    return icons;
}

void prefetch(app::AppState &state, const TypeIconSet &icons)
{
    icons.prefetch(state.typeIconCache(), state.sde().tables().blueprintTypeIDs());
}

// Everything a showing derives from one list, built on a worker: the model with the
// rows made from it.
struct Built
{
    FreedOnScreenWorker<AssetBrowserModel> model;
    ListRows rows;
    TypeIconSet icons;
};

struct BuildInput
{
    AssetBrowserModel choices;
    std::vector<records::EVEAsset> assets;
    QHash<qint64, double> prices;
    QHash<qint64, staticdata::TypeInfo> typeInfo;
    qint64 ownerID = 0;
};

std::shared_ptr<Built> build(const BuildInput &input)
{
    auto built = std::make_shared<Built>();
    built->model = makeFreedOnScreenWorker<AssetBrowserModel>(input.choices);
    built->model->rebuildAll({&input.assets, &input.prices, &input.typeInfo});
    built->rows = listRows(*built->model, input.prices, input.ownerID);
    built->icons = iconTypes(input.assets);
    return built;
}

} // namespace assetsview

class AssetRowsModel final : public KeyedRowsModel<AssetListRow, QAbstractListModel>
{
public:
    using Kind = AssetListRow::Kind;
    using Entry = AssetListRow;

    AssetRowsModel(app::AppState &state, QObject *parent)
        : KeyedRowsModel(parent)
        , m_state(state)
    {
    }

    void fill(const AssetBrowserModel &model, const QHash<qint64, double> &prices, qint64 ownerID)
    {
        show(assetsview::listRows(model, prices, ownerID));
    }

    void clear() { show({}); }

    // Rows made from the model the view holds now; rows that show the same stay.
    void show(assetsview::ListRows rows)
    {
        updateRows(std::move(rows.rows), std::move(rows.keys),
                   [](const Entry &shown, const Entry &next) { return !(shown.shown == next.shown); });
    }

    [[nodiscard]] const Entry &entry(int row) const { return rowAt(row); }
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return entry(index.row()).text;
    }

    [[nodiscard]] PaintedRow paintedRow(const QModelIndex &index) const
    {
        const Entry &e = entry(index.row());
        PaintedRow row = e.shown;
        if (e.kind == Kind::Tree || e.kind == Kind::Result)
            row.picture = picture(e);
        return row;
    }

private:
    [[nodiscard]] QImage picture(const Entry &e) const
    {
        return typeIcon(m_state.typeIconCache(), m_state.sde().tables().blueprintTypeIDs(), e.typeID,
                        e.isBlueprintCopy);
    }

    app::AppState &m_state;
};

AssetsView::AssetsView(app::AppState &state, bool useCompactFilters, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_useCompactFilters(useCompactFilters)
    , m_model(makeFreedOnScreenWorker<AssetBrowserModel>())
    , m_refresh(new RefreshControl(
          state, QStringLiteral("assets"), [](const app::AppState &state, qint64 id) { return state.isLoadingAssets.flag(id); },
          [](app::AppState &state, records::EVECharacter character) { return state.loadAssets(std::move(character)); },
          this))
    , m_search(new SearchRow(QStringLiteral("Search items\u2026"), this))
    , m_filterDivider(separatorLine(Qt::Horizontal, this))
    , m_filterBar(new QWidget(this))
    , m_filters(new FilterStrip(useCompactFilters, m_filterBar))
    , m_regionFilter(m_filters->addFilter(QStringLiteral("map")))
    , m_sortFilter(m_filters->addFilter(records::symbol(records::AssetStationSortMode{})))
    , m_stationFilter(m_filters->addFilter(QStringLiteral("building.2")))
    , m_containerFilter(m_filters->addFilter(QStringLiteral("shippingbox")))
    , m_summary(m_filters->finish(style::TextStyle::Caption, true))
    , m_valueDot(m_filters->insertTrailingText(style::TextStyle::Caption, style::Level::Tertiary))
    , m_totalValue(m_filters->insertTrailingText(style::TextStyle::Caption, style::Level::Secondary))
    , m_content(new QStackedWidget(this))
    , m_list(new QListView(this))
    , m_rows(new AssetRowsModel(state, this))
    , m_searchDelay(new QTimer(this))
    , m_rebuild(this, [this] { rebuildAndPrefetchIcons(); })
    , m_regroup(this,
                [this] {
                    // Asked for before the view was hidden: derived when it is next shown.
                    if (isVisible())
                        regroup();
                    else
                        m_stale = true;
                })
    , m_copy(std::make_unique<SlicedCopy<records::EVEAsset>>(this))
{
    setObjectName(QStringLiteral("assetsView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    layout->addLayout(toolbarRow(m_refresh));

    QWidget *header = secondaryBand(this);
    auto *headerLayout = static_cast<QVBoxLayout *>(header->layout());
    m_search->setParent(header);
    headerLayout->addWidget(m_search);
    headerLayout->addWidget(m_filterDivider);
    auto *barLayout = new QHBoxLayout(m_filterBar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->addWidget(m_filters);
    if (m_summary) {
        m_summary->setObjectName(QStringLiteral("assetCount"));
        m_totalValue->setObjectName(QStringLiteral("assetValue"));
        m_valueDot->setText(QStringLiteral("\u00B7"));
    }
    m_filterBar->setParent(header);
    headerLayout->addWidget(m_filterBar);
    layout->addWidget(header);
    layout->addWidget(separatorLine(Qt::Horizontal, this));

    m_content->addWidget(loadingPage(QStringLiteral("Loading assets\u2026"), m_content));
    m_content->addWidget(new EmptyStatePanel(QStringLiteral("shippingbox"), QStringLiteral("No Assets"),
                                             QStringLiteral("This character has no assets to display."), m_content));
    m_list->setModel(m_rows);
    m_list->setItemDelegate(new PaintedRowDelegate([this](const QModelIndex &i) { return m_rows->paintedRow(i); }, m_list));
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setFrameShape(QFrame::NoFrame);
    m_content->addWidget(m_list);
    layout->addWidget(m_content, 1);
    connect(m_list, &QListView::clicked, this, &AssetsView::rowClicked);

    m_searchDelay->setSingleShot(true);
    m_searchDelay->setInterval(SearchDelayMs);
    connect(m_searchDelay, &QTimer::timeout, this, [this] { applyChoices([this] { m_model->performSearch(sources()); }); });
    connect(m_search, &SearchRow::textChanged, this, &AssetsView::searchEdited);

    // Every replacement of the shown character's list re-derives, not only a change of
    // its length: a refresh that moves items or renames them must show (setCharacter).
    m_pricesListener = common::ChangeListener(state.assetMarketPrices, [this] {
        // A build under way priced its rows before this change.
        ++m_inputChanges;
        if (!isVisible())
            m_stale = true;
        else if (isLongList())
            m_rebuild.request();
        else
            m_regroup.request();
    });
    m_pageObserver = std::make_unique<common::Observer>([this] { renderPage(); });
    // Pictures arrive later; a change of the cache's pictures repaints the rows.
    m_iconObserver = std::make_unique<common::Observer>([this] {
        (void)m_state.typeIconCache().memory();
        (void)m_state.typeIconCache().negative();
        m_list->viewport()->update();
    });
    renderFilterBar();
}

AssetsView::~AssetsView() = default;

AssetSources AssetsView::sources() const
{
    return {&m_state.assets.of(m_character.id), &m_state.assetMarketPrices.get(),
            &m_state.sde().tables().typeInfo()};
}

void AssetsView::setCharacter(const records::EVECharacter &character)
{
    const bool other = character.id != m_character.id;
    m_character = character;
    m_refresh->setCharacter(character);
    if (other) {
        m_assetsListener = common::ChangeListener([this] { (void)m_state.assets.of(m_character.id); }, [this] {
            if (isVisible())
                m_rebuild.request();
            else
                m_stale = true;
        });
        // Never the last character's rows, and a build for that character lands nowhere.
        ++m_build;
        m_copy->cancel();
        m_building = false;
        m_parked.reset();
        m_rows->clear();
        m_model = makeFreedOnScreenWorker<AssetBrowserModel>();
        m_search->field()->clear();
        if (isVisible()) {
            rebuildAndPrefetchIcons();
            runUnobserved(this, [this] { return loadOnAppear(); });
        } else {
            // Hidden, the view only lets go of the last character's rows.
            m_stale = true;
            renderFilterBar();
            renderList();
        }
    }
    m_pageObserver->renderNow();
}

void AssetsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_character.id == 0)
        return;
    // What changed while the view was hidden is derived once, now; a build that ended
    // meanwhile is put in place unless something changed since.
    if (m_stale)
        rebuildAndPrefetchIcons();
    else if (m_parked)
        land(std::exchange(m_parked, nullptr), m_parkedChanges);
    runUnobserved(this, [this] { return loadOnAppear(); });
}

void AssetsView::hideEvent(QHideEvent *event)
{
    // A copy under way stops, and the next showing starts it again; a build already on
    // a worker ends there and its result waits for that showing.
    if (m_copy->isCopying()) {
        m_copy->cancel();
        m_building = false;
        m_stale = true;
    }
    QWidget::hideEvent(event);
}

QCoro::Task<> AssetsView::loadOnAppear()
{
    QPointer<AssetsView> self(this);
    app::AppState &state = m_state;
    const records::EVECharacter character = m_character;
    if (state.assets.of(character.id).empty()) {
        auto loading = state.loadAssets(character);
        co_await std::move(loading);
        if (!self)
            co_return;
    }
    if (state.assetMarketPrices.get().isEmpty()) {
        auto prices = state.loadMarketPrices();
        co_await std::move(prices);
        if (!self)
            co_return;
    }
    // What the loads changed is derived once; nothing changed, nothing is.
    if (m_character.id == character.id && m_stale)
        rebuildAndPrefetchIcons();
}

void AssetsView::rebuildAndPrefetchIcons()
{
    // Asked for before the view was hidden: done when it is next shown.
    if (!isVisible()) {
        m_stale = true;
        return;
    }
    m_stale = false;
    m_parked.reset();
    const qint64 owner = m_character.id;
    const std::size_t count = m_state.assets.of(owner).size();
    const quint64 build = ++m_build;
    if (count < WorkerBuildRecords) {
        m_copy->cancel();
        m_building = false;
        ++m_rebuilds;
        const AssetSources data = sources();
        changeModel([&] { m_model->rebuildAll(data); });
        assetsview::prefetch(m_state, assetsview::iconTypes(*data.assets));
        renderFilterBar();
        return;
    }
    // A long list is copied a slice at a time and derived on a worker; the rows shown
    // stay until the new ones are put in their place. A change to the list while it is
    // copied drops the copy, and the change asks for another rebuild.
    m_building = true;
    m_copy->start([this, owner]() -> const std::vector<records::EVEAsset> & { return m_state.assets.of(owner); },
                  [this, build](std::vector<records::EVEAsset> assets) { buildOnWorker(build, std::move(assets)); });
}

void AssetsView::buildOnWorker(quint64 build, std::vector<records::EVEAsset> assets)
{
    const quint64 changes = m_inputChanges;
    assetsview::BuildInput input{m_model->withSameChoices(),
                                 std::move(assets),
                                 m_state.assetMarketPrices.get(),
                                 m_state.sde().tables().typeInfo(),
                                 m_character.id};
    // The watcher goes with the view, so a build that ends after it reaches nothing.
    auto *watcher = new QFutureWatcher<std::shared_ptr<assetsview::Built>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, build, changes] {
        watcher->deleteLater();
        if (build != m_build)
            return;
        m_building = false;
        if (!isVisible()) {
            m_parked = watcher->result();
            m_parkedChanges = changes;
            return;
        }
        land(watcher->result(), changes);
    });
    watcher->setFuture(QtConcurrent::run(&screenWorkers(), [input = std::move(input)] { return assetsview::build(input); }));
}

void AssetsView::land(std::shared_ptr<assetsview::Built> built, quint64 changes)
{
    // A choice or the prices changed while it was built: built again from what holds now.
    if (changes != m_inputChanges)
        rebuildAndPrefetchIcons();
    else
        install(std::move(*built));
}

void AssetsView::install(assetsview::Built built)
{
    ++m_rebuilds;
    m_model = std::move(built.model);
    keepingTopRow(m_list, [&] { m_rows->show(std::move(built.rows)); });
    assetsview::prefetch(m_state, built.icons);
    renderFilterBar();
}

void AssetsView::regroup()
{
    applyChoices([this] { m_model->regroup(sources()); });
    renderFilterBar();
}

bool AssetsView::isLongList() const
{
    // What the size check reads is not for whatever renders now.
    const common::ObservationScope unobserved;
    return m_state.assets.of(m_character.id).size() >= WorkerBuildRecords;
}

void AssetsView::applyChoices(const std::function<void()> &change)
{
    ++m_inputChanges;
    if (isLongList())
        rebuildAndPrefetchIcons();
    else
        changeModel(change);
}

void AssetsView::chooseRegion(std::optional<QString> region)
{
    m_model->regionFilter = std::move(region);
    m_model->stationFilter.reset();
    regroup();
}

void AssetsView::chooseStation(std::optional<QString> station)
{
    m_model->stationFilter = std::move(station);
    regroup();
}

void AssetsView::chooseSortMode(records::AssetStationSortMode mode)
{
    m_model->sortMode = mode;
    regroup();
}

void AssetsView::chooseContainer(qint64 containerID)
{
    m_model->containerFilter = containerID;
    regroup();
}

void AssetsView::toggleExpanded(qint64 itemID)
{
    ++m_inputChanges;
    changeModel([this, itemID] { m_model->toggleExpanded(itemID); });
}

void AssetsView::searchEdited(const QString &text)
{
    ++m_inputChanges;
    m_model->search = text;
    m_searchDelay->stop();
    m_filterDivider->setVisible(text.isEmpty());
    m_filterBar->setVisible(text.isEmpty());
    if (text.isEmpty()) {
        applyChoices([this] { m_model->performSearch(sources()); });
        return;
    }
    m_searchDelay->start();
}

void AssetsView::rowClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const AssetRowsModel::Entry &e = m_rows->entry(index.row());
    if (e.kind == AssetRowsModel::Kind::Tree && e.opens)
        toggleExpanded(e.itemID);
}

void AssetsView::renderPage()
{
    const qint64 id = m_character.id;
    const bool loading = m_state.isLoadingAssets.flag(id);
    const bool empty = m_state.assets.of(id).empty();
    m_content->setCurrentIndex(empty ? (loading ? LoadingPage : EmptyPage) : ListPage);
}

void AssetsView::renderList()
{
    changeModel([] {});
}

// The row at the top is read before the model changes; the rows, which hold nothing of
// the model, are made anew from it right after and put in place of those shown.
void AssetsView::changeModel(const std::function<void()> &change)
{
    keepingTopRow(m_list, [&] {
        change();
        m_rows->fill(*m_model, m_state.assetMarketPrices.get(), m_character.id);
    });
}

void AssetsView::renderFilterBar()
{
    const AssetBrowserModel &model = *m_model;

    // Each menu starts with its "All" entry; a value is the position in the menu.
    using Choose = std::function<void(std::optional<QString>)>;
    const auto narrowing = [](QToolButton *control, const std::optional<QString> &chosen, const QString &allTitle,
                              const std::vector<QString> &options, const Choose &choose) {
        QStringList titles{allTitle};
        QStringList values{QStringLiteral("0")};
        for (const QString &option : options) {
            values.append(QString::number(titles.size()));
            titles.append(option);
        }
        setFilterChoices(control, chosen.value_or(allTitle), chosen.has_value(), titles, values,
                         [titles, choose](const QString &value) {
                             const int at = value.toInt();
                             choose(at == 0 ? std::nullopt : std::optional(titles.value(at)));
                         });
    };
    narrowing(m_regionFilter, model.regionFilter, QStringLiteral("All Regions"), model.availableRegions(),
              [this](std::optional<QString> region) { chooseRegion(std::move(region)); });

    setStationSortChoices(m_sortFilter, model.sortMode,
                          [this](records::AssetStationSortMode mode) { chooseSortMode(mode); });

    narrowing(m_stationFilter, model.stationFilter, QStringLiteral("All Stations"), model.availableStations(),
              [this](std::optional<QString> station) { chooseStation(std::move(station)); });

    QStringList containers;
    QList<qint64> containerIDs;
    for (const AssetContainerChoice &choice : model.availableContainers()) {
        containers.append(choice.label);
        containerIDs.append(choice.id);
    }
    setContainerChoices(m_containerFilter, model.containerFilterLabel(), model.containerFilter != 0, containers,
                        containerIDs, [this](qint64 id) { chooseContainer(id); });

    if (!m_summary)
        return;
    const AssetSources data = sources();
    const double total = data.assets->empty() ? 0 : AssetBrowserModel::summaryTotal(data);
    m_totalValue->setText(common::compactNumber(total));
    m_totalValue->setVisible(total > 0);
    m_valueDot->setVisible(total > 0);
    m_summary->setText(common::itemCountText(static_cast<qint64>(data.assets->size())));
    m_summary->setVisible(!data.assets->empty());
}

} // namespace views

#include "views/corporation/CorpAssetsView.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "common/NumberText.h"
#include "common/Observation.h"
#include "staticdata/SDEService.h"
#include "views/corporation/CorpListData.h"
#include "views/corporation/CorpRows.h"
#include "views/corporation/CorpSearchRow.h"
#include "views/kit/EmptyStatePanel.h"
#include "views/kit/FilterBar.h"
#include "views/kit/Icons.h"
#include "views/kit/PlainText.h"

namespace views {

namespace {

const QString All = QStringLiteral("All");
constexpr int PathRole = Qt::UserRole + 1;

QString assetTitle(const records::EVEAsset &asset)
{
    QString title = asset.customName ? *asset.customName + QStringLiteral(" (") + asset.typeName + QLatin1Char(')') : asset.typeName;
    if (asset.quantity > 1)
        title += QStringLiteral(" × ") + common::formatNumber(asset.quantity);
    return title;
}

} // namespace

CorpAssetsView::CorpAssetsView(app::AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_stack(new QStackedWidget(this))
    , m_placeholder(new EmptyStatePanel(QStringLiteral("shippingbox"), QStringLiteral("No Assets"), QString(), m_stack))
    , m_search(new CorpSearchRow(QStringLiteral("Search items…"), this))
    , m_filtersBlock(new QWidget(this))
    , m_bar(new QWidget(m_filtersBlock))
    , m_region(filterMenuButton(QStringLiteral("map"), m_bar))
    , m_sort(filterMenuButton(QStringLiteral("textformat.abc"), m_bar))
    , m_station(filterMenuButton(QStringLiteral("building.2"), m_bar))
    , m_division(filterMenuButton(QStringLiteral("tray.2"), m_bar))
    , m_container(filterMenuButton(QStringLiteral("shippingbox"), m_bar))
    , m_containerDivider(barDivider(m_bar))
    , m_summary(plainLabel(QString(), m_bar))
    , m_content(new QStackedWidget(this))
    , m_tree(new QTreeWidget(m_content))
    , m_results(new CorpRowList(m_content))
{
    auto *bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(12, 6, 12, 6);
    bar->setSpacing(12);
    bar->addWidget(m_region);
    bar->addWidget(barDivider(m_bar));
    bar->addWidget(m_sort);
    bar->addWidget(barDivider(m_bar));
    bar->addWidget(m_station);
    bar->addWidget(barDivider(m_bar));
    bar->addWidget(m_division);
    bar->addWidget(m_containerDivider);
    bar->addWidget(m_container);
    bar->addStretch();
    bar->addWidget(m_summary);
    m_summary->setEnabled(false);
    auto *filters = new QVBoxLayout(m_filtersBlock);
    filters->setContentsMargins(0, 0, 0, 0);
    filters->setSpacing(0);
    filters->addWidget(lineDivider(m_filtersBlock));
    filters->addWidget(m_bar);

    m_tree->setHeaderHidden(true);
    m_tree->setFrameShape(QFrame::NoFrame);
    m_tree->setTextElideMode(Qt::ElideRight);
    m_content->addWidget(m_tree);
    m_content->addWidget(m_results);

    // The header (search and filters) shows with or without assets.
    auto *body = new QWidget(m_stack);
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->addWidget(m_content);
    m_stack->addWidget(m_placeholder);
    m_stack->addWidget(body);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_search);
    layout->addWidget(m_filtersBlock);
    layout->addWidget(lineDivider(this));
    layout->addWidget(m_stack, 1);

    connect(m_search, &CorpSearchRow::textChanged, this, [this] { rerender(); });
    const auto remember = [this](QTreeWidgetItem *item, bool expanded) {
        const QString path = item->data(0, PathRole).toString();
        if (expanded)
            m_expanded.insert(path);
        else
            m_expanded.remove(path);
    };
    connect(m_tree, &QTreeWidget::itemExpanded, this, [remember](QTreeWidgetItem *item) { remember(item, true); });
    connect(m_tree, &QTreeWidget::itemCollapsed, this, [remember](QTreeWidgetItem *item) { remember(item, false); });
    m_observer = std::make_unique<common::Observer>([this] { render(); });
}

CorpAssetsView::~CorpAssetsView() = default;

void CorpAssetsView::setCorporation(const records::EVECorporation &corporation)
{
    const bool changed = !m_corporation || m_corporation->id != corporation.id;
    m_corporation = corporation;
    if (changed) {
        auto loading = [](app::AppState *state, records::EVECorporation corp) -> QCoro::Task<> {
            auto assets = state->loadCorpAssets(corp);
            co_await std::move(assets);
            if (state->assetMarketPrices.get().isEmpty()) {
                auto prices = state->loadMarketPrices();
                co_await std::move(prices);
            }
        };
        QCoro::connect(loading(&m_state, corporation), this, [] {});
    }
    rerender();
}

bool CorpAssetsView::showsPlaceholder() const
{
    return m_stack->currentIndex() == 0;
}

bool CorpAssetsView::showsTree() const
{
    return !showsPlaceholder() && m_content->currentWidget() == m_tree;
}

bool CorpAssetsView::filtersVisible() const
{
    return m_filtersBlock->isVisibleTo(this);
}

QString CorpAssetsView::summaryText() const
{
    return m_summary->text();
}

void CorpAssetsView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    setAdaptiveFilterLabels(m_bar, iconOnlyFilterBar(m_bar->width()));
}

void CorpAssetsView::rerender()
{
    m_observer->renderNow();
}

void CorpAssetsView::addNodes(QTreeWidgetItem *parent, const std::vector<CorpAssetNode> &nodes)
{
    for (const CorpAssetNode &node : nodes) {
        auto *item = new QTreeWidgetItem(parent, {assetTitle(node.asset)});
        item->setToolTip(0, plainToolTip(assetTitle(node.asset)));
        // Identity by place: an item shown twice expands on its own.
        const QString path = parent->data(0, PathRole).toString() + QLatin1Char('/') + QString::number(node.asset.id);
        item->setData(0, PathRole, path);
        addNodes(item, node.children);
        if (!node.children.empty() && m_expanded.contains(path))
            item->setExpanded(true);
    }
}

void CorpAssetsView::render()
{
    const QString search = m_search->text();
    m_filtersBlock->setVisible(search.isEmpty());
    std::vector<records::EVEAsset> assets;
    if (m_corporation)
        assets = m_state.corpAssets.get().value(m_corporation->id);
    if (assets.empty()) {
        m_stack->setCurrentIndex(0);
        m_bar->setEnabled(false);
        return;
    }
    m_bar->setEnabled(true);
    m_stack->setCurrentIndex(1);
    TypeGroups groups;
    const auto &typeInfo = m_state.sde().tables().typeInfo();
    for (const records::EVEAsset &asset : assets)
        if (const auto type = typeInfo.constFind(asset.typeID); type != typeInfo.cend())
            groups.insert(asset.typeID, type->group);
    const CorpAssetViewData data(assets, m_state.corpHangarDivisionNames.get().value(m_corporation->id),
                                 m_state.assetMarketPrices.get(), std::move(groups));

    const auto choose = [this](QString CorpAssetFilters::*field) {
        return [this, field](const QString &value) {
            filters.*field = value;
            rerender();
        };
    };
    const QStringList regions = data.regionOptions();
    QStringList regionTitles = regions;
    regionTitles[0] = QStringLiteral("All Regions");
    setFilterMenu(m_region, filters.region == All ? QStringLiteral("All Regions") : filters.region, regionTitles, regions,
                  [this](const QString &value) {
                      filters.region = value;
                      filters.station = All;
                      rerender();
                  });
    const bool byValue = filters.sort == CorpAssetSort::ByValue;
    setFilterMenu(m_sort, byValue ? QStringLiteral("Sort: Most Value") : QStringLiteral("Sort: Alphabetical"),
                  {QStringLiteral("Sort: Alphabetical"), QStringLiteral("Sort: Most Value")}, {QStringLiteral("a"), QStringLiteral("v")},
                  [this](const QString &value) {
                      filters.sort = value == QLatin1String("v") ? CorpAssetSort::ByValue : CorpAssetSort::Alphabetical;
                      rerender();
                  });
    m_sort->setIcon(icons::icon(byValue ? QStringLiteral("dollarsign.circle") : QStringLiteral("textformat.abc")));
    const QStringList stations = data.stationOptions(filters.region);
    QStringList stationTitles = stations;
    stationTitles[0] = QStringLiteral("All Stations");
    setFilterMenu(m_station, filters.station == All ? QStringLiteral("All Stations") : filters.station, stationTitles, stations,
                  choose(&CorpAssetFilters::station));
    const QStringList divisions = data.divisionOptions();
    QStringList divisionTitles = divisions;
    divisionTitles[0] = QStringLiteral("All Divisions");
    setFilterMenu(m_division, filters.division == All ? QStringLiteral("All Divisions") : filters.division, divisionTitles,
                  divisions, choose(&CorpAssetFilters::division));
    const std::vector<CorpContainerOption> containers = data.containerOptions();
    QStringList containerTitles{QStringLiteral("All Containers")};
    QStringList containerValues{QStringLiteral("0")};
    for (const CorpContainerOption &option : containers) {
        containerTitles.append(option.label);
        containerValues.append(QString::number(option.id));
    }
    setFilterMenu(m_container, data.containerFilterLabel(filters.container), containerTitles, containerValues,
                  [this](const QString &value) {
                      filters.container = value.toLongLong();
                      rerender();
                  },
                  true);
    m_container->setVisible(!containers.empty());
    m_containerDivider->setVisible(!containers.empty());
    const double total = data.totalValue();
    const QString count = common::formatNumber(static_cast<qint64>(assets.size())) + QStringLiteral(" items");
    m_summary->setText(total > 0 ? common::compactNumber(total) + QStringLiteral(" · ") + count : count);
    setAdaptiveFilterLabels(m_bar, iconOnlyFilterBar(m_bar->width()));

    if (!search.isEmpty()) {
        std::vector<CorpRow> rows;
        for (const records::EVEAsset &asset : data.searchResults(search))
            rows.push_back({assetTitle(asset), asset.locationName, QString(), false});
        m_results->setRows(rows);
        m_content->setCurrentWidget(m_results);
        return;
    }
    m_tree->clear();
    for (const CorpLocationGroup &group : data.locationGroups(filters)) {
        QString heading = group.location;
        if (group.total > 0)
            heading += QStringLiteral("    ") + common::compactNumber(group.total);
        auto *section = new QTreeWidgetItem(m_tree, {heading});
        section->setFlags(Qt::ItemIsEnabled);
        section->setData(0, PathRole, QStringLiteral("location:") + group.location);
        QFont bold = section->font(0);
        bold.setBold(true);
        section->setFont(0, bold);
        for (const CorpHangarGroup &hangar : group.hangars) {
            QTreeWidgetItem *holder = section;
            if (!hangar.hangar.isEmpty()) {
                holder = new QTreeWidgetItem(section, {hangar.hangar});
                holder->setData(0, PathRole, section->data(0, PathRole).toString() + QStringLiteral("|") + hangar.hangar);
                QFont small = holder->font(0);
                small.setBold(true);
                holder->setFont(0, small);
                holder->setExpanded(true);
            }
            addNodes(holder, hangar.nodes);
        }
        section->setExpanded(true);
    }
    m_content->setCurrentWidget(m_tree);
}

} // namespace views

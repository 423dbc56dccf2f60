#include "views/corporation/CorpAssetsView.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "common/NumberText.h"
#include "common/Observation.h"
#include "staticdata/SDEService.h"
#include "views/assets/AssetRows.h"
#include "views/corporation/CorpListData.h"
#include "views/corporation/CorpSearchRow.h"
#include "views/kit/EmptyStatePanel.h"
#include "views/kit/FilterBar.h"
#include "views/kit/FilterControls.h"
#include "views/kit/ListParts.h"
#include "views/kit/PaintedRow.h"
#include "views/kit/ScreenParts.h"

namespace views {

namespace {

const QString All = QStringLiteral("All");

// A location's section heading: its name, and its total at the right when it has one.
PaintedRow locationRow(const CorpLocationGroup &group)
{
    PaintedRow row;
    row.verticalPadding = 6;
    row.lines = {RowLine{{{group.location, Tone::Secondary}}, style::TextStyle::Caption}};
    if (group.total > 0)
        row.trailing = {RowLine{{{common::compactNumber(group.total), Tone::Tertiary}}, style::TextStyle::Caption2}};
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
    , m_list(paintedRowList(QStringLiteral("corpAssets"), this))
{
    auto *filters = new QVBoxLayout(m_filtersBlock);
    filters->setContentsMargins(0, 0, 0, 0);
    filters->setSpacing(0);
    filters->addWidget(separatorLine(Qt::Horizontal, m_filtersBlock));
    filters->addWidget(m_bar);

    // The header (search and filters) shows with or without assets.
    QWidget *header = tintedHeader(this);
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

    connect(m_search, &CorpSearchRow::textChanged, this, [this] { rerender(); });
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) { toggleRow(index.row()); });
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
    if (row < 0 || static_cast<std::size_t>(row) >= m_rowHolders.size())
        return;
    const qint64 holder = m_rowHolders[static_cast<std::size_t>(row)];
    if (holder == 0)
        return;
    if (!m_expanded.remove(holder))
        m_expanded.insert(holder);
    rerender();
}

void CorpAssetsView::rerender()
{
    m_observer->renderNow();
}

void CorpAssetsView::render()
{
    const QString search = m_search->field()->text();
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
    const QHash<qint64, double> prices = m_state.assetMarketPrices.get();
    const CorpAssetViewData data(assets, m_state.corpHangarDivisionNames.get().value(m_corporation->id), prices,
                                 std::move(groups));

    const auto choose = [this](QString CorpAssetFilters::*field) {
        return [this, field](const QString &value) {
            filters.*field = value;
            rerender();
        };
    };
    const auto title = [](const QString &value, const QString &allTitle) { return value == All ? allTitle : value; };
    const QStringList regions = data.regionOptions();
    setFilterChoices(m_region, title(filters.region, QStringLiteral("All Regions")), filters.region != All,
                     withAllTitle(regions, QStringLiteral("All Regions")), regions, [this](const QString &value) {
                         filters.region = value;
                         filters.station = All;
                         rerender();
                     });
    const bool byValue = filters.sort == CorpAssetSort::ByValue;
    // The sort is a choice, not a narrowing: its chip is never highlighted.
    setFilterChoices(m_sort, byValue ? QStringLiteral("Sort: Most Value") : QStringLiteral("Sort: Alphabetical"), false,
                     {QStringLiteral("Sort: Alphabetical"), QStringLiteral("Sort: Most Value")},
                     {QStringLiteral("a"), QStringLiteral("v")}, [this](const QString &value) {
                         filters.sort = value == QLatin1String("v") ? CorpAssetSort::ByValue : CorpAssetSort::Alphabetical;
                         rerender();
                     });
    const QString sortSymbol = byValue ? QStringLiteral("dollarsign.circle") : QStringLiteral("textformat.abc");
    setFilterSymbol(m_sort, sortSymbol);
    const QStringList stations = data.stationOptions(filters.region);
    setFilterChoices(m_station, title(filters.station, QStringLiteral("All Stations")), filters.station != All,
                     withAllTitle(stations, QStringLiteral("All Stations")), stations, choose(&CorpAssetFilters::station));
    const QStringList divisions = data.divisionOptions();
    setFilterChoices(m_division, title(filters.division, QStringLiteral("All Divisions")), filters.division != All,
                     withAllTitle(divisions, QStringLiteral("All Divisions")), divisions,
                     choose(&CorpAssetFilters::division));
    const std::vector<CorpContainerOption> containers = data.containerOptions();
    QStringList containerTitles{QStringLiteral("All Containers")};
    QStringList containerValues{QStringLiteral("0")};
    for (const CorpContainerOption &option : containers) {
        containerTitles.append(option.label);
        containerValues.append(QString::number(option.id));
    }
    setFilterChoices(m_container, data.containerFilterLabel(filters.container), filters.container != 0, containerTitles,
                     containerValues,
                     [this](const QString &value) {
                         filters.container = value.toLongLong();
                         rerender();
                     },
                     true);
    m_container->setVisible(!containers.empty());
    if (m_containerDivider)
        m_containerDivider->setVisible(!containers.empty());
    if (m_summary) {
        const double total = data.totalValue();
        const QString count = common::formatNumber(static_cast<qint64>(assets.size())) + QStringLiteral(" items");
        m_summary->setText(total > 0 ? common::compactNumber(total) + QStringLiteral(" · ") + count : count);
    }

    std::vector<PaintedRow> rows;
    m_rowHolders.clear();
    if (!search.isEmpty()) {
        for (const records::EVEAsset &asset : data.searchResults(search)) {
            rows.push_back(assetTreeRow(asset, std::nullopt, 0, std::nullopt, prices));
            m_rowHolders.push_back(0);
        }
        m_showsTree = false;
    } else {
        for (const CorpLocationGroup &group : data.locationGroups(filters)) {
            rows.push_back(locationRow(group));
            m_rowHolders.push_back(0);
            for (const CorpHangarGroup &hangar : group.hangars) {
                if (!hangar.hangar.isEmpty()) {
                    rows.push_back(hangarRow(hangar.hangar));
                    m_rowHolders.push_back(0);
                }
                for (const CorpFlatRow &line : flattenCorpAssetTree(hangar.nodes, 0, m_expanded)) {
                    const CorpAssetNode &node = *line.node;
                    const bool holds = !node.children.empty();
                    rows.push_back(assetTreeRow(node.asset, holds ? std::optional(node.children.size()) : std::nullopt,
                                                line.depth,
                                                holds ? std::optional(m_expanded.contains(node.asset.id)) : std::nullopt,
                                                prices));
                    m_rowHolders.push_back(holds ? node.asset.id : 0);
                }
            }
        }
        m_showsTree = true;
    }
    paintedRows(m_list)->setRows(std::move(rows));
}

} // namespace views

#include "views/planets/PlanetaryIndustryView.h"

#include <QMenu>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "records/PlanetaryRules.h"
#include "views/kit/CardView.h"
#include "views/kit/ImageLoader.h"
#include "views/kit/PlainText.h"
#include "views/planets/ColonyList.h"
#include "views/planets/PlanetaryColonyDetailView.h"
#include "views/planets/PlanetaryColonyRow.h"

namespace views {

namespace {

CharacterListScreen::Config planetsConfig()
{
    CharacterListScreen::Config config;
    config.loadingText = QStringLiteral("Loading planetary colonies…");
    config.emptySymbol = QStringLiteral("globe");
    config.emptyTitle = QStringLiteral("No Planetary Colonies");
    config.emptyDescription = QStringLiteral("This character has no planetary colonies set up.");
    config.loader = [](app::AppState &state, records::EVECharacter character) {
        return state.loadPlanets(std::move(character));
    };
    config.loading = [](const app::AppState &state, qint64 id) { return state.isLoadingPlanets.flag(id); };
    config.hasClock = true;
    return config;
}

} // namespace

PlanetaryIndustryView::PlanetaryIndustryView(app::AppState &state, bool compactFilters, QWidget *parent)
    : CharacterListScreen(state, planetsConfig(), parent)
    , m_header(new FilterHeader(QStringLiteral("Search colonies…"), QStringLiteral("globe"), compactFilters))
{
    setObjectName(QStringLiteral("planetaryView"));
    QWidget *content = filteredListContent(m_header, QStringLiteral("No colonies match the current filter"));
    setContent(content);
}

PlanetaryIndustryView::~PlanetaryIndustryView() = default;

void PlanetaryIndustryView::setTypeFilter(const QString &type)
{
    m_typeFilter = type;
    rerender();
}

void PlanetaryIndustryView::openColony(qint64 colonyID)
{
    m_detailColonyID = colonyID;
    renderSheet();
}

const std::vector<records::EVEPlanetaryColony> &PlanetaryIndustryView::colonies() const
{
    return state().planets.of(character().id);
}

bool PlanetaryIndustryView::holdsData() const
{
    return !colonies().empty();
}

void PlanetaryIndustryView::renderContent()
{
    const auto &all = colonies();
    const auto types = planetTypes(all);
    m_header->setFilter(typeFilterTitle(m_typeFilter), !m_typeFilter.isEmpty());
    std::vector<FilterOption> items;
    for (const QString &type : types)
        items.push_back({records::planetTypeText(type), [this, type] { setTypeFilter(type); }});
    fillFilterMenu(m_header->filterMenu(), QStringLiteral("All Planet Types"), [this] { setTypeFilter(QString()); },
                   items);

    const auto shown = filterColonies(all, m_header->search(), m_typeFilter);
    m_header->setCounts(countsText(static_cast<qint64>(shown.size()), static_cast<qint64>(all.size())));
    std::vector<QString> keys;
    keys.reserve(shown.size());
    for (const auto &colony : shown)
        keys.push_back(QString::number(colony.id));
    const auto &placed = placeRows(
        keys,
        [&](std::size_t i) {
            auto *row = new PlanetaryColonyRow(ImageLoader::of(state()), shown[i], now(), std::nullopt);
            connect(row, &PlanetaryColonyRow::clicked, this, &PlanetaryIndustryView::openColony);
            return row;
        },
        [&](QWidget *row, std::size_t i) {
            return sameColonyShown(static_cast<PlanetaryColonyRow *>(row)->colony(), shown[i]);
        });
    m_rows.clear();
    for (QWidget *row : placed) {
        m_rows.push_back(static_cast<PlanetaryColonyRow *>(row));
        m_rows.back()->setNow(now());
    }
}

void PlanetaryIndustryView::tick()
{
    for (PlanetaryColonyRow *row : m_rows)
        row->setNow(now());
    if (m_sheet)
        m_sheet->setNow(now());
}

void PlanetaryIndustryView::renderSheet()
{
    const std::optional<records::EVEPlanetaryColony> colony =
        m_detailColonyID ? findColony(colonies(), *m_detailColonyID) : std::nullopt;
    if (!colony) {
        m_detailColonyID.reset();
        if (m_sheet)
            m_sheet->close();
        return;
    }
    if (m_sheet) {
        m_sheet->setColony(*colony);
        return;
    }
    m_sheet = new PlanetaryColonyDetailView(state(), *colony, character().id, now(), this);
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_sheet, &QDialog::finished, this, [this] { m_detailColonyID.reset(); });
    m_sheet->open();
}

} // namespace views

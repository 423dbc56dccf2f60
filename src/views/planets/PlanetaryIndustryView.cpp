/*
 * Fills a CharacterListScreen with the current character's planetary colonies and manages one
 * colony sheet. planetsConfig gives the base screen its loader, loading flag, empty-state texts
 * and clock. renderContent rebuilds the type menu, filters the stored colonies and passes items
 * and keys to the rows model; tick forwards now() to the model and to any open sheet. A row click
 * stores a colony ID, and renderSheet opens, updates or closes the sheet; the base screen also
 * reaches renderSheet through renderAlways.
 */
#include "views/planets/PlanetaryIndustryView.h"

#include <QListView>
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

namespace views {

namespace {

CharacterListScreen::Config planetsConfig()
{
    CharacterListScreen::Config config;
    config.loadingText = QStringLiteral("Loading planetary colonies…");
    config.emptySymbol = QStringLiteral("globe");
    config.emptyTitle = QStringLiteral("No Planetary Colonies");
    config.emptyDescription = QStringLiteral("This character has no planetary colonies set up.");
    // The loader takes the character by value and moves it into loadPlanets.
    config.loader = [](app::AppState &state, records::EVECharacter character) {
        return state.loadPlanets(std::move(character));
    };
    config.loading = [](const app::AppState &state, qint64 id) { return state.isLoadingPlanets.flag(id); };
    // hasClock is set for this screen; tick below forwards the time to the rows and the sheet.
    config.hasClock = true;
    return config;
}

} // namespace

PlanetaryIndustryView::PlanetaryIndustryView(app::AppState &state, bool compactFilters, QWidget *parent)
    : CharacterListScreen(state, planetsConfig(), parent)
    , m_header(new FilterHeader(QStringLiteral("Search colonies…"), QStringLiteral("globe"), compactFilters))
    , m_list(planetaryColonyList(ImageLoader::of(state), now(), QStringLiteral("rows"), nullptr))
    , m_rows(colonyRows(m_list))
{
    setObjectName(QStringLiteral("planetaryView"));
    // The click maps the row back to its item through m_rows, the model the list shows, so
    // index.row() picks the clicked colony.
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            openColony(m_rows->item(index.row()).colony.id);
    });
    QWidget *content = filteredListContent(m_header, QStringLiteral("No colonies match the current filter"), m_list);
    setContent(content);
}

PlanetaryIndustryView::~PlanetaryIndustryView() = default;

// Any type triggers a full rerender; an empty string means all types.
void PlanetaryIndustryView::setTypeFilter(const QString &type)
{
    m_typeFilter = type;
    rerender();
}

void PlanetaryIndustryView::openColony(qint64 colonyID)
{
    // The ID is stored before renderSheet runs, so later renders keep the sheet tied to this
    // colony.
    m_detailColonyID = colonyID;
    renderSheet();
}

const std::vector<records::EVEPlanetaryColony> &PlanetaryIndustryView::colonies() const
{
    // The colonies stored for the current character; holdsData reports no data when this is empty.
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
    // Sets the filter button's title and active flag; an empty m_typeFilter means all types and
    // shows as inactive.
    m_header->setFilter(typeFilterTitle(m_typeFilter), !m_typeFilter.isEmpty());
    std::vector<FilterOption> options;
    for (const QString &type : types)
        options.push_back({records::planetTypeText(type), [this, type] { setTypeFilter(type); }});
    fillFilterMenu(m_header->filterMenu(), QStringLiteral("All Planet Types"), [this] { setTypeFilter(QString()); },
                   options);

    // Search and type filter apply together, and the counts set the number shown against the
    // total.
    const auto shown = filterColonies(all, m_header->search(), m_typeFilter);
    m_header->setCounts(countsText(static_cast<qint64>(shown.size()), static_cast<qint64>(all.size())));
    // The time is set before the items, so the new rows are painted at the current time.
    m_rows->setNow(now());
    std::vector<ColonyItem> items;
    std::vector<RowKey> keys;
    items.reserve(shown.size());
    keys.reserve(shown.size());
    for (const auto &colony : shown) {
        // Keys are built from the character and colony IDs, so the same colony gets the same key
        // on every render.
        keys.push_back({0, character().id, colony.id});
        items.push_back({colony, std::nullopt});
    }
    m_rows->setItems(std::move(items), std::move(keys));
    showRows(!shown.empty());
}

void PlanetaryIndustryView::tick()
{
    m_rows->setNow(now());
    if (m_sheet)
        m_sheet->setNow(now());
}

// Three outcomes. If no ID is tracked or the colony is no longer stored, the ID is cleared and any
// open sheet closes. An open sheet gets the fresh record. Otherwise a new sheet is built and
// opened.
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
    // Deleted on close. Because m_sheet is a QPointer, it then reads null and the next open builds
    // a new sheet.
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    // finished is emitted on accept and on reject, so the ID clears however the sheet ends and
    // later renders do not reopen it.
    connect(m_sheet, &QDialog::finished, this, [this] { m_detailColonyID.reset(); });
    // open() shows the sheet window-modally and returns at once, unlike exec.
    m_sheet->open();
}

} // namespace views

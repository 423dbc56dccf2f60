/*
 * The planetary tab plugs into GlobalIndustryListFrame through a config of texts and three state
 * callbacks, and overrides owners, renderContent, resetSecondFilter and tick. Each render gathers
 * the colonies of the owners passing the owner filter, rebuilds the planet-type menu, filters the
 * rows and hands them to the colony row model. It then reconciles the detail sheet with the new
 * list. The sheet is followed through m_detailItemID and a QPointer, so it lasts across renders
 * while its colony stays shown and closes when the colony is filtered out.
 */
#include "views/global/GlobalPlanetaryTab.h"

#include <QListView>
#include <QMenu>

#include "app/AppState.h"
#include "records/PlanetaryRules.h"
#include "views/global/GlobalIndustryData.h"
#include "views/global/GlobalPlanetaryData.h"
#include "views/industry/ListWidgets.h"
#include "views/kit/ImageLoader.h"
#include "views/kit/ScreenParts.h"
#include "views/planets/ColonyList.h"
#include "views/planets/PlanetaryColonyDetailView.h"

namespace global {

namespace {

GlobalIndustryListFrame::Config planetaryConfig()
{
    GlobalIndustryListFrame::Config config;
    config.searchPlaceholder = QStringLiteral("Search colonies…");
    config.secondSymbol = QStringLiteral("globe");
    config.placeholderSymbol = QStringLiteral("globe");
    config.emptyTitle = QStringLiteral("No Planetary Colonies");
    // The loader fetches one character's planets; holds and loading tell the frame whether that
    // character's planets are in memory or being fetched.
    config.loader = [](app::AppState &state, records::EVECharacter character) {
        return state.loadPlanets(std::move(character));
    };
    config.holds = [](const app::AppState &state, qint64 id) { return state.planets.contains(id); };
    config.loading = [](const app::AppState &state, qint64 id) { return state.isLoadingPlanets.flag(id); };
    return config;
}

} // namespace

GlobalPlanetaryTab::GlobalPlanetaryTab(app::AppState &state, QWidget *parent)
    : GlobalIndustryListFrame(state, planetaryConfig(), parent)
{
    setObjectName(QStringLiteral("globalPlanetaryTab"));
    // The list starts with the current time; tick pushes later times to the rows.
    QListView *list = views::planetaryColonyList(views::ImageLoader::of(state), now(), QStringLiteral("rows"), this);
    m_rows = views::colonyRows(list);
    connect(list, &QListView::clicked, this, [this](const QModelIndex &index) {
        // The click's row is looked up in m_shown, which is in the same order as the rows set in
        // renderContent; a row past its end is ignored.
        if (index.isValid() && static_cast<std::size_t>(index.row()) < m_shown.size())
            openColony(m_shown[static_cast<std::size_t>(index.row())].id());
    });
    setList(list);
    rerender();
}

GlobalPlanetaryTab::~GlobalPlanetaryTab()
{
    // The sheet goes with the tab; its closing must not reach the half-destroyed tab.
    if (m_sheet)
        disconnect(m_sheet, nullptr, this, nullptr);
}

void GlobalPlanetaryTab::chooseType(const QString &type)
{
    m_typeFilter = type;
    // Rerendering rebuilds the rows, the menu title and the open sheet for the new type.
    rerender();
}

void GlobalPlanetaryTab::openColony(const QString &itemID)
{
    // Only the sheet follows: the rows show nothing of it.
    m_detailItemID = itemID;
    // An identifier that matches no shown colony leaves no sheet open, but it is kept.
    renderSheet(shownColony(m_shown, m_detailItemID));
}

std::vector<records::EVECharacter> GlobalPlanetaryTab::owners() const
{
    // Characters only, since corporations have no colonies.
    return state().characters.get();
}

GlobalIndustryListFrame::Shown GlobalPlanetaryTab::renderContent(const std::vector<records::EVECharacter> &owners)
{
    const auto planets = ownersShare(state().planets, owners);
    // Narrowed to one character, only its colonies are gathered; the count takes every one's.
    const std::vector<TaggedColony> all = gatherColonies(ownersPassing(owners, ownerFilter()), planets);
    // The total spans every owner, whatever the filters are.
    const qint64 total = countHeld(owners, planets);

    secondMenu()->setTitle(views::typeFilterTitle(m_typeFilter));
    std::vector<views::FilterOption> options;
    for (const QString &type : characterPlanetTypes(all, ownerFilter()))
        options.push_back({records::planetTypeText(type), afterMenu([this, type] { chooseType(type); })});
    views::fillFilterMenu(secondMenu()->menu(), QStringLiteral("All Planet Types"),
                          afterMenu([this] { chooseType(QString()); }), options);

    // Kept as a member because the click handler and openColony look rows up in it by position.
    m_shown = filterTaggedColonies(all, ownerFilter(), m_typeFilter, search());
    const std::vector<TaggedColony> &shown = m_shown;
    std::vector<views::ColonyItem> items;
    std::vector<views::RowKey> keys;
    items.reserve(shown.size());
    keys.reserve(shown.size());
    for (const TaggedColony &tagged : shown) {
        // The key pairs the character id with the colony id, like TaggedColony::id.
        keys.push_back({0, tagged.character.id, tagged.colony.id});
        items.push_back({tagged.colony, tagged.character});
    }
    m_rows->setItems(std::move(items), std::move(keys));
    // Runs on every render, so an open sheet either gets the colony's fresh data or closes.
    renderSheet(shownColony(shown, m_detailItemID));
    // Shown carries the shown count and the held total, for example 3 of 12.
    return {static_cast<qint64>(shown.size()), total};
}

void GlobalPlanetaryTab::renderSheet(const std::optional<TaggedColony> &colony)
{
    if (!colony) {
        // The id stays: the sheet comes back if its colony passes the filters again.
        if (m_sheet) {
            // Disconnecting finished first stops the handler from clearing m_detailItemID, so the
            // sheet can return later.
            disconnect(m_sheet, &QDialog::finished, this, nullptr);
            m_sheet->close();
        }
        return;
    }
    if (m_sheet) {
        // An open sheet is updated in place instead of being reopened.
        m_sheet->setColony(colony->colony);
        return;
    }
    m_sheet = new views::PlanetaryColonyDetailView(state(), colony->colony, colony->character.id, now(), this);
    // Deleted on close, which clears the QPointer and lets the next render make a new sheet.
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    // A close by the user clears the identifier, so later renders do not reopen the sheet.
    connect(m_sheet, &QDialog::finished, this, [this] { m_detailItemID.reset(); });
    m_sheet->open();
}

void GlobalPlanetaryTab::tick()
{
    // The rows and any open sheet get the same current time.
    m_rows->setNow(now());
    if (m_sheet)
        m_sheet->setNow(now());
}

} // namespace global

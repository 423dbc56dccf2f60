#include "views/global/GlobalPlanetaryTab.h"

#include <tuple>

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
#include "views/planets/PlanetaryColonyRow.h"

namespace global {

namespace {

GlobalIndustryListFrame::Config planetaryConfig()
{
    GlobalIndustryListFrame::Config config;
    config.searchPlaceholder = QStringLiteral("Search colonies…");
    config.secondSymbol = QStringLiteral("globe");
    config.placeholderSymbol = QStringLiteral("globe");
    config.emptyTitle = QStringLiteral("No Planetary Colonies");
    config.loader = [](app::AppState &state, records::EVECharacter character) {
        return state.loadPlanets(std::move(character));
    };
    config.holds = [](const app::AppState &state, qint64 id) { return state.planets.contains(id); };
    config.loading = [](const app::AppState &state, qint64 id) { return state.isLoadingPlanets.flag(id); };
    return config;
}

// What a colony's row shows: its character's badge and the colony's shown fields (the
// sheet takes the whole colony on each render).
bool sameColonyRow(const TaggedColony &a, const TaggedColony &b)
{
    return a.character.name == b.character.name && views::sameColonyShown(a.colony, b.colony);
}

} // namespace

GlobalPlanetaryTab::GlobalPlanetaryTab(app::AppState &state, QWidget *parent)
    : GlobalIndustryListFrame(state, planetaryConfig(), parent)
{
    setObjectName(QStringLiteral("globalPlanetaryTab"));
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
    rerender();
}

void GlobalPlanetaryTab::openColony(const QString &itemID)
{
    // No re-render: the clicked row is still handling its click.
    m_detailItemID = itemID;
    renderSheet(shownColony(m_shown, m_detailItemID));
}

std::vector<records::EVECharacter> GlobalPlanetaryTab::owners() const
{
    return state().characters.get();
}

GlobalIndustryListFrame::Shown GlobalPlanetaryTab::renderContent(const std::vector<records::EVECharacter> &owners)
{
    const std::vector<TaggedColony> all = gatherColonies(owners, ownersShare(state().planets, owners));

    secondMenu()->setTitle(views::typeFilterTitle(m_typeFilter));
    std::vector<views::FilterOption> options;
    for (const QString &type : characterPlanetTypes(all, ownerFilter()))
        options.push_back({records::planetTypeText(type), afterMenu([this, type] { chooseType(type); })});
    views::fillFilterMenu(secondMenu()->menu(), QStringLiteral("All Planet Types"),
                          afterMenu([this] { chooseType(QString()); }), options);

    m_shown = filterTaggedColonies(all, ownerFilter(), m_typeFilter, search());
    const std::vector<TaggedColony> &shown = m_shown;
    m_rows = placeRows<TaggedColony, views::PlanetaryColonyRow>(
        all, shown, m_items,
        [this](const TaggedColony &item) {
            auto *row =
                new views::PlanetaryColonyRow(views::ImageLoader::of(state()), item.colony, now(), item.character);
            connect(row, &views::PlanetaryColonyRow::clicked, this, [this, id = item.id()] { openColony(id); });
            return row;
        },
        sameColonyRow);
    renderSheet(shownColony(shown, m_detailItemID));
    return {static_cast<qint64>(shown.size()), static_cast<qint64>(all.size())};
}

void GlobalPlanetaryTab::renderSheet(const std::optional<TaggedColony> &colony)
{
    if (!colony) {
        // The id stays: the sheet comes back if its colony passes the filters again.
        if (m_sheet) {
            disconnect(m_sheet, &QDialog::finished, this, nullptr);
            m_sheet->close();
        }
        return;
    }
    if (m_sheet) {
        m_sheet->setColony(colony->colony);
        return;
    }
    m_sheet = new views::PlanetaryColonyDetailView(state(), colony->colony, colony->character.id, now(), this);
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_sheet, &QDialog::finished, this, [this] { m_detailItemID.reset(); });
    m_sheet->open();
}

void GlobalPlanetaryTab::tick()
{
    for (views::PlanetaryColonyRow *row : m_rows)
        row->setNow(now());
    if (m_sheet)
        m_sheet->setNow(now());
}

} // namespace global

/*
 * Shows every character's and included corporation's contracts in one filterable list and opens a
 * detail sheet for the one double-clicked. render() runs under the screen observer: it reads the
 * characters, their loading flags and both contract stores, merges them into m_all, and forgets
 * the cached filter options. refilter() narrows m_all to m_shown, hands keyed rows to the painted
 * model, picks the page and updates the header. openContract() gives the sheet its own copy of the
 * contract, so a later render that replaces m_all leaves the sheet's data in place.
 */
#include "views/global/GlobalContractsTab.h"

#include <QListView>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "common/Observation.h"
#include "views/contracts/ContractDetailSheet.h"
#include "views/global/GlobalContractRow.h"
#include "views/global/GlobalContractsFilter.h"
#include "views/global/GlobalOwners.h"
#include "views/global/GlobalTabParts.h"
#include "views/kit/ImageLoader.h"
#include "views/kit/CardView.h"
#include "views/kit/EmptyStatePanel.h"
#include "views/kit/FilterBar.h"
#include "views/kit/ScreenParts.h"
#include "views/kit/ScreenObserver.h"

namespace global {

// Only an owner flagged as a corporation is looked up, and the first included corporation with its
// id wins; if none matches, the owner itself is the source.
views::ContractSource contractSheetSource(const records::EVECharacter &owner,
                                          const std::vector<records::EVECorporation> &included)
{
    // An unset flag counts as a character.
    if (owner.isCorporation.value_or(false)) {
        for (const auto &corporation : included)
            if (corporation.id == owner.id)
                return views::ContractSource{corporation};
    }
    return views::ContractSource{owner};
}

// The initialisers depend on the header's declaration order: m_spinner exists before m_header
// takes it, and m_pages before the list and both panels use it as their parent.
GlobalContractsTab::GlobalContractsTab(app::AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_compact(views::DefaultUseCompactFilterBars)
    , m_spinner(new views::BusySpinner(14, this))
    , m_header(new GlobalContractsFilter(m_spinner, this))
    , m_pages(new QStackedWidget(this))
    , m_model(new PaintedListModel(this))
    , m_list(paintedList(QStringLiteral("globalContractsList"), m_model, m_pages, &views::ImageLoader::of(state)))
    , m_noContracts(new views::EmptyStatePanel(QStringLiteral("doc.text"), QStringLiteral("No Contracts"), QString(),
                                               m_pages))
    , m_noResults(new views::EmptyStatePanel(QStringLiteral("doc.text"), QStringLiteral("No Results"), QString(),
                                             m_pages))
{
    setObjectName(QStringLiteral("globalContractsTab"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(views::divider(Qt::Horizontal, this));
    m_pages->addWidget(m_list);
    m_pages->addWidget(m_noContracts);
    m_pages->addWidget(m_noResults);
    layout->addWidget(m_pages, 1);

    connect(m_header, &GlobalContractsFilter::changed, this, &GlobalContractsTab::setFilters);
    connect(m_list, &QListView::doubleClicked, this, [this](const QModelIndex &index) { openContract(index.row()); });
    // Created last, so any render it runs finds every widget already built.
    m_observer = std::make_unique<views::ScreenObserver>(this, [this] { render(); });
}

GlobalContractsTab::~GlobalContractsTab() = default;

void GlobalContractsTab::setUseCompactFilters(bool compact)
{
    m_compact = compact;
    // Compactness only changes how the header is presented, but the header is refreshed only at
    // the end of refilter().
    refilter();
}

void GlobalContractsTab::setFilters(const ContractFilters &filters)
{
    m_filters = filters;
    refilter();
}

views::ContractDetailSheet *GlobalContractsTab::detailSheet() const
{
    return m_sheet.data();
}

bool GlobalContractsTab::showsSpinner() const
{
    return m_spinner->isSpinning();
}

void GlobalContractsTab::openContract(int row)
{
    // Indexes that are negative or past the end are ignored, such as a stale index after a
    // refilter shrank m_shown.
    if (row < 0 || static_cast<std::size_t>(row) >= m_shown.size())
        return;
    // The sheet reads the contract through m_detail, which points at this copy rather than into
    // m_all, so replacing m_all on the next render does not move the data out from under it.
    m_detailContract = std::make_shared<const records::EVEContract>(*m_shown[static_cast<std::size_t>(row)].contract);
    m_detail = TaggedContract{m_shown[static_cast<std::size_t>(row)].character, m_detailContract.get()};
    const records::EVECharacter &owner = *m_detail->character;
    const views::ContractSource source = contractSheetSource(owner, m_state.includedGlobalCorporations());
    // The loaders follow the resolved source, so a corporation that is no longer included falls
    // back to the character's loaders.
    const views::ContractDetailLoaders loaders =
        source.isCorporation()
            ? views::corporationContractLoaders(m_state, std::get<records::EVECorporation>(source.owner))
            : views::characterContractLoaders(m_state, owner);
    auto *sheet = new views::ContractDetailSheet(m_state, *m_detail->contract, source, loaders, this);
    // Deleted on close, so m_sheet, being a QPointer, turns null and detailSheet() then returns
    // nullptr.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    // Once the sheet is done, the selection and its copy are released together.
    connect(sheet, &QDialog::finished, this, [this] {
        m_detail.reset();
        m_detailContract.reset();
    });
    m_sheet = sheet;
    // open() shows the window-modal sheet and returns at once, without a nested loop.
    sheet->open();
}

void GlobalContractsTab::render()
{
    m_characters = m_state.characters.get();
    // Only characters' loading flags drive the spinner and the content choice.
    m_loading = anyOwnerFlagged(m_characters, m_state.isLoadingContracts);
    const std::vector<records::EVECharacter> corporations = includedCorporationsAsCharacters(m_state);
    m_all = allContracts(m_characters, m_characterContracts.follow(m_state.contracts, m_characters),
                         m_state.includedGlobalCorporations(),
                         m_corporationContracts.follow(m_state.corpContracts, corporations));
    m_spinner->setSpinning(m_loading);
    // The contracts may have changed, so the next refilter rebuilds the option lists even when the
    // character is the same.
    m_optionsFor.reset();
    refilter();
}

void GlobalContractsTab::refilter()
{
    // Two stages: the character-narrowed set feeds both the header's count and the option lists,
    // and the remaining filters narrow it further into m_shown.
    const auto characterFiltered = characterContracts(m_all, m_filters.character);
    m_shown = filteredContracts(characterFiltered, m_filters);
    std::vector<views::RowKey> keys;
    keys.reserve(m_shown.size());
    for (const auto &pair : m_shown)
        keys.push_back({0, pair.character->id, pair.contract->id});
    // Both callbacks read m_shown by index when called, so m_shown must stay as passed here until
    // the next setRows; at() throws on an index beyond it.
    m_model->setRows(
        std::move(keys),
        [this](int row) {
            const auto &pair = m_shown.at(static_cast<std::size_t>(row));
            return globalContractRow(*pair.character, *pair.contract);
        },
        [this](int row) { return globalContractShape(*m_shown.at(static_cast<std::size_t>(row)).contract); });
    m_content = contractsContent(!m_shown.empty(), m_loading, m_filters.hasActive());
    m_pages->setCurrentWidget(m_content == ContractsContent::List          ? static_cast<QWidget *>(m_list)
                              : m_content == ContractsContent::NoContracts ? m_noContracts
                                                                           : m_noResults);
    GlobalContractsFilter::Content header;
    header.characters = m_characters;
    header.filters = m_filters;
    header.characterFiltered = characterFiltered.size();
    header.shown = m_shown.size();
    // The options follow the contracts and the character only, not each keystroke.
    if (!m_optionsFor || *m_optionsFor != m_filters.character) {
        // Each kind's value is used as an index into the four-slot m_options, and at() throws if a
        // value is 4 or more.
        for (const auto kind : {ContractFilterKind::Type, ContractFilterKind::Status, ContractFilterKind::Issuer,
                                ContractFilterKind::Assignee})
            m_options.at(static_cast<std::size_t>(kind)) = contractOptions(characterFiltered, kind);
        m_optionsFor = m_filters.character;
    }
    header.options = m_options;
    m_header->present(std::move(header), m_compact);
}

void GlobalContractsTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    common::ObservationScope look;
    // Only characters with no entry in the contract store are loaded here, each through
    // AppState::loadContracts; the task runs detached with the state as its context.
    views::runDetached(loadOwners(m_state, ownersWithoutEntry(m_state.characters.get(), m_state.contracts.get()),
                                  &app::AppState::loadContracts),
                       &m_state);
}

} // namespace global

/*
 * Shows one character's contracts in a stacked widget with a loading page, an empty page and a
 * list page, the list fed by ContractRowsModel from the filtered result in ContractFilterState.
 * setCharacter points a change listener at the new character's contracts so each change in
 * AppState requests a recompute, and showing the view or switching character starts a load when
 * AppState holds no contracts for that character. recompute runs the filters, hands the filtered
 * contracts to the model by key and rewrites the filter titles and count, while a page observer
 * picks the stacked page from the loading flag and whether any contracts are stored. A double
 * click opens a window-modal detail sheet for that row.
 */
#include "views/contracts/ContractsView.h"

#include <algorithm>
#include <array>

#include <QAbstractListModel>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "views/contracts/ContractDetailSheet.h"
#include "views/contracts/ContractRows.h"
#include "views/kit/EmptyStatePanel.h"
#include "views/kit/FilterBar.h"
#include "views/kit/ListParts.h"
#include "views/kit/PlainText.h"
#include "views/kit/RefreshControl.h"
#include "views/kit/ScreenParts.h"
#include "views/kit/Style.h"

namespace views {

namespace {

// Indices of the stacked widget's pages; the constructor adds the loading, empty and list pages in
// exactly this order, so renderPage depends on both staying in step.
enum Page { LoadingPage, EmptyPage, ListPage };

// The fixed look of one filter control: the filter it sets, the menu entry that clears it, and the
// symbol name handed to the chip or menu button.
struct FilterLook
{
    ContractsView::Filter filter;
    const char *allTitle;
    const char *symbol;
};

// Index i here is index i of m_filterButtons in buildFilterBar and renderFilterBar alike, so the
// two must keep the same order.
constexpr std::array<FilterLook, 4> Filters{{
    {ContractsView::Filter::Type, "All Types", "doc.text"},
    {ContractsView::Filter::Status, "All Statuses", "circle.badge.checkmark"},
    {ContractsView::Filter::Issuer, "All Issuers", "person"},
    {ContractsView::Filter::Assignee, "All Assignees", "person.2"},
}};

} // namespace

// The shown contracts, or one message row when the filters leave none.
// The message row comes and goes only with a reset: the rows pass through none.
class ContractRowsModel final : public KeyedRowsModel<records::EVEContract, QAbstractListModel>
{
public:
    using KeyedRowsModel::KeyedRowsModel;

    void setContracts(const std::vector<records::EVEContract> &contracts, qint64 ownerID)
    {
        // Each row is keyed by 0, the owner ID and the contract ID; the lambda reports a kept row
        // as changed only when the painted rows of the shown and the new contract differ.
        std::vector<RowKey> keys;
        keys.reserve(contracts.size());
        for (const records::EVEContract &contract : contracts)
            keys.push_back({0, ownerID, contract.id});
        updateRows(contracts, std::move(keys), [](const records::EVEContract &shown, const records::EVEContract &next) {
            return !(contractRow(shown) == contractRow(next));
        });
    }
    [[nodiscard]] const records::EVEContract *contract(int row) const
    {
        // Null for any row outside the stored contracts, which includes row 0 when nothing passes
        // the filters, since rowCount still reports one row; callers treat null as the message
        // row.
        return row >= 0 && row < static_cast<int>(m_rows.size()) ? &m_rows[static_cast<std::size_t>(row)] : nullptr;
    }
    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override
    {
        // At least one row, so an empty filter result shows the message row instead of a blank
        // list.
        return parent.isValid() ? 0 : std::max<int>(1, static_cast<int>(m_rows.size()));
    }
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        const records::EVEContract *c = contract(index.row());
        return c ? c->title : QStringLiteral("No contracts match the current filters");
    }
    [[nodiscard]] PaintedRow paintedRow(const QModelIndex &index) const
    {
        if (const records::EVEContract *c = contract(index.row()))
            return contractRow(*c);
        // The message row has no contract behind it: it is centred, padded and drawn in the
        // secondary tone, and openContract ignores a double click on it.
        PaintedRow row;
        row.centred = true;
        row.verticalPadding = 20;
        row.lines = {RowLine{{{QStringLiteral("No contracts match the current filters"), Tone::Secondary}},
                             style::TextStyle::Callout}};
        return row;
    }
};

// The refresh control gets two lambdas, one reading AppState's loading flag for a character ID and
// one starting the contracts load for a character.
ContractsView::ContractsView(app::AppState &state, bool useCompactFilters, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_useCompactFilters(useCompactFilters)
    , m_refresh(new RefreshControl(
          state, QStringLiteral("contracts"), [](const app::AppState &state, qint64 id) { return state.isLoadingContracts.flag(id); },
          [](app::AppState &state, records::EVECharacter character) { return state.loadContracts(std::move(character)); },
          this))
    , m_content(new QStackedWidget(this))
    , m_search(new SearchRow(QStringLiteral("Search contracts\u2026")))
    , m_filterBar(new QWidget)
    , m_list(new QListView)
    , m_rows(new ContractRowsModel(this))
    , m_recompute(this, [this] { recompute(); })
{
    setObjectName(QStringLiteral("contractsView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(toolbarRow(m_refresh));

    // Pages go in Page order: loading, empty, then the list page below.
    m_content->addWidget(loadingPage(QStringLiteral("Loading contracts\u2026"), m_content));
    m_content->addWidget(new EmptyStatePanel(QStringLiteral("doc.text"), QStringLiteral("No Contracts"),
                                             QStringLiteral("This character has no open or recent contracts."),
                                             m_content));
    auto *page = new QWidget(m_content);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    QWidget *header = secondaryBand(page);
    // secondaryBand's widget must carry a QVBoxLayout; the unchecked static_cast relies on it.
    auto *headerLayout = static_cast<QVBoxLayout *>(header->layout());
    m_search->setParent(header);
    headerLayout->addWidget(m_search);
    headerLayout->addWidget(separatorLine(Qt::Horizontal, header));
    m_filterBar->setParent(header);
    // An empty horizontal layout here is what buildFilterBar later fetches and fills with either
    // chips or menus.
    auto *barLayout = new QHBoxLayout(m_filterBar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->addWidget(m_filterBar);
    pageLayout->addWidget(header);
    pageLayout->addWidget(separatorLine(Qt::Horizontal, page));
    m_list->setParent(page);
    m_list->setModel(m_rows);
    auto *delegate = new PaintedRowDelegate([this](const QModelIndex &i) { return m_rows->paintedRow(i); }, m_list);
    // Every contract has the same lines in the same styles; the message row is the other shape.
    delegate->measureByShape([this](const QModelIndex &i) { return m_rows->contract(i.row()) ? 0 : 1; });
    m_list->setItemDelegate(delegate);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pageLayout->addWidget(m_list, 1);
    m_content->addWidget(page);
    layout->addWidget(m_content, 1);

    // openContract ignores rows without a contract, so double-clicking the message row does
    // nothing.
    connect(m_list, &QListView::doubleClicked, this, [this](const QModelIndex &index) { openContract(index.row()); });
    connect(m_search, &SearchRow::textChanged, this, [this](const QString &text) {
        m_filters.search = text;
        recompute();
    });
    // Made after every page exists, because renderPage switches m_content's pages.
    m_pageObserver = std::make_unique<common::Observer>([this] { renderPage(); });
    // buildFilterBar must run first: renderFilterBar writes titles into the buttons it stores in
    // m_filterButtons.
    buildFilterBar();
    renderFilterBar();
}

ContractsView::~ContractsView() = default;

ContractDetailSheet *ContractsView::detailSheet() const
{
    return m_sheet.data();
}

void ContractsView::setCharacter(const records::EVECharacter &character)
{
    // Only a different character ID rebinds the listener, recomputes and may start a load; the
    // same character with new fields just updates m_character and the refresh control, and the
    // page is rendered in both cases.
    const bool other = character.id != m_character.id;
    m_character = character;
    m_refresh->setCharacter(character);
    if (other) {
        // The first lambda reads the character's contracts so the listener watches them; the
        // second requests a recompute on each change. Assigning replaces the listener bound to the
        // previous character.
        m_contractsListener = common::ChangeListener([this] { (void)m_state.contracts.of(m_character.id); },
                                                     [this] { m_recompute.request(); });
        recompute();
        // A hidden view leaves the load to showEvent.
        if (isVisible())
            runUnobserved(this, [this] { return loadOnAppear(); });
    }
    m_pageObserver->renderNow();
}

void ContractsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // ID 0 means no character has been set yet, so nothing is loaded.
    if (m_character.id != 0)
        runUnobserved(this, [this] { return loadOnAppear(); });
}

QCoro::Task<> ContractsView::loadOnAppear()
{
    // The state reference and the character are copied before the co_await, because the view may
    // be destroyed or switched to another character while the load runs; the QPointer tells
    // whether it still exists.
    QPointer<ContractsView> self(this);
    app::AppState &state = m_state;
    const records::EVECharacter character = m_character;
    // Loads only when AppState holds no contracts for this character; otherwise it just
    // recomputes.
    if (state.contracts.of(character.id).empty()) {
        auto loading = state.loadContracts(character);
        co_await std::move(loading);
        if (!self)
            co_return;
    }
    // Skipped when the view moved to another character during the load, since setCharacter already
    // recomputed for that one.
    if (m_character.id == character.id)
        recompute();
}

void ContractsView::chooseFilter(Filter filter, std::optional<QString> value)
{
    // nullopt clears a filter, as the "All …" entry does; any value restricts the list to it, and
    // each change recomputes at once.
    switch (filter) {
    case Filter::Type:
        m_filters.typeFilter = std::move(value);
        break;
    case Filter::Status:
        m_filters.statusFilter = std::move(value);
        break;
    case Filter::Issuer:
        m_filters.issuerFilter = std::move(value);
        break;
    case Filter::Assignee:
        m_filters.assigneeFilter = std::move(value);
        break;
    }
    recompute();
}

void ContractsView::openContract(int row)
{
    const records::EVEContract *contract = m_rows->contract(row);
    if (!contract)
        return;
    // The contract is copied so detailContract stays valid even if the list changes under the open
    // sheet; finishing the sheet clears it.
    m_detailContract = *contract;
    auto *sheet = new ContractDetailSheet(m_state, *contract, ContractSource{m_character},
                                          characterContractLoaders(m_state, m_character), this);
    // The sheet deletes itself on close, and m_sheet is a QPointer, so detailSheet then returns
    // null.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    connect(sheet, &QDialog::finished, this, [this] { m_detailContract.reset(); });
    m_sheet = sheet;
    sheet->open();
}

void ContractsView::recompute()
{
    // The filters run over the character's current contracts, then the model takes the filtered
    // list, then titles and count are rewritten; menus read their choices when they open, so they
    // need nothing here.
    m_filters.recompute(m_state.contracts.of(m_character.id));
    m_rows->setContracts(m_filters.filtered, m_character.id);
    renderFilterBar();
}

void ContractsView::renderPage()
{
    const qint64 id = m_character.id;
    const bool loading = m_state.isLoadingContracts.flag(id);
    const bool empty = m_state.contracts.of(id).empty();
    // Stored contracts always show the list, even during a refresh; with none, loading picks the
    // loading page and otherwise the empty page. Example: loading with 3 contracts stored gives
    // ListPage.
    m_content->setCurrentIndex(empty ? (loading ? LoadingPage : EmptyPage) : ListPage);
}

bool ContractsView::eventFilter(QObject *watched, QEvent *event)
{
    // Only the menu bar that buildFilterBar installs this filter on is watched; on each resize its
    // labels follow what iconOnlyFilterBar decides for the new size.
    if (event->type() == QEvent::Resize) {
        auto *bar = qobject_cast<QWidget *>(watched);
        if (bar && bar->parentWidget() == m_filterBar) {
            setAdaptiveFilterLabels(bar, iconOnlyFilterBar(*bar));
        }
    }
    return QWidget::eventFilter(watched, event);
}

const std::optional<QString> &ContractsView::filterValue(Filter filter) const
{
    // The Assignee case falls out of the switch so that every path returns a reference into
    // m_filters.
    switch (filter) {
    case Filter::Type:
        return m_filters.typeFilter;
    case Filter::Status:
        return m_filters.statusFilter;
    case Filter::Issuer:
        return m_filters.issuerFilter;
    case Filter::Assignee:
        break;
    }
    return m_filters.assigneeFilter;
}

const std::vector<QString> &ContractsView::filterChoices(Filter filter) const
{
    switch (filter) {
    case Filter::Type:
        return m_filters.availableTypes;
    case Filter::Status:
        return m_filters.availableStatuses;
    case Filter::Issuer:
        return m_filters.availableIssuers;
    case Filter::Assignee:
        break;
    }
    return m_filters.availableAssignees;
}

void ContractsView::buildFilterBar()
{
    // Built once: a change of the contracts or of a filter sets the titles and the
    // count in place, and each menu offers the choices of the moment when it opens.
    const auto fill = [this](QMenu *menu, const FilterLook &look) {
        // fill is copied into each menu's open callback and captures look by reference into the
        // static Filters array, which outlives the view.
        const Filter f = look.filter;
        menu->addAction(QString::fromLatin1(look.allTitle), this, [this, f] { chooseFilter(f, std::nullopt); });
        for (const QString &choice : filterChoices(f))
            menu->addAction(plainMenuText(choice), this, [this, f, choice] { chooseFilter(f, choice); });
    };
    auto *outer = static_cast<QHBoxLayout *>(m_filterBar->layout());
    // The compact layout uses chips and creates no count label, so m_count stays null.
    if (m_useCompactFilters) {
        auto *chips = new FilterChipBar(m_filterBar);
        chips->setObjectName(QStringLiteral("filterChips"));
        for (std::size_t i = 0; i < Filters.size(); ++i) {
            const FilterLook &look = Filters[i];
            auto *chip = new FilterChip(QString::fromLatin1(look.symbol), QString::fromLatin1(look.allTitle), false);
            fillWhenOpened(chip->chipMenu(), [fill, &look](QMenu *menu) { fill(menu, look); });
            chips->addChip(chip);
            m_filterButtons.at(i) = chip;
        }
        outer->addWidget(chips);
        return;
    }
    auto *bar = new QWidget(m_filterBar);
    bar->setObjectName(QStringLiteral("filterMenus"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(12);
    for (std::size_t i = 0; i < Filters.size(); ++i) {
        const FilterLook &look = Filters[i];
        auto *button = new FilterMenuButton(QString::fromLatin1(look.symbol), bar);
        fillWhenOpened(button->menu(), [fill, &look](QMenu *menu) { fill(menu, look); });
        row->addWidget(button);
        m_filterButtons.at(i) = button;
        // Separators go only between buttons, never after the last one.
        if (i + 1 < Filters.size())
            row->addWidget(separatorLine(Qt::Vertical, bar, 16));
    }
    row->addStretch(1);
    m_count = plainLabel(QString(), bar);
    m_count->setObjectName(QStringLiteral("contractCount"));
    style::apply(m_count, style::TextStyle::Caption, style::Level::Tertiary);
    row->addWidget(m_count);
    // Lets eventFilter see the bar's resizes and adapt the labels.
    bar->installEventFilter(this);
    outer->addWidget(bar);
    setAdaptiveFilterLabels(bar, false);
}

void ContractsView::renderFilterBar()
{
    for (std::size_t i = 0; i < Filters.size(); ++i) {
        const FilterLook &look = Filters[i];
        const std::optional<QString> &value = filterValue(look.filter);
        // A set filter shows its value as the title and an unset one its "All …" title; chips also
        // turn active when set.
        const QString title = value ? *value : QString::fromLatin1(look.allTitle);
        if (auto *chip = qobject_cast<FilterChip *>(m_filterButtons.at(i))) {
            chip->setTitle(title);
            chip->setActive(value.has_value());
        } else if (auto *button = qobject_cast<FilterMenuButton *>(m_filterButtons.at(i))) {
            button->setTitle(title);
        }
    }
    // Only the menu layout has a count: the filtered number against all stored contracts for the
    // character.
    if (m_count)
        m_count->setText(contractCountText(m_filters.filtered.size(), m_state.contracts.of(m_character.id).size()));
}

} // namespace views

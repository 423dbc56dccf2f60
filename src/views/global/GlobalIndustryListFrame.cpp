/*
 * Shared frame for the global list tabs. It builds the search header, the owner and second menus,
 * the count label and a stack of pages, and leaves the owner list, row filling, second filter and
 * clock handling to the subclass. Nothing renders until the first rerender(), which creates the
 * screen observer; each later rerender() renders at once. Menu choices run only after the menu has
 * finished, then set a filter and rerender. Showing the frame loads, through Config::loader, each
 * owner that Config::holds reports as missing.
 */
#include "views/global/GlobalIndustryListFrame.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "common/Observation.h"
#include "platform/Clock.h"
#include "views/global/GlobalIndustryData.h"
#include "views/global/GlobalOwners.h"
#include "views/global/GlobalTabParts.h"
#include "views/industry/ListScreen.h"
#include "views/kit/FilterControls.h"
#include "views/kit/CardView.h"
#include "views/kit/EmptyStatePanel.h"
#include "views/kit/PlainText.h"
#include "views/kit/ScreenObserver.h"
#include "views/kit/ScreenParts.h"
#include "views/kit/ShownClock.h"
#include "views/kit/Style.h"

namespace global {

namespace {

// Page indexes in the stack: the two placeholders are added first at 0 and 1, and setList()
// inserts the list at 2.
enum Page { EmptyPage, NoResultsPage, ListPage };

} // namespace

// m_now starts from the clock, so rows have a time before the first tick.
GlobalIndustryListFrame::GlobalIndustryListFrame(app::AppState &state, Config config, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_config(std::move(config))
    , m_now(state.clock().now())
    , m_search(new views::SearchRow(m_config.searchPlaceholder))
    , m_spinner(new views::BusySpinner(14))
    , m_ownerMenu(new views::FilterMenuButton(QStringLiteral("person")))
    , m_secondMenu(new views::FilterMenuButton(m_config.secondSymbol))
    , m_counts(views::plainLabel(QString()))
    , m_pages(new QStackedWidget(this))
    , m_empty(new views::EmptyStatePanel(m_config.placeholderSymbol, m_config.emptyTitle, QString(), m_pages))
    , m_noResults(new views::EmptyStatePanel(m_config.placeholderSymbol, QStringLiteral("No Results"), QString(), m_pages))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QWidget *header = searchHeader(this, m_search, m_spinner);
    // The header's layout is treated as a vertical box; the separator and the menu row go below
    // its search row.
    auto *headerLayout = static_cast<QVBoxLayout *>(header->layout());
    headerLayout->addWidget(views::separatorLine(Qt::Horizontal, header));
    auto *menus = new QHBoxLayout;
    menus->setContentsMargins(12, 6, 12, 6);
    menus->setSpacing(12);
    m_ownerMenu->setParent(header);
    m_ownerMenu->setObjectName(QStringLiteral("ownerMenu"));
    menus->addWidget(m_ownerMenu);
    menus->addWidget(views::separatorLine(Qt::Vertical, header, 16));
    m_secondMenu->setParent(header);
    m_secondMenu->setObjectName(QStringLiteral("secondMenu"));
    menus->addWidget(m_secondMenu);
    menus->addStretch(1);
    m_counts->setParent(header);
    m_counts->setObjectName(QStringLiteral("counts"));
    views::style::apply(m_counts, views::style::TextStyle::Caption2, views::style::Level::Tertiary);
    menus->addWidget(m_counts);
    headerLayout->addLayout(menus);
    layout->addWidget(header);
    layout->addWidget(views::separatorLine(Qt::Horizontal, this));

    m_pages->addWidget(m_empty);
    m_pages->addWidget(m_noResults);
    layout->addWidget(m_pages, 1);

    // Every edit of the search text renders again.
    connect(m_search, &views::SearchRow::textChanged, this, [this] { rerender(); });
    // What changed while the tab was away is drawn by its observer when it comes back;
    // the clock only moves the rows' times.
    new views::ShownClock(this, m_state.clock(), [this](const QDateTime &now) { advanceTo(now); });
}

GlobalIndustryListFrame::~GlobalIndustryListFrame() = default;

views::EmptyStatePanel *GlobalIndustryListFrame::shownPlaceholder() const
{
    QWidget *page = m_pages->currentWidget();
    return page == m_empty || page == m_noResults ? static_cast<views::EmptyStatePanel *>(page) : nullptr;
}

void GlobalIndustryListFrame::setList(QListView *list)
{
    m_list = list;
    // Inserted at ListPage, which lands at index 2 only because both placeholders are already in
    // the stack; the subclass must call this before its first rerender().
    m_pages->insertWidget(ListPage, list);
}

QString GlobalIndustryListFrame::search() const
{
    return m_search->field()->text();
}

void GlobalIndustryListFrame::advanceTo(const QDateTime &now)
{
    m_now = now;
    tick();
}

void GlobalIndustryListFrame::chooseOwner(qint64 ownerID)
{
    m_ownerFilter = ownerID;
    // The second menu's choices depend on the owner, so its filter goes back to all before the
    // render.
    resetSecondFilter();
    rerender();
}

// The subclass constructor calls this last; from then on every filter change renders through the
// existing observer.
void GlobalIndustryListFrame::rerender()
{
    // Built on first use: a subclass's overrides exist only once construction ended.
    if (!m_observer)
        m_observer = std::make_unique<views::ScreenObserver>(this, [this] { render(); });
    else
        m_observer->renderNow();
}

std::function<void()> GlobalIndustryListFrame::afterMenu(std::function<void()> choose)
{
    // singleShot with this as context posts the choice to the event loop, after the menu's trigger
    // handling returns, and drops it if the frame is deleted first.
    return [this, choose = std::move(choose)] { QTimer::singleShot(0, this, choose); };
}

void GlobalIndustryListFrame::render()
{
    ++m_renders;
    const std::vector<records::EVECharacter> list = owners();
    // The spinner turns if Config::loading flags any owner.
    const bool loading = std::any_of(list.begin(), list.end(), [this](const records::EVECharacter &owner) {
        return m_config.loading(m_state, owner.id);
    });
    m_spinner->setSpinning(loading);

    m_ownerMenu->setTitle(ownerFilterLabel(list, m_ownerFilter));
    QMenu *menu = m_ownerMenu->menu();
    QStringList names;
    QVariantList ids;
    for (const records::EVECharacter &owner : list) {
        names.append(owner.name);
        ids.append(owner.id);
    }
    // The owner menu is cleared and rebuilt only when offersAlready reports it does not already
    // offer exactly these names and ids.
    if (!views::offersAlready(menu, {names, ids})) {
        menu->clear();
        menu->addAction(QStringLiteral("All Characters"), this, afterMenu([this] { chooseOwner(0); }));
        menu->addSeparator();
        for (const records::EVECharacter &owner : list)
            menu->addAction(views::plainMenuText(owner.name), this,
                            afterMenu([this, id = owner.id] { chooseOwner(id); }));
    }

    const Shown shown = renderContent(list);
    m_counts->setText(views::countsText(shown.shown, shown.total));
    // The list stays up while loading, even with no rows. Otherwise, for example, total 5 with 0
    // shown shows No Results, and total 0 shows the empty page.
    if (shown.shown > 0 || loading)
        m_pages->setCurrentIndex(ListPage);
    else
        m_pages->setCurrentIndex(shown.total == 0 ? EmptyPage : NoResultsPage);
}

void GlobalIndustryListFrame::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    std::vector<records::EVECharacter> missing;
    {
        // A look, not a subscription: the render subscribes for itself.
        common::ObservationScope scope;
        // Owners reported as held are skipped, even if their stored list is empty.
        for (const records::EVECharacter &owner : owners()) {
            if (!m_config.holds(m_state, owner.id))
                missing.push_back(owner);
        }
    }
    // With nothing missing, no task is started; a started task has the frame as its context.
    if (!missing.empty())
        views::runDetached(loadOwners(m_state, std::move(missing), m_config.loader), this);
}

} // namespace global

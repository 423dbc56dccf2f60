/*
 * Runs a character's Combat tab. The constructor and buildContent build a page stack whose content
 * page holds the filter band, a backfill banner and a second stack of the no-match label and the
 * list. render reads the character's killmails, stubs and loading flag from AppState, picks the
 * page, and refills the model, the count and the banner. The search, the type filter, setCharacter
 * and showEvent each ask for a render at once. Showing the tab starts a load-then-scan task, and
 * hiding it bumps a generation counter that stops that task early. A double-click opens the detail
 * sheet at once, or for a stub resolves it behind PromotionGate first and then opens the sheet.
 */
#include "views/killmails/CombatView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "common/Observation.h"
#include "platform/Clock.h"
#include "staticdata/SDEService.h"
#include "views/kit/CardView.h"
#include "views/kit/EmptyStatePanel.h"
#include "views/kit/FilterControls.h"
#include "views/kit/ScreenParts.h"
#include "views/kit/ListParts.h"
#include "views/kit/RefreshControl.h"
#include "views/kit/Style.h"
#include "views/killmails/KillmailDetailView.h"
#include "views/killmails/KillmailRows.h"
#include "views/killmails/KillmailTexts.h"

namespace views::killmails {

CombatView::CombatView(app::AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_refresh(new RefreshControl(
          state, QStringLiteral("killmails"), [](const app::AppState &s, qint64 id) { return s.isLoadingKillmails.flag(id); },
          [](app::AppState &s, records::EVECharacter c) { return s.loadKillmails(std::move(c)); }, this))
    , m_pages(dataTabFrame(this, m_refresh, QStringLiteral("Loading killmails…"),
                           new EmptyStatePanel(QStringLiteral("scope"), QStringLiteral("No Killmails"),
                                               QStringLiteral("This character has no recorded combat history."))))
    , m_spinnerTick(new QTimer(this))
{
    // render and page() cast the Loading/Empty/List enums straight to page indexes, so this
    // content page is reached as index 2.
    m_pages->addWidget(buildContent());

    // Each 80 ms tick advances the delegate's spinner step and repaints only the viewport, leaving
    // the model untouched.
    m_spinnerTick->setInterval(80);
    connect(m_spinnerTick, &QTimer::timeout, this, [this] {
        m_delegate->setSpinnerStep(++m_spinnerStep);
        m_list->viewport()->update();
    });

    m_observer = std::make_unique<common::Observer>([this] { render(); });
    // The rows paint their ship icons outside any observation scope; an icon that
    // arrives later brings the list back here.
    m_iconObserver = std::make_unique<common::Observer>([this] {
        (void)m_state.typeIconCache().memory();
        m_list->viewport()->update();
    });
}

CombatView::~CombatView() = default;

QWidget *CombatView::buildContent()
{
    auto *content = new QWidget(m_pages);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QVBoxLayout *filterLayout = nullptr;
    QWidget *filterBar = secondaryBand(content, &filterLayout);
    m_search = new SearchRow(QStringLiteral("Search killmails…"), filterBar);
    filterLayout->addWidget(m_search);
    filterLayout->addWidget(divider(Qt::Horizontal, filterBar));
    auto *filterRow = new FilterStrip(false, filterBar);
    QStringList titles;
    for (const TypeFilter filter : AllTypeFilters)
        titles << typeFilterTitle(filter);
    // The segment opens at m_typeFilter's position in AllTypeFilters: with the Kills default that
    // is index 1 of All, Kills, Losses.
    m_type = new SegmentedControl(QStringLiteral("Type"), titles, static_cast<int>(m_typeFilter));
    filterRow->addControl(m_type);
    m_count = filterRow->finish(style::TextStyle::Caption2, false);
    m_count->setObjectName(QStringLiteral("combatCount"));
    filterLayout->addWidget(filterRow);
    layout->addWidget(filterBar);
    layout->addWidget(divider(Qt::Horizontal, content));

    m_banner = new QWidget(content);
    auto *bannerLayout = new QVBoxLayout(m_banner);
    bannerLayout->setContentsMargins(0, 0, 0, 0);
    bannerLayout->setSpacing(0);
    QWidget *bannerBand = secondaryBand(m_banner);
    auto *bannerRow = new QHBoxLayout;
    qobject_cast<QVBoxLayout *>(bannerBand->layout())->addLayout(bannerRow);
    bannerRow->setContentsMargins(12, 6, 12, 6);
    bannerRow->setSpacing(6);
    bannerRow->addWidget(new BusySpinner(12, bannerBand));
    m_bannerText = new QLabel(bannerBand);
    m_bannerText->setObjectName(QStringLiteral("combatBanner"));
    style::apply(m_bannerText, style::TextStyle::Caption, style::Level::Secondary);
    bannerRow->addWidget(m_bannerText);
    bannerRow->addStretch(1);
    bannerLayout->addWidget(bannerBand);
    bannerLayout->addWidget(divider(Qt::Horizontal, m_banner));
    layout->addWidget(m_banner);

    m_results = new QStackedWidget(content);
    m_noMatch = new QLabel(QStringLiteral("No killmails match the current filter"), m_results);
    m_noMatch->setAlignment(Qt::AlignCenter);
    style::apply(m_noMatch, style::TextStyle::Callout, style::Level::Secondary);
    // The no-match label goes in first and the list second, because render shows index 0 for an
    // empty filter result and index 1 otherwise.
    m_results->addWidget(m_noMatch);
    m_list = plainListView(QStringLiteral("combatList"), m_results);
    m_model = new KillmailListModel(m_list);
    const platform::Clock *clock = &m_state.clock();
    app::AppState *state = &m_state;
    m_delegate = new KillmailRowDelegate(
        &m_state.typeIconCache(),
        [state](qint64 typeID) { return state->sde().tables().blueprintTypeIDs().contains(typeID); },
        [clock] { return clock->now(); }, m_list);
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    m_results->addWidget(m_list);
    layout->addWidget(m_results, 1);

    connect(m_search, &SearchRow::textChanged, this, [this](const QString &text) {
        m_query = text;
        m_observer->renderNow();
    });
    connect(m_type, &SegmentedControl::selectedChanged, this, [this](int index) {
        // The index maps back through AllTypeFilters, and at() throws for any index outside its
        // three entries.
        m_typeFilter = AllTypeFilters.at(static_cast<std::size_t>(index));
        m_observer->renderNow();
    });
    connect(m_list, &QListView::doubleClicked, this, &CombatView::activate);
    return content;
}

void CombatView::setCharacter(const records::EVECharacter &character)
{
    // This is compared before m_character is overwritten, so setting the same character again
    // re-renders but starts nothing.
    const bool other = character.id != m_character.id;
    m_character = character;
    m_refresh->setCharacter(character);
    m_observer->renderNow();
    if (other && isVisible())
        startUp();
}

KillmailDetailView *CombatView::sheet() const
{
    return m_sheet;
}

CombatView::Page CombatView::page() const
{
    return static_cast<Page>(m_pages->currentIndex());
}

void CombatView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_observer->renderNow();
    startUp();
}

void CombatView::hideEvent(QHideEvent *event)
{
    // A start-up task in flight now fails its generation check after its load and skips the scan.
    ++m_startUpGeneration;
    QWidget::hideEvent(event);
}

void CombatView::render()
{
    const qint64 id = m_character.id;
    const auto &full = m_state.killmails.of(id);
    const auto &stubs = m_state.killmailStubs.of(id);
    const bool loading = m_state.isLoadingKillmails.flag(id);

    // Only the List page needs the model, the count and the banner. On Loading or Empty they keep
    // their last contents.
    const CombatContent content = contentState(loading, full.size(), stubs.size());
    m_pages->setCurrentIndex(static_cast<int>(content));
    if (content != CombatContent::List)
        return;

    const auto &systems = m_state.sde().tables().systemMap();
    const std::vector<CombatEntry> entries = filterEntries(full, stubs, m_typeFilter, m_query);
    std::vector<KillmailListRow> rows;
    rows.reserve(entries.size());
    for (const CombatEntry &entry : entries) {
        if (entry.kind == CombatEntry::Kind::Full)
            rows.push_back(fullRow(full[entry.index], displayedSecurity(full[entry.index], systems)));
        else
            rows.push_back(stubRow(stubs[entry.index]));
    }
    m_model->setRows(std::move(rows), id);
    // This is reapplied after setRows so that a stub still being resolved keeps its mark after the
    // rows are rebuilt.
    m_model->setPromotingID(m_gate.promotingID());
    m_count->setText(countText(entries.size(), full.size(), stubs.size()));
    m_results->setCurrentIndex(entries.empty() ? 0 : 1);

    const auto *progress = m_state.historicalPromotionProgress.find(id);
    const auto banner = bannerText(m_state.isZKillScanning.flag(id), progress ? std::optional(*progress) : std::nullopt);
    m_banner->setVisible(banner.has_value());
    m_bannerText->setText(banner.value_or(QString()));
}

void CombatView::startUp()
{
    if (m_character.id == 0)
        return;
    const quint64 generation = ++m_startUpGeneration;
    runUnobserved(&m_state, [this, generation] { return runStartUp(m_character, generation); });
}

QCoro::Task<> CombatView::runStartUp(records::EVECharacter character, quint64 generation)
{
    // The character and generation are copied into the coroutine frame, and state is bound before
    // any suspension. After the await, this is touched only behind the self check.
    const QPointer<CombatView> self(this);
    app::AppState &state = m_state;
    if (state.killmails.of(character.id).empty()) {
        auto loading = state.loadKillmails(character);
        co_await std::move(loading);
    }
    // Gone or hidden meanwhile: the scan waits for the next showing.
    if (!self || self->m_startUpGeneration != generation)
        co_return;
    // The scan runs on state, not on the view, so once it has started it continues even if the
    // view is destroyed.
    auto scanning = state.scanZKillboardIfNeeded(std::move(character));
    co_await std::move(scanning);
}

void CombatView::activate(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const qint64 id = index.data(KillmailListModel::IdRole).toLongLong();
    if (!index.data(KillmailListModel::IsStubRole).toBool()) {
        m_detailKillID = id;
        openSheet();
        return;
    }
    for (const auto &stub : m_state.killmailStubs.of(m_character.id)) {
        if (stub.killmailID == id) {
            promote(stub);
            return;
        }
    }
}

void CombatView::promote(const records::EVEKillmailStub &stub)
{
    // The gate refuses while another stub of this view is resolving, so a second double-click
    // starts neither a resolution nor the spinner.
    if (!m_gate.tryBegin(stub.killmailID))
        return;
    m_model->setPromotingID(m_gate.promotingID());
    m_spinnerTick->start();
    // AppState is the context: the resolution runs to its end even without the view.
    QCoro::connect(runPromotion(stub, m_character), &m_state, [] {});
}

QCoro::Task<> CombatView::runPromotion(records::EVEKillmailStub stub, records::EVECharacter character)
{
    const QPointer<CombatView> self(this);
    auto promoting = m_state.promoteStub(std::move(stub), std::move(character));
    const std::optional<records::EVEKillmail> killmail = co_await std::move(promoting);
    if (!self)
        co_return; // closed meanwhile: the killmail is stored, nothing here to show
    // The gate, the spinner and the model's marker are cleared whether or not the resolution
    // succeeded. A failed one (no killmail) opens nothing.
    m_gate.end();
    m_spinnerTick->stop();
    m_model->setPromotingID(std::nullopt);
    if (killmail) {
        m_detailKillID = killmail->id;
        openSheet();
    }
}

void CombatView::openSheet()
{
    // Only one sheet is open at a time. m_sheet is a QPointer, so it turns null once the sheet is
    // deleted on close.
    if (!m_detailKillID || m_sheet)
        return;
    const records::EVEKillmail *killmail = nullptr;
    for (const auto &k : m_state.killmails.of(m_character.id))
        if (k.id == *m_detailKillID)
            killmail = &k;
    if (!killmail) {
        m_detailKillID.reset();
        return;
    }
    // The sheet takes its own copy of the killmail through its by-value constructor, so later
    // changes to the stored list do not reach an open sheet.
    auto *sheet = new KillmailDetailView(m_state, *killmail, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &QDialog::finished, this, [this] { m_detailKillID.reset(); });
    m_sheet = sheet;
    sheet->open();
}

} // namespace views::killmails

/*
 * Builds the tab strip of per-character screens and keeps every screen fed with the same character
 * record. The constructor makes one page per entry of CharacterTabs, using the overview for the
 * first entry and building each other page by its label through dataScreen. setCharacter and
 * changes to the stored character list both go through charactersChanged, which folds any number
 * of triggers into one handOver on a later event-loop turn. handOver then passes a single record
 * to all twelve screens.
 */
#include "views/shell/CharacterDetailView.h"

#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "common/Observation.h"
#include "views/kit/AdaptiveTabs.h"
#include "views/kit/FilterBar.h"
#include "views/kit/Icons.h"
#include "views/kit/EmptyStatePanel.h"
#include "views/industry/IndustryView.h"
#include "views/mining/MiningLedgerView.h"
#include "views/killmails/CombatView.h"
#include "views/orders/MarketOrdersView.h"
#include "views/overview/OverviewTab.h"
#include "views/planets/PlanetaryIndustryView.h"
#include "views/plans/PlansView.h"
#include "views/assets/AssetsView.h"
#include "views/contracts/ContractsView.h"
#include "views/wallet/WalletView.h"
#include "views/shell/SidebarItems.h"
#include "views/skills/SkillQueueView.h"
#include "views/skills/SkillsView.h"

namespace views {

CharacterDetailView::CharacterDetailView(app::AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_tabs(new AdaptiveTabWidget(this))
    , m_overview(new OverviewTab(state, m_tabs))
{
    m_tabs->setObjectName(QStringLiteral("characterTabs"));
    m_tabs->setDocumentMode(true);
    m_tabs->setUsesScrollButtons(true);
    // The loop follows CharacterTabs in order, so the strip's order and its icons come from that
    // table.
    for (std::size_t i = 0; i < CharacterTabs.size(); ++i) {
        const QString label = QString::fromLatin1(CharacterTabs[i].label);
        // The cast gives both branches of the conditional the same type, QWidget*.
        QWidget *page = i == 0 ? static_cast<QWidget *>(m_overview) : dataScreen(label);
        m_tabs->addTab(page, icons::icon(QString::fromLatin1(CharacterTabs[i].symbol)), label);
    }
    // Each character detail starts on the Bio page.
    m_tabs->setCurrentIndex(0);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabs);

    // Any change to the stored character list hands a fresh record to the screens, so their data
    // stays in step with the store.
    m_charactersListener = common::ChangeListener(state.characters, [this] { charactersChanged(); });
}

CharacterDetailView::~CharacterDetailView() = default;

QWidget *CharacterDetailView::dataScreen(const QString &label)
{
    // Every label in CharacterTabs except Bio must match one branch here, because handOver calls
    // each screen pointer without checking it for null.
    if (label == QLatin1String("Skills"))
        return m_skills = new skills::SkillsView(m_state, m_tabs);
    if (label == QLatin1String("Queue"))
        return m_queue = new skills::SkillQueueView(m_state, m_tabs);
    if (label == QLatin1String("Combat"))
        return m_combat = new killmails::CombatView(m_state, m_tabs);
    if (label == QLatin1String("Orders"))
        return m_orders = new orders::MarketOrdersView(m_state, m_tabs);
    if (label == QLatin1String("Industry"))
        return m_industry = new IndustryView(m_state, DefaultUseCompactFilterBars, m_tabs);
    if (label == QLatin1String("Mining"))
        return m_mining = new MiningLedgerView(m_state, m_tabs);
    if (label == QLatin1String("PI"))
        return m_planets = new PlanetaryIndustryView(m_state, DefaultUseCompactFilterBars, m_tabs);
    if (label == QLatin1String("Wallet"))
        return m_wallet = new WalletView(m_state, m_tabs);
    if (label == QLatin1String("Contracts"))
        return m_contracts = new ContractsView(m_state, DefaultUseCompactFilterBars, m_tabs);
    if (label == QLatin1String("Assets"))
        return m_assets = new AssetsView(m_state, DefaultUseCompactFilterBars, m_tabs);
    // With assertions off, a label that matches no branch still gets a PlansView.
    Q_ASSERT(label == QLatin1String("Plans"));
    return m_plans = new plans::PlansView(m_state, m_tabs);
}

void CharacterDetailView::setCharacter(const records::EVECharacter &record)
{
    // The record is kept before the hand-over is queued; handOver reads it when the queued turn
    // runs.
    m_character = record;
    // Queued like a change of the list: the caller may be rendering inside an
    // observation scope, and the screens must subscribe for themselves.
    charactersChanged();
}

void CharacterDetailView::charactersChanged()
{
    // Once per event-loop turn, and outside the state operation that changed the list.
    if (m_handOverQueued)
        return;
    m_handOverQueued = true;
    // Because the view is the context object, the queued call is dropped if the view is destroyed
    // first.
    QTimer::singleShot(0, this, [this] {
        // The flag is cleared before handOver, so a list change made during the hand-over queues
        // one more turn.
        m_handOverQueued = false;
        handOver();
    });
}

void CharacterDetailView::handOver()
{
    // List changes that arrive before any setCharacter hand nothing over.
    if (!m_character)
        return;
    // Read outside any observation scope: the screens subscribe for themselves.
    const records::EVECharacter live = liveCharacter(m_state.characters.get(), *m_character);
    m_overview->setCharacter(live);
    m_skills->setCharacter(live);
    m_queue->setCharacter(live);
    m_industry->setCharacter(live);
    m_mining->setCharacter(live);
    m_planets->setCharacter(live);
    m_combat->setCharacter(live);
    m_orders->setCharacter(live);
    m_wallet->setCharacter(live);
    m_contracts->setCharacter(live);
    m_assets->setCharacter(live);
    m_plans->setCharacter(live);
}

} // namespace views

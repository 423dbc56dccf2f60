/*
 * Builds the global wealth tab: three stat cards for total, wallets and assets, two donut charts
 * and an empty-state panel inside a vertical scroll area. The screen observer calls render, which
 * computes per-character wealth rows through OwnerAssetValues and sums them into totals.
 * wealthContent then decides whether the donuts or the empty panel show. Every show and every hide
 * increments m_showing, so a load chain from an earlier showing can see it is stale before
 * requesting market prices.
 */
#include "views/global/GlobalWealthTab.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

#include "app/AppState.h"
#include "common/Observation.h"
#include "views/global/WealthData.h"
#include "views/global/WealthWidgets.h"
#include "views/kit/CardView.h"
#include "views/kit/EmptyStatePanel.h"
#include "views/kit/ScreenParts.h"
#include "views/kit/ScreenObserver.h"
#include "views/kit/Style.h"

namespace global {

namespace {

namespace style = views::style;

// The loads of one showing, side by side; then prices when none are loaded. The loads
// themselves always run to their end: only the price step is dropped once the tab is
// gone or hidden again.
QCoro::Task<> loadMissingData(app::AppState &state, QPointer<GlobalWealthTab> tab, quint64 showing)
{
    // missingWealthLoads decides which characters lack information or assets and which
    // corporations need wallet and assets loaded.
    const WealthLoads loads = missingWealthLoads(state);
    std::vector<QCoro::Task<>> group;
    for (const records::EVECharacter &character : state.characters.get()) {
        // Matches by id with a linear scan of the list, once per character and list.
        const auto wanted = [&](const std::vector<records::EVECharacter> &list) {
            return std::any_of(list.begin(), list.end(), [&](const auto &c) { return c.id == character.id; });
        };
        if (wanted(loads.info))
            group.push_back(state.loadInfo(character));
        if (wanted(loads.assets))
            group.push_back(state.loadAssets(character));
    }
    for (const records::EVECorporation &corporation : loads.corporations) {
        group.push_back(state.loadCorpWallet(corporation));
        group.push_back(state.loadCorpAssets(corporation));
    }
    // QCoro tasks start when created, so awaiting each in turn only waits until all have finished;
    // the loads themselves overlap.
    for (QCoro::Task<> &child : group)
        co_await std::move(child);
    // The chain stops if the tab was destroyed (the QPointer is null), hidden, or hidden and shown
    // again. For example, a chain started at showing 1 sees 2 after a hide, or 3 after a hide and
    // a new show.
    if (!tab || tab->showing() != showing || !tab->isVisible())
        co_return;
    // Prices load only when none are stored at all; a partly filled price table is left as it is.
    if (state.assetMarketPrices.get().isEmpty()) {
        auto prices = state.loadMarketPrices();
        co_await std::move(prices);
    }
}

} // namespace

GlobalWealthTab::GlobalWealthTab(app::AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_spinner(new views::BusySpinner(16, this))
    , m_cards{new WealthStatCard(QStringLiteral("Total Wealth"), style::foreground(style::Level::Primary)),
              new WealthStatCard(QStringLiteral("In Wallets"), style::named(style::Named::Blue)),
              new WealthStatCard(QStringLiteral("In Assets"), style::named(style::Named::Green))}
    , m_donuts(new QWidget)
    , m_rings{new WealthDonut(QStringLiteral("Wallet vs Assets")), new WealthDonut(QStringLiteral("By Character"))}
    , m_empty(new views::EmptyStatePanel(QStringLiteral("chart.pie"), QStringLiteral("No Wealth Data"),
                                         QStringLiteral("Add characters and load their wallet and asset data.")))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addLayout(views::toolbarRow(m_spinner));

    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(20);
    auto *cards = new QHBoxLayout;
    cards->setSpacing(12);
    // Equal stretch gives the three cards equal widths.
    for (WealthStatCard *card : m_cards)
        cards->addWidget(card, 1);
    column->addLayout(cards);
    auto *donuts = new QVBoxLayout(m_donuts);
    donuts->setContentsMargins(0, 0, 0, 0);
    donuts->setSpacing(16);
    for (WealthDonut *ring : m_rings)
        donuts->addWidget(ring);
    column->addWidget(m_donuts);
    // Both sit in the column; render makes at most one of them visible, and hides both when the
    // content is neither.
    column->addWidget(m_empty);
    column->addStretch(1);
    outer->addWidget(verticalScroll(page, this), 1);

    // Created before the observer, since render reads m_values.
    m_values = std::make_unique<OwnerAssetValues>(state);
    m_observer = std::make_unique<views::ScreenObserver>(this, [this] { render(); });
}

GlobalWealthTab::~GlobalWealthTab() = default;

WealthStatCard *GlobalWealthTab::card(int index) const
{
    return m_cards[index];
}

WealthDonut *GlobalWealthTab::donut(int index) const
{
    return m_rings[index];
}

void GlobalWealthTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Incremented before starting the chain, so the new chain carries a number no earlier chain
    // has.
    ++m_showing;
    views::runUnobserved(&m_state, [this] { return loadMissingData(m_state, QPointer<GlobalWealthTab>(this), m_showing); });
}

void GlobalWealthTab::hideEvent(QHideEvent *event)
{
    // Incremented on hide, so the chain of the showing that just ended skips its price step.
    ++m_showing;
    QWidget::hideEvent(event);
}

void GlobalWealthTab::render()
{
    const std::vector<CharacterWealth> rows = wealthRows(m_state, m_values.get());
    const WealthTotals totals = wealthTotals(rows);
    const bool loading = isWealthLoading(m_state);
    // The cards update even when the empty panel shows.
    m_cards[0]->setValue(totals.total());
    m_cards[1]->setValue(totals.wallets);
    m_cards[2]->setValue(totals.assets);
    m_spinner->setSpinning(loading);
    const WealthContent content = wealthContent(totals.total(), loading);
    m_donuts->setVisible(content == WealthContent::Donuts);
    m_empty->setVisible(content == WealthContent::Empty);
    // The slices are updated only while the donuts are visible; hidden donuts keep their last
    // slices.
    if (content != WealthContent::Donuts)
        return;
    m_rings[0]->setSlices({{QStringLiteral("Wallet"), totals.wallets, style::named(style::Named::Blue)},
                           {QStringLiteral("Assets"), totals.assets, style::named(style::Named::Green)}});
    m_rings[1]->setSlices(ownerSlices(rows));
}

} // namespace global

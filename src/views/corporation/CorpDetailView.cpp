/*
 * Shows one corporation's name and ticker over a tab widget whose pages are built once and only
 * re-added as the roles change. setCorporation stores the chosen record and asks the observer to
 * run render at once. render reads the stored record of that ID again, so a refreshed record
 * updates the title, the tab set and every page. Page loading is read in a scope of its own, so
 * what the pages read does not trigger this view's redraw.
 */
#include "views/corporation/CorpDetailView.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "common/Observation.h"
#include "views/corporation/CorpAssetsView.h"
#include "views/corporation/CorpListViews.h"
#include "views/corporation/CorpWalletView.h"
#include "views/kit/AdaptiveTabs.h"
#include "views/kit/FilterBar.h"
#include "views/kit/Icons.h"
#include "views/kit/PlainText.h"

namespace views {

// Every page exists from the start and is parented here, so a page keeps its state and filters
// while its tab is removed and added back.
CorpDetailView::CorpDetailView(app::AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_title(plainLabel(QString(), this))
    , m_subtitle(plainLabel(QString(), this))
    , m_tabs(new AdaptiveTabWidget(this))
    , m_wallet(new CorpWalletView(state, this))
    , m_industry(new CorpIndustryView(state, DefaultUseCompactFilterBars, this))
    , m_contracts(new CorpContractsView(state, DefaultUseCompactFilterBars, this))
    , m_orders(new CorpMarketOrdersView(state, DefaultUseCompactFilterBars, this))
    , m_assets(new CorpAssetsView(state, DefaultUseCompactFilterBars, this))
{
    // The title is 1.4 times the default point size and bold; the subtitle is greyed by being
    // disabled.
    QFont titleFont = m_title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setTextInteractionFlags(Qt::NoTextInteraction);
    m_subtitle->setEnabled(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 0);
    layout->addWidget(m_title);
    layout->addWidget(m_subtitle);
    layout->addWidget(m_tabs, 1);
    // Until render puts them in tabs, the pages are plain children of this widget, so hiding them
    // keeps them from showing loose over it.
    for (QWidget *page : std::initializer_list<QWidget *>{m_wallet, m_industry, m_contracts, m_orders, m_assets})
        page->hide();
    // render returns early until a corporation is set, so the observer can exist before
    // setCorporation is called.
    m_observer = std::make_unique<common::Observer>([this] { render(); });
}

CorpDetailView::~CorpDetailView() = default;

void CorpDetailView::setCorporation(const records::EVECorporation &corporation)
{
    // Only a new ID counts as a change; the same corporation with refreshed fields keeps its tab
    // set and current tab.
    const bool changed = !m_corporation || m_corporation->id != corporation.id;
    m_corporation = corporation;
    // Clearing the shown tabs makes render rebuild the tab set even when the new roles give the
    // same tabs.
    if (changed)
        m_shownTabs.clear();
    m_observer->renderNow();
    // This runs after renderNow, so the rebuilt tabs exist and a new corporation opens on its
    // first tab.
    if (changed && m_tabs->count() > 0)
        m_tabs->setCurrentIndex(0);
}

records::EVECorporation CorpDetailView::currentCorporation() const
{
    // Each call scans the stored list; without a match it returns the given record, or an empty
    // record if none was given.
    for (const records::EVECorporation &stored : m_state.corporations.get())
        if (m_corporation && stored.id == m_corporation->id)
            return stored;
    return m_corporation.value_or(records::EVECorporation{});
}

QString CorpDetailView::title() const
{
    return m_title->text();
}

QString CorpDetailView::subtitle() const
{
    return m_subtitle->text();
}

// DivisionNames shares the wallet page, and Contracts, like any unlisted value, falls through to
// the contracts page.
QWidget *CorpDetailView::pageFor(app::CorpData kind) const
{
    switch (kind) {
    case app::CorpData::Wallet:
    case app::CorpData::DivisionNames:
        return m_wallet;
    case app::CorpData::Industry:
        return m_industry;
    case app::CorpData::MarketOrders:
        return m_orders;
    case app::CorpData::Assets:
        return m_assets;
    case app::CorpData::Contracts:
        break;
    }
    return m_contracts;
}

void CorpDetailView::render()
{
    const records::EVECorporation current = currentCorporation();
    if (!m_corporation)
        return;
    m_title->setText(current.name);
    m_subtitle->setText(QStringLiteral("[") + current.ticker + QStringLiteral("]"));
    const std::vector<app::CorpTab> tabs = app::corpTabs(current.roles);
    // The selection is kept by widget, not index: if Assets was at index 4 and an earlier tab
    // drops out, Assets stays selected at index 3.
    if (tabs != m_shownTabs) {
        QWidget *selected = m_tabs->currentWidget();
        while (m_tabs->count() > 0)
            m_tabs->removeTab(0);
        for (const app::CorpTab &tab : tabs)
            m_tabs->addTab(pageFor(tab.kind), icons::icon(tab.symbol), tab.label);
        const int kept = m_tabs->indexOf(selected);
        m_tabs->setCurrentIndex(kept >= 0 ? kept : 0);
        m_shownTabs = tabs;
    }
    // Each tab the roles open gets the record; a tab loads when it is shown and holds
    // nothing for the corporation, so selecting it again retries a failed load. What
    // the tabs read as they start is theirs, not this view's: a scope of its own keeps
    // it out of the redraw.
    const common::ObservationScope loadsUnobserved;
    // Every tab in the set gets the record, not only the one on screen; the final branch covers
    // the assets page.
    for (const app::CorpTab &tab : tabs) {
        if (QWidget *page = pageFor(tab.kind); page == m_wallet)
            m_wallet->setCorporation(current);
        else if (page == m_industry)
            m_industry->setCorporation(current);
        else if (page == m_contracts)
            m_contracts->setCorporation(current);
        else if (page == m_orders)
            m_orders->setCorporation(current);
        else
            m_assets->setCorporation(current);
    }
}

} // namespace views

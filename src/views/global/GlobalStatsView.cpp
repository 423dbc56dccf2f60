/*
 * Builds the Global Stats page as one adaptive tab widget filling the view. tabEntries fixes each
 * tab's order, label and symbol, and the constructor makes one tab per entry by matching its
 * label. Every tab is handed the same application state. The page opens on the first entry.
 */
#include "views/global/GlobalStatsView.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include "views/global/GlobalAssetsTab.h"
#include "views/global/GlobalContractsTab.h"
#include "views/global/GlobalIndustryTab.h"
#include "views/global/GlobalMiningTab.h"
#include "views/global/GlobalOrdersTab.h"
#include "views/global/GlobalPlanetaryTab.h"
#include "views/global/GlobalTrackerTab.h"
#include "views/global/GlobalTrainingTab.h"
#include "views/global/GlobalWalletTab.h"
#include "views/global/GlobalWealthTab.h"
#include "views/kit/AdaptiveTabs.h"
#include "views/kit/Icons.h"

namespace global {

const std::vector<GlobalStatsView::TabEntry> &GlobalStatsView::tabEntries()
{
    // A function-local static, built on the first call and shared by every view; its order is the
    // order of the tabs.
    static const std::vector<TabEntry> entries{
        {QStringLiteral("Wealth"), QStringLiteral("chart.pie.fill")},
        {QStringLiteral("Tracker"), QStringLiteral("chart.xyaxis.line")},
        {QStringLiteral("Training"), QStringLiteral("brain.head.profile")},
        {QStringLiteral("Orders"), QStringLiteral("chart.line.uptrend.xyaxis")},
        {QStringLiteral("Wallet"), QStringLiteral("creditcard")},
        {QStringLiteral("Contracts"), QStringLiteral("doc.text")},
        {QStringLiteral("Industry"), QStringLiteral("hammer")},
        {QStringLiteral("Mining"), QStringLiteral("oilcan.fill")},
        {QStringLiteral("PI"), QStringLiteral("globe")},
        {QStringLiteral("Assets"), QStringLiteral("shippingbox")},
    };
    return entries;
}

GlobalStatsView::GlobalStatsView(app::AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_tabs(new views::AdaptiveTabWidget(this))
{
    setWindowTitle(QStringLiteral("Global Stats"));
    auto *layout = new QVBoxLayout(this);
    // Zero margins let the tab widget fill the whole view.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabs);
    m_tabs->setDocumentMode(true);
    for (const TabEntry &entry : tabEntries()) {
        QWidget *tab = nullptr;
        // The label picks which tab class to construct. Any label not matched below falls through
        // to the assets tab, so a new entry without its own branch shows Assets.
        if (entry.label == QLatin1String("Wealth"))
            tab = new GlobalWealthTab(state);
        else if (entry.label == QLatin1String("Tracker"))
            tab = new GlobalTrackerTab(state);
        else if (entry.label == QLatin1String("Training"))
            tab = new GlobalTrainingTab(state);
        else if (entry.label == QLatin1String("Orders"))
            tab = new GlobalOrdersTab(state);
        else if (entry.label == QLatin1String("Wallet"))
            tab = new GlobalWalletTab(state);
        else if (entry.label == QLatin1String("Contracts"))
            tab = new GlobalContractsTab(state);
        else if (entry.label == QLatin1String("Industry"))
            tab = new GlobalIndustryTab(state);
        else if (entry.label == QLatin1String("Mining"))
            tab = new GlobalMiningTab(state);
        else if (entry.label == QLatin1String("PI"))
            tab = new GlobalPlanetaryTab(state);
        else
            tab = new GlobalAssetsTab(state);
        // The tab is made without a parent, and addTab hands it to m_tabs; the entry's label
        // doubles as the tab title.
        m_tabs->addTab(tab, views::icons::icon(entry.symbol), entry.label);
    }
    // Index 0 is "Wealth".
    m_tabs->setCurrentIndex(0);
}

} // namespace global

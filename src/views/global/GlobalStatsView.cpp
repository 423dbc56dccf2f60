#include "views/global/GlobalStatsView.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include "views/global/GlobalTrackerTab.h"
#include "views/global/GlobalWealthTab.h"
#include "views/kit/EmptyStatePanel.h"
#include "views/kit/Icons.h"

namespace global {

const std::vector<GlobalStatsView::TabEntry> &GlobalStatsView::tabEntries()
{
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
    , m_tabs(new QTabWidget(this))
{
    setWindowTitle(QStringLiteral("Global Stats"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabs);
    m_tabs->setDocumentMode(true);
    for (const TabEntry &entry : tabEntries()) {
        QWidget *tab = nullptr;
        if (entry.label == QLatin1String("Wealth"))
            tab = new GlobalWealthTab(state);
        else if (entry.label == QLatin1String("Tracker"))
            tab = new GlobalTrackerTab(state);
        else
            tab = views::notAvailablePage(entry.label);
        m_tabs->addTab(tab, views::icons::icon(entry.symbol), entry.label);
    }
    m_tabs->setCurrentIndex(0);
}

} // namespace global

#include "views/settings/SettingsView.h"

#include <algorithm>

#include <QTabBar>

#include "views/kit/Icons.h"
#include "views/settings/CapitalPricesTab.h"
#include "views/settings/GeneralSettingsTab.h"
#include "views/settings/GlobalStatsSettingsTab.h"
#include "views/settings/SettingsChoices.h"

namespace views::settings {

SettingsView::SettingsView(app::AppState &state, QWidget *parent)
    : QTabWidget(parent)
{
    setObjectName(QStringLiteral("settings-view"));
    setDocumentMode(true);
    m_general = new GeneralSettingsTab(state, this);
    addTab(m_general, icons::icon(QStringLiteral("gear")), QStringLiteral("General"));
    addTab(new CapitalPricesTab(state, this), icons::icon(QStringLiteral("dollarsign.circle")), QStringLiteral("Capital Prices"));
    addTab(new GlobalStatsSettingsTab(state, this), icons::icon(QStringLiteral("chart.pie")), QStringLiteral("Global Stats"));
    connect(m_general, &GeneralSettingsTab::tabSizeChanged, this, &SettingsView::fitToTab);
    connect(this, &QTabWidget::currentChanged, this, &SettingsView::fitToTab);
    fitToTab();
}

QSize SettingsView::currentTabSize() const
{
    switch (currentIndex()) {
    case 1:
        return {SettingsTabWidth, CapitalPricesTabHeight};
    case 2:
        return {SettingsTabWidth, GlobalStatsTabHeight};
    default:
        return m_general->tabSize();
    }
}

// The window is as tall as the tallest tab, so switching tabs never moves its lower
// edge; only the general tab's own growth (a download, the price aggregate's block)
// can make it taller.
void SettingsView::fitToTab()
{
    const int height = std::max({m_general->tabSize().height(), CapitalPricesTabHeight, GlobalStatsTabHeight});
    setFixedSize(SettingsTabWidth, height + tabBar()->sizeHint().height());
    emit tabSizeChanged();
}

} // namespace views::settings

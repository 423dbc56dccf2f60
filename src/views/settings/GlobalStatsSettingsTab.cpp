/*
 * Shows the include-corporations toggle and, below it, one checkbox per corporation from the
 * state; each checkbox writes straight back to the state. render rebuilds the whole corporation
 * list on each call from the toggle's state, the corporation list and the included IDs. The
 * observer made last in the constructor is what calls render, once every widget it uses exists.
 */
#include "views/settings/GlobalStatsSettingsTab.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "common/Observation.h"
#include "views/settings/SettingsRows.h"

namespace views::settings {

GlobalStatsSettingsTab::GlobalStatsSettingsTab(app::AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("global-stats-settings"));
    auto *layout = new QVBoxLayout(this);

    auto *includeBox = new QGroupBox(this);
    auto *includeLayout = new QVBoxLayout(includeBox);
    m_include = new QCheckBox(QStringLiteral("Include corporations in global stats?"), includeBox);
    m_include->setObjectName(QStringLiteral("include-corporations"));
    includeLayout->addWidget(m_include);
    layout->addWidget(includeBox);
    QLabel *footer = captionLabel(QStringLiteral("You can select which corporations to include below when this setting "
                                                 "is enabled."),
                                  this);
    footer->setWordWrap(true);
    layout->addWidget(footer);

    m_corporations = new QGroupBox(QStringLiteral("Corporations"), this);
    m_corporations->setObjectName(QStringLiteral("corporations"));
    m_corporationList = new QVBoxLayout(m_corporations);
    layout->addWidget(m_corporations);
    layout->addStretch(1);

    // Only clicked is connected, so render's setChecked never sends the value back to the state.
    connect(m_include, &QCheckBox::clicked, this, [this](bool on) { m_state.setIncludeCorpsInGlobalStats(on); });
    m_observer = std::make_unique<common::Observer>([this] { render(); });
}

GlobalStatsSettingsTab::~GlobalStatsSettingsTab() = default;

void GlobalStatsSettingsTab::render()
{
    const bool include = m_state.includeCorpsInGlobalStats();
    m_include->setChecked(include);
    // The group is hidden, not emptied: the rows below are still rebuilt, so they are current when
    // the group shows again.
    m_corporations->setVisible(include);

    // takeAt(0) returns null once the layout is empty. Each row widget is deleted with its item,
    // which also removes its toggle's connection before the new rows are made.
    while (QLayoutItem *item = m_corporationList->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const std::vector<records::EVECorporation> &corporations = m_state.corporations.get();
    const app::IDSet &included = m_state.includedGlobalCorpIDs();
    // With no corporations the group gets a single hint instead of rows, and render returns early.
    if (corporations.empty()) {
        QLabel *empty = captionLabel(QStringLiteral("No director-accessible corporations. Add one with “Add Corporation” "
                                                    "in the sidebar."),
                                     m_corporations);
        empty->setObjectName(QStringLiteral("no-corporations"));
        empty->setWordWrap(true);
        m_corporationList->addWidget(empty);
        return;
    }
    for (const records::EVECorporation &corporation : corporations) {
        auto *row = new QWidget(m_corporations);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->addWidget(titledCaption(corporation.name, QStringLiteral("[") + corporation.ticker + QStringLiteral("]"), row),
                             1);
        auto *toggle = new QCheckBox(row);
        // Named by ID, for example "corporation-42", so each toggle can be found by the
        // corporation it stands for.
        toggle->setObjectName(QStringLiteral("corporation-") + QString::number(corporation.id));
        toggle->setChecked(included.contains(corporation.id));
        // The ID is copied so the lambda holds it by value rather than referring into the vector
        // the loop walks.
        const app::ID id = corporation.id;
        connect(toggle, &QCheckBox::clicked, this, [this, id](bool on) { m_state.setCorporationIncluded(id, on); });
        rowLayout->addWidget(toggle);
        m_corporationList->addWidget(row);
    }
}

} // namespace views::settings

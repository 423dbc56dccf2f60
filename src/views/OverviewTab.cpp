/*
 * Shows one fixed label and only stores the character given to setCharacter, without redrawing
 * anything.
 */
#include "views/OverviewTab.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/AppState.h"

namespace views {

OverviewTab::OverviewTab(app::AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("not available yet"), this));
}

void OverviewTab::setCharacter(const app::EVECharacter &character)
{
    m_character = character;
}

} // namespace views

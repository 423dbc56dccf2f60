#include "views/kit/RefreshControl.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QToolButton>

#include "app/AppState.h"
#include "common/Observation.h"
#include "views/kit/CardView.h"
#include "views/kit/Icons.h"

namespace views {

QString refreshTitle(bool canRefresh, qint64 secondsRemaining)
{
    return canRefresh ? QStringLiteral("Refresh") : QStringLiteral("Wait %1s").arg(secondsRemaining);
}

RefreshControl::RefreshControl(app::AppState &state, std::function<bool(qint64)> isLoading,
                               std::function<void(const records::EVECharacter &)> onRefresh, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_isLoading(std::move(isLoading))
    , m_onRefresh(std::move(onRefresh))
    , m_button(new QToolButton(this))
    , m_spinner(new BusySpinner(16, this))
    , m_countdown(new QTimer(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button);
    layout->addWidget(m_spinner);
    m_button->setObjectName(QStringLiteral("refreshButton"));
    m_button->setIcon(icons::icon(QStringLiteral("arrow.clockwise")));
    m_button->setProperty("symbol", QStringLiteral("arrow.clockwise"));
    m_button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_button->setAutoRaise(true);
    connect(m_button, &QToolButton::clicked, this, [this] {
        if (m_character.id == 0 || !m_state.canManualRefresh(m_character))
            return;
        m_state.recordManualRefresh(m_character);
        m_onRefresh(m_character);
    });
    // A whole second at a time, like the title; the last tick lands on the end.
    m_countdown->setInterval(1000);
    connect(m_countdown, &QTimer::timeout, this, [this] { m_observer->renderNow(); });
    m_observer = std::make_unique<common::Observer>([this] { render(); });
}

RefreshControl::~RefreshControl() = default;

void RefreshControl::setCharacter(const records::EVECharacter &character)
{
    m_character = character;
    m_observer->renderNow();
}

void RefreshControl::render()
{
    const bool loading = m_character.id != 0 && m_isLoading(m_character.id);
    m_spinner->setVisible(loading);
    m_button->setVisible(!loading);
    const bool can = m_state.canManualRefresh(m_character);
    m_button->setText(refreshTitle(can, m_state.manualRefreshSecondsRemaining(m_character)));
    m_button->setEnabled(can && m_character.id != 0);
    if (can)
        m_countdown->stop();
    else if (!m_countdown->isActive())
        m_countdown->start();
}

} // namespace views

#include "views/kit/RefreshControl.h"

#include <algorithm>
#include <chrono>

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>

#include "app/AppState.h"
#include "common/Observation.h"
#include "views/kit/CardView.h"
#include "views/kit/Icons.h"
#include "views/kit/PlainText.h"
#include "views/kit/Style.h"

namespace views {

RefreshButtonState refreshButtonState(bool loading, bool canRefresh, qint64 secondsRemaining)
{
    if (loading)
        return {true, {}, false};
    if (canRefresh)
        return {false, QStringLiteral("Refresh"), true};
    return {false, QStringLiteral("Wait %1s").arg(secondsRemaining), false};
}

QString heldRefreshText(const QDateTime &until, const QLocale &locale, const QString &what)
{
    return QStringLiteral("The game's API asked to wait until %1. %2 runs then.")
        .arg(locale.toString(until.toLocalTime().time(), QLocale::LongFormat), what);
}

RefreshControl::RefreshControl(app::AppState &state, QString what, IsLoading isLoading, Load load, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_what(std::move(what))
    , m_isLoading(std::move(isLoading))
    , m_load(std::move(load))
    , m_wait(plainLabel(QString(), this))
    , m_button(new QToolButton(this))
    , m_spinner(new BusySpinner(16, this))
    , m_cooldownTick(new QTimer(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_wait->setObjectName(QStringLiteral("refreshWait"));
    m_wait->setContentsMargins(0, 0, 6, 0);
    m_wait->hide();
    style::apply(m_wait, style::TextStyle::Caption, style::Level::Secondary);
    layout->addWidget(m_wait);
    m_button->setObjectName(QStringLiteral("refreshButton"));
    m_button->setIcon(icons::icon(QStringLiteral("arrow.clockwise")));
    m_button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_button->setAutoRaise(true);
    // The spinner stands in the button's place, centred in the button's width: the two
    // take turns in one slot, which keeps its width while either shows.
    auto *spinnerPlace = new QWidget(this);
    auto *centred = new QHBoxLayout(spinnerPlace);
    centred->setContentsMargins(0, 0, 0, 0);
    centred->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_slot = new QStackedLayout;
    layout->addLayout(m_slot);
    m_slot->addWidget(m_button);
    m_slot->addWidget(spinnerPlace);
    reserveWidestTitle();
    connect(m_button, &QToolButton::clicked, this, &RefreshControl::press);

    m_cooldownTick->setObjectName(QStringLiteral("refreshCountdown"));
    m_cooldownTick->setSingleShot(true);
    connect(m_cooldownTick, &QTimer::timeout, this, [this] { m_observer->renderNow(); });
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
    const bool can = m_state.canManualRefresh(m_character);
    const qint64 seconds = m_state.manualRefreshSecondsRemaining(m_character);
    const RefreshButtonState shown = refreshButtonState(m_isLoading(m_state, m_character.id), can, seconds);
    m_slot->setCurrentIndex(shown.busy ? 1 : 0);
    m_button->setText(shown.title);
    // Held for the API's wait, it runs by itself when the wait ends; another press
    // could only wait with it.
    const std::optional<QDateTime> until = m_state.refreshHeldUntil.get();
    const bool held = until && m_character.id != 0 && m_state.isRefreshHeld(m_character.id, m_what);
    const QString waitText = held ? heldRefreshText(*until, QLocale(), QStringLiteral("The refresh")) : QString();
    m_wait->setText(waitText);
    m_wait->setVisible(held);
    m_button->setEnabled(shown.enabled && m_character.id != 0 && !held);
    m_button->setToolTip(waitText.toHtmlEscaped());
    // The cooldown runs out without any observed value changing: while it runs, look
    // again each second, which also keeps the count of seconds current.
    if (can)
        m_cooldownTick->stop();
    else
        m_cooldownTick->start(std::chrono::seconds(1));
}

void RefreshControl::reserveWidestTitle()
{
    // "Refresh" and every "Wait <n>s" take the same width, and so does the spinner in
    // their place: a change between them lays nothing out anew. Otherwise the button
    // would be shown, and might be painted, in the width of what stood there before
    // the window's layout caught up ("⟳ …" for "Wait 26s").
    const QFontMetrics metrics = m_button->fontMetrics();
    const auto textWidth = [&metrics](const QString &text) { return metrics.size(Qt::TextShowMnemonic, text).width(); };
    const int chrome = m_button->sizeHint().width() - textWidth(m_button->text());
    int widest = textWidth(refreshButtonState(false, true, 0).title);
    for (qint64 seconds = 0; seconds <= static_cast<qint64>(app::AppState::manualCooldown); ++seconds)
        widest = std::max(widest, textWidth(refreshButtonState(false, false, seconds).title));
    m_button->setMinimumWidth(chrome + widest);
}

void RefreshControl::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        reserveWidestTitle();
}

void RefreshControl::press()
{
    if (m_character.id == 0)
        return;
    m_state.requestRefresh(m_character, m_what, m_load, true);
}

} // namespace views

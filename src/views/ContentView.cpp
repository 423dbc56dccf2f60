/*
 * Shows the character list with a warning or busy marker per character, wires the Add and Refresh
 * All buttons to detached AppState tasks, and ticks once a minute to ask AppState whether the
 * automatic refresh is due. Rendering and the error alert each run through their own
 * common::Observer. The constructor starts startUp, which restores snapshots or enters demo mode,
 * prepares the static data and then refreshes; QPointer guards let the view be destroyed while
 * that sequence or the alert is still pending.
 */
#include "views/ContentView.h"

#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "common/Observation.h"
#include "platform/Settings.h"
#include "staticdata/SDEService.h"

namespace views {

namespace {

qint64 autoRefreshInterval()
{
    // Read again on every tick, so a changed setting applies at the next minute; 60 is passed as
    // the fallback value.
    return platform::Settings().integer(QStringLiteral("autoRefreshIntervalMinutes"), 60);
}

// Detached tasks started from the window: their failures are already recorded in
// the state by the operations themselves.
void detach(QCoro::Task<> task, QObject *context)
{
    // Tying the task to the widget lets it run without being awaited; the callback has nothing
    // left to do.
    QCoro::connect(std::move(task), context, [] {});
}

} // namespace

ContentView::ContentView(app::AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_list(new QListWidget(this))
    , m_empty(new QLabel(this))
    , m_add(new QPushButton(QStringLiteral("Add Character"), this))
    , m_refreshAll(new QPushButton(QStringLiteral("Refresh All"), this))
    , m_timer(new QTimer(this))
{
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setText(QStringLiteral("No Characters\nUse the + button to add your first EVE character."));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_add);
    buttons->addWidget(m_refreshAll);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    // List and empty label share the space with equal stretch; render shows exactly one of them.
    layout->addWidget(m_list, 1);
    layout->addWidget(m_empty, 1);

    // The button is disabled by render while a character or a corporation is being added.
    connect(m_add, &QPushButton::clicked, this, [this] { detach(m_state.addCharacter(), this); });
    connect(m_refreshAll, &QPushButton::clicked, this, [this] { detach(m_state.refreshAll(), this); });
    connect(m_timer, &QTimer::timeout, this, &ContentView::checkAutoRefresh);
    // 60,000 ms: the refresh check runs once a minute.
    m_timer->start(60'000);

    m_observer = std::make_unique<common::Observer>([this] { render(); });
    m_alertObserver = std::make_unique<common::Observer>([this] { showAlertIfRaised(); });
    detach(startUp(), this);
}

ContentView::~ContentView() = default;

void ContentView::render()
{
    const auto &characters = m_state.characters.get();
    m_list->clear();
    for (const app::EVECharacter &character : characters) {
        QString line = character.name;
        // An error takes precedence over the busy marker: a busy character with an error shows
        // only the warning.
        if (const auto error = m_state.characterErrors.get().constFind(character.id);
            error != m_state.characterErrors.get().cend())
            line += QStringLiteral("  ⚠ ") + *error;
        else if (m_state.isCharacterBusy(character.id))
            line += QStringLiteral("  …");
        m_list->addItem(line); // items are plain text
    }
    m_list->setVisible(!characters.empty());
    m_empty->setVisible(characters.empty());
    m_add->setEnabled(!m_state.isAddingCharacter.get() && !m_state.isAddingCorp.get());
    m_refreshAll->setEnabled(m_state.canRefreshAny());
}

void ContentView::showAlertIfRaised()
{
    // exec below runs a nested event loop in which the observer can fire again; m_alertOpen stops
    // a second box from opening on top of the first.
    if (!m_state.showError.get() || m_alertOpen)
        return;
    m_alertOpen = true;
    const auto &message = m_state.errorMessage.get();
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Error"),
                    message ? *message : QStringLiteral("An unknown error occurred."), QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    // The view may be destroyed during exec, so members are touched afterwards only if it still
    // exists.
    QPointer<ContentView> self(this);
    box.exec();
    if (!self)
        return;
    m_alertOpen = false;
    // showError is cleared only after the box is dismissed, so one raise shows one box.
    m_state.showError.set(false);
}

void ContentView::checkAutoRefresh()
{
    if (m_state.shouldAutoRefresh(autoRefreshInterval()))
        detach(m_state.refreshEverything(), this);
}

QCoro::Task<> ContentView::startUp()
{
    // Each co_await can outlive the view; self is checked before work that needs it, and the state
    // is reached through a local reference.
    QPointer<ContentView> self(this);
    app::AppState &state = m_state;
    if (state.isDemoMode.get()) {
        state.enterDemoMode();
        co_return;
    }
    const bool restored = state.loadSnapshots();
    co_await state.sde().prepare();
    if (!self)
        co_return;
    // Without a restored snapshot everything is refreshed; with one, the full refresh runs only if
    // due, then character info and corporations are updated.
    if (!restored) {
        co_await state.refreshEverything();
    } else {
        if (state.shouldAutoRefresh(autoRefreshInterval()))
            co_await state.refreshEverything();
        co_await state.refreshAllCharacterInfo();
        co_await state.discoverCorporations();
    }
    if (self)
        m_didColdLaunch = true;
}

} // namespace views

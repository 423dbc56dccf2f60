/*
 * Frames a per-character list screen: a toolbar with the refresh control above a stack of pages
 * for loading, empty and the subclass's content. The observer made in setContent calls render.
 * render picks the page from whether the subclass holdsData and whether the configured loading
 * test is true, calls renderContent on the list page, and calls renderAlways every time. Coming on
 * screen, or switching to a different character while visible, calls loadIfNeeded, which starts
 * the loader only when nothing is held.
 */
#include "views/industry/CharacterListScreen.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "common/Observation.h"
#include "platform/Clock.h"
#include "views/kit/CardView.h"
#include "views/kit/EmptyStatePanel.h"
#include "views/kit/ScreenParts.h"
#include "views/kit/ShownClock.h"

namespace views {

namespace {

// These indexes follow the order pages enter m_stack, so the content must be added third, as
// setContent does.
enum Page { LoadingPage, EmptyPage, ContentPage };

} // namespace

CharacterListScreen::CharacterListScreen(app::AppState &state, Config config, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_config(std::move(config))
    , m_now(state.clock().now())
    , m_refresh(new RefreshControl(state, m_config.refreshName, m_config.loading, m_config.loader, this))
    , m_stack(new QStackedWidget(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(12, 6, 12, 2);
    toolbar->addStretch(1);
    toolbar->addWidget(m_refresh);
    layout->addLayout(toolbar);
    layout->addWidget(m_stack, 1);

    m_stack->addWidget(loadingPage(m_config.loadingText, m_stack));
    m_stack->addWidget(new EmptyStatePanel(m_config.emptySymbol, m_config.emptyTitle, m_config.emptyDescription, m_stack));

    if (m_config.hasClock)
        new ShownClock(this, state.clock(), [this](const QDateTime &now) { advanceTo(now); });
}

CharacterListScreen::~CharacterListScreen() = default;

void CharacterListScreen::setContent(QWidget *content)
{
    m_content = content;
    m_stack->addWidget(content);
    // Rendering starts only once the screen has all its parts.
    m_observer = std::make_unique<common::Observer>([this] { render(); });
}

QWidget *CharacterListScreen::filteredListContent(FilterHeader *header, const QString &noMatch, QListView *list)
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    header->setParent(content);
    layout->addWidget(header);
    layout->addWidget(divider(Qt::Horizontal, content));
    // showRows reads index 1 of this stack as the list and index 0 as the no-match message, and it
    // needs this call to have run first.
    m_rowStack = rowList(noMatch, list, content);
    layout->addWidget(m_rowStack, 1);
    connect(header, &FilterHeader::searchChanged, this, [this] { rerender(); });
    return content;
}

void CharacterListScreen::showRows(bool any)
{
    m_rowStack->setCurrentIndex(any ? 1 : 0);
}

void CharacterListScreen::setCharacter(const records::EVECharacter &character)
{
    // Only a different id, and only while visible, can start a load; the same character just
    // re-renders.
    const bool other = character.id != m_character.id;
    m_character = character;
    m_refresh->setCharacter(character);
    rerender();
    if (other && isVisible())
        loadIfNeeded();
}

void CharacterListScreen::advanceTo(const QDateTime &now)
{
    m_now = now;
    tick();
}

void CharacterListScreen::rerender()
{
    // Until setContent has made the observer, a re-render does nothing.
    if (m_observer)
        m_observer->renderNow();
}

void CharacterListScreen::tick()
{
    rerender();
}

void CharacterListScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    rerender();
    loadIfNeeded();
}

void CharacterListScreen::loadIfNeeded()
{
    // An id of 0 means no character is set, so nothing is loaded.
    if (m_character.id == 0)
        return;
    bool held = false;
    {
        // A look, not a subscription: the render subscribes for itself.
        common::ObservationScope scope;
        held = holdsData();
    }
    if (!held)
        runDetached(m_config.loader(m_state, m_character), &m_state);
}

void CharacterListScreen::render()
{
    // With no character, both tests are false, whatever the subclass or loader would report.
    const bool held = m_character.id != 0 && holdsData();
    const bool loading = m_character.id != 0 && m_config.loading(m_state, m_character.id);
    m_display = listDisplay(loading, held);
    switch (m_display) {
    case ListDisplay::Loading:
        m_stack->setCurrentIndex(LoadingPage);
        break;
    case ListDisplay::Empty:
        m_stack->setCurrentIndex(EmptyPage);
        break;
    case ListDisplay::List:
        m_stack->setCurrentIndex(ContentPage);
        renderContent();
        break;
    }
    // Runs after the page switch on every render, including the loading and empty ones.
    renderAlways();
}

} // namespace views

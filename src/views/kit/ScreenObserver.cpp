#include "views/kit/ScreenObserver.h"

#include <QEvent>
#include <QWidget>

namespace views {

ScreenObserver::ScreenObserver(QWidget *screen, std::function<void()> render)
    : QObject(screen)
    , m_screen(screen)
    , m_render(std::move(render))
    , m_observer([this] { renderIfShown(); })
{
    // The show event reaches this filter before the screen's own showEvent, so what
    // the screen does on showing sees the caught-up render.
    m_screen->installEventFilter(this);
}

ScreenObserver::~ScreenObserver() = default;

void ScreenObserver::renderNow()
{
    m_observer.renderNow();
}

bool ScreenObserver::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_screen && event->type() == QEvent::Show && m_stale)
        m_observer.renderNow();
    return QObject::eventFilter(watched, event);
}

void ScreenObserver::renderIfShown()
{
    // A hidden screen reads nothing here, so it holds no subscriptions either: later
    // changes cost nothing until it is shown.
    if (!m_screen->isVisible()) {
        m_stale = true;
        return;
    }
    m_stale = false;
    m_render();
}

} // namespace views

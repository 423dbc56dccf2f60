#include "views/kit/ShownClock.h"

#include <QEvent>
#include <QWidget>

#include "platform/Clock.h"

namespace views {

ShownClock::ShownClock(QWidget *screen, const platform::Clock &clock, std::function<void(const QDateTime &)> moved)
    : QObject(screen)
    , m_clock(clock)
    , m_moved(std::move(moved))
{
    m_timer.setInterval(30'000);
    connect(&m_timer, &QTimer::timeout, this, [this] { m_moved(m_clock.now()); });
    // Seen before the screen's own show event, so that it draws the rows at this time.
    screen->installEventFilter(this);
}

bool ShownClock::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show) {
        m_moved(m_clock.now());
        m_timer.start();
    } else if (event->type() == QEvent::Hide) {
        m_timer.stop();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace views

#pragma once

#include <functional>

#include <QDateTime>
#include <QObject>
#include <QTimer>

class QWidget;

namespace platform {
class Clock;
}

namespace views {

// The clock of a screen whose rows show times that move on (progress, time left): it
// reads the time when `screen` comes on screen and every 30 seconds while it stays
// there, and hands it to `moved`; a hidden screen's clock stands still, so nothing is
// redrawn that no one sees. The screen owns it.
class ShownClock final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShownClock)

public:
    ShownClock(QWidget *screen, const platform::Clock &clock, std::function<void(const QDateTime &)> moved);

    [[nodiscard]] bool isRunning() const { return m_timer.isActive(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const platform::Clock &m_clock;
    std::function<void(const QDateTime &)> m_moved;
    QTimer m_timer;
};

} // namespace views

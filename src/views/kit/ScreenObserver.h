#pragma once

#include <functional>

#include <QObject>

#include "common/Observation.h"

class QWidget;

namespace views {

// The observer of a screen that does no work while it is not shown. It renders inside
// an observation scope while the screen is visible, and again (once per event-loop
// turn) when anything the last render read changes. While the screen is hidden, a
// change, or a request to render, only marks it stale: the render waits, reading
// nothing, until the screen is next shown, and then runs once. The first render waits
// for the first showing too.
//
// A child of the screen; a screen whose render touches its members holds it in a
// member declared after them, so it goes first.
class ScreenObserver final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScreenObserver)

public:
    ScreenObserver(QWidget *screen, std::function<void()> render);
    ~ScreenObserver() override;

    // Renders at once while the screen is shown; otherwise when it is next shown.
    void renderNow();
    // For what changes without any observed property changing (the clock): the next
    // showing renders even when nothing it read has changed. Meant for a hidden screen.
    void markStale() { m_stale = true; }
    // True while a render waits for the screen to be shown.
    [[nodiscard]] bool isStale() const { return m_stale; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void renderIfShown();

    QWidget *m_screen;
    std::function<void()> m_render;
    bool m_stale = true;
    common::Observer m_observer;
};

} // namespace views

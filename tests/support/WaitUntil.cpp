/*
 * Polls a condition while running the Qt event loop, using a repeating 5 ms timer as the wake-up
 * and a two-minute deadline.
 */
#include "support/WaitUntil.h"

#include <chrono>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

namespace testsupport {

namespace {

constexpr std::chrono::minutes NeverComes(2);

} // namespace

bool waitUntil(const std::function<bool()> &condition)
{
    // A condition that already holds returns before the timer and deadline exist.
    if (condition())
        return true;
    const QDeadlineTimer giveUp(NeverComes);
    // Only wakes the loop to look again.
    QTimer wake;
    wake.start(5);
    while (!condition()) {
        if (giveUp.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

} // namespace testsupport

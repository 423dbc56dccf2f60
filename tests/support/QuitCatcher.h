#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace testsupport {

// Takes the application's quit requests once every filter installed after it has
// seen them, so that the test's own event loops keep running. Header only.
class QuitCatcher final : public QObject
{
public:
    QuitCatcher() { QCoreApplication::instance()->installEventFilter(this); }
    int quits = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Quit)
            return false;
        ++quits;
        return true;
    }
};

} // namespace testsupport

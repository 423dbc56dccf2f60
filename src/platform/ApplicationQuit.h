#pragma once

#include <QObject>

class QSocketNotifier;

namespace platform {

// Asks the application to quit as QApplication::quit() does, by a quit event that
// every window and filter sees (a download sheet ends its download first), but
// queued: it also works from inside an event handler and before the main event loop
// runs.
void requestApplicationQuit();

// Turns SIGTERM (what a desktop session sends at logout and shutdown), SIGINT and
// SIGHUP into requestApplicationQuit(), so they end the run as the Quit command does,
// its last writes kept, instead of killing the process. The handler only writes
// to a pipe; the event loop reads it. One at a time per process; the former handlers
// come back when it goes.
class QuitSignals final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuitSignals)

public:
    explicit QuitSignals(QObject *parent = nullptr);
    ~QuitSignals() override;

signals:
    // In the event loop, once for each signal that arrived, as its quit is asked.
    void received(int signal);

private:
    void readSignals();

    QSocketNotifier *m_notifier = nullptr;
};

} // namespace platform

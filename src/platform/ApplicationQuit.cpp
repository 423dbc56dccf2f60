#include "platform/ApplicationQuit.h"

#include <array>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QSocketNotifier>

namespace platform {

namespace {

constexpr std::array QuitSignalNumbers{SIGTERM, SIGINT, SIGHUP};

// The pipe's two ends: the handler writes into [0], the event loop reads [1].
int s_pipe[2] = {-1, -1};
std::array<struct sigaction, QuitSignalNumbers.size()> s_former{};

extern "C" void onQuitSignal(int signal)
{
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // Non-blocking: with the pipe full, a quit is asked already.
    (void)::write(s_pipe[0], &number, 1);
    errno = saved;
}

} // namespace

void requestApplicationQuit()
{
    // Queued, so whatever asked returns first; sent then rather than posted, as Qt
    // drops a posted quit while it holds another one for the application.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            QEvent quit(QEvent::Quit);
            QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
        },
        Qt::QueuedConnection);
}

QuitSignals::QuitSignals(QObject *parent)
    : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, s_pipe) != 0)
        return;
    m_notifier = new QSocketNotifier(s_pipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::readSignals);
    for (std::size_t i = 0; i < QuitSignalNumbers.size(); ++i) {
        struct sigaction action = {};
        action.sa_handler = onQuitSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(QuitSignalNumbers[i], &action, &s_former[i]);
    }
}

QuitSignals::~QuitSignals()
{
    if (!m_notifier)
        return;
    for (std::size_t i = 0; i < QuitSignalNumbers.size(); ++i)
        ::sigaction(QuitSignalNumbers[i], &s_former[i], nullptr);
    ::close(s_pipe[0]);
    ::close(s_pipe[1]);
    s_pipe[0] = s_pipe[1] = -1;
}

void QuitSignals::readSignals()
{
    unsigned char number = 0;
    while (::read(s_pipe[1], &number, 1) == 1) {
        emit received(number);
        requestApplicationQuit();
    }
}

} // namespace platform

#include "platform/InstanceLock.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

namespace platform {

InstanceLock::InstanceLock(const QString &folder)
    : m_folder(folder)
{
    if (folder.isEmpty()) {
        m_problem = QStringLiteral("no folder for application data is known");
        return;
    }
    // The file itself stays: removing it on the way out would let a start that opened
    // it just before lock a file no longer in the folder.
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(QStringLiteral("Quillmere.lock")));
    do {
        m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0) {
        refuse(errno);
        return;
    }
    int locked = -1;
    do {
        locked = ::flock(m_fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const int error = errno;
        ::close(m_fd);
        m_fd = -1;
        if (error == EWOULDBLOCK)
            m_state = State::HeldElsewhere;
        else
            refuse(error);
        return;
    }
    // A lock file left from an earlier run opens even in a folder that has since become
    // read-only; every other file of the run must be created there too.
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0) {
        const int error = errno;
        ::close(m_fd);
        m_fd = -1;
        refuse(error);
        return;
    }
    m_state = State::Held;
}

InstanceLock::~InstanceLock()
{
    // Closing the only descriptor of the open file releases the lock.
    if (m_fd >= 0)
        ::close(m_fd);
}

void InstanceLock::refuse(int error)
{
    m_state = State::Unavailable;
    m_problem = qt_error_string(error);
}

} // namespace platform

#include "platform/InstanceLock.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

namespace platform {

namespace {

QString lockFileProblem(const QString &lockPath, const QString &problem)
{
    return QStringLiteral("%1: %2").arg(lockPath, problem);
}

} // namespace

InstanceLock::InstanceLock(const QString &folder)
    : m_folder(folder)
{
    if (folder.isEmpty()) {
        m_problem = QStringLiteral("no folder for application data is known");
        return;
    }
    // The file itself stays: removing it on the way out would let a start that opened
    // it just before lock a file no longer in the folder.
    const QString lockPath = QDir(folder).filePath(QStringLiteral("Quillmere.lock"));
    const QByteArray path = QFile::encodeName(lockPath);
    do {
        m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0) {
        refuse(errno);
        // A lock file that is there and still does not open (a folder of its name, a
        // file of another user) is what the user must mend: the problem names it.
        // One that is not there could not be made in the folder, the folder's fault.
        struct stat existing {};
        if (::lstat(path.constData(), &existing) == 0)
            m_problem = lockFileProblem(lockPath, m_problem);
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
        if (error == EWOULDBLOCK) {
            m_state = State::HeldElsewhere;
        } else {
            refuse(error);
            m_problem = lockFileProblem(lockPath, m_problem);
        }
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

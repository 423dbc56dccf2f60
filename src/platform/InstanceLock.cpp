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

// What a quitting owner writes into its lock file. A start that takes the lock empties
// the file, so a mark left by a process that has gone is never read as current.
constexpr char QuittingMark[] = "quitting\n";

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
    take();
}

InstanceLock::~InstanceLock()
{
    // Closing the only descriptor of the open file releases the lock.
    if (m_fd >= 0)
        ::close(m_fd);
}

InstanceLock::State InstanceLock::tryAgain()
{
    if (m_state == State::HeldElsewhere)
        take();
    return m_state;
}

QByteArray InstanceLock::lockPath() const
{
    return QFile::encodeName(QDir(m_folder).filePath(QStringLiteral("Quillmere.lock")));
}

void InstanceLock::take()
{
    // The file itself stays: removing it on the way out would let a start that opened
    // it just before lock a file no longer in the folder.
    const QByteArray path = lockPath();
    const QString lockFile = QFile::decodeName(path);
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
            m_problem = lockFileProblem(lockFile, m_problem);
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
            m_problem = lockFileProblem(lockFile, m_problem);
        }
        return;
    }
    // A lock file left from an earlier run opens even in a folder that has since become
    // read-only; every other file of the run must be created there too.
    if (::access(QFile::encodeName(m_folder).constData(), W_OK | X_OK) != 0) {
        const int error = errno;
        ::close(m_fd);
        m_fd = -1;
        refuse(error);
        return;
    }
    // The previous owner's word is no longer true.
    (void)::ftruncate(m_fd, 0);
    m_state = State::Held;
}

void InstanceLock::markQuitting()
{
    if (m_state != State::Held)
        return;
    // Written in one call, so a start reading meanwhile sees all of it or nothing.
    (void)::pwrite(m_fd, QuittingMark, sizeof QuittingMark - 1, 0);
}

bool InstanceLock::ownerQuitting() const
{
    if (m_state != State::HeldElsewhere)
        return false;
    QFile file(QFile::decodeName(lockPath()));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(sizeof QuittingMark) == QByteArray(QuittingMark);
}

void InstanceLock::refuse(int error)
{
    m_state = State::Unavailable;
    m_problem = qt_error_string(error);
}

} // namespace platform

#pragma once

#include <QString>

namespace platform {

// Ownership of the application folder by one process at a time, taken before anything
// in the folder is opened. It is the kernel's lock on a file in the folder, held for as
// long as this object lives: of two starts at the same moment exactly one takes it,
// and it ends with its process however that ends, so a crash leaves no stale lock.
//
// The owner says in the lock file that it is quitting, so a start that finds the
// folder owned can tell an owner about to leave (wait, then run) from one that does
// not answer.
class InstanceLock final
{
public:
    enum class State {
        Held,
        HeldElsewhere, // another process owns the folder
        Unavailable,   // the folder cannot be used: see problem()
    };

    // Tries once, without waiting. The lock is held only in a folder this process can
    // write: one it could lock but not write would keep nothing of the run.
    explicit InstanceLock(const QString &folder);
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // Tries once more while another process owns the folder; the new state.
    State tryAgain();
    // The holder's word that it is quitting: it keeps the lock only until its last
    // writes are done.
    void markQuitting();
    // Whether the process that owns the folder has said it is quitting.
    [[nodiscard]] bool ownerQuitting() const;

    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] const QString &folder() const { return m_folder; }
    // Why the folder cannot be used, in the system's words ("Is a directory"), after
    // the lock file's path when the fault is that file's rather than the folder's;
    // empty unless the state is Unavailable.
    [[nodiscard]] const QString &problem() const { return m_problem; }

private:
    void take();
    void refuse(int error);
    [[nodiscard]] QByteArray lockPath() const;

    QString m_folder;
    QString m_problem;
    int m_fd = -1;
    State m_state = State::Unavailable;
};

} // namespace platform

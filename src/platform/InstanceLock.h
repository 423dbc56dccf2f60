#pragma once

#include <QString>

namespace platform {

// Ownership of the application folder by one process at a time, taken before anything
// in the folder is opened. It is the kernel's lock on a file in the folder, held for as
// long as this object lives: of two starts at the same moment exactly one takes it,
// and it ends with its process however that ends, so a crash leaves no stale lock.
class InstanceLock final
{
public:
    enum class State {
        Held,
        HeldElsewhere, // another process owns the folder
        Unavailable,   // no folder, or its lock file cannot be opened
    };

    // Tries once, without waiting.
    explicit InstanceLock(const QString &folder);
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    [[nodiscard]] State state() const { return m_state; }

private:
    int m_fd = -1;
    State m_state = State::Unavailable;
};

} // namespace platform

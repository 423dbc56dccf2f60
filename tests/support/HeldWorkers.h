#pragma once

#include <future>
#include <vector>

#include <QFuture>

namespace testsupport {

// Occupies every background worker until released, so work handed to them meanwhile
// waits in their queue. Released at the latest when destroyed, which waits for the
// workers to have let go.
class HeldWorkers final
{
public:
    HeldWorkers();
    ~HeldWorkers();
    HeldWorkers(const HeldWorkers &) = delete;
    HeldWorkers &operator=(const HeldWorkers &) = delete;

    void release();

private:
    std::promise<void> m_release;
    std::vector<QFuture<void>> m_holding;
    bool m_released = false;
};

} // namespace testsupport

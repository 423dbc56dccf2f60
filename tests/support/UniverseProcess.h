#pragma once

#include <chrono>
#include <cstdio>
#include <utility>

#include <sys/types.h>

#include "support/FakeUniverse.h"

namespace testsupport {

// A generated universe served by the fake services in a child process, so the CPU
// time and the peak memory a benchmark measures are the application's alone. The
// child is driven through two pipes: it writes its port once, then answers each
// counters() with its request count and CPU seconds, and ends on stop() or when the
// parent goes away. Start it before the parent creates any thread (fork keeps only
// the calling one).
class UniverseProcess final
{
public:
    UniverseProcess() = default;
    ~UniverseProcess();
    UniverseProcess(const UniverseProcess &) = delete;
    UniverseProcess &operator=(const UniverseProcess &) = delete;

    bool start(int characters, UniverseSize size, std::chrono::milliseconds latency);
    [[nodiscard]] int port() const { return m_port; }
    // Requests served and the child's CPU seconds so far; {-1, -1} when it is gone.
    [[nodiscard]] std::pair<long long, double> counters();
    void stop();

private:
    pid_t m_pid = -1;
    int m_control = -1;
    FILE *m_answers = nullptr;
    int m_port = 0;
};

} // namespace testsupport

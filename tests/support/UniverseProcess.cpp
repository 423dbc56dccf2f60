/*
 * Runs a FakeUniverse and FakeServer in a forked child and talks to it over two pipes: one byte
 * goes down per request, and one text line comes back per answer. start, counters and stop share
 * the same pipe ends, and stop reaps the child.
 */
#include "support/UniverseProcess.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/FakeServer.h"

namespace testsupport {

namespace {

// Returns the user plus system CPU time of the calling process in seconds; called in the child, it
// measures the child.
double cpuSecondsOfProcess()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

} // namespace

UniverseProcess::~UniverseProcess()
{
    stop();
}

bool UniverseProcess::start(int characters, UniverseSize size, std::chrono::milliseconds latency)
{
    int down[2];
    int up[2];
    if (pipe(down) != 0 || pipe(up) != 0)
        return false;
    m_pid = fork();
    if (m_pid < 0)
        return false;
    if (m_pid == 0) {
        close(down[1]);
        close(up[0]);
        FILE *out = fdopen(up[1], "w");
        FakeUniverse universe(characters, size);
        FakeServer server;
        universe.install(server, latency);
        std::fprintf(out, "%d\n", server.port());
        std::fflush(out);
        char command = 0;
        // Any byte other than 'q' asks for a line of counters; end of file, once the parent closes
        // its end or exits, also ends the loop.
        while (read(down[0], &command, 1) == 1 && command != 'q') {
            std::fprintf(out, "%lld %.6f\n", static_cast<long long>(server.requestCount()), cpuSecondsOfProcess());
            std::fflush(out);
        }
        // _exit skips the destructors and atexit handlers inherited from the parent.
        _exit(0);
    }
    close(down[0]);
    close(up[1]);
    m_control = down[1];
    m_answers = fdopen(up[0], "r");
    return m_answers && std::fscanf(m_answers, "%d", &m_port) == 1;
}

std::pair<long long, double> UniverseProcess::counters()
{
    long long requests = 0;
    double cpu = 0;
    if (m_pid <= 0 || write(m_control, "c", 1) != 1 || std::fscanf(m_answers, "%lld %lf", &requests, &cpu) != 2)
        return {-1, -1};
    return {requests, cpu};
}

void UniverseProcess::stop()
{
    if (m_pid <= 0)
        return;
    (void)!write(m_control, "q", 1);
    close(m_control);
    int status = 0;
    waitpid(m_pid, &status, 0);
    if (m_answers)
        std::fclose(m_answers);
    m_answers = nullptr;
    m_pid = -1;
}

} // namespace testsupport

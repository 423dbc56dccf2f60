#pragma once

// How long the GUI thread goes without returning to the event loop, for the
// benchmarks that drive real windows. One top-level event delivery is one busy
// stretch; deliveries nested inside it (sendEvent from a handler) belong to it.
// Header only: every bench/*.cpp is its own program.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace benchsupport {

using SteadyClock = std::chrono::steady_clock;

inline double msSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

// Busy stretches of the GUI thread, in milliseconds.
struct Stalls
{
    double longest = 0;
    double busy = 0;
    std::size_t events = 0;
    std::vector<double> longOnes; // stretches of 1 ms and more

    void add(double ms)
    {
        longest = std::max(longest, ms);
        busy += ms;
        ++events;
        if (ms >= 1.0)
            longOnes.push_back(ms);
    }
    // The 99th percentile of the stretches of 1 ms and more (0 when there is none).
    [[nodiscard]] double p99() const
    {
        if (longOnes.empty())
            return 0;
        std::vector<double> sorted = longOnes;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, std::size_t(double(sorted.size()) * 0.99))];
    }
    [[nodiscard]] std::size_t countAbove(double ms) const
    {
        return std::size_t(std::count_if(longOnes.cbegin(), longOnes.cend(), [ms](double d) { return d > ms; }));
    }
};

// The application object of such a benchmark: times every top-level delivery into
// up to two sinks (a phase's and a screen's).
class StallApplication final : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        // Qt's network and worker threads deliver through here too: only the GUI
        // thread's stretches count.
        if (m_depth > 0 || QThread::currentThread() != m_guiThread)
            return QApplication::notify(receiver, event);
        ++m_depth;
        struct Leave
        {
            StallApplication *app;
            SteadyClock::time_point start;
            ~Leave()
            {
                --app->m_depth;
                ++app->m_delivered;
                const double ms = msSince(start);
                if (app->m_logFromMs > 0 && ms >= app->m_logFromMs)
                    app->logStretch(start, ms);
                for (Stalls *sink : app->m_sinks)
                    if (sink)
                        sink->add(ms);
            }
        } leave{this, SteadyClock::now()};
        m_receiver = receiver->metaObject()->className();
        m_eventType = int(event->type());
        return QApplication::notify(receiver, event);
    }

    [[nodiscard]] quint64 delivered() const { return m_delivered; }
    void setSinks(Stalls *phase, Stalls *screen = nullptr) { m_sinks = {phase, screen}; }

    [[nodiscard]] static StallApplication *instance() { return static_cast<StallApplication *>(QCoreApplication::instance()); }

private:
    // QUILLMERE_STALL_LOG=<ms> prints every stretch at least that long to stderr with
    // its monotonic start and end, to line up with `perf record -k mono`.
    void logStretch(SteadyClock::time_point start, double ms) const
    {
        const double from = std::chrono::duration<double>(start.time_since_epoch()).count();
        std::fprintf(stderr, "stall %.1f ms %.6f %.6f event %d %s\n", ms, from, from + ms / 1000.0, m_eventType, m_receiver);
    }

    double m_logFromMs = [] {
        const char *value = std::getenv("QUILLMERE_STALL_LOG");
        return value ? std::atof(value) : 0.0;
    }();
    QThread *const m_guiThread = QThread::currentThread();
    const char *m_receiver = "";
    int m_eventType = 0;
    int m_depth = 0;
    quint64 m_delivered = 0;
    std::array<Stalls *, 2> m_sinks{nullptr, nullptr};
};

// Runs the event loop for `ms`, whatever arrives.
inline void dwell(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Processes events until a pass delivers none; the milliseconds since `since`.
inline double untilIdle(SteadyClock::time_point since, int capMs = 5000)
{
    for (;;) {
        const quint64 before = StallApplication::instance()->delivered();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (StallApplication::instance()->delivered() == before || msSince(since) > capMs)
            return msSince(since);
    }
}

// Puts the GUI thread's busy time and its longest stretch, per iteration, on the
// benchmark's counters.
inline void reportStalls(benchmark::State &bench, const Stalls &stalls)
{
    bench.counters["gui_busy_ms"] = benchmark::Counter(stalls.busy, benchmark::Counter::kAvgIterations);
    bench.counters["longest_stall_ms"] = benchmark::Counter(stalls.longest, benchmark::Counter::kAvgIterations);
}

} // namespace benchsupport

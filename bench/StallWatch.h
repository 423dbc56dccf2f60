#pragma once

// How long the GUI thread goes without returning to the event loop, for the
// benchmarks that drive real windows. One top-level event delivery is one busy
// stretch; deliveries nested inside it (sendEvent from a handler) belong to it.
// Header only: every bench/*.cpp is its own program.

#include <algorithm>
#include <array>
#include <chrono>
#include <vector>

#include <QApplication>
#include <QEventLoop>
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
        if (m_depth > 0)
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
                for (Stalls *sink : app->m_sinks)
                    if (sink)
                        sink->add(ms);
            }
        } leave{this, SteadyClock::now()};
        return QApplication::notify(receiver, event);
    }

    [[nodiscard]] quint64 delivered() const { return m_delivered; }
    void setSinks(Stalls *phase, Stalls *screen = nullptr) { m_sinks = {phase, screen}; }

    [[nodiscard]] static StallApplication *instance() { return static_cast<StallApplication *>(QCoreApplication::instance()); }

private:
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

} // namespace benchsupport

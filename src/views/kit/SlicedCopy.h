#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include <QObject>
#include <QTimer>

#include "common/Observation.h"

namespace views {

// Copies the next `count` records of `source` that `copy` does not hold yet onto its end
// (the whole list's room is taken with the first part); true once `copy` holds them all.
// `copy` must be a part of the list as it stands: one copied before a change to it is
// dropped by the caller.
template<typename Record>
bool copyNextPart(std::vector<Record> &copy, const std::vector<Record> &source, std::size_t count)
{
    if (copy.empty())
        copy.reserve(source.size());
    const std::size_t from = copy.size();
    const std::size_t to = std::min(source.size(), from + count);
    copy.insert(copy.end(), source.begin() + static_cast<std::ptrdiff_t>(from),
                source.begin() + static_cast<std::ptrdiff_t>(to));
    return to == source.size();
}

// A screen's own copy of a long list the state holds, taken a slice per turn of the
// event loop, so that a screen which works on its data on a worker never holds up its
// thread for the whole copy. A worker may not read the state's list itself: a load may
// replace it meanwhile. A record the thread has not touched lately (a list a load just
// built on a worker) can cost microseconds to copy, its fresh memory faulting in page
// by page: a slice is kept to a couple of thousand records, so that it costs a few
// milliseconds even then (four times as many took up to fifty on a busy machine).
//
// The list is read anew for every slice. Any change to it while the copy runs drops
// the copy, with nothing handed over: the screen's own observation of the list asks
// for a new one. Starting another copy, or destroying this one, drops the one under
// way as well.
template<typename Record>
class SlicedCopy final
{
public:
    static constexpr std::size_t RecordsPerSlice = 2048;

    using Read = std::function<const std::vector<Record> &()>;
    using Done = std::function<void(std::vector<Record>)>;

    explicit SlicedCopy(QObject *context) : m_context(context) {}
    ~SlicedCopy() { cancel(); }
    SlicedCopy(const SlicedCopy &) = delete;
    SlicedCopy &operator=(const SlicedCopy &) = delete;

    // `read` returns the state's list as it stands (reading it through its observed
    // property); `done` receives the whole copy. The first slice is copied at once: a
    // list of one slice is handed over before start returns.
    void start(Read read, Done done)
    {
        cancel();
        auto run = std::make_shared<Run>();
        run->read = std::move(read);
        run->done = std::move(done);
        // What the listener registers is the list's entry alone; it marks the run and
        // never destroys it from inside the notification.
        run->listener = common::ChangeListener([read = run->read] { (void)read(); },
                                               [weak = std::weak_ptr<Run>(run)] {
                                                   if (const auto changed = weak.lock())
                                                       changed->changed = true;
                                               });
        m_run = run;
        step(run);
    }

    // Drops the copy under way, if any.
    void cancel()
    {
        if (m_run)
            m_run->listener.reset();
        m_run.reset();
    }

    [[nodiscard]] bool isCopying() const { return m_run != nullptr; }

private:
    struct Run
    {
        Read read;
        Done done;
        std::vector<Record> copy;
        common::ChangeListener listener;
        bool changed = false;
    };

    void step(const std::shared_ptr<Run> &run)
    {
        if (run != m_run)
            return;
        const std::vector<Record> &source = run->read();
        // A list cut short without a notification is a change all the same.
        if (run->changed || source.size() < run->copy.size()) {
            cancel();
            return;
        }
        if (!copyNextPart(run->copy, source, RecordsPerSlice)) {
            QTimer::singleShot(0, m_context, [this, weak = std::weak_ptr<Run>(run)] {
                if (const auto next = weak.lock())
                    step(next);
            });
            return;
        }
        // Handed over after the run is let go, so that `done` may start another copy.
        Done done = std::move(run->done);
        std::vector<Record> copy = std::move(run->copy);
        cancel();
        done(std::move(copy));
    }

    QObject *m_context;
    std::shared_ptr<Run> m_run;
};

} // namespace views

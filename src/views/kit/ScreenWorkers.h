#pragma once

#include <memory>
#include <type_traits>
#include <utility>

class QThreadPool;

namespace views {

// The threads that work out what a screen shows from immutable shared data (sections,
// trees) while the screen keeps answering. Kept apart from the application's global
// pool, which painting itself draws on, so a long derivation never holds up a paint.
[[nodiscard]] QThreadPool &screenWorkers();

namespace screenworkers {
void startFreeing(void (*free)(void *), void *held);
}

// Deletes `held` on one of those threads: a structure of a hundred thousand items (a
// screen's derived tree, a copy of a long list), freed one string at a time, would
// hold the screen's thread. Nothing else may use it by then.
template<typename T>
void deleteOnScreenWorker(T *held)
{
    using Held = std::remove_const_t<T>;
    if (held)
        screenworkers::startFreeing([](void *p) { delete static_cast<Held *>(p); },
                                    const_cast<Held *>(held));
}

// The deleter of a unique_ptr or shared_ptr whose structure is freed on one of those
// threads, wherever its last holder lets go (a screen, a dropped result, a worker).
struct FreeOnScreenWorker
{
    template<typename T>
    void operator()(T *held) const
    {
        deleteOnScreenWorker(held);
    }
};

template<typename T>
using FreedOnScreenWorker = std::unique_ptr<T, FreeOnScreenWorker>;

template<typename T, typename... Args>
[[nodiscard]] FreedOnScreenWorker<T> makeFreedOnScreenWorker(Args &&...args)
{
    return FreedOnScreenWorker<T>(new T(std::forward<Args>(args)...));
}

template<typename T, typename... Args>
[[nodiscard]] std::shared_ptr<T> makeSharedFreedOnScreenWorker(Args &&...args)
{
    return std::shared_ptr<T>(new T(std::forward<Args>(args)...), FreeOnScreenWorker{});
}

} // namespace views

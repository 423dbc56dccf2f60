#pragma once

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include <QCoro/QCoroTask>

#include "common/AsyncEvent.h"
#include "common/CancelToken.h"

namespace common {

// Shares one run of a piece of work among concurrent callers with the same key
// (refreshing one character's token, resolving one batch of names). The first
// caller of run() for a key starts the work; callers with that key while it runs
// receive a copy of the same value, or the same exception. Once the work has
// ended the key is free, and the next run() starts the work anew: results are
// never cached.
//
// Main thread only. Each run holds its own shared state, so destroying the
// SingleFlight while work is in flight is safe: the work finishes and every
// caller still receives its result. The work itself must keep whatever it uses
// alive; run() keeps the work function (and a lambda's captures) alive until the
// work's task has finished. T must be copyable, as every caller gets a copy.
//
// close() is for the owner's teardown: the callers that joined a run (or whose run
// has ended and not yet woken them) end with common::Cancelled before it returns,
// and later calls of run() throw it at once. The caller that started a run awaits
// the work itself, so the owner ends that work (aborting its requests, say) for it
// to resume in time.
template<typename Key, typename T>
class SingleFlight final
{
public:
    using Work = std::function<QCoro::Task<T>()>;

    SingleFlight() = default;
    SingleFlight(const SingleFlight &) = delete;
    SingleFlight &operator=(const SingleFlight &) = delete;

    [[nodiscard]] QCoro::Task<T> run(Key key, Work work)
    {
        if (m_closed)
            return refuse();
        if (const auto it = m_flights->find(key); it != m_flights->end())
            return follow(it->second);
        auto flight = std::make_shared<Flight>();
        m_flights->emplace(key, flight);
        std::erase_if(m_awaited, [](const std::weak_ptr<Flight> &known) { return known.expired(); });
        m_awaited.push_back(flight);
        return lead(m_flights, std::move(key), std::move(flight), std::move(work));
    }

    void close()
    {
        m_closed = true;
        for (const auto &known : std::exchange(m_awaited, {})) {
            if (const auto flight = known.lock())
                flight->done.close();
        }
    }

    [[nodiscard]] bool isRunning(const Key &key) const { return m_flights->contains(key); }

private:
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    struct Flight
    {
        AsyncEvent done;
        std::optional<Value> value;
        std::exception_ptr error;

        T result() const
        {
            if (error)
                std::rethrow_exception(error);
            if constexpr (!std::is_void_v<T>)
                return *value;
        }
    };

    using Flights = std::map<Key, std::shared_ptr<Flight>>;

    static QCoro::Task<T> lead(std::weak_ptr<Flights> flights, Key key, std::shared_ptr<Flight> flight, Work work)
    {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await work();
                flight->value.emplace();
            } else {
                flight->value.emplace(co_await work());
            }
        } catch (...) {
            flight->error = std::current_exception();
        }
        // Free the key before anyone learns the result, so a caller reacting to it
        // with another run() starts fresh work instead of joining this one.
        if (const auto map = flights.lock()) {
            if (const auto it = map->find(key); it != map->end() && it->second == flight)
                map->erase(it);
        }
        flight->done.set();
        co_return flight->result();
    }

    static QCoro::Task<T> follow(std::shared_ptr<Flight> flight)
    {
        co_await flight->done.wait();
        co_return flight->result();
    }

    static QCoro::Task<T> refuse()
    {
        throw Cancelled();
        co_return T(); // never reached; makes this a coroutine, so the throw reaches the awaiter
    }

    std::shared_ptr<Flights> m_flights = std::make_shared<Flights>();
    // Every run that someone may still await: a follower holds its run until it has
    // resumed, also after the run has left m_flights.
    std::vector<std::weak_ptr<Flight>> m_awaited;
    bool m_closed = false;
};

} // namespace common

#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QObject>

// Per-property observation for state objects and the views that show them. A state
// object holds `Observed<T>` members (Observed.h); a read of one inside an
// `ObservationScope` records the property, and an `Observer` re-runs its render once
// per event-loop turn after any property it read last time has changed.
//
// Everything here belongs to the thread that uses it (the main thread in the
// application): subscriptions live in a per-thread table, and nothing is locked.

namespace common {

// Identity of one observed property. Ids are never reused, so a subscription that
// outlives its property can never fire for a property created later.
using PropertyId = std::uint64_t;

namespace detail {

using ListenerId = std::uint64_t;

[[nodiscard]] PropertyId newPropertyId() noexcept;
void propertyChanged(PropertyId property);
void propertyDestroyed(PropertyId property) noexcept;

// A listener is called synchronously, on the notifying thread, for each change of a
// property it is subscribed to. A listener removed while a notification is being
// delivered (by an earlier listener's callback) is not called any more.
[[nodiscard]] ListenerId addListener(std::function<void()> onChanged);
void removeListener(ListenerId listener) noexcept;
// Replaces the listener's whole subscription set.
void setSubscriptions(ListenerId listener, const std::vector<PropertyId> &properties);

} // namespace detail

// Records the observed properties read while it is the innermost live scope on this
// thread. Scopes nest strictly (RAII); reads register with the innermost scope only,
// so a child view rendered from inside a parent's render does not subscribe the parent.
class ObservationScope final
{
public:
    ObservationScope() noexcept;
    ~ObservationScope();
    ObservationScope(const ObservationScope &) = delete;
    ObservationScope &operator=(const ObservationScope &) = delete;

    // Checked on every read of an observed property, so it stays a plain pointer load.
    [[nodiscard]] static ObservationScope *current() noexcept { return s_current; }

    void record(PropertyId property)
    {
        // Renders read the same property in loops; skip the obvious repeats here and
        // sort out the rest once in reads().
        if (m_reads.empty() || m_reads.back() != property)
            m_reads.push_back(property);
    }

    // Sorted, without repeats.
    [[nodiscard]] std::vector<PropertyId> reads() const;

private:
    static inline thread_local ObservationScope *s_current = nullptr;

    ObservationScope *m_previous;
    std::vector<PropertyId> m_reads;
};

// Base of every observed property: carries its identity, registers reads and
// announces changes. Neither copyable nor movable, because observers hold its id.
class ObservedBase
{
public:
    ObservedBase(const ObservedBase &) = delete;
    ObservedBase &operator=(const ObservedBase &) = delete;

    [[nodiscard]] PropertyId propertyId() const noexcept { return m_id; }

protected:
    ObservedBase() noexcept : m_id(detail::newPropertyId()) {}
    ~ObservedBase() { detail::propertyDestroyed(m_id); }

    void track() const
    {
        if (ObservationScope *scope = ObservationScope::current())
            scope->record(m_id);
    }
    void changed() { detail::propertyChanged(m_id); }

private:
    PropertyId m_id;
};

// Calls `onChanged` synchronously after every notifying write to one property, or to
// what one read registered, for code that reacts to a change rather than renders a
// view. Unsubscribes when destroyed; outliving the property is harmless.
class ChangeListener final
{
public:
    ChangeListener() noexcept = default;
    ChangeListener(const ObservedBase &property, std::function<void()> onChanged);
    // Follows what `read` registers when it is called here, once: one key of a map,
    // say. Reading another key later needs a new listener.
    ChangeListener(const std::function<void()> &read, std::function<void()> onChanged);
    ~ChangeListener();
    ChangeListener(ChangeListener &&other) noexcept;
    ChangeListener &operator=(ChangeListener &&other) noexcept;
    ChangeListener(const ChangeListener &) = delete;
    ChangeListener &operator=(const ChangeListener &) = delete;

    void reset() noexcept;

private:
    detail::ListenerId m_listener = 0;
};

// Runs `render` inside an observation scope at once and then again whenever a
// property read by the previous run changes; several changes within one event-loop
// turn give one re-run, in a later turn. Each run replaces the subscriptions with
// exactly what that run read. Destroying the Observer drops its subscriptions and
// any re-run still queued. The render must not destroy its own Observer directly
// (use deleteLater on it or its parent).
class Observer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Observer)

public:
    explicit Observer(std::function<void()> render, QObject *parent = nullptr);
    ~Observer() override;

    // Renders now; a re-run already queued is dropped, as this one supersedes it.
    void renderNow();

private:
    void invalidate();

    std::function<void()> m_render;
    detail::ListenerId m_listener;
    bool m_queued = false;
};

} // namespace common

/*
 * Keeps, per thread, a table of listeners and the property ids each one follows, and delivers
 * change notifications from properties to those listeners. Property reads land in the innermost
 * ObservationScope. ChangeListener and Observer pass a scope's sorted reads to setSubscriptions,
 * which replaces the listener's whole set. An Observer's callback only marks it queued and posts
 * one renderNow to the event loop, so several changes in one turn give one run. The detail
 * functions forward to the thread's Registry; once that table is destroyed at thread exit they do
 * nothing, and addListener returns 0.
 */
#include "common/Observation.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <unordered_map>

namespace common {

namespace {

// The subscription table of one thread: who listens to which property.
class Registry final
{
public:
    Registry() = default;
    Registry(const Registry &) = delete;
    Registry &operator=(const Registry &) = delete;
    // The flag is raised in the destructor body, which runs before the maps are destroyed, so
    // later calls on this thread get null instead of a dead table.
    ~Registry() { s_gone = true; }

    // Null once this thread's table has been destroyed (objects with static storage
    // may still be torn down after it at exit).
    static Registry *forThisThread()
    {
        if (s_gone)
            return nullptr;
        // A function-local thread_local, built on the first use in each thread.
        static thread_local Registry registry;
        return &registry;
    }

    detail::ListenerId addListener(std::function<void()> onChanged)
    {
        // Ids start at 1 because of the pre-increment, which leaves 0 free to mean "no listener"
        // for ChangeListener and for addListener at thread exit.
        const detail::ListenerId id = ++m_lastListener;
        // The callback sits behind a shared_ptr so propertyChanged can hold a reference while it
        // runs.
        m_listeners.emplace(id, Listener{std::make_shared<const std::function<void()>>(std::move(onChanged)), {}});
        return id;
    }

    void removeListener(detail::ListenerId id)
    {
        const auto it = m_listeners.find(id);
        if (it == m_listeners.end())
            return;
        // Reverse entries are cleared before the erase, so no subscriber list names a removed id.
        // An unknown id is ignored, which makes a second removal harmless.
        unsubscribeAll(id, it->second);
        m_listeners.erase(it);
    }

    void setSubscriptions(detail::ListenerId id, const std::vector<PropertyId> &properties)
    {
        const auto it = m_listeners.find(id);
        if (it == m_listeners.end())
            return;
        unsubscribeAll(id, it->second);
        // This relies on `properties` holding no repeats, because a repeated id would be pushed
        // twice and called twice per change. The shown callers pass one id or reads(), which is
        // sorted and unique.
        it->second.properties = properties;
        for (const PropertyId property : properties)
            m_subscribers[property].push_back(id);
    }

    void propertyChanged(PropertyId property)
    {
        const auto it = m_subscribers.find(property);
        if (it == m_subscribers.end())
            return;
        // Callbacks may add or remove listeners, which changes this list under us.
        const std::vector<detail::ListenerId> listeners = it->second;
        // Listeners added during delivery are not in the copy, so they are not called for this
        // change.
        for (const detail::ListenerId id : listeners) {
            const auto listener = m_listeners.find(id);
            if (listener == m_listeners.end())
                continue;
            // Held here so that a callback removing its own listener does not destroy
            // the function while it runs.
            const auto callback = listener->second.callback;
            (*callback)();
        }
    }

    void propertyDestroyed(PropertyId property) { m_subscribers.erase(property); }

private:
    struct Listener
    {
        std::shared_ptr<const std::function<void()>> callback;
        std::vector<PropertyId> properties;
    };

    void unsubscribeAll(detail::ListenerId id, Listener &listener)
    {
        for (const PropertyId property : listener.properties) {
            const auto it = m_subscribers.find(property);
            if (it == m_subscribers.end())
                continue; // the property is gone
            std::erase(it->second, id);
            // Empty lists are dropped, so the table does not keep ids that nothing follows.
            if (it->second.empty())
                m_subscribers.erase(it);
        }
        listener.properties.clear();
    }

    static inline thread_local bool s_gone = false;

    detail::ListenerId m_lastListener = 0;
    std::unordered_map<detail::ListenerId, Listener> m_listeners;
    std::unordered_map<PropertyId, std::vector<detail::ListenerId>> m_subscribers;
};

} // namespace

namespace detail {

PropertyId newPropertyId() noexcept
{
    static std::atomic<PropertyId> last{0};
    // Atomic because properties may be created on any thread while each table is per thread.
    // Relaxed ordering is enough because fetch_add still hands out distinct values; the first id
    // is 1.
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

void propertyChanged(PropertyId property)
{
    if (Registry *registry = Registry::forThisThread())
        registry->propertyChanged(property);
}

void propertyDestroyed(PropertyId property) noexcept
{
    if (Registry *registry = Registry::forThisThread())
        registry->propertyDestroyed(property);
}

ListenerId addListener(std::function<void()> onChanged)
{
    Registry *registry = Registry::forThisThread();
    // An id of 0 matches nothing in removeListener or setSubscriptions, so such a listener stays
    // inert.
    return registry ? registry->addListener(std::move(onChanged)) : 0;
}

void removeListener(ListenerId listener) noexcept
{
    if (Registry *registry = Registry::forThisThread())
        registry->removeListener(listener);
}

void setSubscriptions(ListenerId listener, const std::vector<PropertyId> &properties)
{
    if (Registry *registry = Registry::forThisThread())
        registry->setSubscriptions(listener, properties);
}

} // namespace detail

ObservationScope::ObservationScope() noexcept
    : m_previous(s_current)
{
    s_current = this;
}

ObservationScope::~ObservationScope()
{
    Q_ASSERT(s_current == this);
    s_current = m_previous;
}

std::vector<PropertyId> ObservationScope::reads() const
{
    // record skips only adjacent repeats, so reads a, b, a are stored as [a, b, a], and the sort
    // and unique return [a, b].
    std::vector<PropertyId> result = m_reads;
    std::ranges::sort(result);
    const auto repeats = std::ranges::unique(result);
    result.erase(repeats.begin(), repeats.end());
    return result;
}

ChangeListener::ChangeListener(const ObservedBase &property, std::function<void()> onChanged)
    : m_listener(detail::addListener(std::move(onChanged)))
{
    // Subscribes the one id directly, with no scope, so nothing else is followed.
    detail::setSubscriptions(m_listener, {property.propertyId()});
}

ChangeListener::ChangeListener(const std::function<void()> &read, std::function<void()> onChanged)
    : m_listener(detail::addListener(std::move(onChanged)))
{
    // The scope is live only while `read` runs; onChanged is not called here.
    ObservationScope scope;
    read();
    detail::setSubscriptions(m_listener, scope.reads());
}

ChangeListener::~ChangeListener()
{
    reset();
}

// The moved-from object gets 0, so its destructor's reset does nothing.
ChangeListener::ChangeListener(ChangeListener &&other) noexcept
    : m_listener(std::exchange(other.m_listener, 0))
{
}

ChangeListener &ChangeListener::operator=(ChangeListener &&other) noexcept
{
    // Without the self-check, reset would remove the very listener that is then taken over.
    if (this != &other) {
        reset();
        m_listener = std::exchange(other.m_listener, 0);
    }
    return *this;
}

void ChangeListener::reset() noexcept
{
    if (m_listener != 0)
        detail::removeListener(std::exchange(m_listener, 0));
}

// Members are initialised in declaration order, so the listener exists before renderNow subscribes
// it to the first run's reads. The callback captures `this`, which the destructor's removeListener
// keeps from outliving the object.
Observer::Observer(std::function<void()> render, QObject *parent)
    : QObject(parent)
    , m_render(std::move(render))
    , m_listener(detail::addListener([this] { invalidate(); }))
{
    renderNow();
}

Observer::~Observer()
{
    // Queued re-runs are posted to this object, so QObject's destructor discards them.
    detail::removeListener(m_listener);
}

void Observer::renderNow()
{
    // Clearing the flag first makes an already posted call find it false and skip, which is how a
    // pending re-run is dropped. A write during this render sets the flag again and posts a fresh
    // run.
    m_queued = false;
    std::vector<PropertyId> reads;
    {
        // The block ends the scope before subscribing, so the scope has been popped before
        // anything outside this render reads.
        ObservationScope scope;
        m_render();
        reads = scope.reads();
    }
    // Until here the previous subscriptions stayed live, so a write made during the
    // render to something the last run read still queues a re-run.
    detail::setSubscriptions(m_listener, reads);
}

void Observer::invalidate()
{
    // Further changes while a run is pending post nothing more.
    if (m_queued)
        return;
    m_queued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // renderNow may have run between the post and this call and cleared the flag.
            if (m_queued)
                renderNow();
        },
        Qt::QueuedConnection);
}

} // namespace common

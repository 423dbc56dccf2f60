#pragma once

#include <algorithm>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include <QHash>
#include <QSet>

#include "common/Observation.h"

namespace common {

// What a whole-value write does when the new value is equivalent to the stored one.
// Members that never change after construction are plain const members instead:
// reading them registers nothing.
enum class ChangeTest {
    Skip, // equal under T's operator==: stored without notifying
    Ids,  // a list whose elements' `id` match position by position: stored without notifying
    None, // every write notifies (records without operator==)
};

namespace detail {

// The key type of a value that has no keys.
struct NoKeys
{
};

// Containers whose entries can be observed one key at a time.
template<typename T>
struct KeyedTraits
{
    static constexpr bool keyed = false;
    using Key = NoKeys;
};

template<typename K, typename V>
struct KeyedTraits<QHash<K, V>>
{
    static constexpr bool keyed = true;
    using Key = K;
    using Value = V;
};

template<typename K>
struct KeyedTraits<QSet<K>>
{
    static constexpr bool keyed = true;
    using Key = K;
};

template<typename T>
concept KeyedMap = KeyedTraits<T>::keyed && requires { typename KeyedTraits<T>::Value; };

template<typename T>
concept KeyedSet = KeyedTraits<T>::keyed && !KeyedMap<T>;

} // namespace detail

// One observed property of a state object (see Observation.h). Reads register with
// the current observation scope; `set` applies the change test; `mutate` changes the
// value in place and always notifies, even when the mutation changed nothing
// (callers raise an already raised loading flag and rely on the notification).
//
// A map (QHash) or set (QSet) can also be read and written one key at a time. A read
// of one key (`of`, `find`, `contains`, `flag`) registers only that key, so a view that
// shows one character is not redrawn when another character's entry changes. A write
// of one key (`setAt`, `mutateAt`, `eraseAt`, `insert`, `remove`) notifies that key's
// readers and the readers of the whole value, never another key's readers. A whole
// write (`set`, `mutate`) notifies the whole value's readers and the readers of each
// key it may have changed.
template<typename T, ChangeTest Test = ChangeTest::Skip>
class Observed final : public ObservedBase
{
    using Traits = detail::KeyedTraits<T>;
    using Key = typename Traits::Key;
    static constexpr bool Keyed = Traits::keyed;

public:
    Observed() = default;
    explicit Observed(T initial) : m_value(std::move(initial)) {}
    ~Observed()
    {
        if constexpr (Keyed) {
            for (const PropertyId id : std::as_const(m_keyIds))
                detail::propertyDestroyed(id);
        }
    }

    [[nodiscard]] const T &get() const
    {
        track();
        return m_value;
    }
    [[nodiscard]] const T &operator()() const { return get(); }

    // The value without registering anything, for a reader that has registered what it
    // uses key by key and keeps a shared copy of the whole map (cheap for QHash).
    [[nodiscard]] const T &peek() const { return m_value; }

    // The equivalent value still replaces the stored one: with Ids, records that kept
    // their id and position may carry updated fields.
    void set(T value)
    {
        if (equivalent(m_value, value)) {
            m_value = std::move(value);
            return;
        }
        if constexpr (Keyed) {
            // Only the keys whose entries differ; found before the old value is gone.
            std::vector<PropertyId> touched;
            for (auto it = m_keyIds.cbegin(); it != m_keyIds.cend(); ++it) {
                bool same = false;
                if constexpr (Test == ChangeTest::Skip)
                    same = sameEntry(m_value, value, it.key());
                if (!same)
                    touched.push_back(it.value());
            }
            m_value = std::move(value);
            changed();
            for (const PropertyId id : touched)
                detail::propertyChanged(id);
        } else {
            m_value = std::move(value);
            changed();
        }
    }

    template<typename Mutation>
    void mutate(Mutation &&mutation)
    {
        try {
            std::invoke(std::forward<Mutation>(mutation), m_value);
        } catch (...) {
            // The value may be half changed; observers must still look again.
            changedEverywhere();
            throw;
        }
        changedEverywhere();
    }

    // --- one key of a map

    // The entry, or an empty value when there is none; registers the key only.
    [[nodiscard]] const auto &of(const Key &key) const
        requires detail::KeyedMap<T>
    {
        using Value = typename Traits::Value;
        static const Value empty{};
        trackKey(key);
        const auto it = m_value.constFind(key);
        return it == m_value.cend() ? empty : it.value();
    }

    // The entry, or null when there is none; registers the key only.
    [[nodiscard]] const auto *find(const Key &key) const
        requires detail::KeyedMap<T>
    {
        trackKey(key);
        const auto it = m_value.constFind(key);
        return it == m_value.cend() ? nullptr : &it.value();
    }

    // Registers the key only.
    [[nodiscard]] bool contains(const Key &key) const
        requires Keyed
    {
        trackKey(key);
        return m_value.contains(key);
    }

    // A per-key flag that is down unless stored raised; registers the key only.
    [[nodiscard]] bool flag(const Key &key) const
        requires detail::KeyedMap<T> && std::is_same_v<typename Traits::Value, bool>
    {
        trackKey(key);
        return m_value.value(key, false);
    }

    // Stores the entry; an equal one (under the change test) is stored silently.
    template<typename V>
    void setAt(const Key &key, V &&entry)
        requires detail::KeyedMap<T>
    {
        auto it = m_value.find(key);
        if (it == m_value.end()) {
            // QHash::insert only copies: a list handed over by move must stay a move.
            m_value.emplace(key, std::forward<V>(entry));
        } else {
            const bool same = Test == ChangeTest::Skip && sameValue(it.value(), entry);
            it.value() = std::forward<V>(entry);
            if (same)
                return;
        }
        changedAt(key);
    }

    // Changes the entry in place, adding an empty one first when there is none, and
    // always notifies.
    template<typename Mutation>
    void mutateAt(const Key &key, Mutation &&mutation)
        requires detail::KeyedMap<T>
    {
        try {
            std::invoke(std::forward<Mutation>(mutation), m_value[key]);
        } catch (...) {
            changedAt(key);
            throw;
        }
        changedAt(key);
    }

    // Removes the entry; nothing happens when there is none.
    void eraseAt(const Key &key)
        requires Keyed
    {
        if (m_value.remove(key))
            changedAt(key);
    }

    // --- one member of a set

    // Adds the member; nothing happens when it is there already.
    void insert(const Key &key)
        requires detail::KeyedSet<T>
    {
        if (m_value.contains(key))
            return;
        m_value.insert(key);
        changedAt(key);
    }

    void remove(const Key &key)
        requires detail::KeyedSet<T>
    {
        eraseAt(key);
    }

private:
    static bool equivalent(const T &stored, const T &incoming)
    {
        if constexpr (Test == ChangeTest::Skip) {
            return stored == incoming;
        } else if constexpr (Test == ChangeTest::Ids) {
            return std::ranges::equal(stored, incoming,
                                      [](const auto &a, const auto &b) { return a.id == b.id; });
        } else {
            return false;
        }
    }

    template<typename A, typename B>
    static bool sameValue(const A &stored, const B &incoming)
    {
        if constexpr (Test == ChangeTest::Skip)
            return stored == incoming;
        else
            return false;
    }

    static bool sameEntry(const T &stored, const T &incoming, const Key &key)
        requires Keyed
    {
        if constexpr (detail::KeyedMap<T>) {
            const auto a = stored.constFind(key);
            const auto b = incoming.constFind(key);
            if ((a == stored.cend()) != (b == incoming.cend()))
                return false;
            return a == stored.cend() || a.value() == b.value();
        } else {
            return stored.contains(key) == incoming.contains(key);
        }
    }

    void trackKey(const Key &key) const
    {
        ObservationScope *scope = ObservationScope::current();
        if (!scope)
            return;
        auto it = m_keyIds.find(key);
        if (it == m_keyIds.end())
            it = m_keyIds.insert(key, detail::newPropertyId());
        scope->record(it.value());
    }

    void changedAt(const Key &key)
    {
        // The key's readers first, then the whole value's: both see the new entry.
        if (const auto it = m_keyIds.constFind(key); it != m_keyIds.cend())
            detail::propertyChanged(it.value());
        changed();
    }

    void changedEverywhere()
    {
        changed();
        if constexpr (Keyed) {
            // Copied: a listener may read a new key, which adds to the table.
            const auto ids = m_keyIds.values();
            for (const PropertyId id : ids)
                detail::propertyChanged(id);
        }
    }

    T m_value{};
    // The identity of each key read inside a scope so far, made on its first such read.
    [[no_unique_address]] mutable std::conditional_t<Keyed, QHash<Key, PropertyId>, detail::NoKeys> m_keyIds;
};

} // namespace common

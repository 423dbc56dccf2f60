#pragma once

#include <algorithm>
#include <exception>
#include <functional>
#include <utility>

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

// One observed property of a state object (see Observation.h). Reads register with
// the current observation scope; `set` applies the change test; `mutate` changes the
// value in place and always notifies, even when the mutation changed nothing
// (callers raise an already raised loading flag and rely on the notification).
template<typename T, ChangeTest Test = ChangeTest::Skip>
class Observed final : public ObservedBase
{
public:
    Observed() = default;
    explicit Observed(T initial) : m_value(std::move(initial)) {}

    [[nodiscard]] const T &get() const
    {
        track();
        return m_value;
    }
    [[nodiscard]] const T &operator()() const { return get(); }

    // The equivalent value still replaces the stored one: with Ids, records that kept
    // their id and position may carry updated fields.
    void set(T value)
    {
        const bool notify = !equivalent(m_value, value);
        m_value = std::move(value);
        if (notify)
            changed();
    }

    template<typename Mutation>
    void mutate(Mutation &&mutation)
    {
        try {
            std::invoke(std::forward<Mutation>(mutation), m_value);
        } catch (...) {
            // The value may be half changed; observers must still look again.
            changed();
            throw;
        }
        changed();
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

    T m_value{};
};

} // namespace common

#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "common/Observation.h"

namespace testsupport {

// Calls `onChange` synchronously, inside each change of the observed properties that
// `read` reads, before the code that made the change goes on: for a test that must act
// at an exact step of a service (say, as it hands the step to its workers), where an
// observer re-running on a later turn would come too late. Header only.
class ObservedChange final
{
public:
    ObservedChange(const std::function<void()> &read, std::function<void()> onChange)
    {
        std::vector<common::PropertyId> properties;
        {
            common::ObservationScope scope;
            read();
            properties = scope.reads();
        }
        m_listener = common::detail::addListener(std::move(onChange));
        common::detail::setSubscriptions(m_listener, properties);
    }
    ~ObservedChange() { common::detail::removeListener(m_listener); }
    ObservedChange(const ObservedChange &) = delete;
    ObservedChange &operator=(const ObservedChange &) = delete;

private:
    common::detail::ListenerId m_listener = 0;
};

} // namespace testsupport

#pragma once

#include <functional>

namespace testsupport {

// Runs the event loop until `condition` holds. The condition is checked after each
// batch of events and at least every few milliseconds, for work that ends on another
// thread without posting an event; between checks the thread sleeps in the event loop
// instead of spinning, so it leaves the cores to the work it waits for. Deferred
// deletions run too, as in the application's own loop.
//
// True once the condition holds. A wait that has gone on for two minutes ends false:
// far beyond any wait that is only slow on a busy machine, it only turns an event that
// never comes into a failure with the test's own message instead of a hang until the
// runner's timeout. Call sites read `ASSERT_TRUE(waitUntil(...))`.
bool waitUntil(const std::function<bool()> &condition);

} // namespace testsupport

#pragma once

#include <functional>

namespace testsupport {

// Runs the event loop until `condition` holds. There is no deadline: a wait that
// should end is limited only by the test runner's timeout, so a busy machine makes a
// test slower, never red. The condition is checked after each batch of events and at
// least every few milliseconds, for work that ends on another thread without posting
// an event; between checks the thread sleeps in the event loop instead of spinning,
// so it leaves the cores to the work it waits for. Deferred deletions run too, as in
// the application's own loop.
//
// Returns only once the condition holds, always true, so that a call site reads
// `ASSERT_TRUE(waitUntil(...))` like any other precondition.
bool waitUntil(const std::function<bool()> &condition);

} // namespace testsupport

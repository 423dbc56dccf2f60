#pragma once

#include <memory>

class QThreadPool;

namespace views {

// The threads that work out what a screen shows from immutable shared data (sections,
// trees) while the screen keeps answering. Kept apart from the application's global
// pool, which painting itself draws on, so a long derivation never holds up a paint.
[[nodiscard]] QThreadPool &screenWorkers();

// Lets go of `data` on one of those threads: when it held the last reference, the
// structure (a screen's derived tree of a hundred thousand items, say) is freed there
// and not on the screen's thread. Nothing else may use the structure by then.
void releaseOnScreenWorker(std::shared_ptr<const void> data);

} // namespace views

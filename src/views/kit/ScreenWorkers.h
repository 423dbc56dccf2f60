#pragma once

class QThreadPool;

namespace views {

// The threads that work out what a screen shows from immutable shared data (sections,
// trees) while the screen keeps answering. Kept apart from the application's global
// pool, which painting itself draws on, so a long derivation never holds up a paint.
[[nodiscard]] QThreadPool &screenWorkers();

} // namespace views

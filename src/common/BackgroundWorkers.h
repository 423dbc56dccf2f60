#pragma once

#include <QPointer>

class QThreadPool;

namespace common {

// The threads the loaders and the other background work run on: copies and
// conversions of loaded lists, decoding, file reads. Kept apart from Qt's global
// pool, which painting itself draws on, so a long load never holds up a paint.
// Made on first use from the main thread.
[[nodiscard]] QThreadPool &backgroundWorkers();

// The pool `slot` points to, made on first use (from the main thread) with the name
// given. The application owns it, so it ends, waiting for its tasks, before the
// application does; a later application gets a new one.
[[nodiscard]] QThreadPool &applicationThreadPool(QPointer<QThreadPool> &slot, const char *name);

} // namespace common

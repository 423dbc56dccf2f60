#pragma once

namespace app {

class AppState;

// The end of a run, once its event loop is over and its windows are gone: waits until
// every write handed to the database's and the snapshots' writers before the quit is
// on disk, and saves the settings. Reads queued on those writers are dropped, so a
// file that never answers cannot keep the process. Nothing else is waited for or unwound: loads still
// waiting on the network stay suspended, so the caller leaves the process at once
// afterwards rather than destroy `state` under them.
void finishWrites(const AppState &state);

} // namespace app

#include "app/Shutdown.h"

#include <cstdio>

#include <QSettings>

#include "app/AppState.h"
#include "storage/PersistentStore.h"
#include "storage/SnapshotStore.h"

namespace app {

void finishWrites(const AppState &state)
{
    // A load's last results (a wealth-history point, a wallet page the server no longer
    // keeps) are handed to the writers just before the quit; leaving without them would
    // lose them for good. The event loop has ended, so no waiter resumes meanwhile, and
    // no read is waited for: nobody is left to take its result.
    state.snapshots().finishWrites();
    state.persistentStore().finishWrites();
    QSettings().sync();
    std::fflush(nullptr);
}

} // namespace app

#pragma once

#include <QDate>

#include "app/AppState.h"
#include "sync/LoaderFrame.h"

namespace app {

// The day on the user's calendar that the month of the daily goals is taken from.
[[nodiscard]] QDate localToday(const AppState &state);

// Counts this month's completed daily goals again from the stored wallet journal, on
// the database's writer (a load's read-back); the step it returns shows the count, for
// a character whose loyalty points have loaded (others have no progress to show). The
// journal and the loyalty points load side by side; their read-backs run in the order
// of their writes, so whichever shows last leaves the count that matches the stored
// payouts.
[[nodiscard]] LoadResult::ShowStep recountDailyGoals(AppState &state, const storage::PersistentStore &store,
                                                     ID characterID, QDate today);

} // namespace app
